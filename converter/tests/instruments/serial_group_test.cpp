// The serial instruments read through ReadConverter against scripted
// instruments: what each sends on which line settings, what it makes of
// the reply, and whether the port stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converter/serial_instruments.hpp"
#include "converter/tests/converter_bench.hpp"
#include "platform/devices/instrument_model.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace converter {
namespace {

using platform::operator""_cp;
using platform::CommandEnd;
using platform::CommandRule;
using platform::ExpectedLine;
using platform::InstrumentScript;
using platform::ScriptedInstrument;
using platform::UartParity;
using testing::ConverterBench;
using testing::Reading;

// The Value handed to each reading made here. Getting exactly -1 back means the branch never wrote
// a value, so failure tests can tell "kept" from "set to 0"; no test in this file may therefore
// expect -1 as a real result.
constexpr float kUntouched = -1.0f;

// Sets command and replies and leaves the other fields at their defaults; a test that needs more,
// such as `times`, changes the returned rule. Several replies are used up one per matching
// command, while a single one answers each repeat, as the three rounds of the two-port test need.
CommandRule rule(std::string command, std::vector<std::string> replies) {
    CommandRule r;
    r.command = std::move(command);
    r.replies = std::move(replies);
    return r;
}

// The arguments run data, parity, stop, but ExpectedLine takes the baud rate first. The default of
// 9600 matches the rate readStepping passes in.
ExpectedLine line(int data, UartParity parity, int stop, uint32_t baud = 9600) {
    return ExpectedLine{baud, data, parity, stop};
}
const ExpectedLine k7E1 = line(7, UartParity::Even, 1);
const ExpectedLine k7E2 = line(7, UartParity::Even, 2);
const ExpectedLine k7N2 = line(7, UartParity::None, 2);
const ExpectedLine k8N1 = line(8, UartParity::None, 1);

constexpr uint64_t kTickUs = 54925;  // the BIOS tick, 65536 / 1 193 182 s
constexpr uint64_t kSecondUs = 1000000;

// When the instrument heard each byte that starts one of its commands
// (the bytes equal to `first`, in order).
std::vector<uint64_t> heardAt(const ScriptedInstrument& inst, char first) {
    // Compares every heard byte, not just the first of a command, so `first` must be a letter that
    // occurs nowhere else in the commands sent: 'S' fits "SND" because "CCM 1", "TRN" and "GTO
    // 400" have no S. The cast makes the comparison unsigned, as the log holds it.
    std::vector<uint64_t> times;
    for (const platform::LineEvent& e : inst.log())
        if (e.kind == platform::LineEvent::Kind::Byte && e.heard && e.value == uint8_t(first)) times.push_back(e.atUs);
    return times;
}

// The last change of a modem line before `beforeUs`, if any.
const platform::LineEvent* lastChange(const ScriptedInstrument& inst, platform::LineEvent::Kind line,
                                      uint64_t beforeUs) {
    // The result points into the instrument's log and is null if the line never changed before
    // that time. The comparison is strict, so passing the time of a change already found gives the
    // change before it; the DTR test steps back this way.
    const platform::LineEvent* last = nullptr;
    for (const platform::LineEvent& e : inst.log())
        if (e.kind == line && e.atUs < beforeUs) last = &e;
    return last;
}

// A wait of `ticks` counted tick edges, from wherever in a tick it starts,
// plus the bytes sent around it.
void ExpectTicksBetween(uint64_t fromUs, uint64_t toUs, int ticks) {
    // Checked first because the times are unsigned: with `toUs` earlier, the subtractions below
    // would wrap to a huge number.
    ASSERT_GE(toUs, fromUs);
    // The first tick edge may come right after the wait starts, so n edges can take little more
    // than n - 1 full ticks. For 18 ticks the accepted span is 17 * 54925 = 933725 us up to 18 *
    // 54925 + 10000 = 998650 us, the last 10 ms being room for the bytes.
    EXPECT_GE(toUs - fromUs, uint64_t(ticks - 1) * kTickUs) << ticks << " ticks";
    EXPECT_LE(toUs - fromUs, uint64_t(ticks) * kTickUs + 10000) << ticks << " ticks";
}

// Joins a converter bench to scripted instruments on COM1 and COM2. A test attaches a script,
// reads once or more through ReadConverter, then checks the reading, the bytes the instrument
// heard and the open-port entry. Port state stays in `b` between readings, so the first reading of
// a test includes the opening and set-up, and later ones do not.
class SerialInstruments : public ::testing::Test {
protected:
    // The ports hold plain pointers to the instruments, so they are disconnected here, while both
    // sides still exist; the members are destroyed only after this body has run.
    ~SerialInstruments() override {
        for (int com = 1; com <= 2; ++com)
            if (instruments_[std::size_t(com - 1)]) b.pc.com(com).connect(nullptr);
    }
    // Attaching again to the same port replaces the instrument but leaves the converter's own
    // state alone, so the port still counts as open. A reference returned earlier for that port is
    // dead from then on.
    ScriptedInstrument& attach(InstrumentScript script, int com = 1) {
        auto& slot = instruments_[std::size_t(com - 1)];
        // Must come before the assignment below, which destroys the old instrument while the port
        // would still point to it.
        if (slot) b.pc.com(com).connect(nullptr);
        slot = std::make_unique<ScriptedInstrument>(b.machine(), std::move(script));
        b.pc.com(com).connect(slot.get());
        return *slot;
    }
    // An instrument that speaks when spoken to: it compares each command, without its end, with
    // the rules. Tests that need a catch-all reply set `unknownReply` on the result.
    static InstrumentScript answering(ExpectedLine expected, CommandEnd end, std::vector<CommandRule> rules) {
        InstrumentScript s;
        s.expectedLine = expected;
        s.commandEnd = end;
        s.rules = std::move(rules);
        return s;
    }
    // Sends the text by itself every `everyUs`.
    static InstrumentScript sending(ExpectedLine expected, std::string text, uint64_t everyUs = 200000) {
        // No rules are set, so whatever the converter sends gets no scripted answer; the text
        // comes on its own schedule.
        InstrumentScript s;
        s.expectedLine = expected;
        s.unsolicited.push_back(platform::UnsolicitedText{std::move(text), {}, 1000, everyUs, platform::LineGate::Always});
        return s;
    }
    Reading read(int16_t type, int16_t channel, int16_t port = 1) { return b.read(type, channel, port, kUntouched); }
    // A reading of a motor or wavelength series: request, target, step flag.
    Reading readStepping(int16_t type, int16_t channel, int16_t request, int16_t target, int16_t step) {
        // Calls ReadConverter directly because target and step have to be given. The fields of `r`
        // go in as the call's arguments, and the status, value and Request seen afterwards are
        // what the branch left in them; Request drops to 0 once a request is carried out.
        // MachineUs is not filled in here, so timing checks use read() or the instrument's log.
        Reading r;
        r.Value = kUntouched;
        r.Channel = channel;
        r.Port = 1;
        r.BaudRate = 9600;
        r.DeviceType = type;
        r.Request = request;
        int16_t spare = 0;
        ReadConverter(b.state, b.tk, spare, r.Channel, r.Value, r.StatusText, r.Range, r.Port, r.BaudRate, r.DeviceType,
                      r.Request, target, step);
        return r;
    }
    // The table is indexed by plane, not by COM port, and holds the device type that has the port
    // open, 0 when it is closed. Tests that stay on plane 1 can leave out the argument.
    int16_t openPort(int16_t plane = 1) const { return b.state.OpenPortTable[std::size_t(plane)]; }

