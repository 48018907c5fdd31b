// The device branches that talk to their hardware in ways of their own:
// the instrument on the IEEE-488 bus (type 18), the serial A/D chips
// clocked through the modem lines (62: 10 bits, 84: 12 bits) and the
// instruments driven on the UART registers directly (75: one-byte
// requests, 48: two text commands per reading).
#pragma once

#include <string>

#include "converter/converter_call.hpp"

namespace converter {

void ReadIeeeInstrument(ConverterCall& call);
void ReadModemLineChip(ConverterCall& call);
void ReadDirectUartByteInstrument(ConverterCall& call);
void ReadDirectUartLineInstrument(ConverterCall& call);

// The command type 18 sends for a channel: "EA", "HA" or "FA", then
// "0000A", or "0001P" in a stepped call (request and step flag set);
// channel 2's stepped command in the reading that sets the interface up
// is "HA1001P".
std::string IeeeCommand(int16_t channel, bool stepped, bool initialising);

// Seconds on the platform's time of day from reference to now, across
// midnight too (both in 0..86 400).
float SecondsSince(float reference, float now);

}  // namespace converter
