// The special axes form and the zoom on CGA (one pixel a logical unit,
// text area down to pixel row 192) and on EGA.
#include "measure/special_axes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/plane_frames.hpp"
#include "measure/tests/graph_bench.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using support::GraphBench;
using support::Pixels;

// The tests run EditSpecialAxes and SelectZoomRectangle under a script of keys and mouse steps and
// then read the result out of the shared measuring state and the screen. Each case builds a bench
// of its own, so nothing carries over unless a test calls the form twice on one bench. Pairs,
// frames and mode go in before the run, and the script has to answer whatever question comes up,
// since a run that still waits at its end returns false. Some tests rely on that false to look at
// a form left open. Expected windows follow from screen positions by the frame's left, bottom and
// units a division.
struct Bench : GraphBench {
    explicit Bench(platform::AdapterKind kind = platform::AdapterKind::Cga, bool mouse = false) : GraphBench(kind) {
        if (!mouse) return;
        int16_t status = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, status);
        st.Tk.Mouse.MouseAvailable = 1;
        // The pointer starts on the last character cell of the 80 by 25 text screen, 8 pixels a
        // cell, away from the places the scripts click.
        toolkit::machine::MoveMouseTo(st.Tk.Low, 79 * 8, 24 * 8);
    }
    // Planes count from 1 and the number is the index itself, with no 1 taken off.
    toolkit::PlaneFrame& frame(int plane) { return st.Plot.Frame.Planes[std::size_t(plane)]; }
    // The form with the keys; false when it still waited at their end.
    bool edit(int16_t& mode, const std::string& keys) {
        return run(keys, [&] { EditSpecialAxes(st, mode); });
    }
    bool textMode() const { return st.Rt.graphics.mode() == 0; }
};

std::string times(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

// A division is a tenth of the range: y from -5 to 40 spans 45 and gives 4.5. A range of no width
// is first made one unit wide, so a single x of 3 becomes 3 to 4 with a division of 0.1.
TEST(SpecialAxes, TheFormStartsFromTheRangeOfThePairs) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> pairs;
        float xMin, xMax, yMin, yMax, xDivision, yDivision;
    };
    const std::vector<Case> cases = {
        {"one pair", {{3, 7}}, 3, 4, 7, 8, 0.1f, 0.1f},
        {"unordered pairs", {{20, -5}, {0, 40}, {50, 15}}, 0, 50, -5, 40, 5, 4.5f},
        {"one x for all", {{2, 1}, {2, 3}}, 2, 3, 1, 3, 0.1f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.st.limits().CurrentPlane = 3;
        b.setPairs(3, c.pairs);
        int16_t mode = 2;
        ASSERT_TRUE(b.edit(mode, "{wait 9}j"));
        EXPECT_EQ(mode, 2);
        const toolkit::PlaneFrame& f = b.frame(3);
        EXPECT_FLOAT_EQ(f.XMinimum, c.xMin);
        EXPECT_FLOAT_EQ(f.XMaximum, c.xMax);
        EXPECT_FLOAT_EQ(f.YMinimum, c.yMin);
        EXPECT_FLOAT_EQ(f.YMaximum, c.yMax);
        EXPECT_FLOAT_EQ(f.XDivision, c.xDivision);
        EXPECT_FLOAT_EQ(f.YDivision, c.yDivision);
        // The wide frame on planes 1, 2 and the current one.
        for (int p : {1, 2, 3}) {
            EXPECT_EQ(b.frame(p).FrameLeft, 110) << p;
            EXPECT_EQ(b.frame(p).FrameBottom, 170) << p;
        }
        // Plane 4 is neither 1, 2 nor the current plane, so its frame must stay untouched.
        EXPECT_EQ(b.frame(4).FrameLeft, 0);
    }
}

