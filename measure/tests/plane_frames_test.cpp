// The coordinate frames on CGA (one pixel a logical unit): the geometry
// and ranges they leave in PlotFrame, what they add to a page, their
// questions and the special axes.
#include "measure/plane_frames.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "measure/tests/graph_bench.hpp"
#include "toolkit/plot.hpp"

namespace measure {
namespace {

using support::GraphBench;
using support::Pixel;
using support::Pixels;

// The x-axis question taken as offered, then the key that ends the showing.
const std::string kAcceptAndEnd = "{wait 9}{Enter}{wait 30}{Enter}";

TEST(PlaneFrames, EachFrameSetsTheGeometryAndEveryPlanesRangesFromItsTexts) {
    struct Geometry {
        int16_t left, bottom;
    };
    // Both drawing calls run over the same four planes and ranges, so a case differs only in where
    // its frames stand and how large a division is.
    struct Case {
        const char* what;
        std::function<void(MeasureState&)> draw;
        std::vector<Geometry> planes;  // 1..4
        int16_t divisionWidth;
        float divisionHeight;
    };
    const std::vector<Case> cases = {
        {"four frames, base labels", [](MeasureState& s) { DrawPlaneFrames(s, 8); },
         {{64, 91}, {64, 172}, {384, 91}, {384, 172}}, 25, 7.5f},
        {"multi-scale frame", [](MeasureState& s) { DrawMultiScaleGraph(s, 1); },
         {{128, 170}, {128, 170}, {128, 170}, {128, 170}}, 38, 15.0f},
    };
    // A tenth of each range cut to three decimals.
    struct Range {
        const char *minimum, *maximum;
        float division;
    };
    // Worked through: 14 / 10 is 1.4, 0.333 / 10 is 0.0333 and is cut to 0.033, and 0.005 / 10 is
    // 0.0005, of which the cut leaves 0. A frame can therefore carry a division of 0, and whatever
    // divides by it has to allow for that.
    const std::vector<Range> ranges = {{"0", "100", 10.0f}, {"0", "14", 1.4f}, {"0", "0.333", 0.033f}, {"1", "1.005", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphBench b;
        for (int p = 1; p <= 4; ++p) {
            const Range& x = ranges[std::size_t(p - 1)];
            // The y range is taken from the far end of the list: plane 1 gets 0..100 across and
            // 1..1.005 up, plane 4 the reverse. No plane has the same range on both axes, so
            // mixing up axes or planes makes the comparison fail.
            const Range& y = ranges[std::size_t(4 - p)];
            b.setRanges(p, x.minimum, x.maximum, y.minimum, y.maximum);
        }
        c.draw(b.st);
        for (int p = 1; p <= 4; ++p) {
            SCOPED_TRACE(p);
            // Planes is indexed by plane number from 1, while the vectors of this test start at 0,
            // hence the p - 1.
            const toolkit::PlaneFrame& f = b.st.Plot.Frame.Planes[std::size_t(p)];
            EXPECT_EQ(f.FrameLeft, c.planes[std::size_t(p - 1)].left);
            EXPECT_EQ(f.FrameBottom, c.planes[std::size_t(p - 1)].bottom);
            const Range& x = ranges[std::size_t(p - 1)];
            const Range& y = ranges[std::size_t(4 - p)];
            EXPECT_EQ(f.XDivision, x.division);
            EXPECT_EQ(f.YDivision, y.division);
            // The comparison is exact. 0.333 has no exact binary form, so the expected value is
            // parsed from the text and narrowed to float before it is compared.
            EXPECT_EQ(f.XMinimum, float(platform::val(x.minimum)));
            EXPECT_EQ(f.XMaximum, float(platform::val(x.maximum)));
            EXPECT_EQ(f.YMinimum, float(platform::val(y.minimum)));
            EXPECT_EQ(f.YMaximum, float(platform::val(y.maximum)));
        }
        // The division size is held once for the whole frame, not per plane, so the four planes
        // share it.
        EXPECT_EQ(b.st.Plot.Frame.DivisionWidth, c.divisionWidth);
        EXPECT_EQ(b.st.Plot.Frame.DivisionHeight, c.divisionHeight);
    }
}

TEST(PlaneFrames, AFrameOnPlane3AddsTheTopRightQuadrantAndLeavesTheOthers) {
    GraphBench b;
    for (int p = 1; p <= 4; ++p) {
        b.setRanges(p, "0", "10", "0", "10");
        b.setPairs(p, {{5, 5}});
    }
    // A page with the base labels and the frames and points of planes 1, 2 and 4.
    DrawPlaneFrames(b.st, 8);
    // Plane 3 is left out so that its frame and points are still missing from the page. Each pass
    // selects the plane first, because the calls take no plane number and work on CurrentPlane.
    for (int p : {1, 2, 4}) {
        b.st.limits().CurrentPlane = int16_t(p);
        DrawPlaneFrames(b.st, 7);
        toolkit::PlotCurrentPlaneData(b.st.Tk, b.st.Plot, 5);
    }
    int16_t store = 1;
    // The page has to be stored before the text screen comes back, since the run below is judged
    // by the stored page. The pixels in before are read while the graphics are still on the
    // screen.
    toolkit::SaveScreenImage(b.st.Tk, store, b.st.Planes.RamDiskDrive, " ");
    const Pixels before = b.lit();
    toolkit::RestoreTextScreen(b.st.Tk);

    b.st.limits().CurrentPlane = 3;
    ASSERT_TRUE(b.run(kAcceptAndEnd, [&] { DrawPlaneFrames(b.st, 6); }));
    const Pixels after = b.storedPage();
    // Plane 3's part: right of column 40 from its top scale number (y 14)
    // down to its x axis ticks (96).
    const auto ownPart = [](Pixel p) { return p.first >= 320 && p.second >= 14 && p.second <= 96; };
    // Drops the pixels of plane 3's quadrant, which are meant to change; what remains has to be
    // identical before and after.
    const auto outside = [&](const Pixels& all) {
        Pixels out;
        for (const Pixel& p : all)
            if (!ownPart(p)) out.insert(p);
        return out;
    };
    const Pixels othersBefore = outside(before), othersAfter = outside(after);
    EXPECT_GT(othersBefore.size(), 500u);  // the other frames were there to lose
    // added(a, b) gives the pixels of b that a does not have. Asked in both directions, it catches
    // erased pixels first, then stray ones.
    EXPECT_EQ(support::added(othersAfter, othersBefore).size(), 0u) << "lost";
    EXPECT_EQ(support::added(othersBefore, othersAfter).size(), 0u) << "added";
    // Plane 3's y axis at 384 from 16 to 91, its x axis to 638, its cross at (509, 53.5).
    for (int y = 16; y <= 91; ++y) EXPECT_TRUE(after.count({384, y})) << y;
    // Ten divisions of 25 from 384 end at 634; the axis line is expected four pixels beyond that.
    // Upwards, ten of 7.5 make 75, which is why the y axis starts at 16.
    for (int x = 384; x <= 638; ++x) EXPECT_TRUE(after.count({x, 91})) << x;
    EXPECT_TRUE(after.count({509, 54}));
}

TEST(PlaneFrames, TypeFourWithoutPairsOnPlane2GivesTheNoDataMessageAndDrawsNothing) {
    GraphBench b;
    // Only plane 1 gets a pair: data there is not enough, as the graph is refused when plane 2 has
    // none.
    b.setPairs(1, {{5, 5}});
    b.st.Plot.Frame.SpecialAxesActive = 1;
    b.st.limits().CurrentPlane = 3;
    const Pixels empty = b.storedPage();
    toolkit::RestoreTextScreen(b.st.Tk);
    ASSERT_TRUE(b.run("{wait 12}{dump message}{Enter}", [&] { DrawMultiScaleGraph(b.st, 6); }));
    EXPECT_TRUE(b.session.dump("message").shows("Es sind keine Daten im Speicher !"));
    EXPECT_EQ(b.st.Rt.graphics.mode(), 0);
    EXPECT_EQ(b.storedPage(), empty);
    // The refusal leaves the state as it was found: plane 3 stays current and the special axes
    // stay on, although a completed type IV graph switches them off.
    EXPECT_EQ(b.st.plane(), 3);
    EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, 1);
}

TEST(PlaneFrames, TypeFourGivesPlane1sAxisMaximumToAllAndPlotsEveryPlaneWithPairs) {
    GraphBench b;
    for (int p = 1; p <= 4; ++p) b.setRanges(p, "0", "10", "0", "100");
    // Pair (25, 40) of the axis 0..50: logical (128 + 25 x 38 / 5, 170 - 4 x 15) = (318, 110).
    b.setPairs(1, {{25, 40}});
    // With the maximum typed as 50 an x division is worth 5, so 10 lies two divisions of 38 right
    // of 128, and 20 lies two divisions of 15 above 170.
    b.setPairs(2, {{10, 20}});  // (204, 140)
    b.st.limits().CurrentPlane = 2;
    ASSERT_TRUE(b.run("{wait 9}{Alt+C}50{Enter}{wait 30}{Enter}", [&] { DrawMultiScaleGraph(b.st, 6); }));
    EXPECT_EQ(b.st.plane(), 2);
    // The typed maximum must reach all four planes as text, padded with blanks. As a number it is
    // checked in plane 1 and in the entries of pages 1 to 3.
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(b.st.data(p).PlaneTexts[8], "50          ") << p;
    EXPECT_EQ(b.st.data(1).XAxisMaximum, 50.0f);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(b.st.Planes.Pages.PageAxisMaximum[std::size_t(page)], 50.0f);
    // The scale axes expected below follow from the division size: ten times 38 from 128 gives
    // 508, ten times 15 up from 170 gives 20.
    const Pixels page = b.storedPage();
    // The cross of plane 1 and the circle of plane 2 (its left and right points).
    for (Pixel p : {Pixel{316, 111}, Pixel{318, 110}, Pixel{320, 109}, Pixel{202, 140}, Pixel{206, 140}})
        EXPECT_TRUE(page.count(p)) << p.first << "," << p.second;
    // The left scale axis at 128 from 20 to 170, the right one at 508.
    for (int y = 20; y <= 170; ++y) EXPECT_TRUE(page.count({128, y}) && page.count({508, y})) << y;
}

TEST(PlaneFrames, EveryStandardFrameSwitchesTheSpecialAxesOffButTheFullFrameLeavesThem) {
    struct Case {
        const char* what;
        std::string keys;
        bool onGraphicsScreen;  // drawn into the screen as it is
        std::function<void(MeasureState&)> draw;
        int16_t specialAfter;
    };
    // A case without keys must return by itself: the run is asserted to finish, so a question or a
    // wait for a key would fail it.
    const std::vector<Case> cases = {
        {"base labels", kAcceptAndEnd, false, [](MeasureState& s) { DrawPlaneFrames(s, 5); }, 0},
        {"frame and points", kAcceptAndEnd, false, [](MeasureState& s) { DrawPlaneFrames(s, 6); }, 0},
        {"recording's frame", "", true, [](MeasureState& s) { DrawPlaneFrames(s, 7); }, 0},
        {"recording's labels", "", false, [](MeasureState& s) { DrawPlaneFrames(s, 8); }, 0},
        {"type IV", kAcceptAndEnd, false, [](MeasureState& s) { DrawMultiScaleGraph(s, 6); }, 0},
        {"recording's type IV", "", false, [](MeasureState& s) { DrawMultiScaleGraph(s, 1); }, 0},
        {"special frame", "", false, [](MeasureState& s) { DrawFullFrame(s, 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphBench b;
        b.setPairs(1, {{5, 5}});
        // Type IV needs a pair on plane 2; without one it stops at the no-data message and the
        // special axes stay on.
        b.setPairs(2, {{5, 5}});
        b.st.Plot.Frame.SpecialAxesActive = 1;
        if (c.onGraphicsScreen) toolkit::EnterGraphicsMode(b.st.Tk);
        ASSERT_TRUE(b.run(c.keys, [&] { c.draw(b.st); }));
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, c.specialAfter);
    }
}

TEST(PlaneFrames, EscapeAtTheAxisQuestionLeavesEverythingAsItWas) {
    for (int mode : {5, 6}) {
        SCOPED_TRACE(mode);
        GraphBench b;
        b.setPairs(1, {{5, 5}});
        b.st.Plot.Frame.SpecialAxesActive = 1;
        const Pixels empty = b.storedPage();
        toolkit::RestoreTextScreen(b.st.Tk);
        // Esc is the only key of the script, so the call has to give up at the question without
        // waiting for another.
        ASSERT_TRUE(b.run("{wait 9}{Esc}", [&] { DrawPlaneFrames(b.st, int16_t(mode)); }));
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, 1);
        EXPECT_EQ(b.st.Plot.Frame.Planes[1].FrameLeft, 0);  // the start-up's, not set
        EXPECT_EQ(b.storedPage(), empty);
    }
}

TEST(PlaneFrames, TheFullFrameHasItsAxisAt110AndFiftyUnitsADivision) {
    GraphBench b;
    toolkit::PlaneFrame& f = b.st.Plot.Frame.Planes[1];
    // Both axes run from 0 to 10 with a division of 1, so one unit is one division: 50 pixels
    // across and 15 up in the expectations below.
    f = toolkit::PlaneFrame{110, 170, 0.0f, 1.0f, 10.0f, 0.0f, 1.0f, 10.0f};
    b.setPairs(1, {{2.5f, 3.5f}});
    DrawFullFrame(b.st, 1);
    toolkit::PlotCurrentPlaneData(b.st.Tk, b.st.Plot, 5);
    const Pixels page = b.lit();
    EXPECT_EQ(b.st.Plot.Frame.DivisionWidth, 50);
    EXPECT_EQ(b.st.Plot.Frame.DivisionHeight, 15.0f);
    for (int y = 20; y <= 170; ++y) EXPECT_TRUE(page.count({110, y})) << y;
    // Ten divisions end at 610; the axis line goes on to 629.
    for (int x = 110; x <= 629; ++x) EXPECT_TRUE(page.count({x, 170})) << x;
    // Grid dots every 50 across, every 15 up; none between.
    for (int x : {160, 210, 610}) EXPECT_TRUE(page.count({x, 155})) << x;
    for (int x : {135, 185}) EXPECT_FALSE(page.count({x, 155})) << x;
    // Ticks to 109 from 105, from 100 at every fifth, from 92 at 0, 25, 50.
    EXPECT_TRUE(page.count({105, 167}));
    // The pixel left of a tick must stay dark, which pins the tick's length. Ticks are 3 apart, a
    // fifth of a division: y 167 is the first above the axis, 155 the fifth and 95 the
    // twenty-fifth.
    EXPECT_FALSE(page.count({104, 167}));
    EXPECT_TRUE(page.count({100, 155}));
    EXPECT_FALSE(page.count({99, 155}));
    EXPECT_TRUE(page.count({92, 95}));
    // The pair's cross at (110 + 2.5 x 50, 170 - 3.5 x 15) = (235, 117.5 to 118).
    for (Pixel p : {Pixel{233, 119}, Pixel{235, 118}, Pixel{237, 117}}) EXPECT_TRUE(page.count(p));
}

}  // namespace
}  // namespace measure