    ConverterBench b;

private:
    // Slot 0 is COM1 and slot 1 is COM2. Declared after `b` so that the instruments, which were
    // built on its machine, are destroyed before it.
    std::array<std::unique_ptr<ScriptedInstrument>, 2> instruments_;
};

// ---- one command, one reply ---------------------------------------------------

struct ExchangeRow {
    // Becomes part of the test's name through rowName, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    int16_t type, channel;
    ExpectedLine expected;
    CommandEnd end;
    std::string command;  // as the instrument hears it, without its end
    std::string sent;     // the bytes on the line
    std::string reply;
    // With a value, the reading must match it; when empty, Value has to come back as kUntouched.
    // The status text is compared either way, blanks included.
    std::optional<float> value;  // else the status text, the value kept
    std::string status;
    // In the table a "Timeout" closes the port, while an overflow or a wrong range leaves it open:
    // the instrument did answer.
    bool portOpen;
};

// GoogleTest finds this by argument lookup and shows the row's name in a failure instead of
// dumping the bytes of the struct.
void PrintTo(const ExchangeRow& row, std::ostream* os) { *os << row.name; }

class Exchanges : public SerialInstruments, public ::testing::WithParamInterface<ExchangeRow> {};

TEST_P(Exchanges, SendTheCommandAndReadTheReply) {
    const ExchangeRow& row = GetParam();
    ScriptedInstrument& inst = attach(answering(row.expected, row.end, {rule(row.command, {row.reply})}));
    const Reading r = read(row.type, row.channel);
    EXPECT_EQ(r.StatusText, row.status);
    if (row.value) {
        // The tolerance is relative above 1 and absolute below: 47.0 may be off by 0.00047, 0.418
        // by 0.00001. That leaves room for the decimal text being turned into a float.
        EXPECT_NEAR(r.Value, *row.value, 1e-5 * std::max(1.0f, std::fabs(*row.value)));
    } else {
        EXPECT_EQ(r.Value, kUntouched);
    }
    // Just the beginning is compared, since more may follow: a row that times out can send its
    // command again, and type 58 goes on from its set-up command "R" to "M", which asks for the
    // value.
    EXPECT_EQ(inst.heardText().substr(0, row.sent.size()), row.sent);
    EXPECT_EQ(openPort(), row.portOpen ? row.type : 0);
}

// The CR ends the command and is not part of it, but an LF before it is. "D\n\r" on the line is
// therefore the command "D\n" in a rule, while "P\r\n" is plain "P".
const CommandEnd kCr = CommandEnd::cr();

std::string rowName(const ::testing::TestParamInfo<ExchangeRow>& row) { return row.param.name; }

// Pairs of rows show one rule from both sides: type 2 takes "+012.34" but times out on the same
// number without a sign, and type 69 takes a pH line on channel 11 but calls it a wrong range on
// channel 13. In the type 58 row the digits after M are hexadecimal: 1A2h is 418, which is read as
// 0.418.
INSTANTIATE_TEST_SUITE_P(
    Table, Exchanges,
    ::testing::Values(
        ExchangeRow{"type2_signed", 2, 1, k7E2, kCr, "P", "P\r\n", "+012.34 g\r\n", 12.34f, "", true},
        ExchangeRow{"type2_unsigned_times_out", 2, 1, k7E2, kCr, "P", "P\r\n", "012.34 g\r\n", {}, "Timeout", false},
        ExchangeRow{"type13_balance", 13, 1, k7E1, kCr, "P3", "P3\r\n", "US,-0001.50 g\r\n", -1.5f, "", true},
        ExchangeRow{"type13_wrong_line_not_understood", 13, 1, k8N1, kCr, "P3", "", "US,-0001.50 g\r\n", {}, "Timeout",
                    false},
        ExchangeRow{"type52_value_after_the_echo", 52, 1, k8N1, CommandEnd::length(2), "P1", "P1", "P1\r\n+1.2345\r\n",
                    1.2345f, "", true},
        ExchangeRow{"type69_pH", 69, 11, k8N1, kCr, "V", "V\r", "  7.02pH\r", 7.02f, "", true},
        ExchangeRow{"type69_pH_on_temperature", 69, 13, k8N1, kCr, "V", "V\r", "  7.02pH\r", {}, "Falscher Bereich",
                    true},
        ExchangeRow{"type69_over", 69, 11, k8N1, kCr, "V", "V\r", "OVER\r", {}, " Überlauf  ", true},
        ExchangeRow{"type77_mV", 77, 1, k7N2, kCr, "D\n", "D\n\r", "DC -1.234  mV\r\n", -1.234f, "", true},
        ExchangeRow{"type77_over", 77, 1, k7N2, kCr, "D\n", "D\n\r", "DC    O.L  mV\r\n", {}, "Überlauf ", true},
        ExchangeRow{"type77_under", 77, 1, k7N2, kCr, "D\n", "D\n\r", "DC   -O.L  mV\r\n", {}, "Unterlauf ", true},
        ExchangeRow{"type82_ohm_on_nine", 82, 9, k7N2, kCr, "D\n", "D\n\r", "OH  47.00 Ohm\r\n", 47.0f, "", true},
        ExchangeRow{"type58_hex", 58, 1, line(8, UartParity::Even, 2), CommandEnd::at(3), "\x02M", "\x02R\x03",
                    "\x06\x02M1A2", 0.418f, "", true}),
    rowName);

// ---- instruments that send by themselves ---------------------------------------

TEST_F(SerialInstruments, UnitRuleTakesItsChannelsUnitOnly) {
    // The same pH line is read on two channels. Channel 2 wants that unit; channel 1 wants
    // another, so it must refuse at once and leave both the value and the open port as they were.
    ScriptedInstrument& inst = attach(sending(k8N1, "   7.02  pH\r\n"));
    Reading r = read(54, 2);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 7.02f);
    EXPECT_EQ(inst.heardText(), "");  // nothing is sent
    r = read(54, 1);
    EXPECT_EQ(r.StatusText, "Falscher Kanal");
    EXPECT_EQ(r.Value, kUntouched);
    EXPECT_LT(r.MachineUs, 1000000u);  // no retry
    EXPECT_EQ(openPort(), 54);
}

