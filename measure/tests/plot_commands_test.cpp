// "Punkte Verbinden" and "Differenzen" on CGA (one pixel a logical unit),
// in plane 1's frame of the four frames: x from 0 to 10 on 64..314, y from
// 0 to 10 on 91..16 (25 units an x division, 7.5 a y division). What a
// command adds is read back from the stored page.
#include "measure/plot_commands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "measure/tests/graph_bench.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using support::GraphBench;
using support::Pixels;
using support::joined;
using support::rectangle;

const std::string kEndKey = "{wait 18}{Enter}";

struct Bench : GraphBench {
    Bench() {
        st.Plot.Frame.Planes[1] = toolkit::PlaneFrame{64, 91, 0.0f, 1.0f, 10.0f, 0.0f, 1.0f, 10.0f};
        st.Plot.Frame.DivisionWidth = 25;
        st.Plot.Frame.DivisionHeight = 7.5f;
        empty = storedPage();
        toolkit::RestoreTextScreen(st.Tk);
    }
    Pixels empty;  // the page as stored at the start: its label only

    // Runs the command with a key for its end; what it added to the page.
    Pixels addedBy(const std::function<void(MeasureState&)>& command) {
        const bool ended = run(kEndKey, [&] { command(st); });
        EXPECT_TRUE(ended) << "still waiting";
        EXPECT_EQ(st.Rt.graphics.mode(), 0) << "not back on the text screen";
        return support::added(empty, storedPage());
    }
};

TEST(DifferenceBars, EachBarShowsItsDifferenceAndStartsAtThePreviousBar) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> pairs;
        Pixels bars;
    };
    const std::vector<Case> cases = {
        // D = 2: pair 2 two divisions high, pair 3 one (85 - 7.5 = 77.5, to even 78).
        {"the largest difference is two divisions high", {{0, 0}, {1, 2}, {2, 1}},
         joined(rectangle(89, 70, 89, 85), rectangle(89, 78, 114, 85))},
        {"equal y: no bars", {{0, 5}, {1, 5}}, {}},
        {"the first bar after a pair outside the window starts at its own x", {{0, 0}, {20, 3}, {2, 1}, {3, 2}},
         joined(rectangle(114, 70, 114, 85), rectangle(114, 78, 139, 85))},
        {"only the pair itself must lie in the window", {{-1, 0}, {1, 2}}, rectangle(89, 70, 89, 85)},
        {"a y beyond the window does not count for the scale", {{0, 0}, {1, 1}, {2, 30}}, rectangle(89, 70, 89, 85)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.setPairs(1, c.pairs);
        EXPECT_EQ(b.addedBy(DrawDifferenceBars), c.bars);
    }
}

TEST(ConnectPoints, LinesJoinThePairsAndTheZoomSkipsOnlyTheLinesToPairsOutside) {
    // x -5, 5, 15, 8 lie at logical -61, 189, 439, 264, all on y 53.5 (row 54);
    // the first end is held at column 2 with one buzz.
    const std::vector<std::pair<float, float>> pairs = {{-5, 5}, {5, 5}, {15, 5}, {8, 5}};
    struct Case {
        int16_t special;
        Pixels lines;
    };
    const std::vector<Case> cases = {
        {0, rectangle(2, 54, 439, 54)},
        // 15 is not joined to; 8 is joined from it.
        {1, joined(rectangle(2, 54, 189, 54), rectangle(264, 54, 439, 54))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.special);
        Bench b;
        b.setPairs(1, pairs);
        b.st.Plot.Frame.SpecialAxesActive = c.special;
        EXPECT_EQ(b.addedBy(ConnectPoints), c.lines);
        EXPECT_EQ(b.buzzes(), 1);
    }
}

TEST(ConnectPoints, EscapeKeepsTheLinesSoFarAndThePlaneTakesThePagesAxisMaximum) {
    Bench b;
    b.setPairs(1, {{0, 0}, {4, 0}, {8, 0}});
    b.st.Planes.Pages.PageAxisMaximum[1] = 77.0f;
    b.st.data().XAxisMaximum = 290.0f;
    // Read after pair 1 and after pair 2: the line 1-2 is drawn, 2-3 not.
    toolkit::machine::StuffKeyboard(b.st.Tk.Low, std::string("a") + char(27));
    EXPECT_EQ(b.addedBy(ConnectPoints), rectangle(64, 91, 164, 91));
    EXPECT_EQ(b.st.data().XAxisMaximum, 77.0f);
}

const std::vector<std::pair<const char*, std::function<void(MeasureState&)>>> kCommands = {
    {"connect", ConnectPoints}, {"bars", DrawDifferenceBars}};

TEST(PlotCommands, TooFewPairsGiveTheMessageAndNothingElse) {
    for (const auto& [name, command] : kCommands) {
        SCOPED_TRACE(name);
        Bench b;
        b.setPairs(1, {{1, 1}});
        ASSERT_TRUE(b.run("{wait 12}{dump message}{Enter}", [&] { command(b.st); }));
        EXPECT_TRUE(b.session.dump("message").shows("Es sind zu wenig Daten im Speicher !"));
        EXPECT_EQ(b.st.Rt.graphics.mode(), 0);
        EXPECT_EQ(b.storedPage(), b.empty);
    }
}

TEST(PlotCommands, AFrameWithoutAnXDivisionPlacesNothingAndRaisesNothing) {
    for (const auto& [name, command] : kCommands) {
        SCOPED_TRACE(name);
        Bench b;
        b.st.Plot.Frame.Planes[1].XDivision = 0.0f;  // a range below 0.01
        b.setPairs(1, {{0, 0}, {0.002f, 2}, {0.004f, 1e6f}});
        EXPECT_EQ(b.addedBy(command), Pixels{});
        EXPECT_EQ(b.buzzes(), 0);
    }
}

}  // namespace
}  // namespace measure
