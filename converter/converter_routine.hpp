// ReadConverter: one reading of a plane's measuring device, chosen by its
// device type, and the helpers its branches share.
#pragma once

#include <cstdint>
#include <string>

#include "converter/converter_call.hpp"
#include "converter/converter_state.hpp"

namespace toolkit {
struct ToolkitState;
}

namespace converter {

// The codes the display readers and the two-channel serial instrument
// deliver instead of a reading.
enum ConverterStatusCode : int32_t {
    kWrongRange = 32760,     // " Ber. falsch"
    kUnstable = 32761,       // "Instabilität"
    kUnderflow = 32762,      // " Unterlauf  "
    kOverflow = 32763,       // " Überlauf   "
    kNoSignalFirst = 32764,  // 32764..32766: " Kein Signal"
    kNoSignalLast = 32766,
    kNoPort = 32767,         // " Kein Port  "
};

// A reader's result: a status code becomes its value (-99/999; the
// two-channel serial instrument -1999/1999) and status text; any other
// code is the reading itself and leaves the status text alone.
void ApplyConverterStatusCode(ConverterCall& call, int32_t code);

// True for the codes above.
inline bool IsConverterStatusCode(int32_t code) { return code >= kWrongRange && code <= kNoPort; }

// The plane every command works on, from the toolkit's plane records.
int16_t CurrentPlane(const toolkit::ToolkitState& tk);

// One reading. Device type 34 comes back as 33. Every number outside
// 1..84 and those without a branch of their own read the simulated signal.
void ReadConverter(ConverterState& state, toolkit::ToolkitState& tk, int16_t& spare, int16_t& channel, float& value,
                   std::string& statusText, float& range, int16_t& port, int16_t& baudRate, int16_t& deviceType,
                   int16_t& request, int16_t& targetValue, int16_t& stepFlag);

// The same with the arguments gathered.
void ReadConverter(ConverterState& state, toolkit::ToolkitState& tk, ReadingArguments& args);

// The simulated signal: a titration curve with noise, BusyWait(250).
void ReadSimulatedSignal(ConverterCall& call);

// The branches whose devices are not served yet: "Wandl-Fehler", nothing
// else touched.
void ReadUnservedDevice(ConverterCall& call);

}  // namespace converter
