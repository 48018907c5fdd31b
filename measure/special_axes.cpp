/*
 * Sets the x and y window of the current plane by hand and draws the graph frame with it. AxesForm
 * starts from the range of the data or, with a mouse and once axes have been defined, from a
 * rectangle that Zoom lets the user pull up on stored page 1. The window exists twice, as numbers
 * in the plane's frame and as plane texts 17 to 22: computeTexts goes from numbers to texts,
 * takeWindow goes back. Leaving with Esc sets the mode to 9, and finish then draws nothing.
 * Otherwise the drawing is stored as page 1, where the next zoom finds it.
 */
#include "measure/special_axes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "measure/plane_frames.hpp"
#include "measure/value_correction.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/windows.hpp"

namespace measure {

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
// The arrow keys arrive as the second byte of the PC's extended key codes, and those bytes are the
// letters H, P, K and M. The zoom loop tells them from typed capitals by extended == 1.
const std::string kUp = "H";
const std::string kDown = "P";
const std::string kLeft = "K";
const std::string kRight = "M";
const std::string kFieldExits = kEsc + kEnter + kUp + kDown;

constexpr int16_t kTextWidth = 12;
constexpr int16_t kQuestionColumn = 33;
constexpr int16_t kQuestionRow = 23;

// The text screen shows one code page 437 byte per cell. An umlaut or frame character left in
// UTF-8 would take several cells and shift the rest of its line.
std::string cp(std::string_view utf8) { return platform::utf8ToCp437(utf8); }

void print(toolkit::ToolkitState& tk, int col, int row, const std::string& text, int attribute) {
    toolkit::machine::FastPrint(tk.Low, int16_t(col), int16_t(row), text, int16_t(attribute));
}

// A field of the form: the plane text it shows, where, and its label.
struct Field {
    int16_t number;
    int16_t text;
    int16_t row;
    int16_t column;
    const char* label;
    bool editable;
};
// The rows stand in screen order, which neighbour follows; the numbers themselves leave out 3 and
// 9. The two division fields are not editable, because computeTexts derives them from the bounds.
constexpr std::array<Field, 12> kFields = {{
    {1, 11, 8, 44, "Allgemeine Bezeichnung  : ", true},
    {2, 12, 9, 44, "Datum                   : ", true},
    {4, 1, 11, 44, "Bezeichnung x-Wert      : ", true},
    {5, 2, 12, 44, "Einheit                 : ", true},
    {6, 17, 13, 44, "Kleinster x-Wert        : ", true},
    {7, 18, 14, 44, "Größter x-Wert          : ", true},
    {8, 21, 15, 29, "x-Skalent.: ", false},
    {10, 3, 17, 44, "Bezeichnung y-Wert      : ", true},
    {11, 4, 18, 44, "Einheit                 : ", true},
    {12, 19, 19, 44, "Kleinster y-Wert        : ", true},
    {13, 20, 20, 44, "Größter y-Wert          : ", true},
    {14, 22, 21, 29, "y-Skalent.: ", false},
}};
// The fields that show the window's numbers.
constexpr std::array<int16_t, 6> kNumberFields = {6, 7, 8, 12, 13, 14};

const Field& field(int16_t number) {
    for (const Field& f : kFields)
        if (f.number == number) return f;
    return kFields[0];
}

// The editable field after (step +1) or before (step -1) the one given;
// 0 after the last. Before the first comes the last.
int16_t neighbour(int16_t number, int step) {
    // Works on table positions, not on field numbers. From field 7 a step of +1 passes field 8,
    // which is not editable, and gives 10; from 13 it passes 14, runs off the end and gives 0.
    // From field 1 a step of -1 wraps to 14, passes it and gives 13.
    int at = 0;
    for (int k = 0; k < int(kFields.size()); ++k)
        if (kFields[std::size_t(k)].number == number) at = k;
    for (;;) {
        at += step;
        if (at >= int(kFields.size())) return 0;
        if (at < 0) at = int(kFields.size()) - 1;
        if (kFields[std::size_t(at)].editable) return kFields[std::size_t(at)].number;
    }
}

// The number of a text as a single, held well inside the single range so
// that a window's width stays finite.
float textValue(const std::string& text) {
    // Bounds at the two opposite limits are 2e37 apart, still well below the largest single of
    // about 3.4e38.
    constexpr double kLimit = 1e37;
    return float(std::clamp(platform::val(text), -kLimit, kLimit));
}

// Seconds from then to now on the clock of the day, across midnight.
float secondsSince(float then, float now) {
    // fmod keeps the sign of the difference, so midnight shows as a negative value: from 86398 to
    // 1 is -86397, and adding a day makes it 3 seconds.
    float d = std::fmod(now - then, 86400.0f);
    if (d < 0.0f) d += 86400.0f;
    return d;
}

toolkit::PlaneFrame& frameOf(MeasureState& st, int plane) { return st.Plot.Frame.Planes[std::size_t(plane)]; }

bool hasFrame(MeasureState& st, int plane) {
    return plane >= 1 && plane <= st.limits().PlaneCount && std::size_t(plane) < st.Plot.Frame.Planes.size();
}

// The wide frame's geometry on the planes given.
void setWideGeometry(MeasureState& st, std::initializer_list<int> planes) {
    for (int p : planes) {
        if (!hasFrame(st, p)) continue;
        frameOf(st, p).FrameLeft = 110;
        frameOf(st, p).FrameBottom = 170;
    }
    // These two sizes are shared by all planes. With the ten divisions of computeTexts the frame
    // is 10 x 50 = 500 wide and 10 x 15 = 150 high, so before scaling it runs from 110 to 610 and
    // from 170 up to 20.
    st.Plot.Frame.DivisionWidth = 50;
    st.Plot.Frame.DivisionHeight = 15.0f;
}

// ---- the zoom ----------------------------------------------------------------------------

struct Box {
    int left, top, right, bottom;
    friend bool operator==(const Box&, const Box&) = default;
};

// Moves a rectangle over the stored graph page and turns its edges into axis values. While the
// loop runs, box_ is the rectangle on the screen and under_ holds the pixels beneath it, so box_
// may change only between erase and draw.
class Zoom {
public:
    explicit Zoom(MeasureState& st) : st_(st), tk_(st.Tk), g_(st.Rt.graphics) {}

