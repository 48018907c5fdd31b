// The screen in pixels and as text: fonts, the adapters' colours and
// attributes, blinking, the cursor, text dumps and PNG screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/console.hpp"
#include "platform/basic/graphics.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/devices/font.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/host/screen_dump.hpp"

namespace platform {
namespace {

using namespace platform::literals;

// Prepares an emulated PC through BIOS calls, port writes and video memory, renders its screen and
// compares the result with what the font and the expected colours predict. State builds up in the
// Pc, so order counts: mode and palette first, then the cells, then the clock that decides the
// blink phase, and last the frame, which shows that one moment. Cell checks rebuild each dot from
// consoleFont, so they prove placement and colour, while separate tests look at the glyphs
// themselves and at the PSF files they may come from. The closing tests read back the text dump
// and the PNG file and plot points in the graphics modes.
Regs int10(Pc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc.machine.interrupt(0x10, r);
    return r;
}

// Character and attribute go out as one word with the character in the low byte: 'A' with
// attribute 1Eh is 1E41h. The address counts two bytes a cell from the start of the page, so row
// 4, column 10 of an 80-column screen is offset (4 * 80 + 10) * 2 = 660. The view is fetched anew
// on each call, so a mode or page change made just before is followed.
void putCell(Pc& pc, int row, int col, uint8_t ch, uint8_t attr) {
    const TextView v = pc.video.textView();
    pc.machine.setRaw16(v.pageLinear + uint32_t(row * v.cols + col) * 2, uint16_t(ch | (attr << 8)));
    pc.machine.touchVideo();
}

// Takes bytes that are already CP437, one for each cell, which is why the callers use _cp
// literals. Nothing stops at the right margin: the cell address is linear, so a text that is too
// long goes on in the next row.
void putText(Pc& pc, int row, int col, std::string_view cp437, uint8_t attr) {
    for (std::size_t i = 0; i < cp437.size(); ++i) putCell(pc, row, col + int(i), uint8_t(cp437[i]), attr);
}

// Times of the blink phases (cursor every 16 frames, characters every
// 32, at 60 frames a second).
constexpr uint64_t kAllOnUs = 0;
// 300000 us at 60 frames a second is 18 frames: 18 / 16 = 1, an odd cursor phase, so dark, while
// 18 / 32 = 0 leaves blinking characters visible.
constexpr uint64_t kCursorOffUs = 300000;  // frame 18
// 36 / 16 = 2 is an even phase and 36 / 32 = 1 an odd one, so this moment tells the two blink
// rates apart.
constexpr uint64_t kCharsOffUs = 600000;   // frame 36: characters off, cursor on again

// VGA is left out: the tests expect its 80 columns to fill 640 pixels, which makes eight dots a
// cell, where 720 pixels make nine.
bool nineDots(AdapterKind k) { return k == AdapterKind::Mda || k == AdapterKind::Hercules || k == AdapterKind::EgaMono; }

// Every pixel of a cell: the glyph's ink in fg, the rest in bg; on a
// 9-dot card the ninth column repeats the eighth for C0h-DFh.
void expectCell(const Frame& f, const TextView& v, int row, int col, uint8_t ch, uint32_t fg, uint32_t bg,
                bool ink = true) {
    // Chosen by the height of the cell in use, so the 43-row mode is compared with the 8-line
    // glyphs and not with the 14-line ones.
    const Font& font = consoleFont(v.cellHeight);
    const int dots = nineDots(v.adapter) ? 9 : 8;
    // Screen pixels for one font dot: 1 in 80 columns, 2 in 40 columns, where a cell is 16 pixels
    // wide for 8 dots.
    const int sx = v.cellWidth / dots;
    int wrong = 0;
    for (int y = 0; y < v.cellHeight; ++y) {
        // Without ink the glyph counts as empty, and the whole cell, ninth column included, must
        // be background.
        const uint8_t bits = ink ? font.row(ch, y) : 0;
        for (int px = 0; px < v.cellWidth; ++px) {
            const int d = px / sx;
            // Bit 7 is the leftmost dot. d reaches 8 on nine-dot cards alone, and there 7 - d
            // would be a negative shift, so that column is decided by bit 0 and the character
            // range instead.
            const bool on = d < 8 ? ((bits >> (7 - d)) & 1) != 0 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
            const uint32_t want = on ? fg : bg;
            const uint32_t got = f.at(col * v.cellWidth + px, row * v.cellHeight + y);
            // The counter moves on a mismatch only, and the first three are reported; a cell that
            // is wrong throughout would otherwise give up to 126 messages at 9 by 14 dots.
            if (got != want && wrong++ < 3) {
                ADD_FAILURE() << "cell " << row << "," << col << " pixel " << px << "," << y << ": got " << std::hex
                              << got << " want " << want;
            }
        }
    }
}

// ---- frame sizes ------------------------------------------------------

struct SizeCase {
    AdapterKind kind;
    int width, height;
};

class FrameSize : public ::testing::TestWithParam<SizeCase> {};

// No mode is set here, so this is the screen each adapter starts with.
TEST_P(FrameSize, IsTheAdaptersTextScreen) {
    const SizeCase& c = GetParam();
    Pc pc(PcConfig{c.kind});
    const Frame f = renderScreen(pc);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    // One value a pixel and no padding at the row ends, which the PNG comparison further down
    // relies on when it walks both buffers with one index.
    EXPECT_EQ(f.pixels.size(), std::size_t(c.width) * std::size_t(c.height));
}

// All are 80 by 25 cells, so the sizes give the cell: 8 by 8 on CGA, 9 by 14 on the monochrome
// cards, 8 by 14 on EGA and 8 by 16 on VGA.
INSTANTIATE_TEST_SUITE_P(Adapters, FrameSize,
                         ::testing::Values(SizeCase{AdapterKind::Cga, 640, 200}, SizeCase{AdapterKind::Mda, 720, 350},
                                           SizeCase{AdapterKind::Hercules, 720, 350},
                                           SizeCase{AdapterKind::Ega, 640, 350},
                                           SizeCase{AdapterKind::EgaMono, 720, 350},
                                           SizeCase{AdapterKind::Vga, 640, 400}));

TEST(FrameSizeModes, Ega43RowsUse8LineCells) {
    Pc pc;
    // AH=11h with AL=12h loads the 8-line font into block 0 (BL) and recomputes the rows: 350 / 8
    // = 43, with 6 scan lines left over.
    int10(pc, 0x1112, 0x0000);
    ASSERT_EQ(pc.video.textView().rows, 43);
    // The last cell of the screen, where an error in row height or columns adds up to the largest
    // shift.
    putCell(pc, 42, 79, 'Z', 0x0F);
    const Frame f = renderScreen(pc);
    EXPECT_EQ(f.width, 640);
    // 43 rows of 8 lines; the 6 lines left over from 350 are not part of the frame.
    EXPECT_EQ(f.height, 344);
    expectCell(f, pc.video.textView(), 42, 79, 'Z', 0xFFFFFF, 0x000000);
}

TEST(FrameSizeModes, FortyColumnsDoubleTheDots) {
    Pc pc(PcConfig{AdapterKind::Cga});
    // AH=00h with mode 1, the 40-column colour text mode.
    int10(pc, 0x0001);
    // Taken after the mode call, since columns and cell width change with it.
    const TextView v = pc.video.textView();
    ASSERT_EQ(v.cols, 40);
    putCell(pc, 3, 39, 'M', 0x1F);
    const Frame f = renderScreen(pc);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 200);
    // The frame keeps its 640 pixels, so each font dot must cover two of them; expectCell works
    // that out from the cell width.
    expectCell(f, v, 3, 39, 'M', 0xFFFFFF, 0x0000AA);
}

// ---- colours and attributes ----------------------------------------------

struct LookCase {
    const char* name;
    AdapterKind kind;
    uint8_t attr;
    bool blinkOff;      // attribute bit 7 as bright background
    // Microseconds on the scripted clock at the moment the frame is drawn.
    uint64_t timeUs;
    uint32_t fg, bg;
    // When false, expectCell wants bg in each pixel and fg has no influence.
    bool ink;           // the glyph shows
};

class CellColours : public ::testing::TestWithParam<LookCase> {};

// Looks at two neighbours with one attribute: the letter's ninth dot stays background, while C4h
// carries its line into it. On eight-dot cards both are compared as plain glyphs.
TEST_P(CellColours, FollowTheAttribute) {
    const LookCase& c = GetParam();
    Pc pc(PcConfig{c.kind});
    // On MDA, Hercules and CGA blinking is bit 5 of the mode control port; 09h has it clear while
    // bit 3 keeps the picture on. EGA and VGA take the same choice through INT 10h AX=1003h with
    // BL = 0.
    if (c.blinkOff) {
        if (c.kind == AdapterKind::Mda || c.kind == AdapterKind::Hercules)
            pc.machine.out(0x3B8, 0x09);  // mode control without the blink bit
        else if (c.kind == AdapterKind::Cga)
            pc.machine.out(0x3D8, 0x09);
        else
            int10(pc, 0x1003, 0x0000);
    }
    putCell(pc, 4, 10, 'A', c.attr);
    putCell(pc, 4, 11, 0xC4, c.attr);
    // The blink phase follows the clock, so the time has to be set before the frame is rendered.
    pc.scriptedClock()->advanceTo(c.timeUs);
    const Frame f = renderScreen(pc);
    const TextView v = pc.video.textView();
    expectCell(f, v, 4, 10, 'A', c.fg, c.bg, c.ink);
    expectCell(f, v, 4, 11, 0xC4, c.fg, c.bg, c.ink);
}

constexpr uint32_t kGreen = 0x00AA00;   // mono normal
constexpr uint32_t kBright = 0x55FF55;  // mono bright

// Low four bits are the foreground, bits 4-6 the background. 9Eh is thus yellow on blue, blinking;
// with blinking off bit 7 joins the background, 9, and gives bright blue. C1h becomes blue on
// colour 12 in the same way. The monochrome cards do not split colours like that: 00h, 08h, 80h
// and 88h show nothing, 70h and F0h are reversed, and 17h looks like 07h.
INSTANTIATE_TEST_SUITE_P(
    Attributes, CellColours,
    ::testing::Values(
        LookCase{"EgaYellowOnBlue", AdapterKind::Ega, 0x1E, false, kAllOnUs, 0xFFFF55, 0x0000AA, true},
        LookCase{"CgaGreens", AdapterKind::Cga, 0x2A, false, kAllOnUs, 0x55FF55, 0x00AA00, true},
        LookCase{"CgaBrown", AdapterKind::Cga, 0x06, false, kAllOnUs, 0xAA5500, 0x000000, true},
        LookCase{"EgaBrown", AdapterKind::Ega, 0x60, false, kAllOnUs, 0x000000, 0xAA5500, true},
        LookCase{"VgaWhiteOnRed", AdapterKind::Vga, 0x4F, false, kAllOnUs, 0xFFFFFF, 0xAA0000, true},
        LookCase{"BlinkShown", AdapterKind::Ega, 0x9E, false, kAllOnUs, 0xFFFF55, 0x0000AA, true},
        LookCase{"BlinkHidden", AdapterKind::Ega, 0x9E, false, kCharsOffUs, 0xFFFF55, 0x0000AA, false},
        LookCase{"BrightBackground", AdapterKind::Ega, 0x9E, true, kCharsOffUs, 0xFFFF55, 0x5555FF, true},
        LookCase{"CgaBrightBackground", AdapterKind::Cga, 0xC1, true, kCharsOffUs, 0x0000AA, 0xFF5555, true},
        LookCase{"MdaNormal", AdapterKind::Mda, 0x07, false, kAllOnUs, kGreen, 0, true},
        LookCase{"MdaBright", AdapterKind::Mda, 0x0F, false, kAllOnUs, kBright, 0, true},
        LookCase{"MdaReverse", AdapterKind::Mda, 0x70, false, kAllOnUs, 0, kGreen, true},
        LookCase{"MdaReverseBright", AdapterKind::Hercules, 0xF0, true, kAllOnUs, 0, kBright, true},
        LookCase{"MdaInvisible00", AdapterKind::Mda, 0x00, false, kAllOnUs, 0, 0, false},
        LookCase{"MdaInvisible08", AdapterKind::Mda, 0x08, false, kAllOnUs, 0, 0, false},
        LookCase{"MdaInvisible80", AdapterKind::Mda, 0x80, false, kAllOnUs, 0, 0, false},
        LookCase{"MdaInvisible88", AdapterKind::Hercules, 0x88, false, kAllOnUs, 0, 0, false},
        LookCase{"MdaBlinkHidden", AdapterKind::Mda, 0x87, false, kCharsOffUs, kGreen, 0, false},
        LookCase{"MdaOtherBackground", AdapterKind::Mda, 0x17, false, kAllOnUs, kGreen, 0, true},
        LookCase{"EgaMonoReverse", AdapterKind::EgaMono, 0x70, false, kAllOnUs, 0, kGreen, true}),
    [](const ::testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

// On monochrome cards a foreground of 1 means underlined, and bit 3 adds brightness, hence 01h and
// 09h.
TEST(MonoAttributes, UnderlineRunsUnderAllNineDots) {
    for (const uint8_t attr : {uint8_t(0x01), uint8_t(0x09)}) {
        Pc pc(PcConfig{AdapterKind::Mda});
        putCell(pc, 1, 1, 'a', attr);  // away from the cursor
        const Frame f = renderScreen(pc);
        const uint32_t fg = attr == 0x09 ? kBright : kGreen;
        // Cell (1,1) starts at pixel 9,14, and the line lies on the last of its 14 scan lines, so
        // at y = 27.
        for (int x = 0; x < 9; ++x) EXPECT_EQ(f.at(9 + x, 14 + 13), fg) << "underline dot " << x;
        // The rows above are the glyph's.
        const Font& font = consoleFont(14);
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 8; ++x) EXPECT_EQ(f.at(9 + x, 14 + y), ((font.row('a', y) >> (7 - x)) & 1) ? fg : 0u);
            // 'a' is outside C0h-DFh, so its ninth dot is dark in these rows although the
            // underline crosses it.
            EXPECT_EQ(f.at(9 + 8, 14 + y), 0u);
        }
    }
}

TEST(MonoAttributes, NinthDotJoinsLineCharactersOnly) {
    Pc pc(PcConfig{AdapterKind::Mda});
    // Both sides of the range's limits: BFh is the last code below it and DFh the last one in it.
    // C4h comes twice so that the join between two cells can be checked below.
    const std::vector<uint8_t> chars = {0xC4, 0xC4, 0xCD, 0xDB, 0xDF, 0xB1, 0xB3, 0xBF, 'A', '_'};
    for (std::size_t i = 0; i < chars.size(); ++i) putCell(pc, 1, int(i), chars[i], 0x07);
    const Frame f = renderScreen(pc);
    const TextView v = pc.video.textView();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(int(chars[i]));
        expectCell(f, v, 1, int(i), chars[i], kGreen, 0);
    }
    // A horizontal line is unbroken from cell to cell.
    const Font& font = consoleFont(14);
    // Looks for a scan line that C4h fills over all eight dots; if several do, the last one
    // counts. It stays -1 if none does, and the ASSERT then ends the test before a wrong row is
    // read.
    int lineRow = -1;
    for (int y = 0; y < 14; ++y) {
        if (font.row(0xC4, y) == 0xFF) lineRow = y;
    }
    ASSERT_GE(lineRow, 0);
    // 18 pixels are two nine-dot cells; x = 8 and x = 17 are the repeated columns that would be
    // gaps without the rule.
    for (int x = 0; x < 18; ++x) EXPECT_EQ(f.at(x, 14 + lineRow), kGreen) << x;
}

