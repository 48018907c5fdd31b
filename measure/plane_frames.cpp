/*
 * Draws axes, tick marks, grid dots and labels for three graph layouts and leaves in PlotFrame the
 * geometry by which points are placed later. The two multi-plane layouts share one path: check the
 * planes, ask for the axis maximum if called from the menu, set geometry, read the ranges from the
 * texts, draw, then store and show the page. Ranges are read after the question, because the
 * answer can change the text they come from. The single-plane layout skips those steps and relies
 * on ranges and FrameBottom already set. Planes count from 1, so element 0 of the frame table is
 * unused.
 */
#include "measure/plane_frames.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/basic/number_text.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/windows.hpp"

namespace measure {

namespace {

const std::string kEsc(1, char(27));

// The value of a text as a single (beyond its range: infinite).
float textValue(const std::string& text) {
    // Converting a double beyond the float range is undefined in C++, so the limits are tested
    // before the cast: "1E40" gives infinity instead of reaching it.
    constexpr double kMax = double(std::numeric_limits<float>::max());
    const double v = platform::val(text);
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return float(v);
}

// A tenth of the range, cut to three decimals: 0..14 gives 1.4, 0..0.333
// gives 0.033, a range below 0.01 gives 0.
float divisionOf(float minimum, float maximum) { return std::floor((maximum - minimum) * 100.0f) / 1000.0f; }

// The nearest integer to a logical position (halves to even).
int16_t nearest(float v) { return platform::cint(double(v)); }

// Adapter types other than 1 and 2 all take the EGA layout, so an unexpected type gets the 43-row
// positions too.
bool isEga(MeasureState& st) { return st.device().AdapterType != 1 && st.device().AdapterType != 2; }
bool colourEga(MeasureState& st) { return isEga(st) && st.device().MonochromeFlag == 0; }

// A plane outside the style table gets 15 on 0 instead of an access past its end.
toolkit::PlaneStyle styleOf(MeasureState& st, int plane) {
    if (plane < 0 || std::size_t(plane) >= st.Planes.Styles.size()) return toolkit::PlaneStyle{15, 0, 0};
    return st.Planes.Styles[std::size_t(plane)];
}

// The smaller of the configured plane count and the frames that exist. The size is reduced by one
// because element 0 belongs to no plane; loops from 1 to this result stay inside Frame.Planes.
int planesWithFrames(MeasureState& st) {
    return std::min<int>(st.Planes.Limits.PlaneCount, int(st.Plot.Frame.Planes.size()) - 1);
}

// Every plane's axis ranges and divisions from its texts 7..10.
void rangesFromTexts(MeasureState& st) {
    for (int p = 1; p <= planesWithFrames(st); ++p) {
        const auto& t = st.data(p).PlaneTexts;
        toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(p)];
        f.XMinimum = textValue(t[7]);
        f.XMaximum = textValue(t[8]);
        f.YMinimum = textValue(t[9]);
        f.YMaximum = textValue(t[10]);
        // Must follow the four limits above. Limits 2 and 12 give a division of 1; equal limits
        // give 0, and the axis numbers then all repeat the minimum.
        f.XDivision = divisionOf(f.XMinimum, f.XMaximum);
        f.YDivision = divisionOf(f.YMinimum, f.YMaximum);
    }
}

void print(MeasureState& st, int row, int col, const std::string& text) { toolkit::LocateAndPrint(st.Tk, row, col, text); }

// count characters of the text downwards, one a row, from the row given.
void printDown(MeasureState& st, int row, int col, const std::string& text, int count) {
    // Padding to count keeps substr inside the string for short texts and overwrites with blanks
    // what stood in the remaining rows.
    const std::string padded = toolkit::PadRight(text, int16_t(count));
    for (int k = 0; k < count; ++k) print(st, row + k, col, padded.substr(std::size_t(k), 1));
}

// FormattedNumber of the value; from the third character with fromThird.
std::string formatted(MeasureState& st, float value, int16_t decimals, bool fromThird) {
    // FormatNumber takes its input from these shared fields and leaves its result in
    // FormattedNumber, so both must be set before the call. The result is returned as a copy,
    // which the next call cannot change.
    st.Tk.Numbers.FormatDecimals = decimals;
    st.Tk.Numbers.FormatValue = value;
    toolkit::FormatNumber(st.Tk);
    const std::string& f = st.Tk.Numbers.FormattedNumber;
    // The start is held at the text's length, since substr throws when it begins beyond the end.
    return fromThird ? f.substr(std::min<std::size_t>(2, f.size())) : f;
}

void text(MeasureState& st, int x, int y, const std::string& s) {
    toolkit::DrawGraphicsText(st.Tk, st.Plot, int16_t(x), int16_t(y), s);
}

// A solid line between two logical points, not clamped.
void line(MeasureState& st, int x1, int y1, int x2, int y2) {
    // LinePoints takes both x values first and then both y values, unlike the argument order of
    // this function.
    st.Plot.Line = toolkit::LinePoints{int16_t(x1), int16_t(x2), int16_t(y1), int16_t(y2)};
    toolkit::DrawScaledLine(st.Tk, st.Plot, 0, 0);
}

// A grid dot in the current plane's colour.
void dot(MeasureState& st, int x, int y) {
    st.Plot.Line.LineX1 = int16_t(x);
    st.Plot.Line.LineY1 = int16_t(y);
    toolkit::MoveGraphicsCursor(st.Tk, st.Plot);
}

// A grid dot in the drawing colour.
void foregroundDot(MeasureState& st, int x, int y) {
    st.Tk.Rt.graphics.pset(nearest(float(x) * st.Plot.Scale.ScaleX), nearest(float(y) * st.Plot.Scale.ScaleY), -1);
}

void pageLabel(MeasureState& st) {
    toolkit::GraphPageStore& pages = st.Planes.Pages;
    pages.ScratchText = " S.:" + platform::numberText(pages.CurrentGraphPage);
    pages.PrintRow = 1;
    pages.PrintColumn = 74;
    toolkit::ShowPageLabel(st.Tk);
}

// The plane's texts 5 and 6 at row 1, column 10; title and date ending
// at row 2, column 78.
void titleLines(MeasureState& st, int plane) {
    const auto& t = st.data(plane).PlaneTexts;
    // Texts 11 and 12 go right-aligned on the second row: 20 characters start at column 59 and end
    // at 78. Beyond 78 characters the start is held at column 1.
    print(st, 1, 10, t[5] + "  -  " + t[6]);
    const std::string dated = t[11] + " " + t[12];
    print(st, 2, std::max(1, 79 - int(dated.size())), dated);
}

// The row of the x names: 24, on EGA's 43 rows 41.
int xNameRow(MeasureState& st) { return isEga(st) ? 41 : 24; }

// Planes run down the left half first and then down the right: 1 above 2, 3 above 4.
bool planeIsLeft(int plane) { return plane == 1 || plane == 2; }
bool planeIsTop(int plane) { return plane == 1 || plane == 3; }

void setFourFrameGeometry(MeasureState& st) {
    for (int p = 1; p <= planesWithFrames(st); ++p) {
        toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(p)];
        // Ten divisions of 25 by 7.5 make a frame 250 wide and 75 high. Plane 1 thus covers x
        // 64..314 and y 16..91, plane 4 x 384..634 and y 97..172, so the quadrants do not overlap.
        f.FrameLeft = planeIsLeft(p) ? 64 : 384;
        f.FrameBottom = planeIsTop(p) ? 91 : 172;
    }
    st.Plot.Frame.DivisionWidth = 25;
    st.Plot.Frame.DivisionHeight = 7.5f;
}

