/*
 * Plays an InstrumentScript against a UART: bytes from the PC are gathered into commands, matched
 * to rules and answered by events on the machine clock. Replies, echo and unasked text all leave
 * through send(), which holds them back during a break, and then transmit(), which adds the error
 * marks. Every timed action is scheduled through at(), so that cancelAll() can withdraw whatever
 * is pending when the connection changes or the object goes away. DTR and RTS changes update the
 * stored levels first, then the modem lines and the gated texts that depend on them.
 */
#include "platform/devices/instrument_model.hpp"

#include <cmath>
#include <utility>

namespace platform {

bool ExpectedLine::matches(const LineSettings& s) const {
    if (s.dataBits != dataBits || s.parity != parity || s.stopBits != stopBits) return false;
    // A divisor of 0 counts as 65536. For 9600 baud the margin is 192: divisor 12 gives exactly
    // 9600 and matches, divisor 13 gives about 8862 and does not.
    const double rate = 115200.0 / double(s.divisor ? s.divisor : 65536);
    return std::fabs(rate - double(baud)) <= 0.02 * double(baud);
}

ScriptedInstrument::ScriptedInstrument(Machine& m, InstrumentScript script)
    : m_(m), script_(std::move(script)), drives_(script_.modem) {}

ScriptedInstrument::~ScriptedInstrument() {
    // Lets go of the port only if this instrument is still the one on it, so a device connected
    // since stays in place.
    if (uart_ && uart_->device() == this) uart_->connect(nullptr);
    // The scheduled callbacks hold `this`, so none may be left in the machine.
    cancelAll();
}

// ------------------------------------------------------------ events ----

uint64_t ScriptedInstrument::at(uint64_t atUs, std::function<void()> f) {
    // Callers keep this key and not the machine's id; it is never reused, so a stale key finds
    // nothing in events_.
    const uint64_t key = nextKey_++;
    events_[key] = m_.schedule(atUs, [this, key, f = std::move(f)](Machine&) {
        // The entry goes before f runs, so f can schedule anew and a cancelAll() from within it
        // does not cancel the running event.
        events_.erase(key);
        f();
    });
    return key;
}

// Cancels the event if it is still pending and sets the caller's key to 0 either way; a key of 0
// is ignored.
void ScriptedInstrument::drop(uint64_t& key) {
    if (!key) return;
    if (auto it = events_.find(key); it != events_.end()) {
        m_.cancel(it->second);
        events_.erase(it);
    }
    key = 0;
}

void ScriptedInstrument::cancelAll() {
    for (const auto& [key, id] : events_) m_.cancel(id);
    events_.clear();
    // The stored keys are cleared along with the events, otherwise gatesChanged() would take a
    // text as still armed.
    for (Unsolicited& u : unsolicited_) u.timer = 0;
    breakEnd_ = 0;
}

// -------------------------------------------------------- connection ----

void ScriptedInstrument::connected(Uart& u) {
    // Starts the script afresh: events of an earlier connection go first, then rule counts, text
    // counters, drives and the place in the marks are reset. The log is kept, so it runs on across
    // connections.
    cancelAll();
    uart_ = &u;
    const uint64_t now = m_.nowUs();
    command_.clear();
    answered_.assign(script_.rules.size(), 0);
    unsolicited_.assign(script_.unsolicited.size(), Unsolicited{});
    drives_ = script_.modem;
    // The PC's present levels must be known before driveModemLines() and gateOpen() below read
    // them.
    dtr_ = u.dtr();
    rts_ = u.rts();
    pcBreak_ = u.lineSettings().breakOn;
    breakHeld_ = false;
    held_.clear();
    sent_ = 0;
    driveModemLines();
    for (size_t i = 0; i < unsolicited_.size(); ++i)
        if (gateOpen(script_.unsolicited[i].gate)) armUnsolicited(i, now + script_.unsolicited[i].firstUs);
    for (const BreakHold& b : script_.breaks) {
        const uint64_t forUs = b.forUs;
        at(now + b.atUs, [this, forUs] { holdBreak(forUs); });
    }
    for (const ModemChange& c : script_.modemChanges) at(now + c.atUs, [this, c] { setModemLine(c.line, c.drive); });
}

void ScriptedInstrument::disconnected() {
    cancelAll();
    uart_ = nullptr;
    breakHeld_ = false;
    held_.clear();
}

bool ScriptedInstrument::hearing() const {
    return !script_.expectedLine || (uart_ && script_.expectedLine->matches(uart_->lineSettings()));
}

// ------------------------------------------------------ from the PC ----

void ScriptedInstrument::byteFromPc(uint8_t b) {
    if (!uart_) return;
    const bool heard = hearing();
    // Cuts the byte to the data bits: at 7 bits the mask is 0x7F and 0xC1 is heard as 0x41. An
    // unheard byte is logged as it came.
    if (heard) b = uint8_t(b & ((1u << uart_->lineSettings().dataBits) - 1));
    log_.push_back(LineEvent{m_.nowUs(), LineEvent::Kind::Byte, b, heard});
    if (!heard) {
        // What arrives at other settings is noise: it spoils the command
        // under way.
        command_.clear();
        return;
    }
    if (script_.echo) send(std::string_view(reinterpret_cast<const char*>(&b), 1));
    take(b);
}

void ScriptedInstrument::take(uint8_t b) {
    const CommandEnd& end = script_.commandEnd;
    const char c = char(b);
    switch (end.kind) {
    case CommandEnd::Kind::Byte:
        if (b == end.byte) {
            // The exchange empties command_ before the command is handled, so the next byte starts
            // a new one.
            command(std::exchange(command_, {}));
            return;
        }
        // Drops the LF of a CR LF pair, whose CR has just ended the command. An LF inside a
        // command is kept.
        if (end.byte == '\r' && c == '\n' && command_.empty()) return;
        command_ += c;
        break;
    case CommandEnd::Kind::CrLf:
        if (c == '\n' && !command_.empty() && command_.back() == '\r') {
            command_.pop_back();
            command(std::exchange(command_, {}));
            return;
        }
        command_ += c;
        break;
    case CommandEnd::Kind::Count:
        command_ += c;
        if (command_.size() >= end.count) {
            command(std::exchange(command_, {}));
            return;
        }
        break;
    }
    // Reached only while the command is unfinished. The whole text so far is thrown away, and the
    // next byte begins a new command.
    if (command_.size() > script_.maxCommandLength) command_.clear();
}

// Finds the first rule that matches and has answers left, and schedules its reply. A rule that
// yields no reply still takes the command: it stays silent and unknownReply is not used.
void ScriptedInstrument::command(const std::string& cmd) {
    std::optional<std::string> reply;
    uint64_t delay = script_.replyDelayUs;
    bool taken = false;
    for (size_t i = 0; i < script_.rules.size() && !taken; ++i) {
        const CommandRule& r = script_.rules[i];
        const bool match = r.prefix ? cmd.starts_with(r.command) : cmd == r.command;
        if (!match || (r.times && answered_[i] >= *r.times)) continue;
        // n is the count before this answer, so with two replies the third match has n = 2 and
        // starts again at reply 0.
        const unsigned n = answered_[i]++;
        if (r.respond)
            reply = r.respond(cmd);
        else if (!r.replies.empty())
            reply = r.replies[n % r.replies.size()];
        delay = r.delayUs.value_or(script_.replyDelayUs);
        taken = true;
    }
    if (!taken) reply = script_.unknownReply;
    if (!reply) return;
    // The reply waits as an event, so a disconnection before it is due cancels it.
    at(m_.nowUs() + delay, [this, text = std::move(*reply)] { send(text); });
}

void ScriptedInstrument::lineSettingsChanged(const LineSettings& s) {
    // Only changes of break are recorded here; speed and frame are read from the UART whenever
    // hearing() is asked.
    if (s.breakOn == pcBreak_) return;
    pcBreak_ = s.breakOn;
    log_.push_back(LineEvent{m_.nowUs(), LineEvent::Kind::Break, uint8_t(pcBreak_), true});
}

void ScriptedInstrument::modemControlChanged(bool dtr, bool rts) {
    const uint64_t now = m_.nowUs();
    if (dtr != dtr_) log_.push_back(LineEvent{now, LineEvent::Kind::Dtr, uint8_t(dtr), true});
    if (rts != rts_) log_.push_back(LineEvent{now, LineEvent::Kind::Rts, uint8_t(rts), true});
    if (dtr == dtr_ && rts == rts_) return;
    // Both calls below read these members, so the new levels are stored first.
    dtr_ = dtr;
    rts_ = rts;
    driveModemLines();
    gatesChanged();
}

std::string ScriptedInstrument::heardText() const {
    std::string s;
    for (const LineEvent& e : log_)
        if (e.kind == LineEvent::Kind::Byte && e.heard) s += char(e.value);
    return s;
}

// -------------------------------------------------------- to the PC ----

void ScriptedInstrument::send(std::string_view bytes) {
    if (!uart_) return;
    if (breakHeld_) {
        held_ += bytes;
        return;
    }
    for (const char c : bytes) transmit(uint8_t(c));
}

void ScriptedInstrument::transmit(uint8_t b) {
    uint8_t errors = 0;
    // The place counts bytes as they go out, so held bytes get theirs when the break ends. The
    // zero character of a break is not counted.
    if (auto it = script_.marks.find(sent_); it != script_.marks.end()) errors = it->second;
    if (!hearing()) errors |= lsr::kFraming;
    ++sent_;
    uart_->sendToPc(b, errors);
}

void ScriptedInstrument::holdBreak(uint64_t forUs) {
    if (!uart_) return;
    if (!breakHeld_) {
        breakHeld_ = true;
        // The receiver takes one all-zero character when the break starts
        // and nothing more until the line is back at mark.
        uart_->sendToPc(0x00, uint8_t(lsr::kBreak | lsr::kFraming));
    }
    // A second break during the first moves the end to forUs from now, even if that is earlier,
    // and sends no second break character.
    drop(breakEnd_);
    breakEnd_ = at(m_.nowUs() + forUs, [this] {
        breakEnd_ = 0;
        endBreak();
    });
}

void ScriptedInstrument::endBreak() {
    // Must be cleared before send(), which would otherwise put the bytes back into held_.
    breakHeld_ = false;
    const std::string waiting = std::exchange(held_, {});
    send(waiting);
}

// ------------------------------------------------ unasked text, lines ----

bool ScriptedInstrument::gateOpen(LineGate g) const {
    switch (g) {
    case LineGate::WhileDtr: return dtr_;
    case LineGate::WhileRts: return rts_;
    case LineGate::Always: break;
    }
    return true;
}

void ScriptedInstrument::armUnsolicited(size_t i, uint64_t atUs) {
    unsolicited_[i].timer = at(atUs, [this, i, atUs] {
        unsolicited_[i].timer = 0;
        emitUnsolicited(i, atUs);
    });
}

void ScriptedInstrument::emitUnsolicited(size_t i, uint64_t dueUs) {
    const UnsolicitedText& t = script_.unsolicited[i];
    Unsolicited& u = unsolicited_[i];
    // Counted before the text is made, so generate gets 1 the first time.
    ++u.emitted;
    send(t.generate ? t.generate(u.emitted) : t.text);
    if (t.everyUs == 0) {
        u.done = true;
        return;
    }
    // The next one counts from when this one was due, so a late edge
    // neither drops nor shifts the ones after it.
    armUnsolicited(i, dueUs + t.everyUs);
}

void ScriptedInstrument::gatesChanged() {
    const uint64_t now = m_.nowUs();
    for (size_t i = 0; i < unsolicited_.size(); ++i) {
        const UnsolicitedText& t = script_.unsolicited[i];
        Unsolicited& u = unsolicited_[i];
        const bool open = gateOpen(t.gate);
        // A text already armed keeps its time. After the gate reopens, firstUs counts anew but
        // emitted goes on, so a numbered text continues where it stopped. A one-time text already
        // sent does not come again.
        if (open && !u.timer && !u.done)
            armUnsolicited(i, now + t.firstUs);
        else if (!open)
            drop(u.timer);
    }
}

// The new drive lasts until it is set again or the next connection, which restores the script's
// drives.
void ScriptedInstrument::setModemLine(ModemLine line, LineDrive drive) {
    switch (line) {
    case ModemLine::Cts: drives_.cts = drive; break;
    case ModemLine::Dsr: drives_.dsr = drive; break;
    case ModemLine::Ri: drives_.ri = drive; break;
    case ModemLine::Dcd: drives_.dcd = drive; break;
    }
    driveModemLines();
}

// Works out all four inputs from the drives and the current DTR/RTS, so it has to run after any
// change to either.
void ScriptedInstrument::driveModemLines() {
    if (!uart_) return;
    const auto level = [this](LineDrive d) {
        switch (d) {
        case LineDrive::On: return true;
        case LineDrive::FollowsDtr: return dtr_;
        case LineDrive::FollowsRts: return rts_;
        case LineDrive::Off: break;
        }
        return false;
    };
    uart_->setModemInputs(ModemInputs{level(drives_.cts), level(drives_.dsr), level(drives_.ri), level(drives_.dcd)});
}

}  // namespace platform
