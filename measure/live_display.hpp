// "Messwert nur als Großanzeige": the readings of all planes in block
// digits, one plane after the other, until Esc.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// Reads the planes in turn (each becomes the current plane while it is
// read) and draws each reading in its cell of the large display; Esc
// ends it, and rows 2..25 are repainted. The serial ports stay open.
// A plane on the instrument that answers for all planes (device type 69,
// channel 17) shows its reading in the cell of the plane the answer
// names, whose number stands at row 1, column 1.
void ShowLiveValueLarge(MeasureState& st);

}  // namespace measure
