// An instrument on a serial line that acts from a script: it takes
// commands and answers them after a delay, echoes, sends text of its own
// once or at intervals, holds a break, marks chosen bytes with parity or
// framing errors, hears only at the line settings it expects, and drives
// its modem lines fixed, at given times or following DTR/RTS. Everything
// runs on the machine clock, so on the scripted clock a model does the
// same at the same microsecond every run. It logs what it received and
// the PC's DTR/RTS changes with their times.
//
// The instrument models of the catalogue are scripts for it; a model that
// computes its answers gives a rule a respond function.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/devices/uart.hpp"
#include "platform/pc/machine.hpp"

namespace platform {

// Where a command ends. The end is not part of the command.
struct CommandEnd {
    enum class Kind : uint8_t {
        Byte,   // at one given byte (CR by default)
        CrLf,   // at CR LF (a CR alone stays in the command)
        Count,  // after a given number of bytes (1: every byte is a command)
    };
    Kind kind = Kind::Byte;
    uint8_t byte = '\r';
    size_t count = 1;

    // At CR; an LF at the start of a command is dropped, so a PC that
    // ends its commands with CR LF is heard alike.
    static CommandEnd cr() { return {}; }
    static CommandEnd crLf() { return {Kind::CrLf, '\r', 1}; }
    static CommandEnd at(uint8_t b) { return {Kind::Byte, b, 1}; }
    static CommandEnd length(size_t n) { return {Kind::Count, '\r', n}; }
};

// The answer to one command. Rules are tried in order; the first that
// matches and still answers takes the command.
struct CommandRule {
    std::string command;
    bool prefix = false;  // matches every command that starts with `command`
    // The replies in turn, starting again after the last.
    std::vector<std::string> replies;
    // Computes the reply instead (nullopt: no reply). Given the command.
    std::function<std::optional<std::string>(const std::string&)> respond;
    // Answers this many times; after that the rule is passed over, and a
    // later rule or the unknown-command reply takes the command.
    std::optional<unsigned> times;
    // From the command's last bit to the reply; unset: the script's delay.
    std::optional<uint64_t> delayUs;
};

// Which PC line a gated behaviour or a modem line follows.
enum class LineGate : uint8_t { Always, WhileDtr, WhileRts };

// Text the instrument sends unasked: once, or every `everyUs`. Times count
// from the connection, or for a gated one from when its line came on; the
// gate going off stops it until the line comes on again.
struct UnsolicitedText {
    std::string text;
    // Computes the n-th text instead (n counts from 1).
    std::function<std::string(uint64_t n)> generate;
    uint64_t firstUs = 0;
    uint64_t everyUs = 0;  // 0: once
    LineGate gate = LineGate::Always;
};

// The instrument holds its transmit line in break: from atUs after the
// connection, for forUs. Its own bytes wait until the break ends.
struct BreakHold {
    uint64_t atUs = 0;
    uint64_t forUs = 0;
};

// A modem line the instrument drives.
enum class ModemLine : uint8_t { Cts, Dsr, Ri, Dcd };
enum class LineDrive : uint8_t { Off, On, FollowsDtr, FollowsRts };

struct ModemDrives {
    LineDrive cts = LineDrive::On;
    LineDrive dsr = LineDrive::On;
    LineDrive ri = LineDrive::Off;
    LineDrive dcd = LineDrive::Off;
};

// A modem line changes its drive atUs after the connection.
struct ModemChange {
    uint64_t atUs = 0;
    ModemLine line = ModemLine::Cts;
    LineDrive drive = LineDrive::Off;
};

// The line settings the instrument is set to. The speed matches within
// 2 %, the frame exactly.
struct ExpectedLine {
    uint32_t baud = 9600;
    int dataBits = 8;
    UartParity parity = UartParity::None;
    int stopBits = 1;
    bool matches(const LineSettings& s) const;
};

struct InstrumentScript {
    CommandEnd commandEnd;
    // A command that grows longer than this without its end is dropped.
    size_t maxCommandLength = 256;
    std::vector<CommandRule> rules;
    // The reply to a command no rule takes; nullopt: silence.
    std::optional<std::string> unknownReply;
    uint64_t replyDelayUs = 1000;
    // Every byte heard goes back at once.
    bool echo = false;
    std::vector<UnsolicitedText> unsolicited;
    std::vector<BreakHold> breaks;
    // Error marks (lsr::kParity, lsr::kFraming) on chosen bytes the
    // instrument sends, by their place in all it sends (counting from 0).
    std::map<uint64_t, uint8_t> marks;
    // nullopt: the instrument hears at any line settings. Otherwise, at
    // other settings the bytes from the PC go unheard and the instrument's
    // own bytes arrive framing-marked.
    std::optional<ExpectedLine> expectedLine;
    ModemDrives modem;
    std::vector<ModemChange> modemChanges;
};

// What the instrument saw on the line.
struct LineEvent {
    enum class Kind : uint8_t {
        Byte,   // value: the byte, to the line's data bits when heard; heard: at the expected settings
        Dtr,    // value: 1 on, 0 off
        Rts,
        Break,  // the PC's break: 1 on, 0 off
    };
    uint64_t atUs = 0;
    Kind kind = Kind::Byte;
    uint8_t value = 0;
    bool heard = true;
    friend bool operator==(const LineEvent&, const LineEvent&) = default;
};

class ScriptedInstrument : public SerialDevice {
public:
    ScriptedInstrument(Machine& m, InstrumentScript script);
    ~ScriptedInstrument() override;
    ScriptedInstrument(const ScriptedInstrument&) = delete;
    ScriptedInstrument& operator=(const ScriptedInstrument&) = delete;