TEST(EgaPalette, RegistersChangeTheColours) {
    Pc pc;
    // AX=1000h sets one palette register, its number in BL and the colour in BH: 3F01h puts 3Fh,
    // all six colour bits, into register 1.
    int10(pc, 0x1000, 0x3F01);  // colour 1 -> white
    int10(pc, 0x1000, 0x0407);  // colour 7 -> red
    // Attribute 17h is colour 7 on colour 1, so one cell shows both changed registers: red on
    // white instead of light grey on blue.
    putCell(pc, 1, 1, 'H', 0x17);
    const Frame f = renderScreen(pc);
    expectCell(f, pc.video.textView(), 1, 1, 'H', 0xAA0000, 0xFFFFFF);
}

// ---- cursor ------------------------------------------------------------------

struct CursorCase {
    const char* name;
    AdapterKind kind;
    std::optional<uint16_t> shape;  // INT 10h AH=01h CX, else the BIOS default
    uint64_t timeUs;
    int firstLine, lastLine;        // scan lines lit; first > last: none
};

class Cursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(Cursor, IsABlockOfScanLinesThatBlinks) {
    const CursorCase& c = GetParam();
    Pc pc(PcConfig{c.kind});
    if (c.shape) int10(pc, 0x0100, 0, *c.shape);
    // The position goes in DX, row in DH and column in DL, for the page in BH, here 0.
    int10(pc, 0x0200, 0x0000, 0, 0x0203);  // row 2, column 3
    pc.scriptedClock()->advanceTo(c.timeUs);
    const Frame f = renderScreen(pc);
    const TextView v = pc.video.textView();
    // No cell has been written, so the cursor is expected in the normal text colour: light grey,
    // or green on a monochrome card.
    const uint32_t fg = v.monochrome ? kGreen : 0xAAAAAA;
    for (int y = 0; y < v.cellHeight; ++y) {
        // With a first line of 1 and a last line of 0 no y fits, and the whole cell has to be
        // dark.
        const bool lit = y >= c.firstLine && y <= c.lastLine;
        for (int x = 0; x < v.cellWidth; ++x)
            EXPECT_EQ(f.at(3 * v.cellWidth + x, 2 * v.cellHeight + y), lit ? fg : 0u) << "line " << y << " dot " << x;
    }
    // Nowhere else.
    EXPECT_EQ(f.at(0, 2 * v.cellHeight + v.cellHeight - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Cursor,
    ::testing::Values(CursorCase{"EgaDefault", AdapterKind::Ega, std::nullopt, kAllOnUs, 12, 13},
                      CursorCase{"EgaBlinkedOff", AdapterKind::Ega, std::nullopt, kCursorOffUs, 1, 0},
                      CursorCase{"EgaOnAgain", AdapterKind::Ega, std::nullopt, kCharsOffUs, 12, 13},
                      CursorCase{"EgaBlock", AdapterKind::Ega, uint16_t(0x000D), kAllOnUs, 0, 13},
                      CursorCase{"EgaHidden", AdapterKind::Ega, uint16_t(0x2000), kAllOnUs, 1, 0},
                      CursorCase{"CgaDefault", AdapterKind::Cga, std::nullopt, kAllOnUs, 6, 7},
                      CursorCase{"MdaDefault", AdapterKind::Mda, std::nullopt, kAllOnUs, 11, 12},
                      CursorCase{"VgaDefault", AdapterKind::Vga, std::nullopt, kAllOnUs, 14, 15}),
    [](const ::testing::TestParamInfo<CursorCase>& i) { return std::string(i.param.name); });

// ---- fonts ---------------------------------------------------------------------

int inkRows(const Font& f, uint8_t c) {
    int n = 0;
    // Adds 0 or 1 for each row, so a row counts once however many dots it has.
    for (int y = 0; y < f.height; ++y) n += f.row(c, y) != 0;
    return n;
}

TEST(ConsoleFont, EveryCp437GlyphButTheBlanksHasInk) {
    for (const int h : {8, 14, 16}) {
        SCOPED_TRACE(h);
        const Font& f = consoleFont(h);
        // Stops here on a wrong height, before the glyphs are counted by f.height.
        ASSERT_EQ(f.height, h);
        for (int c = 0; c < 256; ++c) {
            const bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
            // Works both ways: a missing glyph fails, and so does ink in one of the three blanks.
            EXPECT_EQ(inkRows(f, uint8_t(c)) == 0, blank) << std::hex << c;
        }
    }
}

TEST(ConsoleFont, GlyphsThatShareAStandInAreDrawnApart) {
    // The console fonts show ► as → and ╔ as ┌; the CP437 font keeps
    // them apart.
    const std::vector<std::pair<uint8_t, uint8_t>> pairs = {
        {0x10, 0x1A}, {0x11, 0x1B}, {0x1E, 0x18}, {0x1F, 0x19}, {0xC9, 0xDA}, {0xCD, 0xC4}, {0xBA, 0xB3}, {0xCE, 0xC5}};
    for (const int h : {8, 14, 16}) {
        const Font& f = consoleFont(h);
        for (const auto& [a, b] : pairs) {
            bool same = true;
            // One differing row is enough; the pair fails if all rows agree.
            for (int y = 0; y < h; ++y) same = same && f.row(a, y) == f.row(b, y);
            EXPECT_FALSE(same) << "height " << h << ": " << std::hex << int(a) << " looks like " << int(b);
        }
    }
}

// Runs of ink along an edge of a glyph: 1 for a single line, 2 for a double.
int runs(const Font& f, uint8_t c, char edge) {
    std::vector<bool> dots;
    if (edge == 'U' || edge == 'D') {
        // Top or bottom row, its dots taken from left to right.
        const uint8_t r = f.row(c, edge == 'U' ? 0 : f.height - 1);
        for (int x = 0; x < 8; ++x) dots.push_back(((r >> (7 - x)) & 1) != 0);
    } else {
        // The left edge is bit 7 of each row and the right edge bit 0, read from top to bottom.
        for (int y = 0; y < f.height; ++y) dots.push_back(((f.row(c, y) >> (edge == 'L' ? 7 : 0)) & 1) != 0);
    }
    int n = 0;
    // Counts the dots that begin a run, those with no lit dot before them: 00100100 gives 2,
    // 00011000 gives 1 and an empty edge 0.
    for (std::size_t i = 0; i < dots.size(); ++i) n += dots[i] && (i == 0 || !dots[i - 1]);
    return n;
}

TEST(ConsoleFont, BoxPiecesMeetTheirNeighbours) {
    // Lines per edge (up, down, left, right) of each box piece.
    struct Piece {
        std::string_view ch;
        // One digit for each edge in the order given above: "2210" for ╢ is two lines up, two
        // down, one left and none right.
        const char* arms;
    };
    const std::vector<Piece> pieces = {
        {"│"_cp, "1100"}, {"┤"_cp, "1110"}, {"╡"_cp, "1120"}, {"╢"_cp, "2210"}, {"╖"_cp, "0210"}, {"╕"_cp, "0120"},
        {"╣"_cp, "2220"}, {"║"_cp, "2200"}, {"╗"_cp, "0220"}, {"╝"_cp, "2020"}, {"╜"_cp, "2010"}, {"╛"_cp, "1020"},
        {"┐"_cp, "0110"}, {"└"_cp, "1001"}, {"┴"_cp, "1011"}, {"┬"_cp, "0111"}, {"├"_cp, "1101"}, {"─"_cp, "0011"},
        {"┼"_cp, "1111"}, {"╞"_cp, "1102"}, {"╟"_cp, "2201"}, {"╚"_cp, "2002"}, {"╔"_cp, "0202"}, {"╩"_cp, "2022"},
        {"╦"_cp, "0222"}, {"╠"_cp, "2202"}, {"═"_cp, "0022"}, {"╬"_cp, "2222"}, {"╧"_cp, "1022"}, {"╨"_cp, "2011"},
        {"╤"_cp, "0122"}, {"╥"_cp, "0211"}, {"╙"_cp, "2001"}, {"╘"_cp, "1002"}, {"╒"_cp, "0102"}, {"╓"_cp, "0201"},
        {"╫"_cp, "2211"}, {"╪"_cp, "1122"}, {"┘"_cp, "1010"}, {"┌"_cp, "0101"},
    };
    const Font builtin = builtinFont(14);
    // Keeps pointers to the fonts consoleFont refers to, so one height has to stay valid while the
    // others are fetched. The built-in font is a local object and outlives the loop.
    for (const Font* f : {&consoleFont(8), &consoleFont(14), &consoleFont(16), &builtin}) {
        for (const auto& p : pieces) {
            const auto c = uint8_t(p.ch[0]);
            for (int e = 0; e < 4; ++e) {
                // The index picks the edge letter and the digit together, so "UDLR" must stay in
                // the order of the digits.
                EXPECT_EQ(runs(*f, c, "UDLR"[e]), p.arms[e] - '0')
                    << "height " << f->height << " char " << std::hex << int(c) << " edge " << "UDLR"[e];
            }
        }
    }
}

TEST(ConsoleFont, BlocksFillTheirPartOfTheCell) {
    const Font builtin = builtinFont(16);
    for (const Font* f : {&consoleFont(8), &consoleFont(14), &consoleFont(16), &builtin}) {
        const int h = f->height;
        SCOPED_TRACE(h);
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(f->row(0xDB, y), 0xFF);
            EXPECT_EQ(f->row(0xDD, y), 0xF0);
            EXPECT_EQ(f->row(0xDE, y), 0x0F);
            // Full when combined and empty when intersected: the halves may split at any row but
            // leave neither gap nor overlap.
            EXPECT_EQ(f->row(0xDC, y) | f->row(0xDF, y), 0xFF) << y;  // the halves make a block
            EXPECT_EQ(f->row(0xDC, y) & f->row(0xDF, y), 0x00) << y;
        }
        // The two checks above would also pass with the halves swapped; the first and last rows
        // settle that DCh is the lower one.
        EXPECT_EQ(f->row(0xDC, 0), 0x00);
        EXPECT_EQ(f->row(0xDC, h - 1), 0xFF);
    }
}

TEST(ConsoleFont, OtherCellHeightsAreCentredFromTheNearestFont) {
    const Font& f10 = consoleFont(10);
    EXPECT_EQ(f10.height, 10);
    // A loose bound: half or more of the ten rows must hold ink, so the letter has come through
    // from a font of another height.
    EXPECT_GT(inkRows(f10, 'A'), 4);
    EXPECT_EQ(inkRows(f10, ' '), 0);
}

// Points ZAV_FONT_DIR at an empty folder for one test. The variable belongs to the whole process,
// so it has to be put back, or later tests would look for fonts in a folder that is gone.
class FontDir : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the text, since the pointer from getenv may not outlast the setenv below.
        if (const char* old = std::getenv("ZAV_FONT_DIR")) saved_ = old;
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("zav-font-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        setenv("ZAV_FONT_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) setenv("ZAV_FONT_DIR", saved_->c_str(), 1);
        else unsetenv("ZAV_FONT_DIR");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    // Empty when the variable was not set, which TearDown answers by unsetting it and not by
    // setting it to nothing.
    std::optional<std::string> saved_;
};

