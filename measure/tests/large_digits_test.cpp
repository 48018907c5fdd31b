// The large display's block digits: where the places of a reading land in
// a plane cell, the sign, the overflow mark, and the screen with its
// frame, unit letters, decimal points and x unit.
#include "measure/large_digits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "measure/tests/session.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace measure {
namespace {

using namespace measure::support;

// A bench whose planes get just the settings these tests vary: the quantity, the unit text and the
// number of decimals.
struct Bench : StateBench {
    void setPlane(int p, int16_t quantity, const std::string& unit, int16_t decimals) {
        st.options(p).QuantityIndex = quantity;
        st.options(p).UnitText = cp(unit);
        st.data(p).YDecimals = decimals;
    }
    // Rows from..to, every column, filled with 'x': what a glyph leaves
    // untouched stays visible.
    void scribble(int from, int to) {
        for (int r = from; r <= to; ++r)
            toolkit::machine::FastPrint(st.Tk.Low, 1, int16_t(r), std::string(80, 'x'), 7);
    }
};

// Seven rows of 80 CP437 characters, with pieces laid over them.
struct Picture {
    // Starts with the same 'x' as scribble, so whole screen rows can be compared and a stray write
    // outside the glyphs is found too.
    std::vector<std::string> rows = std::vector<std::string>(7, std::string(80, 'x'));
    // k counts rows from 0, column counts from 1. In CP437 a character is one byte, so byte
    // offsets are columns. The piece must end by column 80, otherwise the row would grow beyond
    // its 80 characters.
    void put(int k, int column, std::string_view cp437) {
        rows[std::size_t(k)].replace(std::size_t(column - 1), cp437.size(), cp437);
    }
    // An empty glyph row means that the glyph leaves this screen row alone, which is not the same
    // as a row of blanks: blanks overwrite the 'x'. Shift moves the whole glyph sideways from the
    // column asked for.
    void glyph(const Glyph& g, int column) {
        for (int k = 0; k < 7; ++k)
            if (!g.Rows[std::size_t(k)].empty()) put(k, column + g.Shift, g.Rows[std::size_t(k)]);
    }
};

// For box characters, which take several bytes in UTF-8 and so cannot be repeated with
// std::string(n, char).
std::string repeat(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

// Keeps the raw CP437 bytes, one per column, to match Picture; the conversion to UTF-8 comes only
// at the comparison.
std::string rawRow(const Cells& cells, int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += char(cells.ch(row, c));
    return s;
}

// A place of the cell: a digit, ' ' the blank glyph, '-' the overflow
// mark (blank glyph, then the minus).
using Place = std::pair<int, char>;

struct NumberCase {
    const char* what;
    int16_t quantity;
    int16_t decimals;
    float value;
    int16_t row, column;  // the cell
    bool minus;           // the sign place shows the minus
    std::vector<Place> places;  // columns within the cell
};

TEST(LargeDigits, PlacesOfAReadingInItsCell) {
    // Places are six columns apart, and seven where the decimal point stands between them: 9 to 16
    // with two decimals, 15 to 22 with one, 13 to 20 for the mass. 150.50 needs five digits but
    // has four places, so every place gets the mark. In "mass -4.5" the '-' at place 1 is the sign
    // itself, since that place is blank; with -123.456 a digit is needed there, so the whole
    // reading gives way to the mark.
    const NumberCase cases[] = {
        {"-3.5", 4, 2, -3.5f, 10, 0, true, {{3, ' '}, {9, '3'}, {16, '5'}, {22, '0'}}},
        {"12.34 in plane 4's cell", 4, 2, 12.34f, 18, 40, false, {{3, '1'}, {9, '2'}, {16, '3'}, {22, '4'}}},
        {"one decimal", 4, 1, 123.4f, 10, 0, false, {{3, '1'}, {9, '2'}, {15, '3'}, {22, '4'}}},
        {"-12345 fits with its minus", 4, 0, -12345.0f, 10, 0, true,
         {{3, '1'}, {9, '2'}, {15, '3'}, {21, '4'}, {27, '5'}}},
        {"150.50 is too wide", 4, 2, 150.5f, 10, 0, false, {{3, '-'}, {9, '-'}, {16, '-'}, {22, '-'}}},
        {"123456 is too wide", 4, 0, 123456.0f, 10, 40, false,
         {{3, '-'}, {9, '-'}, {15, '-'}, {21, '-'}, {27, '-'}}},
        {"mass 123.456", 7, 3, 123.456f, 10, 0, false,
         {{1, '1'}, {7, '2'}, {13, '3'}, {20, '4'}, {26, '5'}, {32, '6'}}},
        // The sign place lies in the first place: a digit there stays whole.
        {"mass 234.567", 7, 3, 234.567f, 18, 0, false,
         {{1, '2'}, {7, '3'}, {13, '4'}, {20, '5'}, {26, '6'}, {32, '7'}}},
        {"mass -4.5 keeps its minus", 7, 3, -4.5f, 10, 0, true,
         {{1, '-'}, {7, ' '}, {13, '4'}, {20, '5'}, {26, '0'}, {32, '0'}}},
        {"mass -123.456: its minus would cover a digit", 7, 3, -123.456f, 10, 0, true,
         {{1, '-'}, {7, '-'}, {13, '-'}, {20, '-'}, {26, '-'}, {32, '-'}}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // The plane that belongs to the cell: row 10 holds planes 1 and 2, row 18 planes 3 and 4.
        // Row 18 with column 40 gives 2 + 2 = 4.
        const int p = (c.row == 18 ? 2 : 0) + (c.column == 40 ? 2 : 1);
        b.setPlane(p, c.quantity, " V", c.decimals);
        b.st.limits().CurrentPlane = int16_t(p);
        b.st.Measurement.CurrentReading = c.value;
        // Covers the full width, not just the cell, so that digits running into the neighbouring
        // cell are noticed.
        b.scribble(c.row, c.row + 6);
        ASSERT_TRUE(b.session.runUntilIdle([&] { DrawLargeNumber(b.st, c.row, c.column, 0); }));

        Picture want;
        // The order of the pieces matters because they overlap. The sign place is cleared first,
        // since for the mass it lies within the first digit's place, and clearing it later would
        // cut into that digit. A minus goes on last, as the blank glyph of the first place would
        // wipe it out.
        if (!c.minus) want.glyph(kMediumGlyphs[kGlyphMinusEraser], c.column + 1);
        for (auto [column, kind] : c.places) {
            // Digit glyphs are numbered one above their digit: '0' is code 1, '7' is code 8. Both
            // a blank place and the overflow mark begin with the blank glyph.
            const int16_t code = kind >= '0' && kind <= '9' ? int16_t(kind - '0' + 1) : kGlyphBlank;
            want.glyph(kMediumGlyphs[std::size_t(code)], c.column + column);
            if (kind == '-') want.glyph(kMediumGlyphs[kGlyphMinus], c.column + column);
        }
        if (c.minus) want.glyph(kMediumGlyphs[kGlyphMinus], c.column + 1);
        const Cells screen = b.session.screen();
        // Both sides are turned into UTF-8 so that a failure prints readable blocks.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(platform::cp437ToUtf8(rawRow(screen, c.row + k)),
                      platform::cp437ToUtf8(want.rows[std::size_t(k)]))
                << "row " << c.row + k;
    }
}

TEST(LargeDigits, BigGlyphsAndTheirMinus) {
    Bench b;
    // Rows 2 to 8 are the seven rows of a big glyph drawn at row 2.
    b.scribble(2, 8);
    ASSERT_TRUE(b.session.runUntilIdle([&] {
        DrawBigGlyph(b.st, 4, 2, 5);                  // the digit 3
        DrawBigGlyph(b.st, kGlyphLetterE, 2, 20);
        DrawBigGlyph(b.st, kGlyphMinus, 2, 40);       // one column to the left
        DrawBigGlyph(b.st, kGlyphMinus, 2, 60);
        DrawBigGlyph(b.st, kGlyphMinusEraser, 2, 60);
        DrawBigGlyph(b.st, 14, 2, 70);                // not a glyph
    }));
    const Cells s = b.session.screen();
    EXPECT_EQ(s.text(2, 5, 8), "▄██████▄");
    EXPECT_EQ(s.text(5, 5, 8), "  ██████");
    EXPECT_EQ(s.text(8, 5, 8), "▀██████▀");
    EXPECT_EQ(s.text(5, 20, 8), "███████ ");
    EXPECT_EQ(s.text(8, 20, 8), "████████");
    // Asked for at column 40, the minus fills columns 39 to 44, with the 'x' on both sides left
    // standing. The row above it is untouched as well.
    EXPECT_EQ(s.text(5, 38, 8), "x██████x");
    EXPECT_EQ(s.text(4, 39, 6), "xxxxxx");
    // The eraser blanks just the six columns the minus had filled, 59 to 64, and leaves the 'x'
    // around them.
    EXPECT_EQ(s.text(5, 58, 8), "x      x");
    // Code 14 must draw nothing, so the 'x' from column 66 to the right edge remain.
    EXPECT_EQ(s.text(5, 66, 15), std::string(15, 'x'));
}

// The unit area of a cell: rows top + 1 .. top + 7, 13 columns from c = 28.
using UnitArea = std::vector<std::string>;
const UnitArea kNoLetters(7, std::string(13, ' '));

struct PlaneSetUp {
    int16_t quantity;
    const char* unit;
    int16_t decimals;
    UnitArea letters;
    // The point fills the two columns between two digit places, each five columns wide. With two
    // decimals the digit at 9 ends at 13, the point takes 14 and 15, and the next digit starts at
    // 16.
    int point;  // column of "▄▄" within the cell, 0 none
};

TEST(LargeDigits, ScreenGivesEachPlaneItsLettersAndPoint) {
    const UnitArea pH = {"             ", "     █    █  ", "     █    █  ", "▄▄▄▄ ██████  ",
                         "█  █ █    █  ", "█▄▄█ █    █  ", "█            "};
    const UnitArea mV = {"             ", "      ██   ██", "       █   █ ", "████▄   █ █  ",
                         "█ █ █   █ █  ", "█ █ █    █   ", "             "};
    const UnitArea celsius = {"▄▀▀▄         ", "▀▄▄▀  ▄█▀▀█▄ ", "      █    ▀ ", "      █      ",
                              "      █    ▄ ", "      ▀█▄▄█▀ ", "             "};
    const UnitArea extinction = {"             ", "  █▀▀▀▀      ", "  █          ", "  ██         ",
                                 "  █          ", "  █▄▄▄▄      ", "             "};
    const UnitArea grams = {"             ", "             ", "             ", "          ▄▄▄",
                            "          █ █", "          █▄█", "          ▄▄█"};
    // The unit text alone does not bring the letters: "pH" with quantity 8 has them, with quantity
    // 9 it has neither letters nor point. µA gets a point without letters, and mV with 0 decimals
    // gets letters without a point.
    const std::vector<std::vector<PlaneSetUp>> screens = {
        {{8, "pH", 3, pH, 8}, {1, "mV", 2, mV, 14}, {3, "°C", 1, celsius, 20}, {9, "pH", 2, kNoLetters, 0}},
        {{2, "µA", 2, kNoLetters, 14}, {7, " g", 3, grams, 18}, {4, "mV", 0, mV, 0}, {5, " -", 3, extinction, 8}},
    };
    for (const auto& planes : screens) {
        Bench b;
        // A colour other than the digits' 7, so the check of the rules at the end can tell that
        // they take the menu slot's colour.
        b.st.uiColour(1) = 3;
        b.st.Tk.Colours.CurrentMenuSlot = 1;
        // The drawing covers all four planes, yet the current one must still be 3 afterwards.
        b.st.limits().CurrentPlane = 3;
        for (int p = 1; p <= 4; ++p) {
            const PlaneSetUp& u = planes[std::size_t(p - 1)];
            b.setPlane(p, u.quantity, u.unit, u.decimals);
        }
        ASSERT_TRUE(b.session.runUntilIdle([&] { DrawLargeDisplayScreen(b.st, 1); }));
        const Cells s = b.session.screen();
        EXPECT_EQ(b.st.plane(), 3);
        for (int p = 1; p <= 4; ++p) {
            const PlaneSetUp& u = planes[std::size_t(p - 1)];
            SCOPED_TRACE(std::string("plane ") + char('0' + p) + " " + u.unit);
            // top is the rule above the cell, so the cell's own rows start at 10 or 18, the rows
            // DrawLargeNumber is given. Even planes lie 40 columns to the right.
            const int top = p <= 2 ? 9 : 17;
            const int d = p % 2 == 1 ? 0 : 40;
            for (int r = 1; r <= 7; ++r) EXPECT_EQ(s.text(top + r, d + 28, 13), u.letters[std::size_t(r - 1)]) << r;
            // The digits' rows hold nothing but the point.
            const std::string bottom = s.text(top + 7, d + 1, 27);
            // For a point at 14 this is 13 blanks, the two blocks and 12 blanks, 27 columns in
            // all; without a point it is 27 blanks.
            const std::string point = u.point ? std::string(std::size_t(u.point - 1), ' ') + "▄▄" : "";
            EXPECT_EQ(bottom, point + std::string(27 - (u.point ? u.point + 1 : 0), ' '));
            if (u.point) {
                EXPECT_EQ(s.attr(top + 7, d + u.point), 7);
            }
            for (int r = top + 1; r < top + 7; ++r) EXPECT_EQ(s.text(r, d + 1, 27), std::string(27, ' ')) << r;
        }
        EXPECT_EQ(s.row(1), "╔" + repeat("═", 78) + "╗");
        EXPECT_EQ(s.text(5, 1, 1), "║");
        EXPECT_EQ(s.text(5, 80, 1), "║");
        EXPECT_EQ(s.text(9, 1, 1), "╚");
        EXPECT_EQ(s.text(9, 80, 1), "╝");
        for (int r : {17, 25}) {
            // Rows 17 and 25 are plain rules without corners. ASSERT stops at the first wrong
            // column instead of reporting up to 80 of them.
            for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.text(r, c, 1), "═") << r << "," << c;
            EXPECT_EQ(s.attr(r, 40), 3);
        }
    }
}

TEST(LargeDigits, XUnitOnlyForTheRecording) {
    const std::string seconds[] = {"▄█████", "██    ", "▀████▄", "    ██", "█████▀"};
    const std::string millilitres[] = {"             ██   ", "             ██   ", "             ██   ",
                                       "█████████▄   ██   ", "██  ██  ██   ██   ", "██  ██  ██   ██   ",
                                       "██  ██  ██   ▀████"};
    struct Case {
        int16_t mode, xMode;
        const char* unit;
    };
    // Mode 0 shows the x unit, with x modes 2 and 3 both giving ml. In mode 1 the box stays empty
    // whatever the x mode.
    for (const Case c : {Case{0, 1, "s"}, Case{0, 2, "ml"}, Case{0, 3, "ml"}, Case{1, 1, ""}, Case{1, 3, ""}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.xMode));
        Bench b;
        b.st.Planes.Presets.XMode = c.xMode;
        ASSERT_TRUE(b.session.runUntilIdle([&] { DrawLargeDisplayScreen(b.st, c.mode); }));
        const Cells s = b.session.screen();
        const std::string unit = c.unit;
        for (int r = 2; r <= 8; ++r) {
            std::string want(78, ' ');
            // The "s" is five rows high and stands on rows 4 to 8, while "ml" fills all seven from
            // row 2. Rows 2 and 3 above the "s" must be blank.
            if (unit == "s" && r >= 4) want = std::string(64, ' ') + seconds[r - 4] + std::string(8, ' ');
            // Columns 2 to 79, the inside of the frame.
            const std::string got = s.text(r, 2, 78);
            if (unit == "ml") {
                EXPECT_EQ(got, std::string(59, ' ') + millilitres[r - 2] + " ") << r;
            } else {
                EXPECT_EQ(got, want) << r;
            }
        }
    }
}

