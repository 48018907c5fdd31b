/*
 * Pages through the stored pairs, drawing y values in the planes' cells and the x value above
 * them. The entry function finds the largest pair count, fixes the x kind once, draws the static
 * screen and then redraws for each step. Plane, reading, x kind and number format travel through
 * shared state, so the x kind must be set before the screen and before the first pair, whose
 * drawing moves the current plane.
 */
#include "measure/stored_values_large.hpp"

#include <algorithm>
#include <string>

#include "measure/large_digits.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
// An arrow key is a zero byte and a scan code; the zero is built separately because a plain
// literal would end at it.
const std::string kUp = std::string(1, '\0') + "H";
const std::string kDown = std::string(1, '\0') + "P";

constexpr int16_t kWhite = 15;
constexpr int16_t kGrey = 7;

constexpr int16_t kTime = 1;
constexpr int16_t kVolume = 2;
constexpr int16_t kMotorStep = 3;
constexpr int16_t kTitrationDegree = 4;

// The origin of a plane's cell, as the large-display screen labels it.
int16_t cellRow(int plane) { return plane <= 2 ? 10 : 18; }
int16_t cellColumn(int plane) { return plane % 2 == 1 ? 0 : 40; }

void setXKind(MeasureState& st) {
    const auto& texts = st.data().PlaneTexts;
    const std::string& unit = texts[2];
    toolkit::SeriesPresets& presets = st.Planes.Presets;
    presets.XMode = unit.find("ml") != std::string::npos ? kVolume : kTime;
    presets.XQuantity = unit.find("nm") != std::string::npos ? 1 : 0;
    // Tested last so that the name wins over whatever mode the unit gave.
    if (toolkit::StripBlanks(texts[1]) == "Titrationsg.") presets.XMode = kTitrationDegree;
}

void drawScreen(MeasureState& st) {
    platform::Console& con = st.Rt.console;
    DrawLargeDisplayScreen(st, 0);
    con.locate(9, 2);
    con.print("             │        ╞"_cp);
    con.locate(9, 50);
    con.print("╡                       ╞"_cp);
    con.color(kWhite, 0);
    con.locate(9, 4);
    con.print("Wertepaar:");
    con.locate(9, 51);
    con.print(std::string(" Tasten: [") + char(24) + "] [" + char(25) + "] [Esc] ");
    con.color(kGrey, 0);
    // The decimal point is a block drawn once here, since its place depends only on the x kind;
    // drawX leaves the gap for it.
    const int16_t xMode = st.Planes.Presets.XMode;
    if (xMode == kVolume) {
        con.locate(8, 38);
        con.print("████"_cp);
    } else if (xMode == kTitrationDegree) {
        con.locate(8, 17);
        con.print("████"_cp);
    }
    con.color(toolkit::MenuSlotColour(st.Tk), 0);
}

int16_t bigGlyphOf(char c) {
    if (c >= '0' && c <= '9') return int16_t(c - '0' + 1);
    if (c == '-') return kGlyphMinus;
    return kGlyphBlank;
}

// The x value in big digits on row 2: four places 11 columns apart from
// column 16; the decimal point of a volume (and of a titration degree)
// takes only 4 columns and is not drawn.
void drawX(MeasureState& st, float x) {
    const int16_t xMode = st.Planes.Presets.XMode;
    toolkit::NumberFormatSlots& number = st.Tk.Numbers;
    number.FormatDecimals = xMode == kTitrationDegree ? 4 : xMode == kTime ? 1 : 2;
    number.FormatValue = x;
    toolkit::FormatNumber(st.Tk);
    // From a result "   12.34" a volume keeps "  12.3": positions 3, 4 and 6 draw 1, 2 and 3 at
    // columns 16, 27 and 45, while position 5 is the point.
    const std::string text = number.FormattedNumber.substr(xMode == kTime ? 0 : 1, 6);
    int16_t column = 5;
    for (int position = 3; position <= 6; ++position) {
        column = int16_t(column + 11);
        const bool point = ((xMode == kVolume || xMode == kMotorStep) && position == 5) ||
                           (xMode == kTitrationDegree && position == 3);
        if (point) {
            column = int16_t(column - 4);
            continue;
        }
        DrawBigGlyph(st, bigGlyphOf(text[std::size_t(position - 1)]), 2, column);
    }
}

void showPair(MeasureState& st, int16_t i) {
    platform::Console& con = st.Rt.console;
    con.color(kWhite, 0);
    con.locate(9, 18);
    const std::string n = std::to_string(i);
    con.print(std::string(n.size() < 4 ? 4 - n.size() : 0, ' ') + n);
    const int planes = st.limits().PlaneCount;
    for (int p = 1; p <= planes; ++p) {
        if (st.data(p).PairCount < i) continue;
        st.limits().CurrentPlane = int16_t(p);
        st.Measurement.CurrentReading = st.data(p).YValues[std::size_t(i)];
        DrawLargeNumber(st, cellRow(p), cellColumn(p), 0);
    }
    // Since i never exceeds the largest count, the loop has left a plane current that holds pair
    // i. With counts 5 and 3, pair 4 takes its x from plane 1, pair 3 from plane 2.
    drawX(st, st.data().XValues[std::size_t(i)]);
    con.color(toolkit::MenuSlotColour(st.Tk), 0);
}

// A left click (Enter) on the key labels of row 9.
std::string keyOfClick(MeasureState& st) {
    int16_t x = 0, y = 0, buttons = 0;
    toolkit::machine::GetMouseState(st.Tk.Low, x, y, buttons);
    const int cellHeight = st.Tk.Mouse.MouseCellHeight > 0 ? st.Tk.Mouse.MouseCellHeight : 8;
    const int row = y / cellHeight + 1;
    const int column = x / 8 + 1;
    if (row != 9) return "";
    // The ranges follow from the label text drawScreen prints from column 51, whose first bracket
    // falls on column 60; change both together.
    if (column >= 60 && column <= 62) return kDown;
    if (column >= 64 && column <= 66) return kUp;
    if (column >= 68 && column <= 72) return kEsc;
    return "";
}

}  // namespace

void ShowStoredValuesLarge(MeasureState& st) {
    const int planes = st.limits().PlaneCount;
    int16_t last = 0;
    for (int p = 1; p <= planes; ++p) last = std::max(last, st.data(p).PairCount);
    if (last <= 0) {
        toolkit::ShowNoDataMessage(st.Tk);
        return;
    }

    toolkit::machine::ShowMouse(st.Tk.Low);
    st.Rt.console.color(st.uiColour(3), 0);
    setXKind(st);
    drawScreen(st);
    int16_t i = 1;
    showPair(st, i);
    std::string key;
    for (;;) {
        toolkit::ReadKeyOrClick(st.Tk, key);
        // A click arrives as Enter, so a typed Enter is also judged by the pointer's position; off
        // the labels it becomes an empty key and is ignored.
        if (key == kEnter) key = keyOfClick(st);
        if (key == kEsc) break;
        if (key != kUp && key != kDown) continue;
        // The clamp needs last to be at least 1, which the early return ensures; at either end the
        // same pair is drawn again.
        i = std::clamp<int16_t>(int16_t(key == kDown ? i + 1 : i - 1), 1, last);
        showPair(st, i);
    }
    toolkit::ClearDesktopRows(st.Tk, 2, 25);
    toolkit::machine::HideMouse(st.Tk.Low);
}

}  // namespace measure
