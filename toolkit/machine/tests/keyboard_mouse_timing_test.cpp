// Keyboard ring, mouse driver calls, tick waits, short waits and tones.
// Time is the scripted clock's: the waits move it themselves.
#include "toolkit/machine/keyboard_mouse_timing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/bda.hpp"
#include "platform/devices/pc.hpp"

namespace toolkit::machine {
namespace {

using platform::AdapterKind;
using platform::Machine;

// Microseconds per timer tick: the PC's timer input of 1193182 Hz divided by the full count of
// 65536.
constexpr double kTickUs = 65536.0 * 1e6 / 1193182.0;  // 54925.4

// The library is built from pc.machine, so pc must stay declared ahead of lib. The defaults give
// an EGA with a mouse driver loaded but not yet reset.
struct Bench {
    explicit Bench(AdapterKind kind = AdapterKind::Ega, bool mouse = true)
        : pc{platform::PcConfig{.adapter = kind, .mouse = mouse}} {}
    platform::Pc pc;
    LowLevelLibrary lib{pc.machine};

    Machine& m() { return pc.machine; }
    // Head and tail hold offsets within the BIOS data segment, not linear addresses. This is why
    // ringWord() adds 0x400 to the start of the ring itself.
    uint16_t head() { return m().raw16(platform::bda::kKeyHead); }
    uint16_t tail() { return m().raw16(platform::bda::kKeyTail); }
    uint16_t ringWord(int i) { return m().raw16(0x400u + platform::bda::kRingStart + uint32_t(2 * i)); }
    // Moves the two pointers and leaves the sixteen words alone, so the keys between them are
    // whatever memory holds.
    void setRing(uint16_t h, uint16_t t) {
        m().setRaw16(platform::bda::kKeyHead, h);
        m().setRaw16(platform::bda::kKeyTail, t);
    }
    // INT 16h with AH = 0 waits for a key on a PC, so call this with a key in the ring. The scan
    // code comes back in AH and the character in AL.
    uint16_t readKey() {
        platform::Regs r;
        r.ax = 0x0000;
        m().interrupt(0x16, r);
        return r.ax;
    }
    // A failing ASSERT leaves this helper but not the test that called it. The mouse routines need
    // this reset first, because without it they do nothing.
    void withMouse() {
        int16_t status = 0;
        ResetMouse(lib, status);
        ASSERT_EQ(status, -1);
    }
    // Clock to a given phase within tick number k.
    void moveToTick(uint64_t k, uint64_t phaseUs) {
        pc.scriptedClock()->advanceTo(Machine::tickTimeUs(k) + phaseUs);
        m().edge();
    }
};

// ---- keyboard -------------------------------------------------------------

TEST(Keyboard, StuffKeyboardReplacesTheRing) {
    // Walks through the text format: a 0 byte announces an extended key, whose scan code follows
    // and goes into the high byte of the word. Other bytes are stored as characters with scan code
    // 0. A 0 at the very end has no partner and is dropped.
    struct Case {
        const char* what;
        std::string keys;
        std::vector<uint16_t> words;
    };
    // Twenty keys are more than fit. The ring has 16 words but holds 15 keys, because equal head
    // and tail mean empty, so the last five are left out.
    std::string twenty, twentyExtended;
    for (int i = 0; i < 20; ++i) {
        twenty += char('a' + i);
        twentyExtended += std::string(1, '\0') + char(0x3B + i);
    }
    std::vector<uint16_t> fifteen, fifteenExtended;
    for (int i = 0; i < 15; ++i) {
        fifteen.push_back(uint16_t('a' + i));
        fifteenExtended.push_back(uint16_t((0x3B + i) << 8));
    }
    // Texts with a 0 byte carry an explicit length, since a plain literal would end at the first
    // 0. The cases 0xFF and 0xF0 show that high bytes are not sign-extended into the other half of
    // the word.
    const std::vector<Case> cases = {
        {"Alt+P", std::string("\0\x19", 2), {0x1900}},
        {"plain characters", "ab", {0x0061, 0x0062}},
        {"mixed", std::string("x\0\x3B" "y", 4), {0x0078, 0x3B00, 0x0079}},
        {"character 255", "\xFF", {0x00FF}},
        {"extended key with scan code 0xF0", std::string("\0\xF0", 2), {0xF000}},
        {"dangling 0", std::string("a\0", 2), {0x0061}},
        {"only a 0", std::string("\0", 1), {}},
        {"twenty keys", twenty, fifteen},
        {"twenty extended keys", twentyExtended, fifteenExtended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Keys waiting in a wrapped ring are lost.
        b.setRing(0x0038, 0x0022);
        // The pointers set above stand for five waiting keys: 0x22 - 0x38 + 32 is 10 bytes. None
        // of them may be counted afterwards.
        StuffKeyboard(b.lib, c.keys);
        EXPECT_EQ(b.head(), 0x001E);
        // Fifteen keys put the tail at 0x1E + 30 = 0x3C, the last word of the ring, so the new
        // contents never wrap.
        EXPECT_EQ(b.tail(), uint16_t(0x001E + 2 * c.words.size()));
        for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(b.ringWord(int(i)), c.words[i]) << i;
        EXPECT_EQ(CountKeysWaiting(b.lib), int16_t(c.words.size()));
        // Pointers and words have to change together, and a routine that held off interrupts for
        // that must let them in again.
        EXPECT_TRUE(b.m().interruptsEnabled());
        // The BIOS reads them in order.
        for (uint16_t w : c.words) EXPECT_EQ(b.readKey(), w);
    }
}

// An empty text is not the same as a text holding a lone 0: that one empties the ring, this one
// must leave pointers and words as they are. The distinct values 0x1000 to 0x100F would show a
// single changed word.
TEST(Keyboard, StuffKeyboardWithAnEmptyTextLeavesTheRingAlone) {
    Bench b;
    b.setRing(0x0036, 0x0020);
    for (int i = 0; i < 16; ++i) b.m().setRaw16(0x400u + 0x1E + uint32_t(2 * i), uint16_t(0x1000 + i));
    StuffKeyboard(b.lib, "");
    EXPECT_EQ(b.head(), 0x0036);
    EXPECT_EQ(b.tail(), 0x0020);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.ringWord(i), uint16_t(0x1000 + i));
}

// When the tail lies below the head, 32 bytes are added before halving. Head 0x36 and tail 0x22
// give -20 + 32 = 12 bytes, or 6 keys. Head 0x20 and tail 0x1E give 30 bytes, the full ring of 15
// keys.
TEST(Keyboard, CountKeysWaitingAcrossTheRingsEnd) {
    struct Case {
        uint16_t head, tail;
        int16_t count;
    };
    const std::vector<Case> cases = {
        {0x1E, 0x1E, 0}, {0x30, 0x30, 0}, {0x1E, 0x24, 3}, {0x1E, 0x3C, 15},
        {0x36, 0x22, 6},  // wrapped: tail - head + 32, halved
        {0x3C, 0x1E, 1}, {0x20, 0x1E, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.head) + " " + std::to_string(c.tail));
        Bench b;
        b.setRing(c.head, c.tail);
        EXPECT_EQ(CountKeysWaiting(b.lib), c.count);
    }
}

// Both pointers must return to the ring's start at 0x1E. Making them equal somewhere else would
// empty the ring as well, but would not pass here.
TEST(Keyboard, FlushKeyboardDropsWaitingKeys) {
    Bench b;
    b.pc.keyboard.press(0x1E61);
    b.pc.keyboard.press(0x3062);
    b.m().edge();
    b.m().edge();
    b.setRing(0x0034, 0x0022);  // wrapped, too
    FlushKeyboard(b.lib);
    EXPECT_EQ(b.head(), 0x001E);
    EXPECT_EQ(b.tail(), 0x001E);
    EXPECT_EQ(CountKeysWaiting(b.lib), 0);
    EXPECT_TRUE(b.m().interruptsEnabled());
}

// The answer is -1 or 0, the truth values of BASIC. The value 0xF7 has all bits but bit 3 set and
// must give 0, so a test for any nonzero flag would fail.
TEST(Keyboard, IsAltKeyDownReadsBit3OfTheShiftFlags) {
    struct Case {
        uint8_t flags;
        int16_t down;
    };
    const std::vector<Case> cases = {{0x00, 0}, {0x08, -1}, {0xF7, 0}, {0xFF, -1}, {0x0C, -1}, {0x04, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Bench b;
        b.m().setRaw8(platform::bda::kShiftFlags, c.flags);
        EXPECT_EQ(IsAltKeyDown(b.lib), c.down);
    }
    // The host's Alt key.
    Bench b;
    // Goes through the keyboard device instead of writing the flag byte, and so ties the flag to
    // the key itself.
    b.pc.keyboard.setShiftKey(platform::shift::kAlt, true);
    EXPECT_EQ(IsAltKeyDown(b.lib), -1);
    b.pc.keyboard.setShiftKey(platform::shift::kAlt, false);
    EXPECT_EQ(IsAltKeyDown(b.lib), 0);
}

// ---- mouse ----------------------------------------------------------------

TEST(Mouse, ResetFindsTheDriverOrNone) {
    struct Case {
        const char* what;
        bool driver;
        bool plainReturnAtVector;  // a vector that points at a bare IRET
        int16_t status;
        uint8_t present;
    };
    const std::vector<Case> cases = {
        {"driver", true, false, -1, 0xFF},
        {"no vector", false, false, 0, 0},
        {"vector without a driver", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(AdapterKind::Ega, c.driver);
        if (c.plainReturnAtVector) b.m().setVector(0x33, b.m().registerHandler([](Machine&, platform::Regs&) {}));
        // The flag and the status start with values that no outcome produces, which proves that
        // ResetMouse writes both in every case.
        b.lib.MousePresent = 0x5A;
        int16_t status = 0x1234;
        ResetMouse(b.lib, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(b.lib.MousePresent, c.present);
    }
}

// With a driver loaded but not reset, a position of (100, 60) and a pressed button are there to be
// read. The routines must still answer 0 and leave the driver's position, show counter and cursor
// mask alone.
TEST(Mouse, WithoutAResetDriverEveryRoutineIsSilent) {
    for (const bool driver : {false, true}) {
        SCOPED_TRACE(driver ? "driver loaded, not reset" : "no driver");
        Bench b(AdapterKind::Ega, driver);
        b.pc.mouse.hostMoveTo(100, 60);
        b.pc.mouse.hostButton(0, true);
        const int shown = b.pc.mouse.showCount();
        const uint16_t screenMask = b.pc.mouse.screenMask();

        // The 7s show that the results are set to 0 and not just left as they were.
        int16_t x = 7, y = 7, buttons = 7;
        GetMouseState(b.lib, x, y, buttons);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(buttons, 0);
        int16_t status = 7, count = 7;
        x = y = 7;
        GetMousePressInfo(b.lib, 1, status, count, x, y);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        ShowMouse(b.lib);
        EXPECT_EQ(b.pc.mouse.showCount(), shown);
        MoveMouseTo(b.lib, 300, 100);
        SetMouseTextRange(b.lib, 1, 1, 2, 2);
        SetMouseTextCursor(b.lib, -1, -2);
        EXPECT_EQ(b.pc.mouse.screenMask(), screenMask);
        if (driver) {
            EXPECT_EQ(b.pc.mouse.x(), 100);
            EXPECT_EQ(b.pc.mouse.y(), 60);
        }
    }
}

// Buttons 0 and 2 give bits 0 and 2, so 1 + 4 = 5. One ShowMouse brings the counter to 0, which
// means it stands at -1 after the reset. Two hides then take it to -2, as hides add up.
TEST(Mouse, StatePositionAndShowCounter) {
    Bench b;
    b.withMouse();
    MoveMouseTo(b.lib, 320, 96);
    EXPECT_EQ(b.pc.mouse.x(), 320);
    EXPECT_EQ(b.pc.mouse.y(), 96);
    b.pc.mouse.hostButton(0, true);
    b.pc.mouse.hostButton(2, true);
    int16_t x = 0, y = 0, buttons = 0;
    GetMouseState(b.lib, x, y, buttons);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 96);
    EXPECT_EQ(buttons, 5);
    ShowMouse(b.lib);
    EXPECT_EQ(b.pc.mouse.showCount(), 0);
    HideMouse(b.lib);
    HideMouse(b.lib);
    EXPECT_EQ(b.pc.mouse.showCount(), -2);
}

TEST(Mouse, OnlyThreeButtonBitsAndLowByteCellArithmetic) {
    // A driver that reports more button bits than the three.
    Bench b;
    // Answers the reset so that the library accepts it as a driver, then reports 0xFFFA as
    // buttons. The lowest three bits of that are 010, so 2 must come back.
    b.m().setVector(0x33, b.m().registerHandler([](Machine&, platform::Regs& r) {
        if (r.ax == 0) {
            r.ax = 0xFFFF;
        } else if (r.ax == 3) {
            r.bx = 0xFFFA;
            r.cx = 17;
            r.dx = 23;
        }
    }));
    b.withMouse();
    int16_t x = 0, y = 0, buttons = 0;
    GetMouseState(b.lib, x, y, buttons);
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 23);

    // Column 0 is the low byte 255 after the step back to 0-based cells.
    Bench real;
    real.withMouse();
    // The arguments are row, column, row, column. Column 0 less one becomes 255 in a byte, so the
    // limits are 255 * 8 and 29 * 8 with the larger one first. The driver puts them in order, and
    // the pointer moves between 232 and 2040.
    SetMouseTextRange(real.lib, 1, 0, 1, 30);
    real.pc.mouse.hostMoveTo(0, 0);
    EXPECT_EQ(real.pc.mouse.x(), 29 * 8);
    real.pc.mouse.hostMoveTo(30000, 0);
    EXPECT_EQ(real.pc.mouse.x(), 255 * 8);
}

// The library counts buttons from 1 while the host side counts from 0. The position returned is
// that of the button's latest press, so the left button reports (80, 24) although the pointer has
// moved on to (160, 40).
TEST(Mouse, GetMousePressInfoCountsPressesPerButton) {
    Bench b;
    b.withMouse();
    auto click = [&](int button, int x, int y) {
        b.pc.mouse.hostMoveTo(x, y);
        b.pc.mouse.hostButton(button, true);
        b.pc.mouse.hostButton(button, false);
    };
    click(0, 8, 16);
    click(0, 80, 24);
    click(1, 160, 40);
    // This press is not released, so it shows in the status and also counts as the second press of
    // the right button.
    b.pc.mouse.hostButton(1, true);  // right held now

    int16_t status = 0, count = 0, x = 0, y = 0;
    GetMousePressInfo(b.lib, 1, status, count, x, y);
    EXPECT_EQ(status, 2);  // the buttons now: right
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 24);
    GetMousePressInfo(b.lib, 1, status, count, x, y);
    EXPECT_EQ(count, 0);  // counted since the last call

    // The right button still has both presses, so reading the left one cleared its own counter
    // alone.
    GetMousePressInfo(b.lib, 2, status, count, x, y);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 40);
}