TEST_F(SerialInstruments, ModeRuleScalesAndNamesAnotherMode) {
    // The reading comes back in volts: 12.34 mV gives 0.01234. Channel 2 expects another mode, so
    // the same line is refused there.
    attach(sending(line(8, UartParity::None, 2), "DCV 12.34mV\r\n"));
    Reading r = read(66, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_NEAR(r.Value, 0.01234f, 1e-7);
    r = read(66, 2);
    EXPECT_EQ(r.StatusText, "Falscher Bereich");
    EXPECT_EQ(r.Value, kUntouched);
}

TEST_F(SerialInstruments, SelfSendingInstrumentStartsTheSeriesThenStepsIt) {
    attach(sending(k8N1, "  12.5\r", 300000));
    Reading r = read(79, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    // The reading leaves a key in the console: "s" when it starts the series, a blank on the next
    // one. Taking the key out here keeps it from being mistaken for the second reading's.
    EXPECT_EQ(b.tk.Rt.console.inkey(), "s");
    r = read(79, 1);
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_EQ(b.tk.Rt.console.inkey(), " ");
}

TEST_F(SerialInstruments, SelfSendingInstrumentEndsOnEsc) {
    // A default script sends nothing, so no line can end the reading; the Esc does. It has to be
    // in the keyboard buffer beforehand because the call does not return while it waits.
    attach(InstrumentScript{});
    toolkit::machine::StuffKeyboard(b.tk.Low, "\x1b");
    const Reading r = read(79, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_EQ(r.Value, kUntouched);
}

// ---- own flows ----------------------------------------------------------------

TEST_F(SerialInstruments, RangeCheckedMultimeterComparesTheUnit) {
    // "uA": seven data bits carry no micro sign.
    ScriptedInstrument& inst = attach(answering(k7E2, kCr, {rule("d\n", {" 12.5\r\n"}),
                                                            rule("r\n", {"uA\r\n"})}));
    // Two exchanges make one reading: "d" fetches the number, "r" the unit, and the unit must be
    // the one channel 5 stands for. Channel 2 gets the same two answers and fails on the unit
    // alone.
    Reading r = read(22, 5);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_EQ(inst.heardText(), "d\n\rr\n\r");
    r = read(22, 2);
    EXPECT_EQ(r.StatusText, "Bereich falsch");
    // Replaces the instrument on a port that stays open, which also ends the life of `inst`. There
    // is no rule for "r" now, so the overflow must be recognised from the answer to "d".
    attach(answering(k7E2, kCr, {rule("d\n", {"Overflow\r\n"})}));
    r = read(22, 5);
    EXPECT_EQ(r.StatusText, "Überlauf     ");
    EXPECT_EQ(openPort(), 22);
}

TEST_F(SerialInstruments, MultiProbeThermometerNamesThePlane) {
    attach(answering(k8N1, kCr, {rule("V", {std::string("3:  23.4°C\r"_cp)})}));
    Reading r = read(69, 17);
    EXPECT_FLOAT_EQ(r.Value, 23.4f);
    // The digit before the colon picks the plane the value belongs to, and the reading moves
    // CurrentPlane there.
    EXPECT_EQ(b.planes.Limits.CurrentPlane, 3);
    // A plane the edition does not have is no match; the exchange goes on.
    b.planes.Limits.CurrentPlane = 1;
    // Together with the plane set back to 1, this undoes what the first reading left for plane 3.
    // Below, the line for plane 7 is passed over and the next answer, for plane 2, is taken.
    b.state.OpenPortTable[3] = 0;
    attach(answering(k8N1, kCr,
                     {rule("V", {std::string("7:  23.4°C\r"_cp), std::string("2:  21.0°C\r"_cp)})}));
    r = read(69, 17);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 21.0f);
    EXPECT_EQ(b.planes.Limits.CurrentPlane, 2);
}

TEST_F(SerialInstruments, PhotometerSetUpErrorThenTheFailedCommandTimesOut) {
    // "CCM 1" succeeds and "TRN" is refused, so the first call ends with the error text and never
    // asks for a value; the port stays open for another try.
    ScriptedInstrument& inst = attach(answering(k8N1, kCr, {rule("CCM 1\n", {"OK\r\n"}),
                                                            rule("TRN\n", {"ER\r\n"})}));
    Reading r = read(33, 1);
    EXPECT_EQ(r.StatusText, "Fehler   ");
    EXPECT_EQ(r.Value, kUntouched);
    EXPECT_EQ(openPort(), 33);
    EXPECT_EQ(inst.heardText(), "CCM 1\n\rTRN\n\r");
    r = read(33, 1);
    EXPECT_EQ(r.StatusText, "Timeout");
    EXPECT_EQ(openPort(), 0);
    // The second call resumes at "TRN" and does not repeat "CCM 1". The 17 bytes are 7 for "CCM
    // 1\n\r" and 5 for each of the two "TRN\n\r".
    EXPECT_EQ(inst.heardText().substr(0, 17), "CCM 1\n\rTRN\n\rTRN\n\r");
}

// ---- positioning ----------------------------------------------------------------

TEST_F(SerialInstruments, PhotometerGoesToTheWavelengthThenReads) {
    ScriptedInstrument& inst = attach(answering(k8N1, kCr,
                                                {rule("CCM 1\n", {"OK\r\n"}), rule("ABS\n", {"OK\r\n"}),
                                                 rule("GTO 400\n", {"OK\r\n"}), rule("SND\n", {"   NM 0.456 OK\r\n"})}));
    // This makes the set-up send "ABS"; with the index left alone, as in the other photometer
    // tests, it sends "TRN".
    b.planes.currentOptions().QuantityIndex = 5;  // extinction
    Reading r = readStepping(33, 1, 1, 400, 0);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 0.456f);
    EXPECT_EQ(inst.heardText(), "CCM 1\n\rABS\n\rGTO 400\n\rSND\n\r");
    // A target it never reports: "Timeout", the port stays open.
    r = readStepping(33, 1, 1, 500, 0);
    EXPECT_EQ(r.StatusText, "Timeout");
    EXPECT_EQ(r.Value, kUntouched);
    EXPECT_EQ(openPort(), 33);
}

TEST_F(SerialInstruments, MonochromatorSetsItsModeAndWavelength) {
    // Mode and wavelength have no rules here, so the branch must go on without an answer to them.
    // The answer to "." holds both the wavelength 500 and the value 0.456, and the latter has to
    // be picked.
    ScriptedInstrument& inst = attach(answering(line(8, UartParity::None, 2), CommandEnd::crLf(),
                                                {rule(".", {"T 500nm ABS    A 0.456\r\n"})}));
    const Reading r = readStepping(27, 1, 1, 500, 0);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 0.456f);
    EXPECT_EQ(inst.heardText(), "MODE T\r\nWAVE500\r\n.\r\n");
}

