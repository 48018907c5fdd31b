// The instrument models of the converter routine's serial, modem-line and
// direct-UART device types, as the instrument list (--com N=sim:typeN)
// offers them. Each group of device types gives its own table; the
// program enters them all at once before it reads its options.
#pragma once

#include <span>

#include "platform/devices/instrument_catalogue.hpp"

namespace converter {

// The models of the instruments on the modem lines and the direct UART.
std::span<const platform::InstrumentModel> DirectLineInstrumentModels();
// The models of the serial instrument group (command and reply protocols).
std::span<const platform::InstrumentModel> SerialGroupInstrumentModels();
// Both tables joined, for platform::addInstrumentModels.
std::span<const platform::InstrumentModel> ConverterInstrumentModels();

}  // namespace converter