TEST(Mouse, SetMouseTextRangeInDriverUnits) {
    struct Case {
        const char* what;
        AdapterKind kind;
        uint16_t mode;        // 0: as the BIOS starts
        bool font8x8;         // INT 10h AX=1112h
        int dosMajor;         // 0: no DOS answers INT 21h
        uint8_t forcedRowByte;  // 0: as the BIOS set it
        int unitX, unitY;
    };
    // A row is 7 units high in the two cases that have a VGA, 50 rows and a DOS version of 10 or
    // 20. Each near miss stays at 8: DOS 5, no DOS, 25 rows, an EGA with 43 rows, and a CGA whose
    // row byte merely says 49. The width is 16 units in the 40-column mode.
    const std::vector<Case> cases = {
        {"80 columns", AdapterKind::Ega, 0, false, 0, 0, 8, 8},
        {"40 columns", AdapterKind::Cga, 1, false, 0, 0, 16, 8},
        {"mono", AdapterKind::Mda, 0, false, 0, 0, 8, 8},
        {"VGA 50 rows under DOS 10", AdapterKind::Vga, 0, true, 10, 0, 8, 7},
        {"VGA 50 rows under DOS 20", AdapterKind::Vga, 0, true, 20, 0, 8, 7},
        {"VGA 50 rows, no DOS", AdapterKind::Vga, 0, true, 0, 0, 8, 8},
        {"VGA 50 rows under DOS 5", AdapterKind::Vga, 0, true, 5, 0, 8, 8},
        {"VGA 25 rows under DOS 10", AdapterKind::Vga, 0, false, 10, 0, 8, 8},
        {"EGA 43 rows under DOS 10 (row byte 42)", AdapterKind::Ega, 0, true, 10, 0, 8, 8},
        {"EGA mono 43 rows under DOS 10", AdapterKind::EgaMono, 0, true, 10, 0, 8, 8},
        {"CGA without EGA BIOS, row byte 49", AdapterKind::Cga, 0, false, 10, 49, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.kind);
        platform::Regs r;
        // The order of the setup counts: a mode set reloads the BIOS values, so the font comes
        // after it, and the forced row byte comes last so that neither overwrites it.
        if (c.mode != 0) {
            r.ax = c.mode;
            b.m().interrupt(0x10, r);
        }
        if (c.font8x8) {
            r = {};
            r.ax = 0x1112;
            b.m().interrupt(0x10, r);
        }
        if (c.forcedRowByte != 0) b.m().setRaw8(platform::bda::kRowsMinusOne, c.forcedRowByte);
        if (c.dosMajor != 0) {
            // Captured by value, because the handler is called after this block has ended. The
            // version call returns the major number in AL.
            const auto major = uint8_t(c.dosMajor);
            b.m().setVector(0x21, b.m().registerHandler([major](Machine&, platform::Regs& regs) {
                if (regs.ah() == 0x30) regs.ax = major;
            }));
        }
        b.withMouse();
        // Rows 2 to 10 and columns 3 to 30, counted from 1, become cells 1 to 9 and 2 to 29. With
        // a row height of 7 that is 7 to 63 vertically, with 8 it is 8 to 72.
        SetMouseTextRange(b.lib, 2, 3, 10, 30);
        // Moving far outside makes the driver stop at its limits, so the range can be read from
        // the pointer's position.
        b.pc.mouse.hostMoveTo(-1000, -1000);
        EXPECT_EQ(b.pc.mouse.x(), 2 * c.unitX);
        EXPECT_EQ(b.pc.mouse.y(), 1 * c.unitY);
        b.pc.mouse.hostMoveTo(30000, 30000);
        EXPECT_EQ(b.pc.mouse.x(), 29 * c.unitX);
        EXPECT_EQ(b.pc.mouse.y(), 9 * c.unitY);
    }
}