TEST_F(SerialInstruments, PositionerStepsThenWaitsForReady) {
    // "I0020" has no rule, so opening must not depend on an answer to it. With the port already
    // open the step is "C" instead, which is answered by READY before the value is asked for.
    ScriptedInstrument& inst = attach(answering(
        k7E2, kCr, {rule("V", {" 12.5\r\n"}), rule("C\n", {"READY\r\n"})}));
    Reading r = readStepping(45, 1, 1, 0, 1);  // opening: the step command
    EXPECT_EQ(r.StatusText, "");
    EXPECT_EQ(r.Request, 0);
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_EQ(inst.heardText(), "I0020\n\rV\r\n");
    r = readStepping(45, 1, 1, 0, 1);  // port open: the move, then the reading
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_EQ(inst.heardText(), "I0020\n\rV\r\nC\n\rV\r\n");
}

TEST_F(SerialInstruments, CalibratedConverterScalesBetweenZeroAndFullScale) {
    // Commands are single bytes, so "WVPFYZT" is seven of them, and W, V, P and F go unanswered. Y
    // gives the zero point, Z full scale and T the reading, whose 04 lies halfway between their 00
    // and 08. The length is spelled out for the zero reply because a plain literal would end at
    // its first byte.
    InstrumentScript s = answering(k8N1, CommandEnd::length(1),
                                   {rule("Y", {std::string("\x00\xE4", 2)}),
                                    rule("Z", {"\x08\xE4"}),
                                    rule("T", {"\xFF\x04\xE4", "\xE4\x04"})});
    ScriptedInstrument& inst = attach(s);
    Reading r = read(36, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 1024.0f);
    EXPECT_EQ(inst.heardText(), "WVPFYZT");
    r = read(36, 1);  // the bytes swapped
    EXPECT_FLOAT_EQ(r.Value, 1024.0f);
    EXPECT_EQ(openPort(), 36);
}

