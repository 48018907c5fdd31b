// "Tabelle drucken": the value table of the current plane on the printer
// at PrinterPort, and the printer-ready loop it waits in first.
#pragma once

#include <string>

#include "measure/measure_state.hpp"

namespace measure {

// Asks whether the printer is ready, waits for it, then prints the
// header and the pairs of the current plane to LPT PrinterPort in CP437,
// every line ended by CR LF, with no form feed. An Esc (or a right-then-
// left click) after a pair stops the print. The print job ends with the
// table, also when it was stopped. No pairs: the no-data message.
void PrintValueTable(MeasureState& st);

// The answer "n" or Esc returns at once. "j" asks the printer at
// PrinterPort (a port outside 1..3 is never ready; any other answer counts
// as not ready); while it is not ready a message asks to switch it on, and
// each key but Esc asks again. Returns with the answer as it was when the
// printer is ready, or Esc when the user gave up. The first argument is
// not used.
void WaitForPrinter(MeasureState& st, std::string& spare, std::string& answer);

}  // namespace measure
