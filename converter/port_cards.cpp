#include "converter/port_cards.hpp"

#include <array>
#include <cstdint>

#include "converter/port_card_io.hpp"

namespace converter {

using port_cards::CheckConverterLimit;
using port_cards::PortIo;

namespace {

// The address codes of the multiplexed converter's inputs 1..5.
constexpr std::array<int, 5> kMultiplexerCodes{4, 5, 6, 7, 12};

// The latched-address converter writes (C + 252) mod 256 and (C + 248)
// mod 256; the remainder keeps the sign of the channel's sum.
int LatchedAddressByte(int channel, int offset) { return (channel + offset) % 256; }

bool IsByte(int v) { return v >= 0 && v <= 255; }

// 8-bit converter on a printer port: the channel on control bits 0-1,
// bit 2 the conversion strobe, the mean of ten conversions.
void ReadStrobedPrinterPort(ConverterCall& call) {
    PortIo io(call);
    const int16_t type = call.Args.DeviceType;
    const int k = type == 29 ? call.Args.Channel : call.Args.Channel - 1;
    io.outAt(0, 0xFF);  // data lines released
    io.outAt(2, k + 4);
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i) {
        io.outAt(2, k);
        io.countingLoop(55);
        io.outAt(2, k + 4);
        io.countingLoop(55);
        sum += float(io.inAt(0));
    }
    call.Args.Value = sum / 10.0f;
    CheckConverterLimit(call, 255.0f);
    if (type == 29) io.outAt(2, k + 5);
}

// Printer port with two channels: one conversion.
void ReadTwoChannelPrinterPort(ConverterCall& call) {
    PortIo io(call);
    const int k = call.Args.Channel == 1 ? 1 : 0;
    io.outAt(0, 0xFF);
    io.outAt(2, k);
    io.outAt(2, k + 4);
    call.Args.Value = float(io.inAt(0));
    CheckConverterLimit(call, 255.0f);
}

// Successive approximation: the program is the converter's logic, a D/A
// converter on the data lines and a comparator on a status line the
// hardware. Type 15 keeps a bit when status bit 7 reads 1, type 37 when
// status bit 6 reads 0.
void ReadSuccessiveApproximation(ConverterCall& call) {
    PortIo io(call);
    const bool comparatorHigh = call.Args.DeviceType == 15;
    int r = 0;
    int s = 0;
    io.outAt(0, 0xFF);
    for (int b = 128; b >= 1; b /= 2) {
        io.outAt(0, b + r);
        io.countingLoop(50);
        s = io.inAt(1);
        if (comparatorHigh) {
            s &= 0x80;
            if (s == 0x80) r += b;
        } else if ((s & 0x40) == 0) {
            r += b;
        }
    }
    // Every bit kept with the comparator still high: no crossing found.
    if (s + r == 383) {
        call.Args.StatusText = "Wandel-Fehler";
        return;
    }
    call.Args.Value = float(r);
    CheckConverterLimit(call, 255.0f);
}

// Automatic range: the fine range first, the coarse one when the fine
// conversion is at its top.
void ReadAutoRange(ConverterCall& call) {
    PortIo io(call);
    io.outAt(0, 0xFF);
    io.busyWait(10);
    int g = 1;
    float divisor = 1000.0f;
    int v = 0;
    for (;;) {
        const int code = 2 * g - 4 * call.Args.Channel + 8;
        io.outAt(2, code | 9);
        io.busyWait(10);
        io.outAt(2, code | 8);
        io.busyWait(10);
        v = io.inAt(0);
        if (g == 0 || v < 255) break;
        g = 0;
        divisor = 100.0f;
    }
    call.Args.Value = float(v) / divisor;
    if (v == 255) call.Args.StatusText = "Wandlergrenze";
}

// Multiplexer with channel codes: the code is latched, then two
// conversions, the second one read.
void ReadMultiplexedConverter(ConverterCall& call) {
    PortIo io(call);
    io.outAt(0, 0xFF);
    io.outAt(2, 0);
    io.outAt(0, kMultiplexerCodes[std::size_t(call.Args.Channel - 1)]);
    io.outAt(2, 1);
    io.outAt(0, 0xFF);
    io.outAt(2, 5);
    io.inAt(0);  // the first conversion settles the multiplexer
    io.outAt(2, 1);
    io.waitTicks(1);
    io.outAt(2, 5);
    io.waitTicks(1);
    call.Args.Value = float(io.inAt(0));
    CheckConverterLimit(call, 255.0f);
}

// Latched channel address: the address goes out on the data lines with
// bit 2 pulsed while control bit 0 is low; then the mean of ten reads.
void ReadLatchedAddressConverter(ConverterCall& call) {
    PortIo io(call);
    const int c = call.Args.Channel;
    io.outAt(2, 5);
    io.busyWait(5);
    io.outAt(2, 0);
    io.busyWait(5);
    io.outAt(0, LatchedAddressByte(c, 252));
    io.busyWait(5);
    io.outAt(0, LatchedAddressByte(c, 248));
    io.busyWait(5);
    io.outAt(0, LatchedAddressByte(c, 252));
    io.busyWait(5);
    io.outAt(2, 5);
    io.busyWait(5);
    io.outAt(0, 0xFF);
    io.busyWait(5);
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i) {
        io.outAt(2, 5);
        io.busyWait(10);
        sum += float(io.inAt(0));
    }
    call.Args.Value = sum / 10.0f;
    CheckConverterLimit(call, 255.0f);
}

}  // namespace