TEST(SpecialAxes, TypedEqualMinimumAndMaximumBuzzAndRaiseTheMaximum) {
    Bench b;
    b.setPairs(1, {{0, 0}, {100, 50}});
    int16_t mode = 1;
    // "n", fields 1, 2, 4, 5 as they are, x 5 to 5, fields 10, 11, y 2 to
    // 2, then Esc at the question.
    const std::string keys = "{wait 9}n" + times("{Enter}", 4) + "{Alt+C}5{Enter}{Alt+C}5{Enter}" +
                             times("{Enter}", 2) + "{Alt+C}2{Enter}{Alt+C}2{Enter}{wait 9}{dump form}{Esc}";
    ASSERT_TRUE(b.edit(mode, keys));
    EXPECT_EQ(mode, 9);
    // One buzz for each axis whose maximum was typed equal to its minimum.
    EXPECT_EQ(b.buzzes(), 2);
    const toolkit::PlaneFrame& f = b.frame(1);
    EXPECT_FLOAT_EQ(f.XMinimum, 5);
    EXPECT_FLOAT_EQ(f.XMaximum, 6);
    EXPECT_FLOAT_EQ(f.XDivision, 0.1f);
    EXPECT_FLOAT_EQ(f.YMinimum, 2);
    EXPECT_FLOAT_EQ(f.YMaximum, 3);
    EXPECT_FLOAT_EQ(f.YDivision, 0.1f);
    // The dump is taken at the question, before Esc, so the raised values must already stand in
    // the form: 5 + 1 shows as 6.00 and (6 - 5) / 10 as 0.100. Mode 9 then reports the Esc, yet
    // the corrected window stays in the plane's frame.
    const support::Cells& form = b.session.dump("form");
    EXPECT_EQ(form.text(14, 44, 12), "    6.00    ");
    EXPECT_EQ(form.text(15, 29, 12), "   0.100    ");
    EXPECT_EQ(form.text(20, 44, 12), "    3.00    ");
    EXPECT_EQ(form.text(21, 29, 12), "   0.100    ");
    EXPECT_EQ(b.st.data(1).PlaneTexts[18], "    6.00    ");
}

TEST(SpecialAxes, EscAtTheQuestionDrawsNothingYetTheNextCallOffersTheZoom) {
    struct Case {
        const char* what;
        bool mouse;
        std::string keys;  // ending the first call
    };
    const std::vector<Case> cases = {
        {"keys", false, "{wait 9}{Esc}"},
        // With a mouse the form opens in field 1; a click on Esc answers.
        {"mouse", true, "{wait 9}{click 23,50}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(platform::AdapterKind::Cga, c.mouse);
        b.setPairs(1, {{0, 0}, {10, 10}});
        const Pixels page = b.storedPage();
        // The form is to start from the text screen, so that the check for text mode after the run
        // shows that Esc drew no graph.
        toolkit::RestoreTextScreen(b.st.Tk);
        int16_t mode = 2;
        ASSERT_TRUE(b.edit(mode, c.keys));
        EXPECT_EQ(mode, 9);
        EXPECT_TRUE(b.textMode());
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, 0);
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesDefined, 1);
        EXPECT_EQ(b.storedPage(), page);
        toolkit::RestoreTextScreen(b.st.Tk);

        mode = 1;
        // No key follows the dump, so the call must still be waiting. SpecialAxesDefined, left at
        // 1 by the first call, brings up the zoom question only where there is a mouse; without
        // one the form itself comes up.
        EXPECT_FALSE(b.edit(mode, "{wait 9}{dump next}"));
        EXPECT_EQ(b.session.dump("next").shows("Festlegen der Lupe mit der Maus?"), c.mouse);
        EXPECT_EQ(b.session.dump("next").shows("Individuelle graphische Ausgabe"), !c.mouse);
    }
}