TEST_F(FontDir, MissingFontFileIsAClearError) {
    try {
        (void)loadConsoleFont(14);
        FAIL() << "no error";
    } catch (const FontError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(dir_.string() + "/Uni2-VGA14.psf.gz"), std::string::npos) << what;
        EXPECT_NE(what.find("No such file"), std::string::npos) << what;
    }
    // The screen still has its lines and blocks.
    testing::internal::CaptureStderr();
    // Where loadConsoleFont throws, consoleFont reports the file on stderr and still returns a
    // font: A is blank in it, but the full block has ink in all 14 rows.
    const Font& f = consoleFont(14);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Uni2-VGA14"), std::string::npos);
    EXPECT_EQ(inkRows(f, 'A'), 0);
    EXPECT_EQ(inkRows(f, 0xDB), 14);
    EXPECT_GT(inkRows(f, 0xC4), 0);
}

// A small PSF file in memory.
void put32(std::vector<uint8_t>& d, uint32_t v) {
    // Lowest byte first, as PSF stores its numbers: 32 becomes 20 00 00 00.
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> psf2Font() {
    // The PSF version 2 signature; with the seven numbers after it the header has 4 + 7 * 4 = 32
    // bytes, the size it states itself.
    std::vector<uint8_t> d = {0x72, 0xB5, 0x4A, 0x86};
    put32(d, 0);       // version
    put32(d, 32);      // header size
    put32(d, 1);       // has a Unicode table
    put32(d, 3);       // glyphs
    put32(d, 8);       // bytes a glyph: 2 bytes a row (10 wide), 4 rows
    put32(d, 4);       // height
    put32(d, 10);      // width
    const uint8_t glyphs[3][8] = {{0x81, 0xC0, 0, 0, 0, 0, 0x18, 0x00},
                                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                  {0x3C, 0x00, 0x42, 0x00, 0x42, 0x00, 0x3C, 0x00}};
    for (const auto& g : glyphs) d.insert(d.end(), g, g + 8);
    // FFh ends the entry of a glyph and FEh starts a sequence of several characters. The pieces
    // are joined with + because "\xFE" directly followed by the letter a would be read as one
    // longer hex escape.
    const std::string table = std::string("A") + "\xFF"                         // glyph 0: A
                              + "\xE2\x96\x88" + "\xFE" + "a\xCC\x88" + "\xFF"  // glyph 1: █, then a sequence
                              + "\xC3\xA4\xE2\x82\xAC" + "\xFF";               // glyph 2: ä and €
    d.insert(d.end(), table.begin(), table.end());
    return d;
}

TEST(PsfFile, Version2WithItsUnicodeTable) {
    const PsfFont f = parsePsf(psf2Font(), "test");
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 4);
    EXPECT_EQ(f.glyphCount, 3);
    EXPECT_EQ(f.bytesPerRow, 2);
    EXPECT_EQ(f.glyphFor('A'), 0);
    EXPECT_EQ(f.glyphFor(0x2588), 1);
    EXPECT_EQ(f.glyphFor('a'), -1);  // only in a sequence
    EXPECT_EQ(f.glyphFor(0x00E4), 2);
    EXPECT_EQ(f.glyphFor(0x20AC), 2);
    // Glyph 2 lists ä first and € after it. Both lead to the glyph, but it counts as the own glyph
    // of ä alone.
    EXPECT_EQ(f.ownGlyphFor(0x00E4), 2);
    EXPECT_EQ(f.ownGlyphFor(0x20AC), -1);  // a stand-in
    // Glyph 0 has 81h C0h in its first row; row() gives the first byte, the left eight dots of the
    // ten.
    EXPECT_EQ(f.row(0, 0), 0x81);
    EXPECT_EQ(f.row(0, 3), 0x18);
    EXPECT_EQ(f.row(2, 1), 0x42);
}