// Title, date and x labels of the four frames on a fresh graphics screen.
void drawBaseLabels(MeasureState& st) {
    const int plane = st.plane();
    // Comes before the colour and the prints, which belong on the new screen.
    toolkit::EnterGraphicsMode(st.Tk);
    if (colourEga(st)) st.Tk.Rt.console.color(15, styleOf(st, plane).EgaBackground);
    pageLabel(st);
    titleLines(st, plane);
    const toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(plane)];
    // Numbers stand at the start, middle and end of the axis. Both columns of frames show the
    // current plane's x range: with 0..14 they read 0, 7 and 14.
    for (int division : {0, 5, 10}) {
        const std::string number = formatted(st, float(division) * f.XDivision + f.XMinimum, 2, false);
        text(st, 25 * division + 32, 177, number);
        text(st, 25 * division + 320, 177, number);
    }
    const auto& t = st.data().PlaneTexts;
    const int row = xNameRow(st);
    print(st, row, 12, t[1]);
    print(st, row, 52, t[1]);
    print(st, row, 27, t[2]);
    print(st, row, 67, t[2]);
}

// The current plane's frame in its quadrant.
void drawPlaneFrame(MeasureState& st) {
    const int plane = st.plane();
    const toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(plane)];
    const int x0 = f.FrameLeft, y0 = f.FrameBottom;
    const bool ega = isEga(st), left = planeIsLeft(plane), top = planeIsTop(plane);
    const int col = left ? 1 : 41;

    // The quadrant is blanked before drawing because the page may already hold an older frame
    // there. It clears 40 columns from column 1 or 41, leaving the other half of the screen as it
    // is.
    const int firstBlank = top ? 3 : (ega ? 22 : 13);
    const int lastBlank = top ? (ega ? 21 : 12) : (ega ? 38 : 22);
    for (int row = firstBlank; row <= lastBlank; ++row) print(st, row, col, std::string(40, ' '));
    printDown(st, top ? 3 : (ega ? 23 : 13), col, st.data().PlaneTexts[3], 10);

    // Labels climb 7.2 a division, slightly less than the 7.5 of the grid. For a bottom at 172 the
    // lowest stands at y 167 and the highest at 95, near the frame's top at 97.
    for (int division = 0; division <= 10; division += 2) {
        const float value = float(division) * f.YDivision + f.YMinimum;
        text(st, left ? 8 : 328, nearest(float(y0 - 5) - float(division) * 7.2f),
             formatted(st, value, st.data().YDecimals, true));
    }

    // Odd divisions fall on half units and are rounded to even: from a bottom at 91, 83.5 becomes
    // 84; from 172, 164.5 becomes 164.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) dot(st, x0 + 25 * i, nearest(float(y0) - 7.5f * float(j)));
    // Dots five times as dense mark the top edge and the middle, division 5.
    for (int k = 0; k <= 50; ++k) {
        dot(st, x0 + 5 * k, y0 - 75);
        dot(st, x0 + 5 * k, nearest(float(y0) - 37.5f));
    }

    line(st, x0, y0 - 75, x0, y0);
    // Ticks are 3 units apart, so every fifth lies 15 units on, which is two divisions and matches
    // the labelled values. The two ends get the longest ticks.
    for (int k = 0; k <= 25; ++k) {
        const int from = (k == 0 || k == 25) ? x0 - 16 : (k % 5 == 0 ? x0 - 8 : x0 - 3);
        line(st, from, y0 - 3 * k, x0 - 1, y0 - 3 * k);
    }
    line(st, x0, y0, x0 + 254, y0);
    // Five ticks make an x division. The longest, at k 0, 25 and 50, belong to divisions 0, 5 and
    // 10, which are the numbered ones.
    for (int k = 0; k <= 50; ++k) {
        const int to = (k == 0 || k == 25 || k == 50) ? y0 + 5 : (k % 5 == 0 ? y0 + 3 : y0 + 2);
        line(st, x0 + 5 * k, y0, x0 + 5 * k, to);
    }
}

