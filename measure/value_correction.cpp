/*
 * Lets the user pick a pair of the current plane on its stored graph and give it a new y value.
 * ShowAndCorrectValues loads the page, then runs a tracker twice a round: phase 0 chooses the
 * index, phase 1 the pointer row from which the new y follows. The key and the mouse tracker share
 * one set of in-out arguments and report Enter or Esc in key. The page is drawn on directly, so
 * the status area and the labels must be put back before it is stored again.
 */
#include "measure/value_correction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
// Codes 24 to 27 are the arrow signs of code page 437, for printing only. kLeft has the same code
// as kEsc: one is a sign on the screen, the other a key.
const std::string kUp(1, char(24));
const std::string kDown(1, char(25));
const std::string kRight(1, char(26));
const std::string kLeft(1, char(27));

constexpr int16_t kFromStore = 1;  // the page-store mode of the page routines
const std::string kStoreName = " ";
// The command refuses four pairs and accepts five.
constexpr int16_t kFewestPairs = 5;
// A left click sooner than this after the right button was last seen down counts as Esc, a later
// one as Enter.
constexpr float kCancelWindowSeconds = 0.2f;
constexpr float kSecondsPerDay = 86400.0f;

// ---- screen geometry of the graphics page ----------------------------------------------

// Text rows R, the bottom pixel row B and the row offset A of the status
// area on the adapter (1 CGA, 2 Hercules, any other value EGA).
struct PageGeometry {
    int rows, bottom, offset;
};
PageGeometry geometryOf(const MeasureState& st) {
    switch (st.Planes.Device.AdapterType) {
    case 1: return {25, 199, 0};
    case 2: return {25, 347, 0};
    default: return {43, 349, -8};
    }
}

void printAt(MeasureState& st, int row, int col, std::string_view text) {
    toolkit::LocateAndPrint(st.Tk, row, col, std::string(text));
}

// ---- the plot transform and the pointer row --------------------------------------------

const toolkit::PlaneFrame* currentFrame(const MeasureState& st) {
    const int plane = st.Planes.Limits.CurrentPlane;
    // Callers must be ready for a null pointer: the plane number is not taken on trust. The
    // trackers then return with Esc.
    if (plane < 0 || std::size_t(plane) >= st.Plot.Frame.Planes.size()) return nullptr;
    return &st.Plot.Frame.Planes[std::size_t(plane)];
}

// Pairs 1..PairCount that the arrays really hold.
int16_t pairsHeld(const toolkit::PlaneDataSet& d) {
    // Element 0 is not used, so arrays of 352 elements hold 351 pairs; empty ones give -1, which
    // the next line raises to 0.
    const int held = int(std::min(d.XValues.size(), d.YValues.size())) - 1;
    return int16_t(std::clamp<int>(d.PairCount, 0, std::max(held, 0)));
}

float xOf(MeasureState& st, int16_t i) { return st.data().XValues[std::size_t(i)]; }
// Returned by reference, since a correction is written through it; x is only read. Neither checks
// the index, which must lie in 1 to pairsHeld.
float& yOf(MeasureState& st, int16_t i) { return st.data().YValues[std::size_t(i)]; }

float logicalX(const MeasureState& st, const toolkit::PlaneFrame& f, float X) {
    // XMinimum falls on FrameLeft and one XDivision is DivisionWidth wide. With minimum 0,
    // division 10, width 50 and left edge 60, x = 20 gives 20 * 50 / 10 + 60 = 160.
    return (X - f.XMinimum) * float(st.Plot.Frame.DivisionWidth) / f.XDivision + float(f.FrameLeft);
}
float logicalY(const MeasureState& st, const toolkit::PlaneFrame& f, float Y) {
    // Subtracted from the bottom because rows count down the page. With bottom 180, minimum 0,
    // division 10 and height 20, y = 20 gives row 140.
    return float(f.FrameBottom) - (Y - f.YMinimum) / f.YDivision * st.Plot.Frame.DivisionHeight;
}
// The y value a pointer row stands for.
float yOfRow(const MeasureState& st, const toolkit::PlaneFrame& f, int16_t row) {
    // The inverse of logicalY: with the same frame, row 140 gives 40 * 10 / 20 = 20. Rows are
    // whole, so y can only be set in steps of YDivision / DivisionHeight, here 0.5.
    return float(f.FrameBottom - row) * f.YDivision / st.Plot.Frame.DivisionHeight + f.YMinimum;
}

