/*
 * Turns SDL key and text events into BIOS key words (scan code in the high byte, character in the
 * low) and shift-state changes. keyDownAction sorts a press into a modifier, a word known from the
 * key alone, or a key whose character the layout has to supply. KeyTranslator carries the press
 * over to the text event: keyDown either sends the word and swallows the text that follows, or
 * leaves the key pending until text() brings its characters. A pending key that gets no text falls
 * back to its own word, if it has one, at the next key down or at endOfEvents.
 */
#include "platform/host/sdl_keys.hpp"

#include "platform/pc/cp437.hpp"
#include "platform/devices/keyboard.hpp"

namespace platform {

namespace {

struct ScanEntry {
    SDL_Scancode sdl;
    uint8_t scan;
};

constexpr std::array<ScanEntry, 104> kScanCodes = {{
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    // The keys an enhanced keyboard added (with an E0h prefix on the wire)
    // under the scan codes of the keypad keys they double.
    {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_RALT, 0x38}, {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_LEFT, 0x4B}, {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_END, 0x4F}, {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_INSERT, 0x52}, {SDL_SCANCODE_DELETE, 0x53},
}};

// Keys whose words the BIOS makes from the key alone: plain, with Shift,
// Ctrl, Alt. Character 0 unless the word says otherwise.
struct ExtendedKey {
    SDL_Scancode sdl;
    std::array<uint16_t, 4> words;  // plain, shift, ctrl, alt; 0: none
};

// The high byte need not be the key's own scan code: Ctrl with F1 gives 5E00h, though F1 scans as
// 3Bh.
constexpr std::array<ExtendedKey, 27> kExtended = {{
    {SDL_SCANCODE_F1, {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {SDL_SCANCODE_F2, {0x3C00, 0x5500, 0x5F00, 0x6900}},
    {SDL_SCANCODE_F3, {0x3D00, 0x5600, 0x6000, 0x6A00}},
    {SDL_SCANCODE_F4, {0x3E00, 0x5700, 0x6100, 0x6B00}},
    {SDL_SCANCODE_F5, {0x3F00, 0x5800, 0x6200, 0x6C00}},
    {SDL_SCANCODE_F6, {0x4000, 0x5900, 0x6300, 0x6D00}},
    {SDL_SCANCODE_F7, {0x4100, 0x5A00, 0x6400, 0x6E00}},
    {SDL_SCANCODE_F8, {0x4200, 0x5B00, 0x6500, 0x6F00}},
    {SDL_SCANCODE_F9, {0x4300, 0x5C00, 0x6600, 0x7000}},
    {SDL_SCANCODE_F10, {0x4400, 0x5D00, 0x6700, 0x7100}},
    {SDL_SCANCODE_F11, {0x8500, 0x8700, 0x8900, 0x8B00}},
    {SDL_SCANCODE_F12, {0x8600, 0x8800, 0x8A00, 0x8C00}},
    {SDL_SCANCODE_HOME, {0x4700, 0x4700, 0x7700, 0x9700}},
    {SDL_SCANCODE_UP, {0x4800, 0x4800, 0x8D00, 0x9800}},
    {SDL_SCANCODE_PAGEUP, {0x4900, 0x4900, 0x8400, 0x9900}},
    {SDL_SCANCODE_LEFT, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {SDL_SCANCODE_RIGHT, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {SDL_SCANCODE_END, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {SDL_SCANCODE_DOWN, {0x5000, 0x5000, 0x9100, 0xA000}},
    {SDL_SCANCODE_PAGEDOWN, {0x5100, 0x5100, 0x7600, 0xA100}},
    {SDL_SCANCODE_INSERT, {0x5200, 0x5200, 0x9200, 0xA200}},
    {SDL_SCANCODE_DELETE, {0x5300, 0x5300, 0x9300, 0xA300}},
    {SDL_SCANCODE_RETURN, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {SDL_SCANCODE_KP_ENTER, {0x1C0D, 0x1C0D, 0x1C0A, 0xA600}},
    {SDL_SCANCODE_ESCAPE, {0x011B, 0x011B, 0x011B, 0x0100}},
    {SDL_SCANCODE_TAB, {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {SDL_SCANCODE_BACKSPACE, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
}};

// The keypad keys when they move the cursor (Num Lock off, or Shift with
// Num Lock on): the words of the keys they double.
struct KeypadKey {
    SDL_Scancode sdl;
    SDL_Scancode cursorKey;
};
// keyDownAction dereferences the kExtended entry of each cursorKey unchecked, so a key added here
// needs a row there too.
constexpr std::array<KeypadKey, 10> kKeypadCursor = {{
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME}, {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN}, {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT}, {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
}};

// Control characters of Ctrl with a key that is not a letter.
struct CtrlKey {
    SDL_Scancode sdl;
    uint16_t word;
};
// The low byte is the control character. Ctrl with 2 gives 0300h: character 0, yet a non-zero
// word, so it is still sent.
constexpr std::array<CtrlKey, 6> kCtrlKeys = {{
    {SDL_SCANCODE_2, 0x0300}, {SDL_SCANCODE_6, 0x071E}, {SDL_SCANCODE_MINUS, 0x0C1F},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A1B}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B1D}, {SDL_SCANCODE_BACKSLASH, 0x2B1C},
}};

const ExtendedKey* findExtended(SDL_Scancode sc) {
    for (const auto& k : kExtended) {
        if (k.sdl == sc) return &k;
    }
    return nullptr;
}

// Alt wins over Ctrl and Ctrl over Shift: Ctrl and Shift with F1 give 5E00h, the Ctrl word.
uint16_t extendedWord(const ExtendedKey& k, const KeyModifiers& m) {
    if (m.alt || m.altGr) return k.words[3];
    if (m.ctrl) return k.words[2];
    if (m.shift) return k.words[1];
    return k.words[0];
}

bool isKeypad(SDL_Scancode sc) {
    // Relies on SDL numbering the keypad from the slash to the period without a gap; that range
    // also holds Enter and the operators.
    return sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD;
}

// The letter of a key: from the layout when it gives one, else the
// letter at that place of a US keyboard.
char letterOf(SDL_Scancode sc, SDL_Keycode sym) {
    // On a German layout the key at the US Y place gives z here, so Ctrl and Alt follow the letter
    // on the keycap.
    if (sym >= SDLK_a && sym <= SDLK_z) return char(sym);
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return char('a' + (sc - SDL_SCANCODE_A));
    return 0;
}

// Position in the run of Alt words: 1 gives 0 (7800h), 0 gives 9 (8100h), = gives 11 (8300h). The
// subtraction works because SDL numbers 0 right after 9.
int digitIndex(SDL_Scancode sc) {
    // 1..9, 0 as 0..9, then - and =: the Alt words 78h..83h
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return sc - SDL_SCANCODE_1;
    if (sc == SDL_SCANCODE_MINUS) return 10;
    if (sc == SDL_SCANCODE_EQUALS) return 11;
    return -1;
}

}  // namespace

uint8_t pcScanCode(SDL_Scancode sc) {
    for (const auto& e : kScanCodes) {
        if (e.sdl == sc) return e.scan;
    }
    return 0;
}

uint8_t shiftBitsOf(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return shift::kLeftShift;
    case SDL_SCANCODE_RSHIFT: return shift::kRightShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return shift::kCtrl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return shift::kAlt;
    default: return 0;
    }
}

KeyModifiers keyModifiers(uint16_t mod) {
    KeyModifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_LALT) != 0;
    // Right Alt counts as AltGr only while left Alt is up, so alt and altGr are never both set.
    m.altGr = !m.alt && (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.numLock = (mod & KMOD_NUM) != 0;
    return m;
}

KeyAction keyDownAction(SDL_Scancode sc, SDL_Keycode sym, KeyModifiers m) {
    KeyAction a;
    a.scan = pcScanCode(sc);
    if (const uint8_t bits = shiftBitsOf(sc)) {
        a.kind = KeyKind::Modifier;
        a.shiftBits = bits;
        return a;
    }
    if (a.scan == 0) return a;
    auto word = [&a](uint16_t w) {
        a.kind = w ? KeyKind::Word : KeyKind::None;
        a.word = w;
        return a;
    };
    // The character comes with a later text event; fallback is pressed if none arrives, and 0
    // means press nothing then.
    auto text = [&a](uint16_t fallback) {
        a.kind = KeyKind::Text;
        a.word = fallback;
        return a;
    };
    if (isKeypad(sc)) {
        // With Num Lock the digit keys type; Shift turns them back into
        // cursor keys for the moment (and the other way round).
        const bool digits = m.numLock != m.shift;
        for (const auto& k : kKeypadCursor) {
            if (k.sdl != sc) continue;
            if (m.alt || m.altGr) return word(0);  // Alt with keypad digits: a character by its code, not kept
            if (digits && !m.ctrl) return text(0);
            // Shift has already been used to choose between digit and cursor key; Ctrl stays, so
            // Ctrl with keypad 7 gives 7700h.
            KeyModifiers plain = m;
            plain.shift = false;
            return word(extendedWord(*findExtended(k.cursorKey), plain));
        }
        // Keypad 5 has no cursor key to double: it types its digit or does nothing. Keypad Enter
        // and the operators fall through to the rules below.
        if (sc == SDL_SCANCODE_KP_5) return digits && !m.ctrl && !m.alt ? text(0) : word(0);
    }
    // Has to come before the text rules, so that Enter, Tab, Escape and Backspace send their words
    // without waiting for text.
    if (const ExtendedKey* k = findExtended(sc)) return word(extendedWord(*k, m));
    switch (sc) {
    case SDL_SCANCODE_SPACE:
        // The blank, also with Ctrl and Alt; AltGr may type a character.
        if (m.alt || m.ctrl) return word(0x3920);
        return text(m.altGr ? 0x3920 : 0);
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
        return word(0);
    default:
        break;
    }
    const char letter = letterOf(sc, sym);
    // Some systems report AltGr as Ctrl with right Alt, so Ctrl counts only without AltGr.
    if (m.alt || (m.ctrl && !m.altGr)) {
        if (m.alt) {
            // Looks the scan code up by letter instead of using a.scan, since the layout may have
            // moved the letter to another key.
            if (letter) return word(uint16_t(scanCodeForChar(uint8_t(letter)) << 8));
            if (const int d = digitIndex(sc); d >= 0) return word(uint16_t((0x78 + d) << 8));
            return word(uint16_t(a.scan << 8));  // Alt with a punctuation key
        }
        // Letters a to z become control characters 1 to 26: c gives 03h in the low byte.
        if (letter) return word(uint16_t((scanCodeForChar(uint8_t(letter)) << 8) | (letter - 'a' + 1)));
        for (const auto& c : kCtrlKeys) {
            if (c.sdl == sc) return word(c.word);
        }
        return word(0);
    }
    if (m.altGr) {
        // AltGr types the layout's third character of a key; when it types
        // none, it was meant as Alt.
        uint16_t alt = 0;
        if (letter) {
            alt = uint16_t(scanCodeForChar(uint8_t(letter)) << 8);
        } else if (const int d = digitIndex(sc); d >= 0) {
            alt = uint16_t((0x78 + d) << 8);
        }
        return text(alt);
    }
    return text(0);
}

uint16_t typedKeyWord(uint8_t c, uint8_t scan) {
    if (scan) return uint16_t((scan << 8) | c);
    if (const uint16_t w = keyWordForChar(c)) return w;
    // A character for which no key word is found goes out with scan code 0.
    return c;
}

uint8_t KeyTranslator::heldBits() const {
    uint8_t bits = 0;
    if (held_[0]) bits |= shift::kLeftShift;
    if (held_[1]) bits |= shift::kRightShift;
    // Either Ctrl keeps the bit set, which is why the six keys are tracked one by one instead of
    // as bits.
    if (held_[2] || held_[3]) bits |= shift::kCtrl;
    if (held_[4] || held_[5]) bits |= shift::kAlt;
    return bits;
}

namespace {
// The indexes must match heldBits, and the keys those of shiftBitsOf: keyDown uses the result
// unchecked as an array index for each modifier.
int heldIndex(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return 0;
    case SDL_SCANCODE_RSHIFT: return 1;
    case SDL_SCANCODE_LCTRL: return 2;
    case SDL_SCANCODE_RCTRL: return 3;
    case SDL_SCANCODE_LALT: return 4;
    case SDL_SCANCODE_RALT: return 5;
    default: return -1;
    }
}
}  // namespace

void KeyTranslator::flushPending() {
    // Only a key with a fallback word is sent; plain typing that got no text, such as a dead key,
    // is dropped.
    if (pending_ && pendingWord_) press_(pendingWord_);
    pending_ = false;
    pendingWord_ = 0;
    pendingScan_ = 0;
}

void KeyTranslator::keyDown(SDL_Scancode sc, SDL_Keycode sym, uint16_t sdlMod) {
    // The earlier key goes out first, which keeps the words in typing order.
    flushPending();
    // A swallow left by a key that sent no text must not eat this key's character.
    swallow_ = false;
    const KeyAction a = keyDownAction(sc, sym, keyModifiers(sdlMod));
    switch (a.kind) {
    case KeyKind::None:
        break;
    case KeyKind::Modifier: {
        const uint8_t before = heldBits();
        held_[std::size_t(heldIndex(sc))] = true;
        const uint8_t now = heldBits();
        // Reports newly set bits only: auto-repeat, or the second Ctrl while the first is down,
        // changes nothing.
        if (now != before) shift_(uint8_t(now & ~before), true);
        break;
    }
    case KeyKind::Word:
        press_(a.word);
        // SDL can send text for this press as well; without the flag the key would arrive twice.
        swallow_ = true;
        break;
    case KeyKind::Text:
        pending_ = true;
        pendingScan_ = a.scan;
        pendingWord_ = a.word;
        break;
    }
}

void KeyTranslator::keyUp(SDL_Scancode sc) {
    const int i = heldIndex(sc);
    if (i < 0) return;
    const uint8_t before = heldBits();
    held_[std::size_t(i)] = false;
    const uint8_t now = heldBits();
    if (now != before) shift_(uint8_t(before & ~now), false);
}

void KeyTranslator::text(std::string_view utf8) {
    if (swallow_) {
        swallow_ = false;
        return;
    }
    // If the conversion gives nothing, the key stays pending and its fallback can still go out.
    const std::string cp = utf8ToCp437(utf8);
    for (const char ch : cp) {
        const auto c = uint8_t(ch);
        // The first character takes the pending scan code. Further ones, as when a dead key yields
        // two, pass 0 and typedKeyWord looks for a word by character.
        press_(typedKeyWord(c, pending_ ? pendingScan_ : 0));
        pending_ = false;
        pendingWord_ = 0;
        pendingScan_ = 0;
    }
}

void KeyTranslator::endOfEvents() {
    // Called too early, between a key down and its text, this would press the fallback and lose
    // the scan code for the character.
    flushPending();
    swallow_ = false;
}

void KeyTranslator::releaseAll() {
    // The held bits go out in one call; a later keyUp of such a key finds nothing to change and
    // stays silent.
    const uint8_t before = heldBits();
    held_.fill(false);
    if (before) shift_(before, false);
}

}  // namespace platform
