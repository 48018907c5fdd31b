/*
 * Models two instruments on a serial line by giving the ScriptedInstrument base a set of commands
 * with callbacks that build the replies. The callbacks and the setters share one State through a
 * shared_ptr, so a value or fault set later shows in the replies that follow. The readings come
 * from DriftingValue, which moves on as an answer takes it.
 */
#include "platform/devices/direct_uart_instruments.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

double DriftingValue::take() {
    const double v = value_;
    // The step comes after v is copied, so the first answer is the start value itself.
    if (!fixed_) value_ += std::uniform_real_distribution<double>(-step_, step_)(random_);
    return v;
}

// ---------------------------------------------------- single-byte requests ----

ByteQueryInstrument::ByteQueryInstrument(Machine& m) : ByteQueryInstrument(m, std::make_shared<State>()) {}

// The base is built before s_, so script(s) hands the pointer to the callbacks first and the move
// into s_ comes last.
ByteQueryInstrument::ByteQueryInstrument(Machine& m, std::shared_ptr<State> s)
    : ScriptedInstrument(m, script(s)), s_(std::move(s)) {}

InstrumentScript ByteQueryInstrument::script(const std::shared_ptr<State>& s) {
    InstrumentScript sc;
    sc.commandEnd = CommandEnd::length(1);
    sc.replyDelayUs = 200;
    sc.expectedLine = line();
    CommandRule start;
    start.command = "\xB0";
    start.respond = [s](const std::string&) -> std::optional<std::string> {
        s->next = 0;
        return std::nullopt;
    };
    CommandRule query;
    query.command = "\xD2";
    query.respond = [s](const std::string&) -> std::optional<std::string> {
        const int channel = s->next;
        // The turn passes before the silent check, so an unanswered request still uses up a
        // channel: after B0h and one silent D2h, the next answer is channel 2's.
        s->next = 1 - s->next;
        if (s->silent) return std::nullopt;
        // Rounded, then held to 0..255 so that the value cannot wrap in the byte: 89.6 goes out as
        // 90, -3 as 0.
        const double v = std::round(s->values[std::size_t(channel)].take());
        return std::string(1, char(uint8_t(v < 0 ? 0 : v > 255 ? 255 : v)));
    };
    sc.rules = {start, query};
    return sc;
}

void ByteQueryInstrument::setChannel(int channel, uint8_t value) {
    if (channel == 1 || channel == 2) s_->values[std::size_t(channel - 1)].set(value);
}

void ByteQueryInstrument::setSilent(bool silent) { s_->silent = silent; }

// ------------------------------------------------ channel-addressed lines ----

DriftingValue& ChannelLineInstrument::State::of(int channel) {
    // A channel gets its value on first use, with its own seed: channel 3 starts at 12.5 with seed
    // 483. An existing entry is left alone.
    return values.try_emplace(channel, 12.5, 0.05, uint32_t(480 + channel)).first->second;
}

ChannelLineInstrument::ChannelLineInstrument(Machine& m) : ChannelLineInstrument(m, Faults{}) {}

ChannelLineInstrument::ChannelLineInstrument(Machine& m, Faults faults)
    : ChannelLineInstrument(m, std::make_shared<State>(), faults) {}

ChannelLineInstrument::ChannelLineInstrument(Machine& m, std::shared_ptr<State> s, Faults faults)
    : ScriptedInstrument(m, script(s, faults)), s_(std::move(s)) {}

InstrumentScript ChannelLineInstrument::script(const std::shared_ptr<State>& s, Faults faults) {
    InstrumentScript sc;
    sc.commandEnd = CommandEnd::crLf();
    sc.replyDelayUs = 5000;
    sc.expectedLine = line();
    if (faults.parityMarkedFirstByte) sc.marks[0] = lsr::kParity;
    CommandRule select;
    select.command = "SM";
    select.prefix = true;
    select.respond = [s](const std::string& cmd) -> std::optional<std::string> {
        if (s->silent) return std::nullopt;
        return cmd + "\r\n";
    };
    CommandRule measure;
    measure.command = "PM";
    measure.prefix = true;
    measure.respond = [s](const std::string& cmd) -> std::optional<std::string> {
        if (s->silent) return std::nullopt;
        if (s->error) return *s->error + "\r\n";
        const int channel = std::atoi(cmd.c_str() + 2);
        const int answering = s->answeringChannel != 0 ? s->answeringChannel : channel;
        // The value is the requested channel's even when another channel's digit is sent. Silent
        // and error replies return earlier and do not move it on.
        const double v = s->of(channel).take();
        char text[32];
        // The width of 6 includes the sign, so channel 1 at 12.5 gives 1+012.5. The remainder cuts
        // channel 12 to the digit 2.
        std::snprintf(text, sizeof text, "%d%+06.1f\r\n", answering % 10, v);
        return std::string(text);
    };
    sc.rules = {select, measure};
    return sc;
}

void ChannelLineInstrument::setChannel(int channel, double value) { s_->of(channel).set(value); }
void ChannelLineInstrument::setErrorReply(std::optional<std::string> reply) { s_->error = std::move(reply); }
void ChannelLineInstrument::setAnsweringChannel(int channel) { s_->answeringChannel = channel; }
void ChannelLineInstrument::setSilent(bool silent) { s_->silent = silent; }

}  // namespace platform