// The nearest integer, held at the ends of the 16-bit range; a value that
// is not a number gives 0.
int16_t nearestHeld(double v) {
    // Tested first, because clamp lets a NaN through and cint would then have to convert it.
    if (std::isnan(v)) return 0;
    return platform::cint(
        std::clamp(v, double(std::numeric_limits<int16_t>::min()), double(std::numeric_limits<int16_t>::max())));
}

// The pointer rows that lie inside the y limits: from the row of the
// upper limit (rounded down the page) to that of the lower one (rounded
// up the page). A frame without a y division has no such rows.
struct RowHold {
    // While this is false, hold moves nothing and the pointer row is free.
    bool active = false;
    int16_t top = 0, bottom = 0;
    // The row held inside; true when it had to be moved.
    bool hold(int16_t& row) const {
        if (!active) return false;
        if (row < top) {
            row = top;
            return true;
        }
        if (row > bottom) {
            row = bottom;
            return true;
        }
        return false;
    }
};
// Rounds towards the inside, so that no permitted row stands for a y beyond a limit. With bottom
// 180, division 10, height 20 and upper limit 24.9 the limit lies at 130.2; row 131 (24.5) is the
// first allowed, as row 130 would be 25.
RowHold rowHold(const MeasureState& st, const toolkit::PlaneFrame& f, float lower, float upper) {
    constexpr double kSlack = 1e-3;  // a limit's row that is whole up to rounding counts as whole
    const double DH = double(st.Plot.Frame.DivisionHeight);
    const double top = double(f.FrameBottom) - DH * (double(upper) - double(f.YMinimum)) / double(f.YDivision);
    const double bottom = double(f.FrameBottom) - DH * (double(lower) - double(f.YMinimum)) / double(f.YDivision);
    RowHold h;
    // A YDivision of zero ends here, as the quotients are then infinite or not a number.
    if (!std::isfinite(top) || !std::isfinite(bottom)) return h;
    const double t = std::ceil(top - kSlack), b = std::floor(bottom + kSlack);
    // The limits lie so close together, or are reversed, that no whole row fits between them.
    if (t > b) return h;
    h.active = true;
    h.top = nearestHeld(t);
    h.bottom = nearestHeld(b);
    return h;
}

// ---- read-out, arrow ------------------------------------------------------------------

// The pair's index and x at the top right, with its y (phase 0) or the
// new y to two decimals (phase 1).
void showReadout(MeasureState& st, int16_t index, float newY, int16_t phase) {
    const std::string nine(9, ' ');
    // The old values are blanked first, or the end of a longer number would stay behind a shorter
    // one.
    printAt(st, 1, 71, nine);
    printAt(st, 2, 71, nine);
    printAt(st, 1, 71, platform::numberText(xOf(st, index)));
    // Only the number shown is rounded: 12.346 becomes 1235.1, cut to 1235, shown as 12.35. newY
    // itself keeps its full value, and that is what gets stored.
    const float shown = phase == 0 ? yOf(st, index)
                                   : float(platform::basicInt(double(newY * 100.0f + 0.5f))) / 100.0f;
    printAt(st, 2, 71, platform::numberText(shown));
    const std::string four(4, ' ');
    printAt(st, 1, 64, four);
    printAt(st, 2, 64, four);
    printAt(st, 1, 64, platform::numberText(index));
    printAt(st, 2, 64, platform::numberText(index));
}

// The arrow's pixel, held inside the page so that the whole picture fits.
int16_t heldPixel(float v, int extent) {
    // A picture larger than the page makes extent negative; the limit is then 0 and the picture
    // goes to the edge.
    const double limit = double(std::max(extent, 0));
    if (std::isnan(v)) return 0;
    return nearestHeld(std::clamp(double(v), 0.0, limit));
}

bool hasArrow(const CorrectionArrow& arrow) { return arrow.Image.width > 0 && arrow.Image.height > 0; }

// Exclusive-or drawing: the first call shows the arrow, a second at the same place restores the
// page. X and Y must therefore not change while the arrow is shown.
void flipArrow(MeasureState& st, const CorrectionArrow& arrow) {
    if (hasArrow(arrow)) st.Rt.graphics.put(arrow.X, arrow.Y, arrow.Image, platform::PutAction::Xor);
}

