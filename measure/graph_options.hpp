// "Graphikoptionen": the point marker of the current plane and, on EGA,
// its drawing and background colour, chosen from lists. The choices go
// into the plane's PlaneStyle; they take effect on the next drawing.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// The marker list first; a marker taken ends the command on CGA and
// Hercules, on EGA the drawing-colour list follows, then the background
// list. The last line of a list ("zurück") goes back to the list before
// it (the marker list's last line, or Esc there, ends the command).
void EditGraphOptions(MeasureState& st);

}  // namespace measure
