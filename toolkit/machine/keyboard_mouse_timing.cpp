/*
 * Reaches the keyboard, mouse, timer and speaker of the PC through BIOS data words, interrupts and
 * ports of the emulated machine. Key functions work straight on the BIOS key ring, where head
 * equal to tail means empty. Mouse functions go through INT 33h and share lib.MousePresent: the
 * reset sets it, and while it is zero the others return without calling the driver, so a reset has
 * to come first. Waits follow either the BIOS tick count or the machine's microsecond clock, and
 * the tone is held for a tick wait.
 */
#include "toolkit/machine/keyboard_mouse_timing.hpp"

#include <vector>

#include "platform/pc/machine.hpp"

namespace toolkit::machine {

namespace {

constexpr uint16_t kBiosData = 0x0040;
constexpr uint16_t kShiftFlags = 0x0017;
constexpr uint16_t kKeyHead = 0x001A;
constexpr uint16_t kKeyTail = 0x001C;
constexpr uint16_t kRingStart = 0x001E;
constexpr uint16_t kRingBytes = 32;  // 16 key words
constexpr int kMaxStuffedKeys = 15;  // one word of the ring stays free
constexpr uint16_t kCrtcBase = 0x0063;
constexpr uint16_t kTicks = 0x006C;
constexpr uint16_t kRowsMinusOne = 0x0084;

// Microseconds of one timer tick: 65536 / 1 193 182 Hz.
constexpr uint64_t kTickNumerator = 65536ULL * 1000000ULL;
constexpr uint64_t kTickDenominator = 1193182ULL;
// One BusyWait unit is 1/44 of a tick, about 1248.3 microseconds.
constexpr uint64_t kUnitsPerTick = 44;

platform::Regs mouseCall(LowLevelLibrary& lib, uint16_t service) {
    platform::Regs r;
    r.ax = service;
    lib.Pc.interrupt(0x33, r);
    return r;
}

bool mouseAbsent(const LowLevelLibrary& lib) { return lib.MousePresent == 0; }

}  // namespace

// ---- keyboard -------------------------------------------------------------

int16_t IsAltKeyDown(LowLevelLibrary& lib) {
    // Bit 3 of the shift flags is set while Alt is held; the result is -1 for true, 0 for false.
    return (lib.Pc.peek8(kBiosData, kShiftFlags) & 0x08) != 0 ? -1 : 0;
}

void FlushKeyboard(LowLevelLibrary& lib) {
    platform::Machine& m = lib.Pc;
    // Interrupts stay off between the two writes, so a keystroke cannot be stored while head and
    // tail disagree.
    m.cli();
    m.poke16(kBiosData, kKeyHead, kRingStart);
    m.poke16(kBiosData, kKeyTail, kRingStart);
    m.sti();
}

int16_t CountKeysWaiting(LowLevelLibrary& lib) {
    platform::Machine& m = lib.Pc;
    const int head = m.peek16(kBiosData, kKeyHead);
    const int tail = m.peek16(kBiosData, kKeyTail);
    int bytes = tail - head;
    // The tail has wrapped to the start of the ring while the head has not. Head 3Ah and tail 20h
    // give -26, plus 32 is 6 bytes, or 3 keys.
    if (bytes < 0) bytes += kRingBytes;
    return int16_t(bytes / 2);
}

// Replaces whatever was waiting in the ring. A plain character becomes a key word with scan code
// 0; a zero byte takes the next byte as the scan code of an extended key, so 00h 3Bh becomes
// 3B00h. Keys past the fifteenth are dropped.
void StuffKeyboard(LowLevelLibrary& lib, const std::string& keys) {
    if (keys.empty()) return;
    std::vector<uint16_t> words;
    for (std::size_t i = 0; i < keys.size() && int(words.size()) < kMaxStuffedKeys; ++i) {
        const auto c = uint8_t(keys[i]);
        if (c != 0) {
            words.push_back(c);
        } else if (i + 1 < keys.size()) {
            words.push_back(uint16_t(uint8_t(keys[++i]) << 8));
        }
        // A 0 with nothing after it is no key.
    }
    platform::Machine& m = lib.Pc;
    m.cli();
    m.poke16(kBiosData, kKeyHead, kRingStart);
    // With 15 words the tail is 1Eh + 30 = 3Ch, the last slot of the ring. The tail moves before
    // the words are stored, which is sound only with interrupts off.
    m.poke16(kBiosData, kKeyTail, uint16_t(kRingStart + 2 * words.size()));
    for (std::size_t k = 0; k < words.size(); ++k) m.poke16(kBiosData, uint16_t(kRingStart + 2 * k), words[k]);
    m.sti();
}

// ---- mouse ----------------------------------------------------------------

void ResetMouse(LowLevelLibrary& lib, int16_t& status) {
    status = 0;
    // The segment half of the INT 33h vector is tested first; zero means no driver is installed,
    // and the call is skipped.
    if (lib.Pc.peek16(0x0000, 0x33 * 4 + 2) != 0) status = int16_t(mouseCall(lib, 0x00).ax);
    lib.MousePresent = uint8_t(status & 0xFF);
}

void ShowMouse(LowLevelLibrary& lib) {
    if (mouseAbsent(lib)) return;
    mouseCall(lib, 0x01);
}

// The driver counts hides, so each one needs its own ShowMouse before the pointer is visible
// again.
void HideMouse(LowLevelLibrary& lib) {
    if (mouseAbsent(lib)) return;
    mouseCall(lib, 0x02);
}

void GetMouseState(LowLevelLibrary& lib, int16_t& x, int16_t& y, int16_t& buttons) {
    x = y = buttons = 0;
    if (mouseAbsent(lib)) return;
    const platform::Regs r = mouseCall(lib, 0x03);
    x = int16_t(r.cx);
    y = int16_t(r.dx);
    buttons = int16_t(r.bx & 7);
}

void GetMousePressInfo(LowLevelLibrary& lib, int16_t button, int16_t& status, int16_t& count, int16_t& x,
                       int16_t& y) {
    status = count = x = y = 0;
    if (mouseAbsent(lib)) return;
    platform::Regs r;
    r.ax = 0x05;
    // Buttons count from 1 here and from 0 in the driver.
    r.bx = uint16_t(button - 1);
    lib.Pc.interrupt(0x33, r);
    status = int16_t(r.ax);
    count = int16_t(r.bx);
    x = int16_t(r.cx);
    y = int16_t(r.dx);
}

void MoveMouseTo(LowLevelLibrary& lib, int16_t x, int16_t y) {
    if (mouseAbsent(lib)) return;
    platform::Regs r;
    r.ax = 0x04;
    r.cx = uint16_t(x);
    r.dx = uint16_t(y);
    lib.Pc.interrupt(0x33, r);
}

void SetMouseTextRange(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    if (mouseAbsent(lib)) return;
    platform::Machine& m = lib.Pc;

    platform::Regs video;
    video.ax = 0x0F00;
    m.interrupt(0x10, video);
    const uint16_t unitX = video.ah() == 80 ? 8 : 16;

    // The 7-unit rows belong to a colour EGA-class card with more than 43
    // rows under DOS 10 or later; the tests run in this order and stop at
    // the first that fails.
    uint16_t unitY = 8;
    if (m.peek8(kBiosData, kCrtcBase) != 0xB4) {
        platform::Regs ega;
        ega.ax = 0x1200;
        ega.bx = 0x0010;
        m.interrupt(0x10, ega);
        // BL still holding 10h means that no EGA-class BIOS answered the call.
        if (ega.bl() != 0x10 && m.peek8(kBiosData, kRowsMinusOne) > 42) {
            platform::Regs dos;
            dos.ax = 0x3000;  // major version in AL; left as it is when no DOS answers
            m.interrupt(0x21, dos);
            if (dos.al() >= 10) unitY = 7;
        }
    }

    // Turns a 1-based cell into driver units: column 80 at 8 units gives 79 * 8 = 632.
    auto scaled = [](int16_t cell, uint16_t unit) { return uint16_t(uint8_t(cell - 1) * unit); };
    platform::Regs r;
    r.ax = 0x07;
    r.cx = scaled(left, unitX);
    r.dx = scaled(right, unitX);
    m.interrupt(0x33, r);
    r = {};
    r.ax = 0x08;
    r.cx = scaled(top, unitY);
    r.dx = scaled(bottom, unitY);
    m.interrupt(0x33, r);
}

// The driver ANDs the cell with the screen mask, then XORs it with the cursor mask. For either
// colour -1 keeps what is there, -2 inverts its three colour bits and another value replaces it.
// Foreground -2 with background 1 gives masks 07FFh and 1700h, turning attribute 1Eh into 11h.
void SetMouseTextCursor(LowLevelLibrary& lib, int16_t foreground, int16_t background) {
    if (mouseAbsent(lib)) return;
    uint8_t screenHigh = 0;
    uint8_t cursorHigh = 0;
    switch (foreground) {
    case -1:
        screenHigh |= 0x0F;
        break;
    case -2:
        screenHigh |= 0x07;
        cursorHigh |= 0x07;
        break;
    default:
        cursorHigh = uint8_t(cursorHigh | foreground);
        break;
    }
    switch (background) {
    case -1:
        screenHigh |= 0xF0;
        break;
    case -2:
        screenHigh |= 0x70;
        cursorHigh |= 0x70;
        break;
    default:
        cursorHigh = uint8_t(cursorHigh | ((background & 7) << 4));
        break;
    }
    platform::Regs r;
    r.ax = 0x0A;
    r.bx = 0;  // software pointer
    // The low byte FFh, with 00h in the cursor mask, leaves the character under the pointer
    // unchanged.
    r.cx = uint16_t((screenHigh << 8) | 0xFF);
    r.dx = uint16_t(cursorHigh << 8);
    lib.Pc.interrupt(0x33, r);
}

// ---- timing and tones -----------------------------------------------------

int32_t MeasureCpuSpeed(LowLevelLibrary&) { return kNominalLoopsPerTick; }

// The first tick may already be partly over, so the wait lasts between n - 1 and n ticks. Zero or
// a negative n returns at once.
void WaitTicks(LowLevelLibrary& lib, int16_t n) {
    platform::Machine& m = lib.Pc;
    for (int16_t i = 0; i < n; ++i) {
        const uint8_t start = m.peek8(kBiosData, kTicks);
        // Testing for a change, not for a larger value, also works when the byte goes from 255 to
        // 0.
        while (m.peek8(kBiosData, kTicks) == start) {
        }
    }
}

void BusyWait(LowLevelLibrary& lib, int16_t n, int32_t) {
    if (n <= 0) return;
    platform::Machine& m = lib.Pc;
    const uint64_t unitsDenominator = kTickDenominator * kUnitsPerTick;
    // Rounds up, so the wait is never shorter than asked: n = 1 gives 1249 microseconds.
    const uint64_t us = (uint64_t(n) * kTickNumerator + unitsDenominator - 1) / unitsDenominator;
    const uint64_t end = m.nowUs() + us;
    // A wake-up at the end, so that the machine sleeps up to it and not
    // just up to the next tick.
    const int wakeUp = m.schedule(end, [](platform::Machine&) {});
    while (m.nowUs() < end) m.poll(platform::PollKind::Time);
    m.cancel(wakeUp);
}

int32_t GetTickCount(LowLevelLibrary& lib) {
    platform::Machine& m = lib.Pc;
    // Low word, high word, and the low word again: a tick between the two
    // halves would give a torn count.
    for (;;) {
        const uint16_t low = m.peek16(kBiosData, kTicks);
        const uint16_t high = m.peek16(kBiosData, kTicks + 2);
        // If the count goes from 0000FFFFh to 00010000h after the low read, the halves would join
        // to 0001FFFFh; the changed low word forces another round.
        if (m.peek16(kBiosData, kTicks) == low) return int32_t((uint32_t(high) << 16) | low);
    }
}

void PlayTone(LowLevelLibrary& lib, int16_t frequency, int16_t durationTicks) {
    // At 37 Hz the divisor is 32162, so it fits the 16-bit counter.
    if (frequency < 37) return;
    platform::Machine& m = lib.Pc;
    const auto divisor = uint16_t(1190000 / frequency);
    m.out(0x43, 0xB6);  // channel 2, low then high byte, mode 3, binary
    m.out(0x42, uint8_t(divisor & 0xFF));
    m.out(0x42, uint8_t(divisor >> 8));
    m.out(0x61, uint8_t(m.in(0x61) | 0x03));  // gate and speaker on
    WaitTicks(lib, durationTicks);
    // Clears just the two speaker bits and keeps the rest of the port as read.
    m.out(0x61, uint8_t(m.in(0x61) & 0xFC));
}

}  // namespace toolkit::machine