TEST_F(SerialInstruments, CalibratedConverterWithoutDsr) {
    // With DSR off the branch reports that no converter is there and leaves the port closed. The
    // time bounds show that it waits about five seconds for the line before giving up.
    InstrumentScript s;
    s.modem.dsr = platform::LineDrive::Off;
    attach(s);
    const Reading r = read(36, 1);
    EXPECT_EQ(r.StatusText, "Kein Wandler");
    EXPECT_EQ(r.Value, kUntouched);
    EXPECT_EQ(openPort(), 0);
    EXPECT_GE(r.MachineUs, 5000000u);
    EXPECT_LT(r.MachineUs, 7000000u);
}

TEST_F(SerialInstruments, TwoChannelDisplayDecodesItsDisplay) {
    InstrumentScript s = answering(line(8, UartParity::None, 2), CommandEnd::length(2), {});
    // Sent for any command, since the script has no rules. Bytes 21 and 03, read as hex digits,
    // give 321 for display 1, and 01 is its channel byte; 45 and 81 give 145 for display 2, the
    // top bit of 81 making it negative, with channel byte 02. Channel 18 is 16 + 2: the second
    // display, channel byte 2.
    s.unknownReply = std::string("\x21\x03\x01\x45\x81\x02", 6);
    ScriptedInstrument& inst = attach(s);
    Reading r = read(11, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 321.0f);
    EXPECT_EQ(inst.heardText().substr(0, 4), std::string("\x01\x02\x01\x02", 4));  // a new pair, then the reading
    r = read(11, 18);  // display 2, channel byte 2: negative, 145
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, -145.0f);
}

TEST_F(SerialInstruments, TwoChannelDisplayStepsAndPositions) {
    InstrumentScript s = answering(line(8, UartParity::None, 2), CommandEnd::length(2), {});
    s.unknownReply = std::string("\x21\x03\x01\x45\x81\x02", 6);
    ScriptedInstrument& inst = attach(s);
    Reading r = readStepping(11, 1, 1, 0, 1);
    EXPECT_EQ(r.Request, 0);
    EXPECT_FLOAT_EQ(r.Value, 321.0f);
    // A step is asked for by adding 40h to the first byte of a pair, 01 becoming 41. The two plain
    // pairs of an ordinary first reading follow.
    EXPECT_EQ(inst.heardText(), std::string("\x41\x02\x01\x02\x01\x02", 6));
    // Target 31: ones 1, tens 3: display 2's byte marked.
    r = readStepping(11, 1, 1, 31, 0);
    EXPECT_EQ(r.Request, 0);
    // The first six bytes belong to the step above. Positioning sends a single pair, with the 40h
    // on the second byte this time.
    EXPECT_EQ(inst.heardText().substr(6), std::string("\x01\x42", 2));
}

