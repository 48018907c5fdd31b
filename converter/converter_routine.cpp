/*
 * Takes one reading by looking up the device type in a table of branch functions and calling the
 * one found, or the simulated signal when there is none. The branches share one ConverterCall,
 * whose references let them write straight into the caller's variables and into the state kept
 * between readings. Readers that deliver a number instead of a finished value can pass it through
 * ApplyConverterStatusCode, which sets the value and, for a status code, the text.
 */
#include "converter/converter_routine.hpp"

#include <array>
#include <initializer_list>

#include "converter/direct_instruments.hpp"
#include "converter/display_readers.hpp"
#include "converter/port_cards.hpp"
#include "converter/serial_instruments.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/toolkit_state.hpp"

namespace converter {

namespace {

using Branch = void (*)(ConverterCall&);

constexpr int16_t kLastType = 84;

// One entry per device type 1..84 (element 0 unused); a type left empty
// reads the simulated signal.
std::array<Branch, kLastType + 1> buildTable() {
    // The braces set every entry to null, which ReadConverter takes as "no branch". Types 10, 16,
    // 20, 34 and 51 stay null; 34 is turned into 33 before the lookup, the other four read the
    // simulated signal.
    std::array<Branch, kLastType + 1> t{};
    auto set = [&t](std::initializer_list<int16_t> types, Branch b) {
        // The index is not checked here, so a type above 84 needs a larger kLastType first. If a
        // type were listed twice, the later call would win.
        for (int16_t type : types) t[std::size_t(type)] = b;
    };
    set({1, 3, 4, 12, 15, 17, 21, 23, 29, 31, 32, 35, 37, 38, 39, 40, 41, 47, 56, 61, 76, 81}, ReadPortCard);
    set({7, 8}, ReadBcdDisplay);
    set({5, 6, 19, 30}, ReadDisplayReaderBranch);
    // The serial instrument group.
    set({2,  9,  13, 14, 24, 25, 26, 27, 28, 33, 42, 43, 44, 45, 46, 50, 52, 53, 54, 55, 57,
         58, 59, 60, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 77, 78, 79, 80, 82, 83},
        ReadSerialGroup);
    // IEEE-488, the two-channel and calibrated serial instruments, the
    // multimeter with range check, the nines'-complement display, the A/D
    // chips on the modem lines and the directly driven UARTs.
    set({11}, ReadTwoChannelDisplay);
    set({22}, ReadRangeCheckedMultimeter);
    set({36}, ReadCalibratedConverter);
    set({49}, ReadComplementDisplay);
    set({18}, ReadIeeeInstrument);
    set({62, 84}, ReadModemLineChip);
    set({75}, ReadDirectUartByteInstrument);
    set({48}, ReadDirectUartLineInstrument);
    return t;
}

const std::array<Branch, kLastType + 1>& dispatchTable() {
    static const std::array<Branch, kLastType + 1> table = buildTable();
    return table;
}

}  // namespace

// Example: code 32763 gives 1999 for device type 11 and 999 for any other type, both with the
// overflow text, while code 123 gives the value 123 and leaves the text as it was.
void ApplyConverterStatusCode(ConverterCall& call, int32_t code) {
    ReadingArguments& a = call.Args;
    const bool wide = a.DeviceType == 11;  // the two-channel serial instrument's own limits
    switch (code) {
    case kWrongRange:
        a.Value = 0.0f;
        a.StatusText = " Ber. falsch";
        return;
    case kUnstable:
        // Unlike the other status codes, this one leaves its own number, 32761, as the value.
        a.Value = float(code);
        a.StatusText = "Instabilität";
        return;
    case kUnderflow:
        a.Value = wide ? -1999.0f : -99.0f;
        a.StatusText = " Unterlauf  ";
        return;
    case kOverflow:
        a.Value = wide ? 1999.0f : 999.0f;
        a.StatusText = " Überlauf   ";
        return;
    case 32764:
    case 32765:
    case kNoSignalLast:
        a.Value = 0.0f;
        a.StatusText = " Kein Signal";
        return;
    case kNoPort:
        a.Value = 0.0f;
        a.StatusText = " Kein Port  ";
        return;
    default:
        a.Value = float(code);
        return;
    }
}

int16_t CurrentPlane(const toolkit::ToolkitState& tk) { return tk.Planes.Limits.CurrentPlane; }

// X wanders between about 1 and 13 and is kept between calls. The state starts with X and D at 0,
// so the first call lifts X to 1 and sets the upward step; at either end the step changes sign.
void ReadSimulatedSignal(ConverterCall& call) {
    SimulatedSignalState& s = call.State.Signal;
    constexpr float kUp = 0.3f;
    constexpr float kDown = -0.3f;
    if (s.X > 13.0f) {
        s.X = 13.0f;
        s.D = kDown;
    }
    if (s.X < 1.0f) {
        s.X = 1.0f;
        s.D = kUp;
    }
    // The steep part of the curve is passed in one step.
    if (s.X > 5.0f && s.X < 9.0f && s.D == kUp) s.X = 9.0f;
    if (s.X > 5.0f && s.X < 9.0f && s.D == kDown) s.X = 5.0f;
    ++s.Counter;
    // X moves only on every 20th call; the readings between differ by their noise alone.
    if (s.Counter == 20) {
        s.X = s.X + s.D;
        s.Counter = 0;
    }
    const float r = call.Tk.Rt.random.next();
    // X of 7 gives 500. The noise term runs from -4 to +4 as r goes from 0 to 1.
    call.Args.Value = s.X * 1000.0f / 14.0f + (r * 40.0f - 20.0f) / 5.0f;
    toolkit::machine::BusyWait(call.Tk.Low, 250, call.State.LoopsPerTick);
}

void ReadUnservedDevice(ConverterCall& call) { call.Args.StatusText = "Wandl-Fehler"; }

void ReadConverter(ConverterState& state, toolkit::ToolkitState& tk, ReadingArguments& args) {
    // DeviceType is a reference, so the caller's own variable changes to 33 as well.
    if (args.DeviceType == 34) args.DeviceType = 33;
    // WorkPort starts as a copy of the port, so a branch can put another address there without
    // changing the caller's port.
    ConverterCall call{state, tk, args, args.Port};
    const int16_t type = args.DeviceType;
    // The range test must come before the lookup, which does not check its index. Zero, negative
    // and too large types fall through to the simulated signal.
    if (type >= 1 && type <= kLastType) {
        if (const Branch read = dispatchTable()[std::size_t(type)]) {
            read(call);
            return;
        }
    }
    ReadSimulatedSignal(call);
}

void ReadConverter(ConverterState& state, toolkit::ToolkitState& tk, int16_t& spare, int16_t& channel, float& value,
                   std::string& statusText, float& range, int16_t& port, int16_t& baudRate, int16_t& deviceType,
                   int16_t& request, int16_t& targetValue, int16_t& stepFlag) {
    ReadingArguments args{spare, channel, value, statusText, range, port, baudRate, deviceType, request, targetValue,
                          stepFlag};
    ReadConverter(state, tk, args);
}

}  // namespace converter
