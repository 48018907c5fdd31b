// The display instruments read digit by digit through a port: the two
// BCD displays, and the three-digit displays multiplexed onto a printer
// port with their two readers (which the pH program uses too).
#pragma once

#include <cstdint>

#include "converter/converter_call.hpp"

namespace toolkit::machine {
struct LowLevelLibrary;
}

namespace converter {

// The 4 1/2-digit display on the plane's port (7) and the 5-digit display
// with sign on the parallel interface at 300h (8), dispatching on the
// device type. A reading gives up 5 s after its start, also while a digit
// strobe stands still.
void ReadBcdDisplay(ConverterCall& call);

// The three-digit displays: on the plane's printer port (5, 6, 30; 6 and
// 30 with the display's correction) or on the last printer port (19).
// The reader's code becomes the value or a status text.
void ReadDisplayReaderBranch(ConverterCall& call);

// The three-digit display on a printer port the caller names: one of the
// first three entries of the BIOS printer table (never 0). raw gets the
// reading -99..999 or a status code (32767 no port, 32766 / 32764 / 32765
// no signal on the hundreds / ones / tens digit, 32763 overflow, 32762
// underflow).
void ReadMultiplexedDisplay(toolkit::machine::LowLevelLibrary& lib, int16_t& port, int16_t& raw);

// The same on the last printer port the BIOS knows (LPT3 down to LPT1;
// the word after them is the programs' colour marker).
void ReadMultiplexedDisplayAuto(toolkit::machine::LowLevelLibrary& lib, int16_t& raw);

// True when the named-port reader accepts the port.
bool IsListedPrinterPort(toolkit::machine::LowLevelLibrary& lib, int16_t port);

// The correction of the display of types 6 and 30: raw up to 1000 minus
// the display's error at raw (0 up to 100); status codes unchanged.
float CorrectedDisplayReading(int16_t raw);

}  // namespace converter