TEST(PsfFile, Version1SkipsSequences) {
    // In the mode byte 06h, bit 1 announces the table and bit 2 the sequences; bit 0, which would
    // mean 512 glyphs, is clear.
    std::vector<uint8_t> d = {0x36, 0x04, 0x06, 2};  // 256 glyphs, table with sequences, 2 rows
    // Each glyph holds its own number and the complement, so a row read later shows which glyph it
    // came from: 84h gives 84h and 7Bh.
    for (int g = 0; g < 256; ++g) {
        d.push_back(uint8_t(g));
        d.push_back(uint8_t(~g));
    }
    auto u16 = [&d](uint16_t v) {
        d.push_back(uint8_t(v));
        d.push_back(uint8_t(v >> 8));
    };
    for (int g = 0; g < 256; ++g) {
        if (g == 0x41) {
            u16(0x0041);
            u16(0x0391);  // Α, a stand-in
            // FFFEh opens a sequence, so the two values after it, a and the combining diaeresis,
            // must not make 'a' findable.
            u16(0xFFFE);
            u16(0x0061);  // a sequence: not a single character
            u16(0x0308);
        } else if (g == 0x84) {
            u16(0x00E4);
        }
        // Written for each glyph, with or without characters, because the entries are told apart
        // by position alone.
        u16(0xFFFF);
    }
    const PsfFont f = parsePsf(d, "test");
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.glyphCount, 256);
    EXPECT_EQ(f.glyphFor('A'), 0x41);
    EXPECT_EQ(f.glyphFor(0x0391), 0x41);
    EXPECT_EQ(f.ownGlyphFor(0x0391), -1);
    EXPECT_EQ(f.glyphFor('a'), -1);
    EXPECT_EQ(f.glyphFor(0x00E4), 0x84);
    EXPECT_EQ(f.row(0x84, 0), 0x84);
    EXPECT_EQ(f.row(0x84, 1), 0x7B);
}

