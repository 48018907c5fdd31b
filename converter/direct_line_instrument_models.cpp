// The instrument list's models of the A/D chips on the modem lines and of
// the instruments driven on the UART registers directly.
#include <memory>

#include "converter/instrument_models.hpp"
#include "platform/devices/direct_uart_instruments.hpp"
#include "platform/devices/modem_line_adc.hpp"

namespace converter {

namespace {

std::unique_ptr<platform::SerialDevice> makeLineInstrument(platform::Machine& m) {
    return std::make_unique<platform::ChannelLineInstrument>(m);
}
// The machine parameter is there only to fit the table's common factory signature. Code 512 reads
// back through ReadModemLineChip as 512 / 1023 * 5, about 2.502.
std::unique_ptr<platform::SerialDevice> makeTenBitChip(platform::Machine&) {
    return std::make_unique<platform::ModemLineAdc>(10, 512);
}
std::unique_ptr<platform::SerialDevice> makeByteInstrument(platform::Machine& m) {
    return std::make_unique<platform::ByteQueryInstrument>(m);
}
// Code 2048 is half of the 12-bit range and reads back as 2048 / 4095 * 5, about 2.501.
std::unique_ptr<platform::SerialDevice> makeTwelveBitChip(platform::Machine&) {
    return std::make_unique<platform::ModemLineAdc>(12, 2048);
}

// Each row holds the type's name, its description and the factory that builds it. The name's
// number is the device type the matching reader serves.
const platform::InstrumentModel kModels[] = {
    {"type48", "channel-addressed instrument, 1200 7O2, holds CTS: \"SM1\" CR LF, \"PM1\" CR LF -> \"1+012.5\" CR LF",
     makeLineInstrument},
    {"type62", "10-bit A/D chip on the modem lines (DTR clock, RTS in, CTS out inverted), pipelined; code 512",
     makeTenBitChip},
    {"type75", "two-channel instrument, 19 200 8N2: B0h, then each D2h -> one byte, channel 1's, then channel 2's",
     makeByteInstrument},
    {"type84", "12-bit A/D chip on the modem lines (DTR clock, RTS in, CTS out inverted), pipelined; code 2048",
     makeTwelveBitChip},
};

}  // namespace

// The span only refers to the static table, which lives as long as the program.
std::span<const platform::InstrumentModel> DirectLineInstrumentModels() { return kModels; }

}  // namespace converter