TEST(SpecialAxes, UpAndDownSkipTheFieldsThatAreNotEdited) {
    struct Case {
        const char* what;
        std::string keys;  // after "n", from field 1
        int row;           // of the field in hand
    };
    // A field's row is its number plus 7, and 3, 8 and 9 are passed over. Five Enter from field 1
    // go through 2, 4, 5 and 6 to 7; Down then lands on field 10, row 17. Up from field 1 wraps
    // round to field 13, row 20.
    const std::vector<Case> cases = {
        {"Down from 7", times("{Enter}", 5) + "{Down}", 17},
        {"Up from 10", times("{Enter}", 6) + "{Up}", 14},
        {"Up from 4", times("{Enter}", 2) + "{Up}", 9},
        {"Up from 1", "{Up}", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.setPairs(1, {{0, 0}, {10, 10}});
        int16_t mode = 1;
        EXPECT_FALSE(b.edit(mode, "{wait 9}n" + c.keys + "{wait 9}{dump field}"));
        const support::Cells& s = b.session.dump("field");
        // All ten rows are compared, so a highlight left behind on the previous field fails as
        // well as one missing from the field in hand.
        for (int row : {8, 9, 11, 12, 13, 14, 17, 18, 19, 20})
            EXPECT_EQ(s.attr(row, 44) == 0x4F, row == c.row) << row;
    }
}

TEST(SpecialAxes, YesDrawsTheFullFrameOfTheWindowAndStoresIt) {
    struct Case {
        int16_t mode;
        std::string keys;
        bool textAfter;
    };
    // Mode 1 holds the drawn graph until a key and then goes back to text, hence the extra Enter.
    // Mode 2 returns at once with the graph still up.
    const std::vector<Case> cases = {{1, "{wait 9}j{wait 9}{Enter}", true}, {2, "{wait 9}j", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Bench b;
        b.setPairs(1, {{0, 2}, {40, 12}});
        int16_t mode = c.mode;
        ASSERT_TRUE(b.edit(mode, c.keys));
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, 1);
        EXPECT_EQ(b.st.Plot.Frame.SpecialAxesDefined, 1);
        EXPECT_EQ(b.textMode(), c.textAfter);
        // The screen is read before the stored page is fetched, and only in mode 2, because mode 1
        // has already left the graph.
        const Pixels shownAfter = c.textAfter ? Pixels{} : b.lit();
        const Pixels stored = b.storedPage();

        // The same window drawn by hand.
        Bench hand;
        hand.setPairs(1, {{0, 2}, {40, 12}});
        // Frame and texts are taken over from the run, so the comparison covers the drawing and
        // the page label but not the window's numbers.
        hand.frame(1) = b.frame(1);
        hand.st.data(1).PlaneTexts = b.st.data(1).PlaneTexts;
        DrawFullFrame(hand.st, 1);
        hand.st.Planes.Pages.ScratchText = " S.:" + platform::numberText(1);
        hand.st.Planes.Pages.PrintRow = 1;
        hand.st.Planes.Pages.PrintColumn = 74;
        toolkit::ShowPageLabel(hand.st.Tk);
        EXPECT_EQ(stored, hand.lit());
        if (!c.textAfter) {
            EXPECT_EQ(shownAfter, hand.lit());
        }
    }
}

// ---- the zoom ----------------------------------------------------------------------------

const std::string kDragTopLeft = "{press left}{wait 1}{movepx 160,50}{wait 1}{release left}{wait 1}";
// The left button moves the top-left corner and the right button the bottom-right one. In the
// frame 110/170 with 10 and 1 a division, 160,50 gives x (160 - 110) / 50 x 10 = 10 and y (170 -
// 50) / 15 = 8; 360,125 gives 50 and 3.
const std::string kDragBottomRight = "{press right}{wait 1}{movepx 360,125}{wait 1}{release right}{wait 1}";

TEST(SpecialAxes, TheZoomGivesTheRectangleInDataUnits) {
    struct Case {
        const char* what;
        std::string keys;
        float xMin, xMax, yMin, yMax;
    };
    // Frame 110/170, x 0..100 (10 a division of 50), y 0..10 (1 a division
    // of 15). The rectangle starts at 300, 150, 400 and 192 (held above
    // the text area's bottom).
    const std::vector<Case> cases = {
        {"both corners dragged", kDragTopLeft + kDragBottomRight + "{Enter}", 10, 50, 3, 8},
        {"each key widens its edge", "{Left}{Left}{Up}{Right}{Down}{Enter}", 36, 59, -22.0f / 15, 25.0f / 15},
        {"keys stop at the bounds", times("{Left}", 40) + times("{Up}", 40) + times("{Right}", 60) + "{Down}{Enter}", 0,
         105.4f, -22.0f / 15, 166.0f / 15},
        {"a drag left of the frame stops at it", "{press left}{wait 1}{movepx 40,60}{wait 1}{release left}{Enter}", 0, 58,
         -22.0f / 15, 110.0f / 15},
        {"a drag past the bottom-right edge stops at the bounds",
         "{press right}{wait 1}{movepx 639,199}{wait 1}{release right}{Enter}", 38, 105.4f, -22.0f / 15, 20.0f / 15},
        {"a corner past the other keeps its place",
         "{press left}{wait 1}{movepx 450,195}{wait 1}{release left}{Enter}", 38, 58, -22.0f / 15, 20.0f / 15},
    };
    // A key moves its edge 5 units: two Left take 300 to 290, which is x 36, Up takes row 150 to
    // 145, which is y 25/15, and Down changes nothing as row 192 is already the bound. The other
    // bounds are x 110 and 637 and row 4. So x stops at the axis minimum on the left but may pass
    // the maximum, 637 giving 105.4, and y may fall below 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(platform::AdapterKind::Cga, true);
        // The values are frame left and bottom, then minimum, division and maximum of x, then the
        // same of y.
        b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
        float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
        ASSERT_TRUE(b.run(c.keys, [&] { SelectZoomRectangle(b.st, yMin, yMax, xMin, xMax); }));
        EXPECT_FLOAT_EQ(xMin, c.xMin);
        EXPECT_FLOAT_EQ(xMax, c.xMax);
        EXPECT_FLOAT_EQ(yMin, c.yMin);
        EXPECT_FLOAT_EQ(yMax, c.yMax);
        EXPECT_TRUE(b.textMode());
    }
}