TEST(PsfFile, BrokenDataIsRefused) {
    std::vector<uint8_t> truncated2 = psf2Font();
    // Leaves the 32-byte header whole and 8 bytes of data, one glyph of the three it announces.
    truncated2.resize(40);
    // The font with no rows needs 256 * 0 bytes of glyphs, so a check of the length alone would
    // let it through.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        {0x36, 0x04, 0x00, 16, 0x00},  // 256 glyphs of 16 rows announced, one byte there
        {0x36, 0x04, 0x00, 0},         // no rows
        truncated2,
    };
    for (const auto& d : bad) EXPECT_THROW(parsePsf(d, "bad"), FontError) << d.size();
}

TEST(PsfFile, ReadsGzipAndPlainFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("zav-psf-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> data = psf2Font();
    const std::string gzPath = (dir / "t.psf.gz").string();
    gzFile gz = gzopen(gzPath.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, data.data(), unsigned(data.size())), int(data.size()));
    // Closing writes out what zlib still holds; before that the file may be incomplete and could
    // not be read back.
    gzclose(gz);
    const std::string plainPath = (dir / "t.psf").string();
    FILE* plain = std::fopen(plainPath.c_str(), "wb");
    ASSERT_NE(plain, nullptr);
    std::fwrite(data.data(), 1, data.size(), plain);
    std::fclose(plain);
    // The same bytes in both forms must give the same font from one function.
    for (const std::string& p : {gzPath, plainPath}) {
        const PsfFont f = loadPsfFile(p);
        EXPECT_EQ(f.glyphFor(0x2588), 1) << p;
    }
    EXPECT_THROW(loadPsfFile((dir / "none.psf.gz").string()), FontError);
    std::filesystem::remove_all(dir);
}

