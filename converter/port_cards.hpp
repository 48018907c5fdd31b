// The converter cards read through I/O ports and the converters on a
// printer port.
#pragma once

#include <cstdint>

#include "converter/converter_call.hpp"

namespace converter {

// Every card and printer-port converter, chosen by call.Args.DeviceType.
// A channel the card cannot address gives "Falscher Kanal", the value
// kept and no port touched.
void ReadPortCard(ConverterCall& call);

// True when a card of the device type can address the channel (and every
// byte its exchange writes stays within 0..255).
bool PortCardTakesChannel(int16_t deviceType, int16_t channel);

}  // namespace converter