    void run(float& yMinimum, float& yMaximum, float& xMinimum, float& xMaximum) {
        const int plane = st_.plane();
        setWideGeometry(st_, {1, plane});
        // The text screen has to be saved before the loaded page takes its place.
        toolkit::SaveTextScreen(tk_);
        toolkit::LoadScreenImage(tk_, 1, st_.Planes.RamDiskDrive, " ");

        const toolkit::PlaneFrame& f = frameOf(st_, plane);
        minLeft_ = platform::cint(double(float(f.FrameLeft) * st_.Plot.Scale.ScaleX));
        maxBottom_ = st_.Plot.Limits.TextAreaHeight;
        maxRight_ = st_.Plot.Limits.RightClamp;
        box_ = held({300, 150, 400, 200});
        draw();

        std::optional<float> leftNoted, rightNoted;
        for (;;) {
            std::string key;
            int16_t extended = 0;
            toolkit::ReadKeyCode(tk_, key, extended);
            int16_t mx = 0, my = 0, buttons = 0;
            toolkit::machine::GetMouseState(tk_.Low, mx, my, buttons);

            Box wanted = box_;
            // A button held drags its corner for 5 s from the moment the
            // pointer was put onto it; then the pointer goes back to the
            // corner once and a new drag begins.
            const auto drag = [&](std::optional<float>& noted, int& x, int& y) {
                // The first pass with the button down only puts the pointer onto the corner and
                // notes the time. mx and my were read before that move, so they are not used until
                // the next pass; otherwise the corner would jump to where the pointer happened to
                // be.
                const float now = st_.Rt.timer();
                if (noted && secondsSince(*noted, now) < 5.0f) {
                    x = mx;
                    y = my;
                } else {
                    noted = now;
                    toolkit::machine::MoveMouseTo(tk_.Low, int16_t(x), int16_t(y));
                }
            };
            if ((buttons & 1) != 0) drag(leftNoted, wanted.left, wanted.top);
            if ((buttons & 2) != 0) drag(rightNoted, wanted.right, wanted.bottom);
            // Each arrow key pushes the edge on its own side 5 pixels outwards, so the keys
            // enlarge the rectangle; making it smaller takes the mouse.
            if (extended == 1) {
                if (key == kLeft) wanted.left -= 5;
                if (key == kUp) wanted.top -= 5;
                if (key == kDown) wanted.bottom += 5;
                if (key == kRight) wanted.right += 5;
            } else if (key == kEnter) {
                break;
            }
            const Box next = limited(wanted);
            if (next == box_) continue;
            // erase puts the saved pixels back at the corners of box_, so it has to run before
            // box_ takes the new rectangle.
            erase();
            box_ = next;
            draw();
        }

        const float sx = st_.Plot.Scale.ScaleX, sy = st_.Plot.Scale.ScaleY;
        const float dw = float(st_.Plot.Frame.DivisionWidth), dh = st_.Plot.Frame.DivisionHeight;
        // Goes from the screen pixel to frame units, then to divisions, then to the axis value.
        // With a scale of 1, pixel 360 lies 360 - 110 = 250 units into the frame, which is 5
        // divisions of 50; with XDivision 2 and XMinimum 0 that gives 10. toY counts upwards from
        // FrameBottom, because pixel rows grow downwards.
        const auto toX = [&](int px) {
            return float(platform::cint(double(float(px) / sx)) - f.FrameLeft) * f.XDivision / dw + f.XMinimum;
        };
        const auto toY = [&](int py) {
            return float(f.FrameBottom - platform::cint(double(float(py) / sy))) * f.YDivision / dh + f.YMinimum;
        };
        // All four values are worked out before any result is written, so a caller may even pass
        // the frame's own fields, which toX and toY read.
        float x1 = toX(box_.left), x2 = toX(box_.right), y1 = toY(box_.bottom), y2 = toY(box_.top);
        // Two different pixels can round to the same frame unit, which would leave a window of no
        // width.
        if (x1 == x2) x2 += 1.0f;
        if (y1 == y2) y2 += 1.0f;
        xMinimum = x1;
        xMaximum = x2;
        yMinimum = y1;
        yMaximum = y2;

        // The page goes back into the store as it was shown.
        erase();
        int16_t store = 1;
        toolkit::SaveScreenImage(tk_, store, st_.Planes.RamDiskDrive, " ");
        toolkit::RestoreTextScreen(tk_);
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    platform::Graphics& g_;
    int minLeft_ = 0, maxBottom_ = 0, maxRight_ = 0;
    Box box_{};
    // What lay under the top, right, bottom and left edge.
    std::array<platform::Graphics::Image, 4> under_{};

    // The wanted rectangle inside the bounds; an edge that would pass the
    // opposite one keeps its place.
    Box limited(Box b) const {
        b = held(b);
        if (b.left >= box_.right) b.left = box_.left;
        if (b.right <= box_.left) b.right = box_.right;
        if (b.top >= box_.bottom) b.top = box_.top;
        if (b.bottom <= box_.top) b.bottom = box_.bottom;
        // Both corners can move in one pass and each still pass its own test. In a box from 300 to
        // 400, a wanted left of 380 and right of 320 are each allowed against the old edges but
        // cross each other, so both go back.
        if (b.left >= b.right) {
            b.left = box_.left;
            b.right = box_.right;
        }
        if (b.top >= b.bottom) {
            b.top = box_.top;
            b.bottom = box_.bottom;
        }
        return b;
    }
    // The rectangle inside the bounds (the start rectangle too).
    Box held(Box b) const {
        b.left = std::max(b.left, minLeft_);
        b.top = std::max(b.top, 4);
        b.bottom = std::min(b.bottom, maxBottom_);
        b.right = std::min(b.right, maxRight_);
        return b;
    }

    void draw() {
        const Box& b = box_;
        const std::array<std::array<int, 4>, 4> edges = {{
            {b.left, b.top, b.right, b.top},
            {b.right, b.top, b.right, b.bottom},
            {b.left, b.bottom, b.right, b.bottom},
            {b.left, b.top, b.left, b.bottom},
        }};
        // Each edge is saved just before it is drawn, so a later edge also saves the corner pixels
        // of the lines drawn before it.
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const auto& e = edges[k];
            under_[k] = g_.get(e[0], e[1], e[2], e[3]);
            g_.line(e[0], e[1], e[2], e[3], -1);
        }
    }
    void erase() {
        const Box& b = box_;
        const std::array<std::array<int, 2>, 4> corners = {{
            {b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.left, b.top}}};
        // Runs backwards for that reason: at the top right corner the right edge first puts back a
        // pixel of the top line, then the top edge puts back the page's own pixel. Going forwards
        // would leave dots at the corners.
        for (std::size_t k = under_.size(); k-- > 0;)
            g_.put(corners[k][0], corners[k][1], under_[k], platform::PutAction::Pset);
    }
};

// ---- the form ------------------------------------------------------------------------------

class AxesForm {
public:
    AxesForm(MeasureState& st, int16_t& mode)
        : st_(st), tk_(st.Tk), mode_(mode), plane_(st.plane()), data_(st.data()),
          mouse_(st.Tk.Mouse.MouseAvailable == 1) {}