// ---- text dump -------------------------------------------------------------------

TEST(TextDump, GivesEveryCellAsUtf8) {
    Pc pc;
    putText(pc, 0, 0, "Größe: 5 µm ±2°"_cp, 0x07);
    // Ends in column 79, so a dump that cuts or trims the row loses a letter.
    putText(pc, 1, 77, "ÄÖÜ"_cp, 0x1F);
    putText(pc, 24, 0, "╔═╗§"_cp, 0x70);
    const std::string dump = textScreenDump(pc);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < dump.size(); ++i) {
        if (dump[i] == '\n') {
            lines.push_back(dump.substr(start, i - start));
            start = i + 1;
        }
    }
    // start is just past the last line end; if it equals the size, no unfinished line follows.
    ASSERT_EQ(start, dump.size()) << "the dump ends with a line end";
    ASSERT_EQ(lines.size(), 25u);
    // The padding counts cells, not bytes: the text fills 15 cells, though ö, ß, µ, ± and ° take
    // two bytes each in UTF-8.
    EXPECT_EQ(lines[0], "Größe: 5 µm ±2°" + std::string(80 - 15, ' '));
    EXPECT_EQ(lines[1], std::string(77, ' ') + "ÄÖÜ");
    EXPECT_EQ(lines[2], std::string(80, ' '));
    EXPECT_EQ(lines[24], "╔═╗§" + std::string(76, ' '));
}

