// The version box of the help menu: the program's version and the date
// of this edition, until a key.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

void ShowVersionBox(MeasureState& st);

}  // namespace measure
