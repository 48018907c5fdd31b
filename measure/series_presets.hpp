// The presets of a measurement series ("Voreinstellung für Meßreihe"):
// the kind of display, what drives the x value (time, volume or
// wavelength; space bar or motor), the intervals and the extent of the x
// axis. Accepting the form writes the x texts of every plane and goes on
// to the label form of the plane that was current before.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// Works on plane 1 while it runs; the current plane is the same
// afterwards. Esc in a list or at the question ends it with what was set
// so far.
void EditSeriesPresets(MeasureState& st);

}  // namespace measure