TEST_F(SerialInstruments, TwoChannelDisplayOtherChannelByte) {
    InstrumentScript s = answering(line(8, UartParity::None, 2), CommandEnd::length(2), {});
    // The digits still say 321, but the channel byte is 05 where channel 1 needs 01. The reading
    // is refused and Value becomes 0, not kept as in most other refusals.
    s.unknownReply = std::string("\x21\x03\x05\x00\x00\x02", 6);
    attach(s);
    const Reading r = read(11, 1);
    EXPECT_EQ(r.StatusText, " Ber. falsch");
    EXPECT_EQ(r.Value, 0.0f);
}

TEST_F(SerialInstruments, ComplementDisplayAt300Baud) {
    InstrumentScript s = answering(line(7, UartParity::None, 1, 300), CommandEnd::at(5), {});
    CommandRule once = rule("", {"25432"});
    // Answers once and then falls silent, so that the second reading on the open port runs into
    // its timeout. This one has its own text and, unlike the plain "Timeout" of other types,
    // leaves the port open.
    once.times = 1;
    s.rules.push_back(once);
    attach(s);
    const Reading r = read(49, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 23.45f);
    // The branch reports the rate it used; the instrument expects 300 baud, not the usual 9600.
    EXPECT_EQ(r.BaudRate, 300);
    const Reading silent = read(49, 1);
    EXPECT_EQ(silent.StatusText, "  TimeOut  ");
    EXPECT_EQ(openPort(), 49);
}

TEST_F(SerialInstruments, ChannelOutsideTheBranchEndsBeforeAnythingIsSent) {
    ScriptedInstrument& inst = attach(InstrumentScript{});
    for (const auto& [type, channel] : std::vector<std::pair<int16_t, int16_t>>{
             {22, 11}, {63, 12}, {66, 5}, {68, 0}, {69, 19}, {77, 13}, {82, 12}, {83, 0}, {11, 33}}) {
        SCOPED_TRACE("type " + std::to_string(type) + " channel " + std::to_string(channel));
        const Reading r = read(type, channel);
        EXPECT_EQ(r.StatusText, "Falscher Kanal");
        EXPECT_EQ(r.Value, kUntouched);
    }
    // The log also records changes of DTR and RTS, so an empty one shows that the port was not
    // even opened.
    EXPECT_TRUE(inst.log().empty());
}

TEST_F(SerialInstruments, ScanningPhotometerPrintsFromTheSixthReading) {
    // Five readings use "REMOTE", and from the sixth on "PRINT" is sent; the two answers differ so
    // that the value shows which one was used. The count lives in the converter state apart from
    // the open-port entry, survives a reopening, and stops at 6 although seven readings are made.
    ScriptedInstrument& inst =
        attach(answering(k7E2, kCr, {rule("REMOTE ", {" 0.5\r"}), rule("PRINT ", {" 0.7\r"})}));
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FLOAT_EQ(read(65, 1).Value, 0.5f);
        if (k == 3) b.state.OpenPortTable[1] = 0;  // opened again: the count goes on
    }
    EXPECT_FLOAT_EQ(read(65, 1).Value, 0.7f);
    EXPECT_FLOAT_EQ(read(65, 1).Value, 0.7f);
    EXPECT_EQ(b.state.SerialInstruments.ScanningReadings, 6);
    EXPECT_NE(inst.heardText().find("PRINT \r"), std::string::npos);
}

TEST_F(SerialInstruments, TwoPortsEachWithItsOwnCommandAndWait) {
    ScriptedInstrument& meter =
        attach(answering(k7N2, kCr, {rule("D\n", {"xxDC-0001.2mV  \r\n"})}), 1);
    ScriptedInstrument& balance = attach(answering(k7E2, kCr, {rule("P", {"+012.34 g\r\n"})}), 2);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The plane selects the open-port entry, so it has to be changed along with the port. That
        // way type 63 stays open under plane 1 while type 2 is read under plane 2, and neither is
        // opened again.
        b.planes.Limits.CurrentPlane = 1;
        Reading r = read(63, 1, 1);
        EXPECT_EQ(r.StatusText, "");
        EXPECT_FLOAT_EQ(r.Value, -1.2f);
        if (k > 0) ExpectTicksBetween(0, r.MachineUs, 8);  // the port open: the answer wait alone
        // Lines each sends while the other port is read are never taken.
        meter.send("xxDC-0009.9mV  \r\n");
        b.planes.Limits.CurrentPlane = 2;
        r = read(2, 1, 2);
        EXPECT_EQ(r.StatusText, "");
        EXPECT_FLOAT_EQ(r.Value, 12.34f);
        if (k > 0) ExpectTicksBetween(0, r.MachineUs, 12);
        balance.send("+099.99 g\r\n");
    }
    // Exactly one command per round: a stray line left by send() must neither be taken as the
    // answer nor cause a second request.
    EXPECT_EQ(meter.heardText(), "D\n\rD\n\rD\n\r");
    EXPECT_EQ(balance.heardText(), "P\r\nP\r\nP\r\n");
    EXPECT_EQ(b.state.OpenPortTable[1], 63);
    EXPECT_EQ(b.state.OpenPortTable[2], 2);
}