    // SerialDevice
    void connected(Uart& u) override;
    void disconnected() override;
    void byteFromPc(uint8_t b) override;
    void lineSettingsChanged(const LineSettings& s) override;
    void modemControlChanged(bool dtr, bool rts) override;

    // Sends bytes towards the PC now (when a break is held: once it ends).
    void send(std::string_view bytes);
    // Holds the transmit line in break from now for forUs.
    void holdBreak(uint64_t forUs);
    bool breakHeld() const { return breakHeld_; }
    void setModemLine(ModemLine line, LineDrive drive);
    // The line settings are the ones the instrument expects (or it
    // expects none).
    bool hearing() const;

    const std::vector<LineEvent>& log() const { return log_; }
    // The bytes heard so far (at the expected settings, to their data bits).
    std::string heardText() const;
    const InstrumentScript& script() const { return script_; }
    Uart* uart() const { return uart_; }

private:
    struct Unsolicited {
        uint64_t emitted = 0;
        uint64_t timer = 0;  // key of its pending event, 0: none
        bool done = false;
    };
    Machine& m_;
    InstrumentScript script_;
    Uart* uart_ = nullptr;
    std::string command_;
    std::vector<unsigned> answered_;  // per rule
    std::vector<Unsolicited> unsolicited_;
    ModemDrives drives_;
    bool dtr_ = false, rts_ = false, pcBreak_ = false;
    bool breakHeld_ = false;
    uint64_t breakEnd_ = 0;  // key of the event that ends the break
    std::string held_;       // bytes that wait for the break to end
    uint64_t sent_ = 0;      // bytes sent so far, for the marks
    std::vector<LineEvent> log_;
    // Pending events by a key of ours (never 0), with the machine's id.
    std::unordered_map<uint64_t, int> events_;
    uint64_t nextKey_ = 1;

    uint64_t at(uint64_t atUs, std::function<void()> f);
    void drop(uint64_t& key);
    void cancelAll();
    void take(uint8_t b);
    void command(const std::string& cmd);
    void transmit(uint8_t b);
    void endBreak();
    bool gateOpen(LineGate g) const;
    void armUnsolicited(size_t i, uint64_t atUs);
    void emitUnsolicited(size_t i, uint64_t dueUs);
    void gatesChanged();
    void driveModemLines();
};

}  // namespace platform
