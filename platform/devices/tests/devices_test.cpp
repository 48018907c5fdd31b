// The BIOS devices as the programs see them: adapter answers, keyboard
// ring and shift flags, the mouse driver, the speaker and the serial ports
// in the BIOS tables.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/pc/bda.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

// Calls the BIOS and driver interrupts of a simulated PC and compares the answers with the BIOS
// data area, video memory and the ports, since a program may use any of these routes. A test
// builds a fresh Pc, often with a chosen adapter or port count, so no state passes between tests.
// Input comes in from the host side through the keyboard and mouse objects and is read back
// through INT 16h and INT 33h. Small helpers load the registers, raise the interrupt and return
// the registers as the handler left them.
Regs int10(Pc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc.machine.interrupt(0x10, r);
    return r;
}

// One row is what a detection routine would see on one adapter. The fields must agree with each
// other: a monochrome row joins CRTC byte B4h, mode 7, equipment bits 30h and status port 3BAh,
// and a colour row D4h, mode 3, 20h and 3DAh.
struct AdapterCase {
    AdapterKind kind;
    uint8_t crtcLow;     // byte 0040:0063
    uint8_t mode;        // INT 10h 0Fh
    bool egaAnswers;     // INT 10h 12h BL=10h changes BL
    uint8_t egaMono;     // BH of that answer
    uint8_t dcc;         // AL after 1A00h: 1Ah when supported
    uint16_t equipVideo; // bits 4-5 of the equipment word
    uint16_t statusPort;
    bool bit7Toggles;
    int rows43;          // rows after AX=1112h (25: no change)
};

class AdapterAnswers : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterAnswers, AreConsistentAcrossBdaBiosAndPorts) {
    const AdapterCase& c = GetParam();
    Pc pc(PcConfig{c.kind});
    Machine& m = pc.machine;
    EXPECT_EQ(m.peek8(0x40, 0x63), c.crtcLow);
    EXPECT_EQ(int10(pc, 0x0F00).al(), c.mode);
    EXPECT_EQ(int10(pc, 0x0F00).ah(), 80);
    const Regs ega = int10(pc, 0x1200, 0x0010);
    // BL goes in as 10h, and a BIOS without this service leaves it alone. An unchanged BL
    // therefore means that there is no EGA or VGA.
    EXPECT_EQ(ega.bl() != 0x10, c.egaAnswers);
    if (c.egaAnswers) {
        EXPECT_EQ(ega.bh(), c.egaMono);
    }
    // AL goes in as 0 and becomes 1Ah where the service exists, in these rows on the VGA alone.
    EXPECT_EQ(int10(pc, 0x1A00).al(), c.dcc);
    Regs eq;
    m.interrupt(0x11, eq);
    EXPECT_EQ(eq.ax & 0x30, c.equipVideo);
    EXPECT_EQ(m.peek16(0x40, 0x4C), 0x1000);
    // Status bits toggle by read count; bit 7 of 3BAh only on a Hercules card.
    bool bit0Changed = false, bit7Changed = false;
    // The reads are compared with the first one, so the test does not depend on the level a bit
    // starts at. The loop is long enough for the slow bit 7 to change as well.
    const uint8_t first = m.in(c.statusPort);
    for (int i = 0; i < 32768; ++i) {
        const uint8_t v = m.in(c.statusPort);
        bit0Changed |= ((v ^ first) & 1) != 0;
        bit7Changed |= ((v ^ first) & 0x80) != 0;
    }
    EXPECT_TRUE(bit0Changed);
    EXPECT_EQ(bit7Changed, c.bit7Toggles);
    // Loads the 8-line font: 350 lines give 43 rows on an EGA and 400 give 50 on a VGA. The older
    // adapters ignore the call and stay at 25.
    int10(pc, 0x1112);
    EXPECT_EQ(pc.video.rows(), c.rows43);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, AdapterAnswers,
    ::testing::Values(AdapterCase{AdapterKind::Cga, 0xD4, 3, false, 0, 0x00, 0x20, 0x3DA, false, 25},
                      AdapterCase{AdapterKind::Mda, 0xB4, 7, false, 0, 0x00, 0x30, 0x3BA, false, 25},
                      AdapterCase{AdapterKind::Hercules, 0xB4, 7, false, 0, 0x00, 0x30, 0x3BA, true, 25},
                      AdapterCase{AdapterKind::Ega, 0xD4, 3, true, 0, 0x00, 0x20, 0x3DA, false, 43},
                      AdapterCase{AdapterKind::EgaMono, 0xB4, 7, true, 1, 0x00, 0x30, 0x3BA, false, 43},
                      AdapterCase{AdapterKind::Vga, 0xD4, 3, true, 0, 0x1A, 0x20, 0x3DA, false, 50}),
    [](const ::testing::TestParamInfo<AdapterCase>& p) {
        // GoogleTest accepts letters, digits and underscores in these names, so the hyphen of
        // "ega-mono" has to go.
        return std::string(adapterProfile(p.param.kind).name == "ega-mono" ? "egamono"
                                                                          : adapterProfile(p.param.kind).name);
    });

