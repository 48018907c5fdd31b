/*
 * Turns characters and key names into BIOS key words and carries pressed keys to the programs.
 * press() queues a word on the host side and raises IRQ 1; int09() moves one word per interrupt
 * into the ring in the BIOS data area, and int16() hands it out from there. The ring and its
 * pointers live in the machine's memory, where programs can reach them too, so they are read
 * afresh on each use.
 */
#include "platform/devices/keyboard.hpp"

#include <array>
#include <cctype>
#include <string>

#include "platform/pc/bda.hpp"

namespace platform {

namespace {

// Scan codes of the US keyboard, unshifted and shifted characters.
struct KeyDef {
    uint8_t scan;
    char plain;
    char shifted;
};
// Only keys with two printable characters are here; space and the control keys are handled in
// keyWordForChar().
constexpr std::array<KeyDef, 47> kKeys = {{
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},
}};

// German characters at their physical keys.
struct GermanKey {
    uint8_t cp437;
    uint8_t scan;
};
constexpr std::array<GermanKey, 10> kGerman = {{
    {0x84, 0x28},  // ä
    {0x8E, 0x28},  // Ä
    {0x94, 0x27},  // ö
    {0x99, 0x27},  // Ö
    {0x81, 0x1A},  // ü
    {0x9A, 0x1A},  // Ü
    {0xE1, 0x0C},  // ß
    {0x15, 0x04},  // § (Shift+3)
    {0xF8, 0x29},  // ° (Shift+^)
    {0xE6, 0x32},  // µ (AltGr+M)
}};

struct NamedKey {
    std::string_view name;
    uint16_t word;
};
// Compared exactly, case included. Keys without a character have 0 in the low byte.
constexpr std::array<NamedKey, 32> kNamed = {{
    {"Enter", 0x1C0D}, {"Esc", 0x011B},   {"Tab", 0x0F09},   {"Bksp", 0x0E08},  {"Up", 0x4800},
    {"Down", 0x5000},  {"Left", 0x4B00},  {"Right", 0x4D00}, {"Home", 0x4700},  {"End", 0x4F00},
    {"PgUp", 0x4900},  {"PgDn", 0x5100},  {"Ins", 0x5200},   {"Del", 0x5300},   {"F1", 0x3B00},
    {"F2", 0x3C00},    {"F3", 0x3D00},    {"F4", 0x3E00},    {"F5", 0x3F00},    {"F6", 0x4000},
    {"F7", 0x4100},    {"F8", 0x4200},    {"F9", 0x4300},    {"F10", 0x4400},   {"Shift+Tab", 0x0F00},
    {"Ctrl+Left", 0x7300}, {"Ctrl+Right", 0x7400}, {"Ctrl+Home", 0x7700}, {"Ctrl+End", 0x7500},
    {"Ctrl+PgUp", 0x8400}, {"Ctrl+PgDn", 0x7600}, {"Space", 0x3920},
}};

}  // namespace

// Shifted and plain characters give the same code: 'a' and 'A' both 0x1E. Space is not in the
// table and gives 0.
uint8_t scanCodeForChar(uint8_t ch) {
    for (const auto& k : kKeys) {
        if (uint8_t(k.plain) == ch || uint8_t(k.shifted) == ch) return k.scan;
    }
    return 0;
}

// The order of the tests decides the shared codes: 8, 9, 13 and 27 are the keys Bksp, Tab, Enter
// and Esc, and 0x15 is found in the German table as 0x0415 before the Ctrl+letter test sees it.
uint16_t keyWordForChar(uint8_t ch) {
    if (ch == ' ') return 0x3920;
    if (ch == 13) return 0x1C0D;
    if (ch == 27) return 0x011B;
    if (ch == 9) return 0x0F09;
    if (ch == 8) return 0x0E08;
    if (uint8_t s = scanCodeForChar(ch)) return uint16_t((s << 8) | ch);
    for (const auto& g : kGerman) {
        if (g.cp437 == ch) return uint16_t((g.scan << 8) | ch);
    }
    // Code 3 becomes 'c', whose scan code is 0x2E, so the word is 0x2E03.
    if (ch >= 1 && ch <= 26) return uint16_t((scanCodeForChar(uint8_t('a' + ch - 1)) << 8) | ch);  // Ctrl+letter
    if (ch >= 0x80) return ch;  // typed with Alt and the number pad: scan code 0
    return 0;
}

uint16_t keyWordForName(std::string_view name) {
    for (const auto& k : kNamed) {
        if (k.name == name) return k.word;
    }
    // Five characters mean one key after "Alt+", so "Alt+F" is the letter F (0x2100), while
    // "Alt+F1" goes on to the function keys below.
    if (name.size() == 5 && (name.substr(0, 4) == "Alt+")) {
        const char c = char(std::tolower(static_cast<unsigned char>(name[4])));
        // The digit row has codes of its own with Alt, not its scan codes: Alt+1 is 0x7800 and
        // Alt+9 is 0x8000.
        if (c >= '1' && c <= '9') return uint16_t((0x78 + (c - '1')) << 8);
        if (c == '0') return 0x8100;
        if (c == '-') return 0x8200;
        if (c == '=') return 0x8300;
        if (uint8_t s = scanCodeForChar(uint8_t(c))) return uint16_t(s << 8);
        return 0;
    }
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl+") {
        const char c = char(std::tolower(static_cast<unsigned char>(name[5])));
        // The low byte is the letter's place in the alphabet: Ctrl+A gives 0x1E01.
        if (c >= 'a' && c <= 'z') return uint16_t((scanCodeForChar(uint8_t(c)) << 8) | (c - 'a' + 1));
        return 0;
    }
    if (name.size() >= 6 && name.substr(0, 4) == "Alt+" && name[4] == 'F') {
        const int n = std::stoi(std::string(name.substr(5)));
        // Alt+F1 is 0x6800 and Alt+F10 is 0x7100.
        if (n >= 1 && n <= 10) return uint16_t((0x68 + n - 1) << 8);
    }
    return 0;
}