// The page back into the store, shown until a key, then the text screen.
void storeAndShow(MeasureState& st) {
    int16_t store = 1;
    // The page is saved while the graphics are still on the screen; after RestoreTextScreen there
    // would be nothing left to store. The text screen restored here is the one beginMenuFrame
    // saved, so the two functions belong together.
    toolkit::SaveScreenImage(st.Tk, store, st.Planes.RamDiskDrive, " ");
    toolkit::WaitAnyKey(st.Tk);
    toolkit::RestoreTextScreen(st.Tk);
}

// What every menu frame does before it draws.
void beginMenuFrame(MeasureState& st) {
    st.Plot.Frame.SpecialAxesActive = 0;
    // Cleared before saving, so the rows come back empty when the graph is left.
    toolkit::ClearDesktopRows(st.Tk, 2, 24);
    toolkit::SaveTextScreen(st.Tk);
}

}  // namespace

void DrawPlaneFrames(MeasureState& st, int16_t mode) {
    const int plane = st.plane();
    // Protects the accesses to Frame.Planes below, which use the plane as index.
    if (plane < 1 || plane > planesWithFrames(st)) return;
    const bool menu = mode == 5 || mode == 6;
    if (menu) {
        if (st.data().PairCount < 1) {
            toolkit::ShowNoDataMessage(st.Tk);
            return;
        }
        std::string key;
        toolkit::AskAxisMaximum(st.Tk, key);
        // Esc leaves before geometry, special axes or screen have been touched.
        if (key == kEsc) return;
        beginMenuFrame(st);
    } else {
        st.Plot.Frame.SpecialAxesActive = 0;
    }
    // Done for all planes in any mode, since later plotting uses these values. A mode outside 5..8
    // therefore sets geometry and ranges without drawing.
    setFourFrameGeometry(st);
    rangesFromTexts(st);

    switch (mode) {
    case 5:
    case 8: drawBaseLabels(st); break;
    case 6:
        // Loads the stored page first, so that the new frame joins those already on it. The points
        // follow the frame, whose blanking would otherwise wipe them out.
        toolkit::LoadScreenImage(st.Tk, 1, st.Planes.RamDiskDrive, " ");
        drawPlaneFrame(st);
        toolkit::PlotCurrentPlaneData(st.Tk, st.Plot, 5);
        break;
    case 7: drawPlaneFrame(st); break;
    default: break;
    }
    if (menu) storeAndShow(st);
}