// BH carries the page and DH and DL the row and column. Page 2 starts at 2 * 1000h = 2000h in
// video memory, the offset found in the BIOS data area and in the text view.
TEST(Video, CursorServicesKeepPositionsPerPageAndTheShape) {
    Pc pc;
    int10(pc, 0x0200, 0x0200, 0, 0x0A05);  // page 2: row 10, column 5
    int10(pc, 0x0100, 0, 0x0307);
    const Regs r = int10(pc, 0x0300, 0x0200);
    EXPECT_EQ(r.dx, 0x0A05);
    EXPECT_EQ(r.cx, 0x0307);
    EXPECT_EQ(int10(pc, 0x0300, 0x0000).dx, 0);
    int10(pc, 0x0502);
    EXPECT_EQ(int10(pc, 0x0F00).bh(), 2);
    EXPECT_EQ(pc.machine.peek16(0x40, 0x4E), 0x2000);
    const TextView v = pc.video.textView();
    EXPECT_EQ(v.pageLinear, 0xB8000u + 0x2000);
    EXPECT_EQ(v.cursorRow, 10);
    EXPECT_EQ(v.cursorCol, 5);
}

// 1F41h is an 'A' in bright white on blue, and 0720h is a blank in grey on black. Mode 83h is mode
// 3 with the clearing turned off.
TEST(Video, ModeSetClearsTheScreenToGreyBlanks) {
    Pc pc(PcConfig{AdapterKind::Cga});
    pc.machine.poke16(0xB800, 0, 0x1F41);
    int10(pc, 0x0003);
    EXPECT_EQ(pc.machine.peek16(0xB800, 0), 0x0720);
    pc.machine.poke16(0xB800, 0, 0x1F41);
    int10(pc, 0x0083);  // bit 7: keep the memory
    EXPECT_EQ(pc.machine.peek16(0xB800, 0), 0x1F41);
}

TEST(Video, EveryModeSetLoadsTheDefaultPaletteAndOverscan) {
    // Sixteen palette registers and the overscan colour as the 17th. The 200-line modes hold the
    // bright colours at 10h to 17h, the 350-line and text modes at 38h to 3Fh, with brown as 14h.
    const std::array<uint8_t, 17> text = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                          0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    const std::array<uint8_t, 17> lines200 = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                              0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};
    const std::array<uint8_t, 17> mono = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x10,
                                          0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00};
    struct Case {
        AdapterKind kind;
        uint16_t mode;  // AX of the mode set; bit 7 keeps the memory
        // Refers to the tables above without copying them, so they have to live as long as the
        // cases.
        const std::array<uint8_t, 17>& palette;
    };
    const Case cases[] = {
        {AdapterKind::Ega, 0x0003, text},     {AdapterKind::Ega, 0x0083, text},
        {AdapterKind::Ega, 0x0010, text},     {AdapterKind::Ega, 0x000E, lines200},
        {AdapterKind::Vga, 0x0003, text},     {AdapterKind::Vga, 0x0012, text},
        {AdapterKind::EgaMono, 0x0007, mono},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Pc pc(PcConfig{c.kind});
        // A graphics page with a blue background and a red border, then the mode.
        if (!adapterProfile(c.kind).monochrome) int10(pc, 0x0010);
        // BL is the palette register and BH its value, so register 0 becomes 1; the next call sets
        // the overscan to 4. Without these changes the palette could match simply because nobody
        // had touched it.
        int10(pc, 0x1000, 0x0100);
        int10(pc, 0x1001, 0x0400);
        int10(pc, c.mode);
        EXPECT_EQ(pc.video.palette(), c.palette);
    }
}

