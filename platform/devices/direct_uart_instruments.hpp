// Instruments that the PC drives on the UART registers directly, without
// the serial library's protocol help:
// - a two-channel instrument with single-byte requests (19 200 baud, 8N2):
//   B0h starts a sequence, each D2h after it is answered with one byte,
//   channel 1's, then channel 2's, then channel 1's again;
// - a channel-addressed instrument with text lines (1200 baud, 7O2) that
//   holds CTS while it can take a character: "SM"+channel CR LF selects the
//   channel and is answered with a short line, "PM"+channel CR LF with the
//   channel digit and the value ("1+012.5" CR LF).
// Left alone, each value drifts slowly from a seeded source; a value a test
// sets stays as set.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/devices/instrument_model.hpp"

namespace platform {

// A value that drifts slowly by a seeded random walk until it is set.
class DriftingValue {
public:
    DriftingValue(double start, double step, uint32_t seed) : value_(start), step_(step), random_(seed) {}
    void set(double v) {
        value_ = v;
        fixed_ = true;
    }
    // The value of one answer; a drifting value moves on after it.
    double take();
    double value() const { return value_; }

private:
    double value_;
    double step_;
    bool fixed_ = false;
    std::mt19937 random_;
};

class ByteQueryInstrument : public ScriptedInstrument {
public:
    explicit ByteQueryInstrument(Machine& m);
    // Channels 1 and 2, a byte each.
    void setChannel(int channel, uint8_t value);
    void setSilent(bool silent);

    static ExpectedLine line() { return {19200, 8, UartParity::None, 2}; }

private:
    struct State {
        std::array<DriftingValue, 2> values{DriftingValue(90, 0.5, 75), DriftingValue(165, 0.5, 76)};
        int next = 0;
        bool silent = false;
    };
    ByteQueryInstrument(Machine& m, std::shared_ptr<State> s);
    static InstrumentScript script(const std::shared_ptr<State>& s);
    std::shared_ptr<State> s_;
};

class ChannelLineInstrument : public ScriptedInstrument {
public:
    struct Faults {
        bool parityMarkedFirstByte = false;  // the first byte it sends carries a parity error
    };
    explicit ChannelLineInstrument(Machine& m);
    ChannelLineInstrument(Machine& m, Faults faults);
    void setChannel(int channel, double value);
    // Replies to "PM": the error text instead of the value ("ERR 03").
    void setErrorReply(std::optional<std::string> reply);
    // Answers "PM" as if it were this channel (0: its own).
    void setAnsweringChannel(int channel);
    void setSilent(bool silent);
    void setCtsHeld(bool held) { setModemLine(ModemLine::Cts, held ? LineDrive::On : LineDrive::Off); }

    static ExpectedLine line() { return {1200, 7, UartParity::Odd, 2}; }

private:
    struct State {
        std::map<int, DriftingValue> values;
        std::optional<std::string> error;
        int answeringChannel = 0;
        bool silent = false;
        DriftingValue& of(int channel);
    };
    ChannelLineInstrument(Machine& m, std::shared_ptr<State> s, Faults faults);
    static InstrumentScript script(const std::shared_ptr<State>& s, Faults faults);
    std::shared_ptr<State> s_;
};

}  // namespace platform