// The driver ANDs the screen mask with the cell and then XORs the cursor mask. -1 keeps a colour,
// -2 inverts it, and other values replace it. Foreground 14 on background 1 gives 0x1E00.
// Backgrounds use three bits, so 9 acts as 1 and 2 on 9 gives 0x1200.
TEST(Mouse, SetMouseTextCursorMasks) {
    struct Case {
        int16_t foreground, background;
        uint16_t screenMask, cursorMask;
    };
    const std::vector<Case> cases = {
        {-1, -1, 0xFFFF, 0x0000}, {-1, -2, 0x7FFF, 0x7000}, {-2, -1, 0xF7FF, 0x0700},
        {-2, -2, 0x77FF, 0x7700}, {14, 1, 0x00FF, 0x1E00},  {-1, 4, 0x0FFF, 0x4000},
        {3, -1, 0xF0FF, 0x0300},  {2, 9, 0x00FF, 0x1200},   {-2, 15, 0x07FF, 0x7700},
        {0, 0, 0x00FF, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground) + " " + std::to_string(c.background));
        Bench b;
        b.withMouse();
        SetMouseTextCursor(b.lib, c.foreground, c.background);
        EXPECT_EQ(b.pc.mouse.screenMask(), c.screenMask);
        EXPECT_EQ(b.pc.mouse.cursorMask(), c.cursorMask);
    }
}