// The elapsed seconds of the time of day since then, across midnight.
float secondsSince(MeasureState& st, float then) {
    float d = st.Rt.timer() - then;
    // The timer starts again at midnight: from 86399.9 to 0.1 the difference is negative, and
    // adding a day makes it 0.2.
    if (d < 0.0f) d += kSecondsPerDay;
    return d;
}

// Holds the index between the lowest index and the last pair.
void stepIndex(MeasureState& st, int16_t& index, int step, int16_t lowest) {
    // A step past either end stops at that end with a signal. From index 5 a step of -10 gives -5
    // and so the lowest index. The sum is an int and cannot overflow 16 bits.
    const int last = pairsHeld(st.data());
    int next = int(index) + step;
    if (next < lowest) {
        next = lowest;
        toolkit::SoundSignal(st.Tk, 1);
    } else if (next > last) {
        next = last;
        toolkit::SoundSignal(st.Tk, 1);
    }
    index = int16_t(next);
}

// ---- the command's texts --------------------------------------------------------------

std::string helpText() {
    const std::string lf = "\n";
    return std::string("In der Graphik erscheint ein Pfeil. Dieser läßt sich mit den"_cp) + lf + "Cursor-Tasten: [" + kLeft +
           "] und [" + kRight + "] bzw. [Strg]+[" + kLeft + "] und [Strg]+[" + kRight + "] ent-" + lf +
           std::string("lang den Werten steuern. Die zugehörigen Daten kann man dann "_cp) + lf +
           "jeweils in der rechten oberen Ecke des Bildschirms ablesen." + lf +
           std::string("!! Bedingung: Die x-Werte müssen aufsteigend geordnet sein !! "_cp) + lf +
           std::string("Will man nun einen diese Werte korrigieren, so drückt man die "_cp) + lf +
           "[Enter]- Taste und kann dann die neue Position mit den Cursor-" + lf + "Tasten: [" + kUp + "] und [" +
           kDown + "] ansteuern. Ein neuer Druck" + lf + "auf die [ENTER]-Taste ordnet den neuen y-Wert definitiv zu. " +
           lf + "Analog ist die Bedienung durch Mausbewegung und linke Maustaste." + lf +
           "Ein Abbruch kann mit den Taste [Esc] bewirkt werden! " + lf + lf +
           "     Vergessen Sie nicht, den Graphen vorher zu zeichnen !     ";
}

// Prints the prompt of the phase over the page. The frame is drawn in phase 0 only, since phase 1
// follows it on the same page. It must stay inside the rectangle that saveStatusArea keeps, or
// parts of it would be stored with the page.
void showPhaseStatus(MeasureState& st, const PageGeometry& geo, int16_t phase) {
    const toolkit::PlaneDataSet& d = st.data();
    const std::string enterMark = kLeft + std::string("─┘"_cp);
    if (phase == 0) {
        printAt(st, geo.rows - 1, 2, " Aussuchen des x-Wertes: " + d.PlaneTexts[1]);
        printAt(st, geo.rows, 2, " mit " + kRight + " " + kLeft + " dann " + enterMark + "  - Abbruch: [Esc] ");
        const int cw = st.Plot.Limits.CharWidth, ch = st.Plot.Limits.CharHeight;
        st.Rt.graphics.box(0, ch * (geo.rows - 1) + geo.offset - 2, 41 * cw - 4, geo.bottom, -1, false);
    } else {
        printAt(st, geo.rows - 1, 2, " " + d.PlaneTexts[3] + "    y-Wert - Einstellung ");
        printAt(st, geo.rows, 2, " mit " + kDown + " " + kUp + " dann:" + enterMark + "  - Abbruch: [Esc] ");
    }
}

// The status area of the bottom rows, kept while the command runs.
struct StatusArea {
    // Kept with the picture because it has to go back to the same row; the left edge is column 0.
    int top = 0;
    platform::Graphics::Image image;
};
StatusArea saveStatusArea(MeasureState& st, const PageGeometry& geo) {
    platform::Graphics& g = st.Rt.graphics;
    const int cw = st.Plot.Limits.CharWidth, ch = st.Plot.Limits.CharHeight;
    StatusArea a;
    // Begins one character row above the frame of showPhaseStatus, to take in the upper prompt
    // line. With 25 rows, height 8 and offset 0 it is 23 * 8 - 2 = 182, just above text row 24 at
    // pixel 184. The clamps keep the rectangle on the page.
    a.top = std::clamp((geo.rows - 2) * ch + geo.offset - 2, 0, g.height() - 1);
    const int right = std::clamp(41 * cw - 4, 0, g.width() - 1);
    const int bottom = std::clamp(geo.bottom, a.top, g.height() - 1);
    a.image = g.get(0, a.top, right, bottom);
    return a;
}