TEST(SpecialAxes, TheZoomOnPlane3UsesPlane3sOwnWindowAndFrame) {
    Bench b(platform::AdapterKind::Cga, true);
    b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
    // The scale is twice that of plane 1, so the same drags must give 20 to 100 and 6 to 16; plane
    // 1's scale would give half of that. The quadrant position 384/91 must give way to 110/170
    // before the rectangle is converted.
    b.frame(3) = toolkit::PlaneFrame{384, 91, 0, 20, 200, 0, 2, 20};
    b.st.limits().CurrentPlane = 3;
    float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    ASSERT_TRUE(b.run(kDragTopLeft + kDragBottomRight + "{Enter}",
                      [&] { SelectZoomRectangle(b.st, yMin, yMax, xMin, xMax); }));
    EXPECT_FLOAT_EQ(xMin, 20);
    EXPECT_FLOAT_EQ(xMax, 100);
    EXPECT_FLOAT_EQ(yMin, 6);
    EXPECT_FLOAT_EQ(yMax, 16);
    for (int p : {1, 3}) {
        EXPECT_EQ(b.frame(p).FrameLeft, 110) << p;
        EXPECT_EQ(b.frame(p).FrameBottom, 170) << p;
    }
}

TEST(SpecialAxes, AButtonHeldFiveSecondsPutsThePointerBackOnItsCornerAlsoAcrossMidnight) {
    struct Case {
        const char* what;
        bool nearMidnight;
        const char* hold;
        int16_t pointerX;  // where the pointer is at the end
    };
    // The pointer is dragged left of the frame, where the corner stops
    // at 110; put back onto the corner, it is there too.
    const std::vector<Case> cases = {
        {"4 s", false, "{wait 4s}", 40},
        {"6 s", false, "{wait 6s}", 110},
        {"6 s across midnight", true, "{wait 6s}", 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(platform::AdapterKind::Cga, true);
        b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
        if (c.nearMidnight) {
            platform::ScriptedClock& clock = *b.session.pc().scriptedClock();
            const uint64_t day = platform::Clock::kDayUs;
            // Time of day is the start plus the machine's running time, so the running time is
            // taken off to land 2 s before midnight, and the 6 s hold then crosses it. The extra
            // day keeps the unsigned difference from going below zero; the remainder brings it
            // back into one day.
            clock.setStart((day - 2'000'000 + day - clock.nowUs() % day) % day, clock.startDate());
        }
        float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
        const std::string keys =
            std::string("{press left}{wait 1}{movepx 40,60}") + c.hold + "{release left}{wait 1}{Enter}";
        ASSERT_TRUE(b.run(keys, [&] { SelectZoomRectangle(b.st, yMin, yMax, xMin, xMax); }));
        int16_t x = 0, y = 0, buttons = 0;
        toolkit::machine::GetMouseState(b.st.Tk.Low, x, y, buttons);
        EXPECT_EQ(x, c.pointerX);
        EXPECT_EQ(y, 60);
        // The corner is the same in all cases, x 110 and row 60, so putting the pointer back must
        // not alter the window.
        EXPECT_FLOAT_EQ(xMin, 0);
        EXPECT_FLOAT_EQ(yMax, 110.0f / 15);
    }
}

TEST(SpecialAxes, ARectangleOfOneLogicalRowOnEgaGivesAWindowOneUnitHigh) {
    // Pixel rows 102 and 103 both lie at logical row 59.
    Bench b(platform::AdapterKind::Ega, true);
    b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
    float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    const std::string keys = "{press left}{wait 1}{movepx 160,102}{wait 1}{release left}{wait 1}"
                             "{press right}{wait 1}{movepx 360,103}{wait 1}{release right}{wait 1}{Enter}";
    ASSERT_TRUE(b.run(keys, [&] { SelectZoomRectangle(b.st, yMin, yMax, xMin, xMax); }));
    EXPECT_FLOAT_EQ(yMin, 111.0f / 15);
    // Both edges convert to (170 - 59) / 15, so the maximum is raised by one unit; otherwise the y
    // range would be empty.
    EXPECT_FLOAT_EQ(yMax, 111.0f / 15 + 1);
    EXPECT_FLOAT_EQ(xMin, 10);
    EXPECT_FLOAT_EQ(xMax, 50);
}

TEST(SpecialAxes, TheZoomLeavesTheStoredPageAsItWas) {
    Bench b(platform::AdapterKind::Cga, true);
    b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
    b.showStoredPage();
    // The line crosses the area where the rectangle is drawn and moved, so a stored page that
    // picked up or lost pixels there would show it.
    b.st.Rt.graphics.line(120, 60, 500, 160, -1);
    int16_t store = 1;
    toolkit::SaveScreenImage(b.st.Tk, store, b.st.Planes.RamDiskDrive, " ");
    const Pixels page = b.lit();
    float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    ASSERT_TRUE(b.run(kDragTopLeft + "{Left}{Down}{Enter}", [&] { SelectZoomRectangle(b.st, yMin, yMax, xMin, xMax); }));
    EXPECT_EQ(b.storedPage(), page);
}

TEST(SpecialAxes, TheZoomFromTheFormBecomesThePlanesWindow) {
    Bench b(platform::AdapterKind::Cga, true);
    b.setPairs(1, {{0, 0}, {100, 10}});
    // With the mouse present, this flag makes the form begin with the zoom question that the first
    // click answers.
    b.st.Plot.Frame.SpecialAxesDefined = 1;
    b.frame(1) = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
    int16_t mode = 2;
    // "ja" in the mouse question, the drag, then "j" by a click.
    const std::string keys = "{wait 9}{click 7,30}{wait 9}" + kDragTopLeft + kDragBottomRight +
                             "{Enter}{wait 9}{click 23,35}";
    ASSERT_TRUE(b.edit(mode, keys));
    EXPECT_EQ(mode, 2);
    const toolkit::PlaneFrame& f = b.frame(1);
    EXPECT_FLOAT_EQ(f.XMinimum, 10);
    EXPECT_FLOAT_EQ(f.XMaximum, 50);
    EXPECT_FLOAT_EQ(f.YMinimum, 3);
    EXPECT_FLOAT_EQ(f.YMaximum, 8);
    // The divisions are worked out anew from the zoomed window, (50 - 10) / 10 = 4 and (8 - 3) /
    // 10 = 0.5, and replace the 10 and 1 set above.
    EXPECT_FLOAT_EQ(f.XDivision, 4);
    EXPECT_FLOAT_EQ(f.YDivision, 0.5f);
    EXPECT_EQ(b.st.Plot.Frame.SpecialAxesActive, 1);
}

}  // namespace
}  // namespace measure