void DrawMultiScaleGraph(MeasureState& st, int16_t mode) {
    const int planes = planesWithFrames(st);
    if (planes < 1) return;
    const int16_t entryPlane = st.plane();
    const bool menu = mode == 6;
    if (menu) {
        // The plane count is tested before plane 2 is looked at, so a single-plane setup gets the
        // message without reaching for a second data set.
        if (st.data(1).PairCount < 1 || planes < 2 || st.data(2).PairCount < 1) {
            toolkit::ShowNoDataMessage(st.Tk);
            return;
        }
        // The question applies to the current plane, so plane 1 is selected first; Esc puts the
        // caller's plane back.
        st.limits().CurrentPlane = 1;
        std::string key;
        toolkit::AskAxisMaximum(st.Tk, key);
        if (key == kEsc) {
            st.limits().CurrentPlane = entryPlane;
            return;
        }
        // The shared x axis needs the same maximum in each plane. It is copied as text because
        // rangesFromTexts reads the limits from there, and into the page table from element 1 on.
        const std::string maximum = toolkit::PadRight(st.data(1).PlaneTexts[8], 12);
        for (int p = 2; p <= planes; ++p) st.data(p).PlaneTexts[8] = maximum;
        auto& axisMaximum = st.Planes.Pages.PageAxisMaximum;
        for (std::size_t k = 1; k < axisMaximum.size(); ++k) axisMaximum[k] = st.data(1).XAxisMaximum;
        beginMenuFrame(st);
    } else {
        st.Plot.Frame.SpecialAxesActive = 0;
    }
    st.limits().CurrentPlane = 1;

    // One common rectangle lets the curves lie over each other, while each plane keeps its own y
    // range. It spans x 128..508 (ten times 38) and y 20..170 (ten times 15).
    for (int p = 1; p <= planes; ++p) {
        st.Plot.Frame.Planes[std::size_t(p)].FrameLeft = 128;
        st.Plot.Frame.Planes[std::size_t(p)].FrameBottom = 170;
    }
    st.Plot.Frame.DivisionWidth = 38;
    st.Plot.Frame.DivisionHeight = 15.0f;
    rangesFromTexts(st);

    const bool ega = isEga(st), colour = colourEga(st);
    platform::Console& con = st.Tk.Rt.console;
    toolkit::EnterGraphicsMode(st.Tk);
    if (colour) con.color(15, styleOf(st, 1).EgaBackground);
    pageLabel(st);
    titleLines(st, 1);
    const auto& t1 = st.data(1).PlaneTexts;
    print(st, xNameRow(st), 22, t1[1]);
    print(st, xNameRow(st), 58, t1[2]);
    const toolkit::PlaneFrame& f1 = st.Plot.Frame.Planes[1];
    for (int division = 0; division <= 10; division += 2)
        text(st, 40 * division + 62, 177, formatted(st, float(division) * f1.XDivision + f1.XMinimum, 2, false));

    // Element 0 is a filler so that the plane number is the index. Planes 1 and 2 have their
    // scales left of the frame, 3 and 4 right of it; the loop stops at 4 to stay inside the
    // tables.
    constexpr std::array<int, 5> kScaleX{0, 8, 72, 520, 584};
    constexpr std::array<int, 5> kNameColumn{0, 1, 9, 72, 80};
    for (int p = 1; p <= std::min(planes, 4); ++p) {
        if (colour) con.color(styleOf(st, p).EgaForeground, styleOf(st, p).EgaBackground);
        const toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(p)];
        for (int division = 0; division <= 10; ++division)
            text(st, kScaleX[std::size_t(p)], 167 - 15 * division,
                 formatted(st, float(division) * f.YDivision + f.YMinimum, st.data(p).YDecimals, true));
        printDown(st, ega ? 4 : 2, kNameColumn[std::size_t(p)], st.data(p).PlaneTexts[3], 11);
        printDown(st, ega ? 16 : 14, kNameColumn[std::size_t(p)], st.data(p).PlaneTexts[4], 11);
    }

    // Resets the colour left by the last scale, because the grid belongs to no single plane and is
    // drawn in the drawing colour.
    if (colour) con.color(15, styleOf(st, 1).EgaBackground);
    // Rows stop at division 9 (y 35); the denser dots below supply the top at y 20.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 9; ++j) foregroundDot(st, nearest(128.0f + 7.6f * 5.0f * float(i)), 170 - 15 * j);
    for (int k = 0; k <= 50; ++k) {
        const int x = nearest(128.0f + 7.6f * float(k));
        foregroundDot(st, x, 20);
        foregroundDot(st, x, 95);
    }
    line(st, 128, 20, 128, 170);
    line(st, 508, 20, 508, 170);
    // Ticks point outwards on both sides, since scales stand left and right; the longer ones, 15
    // units apart, match the eleven numbers.
    for (int k = 0; k <= 50; ++k) {
        const int y = 170 - 3 * k;
        line(st, k % 5 == 0 ? 117 : 123, y, 127, y);
        line(st, 509, y, k % 5 == 0 ? 520 : 515, y);
    }
    line(st, 110, 170, 529, 170);
    for (int k = 0; k <= 50; ++k) {
        const int x = nearest(128.0f + 7.6f * float(k));
        line(st, x, 170, x, (k == 0 || k == 25 || k == 50) ? 176 : (k % 5 == 0 ? 174 : 172));
    }

    if (menu) {
        // A plane without pairs has nothing to add (and no message to give
        // over the graph).
        for (int p = 1; p <= planes; ++p) {
            if (st.data(p).PairCount < 1) continue;
            // The plotting routine works on the current plane, so the number is switched for each
            // pass and restored after the loop.
            st.limits().CurrentPlane = int16_t(p);
            toolkit::PlotCurrentPlaneData(st.Tk, st.Plot, 5);
        }
    }
    st.limits().CurrentPlane = entryPlane;
    if (menu) storeAndShow(st);
}

