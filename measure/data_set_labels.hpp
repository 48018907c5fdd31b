// The label form of a plane's data set ("Bezeichnungen"): its title,
// date, two further texts, the names and units of x and y, the file name,
// the decimals and the axis bounds.
#pragma once

#include <cstdint>
#include <string>

#include "measure/measure_state.hpp"

namespace measure {

// mode 1 titles the form "  Eingabe der Bezeichnungen  "; any other mode
// "  Korrigieren der Bezeichnungen  " with the plane's label. colour: the
// dialog colour, handed back unchanged. answer: "j" or char(27), how the
// form was left. Works on the current plane; Tab (or a click on the plane
// label) moves it to the next one.
void EditDataSetLabels(MeasureState& st, int16_t& mode, int16_t& colour, std::string& answer);

}  // namespace measure