// ---------------------------------------------------------- keyboard ----

TEST(Keyboard, KeysArriveThroughTheInterruptAndInt16ServesThem) {
    // A key word holds the scan code in the high byte and the character in the low one, so 1E61h
    // is 'a'. Function 1 looks at the key and leaves it in the ring, function 0 takes it out, and
    // the zero flag reports an empty ring.
    Pc pc;
    Machine& m = pc.machine;
    pc.keyboard.press(0x1E61);
    pc.keyboard.press(0x4800);
    Regs peek;
    peek.ax = 0x0100;
    m.interrupt(0x16, peek);
    EXPECT_FALSE(peek.zf);
    EXPECT_EQ(peek.ax, 0x1E61);
    // Tail less head in bytes: two keys of two bytes each.
    EXPECT_EQ(m.peek16(0x40, 0x1C) - m.peek16(0x40, 0x1A), 4);
    Regs get;
    get.ax = 0x0000;
    m.interrupt(0x16, get);
    EXPECT_EQ(get.ax, 0x1E61);
    get.ax = 0x0000;
    m.interrupt(0x16, get);
    EXPECT_EQ(get.ax, 0x4800);
    peek.ax = 0x0100;
    m.interrupt(0x16, peek);
    EXPECT_TRUE(peek.zf);
}

// The ring has 16 words, but one stays free so that a full ring differs from an empty one, where
// head equals tail. That leaves 15 keys.
TEST(Keyboard, AFullRingDropsFurtherKeys) {
    Pc pc;
    for (int i = 0; i < 20; ++i) pc.keyboard.press(uint16_t(0x1E61 + i));
    // Gives the machine a chance to deliver the pending key interrupts; this test calls no BIOS
    // service that would do so.
    pc.machine.edge();
    EXPECT_EQ(pc.keyboard.ringCount(), 15);
    // The head pointer is an offset in segment 40h, hence the added 400h. The first key is still
    // in front, so an overflow costs the newest keys.
    EXPECT_EQ(pc.machine.raw16(0x400 + pc.machine.raw16(bda::kKeyHead)), 0x1E61);
}

TEST(Keyboard, AltAloneShowsInTheShiftFlags) {
    Pc pc;
    pc.keyboard.setShiftKey(shift::kAlt, true);
    EXPECT_EQ(pc.machine.peek8(0x40, 0x17) & 0x08, 0x08);
    Regs r;
    r.ax = 0x0200;
    pc.machine.interrupt(0x16, r);
    EXPECT_EQ(r.al() & 0x08, 0x08);
    pc.keyboard.setShiftKey(shift::kAlt, false);
    EXPECT_EQ(pc.machine.peek8(0x40, 0x17) & 0x08, 0);
    // Shift keys change the flags but put no word into the ring, so a program waiting for a key
    // does not wake up.
    EXPECT_TRUE(pc.keyboard.ringEmpty());
}

struct KeyCase {
    const char* name;
    uint16_t word;
};

TEST(Keyboard, AScriptedRunWithNothingToTypeEndsAtAKeyWait) {
    Pc pc;
    Regs r;
    r.ax = 0x0000;
    // Function 0 would wait forever when the script has no more keys. The exception ends the run
    // instead of hanging it.
    EXPECT_THROW(pc.machine.interrupt(0x16, r), MachineHalt);
}

TEST(Keyboard, KeyWordsOfNamesAndCharacters) {
    // Alt combinations carry a scan code and a zero character. A name that is not known gives 0,
    // so callers can tell it from a key.
    const KeyCase named[] = {{"Enter", 0x1C0D}, {"Esc", 0x011B},    {"F1", 0x3B00},     {"F10", 0x4400},
                             {"Alt+M", 0x3200}, {"Alt+1", 0x7800},  {"Alt+0", 0x8100},  {"Ctrl+C", 0x2E03},
                             {"PgDn", 0x5100},  {"Ctrl+Right", 0x7400}, {"Bksp", 0x0E08}, {"Nothing", 0}};
    for (const auto& k : named) EXPECT_EQ(keyWordForName(k.name), k.word) << k.name;
    // The codes from 80h up are code page 437, and the scan codes are those of a German keyboard:
    // 84h, the a with two dots, lies on key 28h.
    const std::pair<uint8_t, uint16_t> chars[] = {{'a', 0x1E61}, {'A', 0x1E41}, {'1', 0x0231}, {' ', 0x3920},
                                                  {0x84, 0x2884}, {0x94, 0x2794}, {0x81, 0x1A81}, {0xE1, 0x0CE1},
                                                  {0x15, 0x0415}, {0xF8, 0x29F8}, {0xE6, 0x32E6}};
    for (auto [c, w] : chars) EXPECT_EQ(keyWordForChar(c), w) << int(c);
}