TEST(Mouse, TextCursorKeepsCharacterAndForegroundAndInvertsTheBackground) {
    Bench b;
    b.withMouse();
    // The cell at row 3, column 10, with two bytes per cell and 160 per row. The pointer is put on
    // it at 80, 24 below.
    b.m().setRaw16(0xB8000 + 3 * 160 + 10 * 2, 0x1741);  // 'A', grey on blue
    SetMouseTextCursor(b.lib, -1, -2);
    MoveMouseTo(b.lib, 10 * 8, 3 * 8);
    ShowMouse(b.lib);
    // 0x1741 & 0x7FFF leaves the word as it is, and the XOR with 0x7000 turns background 1 into 6
    // while character and foreground stay.
    EXPECT_EQ(b.m().raw16(0xB8000 + 3 * 160 + 10 * 2), 0x6741);  // grey on brown
}

// ---- timing -----------------------------------------------------------------

TEST(Timing, WaitTicksEndsAtTheNthTickEdge) {
    struct Case {
        int16_t n;
        uint64_t phaseUs;  // where within a tick the wait starts
    };
    const std::vector<Case> cases = {{1, 1}, {1, 27000}, {1, 54924}, {2, 1},     {2, 30000},
                                     {5, 10}, {5, 54900}, {18, 500}, {100, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " ticks from " + std::to_string(c.phaseUs));
        Bench b;
        b.moveToTick(1000, c.phaseUs);
        const uint64_t start = b.m().nowUs();
        const uint32_t ticks = b.m().raw32(platform::bda::kTicks);
        WaitTicks(b.lib, c.n);
        const uint64_t elapsed = b.m().nowUs() - start;
        EXPECT_EQ(b.m().nowUs(), Machine::tickTimeUs(1000 + uint64_t(c.n)));
        EXPECT_GE(double(elapsed), (c.n - 1) * kTickUs);
        EXPECT_LE(double(elapsed), c.n * kTickUs);
        EXPECT_EQ(b.m().raw32(platform::bda::kTicks), ticks + uint32_t(c.n));
    }
}