bool PortCardTakesChannel(int16_t deviceType, int16_t channel) {
    const int c = channel;
    switch (deviceType) {
    case 1:
        return c >= 1 && c <= 256;
    case 3:
    case 4:
    case 21:
    case 35:
    case 38:
        return c >= 1 && c <= 4;
    case 29:
        return c >= 0 && c <= 3;
    case 39:
    case 40:
        return c == 1 || c == 2;
    case 47:
        return c >= 1 && c <= 5;
    case 61:
        return IsByte(LatchedAddressByte(c, 252)) && IsByte(LatchedAddressByte(c, 248));
    case 81:
        return IsByte(c + 7);
    default:
        return true;  // the other cards take every channel (all but one read as the first)
    }
}

void ReadPortCard(ConverterCall& call) {
    const int16_t type = call.Args.DeviceType;
    if (!PortCardTakesChannel(type, call.Args.Channel)) {
        call.Args.StatusText = "Falscher Kanal";
        return;
    }
    switch (type) {
    case 1:
        port_cards::ReadTwelveBitCard(call);
        return;
    case 3:
    case 4:
    case 21:
    case 29:
    case 35:
    case 38:
        ReadStrobedPrinterPort(call);
        return;
    case 12:
        ReadTwoChannelPrinterPort(call);
        return;
    case 15:
    case 37:
        ReadSuccessiveApproximation(call);
        return;
    case 17:
    case 56:
        port_cards::ReadAlternatingReadCard(call);
        return;
    case 23:
        port_cards::ReadFixedPortCard(call);
        return;
    case 31:
    case 32:
        port_cards::ReadRangeSwitchCard(call);
        return;
    case 39:
        ReadAutoRange(call);
        return;
    case 40:
        port_cards::ReadTwoDataPortCard(call);
        return;
    case 41:
        call.WorkPort = 0x280;
        port_cards::ReadGainSwitchCard(call);
        return;
    case 47:
        ReadMultiplexedConverter(call);
        return;
    case 61:
        ReadLatchedAddressConverter(call);
        return;
    case 76:
        port_cards::ReadStartedCard(call);
        return;
    case 81:
        port_cards::ReadSelectRegisterCard(call);
        return;
    default:
        return;
    }
}

}  // namespace converter