TEST_F(SerialInstruments, ALineArrivingBetweenReadingsIsNeverTaken) {
    ScriptedInstrument& inst = attach(answering(k7E2, kCr, {rule("P", {"+1.0\r\n", "+2.0\r\n"})}));
    EXPECT_FLOAT_EQ(read(2, 1).Value, 1.0f);
    inst.send("+9.9\r\n");
    // Lets the stray line arrive completely before the next reading. Its six characters of 11 bits
    // each take about 7 ms at 9600 baud, and five ticks are about 275 ms.
    toolkit::machine::WaitTicks(b.tk.Low, 5);
    EXPECT_FLOAT_EQ(read(2, 1).Value, 2.0f);
}

// ---- set-ups after opening --------------------------------------------------------

TEST_F(SerialInstruments, ThreeChannelBalanceHasRtsAndDtrOffBeforeItsFirstCommand) {
    ScriptedInstrument& inst = attach(answering(k7E1, kCr, {rule("SI", {"S S     12.500 g\r\n"})}));
    const Reading r = read(28, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    const std::vector<uint64_t> sent = heardAt(inst, 'S');
    // front() on an empty vector is undefined, so the test has to stop here if nothing was heard.
    ASSERT_FALSE(sent.empty());
    // The last change before the first command byte is the state the line has while that command
    // goes out.
    const platform::LineEvent* dtr = lastChange(inst, platform::LineEvent::Kind::Dtr, sent.front());
    const platform::LineEvent* rts = lastChange(inst, platform::LineEvent::Kind::Rts, sent.front());
    ASSERT_NE(dtr, nullptr);
    ASSERT_NE(rts, nullptr);
    EXPECT_EQ(dtr->value, 0);
    EXPECT_EQ(rts->value, 0);
}

TEST_F(SerialInstruments, HexBalanceSetUpWaitsOutAnErrorAnswerWithoutSendingAgain) {
    ScriptedInstrument& inst =
        attach(answering(line(8, UartParity::Even, 2), CommandEnd::at(3),
                         {rule("\x02R", {"O\r\n"}), rule("\x02T14", {"E\r\n"}), rule("\x02T12", {"O\r\n"}),
                          rule("\x02M", {"\x06\x02M1A2"})}));
    const Reading r = read(58, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 0.418f);
    EXPECT_EQ(inst.heardText(), "\x02R\x03\x02T14\x03\x02T12\x03\x02M\x03");
    const std::vector<uint64_t> at = heardAt(inst, '\x02');
    // Four STX bytes mean four commands, the refused "T14" not repeated. The indexing below relies
    // on the count, hence ASSERT.
    ASSERT_EQ(at.size(), 4u);
    ExpectTicksBetween(at[0], at[1], 18);  // "O": on at once
    EXPECT_GE(at[2] - at[1], 5 * kSecondUs);  // "E": the whole 5 s
    // Upper bound 5 s plus two ticks, 5109850 us: the wait runs its full length once and then
    // "T12" follows directly.
    EXPECT_LT(at[2] - at[1], 5 * kSecondUs + 2 * kTickUs);
    ExpectTicksBetween(at[2], at[3], 18);
    EXPECT_EQ(openPort(), 58);
}

TEST_F(SerialInstruments, ScanningPhotometerSetsItsWavelengthOnlyWhenOpening) {
    // What it answers to the wavelength is flushed, never the reading.
    ScriptedInstrument& inst = attach(
        answering(k7E2, kCr, {rule("WAVELENGTH 00020.0 ", {" 9.9\r"}), rule("REMOTE ", {" 0.5\r"})}));
    Reading r = readStepping(65, 1, 1, 0, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 0.5f);
    EXPECT_EQ(r.Request, 0);
    EXPECT_EQ(inst.heardText(), "WAVELENGTH 00020.0 \rREMOTE \r");
    // The port open: a request is not acted on and stays.
    r = readStepping(65, 1, 1, 0, 1);
    EXPECT_FLOAT_EQ(r.Value, 0.5f);
    EXPECT_EQ(r.Request, 1);
    EXPECT_EQ(inst.heardText(), "WAVELENGTH 00020.0 \rREMOTE \rREMOTE \r");
}

// ---- exchanges of their own ---------------------------------------------------------

TEST_F(SerialInstruments, ShortLineBalanceDropsDtrTwoTicksBeforeEachCommand) {
    // The balance listens while DTR is off, and DTR must have dropped two ticks before the ESC.
    // The change before that one has to be the switching on at opening, at least a tick earlier,
    // so that the drop is a real pulse and not a line that was off all along.
    ScriptedInstrument& inst =
        attach(answering(line(7, UartParity::Odd, 1), CommandEnd::crLf(), {rule("\x1bP", {"    12.50\r\n"})}));
    const Reading r = read(44, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    const std::vector<uint64_t> sent = heardAt(inst, '\x1b');
    ASSERT_EQ(sent.size(), 1u);
    const platform::LineEvent* dtr = lastChange(inst, platform::LineEvent::Kind::Dtr, sent.front());
    ASSERT_NE(dtr, nullptr);
    EXPECT_EQ(dtr->value, 0);
    ExpectTicksBetween(dtr->atUs, sent.front(), 2);
    // DTR was on (from the opening) until the two ticks before it.
    const platform::LineEvent* before = lastChange(inst, platform::LineEvent::Kind::Dtr, dtr->atUs);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->value, 1);
    EXPECT_GE(dtr->atUs - before->atUs, kTickUs);
}

TEST_F(SerialInstruments, FilterPhotometerSendsTEotBetweenItsTwoCommands) {
    // The filter name, then the value after the CR; only the second "T" BS
    // of the exchange is answered.
    ScriptedInstrument& inst = attach(answering(
        k8N1, CommandEnd::length(2), {rule("T\b", {"", "Ext gruen\r 0.512\r\n"}), rule("T\x04", {""})}));
    const Reading r = read(83, 1);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 0.512f);
    EXPECT_EQ(inst.heardText(), "T\bT\x04T\b");
    const std::vector<uint64_t> at = heardAt(inst, 'T');
    ASSERT_EQ(at.size(), 3u);
    // 12 ticks of answer wait and three waits of 18 make 66 ticks, about 3.6 s; the next gap, 12 +
    // 18, is 30 ticks or about 1.6 s.
    ExpectTicksBetween(at[0], at[1], 12 + 3 * 18);
    ExpectTicksBetween(at[1], at[2], 12 + 18);
    // The reply is taken after the answer wait and two more waits of 18.
    EXPECT_GE(b.machine().nowUs() - at[2], uint64_t(12 + 36 - 1) * kTickUs);
}

