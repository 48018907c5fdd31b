// The value table of the current plane ("Anzeigen/Korrigieren"): the
// pairs in a list, and for the chosen pair: correct it, delete it, insert
// a pair before or after it, delete from the start up to it or from it to
// the end, or delete every second pair. And the loading and saving of the
// data files of all planes, one dialog after the other.
#pragma once

#include <cstdint>

#include "measure/measure_state.hpp"

namespace measure {

void EditValueTable(MeasureState& st);

// mode 1: the load dialog for each plane in turn; 2: the save dialog.
// Warns when the planes then hold different numbers of pairs.
void LoadOrSaveAllPlanes(MeasureState& st, int16_t& mode);

}  // namespace measure
