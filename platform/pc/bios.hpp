// The system BIOS of the board: every vector on a plain return, the timer
// tick (INT 08h, chaining 1Ch), equipment and memory size (11h, 12h), the
// system services (15h: an AT, no PS/2 configuration table) and the clock
// services (1Ah), and the interrupt controllers' start-up state. The
// devices' own BIOS services are installed by each device.
#pragma once

#include "platform/pc/machine.hpp"

namespace platform {

void installSystemBios(Machine& m);

}  // namespace platform