// ------------------------------------------------------------- mouse ----

Regs int33(Pc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc.machine.interrupt(0x33, r);
    return r;
}

TEST(Mouse, AbsentDriverLeavesAnEmptyVector) {
    Pc pc(PcConfig{AdapterKind::Ega, false});
    // Vector 33h occupies 0000:00CC to 00CF, and 00CEh holds its segment; a driver's segment is
    // not zero.
    EXPECT_EQ(pc.machine.peek16(0, 0xCE), 0);
    EXPECT_EQ(int33(pc, 0x0000).ax, 0);  // nobody answers
}

// Positions are in pixels, 8 to a character cell. The pointer replaces the cell by (cell AND
// screen mask) XOR cursor mask, here 1741h XOR 7700h = 6041h. The old cell is kept and put back
// when the pointer moves or is hidden.
TEST(Mouse, TextPointerIsDrawnIntoVideoMemoryAndTakenAway) {
    Pc pc;
    Machine& m = pc.machine;
    EXPECT_NE(m.peek16(0, 0xCE), 0);
    EXPECT_EQ(int33(pc, 0x0000).ax, 0xFFFF);
    m.poke16(0xB800, (3 * 80 + 2) * 2, 0x1741);  // 'A' white on blue at row 3, column 2 (0-based)
    int33(pc, 0x0004, 0, 2 * 8, 3 * 8);
    int33(pc, 0x000A, 0, 0x77FF, 0x7700);  // invert the attribute
    int33(pc, 0x0001);
    EXPECT_EQ(m.peek16(0xB800, (3 * 80 + 2) * 2), uint16_t((0x1741 & 0x77FF) ^ 0x7700));
    pc.mouse.hostMoveTo(10 * 8, 3 * 8);
    EXPECT_EQ(m.peek16(0xB800, (3 * 80 + 2) * 2), 0x1741);
    int33(pc, 0x0002);
    EXPECT_EQ(m.peek16(0xB800, (3 * 80 + 10) * 2), 0x0720);
    // Hidden twice needs showing twice.
    int33(pc, 0x0002);
    int33(pc, 0x0001);
    EXPECT_EQ(pc.mouse.showCount(), -1);
    int33(pc, 0x0001);
    EXPECT_EQ(pc.mouse.showCount(), 0);
    // A cell the program wrote over the pointer is not put back.
    m.poke16(0xB800, (3 * 80 + 10) * 2, 0x0742);
    // The pointer compares the cell with what it drew before restoring it. The saved blank would
    // otherwise wipe out the program's 'B'.
    int33(pc, 0x0002);
    EXPECT_EQ(m.peek16(0xB800, (3 * 80 + 10) * 2), 0x0742);
}

TEST(Mouse, PressCountersRangesAndPosition) {
    Pc pc;
    int33(pc, 0x0000);
    int33(pc, 0x0007, 0, 80, 160);
    int33(pc, 0x0008, 0, 16, 24);
    // Outside both ranges on purpose: x is held at 160 and y at 24.
    pc.mouse.hostMoveTo(600, 150);
    Regs s = int33(pc, 0x0003);
    EXPECT_EQ(s.cx, 160);
    EXPECT_EQ(s.dx, 24);
    pc.mouse.hostButton(0, true);
    pc.mouse.hostButton(0, false);
    pc.mouse.hostButton(0, true);
    pc.mouse.hostButton(1, true);
    EXPECT_EQ(int33(pc, 0x0003).bx, 3);
    const Regs left = int33(pc, 0x0005, 0);
    // AX holds the buttons down now, left 1 plus right 2, while BX counts the left presses since
    // the last question. Asking clears that count, and releases have a separate one.
    EXPECT_EQ(left.ax, 3);
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 160);
    EXPECT_EQ(int33(pc, 0x0005, 0).bx, 0);  // counted once
    EXPECT_EQ(int33(pc, 0x0006, 0).bx, 1);
    const Regs v = int33(pc, 0x0024);
    EXPECT_EQ(v.ch(), 4);  // not a serial mouse: no COM interrupt taken
}