// Negative counts must not be taken as large unsigned ones, and -32768 is the extreme case.
TEST(Timing, WaitTicksOfNothingReturnsAtOnce) {
    for (const int16_t n : {int16_t(0), int16_t(-5), int16_t(-32768)}) {
        SCOPED_TRACE(n);
        Bench b;
        b.moveToTick(10, 100);
        const uint64_t start = b.m().nowUs();
        WaitTicks(b.lib, n);
        EXPECT_EQ(b.m().nowUs(), start);
    }
}

// One unit is about 1248 microseconds, so 44 of them make a tick. The result may exceed the exact
// time by at most one microsecond, and 32767 units, about 41 seconds, check that the product does
// not overflow.
TEST(Timing, BusyWaitUnitsAreA44thOfATick) {
    Bench b;
    const int32_t calibration = MeasureCpuSpeed(b.lib);
    EXPECT_EQ(calibration, 44000);
    EXPECT_EQ(b.m().nowUs(), 0u);  // measuring takes no time

    for (const int16_t n : {int16_t(0), int16_t(-1), int16_t(1), int16_t(10), int16_t(44), int16_t(250),
                            int16_t(32767)}) {
        SCOPED_TRACE(n);
        // The bench is shared by all turns and its clock runs on, so every turn starts from a tick
        // that still lies ahead.
        b.moveToTick(b.m().ticksRaised() + 1, 12345);
        const uint64_t start = b.m().nowUs();
        BusyWait(b.lib, n, calibration);
        const double elapsed = double(b.m().nowUs() - start);
        const double wanted = n > 0 ? n * kTickUs / 44 : 0;
        EXPECT_GE(elapsed, wanted);
        EXPECT_LE(elapsed, wanted + 1);
    }
}

