// The line between two logical points and the filled bar on the EGA's
// graphics page (scale 1.0 / 1.74, pixels 2..637 and 2..347 allowed):
// pixels are read back from the page, the buzz from the speaker's log.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/graph_pages.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/tests/toolkit_bench.hpp"

namespace toolkit {
namespace {

using Pixel = std::pair<int, int>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The page starts dark and the tone log empty for a new bench, so a case that builds its own can
// count lit pixels and buzzes absolutely. Adapter 3 has to be set both in the device record and in
// the plot, which supplies the scale.
struct LineBench : bench::ToolkitBench {
    LineBench() : bench::ToolkitBench("clipped-line") {
        planes.Device.AdapterType = 3;
        planes.Device.BeepEnabled = 1;
        plot.setForAdapter(3);
        plot.dimension(4);
        EnterGraphicsMode(tk);
    }
    PlotRecords plot;

    int colourAt(Pixel p) const { return rt.graphics.point(p.first, p.second); }
    // Any colour above 0 counts as lit, whatever it is, so a stray pixel in another colour still
    // shows up in the total.
    int lit() const {
        int n = 0;
        for (int y = 0; y < rt.graphics.height(); ++y)
            for (int x = 0; x < rt.graphics.width(); ++x) n += rt.graphics.point(x, y) > 0 ? 1 : 0;
        return n;
    }
    // A tone within 1 Hz of 60 is taken as the buzz; other tones in the log are not counted.
    int buzzes() const {
        int n = 0;
        for (const platform::Tone& t : pc.speaker.log()) n += std::fabs(t.frequencyHz - 60.0) < 1.0 ? 1 : 0;
        return n;
    }
    int drawColour() const { return rt.graphics.foreground(); }
};

TEST(ClippedLine, EndsAreRoundedClampedWithABuzzEachAndDrawnUnlessSuppressed) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        int16_t suppress, clamp;
        int buzzes;
        std::vector<Pixel> drawn;    // lit afterwards (empty: nothing at all is drawn)
        std::vector<Pixel> notDrawn;
    };
    // Logical y 50 lands on row 50 x 1.74 = 87. Across, the scale is 1, so 10.5 goes to 10 and
    // 11.5 to 12, both to the even neighbour. With the clamp on, -10 and 700 become 2 and 637 and
    // cost a buzz apiece; 1000 down would be 1740 and is held at 347.
    const std::vector<Case> cases = {
        {"inside: the pixels of both ends, halves to even", 10.5f, 50, 100, 50, 0, 1, 0, {{10, 87}, {100, 87}},
         {{9, 87}, {101, 87}}},
        {"upright at 11.5 stands on column 12", 11.5f, 20, 11.5f, 40, 0, 1, 0, {{12, 35}, {12, 70}}, {{11, 50}}},
        {"left end held at column 2, right end at 637", -10, 50, 700, 50, 0, 1, 2, {{2, 87}, {637, 87}},
         {{1, 87}, {638, 87}}},
        {"unclamped it runs to the edge", -10, 50, 50, 50, 0, 0, 0, {{0, 87}, {50, 87}}, {}},
        {"all four corrected: four buzzes", -5, -5, 1000, 1000, 0, 1, 4, {{2, 2}, {637, 347}}, {}},
        {"suppressed: the buzzes, no line", -5, -5, 1000, 1000, 1, 1, 4, {}, {}},
        {"suppressed inside: silent, no line", 10, 10, 100, 100, 1, 1, 0, {}, {}},
        {"a far end is held, not an overflow", 100, 50, 1e30f, 50, 0, 1, 1, {{100, 87}, {637, 87}}, {}},
        {"an end without a place: nothing, silent", 100, 50, kNaN, 50, 0, 1, 0, {}, {}},
        {"an infinite end: nothing, silent", kInf, 50, 100, 50, 0, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineBench b;
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        int16_t suppress = c.suppress, clamp = c.clamp;
        // The call gets local copies, because the checks at the end of the loop compare them with
        // the case to see that the routine left its arguments alone.
        DrawClippedLine(b.tk, b.plot, x1, y1, x2, y2, suppress, clamp);
        EXPECT_EQ(b.buzzes(), c.buzzes);
        // An empty list of drawn pixels is a demand in itself: the whole page must stay dark, not
        // merely a few probed points.
        if (c.drawn.empty()) {
            EXPECT_EQ(b.lit(), 0);
        }
        for (Pixel p : c.drawn) EXPECT_EQ(b.colourAt(p), b.drawColour()) << p.first << "," << p.second;
        for (Pixel p : c.notDrawn) EXPECT_EQ(b.colourAt(p), 0) << p.first << "," << p.second;
        // The arguments come back as they went in.
        EXPECT_TRUE(x1 == c.x1 || (std::isnan(x1) && std::isnan(c.x1)));
        // NaN is unequal to itself, so a NaN coordinate needs the isnan pair; the table has no NaN
        // in y, where plain equality will do.
        EXPECT_TRUE(x2 == c.x2 || (std::isnan(x2) && std::isnan(c.x2)));
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(y2, c.y2);
        EXPECT_EQ(suppress, c.suppress);
        EXPECT_EQ(clamp, c.clamp);
    }
}

// FillBar works in place: the logical corners in plot.Line are replaced by pixels, and the order
// of the corners survives. 70 and 85 down become 121.8 and 147.9, hence rows 122 and 148.
TEST(FillBar, TheCornersBecomePixelsAndTheRectangleBetweenIsFilled) {
    struct Case {
        const char* what;
        LinePoints logical;  // X1, X2, Y1, Y2
        LinePoints pixels;
    };
    const std::vector<Case> cases = {
        // 20 x 1.74 = 34.8, 40 x 1.74 = 69.6
        {"right edge in X1, left in X2, as the bars hand them", {30, 10, 20, 40}, {30, 10, 35, 70}},
        {"the other way round", {10, 30, 40, 20}, {10, 30, 70, 35}},
        {"one pixel wide", {89, 89, 70, 85}, {89, 89, 122, 148}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineBench b;
        b.plot.Line = c.logical;
        FillBar(b.tk, b.plot);
        const LinePoints& p = b.plot.Line;
        EXPECT_EQ(p.LineX1, c.pixels.LineX1);
        EXPECT_EQ(p.LineX2, c.pixels.LineX2);
        EXPECT_EQ(p.LineY1, c.pixels.LineY1);
        EXPECT_EQ(p.LineY2, c.pixels.LineY2);
        // The corners may come in either order, so they are sorted before the area and the
        // neighbouring pixels are worked out.
        const int left = std::min(p.LineX1, p.LineX2), right = std::max(p.LineX1, p.LineX2);
        const int top = std::min(p.LineY1, p.LineY2), bottom = std::max(p.LineY1, p.LineY2);
        // Both edges belong to the bar: columns 10..30 and rows 35..70 give 21 x 36 = 756 pixels.
        // An exact count also rules out anything lit outside.
        EXPECT_EQ(b.lit(), (right - left + 1) * (bottom - top + 1));
        EXPECT_EQ(b.colourAt({left, top}), b.drawColour());
        EXPECT_EQ(b.colourAt({right, bottom}), b.drawColour());
        EXPECT_EQ(b.colourAt({left - 1, top}), 0);
        EXPECT_EQ(b.colourAt({right, bottom + 1}), 0);
    }
}

TEST(FillBar, AFarCornerIsHeldAtTheIntegerRangeAndTheBarEndsAtTheScreen) {
    LineBench b;
    // 32767 x 1.125 would be about 36863, beyond a 16-bit integer, so the corner is held at 32767,
    // while 500 scales normally. The fill then runs to column 639, the last on the screen, and not
    // merely to the line's limit of 637.
    b.plot.setForAdapter(2);  // 1.125 across: 32767 would overflow
    b.plot.Line = LinePoints{32767, 500, 10, 20};
    FillBar(b.tk, b.plot);
    EXPECT_EQ(b.plot.Line.LineX1, 32767);
    EXPECT_EQ(b.plot.Line.LineX2, 562);  // 562.5 to even
    EXPECT_EQ(b.colourAt({562, 35}), b.drawColour());
    EXPECT_EQ(b.colourAt({639, 35}), b.drawColour());
    EXPECT_EQ(b.colourAt({561, 35}), 0);
}

}  // namespace
}  // namespace toolkit