void DrawFullFrame(MeasureState& st, int16_t /*spare*/) {
    const int plane = st.plane();
    if (plane < 1 || plane > planesWithFrames(st)) return;
    const bool ega = isEga(st);
    toolkit::EnterGraphicsMode(st.Tk);
    if (colourEga(st)) st.Tk.Rt.console.color(15, styleOf(st, plane).EgaBackground);
    // FrameLeft is not written here: the axis is drawn at 110, and points meet it only if the
    // caller has set the same value.
    st.Plot.Frame.DivisionWidth = 50;
    st.Plot.Frame.DivisionHeight = 15.0f;
    const toolkit::PlaneFrame& f = st.Plot.Frame.Planes[std::size_t(plane)];
    const int x0 = 110, y0 = f.FrameBottom;
    const auto& t = st.data().PlaneTexts;

    titleLines(st, plane);
    // These heights, like the dots at y 20 and 95, are fixed and fit a FrameBottom of 170: 170 -
    // 150 is the top, 170 - 75 the middle.
    for (int division = 0; division <= 10; ++division)
        text(st, 8, 167 - 15 * division,
             formatted(st, float(division) * f.YDivision + f.YMinimum, st.data().YDecimals, true));
    // Each number begins 48 units left of its tick: division 10 is written from 562, its tick
    // stands at 610.
    for (int division = 0; division <= 10; division += 2)
        text(st, 50 * division + 62, 177, formatted(st, float(division) * f.XDivision + f.XMinimum, 2, false));
    print(st, xNameRow(st), 22, t[1]);
    print(st, xNameRow(st), 58, t[2]);
    printDown(st, ega ? 2 : 1, ega ? 2 : 1, t[3], 11);
    printDown(st, ega ? 23 : 13, ega ? 2 : 1, t[4], 11);

    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) dot(st, x0 + 50 * i, y0 - 15 * j);
    for (int k = 0; k <= 50; ++k) {
        dot(st, x0 + 10 * k, 20);
        dot(st, x0 + 10 * k, 95);
    }
    line(st, x0, 20, x0, y0);
    for (int k = 0; k <= 50; ++k) {
        const int from = (k == 0 || k == 25 || k == 50) ? 92 : (k % 5 == 0 ? 100 : 105);
        line(st, from, y0 - 3 * k, x0 - 1, y0 - 3 * k);
    }
    line(st, x0, y0, 629, y0);
    for (int k = 0; k <= 50; ++k) {
        const int to = (k == 0 || k == 25 || k == 50) ? y0 + 6 : (k % 5 == 0 ? y0 + 4 : y0 + 2);
        line(st, x0 + 10 * k, y0, x0 + 10 * k, to);
    }
}

}  // namespace measure