TEST(TextDump, ShowsTheVisiblePageAndMonochromeMemory) {
    Pc ega;
    int10(ega, 0x0501);  // page 1
    // Lands on page 1, because putCell asks for the current view after the page change.
    putText(ega, 0, 0, "page one"_cp, 0x07);
    EXPECT_EQ(textScreenDump(ega).substr(0, 8), "page one");

    Pc mda(PcConfig{AdapterKind::Mda});
    // Written to the fixed address B0000h and not through the view, so the test also pins where
    // monochrome memory lies. E1h is the character and 07h the attribute.
    mda.machine.setRaw16(0xB0000, 0x07E1);  // ß
    // ß is one cell but two bytes in UTF-8, hence a prefix of two.
    EXPECT_EQ(textScreenDump(mda).substr(0, 2), "ß");
}

// ---- PNG screenshots ---------------------------------------------------------------

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("zav-png-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(Screenshot, IsAPngOfTheFrame) {
    Pc pc;
    putText(pc, 0, 0, "Hello"_cp, 0x1E);
    // A full block in the last cell gives the bottom right corner a known colour.
    putCell(pc, 24, 79, 0xDB, 0x0C);
    const Frame f = renderScreen(pc);
    const std::string path = (dir_ / "shot.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, f, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    png_image image{};
    // libpng's simplified interface refuses an image whose version is not set beforehand.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 350u);
    // Set between the two read calls: it selects the conversion, and PNG_IMAGE_SIZE below depends
    // on it for the three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    int wrong = 0;
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        // Puts red, green and blue back into the 0xRRGGBB form of the frame.
        const uint32_t got = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
        wrong += got != f.pixels[i];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(f.at(639, 349), 0xFF5555u);  // the block in light red
}

TEST_F(Screenshot, FailureSaysWhyAndLeavesTheOldFile) {
    Pc pc;
    const Frame f = renderScreen(pc);
    std::string error;
    EXPECT_FALSE(writePng((dir_ / "no" / "such" / "dir.png").string(), f, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // A write that cannot be renamed into place (the target is a folder).
    const auto target = dir_ / "taken.png";
    // Gives the folder some content, so it cannot simply make way for a file of that name.
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(writePng(target.string(), f, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // The unfinished picture must not stay behind beside the target when the last step fails.
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".tmp"));
}

TEST(Renderer, ShowsEachGraphicsLayout) {
    {
        Pc pc(PcConfig{AdapterKind::Cga});
        Graphics g(pc.machine, pc.video);
        g.screen(2);
        g.pset(5, 7, 1);
        const Frame f = renderScreen(pc);
        EXPECT_EQ(f.at(5, 7), 0xFFFFFFu);
        EXPECT_EQ(f.at(6, 7), 0u);
    }
    {
        Pc pc(PcConfig{AdapterKind::Hercules});
        Graphics g(pc.machine, pc.video);
        g.screen(3);
        // x = 700 lies beyond 640, so a frame of the usual width would miss it.
        g.pset(700, 300, 1);
        const Frame f = renderScreen(pc);
        EXPECT_EQ(f.width, 720);
        EXPECT_NE(f.at(700, 300), 0u);
        EXPECT_EQ(f.at(701, 300), 0u);
    }
    {
        Pc pc(PcConfig{AdapterKind::Ega});
        Graphics g(pc.machine, pc.video);
        g.screen(9);
        // This point and the next share a byte in each colour plane but differ in colour, 4 and 6,
        // so the planes must be combined dot by dot.
        g.pset(3, 4, 4);
        g.pset(4, 4, 6);
        const Frame f = renderScreen(pc);
        EXPECT_EQ(f.at(3, 4), 0xAA0000u);
        EXPECT_EQ(f.at(4, 4), 0xAA5500u);  // brown, as the EGA shows colour 6
        // The visual page decides what is shown.
        g.screen(9, 1, 1);
        // Page 1 is now shown and nothing was drawn there, so the point on page 0 must be gone.
        EXPECT_EQ(renderScreen(pc).at(3, 4), 0u);
    }
}

TEST(Renderer, ShowsTheEgaBackgroundOfPaletteEntryZero) {
    Pc pc(PcConfig{AdapterKind::Ega});
    Console con(pc.machine);
    Graphics g(pc.machine, pc.video);
    con.attachGraphics(&g);
    con.screen(9, 0, 0);
    // In mode 9 the second number is the background, which is shown through palette entry 0; a
    // pixel nobody drew therefore turns to colour 1.
    con.color(14, 1);
    EXPECT_EQ(renderScreen(pc).at(0, 0), egaColour(1));
}

TEST(Renderer, FramesHaveTheSizeOfEachGraphicsMode) {
    const std::pair<AdapterKind, int> modes[] = {{AdapterKind::Cga, 2},  {AdapterKind::Hercules, 3},
                                                 {AdapterKind::Ega, 9},  {AdapterKind::Ega, 7},
                                                 {AdapterKind::EgaMono, 10}, {AdapterKind::Vga, 12}};
    for (const auto& [adapter, mode] : modes) {
        Pc pc(PcConfig{adapter});
        Graphics g(pc.machine, pc.video);
        g.screen(mode);
        int w = 0, h = 0;
        // Gives the size without rendering; it has to agree with the size Graphics uses for its
        // coordinates.
        screenSize(pc, w, h);
        EXPECT_EQ(w, g.width()) << adapterProfile(adapter).name << " mode " << mode;
        EXPECT_EQ(h, g.height()) << adapterProfile(adapter).name << " mode " << mode;
    }
}

}  // namespace
}  // namespace platform