// The page's label, title and date at their places, as every stored page
// carries them.
void relabelPage(MeasureState& st) {
    toolkit::GraphPageStore& pages = st.Planes.Pages;
    const toolkit::PlaneDataSet& d = st.data();
    // Clears columns 61 to 80, where the x read-out stood.
    printAt(st, 1, 61, std::string(20, ' '));
    // ShowPageLabel takes its text, row and column from the page store, so all three are set
    // before each call.
    const auto label = [&](int16_t row, int16_t col, const std::string& text) {
        pages.ScratchText = text;
        pages.PrintRow = row;
        pages.PrintColumn = col;
        toolkit::ShowPageLabel(st.Tk);
    };
    label(1, 74, " S.:" + platform::numberText(pages.CurrentGraphPage));
    label(2, 49, d.PlaneTexts[11] + std::string(7, ' '));
    label(2, 66, d.PlaneTexts[12]);
}

}  // namespace

// Draws the arrow in the page's top left corner, takes its picture and puts the corner back. A
// page too small for it gives an empty picture, which flipArrow passes over.
CorrectionArrow MakeCorrectionArrow(MeasureState& st) {
    platform::Graphics& g = st.Rt.graphics;
    const int cw = st.Plot.Limits.CharWidth, ch = st.Plot.Limits.CharHeight;
    CorrectionArrow arrow;
    // The lines reach two pixels past the picture: the corner that they
    // touch is kept and put back whole.
    const int right = std::min(2 * cw - 2, g.width() - 1), bottom = std::min(ch - 1, g.height() - 1);
    // With characters 8 wide the picture ends at pixel 12, while the shaft runs on to 14; hence
    // the wider rectangle for the corner.
    const int pictureRight = std::min(2 * cw - 4, right);
    if (right < 0 || bottom < 0 || pictureRight < 0) return arrow;
    const platform::Graphics::Image corner = g.get(0, 0, right, bottom);
    // Cleared to 0 so that the picture holds nothing but the lines; under exclusive-or a 0 leaves
    // the page as it is.
    g.box(0, 0, right, bottom, 0, true);
    // Three lines form the head and the fourth the shaft. The tip is at (0, 0), so the arrow's X
    // and Y are the point it shows.
    g.line(0, 0, 0, ch - 4, -1);
    g.line(0, 0, 2 * cw - 6, 0, -1);
    g.line(0, ch - 4, 2 * cw - 6, 0, -1);
    g.line(0, 0, 2 * cw - 2, ch - 1, -1);
    arrow.Image = g.get(0, 0, pictureRight, bottom);
    g.put(0, 0, corner, platform::PutAction::Pset);
    return arrow;
}

// Asks in a box whether to use the mouse and waits until "ja" or "nein" is clicked; the keyboard
// is not read. On yes, answer is 1 and the mouse pointer stays on; on no, it is 0 and the pointer
// is hidden.
void AskMouseChoice(MeasureState& st, int16_t kind, int16_t& answer) {
    toolkit::ToolkitState& tk = st.Tk;
    platform::Console& con = st.Rt.console;
    toolkit::ClearDesktopRows(tk, 2, 25);
    con.color(toolkit::MenuSlotColour(tk), con.background());
    printAt(st, 4, 24, "╔══════════════════════════════════╗"_cp);
    printAt(st, 5, 24, kind == 0 ? "║ Festlegen der Lupe mit der Maus? ║"_cp : "║ Weiter mit Maus? (oder Cursor-T) ║"_cp);
    printAt(st, 6, 24, "╠════════════════╦═════════════════╣"_cp);
    printAt(st, 7, 24, "║     ja         ║    nein         ║"_cp);
    printAt(st, 8, 24, "╚════════════════╩═════════════════╝"_cp);
    if (kind == 0) {
        printAt(st, 12, 14, "   Festlegen der linken oberen Ecke:             ");
        printAt(st, 13, 14, "   Linke Maustaste gedrückt halten und ziehen!   "_cp);
        printAt(st, 15, 14, "   Festlegen der rechten unteren Ecke:           ");
        printAt(st, 16, 14, "   Rechte Maustaste gedrückt halten und ziehen!  ");
        printAt(st, 18, 14, " Bestätigen des neuen Kordinatenssystems: [Enter]"_cp);
    }
    toolkit::machine::ShowMouse(tk.Low);
    // A cell height that is not set would make the division below fail, so 8 takes its place.
    const int cellHeight = tk.Mouse.MouseCellHeight > 0 ? tk.Mouse.MouseCellHeight : 8;
    int16_t column = 0;
    // Each look at the driver lets the machine sleep until the next event.
    for (;;) {
        int16_t status = 0, count = 0, x = 0, y = 0;
        toolkit::machine::GetMousePressInfo(tk.Low, 1, status, count, x, y);
        tk.Mouse.MouseButtons = status;
        // The count also catches a button pressed and let go between two looks.
        if ((status & 1) == 0 && count == 0) continue;
        column = int16_t(x / 8);
        // Rows and columns count from 0 here, so 6 is text row 7, the line with the two answers.
        // The middle bar is at column 40: a click at x = 240, y = 50 with cells 8 high gives
        // column 30, row 6, and means "ja".
        if (y / cellHeight == 6 && column >= 24 && column <= 58) break;
    }
    toolkit::machine::WaitTicks(tk.Low, 3);
    if (column < 40) {
        answer = 1;
    } else {
        answer = 0;
        toolkit::machine::HideMouse(tk.Low);
    }
}

