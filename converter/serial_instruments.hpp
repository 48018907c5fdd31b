// The serial instruments of the converter routine: the group that shares
// one flow (profile, set-up after opening, positioning, the exchange with
// its 5-s repeat, a parse rule per device type) and the instruments with
// flows of their own (the two-channel display, the multimeter with range
// check, the calibrated converter, the nines'-complement display).
//
// The parse rules are pure: (reply, channel) -> a value, a status text or
// no match, with the side effects a rule asks for handed back as data, so
// they are tried without a machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converter/converter_call.hpp"
#include "converter/serial_steps.hpp"

namespace converter {

// ---- profiles -----------------------------------------------------------------

// The profile of a device type of the serial group (and of 11, 22, 36,
// 49); the defaults (7E2, "P1", 12 ticks, 0) for any other.
SerialInstrumentProfile SerialProfileOf(int16_t deviceType);

// ---- parse rules --------------------------------------------------------------

// What a rule asks the flow to do besides giving its outcome.
struct ParseEffects {
    bool DtrOn = false;      // the multimeters raise DTR once a reply is in their mode
    int16_t Plane = 0;       // the multi-probe thermometer names the plane to go on with (0: none)
    bool ErrorTone = false;  // an "ER" reply: WT 18, the short tone, both rings flushed, WT 18
    friend bool operator==(const ParseEffects&, const ParseEffects&) = default;
};

struct ParseOutcome {
    enum class Kind : uint8_t { NoMatch, Value, Status };
    Kind kind = Kind::NoMatch;
    float value = 0.0f;
    std::string status;  // Kind::Status: the status text that ends the reading
    ParseEffects effects;

    static ParseOutcome noMatch(ParseEffects e = {}) { return {Kind::NoMatch, 0.0f, {}, e}; }
    static ParseOutcome of(float v, ParseEffects e = {}) { return {Kind::Value, v, {}, e}; }
    static ParseOutcome text(std::string s, ParseEffects e = {}) { return {Kind::Status, 0.0f, std::move(s), e}; }
};

using ParseRule = ParseOutcome (*)(const std::string& reply, int16_t channel);

// The rule of a device type of the serial group; nullptr for a type with
// none (46: every reading times out) and for types outside the group.
ParseRule ParseRuleOf(int16_t deviceType);

// The type's rule on the reply; an empty reply and a type without a rule
// match nothing.
ParseOutcome ParseReply(int16_t deviceType, const std::string& reply, int16_t channel);

// Byte-coded BCD: a flag byte (bit 0 overflow, bit 3 positive), then the
// thousands, hundreds, tens and ones in the low nibbles. Fewer than five
// bytes: those present.
float DecodeBinaryBcd(std::string_view bytes);

// The nines'-complement display's five characters (range digit, then the
// digits least significant first) as a number.
float DecodeComplementDisplay(std::string_view reply);

// The calibrated converter's two-byte count (with its sign; no swap, no
// overflow test).
int32_t DecodeCalibratedCount(uint8_t b1, uint8_t b2);

// The channels a branch covers: nullopt when every channel is taken (the
// channel then only picks a reply check), else the highest channel (the
// lowest is 1). A channel outside ends the reading with "Falscher Kanal".
std::optional<int16_t> HighestChannelOf(int16_t deviceType);

// ---- branches -----------------------------------------------------------------

// Every device type of the serial group.
void ReadSerialGroup(ConverterCall& call);
// Device type 11: the two-channel display instrument with byte-coded replies.
void ReadTwoChannelDisplay(ConverterCall& call);
// Device type 22: the multimeter that reports its range.
void ReadRangeCheckedMultimeter(ConverterCall& call);
// Device type 36: the converter with its own zero and full-scale calibration.
void ReadCalibratedConverter(ConverterCall& call);
// Device type 49: the display instrument polled with ENQ.
void ReadComplementDisplay(ConverterCall& call);

}  // namespace converter