// Two ticks from phase 100 of tick 50 end at about the same phase of tick 52, so exactly two edges
// pass and both must reach the BIOS counter during the wait.
TEST(Timing, BusyWaitLeavesTheTicksRunning) {
    Bench b;
    b.moveToTick(50, 100);
    const uint32_t ticks = b.m().raw32(platform::bda::kTicks);
    BusyWait(b.lib, 88, MeasureCpuSpeed(b.lib));  // two ticks
    EXPECT_EQ(GetTickCount(b.lib), int32_t(ticks + 2));
}

// The step from 0x0001FFFF to 0x00020000 changes both halves, so a reader that dropped or mixed up
// the high word would be caught.
TEST(Timing, GetTickCountReadsAllThirtyTwoBits) {
    Bench b;
    b.moveToTick(3, 100);
    b.m().setRaw32(platform::bda::kTicks, 0x0001FFFF);
    EXPECT_EQ(GetTickCount(b.lib), 0x0001FFFF);
    b.moveToTick(4, 100);
    EXPECT_EQ(GetTickCount(b.lib), 0x00020000);
    b.m().setRaw32(platform::bda::kTicks, 0x0017FFFF);
    EXPECT_EQ(GetTickCount(b.lib), 0x0017FFFF);
}

// ---- tones ----------------------------------------------------------------

// Writes to the timer's channel 2 and the speaker gate (the timer
// interrupt's EOIs to port 20h happen meanwhile).
std::vector<platform::PortAccess> speakerOuts(const Machine& m) {
    std::vector<platform::PortAccess> v;
    for (const auto& a : m.portLog()) {
        if (a.isOut && (a.port == 0x42 || a.port == 0x43 || a.port == 0x61)) v.push_back(a);
    }
    return v;
}