// Each turn removes the old arrow, places and draws the new one and waits for a key. Phase 0
// changes index, phase 1 pointerRow and newY; the stored y is not touched. On return the arrow is
// off the page and key is Enter or Esc.
void TrackValuesByKeys(MeasureState& st, int16_t& index, float& newY, int16_t& pointerRow, float yLowerLimit,
                       float yUpperLimit, int16_t& arrowShown, int16_t lowestIndex, std::string& key,
                       CorrectionArrow& arrow, int16_t phase) {
    // Set first, so that a return without a frame or pairs reads as a cancellation.
    key = kEsc;
    const toolkit::PlaneFrame* f = currentFrame(st);
    const int16_t last = pairsHeld(st.data());
    if (f == nullptr || last < 1) return;
    // The lowest index is itself held at the last pair, since clamp needs its lower bound not to
    // exceed the upper one.
    index = std::clamp<int16_t>(index, std::min<int16_t>(std::max<int16_t>(lowestIndex, 1), last), last);
    platform::Graphics& g = st.Rt.graphics;
    const toolkit::ScreenScale& scale = st.Plot.Scale;
    const RowHold hold = rowHold(st, *f, yLowerLimit, yUpperLimit);
    for (;;) {
        // Must come before X and Y are set below: the arrow can only be removed where it was
        // drawn.
        if (arrowShown != 0) flipArrow(st, arrow);
        // In phase 1 the arrow follows the new value while the pair still has its old one.
        const float v = phase == 0 ? yOf(st, index) : newY;
        const float px = logicalX(st, *f, xOf(st, index)) * scale.ScaleX;
        const float py = scale.ScaleY *
                         (float(f->FrameBottom) - st.Plot.Frame.DivisionHeight * (v - f->YMinimum) / f->YDivision);
        arrow.X = heldPixel(px, g.width() - arrow.Image.width);
        arrow.Y = heldPixel(py, g.height() - arrow.Image.height);
        flipArrow(st, arrow);
        arrowShown = 1;
        toolkit::machine::WaitTicks(st.Tk.Low, 2);

        std::string k;
        int16_t extended = 0;
        toolkit::WaitForKey(st.Tk, k, extended);
        if (phase == 0) {
            // The second codes of the cursor keys: K left, M right, s and t the same with Ctrl,
            // which step by ten; H and P below are up and down.
            if (k == "K") stepIndex(st, index, -1, lowestIndex);
            else if (k == "M") stepIndex(st, index, 1, lowestIndex);
            else if (k == "s") stepIndex(st, index, -10, lowestIndex);
            else if (k == "t") stepIndex(st, index, 10, lowestIndex);
        } else if (k == "H" || k == "P") {
            // Up lowers the row and so raises y. The sum is clamped as an int, so a row at the end
            // of the 16-bit range cannot wrap round.
            pointerRow = int16_t(std::clamp<int>(pointerRow + (k == "H" ? -1 : 1), std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
            if (hold.hold(pointerRow)) toolkit::SoundSignal(st.Tk, 1);
            // Taken from the row after hold, so a key past the limit gives the y of the last
            // permitted row.
            newY = yOfRow(st, *f, pointerRow);
        }
        if (k.empty()) continue;
        showReadout(st, index, newY, phase);
        if (k == kEnter || k == kEsc) {
            key = k;
            break;
        }
    }
    if (arrowShown != 0) flipArrow(st, arrow);
    arrowShown = 0;
}

// Does the work of TrackValuesByKeys by looking at the mouse again and again. The mouse pointer
// marks the place, so no arrow is drawn and that argument is not used.
void TrackValuesByMouse(MeasureState& st, int16_t& index, float& newY, int16_t& pointerRow, float yLowerLimit,
                        float yUpperLimit, int16_t& arrowShown, int16_t lowestIndex, std::string& key,
                        CorrectionArrow& /*arrow*/, int16_t phase) {
    key = kEsc;
    arrowShown = 0;
    const toolkit::PlaneFrame* f = currentFrame(st);
    const int16_t last = pairsHeld(st.data());
    if (f == nullptr || last < 1) return;
    index = std::clamp<int16_t>(index, std::min<int16_t>(std::max<int16_t>(lowestIndex, 1), last), last);
    toolkit::machine::LowLevelLibrary& low = st.Tk.Low;
    const toolkit::ScreenScale& scale = st.Plot.Scale;
    const RowHold hold = rowHold(st, *f, yLowerLimit, yUpperLimit);
    toolkit::machine::ShowMouse(low);
    int16_t mx = 0, my = 0, buttons = 0;
    toolkit::machine::GetMouseState(low, mx, my, buttons);
    bool rightSeen = false;  // before any right button a left click confirms
    float rightSeenAt = 0.0f;
    bool wasHeld = false;
    bool shown = false;
    int16_t shownIndex = 0;
    float shownY = 0.0f;
    for (;;) {
        std::string k = st.Rt.console.inkey();
        // Esc and Enter work beside the mouse; other keys are dropped.
        if (k != kEsc && k != kEnter) k.clear();
        if (k.empty()) {
            toolkit::machine::WaitTicks(low, 2);
            toolkit::machine::GetMouseState(low, mx, my, buttons);
            // Each look that finds the right button down sets the time anew, so the cancel window
            // runs from its release.
            if ((buttons & 2) != 0) {
                rightSeen = true;
                rightSeenAt = st.Rt.timer();
            }
            toolkit::machine::GetMouseState(low, mx, my, buttons);
            st.Tk.Mouse.MouseButtons = buttons;
            // Only the left button alone counts; with both down nothing is decided yet. Right last
            // seen at 100.0 and left at 100.1 gives Esc, left at 100.3 gives Enter.
            if (buttons == 1)
                k = !rightSeen || secondsSince(st, rightSeenAt) >= kCancelWindowSeconds ? kEnter : kEsc;
        }
        if (phase == 1) {
            pointerRow = nearestHeld(double(float(my) / scale.ScaleY));
            const bool held = hold.hold(pointerRow);
            // Signals once when the pointer leaves the limits, not at each look while it stays
            // outside.
            if (held && !wasHeld) toolkit::SoundSignal(st.Tk, 1);
            wasHeld = held;
            newY = yOfRow(st, *f, pointerRow);
        } else {
            // The inverse of logicalX, after the pixel has been scaled back.
            const float pointerX = (float(mx) / scale.ScaleX - float(f->FrameLeft)) * f->XDivision /
                                       float(st.Plot.Frame.DivisionWidth) +
                                   f->XMinimum;
            int16_t i = std::min<int16_t>(std::max<int16_t>(lowestIndex, 1), last);
            while (i < last && !(xOf(st, i) > pointerX)) ++i;
            index = i;
        }
        // Prints on the first look and after a change only, as the loop runs on while the mouse
        // rests.
        if (!shown || index != shownIndex || (phase == 1 && newY != shownY)) {
            showReadout(st, index, newY, phase);
            shown = true;
            shownIndex = index;
            shownY = newY;
        }
        // Tested after the position is worked out, so a click takes the value under the pointer at
        // that same look.
        if (!k.empty()) {
            key = k;
            break;
        }
    }
    toolkit::machine::HideMouse(low);
}

// Runs the whole command. With too few pairs it returns before the screen has been changed;
// otherwise the saved text screen comes back at the end, whether values were corrected or not.
void ShowAndCorrectValues(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    toolkit::PlaneDataSet& d = st.data();
    if (d.PairCount < kFewestPairs) {
        toolkit::ShowTooFewDataMessage(tk);
        return;
    }
    int16_t mouse = 0;
    if (tk.Mouse.MouseAvailable == 1) AskMouseChoice(st, 1, mouse);

    std::string key;
    toolkit::ShowInfoWindow(tk, 8, 3, 67, 17, toolkit::MenuSlotColour(tk), 1,
                            "        Einblenden  / Korrigieren der Werte           ", helpText(), key);

    toolkit::ClearDesktopRows(tk, 2, 24);
    // The text screen is saved before the graph replaces it, and RestoreTextScreen at the end
    // relies on that.
    toolkit::SaveTextScreen(tk);
    toolkit::LoadScreenImage(tk, kFromStore, st.Planes.RamDiskDrive, kStoreName);
    CorrectionArrow arrow;
    // Made only once the page is loaded, since it is drawn on that page and puts its corner back.
    if (mouse != 1) arrow = MakeCorrectionArrow(st);

    printAt(st, 1, 70, std::string(10, ' '));
    printAt(st, 2, 70, std::string(10, ' '));
    // The brackets leave columns 64 to 67 free for the index, and the value starts at 71;
    // showReadout prints at just these places.
    printAt(st, 1, 62, "x(    )= ");
    printAt(st, 2, 62, "y(    )= ");
    const PageGeometry geo = geometryOf(st);
    // Has to come before the first prompt, or the prompt would be kept as part of the page.
    const StatusArea status = saveStatusArea(st, geo);

    const auto track = [&](int16_t& index, float& newY, int16_t& row, float lower, float upper, int16_t& shown,
                           std::string& k, int16_t phase) {
        if (mouse == 1) {
            TrackValuesByMouse(st, index, newY, row, lower, upper, shown, 1, k, arrow, phase);
        } else {
            TrackValuesByKeys(st, index, newY, row, lower, upper, shown, 1, k, arrow, phase);
        }
    };

    // Declared outside the loop, so the next choice by keys starts at the pair corrected last.
    int16_t index = 1, row = 0, arrowShown = 0;
    float newY = 0.0f;
    if (const toolkit::PlaneFrame* f = currentFrame(st)) {
        // Esc in either phase ends the command. Corrections already confirmed stay; the one in
        // progress is dropped, as y is written only after phase 1 returns Enter.
        for (;;) {
            showPhaseStatus(st, geo, 0);
            toolkit::SoundSignal(tk, 0);
            track(index, newY, row, f->YMinimum, f->YMaximum, arrowShown, key, 0);
            if (key == kEsc) break;

            const float x = logicalX(st, *f, xOf(st, index));
            row = nearestHeld(double(logicalY(st, *f, yOf(st, index))));
            // Starts from the whole row nearest the stored y. With the steps of 0.5 above, y =
            // 20.2 starts as 20, and Enter without a move assigns 20.
            newY = yOfRow(st, *f, row);
            toolkit::SoundSignal(tk, 0);
            // Gives time to let go of the left button: the mouse tracker reads its state, and one
            // still down would confirm the y at once.
            toolkit::machine::WaitTicks(tk.Low, 9);
            showPhaseStatus(st, geo, 1);
            track(index, newY, row, f->YMinimum, f->YMaximum, arrowShown, key, 1);
            if (key == kEsc) break;

            // The old marker is redrawn while the pair still holds its old y; the one at newY
            // follows after the change.
            toolkit::PlotPointMarker(tk, st.Plot, x, logicalY(st, *f, yOf(st, index)), 1, 1);
            yOf(st, index) = newY;
            st.Planes.UnsavedData = 1;
            toolkit::PlotPointMarker(tk, st.Plot, x, logicalY(st, *f, newY), 0, 1);
            toolkit::machine::WaitTicks(tk.Low, 9);
        }
    }

    // Prompts and read-outs are replaced before SaveScreenImage, so that the stored page carries
    // its own texts and the new markers only.
    st.Rt.graphics.put(0, status.top, status.image, platform::PutAction::Pset);
    relabelPage(st);
    int16_t store = kFromStore;
    toolkit::SaveScreenImage(tk, store, st.Planes.RamDiskDrive, kStoreName);
    toolkit::RestoreTextScreen(tk);
}

}  // namespace measure