// ---- the photometers with a wavelength drive --------------------------------------

struct PhotometerCase {
    const char* name;
    int16_t type;
    ExpectedLine expected;
    std::string errorReply, goodReply;
    float value;
    // The part of the gap between two "SND" commands that differs between the types, in BIOS
    // ticks.
    int answerWaitTicks;
};

void PrintTo(const PhotometerCase& c, std::ostream* os) { *os << c.name; }

class Photometers : public SerialInstruments, public ::testing::WithParamInterface<PhotometerCase> {};

// To the target (not there at the first "GTO"), then an error answer: a
// tone, both rings flushed, and the reading asks again.
TEST_P(Photometers, GoToTheTargetThenRetryAfterAnErrorAnswer) {
    const PhotometerCase& c = GetParam();
    // The test counts the tone that follows an error answer, so the beep must be switched on.
    b.planes.Device.BeepEnabled = 1;
    ScriptedInstrument& inst = attach(answering(
        c.expected, kCr,
        {rule("CCM 1\n", {"OK\r\n"}), rule("TRN\n", {"OK\r\n"}), rule("GTO 400\n", {"BUSY\r\n", "OK\r\n"}),
         rule("SND\n", {c.errorReply, c.goodReply})}));
    const Reading r = readStepping(c.type, 1, 1, 400, 0);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_NEAR(r.Value, c.value, 1e-6);
    const auto& tones = b.pc.speaker.log();
    // Counts tones near 880 Hz, with 10 Hz of room for the rounding of the timer divisor; other
    // tones are ignored.
    EXPECT_EQ(std::count_if(tones.begin(), tones.end(), [](const platform::Tone& t) {
                  return std::fabs(t.frequencyHz - 880.0) < 10.0;  // the short tone
              }), 1);
    EXPECT_EQ(inst.heardText(), "CCM 1\n\rTRN\n\rGTO 400\n\rGTO 400\n\rSND\n\rSND\n\r");
    const std::vector<uint64_t> snd = heardAt(inst, 'S');
    ASSERT_EQ(snd.size(), 2u);
    // For type 33 this is 24 + 18 + 1 + 18 = 61 ticks, for type 60 it is 12 + 37 = 49. A retry
    // that skipped a wait or the tone would fall below the lower bound.
    ExpectTicksBetween(snd[0], snd[1], c.answerWaitTicks + 18 + 1 + 18);  // the tone lasts a tick
    EXPECT_EQ(openPort(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Photometers,
    ::testing::Values(PhotometerCase{"type33", 33, k8N1, "ER\r\n", "400NM  0.456 OK\r\n", 0.456f, 24},
                      PhotometerCase{"type60", 60, k7E2, "0400NM ER\r\n", "0400NM 0.4567 OK\r\n", 0.4567f, 12}),
    [](const ::testing::TestParamInfo<PhotometerCase>& p) { return std::string(p.param.name); });


}  // namespace
}  // namespace converter