// The live display of every plane at 3.5 with two decimals: the digit 3
// in each cell at places 9..13, the point left whole beside it.
TEST(LargeDigits, EveryCellShowsItsReading) {
    Bench b;
    for (int p = 1; p <= 4; ++p) b.setPlane(p, 8, "pH", 2);
    // The screen goes first because it draws the decimal points; the digits are then laid around
    // them, as in the running display.
    ASSERT_TRUE(b.session.runUntilIdle([&] {
        DrawLargeDisplayScreen(b.st, 1);
        for (int p = 1; p <= 4; ++p) {
            // DrawLargeNumber is not told the plane, so the current plane has to match the cell
            // passed to it.
            b.st.limits().CurrentPlane = int16_t(p);
            b.st.Measurement.CurrentReading = 3.5f;
            DrawLargeNumber(b.st, p <= 2 ? 10 : 18, p % 2 == 1 ? 0 : 40, 0);
        }
    }));
    const Cells s = b.session.screen();
    for (int row : {10, 18}) {
        for (int column : {9, 49}) {
            // The first and last rows of the digit 3 in columns 9 to 13, or 49 to 53 in the right
            // half. The point follows at 14 and the 5 at 16.
            EXPECT_EQ(s.text(row, column, 5), "▄███▄") << row << "," << column;
            EXPECT_EQ(s.text(row + 6, column, 5), "▀███▀") << row << "," << column;
            EXPECT_EQ(s.text(row + 6, column + 5, 2), "▄▄") << row << "," << column;
            EXPECT_EQ(s.text(row + 6, column + 7, 5), "▀███▀") << "the 5 after the point";
        }
    }
}

}  // namespace
}  // namespace measure
