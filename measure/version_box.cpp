/*
 * Saves a part of the screen, draws the version and the edition date in a frame over it, waits for
 * a key and puts the saved part back.
 */
#include "measure/version_box.hpp"

#include <string>

#include "toolkit/input.hpp"
#include "toolkit/windows.hpp"

namespace measure {

void ShowVersionBox(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    platform::Console& con = st.Rt.console;
    const int16_t colour = toolkit::PaletteColour(tk, 3);
    toolkit::SaveWindow(tk, 6, 6, 73, 11);
    toolkit::DrawFrame(tk, 6, 7, 70, 7, int16_t(colour * 16), 1);
    con.color(colour, 0);
    // Row comes before column here. Both labels are 47 characters long, so their colons line up in
    // column 54.
    toolkit::LocateAndPrint(tk, 9, 8, " Sie benutzen das Programm ZAVOLEK IV- Version:");
    toolkit::LocateAndPrint(tk, 11, 8, " Diese Bearbeitung stammt vom                 :");
    con.color(0, colour);
    toolkit::LocateAndPrint(tk, 9, 58, "  5.00");
    toolkit::LocateAndPrint(tk, 11, 58, "15.02.1995");
    con.color(colour, 0);
    std::string key;
    int16_t extended = 0;
    toolkit::WaitForKey(tk, key, extended);
    toolkit::RestoreWindow(tk, 6, 6, 73, 11);
}

}  // namespace measure