void Keyboard::install() {
    // Equal head and tail mean an empty ring. All four pointers are offsets from 0x400, the start
    // of the BIOS data area.
    m_.setRaw16(bda::kKeyHead, bda::kRingStart);
    m_.setRaw16(bda::kKeyTail, bda::kRingStart);
    m_.setRaw16(bda::kKeyBufStart, bda::kRingStart);
    m_.setRaw16(bda::kKeyBufEnd, bda::kRingEnd);
    m_.setRaw8(bda::kShiftFlags, 0);
    int09Hook_ = m_.hookVector(0x09, [this](Machine&, Regs& r) { int09(r); });
    int16Hook_ = m_.hookVector(0x16, [this](Machine&, Regs& r) { int16(r); });
}

bool Keyboard::ringEmpty() const { return m_.raw16(bda::kKeyHead) == m_.raw16(bda::kKeyTail); }

int Keyboard::ringCount() const {
    int d = int(m_.raw16(bda::kKeyTail)) - int(m_.raw16(bda::kKeyHead));
    // The tail has wrapped past the end of the 32-byte ring: head 0x3A and tail 0x20 give -26 + 32
    // = 6 bytes, so 3 keys.
    if (d < 0) d += 32;
    return d / 2;
}

bool Keyboard::ringPush(uint16_t word) {
    uint16_t tail = m_.raw16(bda::kKeyTail);
    uint16_t next = uint16_t(tail + 2);
    if (next >= m_.raw16(bda::kKeyBufEnd)) next = m_.raw16(bda::kKeyBufStart);
    // One slot stays free, since a tail that caught up with the head would look like an empty
    // ring. 32 bytes thus hold 15 keys.
    if (next == m_.raw16(bda::kKeyHead)) return false;  // full: the key is lost
    m_.setRaw16(0x400u + tail, word);
    m_.setRaw16(bda::kKeyTail, next);
    return true;
}

std::optional<uint16_t> Keyboard::ringPeek() const {
    if (ringEmpty()) return std::nullopt;
    return m_.raw16(0x400u + m_.raw16(bda::kKeyHead));
}

// Call only when the ring holds a key, as int16() makes sure with ringPeek(); otherwise the head
// would run past the tail.
void Keyboard::ringPop() {
    uint16_t head = uint16_t(m_.raw16(bda::kKeyHead) + 2);
    if (head >= m_.raw16(bda::kKeyBufEnd)) head = m_.raw16(bda::kKeyBufStart);
    m_.setRaw16(bda::kKeyHead, head);
}

void Keyboard::press(uint16_t keyWord) {
    // Queued before the interrupt is raised, so that int09() finds it.
    pending_.push_back(keyWord);
    m_.pic().raise(1);
    m_.inputNews();
}

void Keyboard::setShiftKey(uint8_t bits, bool down) {
    uint8_t f = m_.raw8(bda::kShiftFlags);
    // Changes only the given bits; other shift keys held at the time keep theirs.
    f = down ? uint8_t(f | bits) : uint8_t(f & ~bits);
    m_.setRaw8(bda::kShiftFlags, f);
    m_.inputNews();
}

void Keyboard::int09(Regs&) {
    if (!pending_.empty()) {
        // The key leaves the queue even if the ring was full and did not take it.
        ringPush(pending_.front());
        pending_.pop_front();
    }
    // End of interrupt to the interrupt controller, given before IRQ 1 is raised again for the
    // next key.
    m_.out(0x20, 0x20);
    if (!pending_.empty()) m_.pic().raise(1);
}

void Keyboard::int16(Regs& r) {
    const uint8_t fn = r.ah();
    switch (fn) {
    case 0x00:
    case 0x10:
        // Waits until a key is there. The ring is looked at again after every wait, because news
        // of input need not mean a key: setShiftKey() gives it too.
        for (;;) {
            m_.edge();
            if (auto w = ringPeek()) {
                ringPop();
                r.ax = *w;
                return;
            }
            m_.waitForNews(PollKind::Input);
        }
    case 0x01:
    case 0x11:
        // Shows the next key without taking it out; the zero flag is set when there is none, and
        // AX is then left alone.
        m_.poll(PollKind::Input);
        if (auto w = ringPeek()) {
            r.ax = *w;
            r.zf = false;
        } else {
            r.zf = true;
        }
        return;
    case 0x02:
    case 0x12:
        r.setAl(m_.raw8(bda::kShiftFlags));
        return;
    case 0x05:
        // The program puts the word in CX straight into the ring, without IRQ 1. AL is 0 when it
        // was stored and 1 when the ring was full.
        r.setAl(ringPush(r.cx) ? 0 : 1);
        return;
    default:
        return;
    }
}

}  // namespace platform
