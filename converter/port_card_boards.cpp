// The branches of the plug-in converter cards.
#include <cstdint>

#include "converter/port_card_io.hpp"

namespace converter::port_cards {

// 12-bit card with six registers: the mean of three conversions of the
// selected channel.
void ReadTwelveBitCard(ConverterCall& call) {
    PortIo io(call);
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        io.outAt(0, call.Args.Channel - 1);
        io.busyWait(1);
        io.inAt(3);  // converts
        for (int n = 0; n < 7; ++n) io.inAt(4);
        io.busyWait(1);
        for (int n = 0; n < 7; ++n) io.inAt(5);
        io.busyWait(1);
        const int h = io.inAt(2);
        const int l = io.inAt(1);
        sum += float((h % 16) * 256 + l);
    }
    call.Args.Value = sum / 3.0f;
    CheckConverterLimit(call, 4095.0f);
}

// Card with a control register, read four times: channel 2 takes the
// last read, every other channel the third.
void ReadAlternatingReadCard(ConverterCall& call) {
    PortIo io(call);
    io.outAt(3, 1);
    io.outAt(1, 2);
    int v = io.inAt(0);
    io.busyWait(2);
    v = io.inAt(0);
    io.busyWait(2);
    v = io.inAt(0);
    io.busyWait(2);
    const int w = io.inAt(0);
    call.Args.Value = float(call.Args.Channel == 2 ? w : v);
    CheckConverterLimit(call, 255.0f);
}

// Card at the fixed port 301h: the mean of ten reads, no pause.
void ReadFixedPortCard(ConverterCall& call) {
    PortIo io(call);
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i) sum += float(io.in(0x301));
    call.Args.Value = sum / 10.0f;
    CheckConverterLimit(call, 255.0f);
}

// Card at 100h/102h with a range switch: the data byte, then the range
// byte, whose low five bits give the range and bit 5 the polarity.
void ReadRangeSwitchCard(ConverterCall& call) {
    PortIo io(call);
    constexpr uint16_t kData = 0x100;
    constexpr uint16_t kControl = 0x102;
    const int a = call.Args.Channel == 2 ? 0x3A : 0x38;

    io.out(kControl, 0x80);
    io.out(kData, a);
    io.out(kControl, 0);
    const int v = io.in(kData);

    io.out(kControl, 0x80);
    io.out(kData, 0);
    io.out(kControl, 0);
    io.out(kControl, 0x80);
    io.out(kControl, 0);
    io.out(kControl, 0);
    io.out(kControl, 0x81);
    io.out(kControl, 0x80);
    io.out(kData, a + 1);
    io.out(kControl, 0);
    const int r = io.in(kData);
    io.out(kControl, 0);
    io.out(kControl, 0x81);

    float f = 0.01f;
    switch (r & 0x1F) {
    case 30:
        f = 3.0f;
        break;
    case 29:
        f = 1.0f;
        break;
    case 27:
        f = 0.1f;
        break;
    case 23:
        f = 0.03f;
        break;
    default:
        break;
    }
    const bool unipolar = (r & 0x20) != 0;
    const float mode = unipolar ? 1.0f : 2.0f;
    call.Args.Value = unipolar ? float(v) * f / 255.0f : (float(v) - 127.5f) * f / 127.5f;
    if (v == 255) call.Args.StatusText = "Wandlergrenze";
    call.Args.Range = mode * f;
}

// Card with two data ports, one for each channel.
void ReadTwoDataPortCard(ConverterCall& call) {
    PortIo io(call);
    call.Args.Value = float(io.inAt(call.Args.Channel == 1 ? 4 : 8));
    CheckConverterLimit(call, 255.0f);
}

namespace {

// The items of one input of the card with range switch and gain.
struct GainInput {
    int SwitchMask;
    int SwitchGain1, SwitchGain100, SwitchGain10;
    int KeptBits;
    int CodeGain1, CodeGain10, CodeGain100;
    int BipolarBit;
    int ReadBackMask;
    int DataRegister;
};

constexpr GainInput kGainInput1{0x03, 0x01, 0x02, 0x03, 0x0F, 0xD0, 0xB0, 0xF0, 0x20, 0xF0, 0x2A};
constexpr GainInput kGainInput2{0x0C, 0x04, 0x08, 0x0C, 0xF0, 0x0D, 0x0B, 0x0F, 0x10, 0x0F, 0x28};

}  // namespace

// Card at 280h with a range switch and gain lines on its parallel
// interface (+20h gain, +22h switch, +24h start and polarity, +26h mode
// word), data at +2Ah (input 1) or +28h (input 2).
void ReadGainSwitchCard(ConverterCall& call) {
    PortIo io(call);
    const GainInput& g = call.Args.Channel == 1 ? kGainInput1 : kGainInput2;

    io.outAt(0x26, 0x82);  // +20h and +24h outputs, +22h input
    const int s = io.inAt(0x22) & g.SwitchMask;
    int gain = 1;
    if (s == g.SwitchGain100) gain = 100;
    else if (s == g.SwitchGain10) gain = 10;
    io.outAt(0x24, io.inAt(0x24) & ~g.BipolarBit & 0xFF);  // unipolar input
    if (gain == 100) {
        io.outAt(0x20, io.inAt(0x20) | g.CodeGain100);
    } else {
        const int code = gain == 10 ? g.CodeGain10 : g.CodeGain1;
        io.outAt(0x20, (io.inAt(0x20) & g.KeptBits) | code);
    }
    io.outAt(0x24, io.inAt(0x24) | 1);  // start

    const int readBack = io.inAt(0x20) & g.ReadBackMask;
    float factor = 1.0f;
    if (readBack == g.CodeGain100) factor = 0.00039216f;
    else if (readBack == g.CodeGain10) factor = 0.0039216f;
    else if (readBack == g.CodeGain1) factor = 0.039216f;

    int d = io.inAt(g.DataRegister);
    if (d == 255) call.Args.StatusText = "Wandlergrenze";
    d = io.inAt(g.DataRegister);
    if (d == 255) call.Args.StatusText = "Wandlergrenze ";

    call.Args.Value = 0.0f;
    const bool bipolar = (io.inAt(0x24) & g.BipolarBit) != 0;
    if (!bipolar && d != 255) call.Args.Value = float(d) * factor;
    if (bipolar && d != 0 && d != 255) call.Args.Value = float(d - 128) * factor;
}

// Card with an 8255 control word: started by the write to +1, one read.
void ReadStartedCard(ConverterCall& call) {
    PortIo io(call);
    io.outAt(3, 0x80);
    io.outAt(3, 0x83);
    io.outAt(1, 2);
    call.Args.Value = float(io.inAt(0));
    io.busyWait(2);
    CheckConverterLimit(call, 255.0f);
}

// Card with a select register: the channel selected on +4, the mean of
// ten reads of +8, each after one read that settles it.
void ReadSelectRegisterCard(ConverterCall& call) {
    PortIo io(call);
    io.outAt(6, 2);
    io.outAt(4, call.Args.Channel + 7);
    io.busyWait(5);
    float sum = 0.0f;
    for (int i = 0; i < 10; ++i) {
        io.inAt(8);
        io.busyWait(2);
        sum += float(io.inAt(8));
    }
    call.Args.Value = sum / 10.0f;
}

}  // namespace converter::port_cards
