// The stored pairs in block digits: each plane's y value in its own cell
// of the large display, the pair number, stepping with the arrow keys and
// the key labels' clicks up to the largest pair count, the current plane
// afterwards, and the x value's big digits and x kind for the unit.
#include "measure/stored_values_large.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "measure/large_digits.hpp"
#include "measure/tests/session.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/windows.hpp"

namespace measure {
namespace {

using namespace measure::support;

struct Bench : StateBench {
    Bench() {
        toolkit::SetDefaultUiColours(st.Tk.Colours, false);
        int16_t mouse = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, mouse);
    }
    bool run(const std::string& keys) {
        session.keys(keys);
        return session.runUntilIdle([&] { ShowStoredValuesLarge(st); });
    }
};

// The digits of a reading as the number routine draws them in a cell at
// (row, column) of a blank screen: rows row..row + 5, the 27 columns of
// the places.
std::vector<std::string> cellDigits(const Cells& cells, int row, int column) {
    std::vector<std::string> rows;
    for (int r = row; r < row + 6; ++r) rows.push_back(cells.text(r, column + 1, 27));
    return rows;
}
std::vector<std::string> expectedDigits(float value, int16_t decimals, int row, int column) {
    Bench b;
    b.st.data(1).YDecimals = decimals;
    b.st.Rt.console.cls();
    b.st.Measurement.CurrentReading = value;
    DrawLargeNumber(b.st, int16_t(row), int16_t(column), 0);
    return cellDigits(b.session.screen(), row, column);
}
const std::vector<std::string> kBlankCell(6, std::string(27, ' '));

TEST(ShowStoredValuesLarge, StepsUpToTheLongestPlaneAndEndsOnThePlaneDrawnLast) {
    Bench b;
    b.setPairs(1, {{0, 1.5f}, {1, 2.5f}, {2, 3.5f}});
    b.setPairs(3, {{0, 10}, {5, 20}, {10, 30}, {15, 40}, {20, 50}});
    b.st.limits().CurrentPlane = 1;
    // Six Down give pair 5; a click on the up key's label (columns 64..66)
    // steps back to 4, a click on [Esc] ends.
    ASSERT_TRUE(b.run("{dump one}{Down}{Down}{Down}{Down}{Down}{Down}{dump five}{click 9,65}{wait 9}{dump four}"
                      "{click 9,70}"));
    const Cells& one = b.session.dump("one");
    const Cells& five = b.session.dump("five");
    EXPECT_EQ(one.text(9, 18, 4), "   1");
    EXPECT_EQ(five.text(9, 18, 4), "   5");
    EXPECT_EQ(b.session.dump("four").text(9, 18, 4), "   4");
    // Plane 1 in the upper left cell, plane 3 in the lower left one; the
    // cells of planes 2 and 4 stay empty.
    EXPECT_EQ(cellDigits(one, 10, 0), expectedDigits(1.5f, 2, 10, 0));
    EXPECT_EQ(cellDigits(one, 18, 0), expectedDigits(10, 2, 18, 0));
    EXPECT_EQ(cellDigits(five, 18, 0), expectedDigits(50, 2, 18, 0));
    EXPECT_EQ(cellDigits(five, 10, 0), expectedDigits(3.5f, 2, 10, 0));  // its last pair stays
    for (const Cells* c : {&one, &five}) {
        EXPECT_EQ(cellDigits(*c, 10, 40), kBlankCell);
        EXPECT_EQ(cellDigits(*c, 18, 40), kBlankCell);
    }
    EXPECT_EQ(b.st.plane(), 3);

    // The longer plane first: its pairs beyond the other's stay reachable.
    Bench longer;
    longer.setPairs(1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    longer.setPairs(3, {{0, 10}, {5, 20}, {10, 30}});
    ASSERT_TRUE(longer.run("{Down}{Down}{Down}{Down}{Down}{dump five}{Esc}"));
    EXPECT_EQ(longer.session.dump("five").text(9, 18, 4), "   5");
    EXPECT_EQ(cellDigits(longer.session.dump("five"), 10, 0), expectedDigits(5, 2, 10, 0));
    EXPECT_EQ(cellDigits(longer.session.dump("five"), 18, 0), expectedDigits(30, 2, 18, 0));
    EXPECT_EQ(longer.st.plane(), 1);
}

TEST(ShowStoredValuesLarge, ShowsAPlaneAloneAndGivesTheMessageOnlyWithoutPairs) {
    Bench b;
    b.setPairs(1, {{0, 7.25f}, {1, 8}});
    ASSERT_TRUE(b.run("{dump shown}{Esc}"));
    const Cells& shown = b.session.dump("shown");
    EXPECT_FALSE(shown.shows("Es sind keine Daten"));
    EXPECT_EQ(cellDigits(shown, 10, 0), expectedDigits(7.25f, 2, 10, 0));
    EXPECT_EQ(b.st.plane(), 1);

    Bench none;
    ASSERT_TRUE(none.run("{dump message}{Enter}"));
    EXPECT_TRUE(none.session.dump("message").shows("Es sind keine Daten im Speicher"));
    EXPECT_FALSE(none.session.dump("message").shows("Wertepaar:"));
}

struct XCase {
    const char* name;
    const char* unit;
    float x;
    int16_t xMode;
    int16_t xQuantity;
    std::vector<std::pair<int16_t, int>> glyphs;  // code, column on row 2
};

TEST(ShowStoredValuesLarge, DrawsTheXValueInBigDigitsForItsKind) {
    for (const XCase& c : {
             XCase{"Volumen", "ml", 12.34f, 2, 0, {{2, 16}, {3, 27}, {4, 45}}},
             XCase{"Zeit", "s", 55, 1, 0, {{0, 16}, {0, 27}, {6, 38}, {6, 49}}},
             XCase{"Welle", "nm", 480, 1, 1, {{0, 16}, {5, 27}, {9, 38}, {1, 49}}},
             XCase{"Titrationsg.", "-", 0.5f, 4, 0, {{6, 23}, {1, 34}, {1, 45}}},
         }) {
        Bench b;
        b.setPairs(1, {{c.x, 1}});
        b.st.data(1).PlaneTexts[1] = toolkit::PadRight(c.name, 12);
        b.st.data(1).PlaneTexts[2] = toolkit::PadRight(c.unit, 12);
        ASSERT_TRUE(b.run("{dump x}{Esc}")) << c.unit;
        const Cells& x = b.session.dump("x");
        for (const auto& [code, column] : c.glyphs) {
            const Glyph& g = kBigGlyphs[std::size_t(code)];
            for (int k = 0; k < 7; ++k) {
                const std::string want = platform::cp437ToUtf8(std::string(g.Rows[std::size_t(k)]));
                if (!want.empty()) {
                    EXPECT_EQ(x.text(2 + k, column + g.Shift, int(g.Rows[std::size_t(k)].size())), want)
                        << c.unit << " glyph " << code << " at " << column << " row " << 2 + k;
                }
            }
        }
        EXPECT_EQ(b.st.Planes.Presets.XMode, c.xMode) << c.unit;
        EXPECT_EQ(b.st.Planes.Presets.XQuantity, c.xQuantity) << c.unit;
    }
}

}  // namespace
}  // namespace measure