// The expected divisors are 1190000 / frequency, rounded down: 1190000 / 880 gives 1352. The timer
// itself runs at 1193182 Hz, so a tone asked for at 1000 Hz sounds at about 1002.7 Hz.
TEST(Tone, PlayToneProgramsChannel2AndSoundsForTheDuration) {
    struct Case {
        int16_t frequency;
        uint16_t divisor;
    };
    for (const Case& c : {Case{37, 32162}, Case{880, 1352}, Case{1000, 1190}, Case{32767, 36}}) {
        SCOPED_TRACE(c.frequency);
        Bench b;
        b.moveToTick(20, 30000);
        b.m().setPortLogging(true);
        PlayTone(b.lib, c.frequency, 1);
        const auto o = speakerOuts(b.m());
        // The order is control word, low byte, high byte, gate on, gate off. 0xB6 tells channel 2
        // to expect the low byte first: 1352 is 0x0548, so 0x48 goes out ahead of 0x05. The gate
        // opens once the divisor is complete.
        ASSERT_EQ(o.size(), 5u);
        EXPECT_EQ(o[0].port, 0x43);
        EXPECT_EQ(o[0].value, 0xB6);
        EXPECT_EQ(o[1].port, 0x42);
        EXPECT_EQ(o[1].value, c.divisor & 0xFF);
        EXPECT_EQ(o[2].port, 0x42);
        EXPECT_EQ(o[2].value, c.divisor >> 8);
        EXPECT_EQ(o[3].port, 0x61);
        EXPECT_EQ(o[3].value & 3, 3);
        EXPECT_EQ(o[4].port, 0x61);
        EXPECT_EQ(o[4].value & 3, 0);
        // The other bits of port 61h stay as they were read just before.
        std::vector<uint8_t> gateWrites, readBefore;
        // Pairs each write to port 61h with the latest read before it. Setting the two speaker
        // bits with | 3 and clearing them with & 0xFC must leave the other six as read.
        uint8_t lastRead = 0;
        for (const auto& a : b.m().portLog()) {
            if (a.port != 0x61) continue;
            if (!a.isOut) {
                lastRead = a.value;
            } else {
                gateWrites.push_back(a.value);
                readBefore.push_back(lastRead);
            }
        }
        ASSERT_EQ(gateWrites.size(), 2u);
        EXPECT_EQ(gateWrites[0], readBefore[0] | 3);
        EXPECT_EQ(gateWrites[1], readBefore[1] & 0xFC);
        EXPECT_EQ(b.pc.speaker.divisor(2), c.divisor);

        const auto& tones = b.pc.speaker.log();
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_NEAR(tones[0].frequencyHz, 1193182.0 / c.divisor, 0.01);
        EXPECT_GT(tones[0].endUs, tones[0].startUs);
        // Starting at phase 30000, a duration of one tick ends at the next edge, so the tone is
        // shorter than a full tick.
        EXPECT_LE(double(tones[0].endUs - tones[0].startUs), kTickUs);
    }
}

// From phase 40000 a duration of 2 covers the remaining 14925 microseconds and one whole tick,
// about 69851 in all.
TEST(Tone, PlayToneLastsBetweenOneTickLessAndTheDuration) {
    for (const int16_t ticks : {int16_t(2), int16_t(8)}) {
        SCOPED_TRACE(ticks);
        Bench b;
        b.moveToTick(20, 40000);
        PlayTone(b.lib, 60, ticks);
        const auto& tones = b.pc.speaker.log();
        ASSERT_EQ(tones.size(), 1u);
        const double lasted = double(tones[0].endUs - tones[0].startUs);
        EXPECT_GE(lasted, (ticks - 1) * kTickUs);
        EXPECT_LE(lasted, ticks * kTickUs);
    }
}

// The duration of 8 ticks is not waited out either. Logging starts after the clock has been moved,
// so the log would show even a single port access by the call.
TEST(Tone, BelowThirtySevenHertzNothingHappens) {
    for (const int16_t f : {int16_t(36), int16_t(0), int16_t(-440), int16_t(-32768)}) {
        SCOPED_TRACE(f);
        Bench b;
        b.moveToTick(20, 100);
        const uint64_t start = b.m().nowUs();
        b.m().setPortLogging(true);
        PlayTone(b.lib, f, 8);
        EXPECT_TRUE(b.m().portLog().empty());
        EXPECT_TRUE(b.pc.speaker.log().empty());
        EXPECT_EQ(b.m().nowUs(), start);
    }
}

}  // namespace
}  // namespace toolkit::machine
