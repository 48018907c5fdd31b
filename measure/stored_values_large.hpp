// "Werte in Großanzeige": the stored pairs one after the other, the y
// values of every plane in block digits in its cell of the large display
// and the x value in big digits in the top box.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// Sets the x kind of the series presets from the current plane's x name
// and unit (time; volume for a unit with "ml"; wavelength for one with
// "nm"; titration degree), then shows pair 1. Up and Down (or a click on
// the key labels of row 9) step through the pairs, 1 up to the largest
// pair count of the planes; a plane with fewer pairs keeps what it showed
// last. Esc ends. CurrentPlane is then the plane drawn last. No plane with
// pairs: the no-data message.
void ShowStoredValuesLarge(MeasureState& st);

}  // namespace measure