// ----------------------------------------------------------- speaker ----

TEST(Speaker, ChannelTwoAndTheGateMakeATone) {
    Pc pc;
    Machine& m = pc.machine;
    m.out(0x43, 0xB6);
    m.out(0x42, uint8_t(1352 & 0xFF));
    m.out(0x42, uint8_t(1352 >> 8));
    EXPECT_EQ(pc.speaker.currentFrequency(), 0.0);
    // Bit 0 opens the timer's gate and bit 1 lets the signal through to the speaker. The port is
    // read first so that its other bits survive. Until then the loaded divisor makes no sound.
    m.out(0x61, uint8_t(m.in(0x61) | 3));
    EXPECT_NEAR(pc.speaker.currentFrequency(), 882.5, 0.1);
    pc.scriptedClock()->advanceBy(54925);
    m.out(0x61, uint8_t(m.in(0x61) & 0xFC));
    // An assertion that stops the test, because the next lines index the first entry.
    ASSERT_EQ(pc.speaker.log().size(), 1u);
    EXPECT_EQ(pc.speaker.log()[0].endUs - pc.speaker.log()[0].startUs, 54925u);
    EXPECT_EQ(pc.speaker.currentFrequency(), 0.0);
}

// The serial ports the machine has, as the BIOS lists them: their bases in
// order at 0040:0000, their count in bits 9-11 of the equipment word.
class SerialPortsInTheBios : public ::testing::TestWithParam<int> {};

TEST_P(SerialPortsInTheBios, TableAndEquipmentWordListEveryUart) {
    const int count = GetParam();
    Pc pc(PcConfig{.serialPorts = count});
    Machine& m = pc.machine;
    static constexpr uint16_t kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int i = 0; i < 4; ++i) {
        // Slots past the last port must read zero, as programs take a zero base to mean that there
        // is no port.
        EXPECT_EQ(m.peek16(0x40, uint16_t(2 * i)), i < count ? kBases[i] : 0) << "COM" << i + 1;
        EXPECT_EQ(pc.hasCom(i + 1), i < count);
        // A port the machine lacks answers as an empty bus.
        EXPECT_EQ(m.in(uint16_t(kBases[i] + 7)) == 0xFF, i >= count) << "COM" << i + 1;
    }
    Regs r;
    m.interrupt(0x11, r);
    EXPECT_EQ((r.ax >> 9) & 7, count);
    EXPECT_EQ(pc.comCount(), count);
    // Asking for the port after the last one must throw. With no ports that is COM1; with four the
    // check is left out.
    if (count < 4) {
        EXPECT_THROW(pc.com(count + 1), std::out_of_range);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SerialPortsInTheBios, ::testing::Values(4, 2, 0));

// A mode set through INT 10h gives the pointer the new mode's whole screen:
// after a text range of 25 rows, EGA's 640 x 350 graphics reach row 349,
// and the text mode again rows 0..199.
TEST(Mouse, AModeSetGivesThePointerTheWholeScreenOfTheNewMode) {
    Pc pc(PcConfig{AdapterKind::Ega, true});
    int33(pc, 0x0000);
    // 24 * 8 = 192, the top of row 25. It is narrower than the 199 expected at the end, so a range
    // left over from the menu would show up there.
    int33(pc, 0x0008, 0, 0, 24 * 8);  // rows 1..25, as a menu sets them
    auto setMode = [&](uint8_t mode) {
        Regs r;
        r.ax = mode;
        pc.machine.interrupt(0x10, r);
    };
    setMode(0x10);
    pc.mouse.hostMoveTo(600, 340);
    EXPECT_EQ(int33(pc, 0x0003).dx, 340);
    // The pointer stands at 340, outside the text screen, and must be pulled in by the mode set
    // itself: the position is read before the host moves again.
    setMode(0x03);
    EXPECT_EQ(int33(pc, 0x0003).dx, 199);  // held inside the text screen
    pc.mouse.hostMoveTo(0, 300);
    EXPECT_EQ(int33(pc, 0x0003).dx, 199);
}

}  // namespace
}  // namespace platform
