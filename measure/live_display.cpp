/*
 * Goes round the planes without end: each is made current and measured, and its number is drawn
 * into a screen set up once beforehand. The plane is read back after the measurement, which can
 * change it, because DrawLargeNumber formats by the current plane. Esc leaves the loop, and the
 * plane kept at the start is put back.
 */
#include "measure/live_display.hpp"

#include <string>

#include "measure/large_digits.hpp"
#include "measure/plane_reading.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

// The origin of a plane's cell: rows 10 and 18, columns 0 and 40.
int16_t cellRow(int16_t plane) { return plane <= 2 ? 10 : 18; }
int16_t cellColumn(int16_t plane) { return plane % 2 == 1 ? 0 : 40; }

bool answersForAllPlanes(const toolkit::PlaneOptions& o) { return o.DeviceType == 69 && o.Channel == 17; }

}  // namespace

void ShowLiveValueLarge(MeasureState& st) {
    platform::Console& con = st.Rt.console;
    const int16_t dialog = st.uiColour(st.menuSlot());
    const int16_t kept = st.plane();  // the menu's plane comes back at the end
    DrawLargeDisplayScreen(st, 1);
    con.color(dialog, 0);
    con.locate(9, 24);
    con.print("╡"_cp);
    con.color(15, 0);
    con.print(" Ende mit [ESC]  ");
    con.color(dialog, 0);
    con.print("╞"_cp);
    con.locate(9, 23);
    con.print("╞"_cp);

    const int16_t planes = st.limits().PlaneCount;
    std::string key;
    // Wraps after the last plane: with 4 planes p runs 1, 2, 3, 4, 1.
    for (int16_t p = 1;; p = int16_t(p % planes + 1)) {
        st.limits().CurrentPlane = p;
        const bool named = answersForAllPlanes(st.options(p));
        int16_t row = int16_t(cellRow(p) - 1);
        int16_t column = int16_t(cellColumn(p) + 2);
        int16_t error = 0, request = 0, target = 0, stepFlag = 0, spare = 0;
        MeasurePlaneValue(st, column, row, error, request, target, stepFlag, spare);
        const int16_t shown = st.plane();
        if (named) {
            con.locate(1, 1);
            con.print(platform::numberText(shown));
        }
        DrawLargeNumber(st, cellRow(shown), cellColumn(shown), 0);
        toolkit::ReadKeyOrClick(st.Tk, key);
        // Tested once per plane, after its reading is drawn, so Esc takes effect when the
        // measurement under way has finished.
        if (key == std::string(1, char(27))) break;
    }
    st.limits().CurrentPlane = kept;
    toolkit::ClearDesktopRows(st.Tk, 2, 25);
}

}  // namespace measure
