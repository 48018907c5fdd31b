// PrinterRoutines: hard copy of the graphics screen on a printer at a BIOS
// printer port, and the test whether a printer takes characters. Every
// byte goes through the BIOS printer service (INT 17h), and the status is
// checked after each one.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

// Prints the graphics page of the current video mode on printer port
// `port` (1..4 = LPT1..LPT4). A resolution text of three characters
// (for example "150" or "300" dots per inch) selects the PCL raster form
// at that resolution, sent as given; any other text the EPSON 9-needle
// bit image, turned by 90 degrees.
// Pattern option 0 prints every colour black, any other value prints the
// colours through grey dither patterns. When the printer refuses a byte
// the print ends at once and port is set to -1. In a mode that has no
// graphics page to print (text modes, unknown modes) nothing is sent and
// port stays as it was.
void ScreenHardcopy(LowLevelLibrary& lib, const std::string& resolution, int16_t& port, int16_t patternOption);

// -1 when the printer at `port` takes a blank and a backspace, each with
// the status "selected, not busy, no error", else 0. One try each.
int16_t IsPrinterReady(LowLevelLibrary& lib, int16_t port);

}  // namespace toolkit::machine