    void run() {
        // startWindow takes the smallest and largest of pairs 1 to PairCount and reads through the
        // iterators it gets, so at least one pair must exist.
        if (data_.PairCount < 1 || !hasFrame(st_, plane_)) {
            toolkit::ShowNoDataMessage(tk_);
            return;
        }
        startWindow();
        computeTexts();
        drawForm();
        edit();
        finish();
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    int16_t& mode_;
    const int plane_;
    toolkit::PlaneDataSet& data_;
    const bool mouse_;

    toolkit::PlaneFrame& frame() { return frameOf(st_, plane_); }
    std::string& text(int16_t k) { return data_.PlaneTexts[std::size_t(k)]; }
    // The high four bits of a text attribute are the background, so colour 3 gives 48: black on
    // colour 3. showValue passes the colour itself, which puts the values in that colour on black,
    // and + 15 makes the key hints bright white.
    int16_t paper() const { return int16_t(16 * toolkit::MenuSlotColour(tk_)); }

    void startWindow() {
        int16_t zoom = 0;
        if (st_.Plot.Frame.SpecialAxesDefined != 0 && mouse_) AskMouseChoice(st_, 0, zoom);
        toolkit::PlaneFrame& f = frame();
        if (zoom == 1) {
            float yMin = 0, yMax = 0, xMin = 0, xMax = 0;
            SelectZoomRectangle(st_, yMin, yMax, xMin, xMax);
            f.XMinimum = xMin;
            f.XMaximum = xMax;
            f.YMinimum = yMin;
            f.YMaximum = yMax;
            return;
        }
        toolkit::ClearDesktopRows(tk_, 2, 25);
        setWideGeometry(st_, {1, 2, plane_});
        for (int16_t k = 17; k <= 22; ++k) text(k) = toolkit::PadRight("-", kTextWidth);
        const auto first = data_.XValues.begin() + 1, last = first + data_.PairCount;
        const auto [xLow, xHigh] = std::minmax_element(first, last);
        const auto ys = data_.YValues.begin() + 1;
        const auto [yLow, yHigh] = std::minmax_element(ys, ys + data_.PairCount);
        f.XMinimum = *xLow;
        f.XMaximum = *xHigh;
        f.YMinimum = *yLow;
        f.YMaximum = *yHigh;
        // Data with a single value would give a window of no width and divisions of 0, so 5..5
        // becomes 5..6.
        if (f.XMinimum == f.XMaximum) f.XMaximum += 1.0f;
        if (f.YMinimum == f.YMaximum) f.YMaximum += 1.0f;
    }

    // FormatNumber takes its input from tk_.Numbers and leaves its result there, so every call
    // overwrites these shared fields.
    std::string formatted(float value, int16_t decimals) {
        tk_.Numbers.FormatDecimals = decimals;
        tk_.Numbers.FormatValue = value;
        toolkit::FormatNumber(tk_);
        return toolkit::PadRight(tk_.Numbers.FormattedNumber, kTextWidth);
    }

    // Ten divisions an axis, and the number texts of the window.
    void computeTexts() {
        toolkit::PlaneFrame& f = frame();
        f.XDivision = (f.XMaximum - f.XMinimum) / 10.0f;
        f.YDivision = (f.YMaximum - f.YMinimum) / 10.0f;
        text(17) = formatted(f.XMinimum, data_.XDecimals);
        text(18) = formatted(f.XMaximum, data_.XDecimals);
        // A tenth of the range can need one more decimal than the bounds: 0.0 to 2.5 has divisions
        // of 0.25.
        text(21) = formatted(f.XDivision, int16_t(data_.XDecimals + 1));
        text(19) = formatted(f.YMinimum, data_.YDecimals);
        text(20) = formatted(f.YMaximum, data_.YDecimals);
        text(22) = formatted(f.YDivision, int16_t(data_.YDecimals + 1));
    }

    void showValue(const Field& f) {
        print(tk_, f.column, f.row, toolkit::PadRight(text(f.text), kTextWidth), toolkit::MenuSlotColour(tk_));
    }

    void drawForm() {
        const int16_t p = paper();
        toolkit::DrawFrame(tk_, 16, 2, 42, 23, p, 2);
        // The divider is 1 + 40 + 1 = 42 characters and covers columns 16 to 57, which keeps the
        // value fields at columns 44 to 55 inside the frame.
        tk_.Messages.DialogStrings[2] = cp("╟") + std::string(40, char(196)) + cp("╢");
        for (int row : {4, 7, 10, 16, 22}) print(tk_, 16, row, tk_.Messages.DialogStrings[2], p);
        print(tk_, 21, 3, " Individuelle graphische Ausgabe ", p);
        print(tk_, 18, 5, cp("Scrollen:  [") + char(24) + char(25) + cp("]     Ändern: [Enter]"), p + 15);
        print(tk_, 18, 6, cp("    Ende der Änderung      [ESC]"), p + 15);
        for (const Field& f : kFields) {
            print(tk_, 18, f.row, cp(f.label), p);
            showValue(f);
        }
        print(tk_, 18, kQuestionRow, "Eingaben OK?", p);
    }

    // After a field: the window from its number texts, a window of no
    // width made one unit wide (with the buzz), and its numbers anew.
    void takeWindow() {
        // Runs after each field, the names and units too, so the frame holds what the number texts
        // say. computeTexts then writes the texts anew, which also brings the two divisions up to
        // date.
        toolkit::PlaneFrame& f = frame();
        f.XMinimum = textValue(text(17));
        f.XMaximum = textValue(text(18));
        f.YMinimum = textValue(text(19));
        f.YMaximum = textValue(text(20));
        if (f.XMinimum == f.XMaximum) {
            toolkit::SoundSignal(tk_, 1);
            f.XMaximum += 1.0f;
        }
        if (f.YMinimum == f.YMaximum) {
            toolkit::SoundSignal(tk_, 1);
            f.YMaximum += 1.0f;
        }
        computeTexts();
        for (int16_t n : kNumberFields) showValue(field(n));
    }

    // The question, and the fields whenever it is answered "n".
    void edit() {
        std::string key = mouse_ ? "n" : "";
        for (;;) {
            toolkit::AskYesNoEscape(tk_, kQuestionColumn, kQuestionRow, key);
            if (key == "j") {
                st_.Plot.Frame.SpecialAxesDefined = 1;
                return;
            }
            if (key == kEsc) {
                // Esc at the question still marks the axes as defined, so the mouse choice is
                // offered next time. Esc inside a field returns through editFields and leaves that
                // flag as it was.
                mode_ = 9;
                st_.Plot.Frame.SpecialAxesDefined = 1;
                return;
            }
            if (!editFields(key)) return;
        }
    }

    // Field editing from field 1. false: left with Esc (mode 9); true:
    // back to the question with key as its preset answer.
    bool editFields(std::string& key) {
        int16_t n = 1;
        for (;;) {
            const Field& f = field(n);
            // Edited as a copy, so Esc drops what was typed in this field. Fields left earlier
            // have already been taken into the texts and the window.
            std::string typed = text(f.text);
            std::string exit;
            toolkit::EditField(tk_, typed, f.column, f.row, kTextWidth, tk_.Input.AllowedInputChars, kFieldExits, exit);
            if (exit == kEsc) {
                mode_ = 9;
                return false;
            }
            text(f.text) = toolkit::PadRight(typed, kTextWidth);
            showValue(f);
            takeWindow();

            const int16_t row = tk_.Mouse.MouseRow, col = tk_.Mouse.MouseColumn;
            // A click ends the field like Enter but with a mouse row set. On the question row,
            // columns 33 to 40 preset "j" and 49 to 56 preset Esc; on the row of an editable field
            // it goes there, whatever the column. A click elsewhere counts as a plain Enter and
            // moves to the next field.
            if (mouse_ && exit == kEnter && row != 0) {
                if (row == kQuestionRow && col >= 33 && col <= 40) {
                    key = "j";
                    return true;
                }
                if (row == kQuestionRow && col >= 49 && col <= 56) {
                    key = kEsc;
                    return true;
                }
                bool onField = false;
                for (const Field& g : kFields)
                    if (g.editable && g.row == row) {
                        n = g.number;
                        onField = true;
                    }
                if (onField) continue;
            }
            n = neighbour(n, exit == kUp ? -1 : 1);
            if (n == 0) {
                key = mouse_ ? "n" : "";
                return true;
            }
        }
    }

    void finish() {
        toolkit::ClearDesktopRows(tk_, 2, 24);
        if (mode_ == 9) return;
        st_.Plot.Frame.SpecialAxesActive = 1;
        toolkit::SaveTextScreen(tk_);
        DrawFullFrame(st_, 1);
        toolkit::GraphPageStore& pages = st_.Planes.Pages;
        pages.ScratchText = " S.:" + platform::numberText(pages.CurrentGraphPage);
        pages.PrintRow = 1;
        pages.PrintColumn = 74;
        toolkit::ShowPageLabel(tk_);
        int16_t store = 1;
        toolkit::SaveScreenImage(tk_, store, st_.Planes.RamDiskDrive, " ");
        // Only mode 1 waits for a key and brings the text screen back. With other modes the graph
        // stays on the screen, and the text screen saved above remains for the caller to restore.
        if (mode_ == 1) {
            toolkit::WaitAnyKey(tk_);
            toolkit::RestoreTextScreen(tk_);
        }
    }
};

}  // namespace

// mode comes back as 9 after Esc and is otherwise unchanged, also when there is no data and the
// form never opens.
void EditSpecialAxes(MeasureState& st, int16_t& mode) { AxesForm(st, mode).run(); }

void SelectZoomRectangle(MeasureState& st, float& yMinimum, float& yMaximum, float& xMinimum, float& xMaximum) {
    // Without a frame for the current plane the four arguments keep the values they had.
    if (!hasFrame(st, st.plane())) return;
    Zoom(st).run(yMinimum, yMaximum, xMinimum, xMaximum);
}

}  // namespace measure
