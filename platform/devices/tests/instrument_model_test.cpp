// The scripted instrument on COM1 of a PC with the scripted clock, seen
// through the UART's registers as a program sees it: where commands end,
// when replies come, rotating and used-up replies, unknown commands, echo,
// text sent unasked, a held break, error marks on chosen bytes, the line
// settings it expects, its modem lines, its log; and the built-in models.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/instrument_catalogue.hpp"
#include "platform/devices/instrument_model.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

// A test typically fills in an InstrumentScript, hands it to a Line and then plays the program's
// part at the UART's registers. Bytes go out through send or sendAll, runTo and runFor move
// machine time on, and what arrives is gathered in rx by lsr. A byte gets into rx when lsr polls
// for it, so a test has to let time run past the last expected frame before it looks at text().
// Expected times are worked out from the frame length, start bit to stop bits. The catalogue tests
// at the end attach a model found by name instead of a script, through BuiltIn.
constexpr uint16_t kCom1 = 0x3F8;
// The error marks without the data-ready and transmitter bits of the same register, so that an
// unmarked byte compares equal to 0 whatever the transmitter is doing.
constexpr uint8_t kErrorBits = lsr::kOverrun | lsr::kParity | lsr::kFraming | lsr::kBreak;

// A byte as the program took it: atUs is the time of the read, which is the arrival time as long
// as runTo polls at every device event.
struct RxByte {
    uint8_t value;
    uint8_t marks;
    uint64_t atUs;
};

// COM1 at 9600 8N1 with FIFOs off, driven register by register. Port
// accesses cost nothing here, so times are those of the line alone.
struct Line {
    Pc pc;
    Machine& m = pc.machine;
    std::vector<RxByte> rx;
    // Declared after pc, so it is destroyed before the machine and the port it is attached to. A
    // device that goes also takes itself off the port, which GoesQuietWhenDisconnectedAndWhenGone
    // checks.
    std::unique_ptr<SerialDevice> device;

    // Divisor 12 gives 115200 / 12 = 9600 baud and LCR 0x03 gives 8N1. The port cost is set to 0
    // first, so programming the line takes no machine time and scripts start counting at the
    // machine's start.
    Line() {
        m.setDevicePortCostUs(0);
        setLine(12, 0x03);
    }
    // The delegated constructor runs first, so the line is already programmed when the instrument
    // is connected. The script's times count from that connection.
    explicit Line(InstrumentScript script) : Line() { attach(std::make_unique<ScriptedInstrument>(m, std::move(script))); }
    // The Line owns the device and the port gets a bare pointer, so the device must stay in this
    // member for as long as it is connected.
    void attach(std::unique_ptr<SerialDevice> d) {
        device = std::move(d);
        pc.com(1).connect(device.get());
    }
    // The cast is unchecked: it holds for a Line built from a script, not for one whose device
    // came from the catalogue.
    ScriptedInstrument& instrument() { return static_cast<ScriptedInstrument&>(*device); }

    uint8_t in(int reg) { return m.in(uint16_t(kCom1 + reg)); }
    void out(int reg, uint8_t v) { m.out(uint16_t(kCom1 + reg), v); }
    // With bit 7 of the LCR set, registers 0 and 1 are the divisor's low and high bytes; the last
    // write clears the bit and makes register 0 the data register again. Hence lcr must come
    // without bit 7. Divisor 96 goes out as 0x60, 0x00.
    void setLine(uint16_t divisor, uint8_t lcr) {
        out(3, uint8_t(lcr | 0x80));
        out(0, uint8_t(divisor));
        out(1, uint8_t(divisor >> 8));
        out(3, lcr);
    }
    // LSR, taking a byte that is there with the marks it came with.
    uint8_t lsr() {
        // Read once and kept, because reading the LSR clears its error bits: a second read would
        // lose the marks of the byte.
        const uint8_t v = in(5);
        // The braces fix the order of evaluation from left to right, so the byte is taken before
        // the time is noted. One call takes at most one byte.
        if (v & lsr::kDataReady) rx.push_back(RxByte{in(0), uint8_t(v & kErrorBits), m.nowUs()});
        return v;
    }
    // Lets machine time run to t, taking every byte as it arrives.
    void runTo(uint64_t t) {
        // The empty event gives waitForNews something to wake for at t; without it the wait could
        // sleep past t to some later event or tick. If t is not ahead of the clock, the loop does
        // not run and nothing is polled.
        m.schedule(t, [](Machine&) {});
        while (m.nowUs() < t) {
            m.waitForNews(PollKind::Device);
            lsr();
        }
    }
    void runFor(uint64_t us) { runTo(m.nowUs() + us); }
    // Writes each byte when the holding register is free.
    void send(const std::string& bytes) {
        // Waiting goes through lsr(), so echoes and replies that arrive during a long send are
        // collected instead of overrunning the receiver. On return the last byte is in the holding
        // register and may still have to go out on the line.
        for (const char c : bytes) {
            while (!(lsr() & lsr::kThrEmpty)) {
                m.waitForNews(PollKind::Device);
            }
            out(0, uint8_t(c));
        }
    }
    // Sends, then waits until the transmitter is empty.
    void sendAll(const std::string& bytes) {
        // Needed before the line settings change or a held line is examined: kTxEmpty comes on
        // when the shift register is empty too, so the last stop bit is out.
        send(bytes);
        while (!(lsr() & lsr::kTxEmpty)) m.waitForNews(PollKind::Device);
    }
    // Everything received since the Line was built, marks left out; a break shows up as a zero
    // byte.
    std::string text() const {
        std::string s;
        for (const RxByte& r : rx) s += char(r.value);
        return s;
    }
};

// The command is given without its end byte, except where a test wants that byte to be part of the
// command. Delay, use count and prefix matching keep their defaults until the test changes them.
CommandRule rule(std::string command, std::vector<std::string> replies) {
    CommandRule r;
    r.command = std::move(command);
    r.replies = std::move(replies);
    return r;
}

// ------------------------------------------------------------ commands

struct EndCase {
    const char* what;
    CommandEnd end;
    std::string sent;
    std::string answer;
};

// The end rule varies from case to case while the two commands known to the instrument stay the
// same.
class InstrumentCommandEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(InstrumentCommandEnd, TakesTheCommandWhereItEnds) {
    const EndCase& c = GetParam();
    InstrumentScript s;
    s.commandEnd = c.end;
    // Two rules that differ by a trailing CR, so the answer tells whether the CR was taken as the
    // end or kept as part of the command.
    s.rules = {rule("ID?", {"id "}), rule("ID?\r", {"cr "})};
    s.unknownReply = "? ";
    Line line(s);
    line.setLine(12, 0x03);
    line.sendAll(c.sent);
    line.runFor(50000);
    EXPECT_EQ(line.text(), c.answer) << c.what;
}

// In "ID?\r\r\n" the first CR is not followed by LF and stays in the command, so the second rule
// answers. With '!' as the end, "ID?!X!" holds the commands "ID?" and "X", the second unknown.
// With a count of three the text needs no end byte: "ID?ID?ABC" splits into three commands.
INSTANTIATE_TEST_SUITE_P(
    Instrument, InstrumentCommandEnd,
    ::testing::Values(EndCase{"CR", CommandEnd::cr(), "ID?\r", "id "},
                      EndCase{"CR, the PC's LF after it dropped", CommandEnd::cr(), "ID?\r\nID?\r", "id id "},
                      EndCase{"CR, an empty command", CommandEnd::cr(), "\r", "? "},
                      EndCase{"CR LF", CommandEnd::crLf(), "ID?\r\n", "id "},
                      EndCase{"CR LF: a CR alone is in the command", CommandEnd::crLf(), "ID?\r\r\n", "cr "},
                      EndCase{"CR LF: no end yet", CommandEnd::crLf(), "ID?\r", ""},
                      EndCase{"one given byte", CommandEnd::at('!'), "ID?!X!", "id ? "},
                      EndCase{"a count", CommandEnd::length(3), "ID?ID?ABC", "id id ? "},
                      EndCase{"a count of one", CommandEnd::length(1), "I", "? "}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return "case" + std::to_string(p.index); });

TEST(Instrument, AnOverlongCommandIsDropped) {
    InstrumentScript s;
    // Four bytes fit, so D, the fifth, makes all five go, not just the excess. The single "?" in
    // the answer also shows that dropping brings no reply of its own.
    s.maxCommandLength = 4;
    s.rules = {rule("ID?", {"id"})};
    s.unknownReply = "?";
    Line line(s);
    line.sendAll("XXXID?\r");
    line.runFor(50000);
    EXPECT_EQ(line.text(), "?") << "\"XXXID\" grew too long and went; \"?\" is a command of its own";
}

// frameUs is the length of one character on the line: start, data, parity and stop bits. 8N2 has 1
// + 8 + 2 = 11 bits, 573 us at 19200 baud; 7E1 has 1 + 7 + 1 + 1 = 10 bits.
struct TimingCase {
    const char* what;
    uint16_t divisor;
    uint8_t lcr;
    const char* command;
    uint64_t delayUs;
    double frameUs;
};

class InstrumentReplyTiming : public ::testing::TestWithParam<TimingCase> {};

// The reply starts its delay after the command's last bit; its bytes then
// follow each other at the frame time.
TEST_P(InstrumentReplyTiming, ComesTheDelayAfterTheLastBit) {
    const TimingCase& c = GetParam();
    InstrumentScript s;
    // With a count of one the command ends at its own last bit; a CR would add another frame to
    // the times measured.
    s.commandEnd = CommandEnd::length(1);
    CommandRule r = rule(c.command, {"OK"});
    r.delayUs = c.delayUs;
    s.rules = {r};
    Line line(s);
    line.setLine(c.divisor, c.lcr);
    const uint64_t t0 = line.m.nowUs();
    line.send(c.command);
    // One frame for the command and two for the reply make three; the fourth is room to spare.
    line.runFor(c.delayUs + uint64_t(4 * c.frameUs) + 10);
    ASSERT_EQ(line.text(), "OK") << c.what;
    // The command's frame, the delay, then the first reply byte's frame, as a byte is there once
    // its last bit is in. At 9600 baud with 5 ms: 1042 + 5000 + 1042 = 7083 us. The tolerance
    // covers rounding to whole microseconds.
    const double first = c.frameUs + double(c.delayUs) + c.frameUs;
    EXPECT_NEAR(double(line.rx[0].atUs - t0), first, 2.0) << c.what;
    EXPECT_NEAR(double(line.rx[1].atUs - t0), first + c.frameUs, 2.0) << c.what;
    ASSERT_EQ(line.instrument().log().size(), 1u);
    EXPECT_NEAR(double(line.instrument().log()[0].atUs - t0), c.frameUs, 1.0) << "heard at its last bit";
}

// The divisors are 115200 / 19200 = 6, 115200 / 9600 = 12 and 115200 / 1200 = 96. With no delay
// the first reply byte is there after two frames, 16.7 ms at 1200 baud.
INSTANTIATE_TEST_SUITE_P(Instrument, InstrumentReplyTiming,
                         ::testing::Values(TimingCase{"19 200 8N2, 0.3 ms", 6, 0x07, "\xD2", 300, 11 * 1e6 / 19200},
                                           TimingCase{"9600 8N1, 5 ms", 12, 0x03, "R", 5000, 10 * 1e6 / 9600},
                                           TimingCase{"1200 7E1, no delay", 96, 0x1A, "R", 0, 10 * 1e6 / 1200}),
                         [](const ::testing::TestParamInfo<TimingCase>& p) { return "case" + std::to_string(p.index); });

TEST(Instrument, RepliesRotateAndARuleThatIsUsedUpPassesTheCommandOn) {
    InstrumentScript s;
    CommandRule twice = rule("GO", {"ok "});
    // After two uses this rule no longer matches and the later "GO" rule takes over.
    twice.times = 2;
    CommandRule computed;
    computed.command = "SET ";
    computed.prefix = true;
    // The function gets the command without its end byte. Returning nullopt means silence, so "SET
    // 0" leaves nothing between "=5 " and "=12 ".
    computed.respond = [](const std::string& cmd) -> std::optional<std::string> {
        if (cmd == "SET 0") return std::nullopt;
        return "=" + cmd.substr(4) + " ";
    };
    // Order matters: rules are tried from the front, so the limited "GO" has to stand before the
    // unlimited one or it would not get its turn.
    s.rules = {rule("R", {"a ", "b ", "c "}), twice, rule("GO", {"late "}), computed};
    Line line(s);
    line.sendAll("R\rR\rR\rR\rGO\rGO\rGO\rGO\rSET 5\rSET 0\rSET 12\r");
    line.runFor(50000);
    EXPECT_EQ(line.text(), "a b c a ok ok late late =5 =12 ");
}

struct UnknownCase {
    const char* what;
    std::optional<std::string> reply;
    std::string answer;
};

class InstrumentUnknownCommand : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(InstrumentUnknownCommand, GetsTheErrorReplyOrSilence) {
    const UnknownCase& c = GetParam();
    InstrumentScript s;
    s.rules = {rule("ID?", {"id\r\n"})};
    s.unknownReply = c.reply;
    Line line(s);
    // The known command after the unknown one shows that the instrument is ready for the next
    // command either way.
    line.sendAll("XY\rID?\r");
    line.runFor(50000);
    EXPECT_EQ(line.text(), c.answer) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Instrument, InstrumentUnknownCommand,
                         ::testing::Values(UnknownCase{"error reply", "E1\r\n", "E1\r\nid\r\n"},
                                           UnknownCase{"silence", std::nullopt, "id\r\n"}));

// ------------------------------------------------ what it sends itself

TEST(Instrument, EchoesEachByteAsItArrives) {
    InstrumentScript s;
    s.echo = true;
    s.rules = {rule("A", {"!"})};
    // The delay keeps the reply clear of the echo: CR is heard after two frames, 2.1 ms, and its
    // echo is back after three, while "!" starts at about 5.1 ms. The CR is echoed although it
    // ends the command.
    s.replyDelayUs = 3000;
    Line line(s);
    const uint64_t t0 = line.m.nowUs();
    line.sendAll("A\r");
    line.runFor(10000);
    EXPECT_EQ(line.text(), "A\r!");
    const double frame = 10 * 1e6 / 9600;
    EXPECT_NEAR(double(line.rx[0].atUs - t0), 2 * frame, 2.0) << "one frame out, one frame back";
}

TEST(Instrument, SendsTextOnceAndEveryIntervalCountedFromTheFirst) {
    InstrumentScript s;
    // An interval of 0 means the text is sent once.
    s.unsolicited.push_back(UnsolicitedText{"hello ", {}, 5000, 0, LineGate::Always});
    UnsolicitedText tick;
    // The number passed in starts at 1. With the first at 20 ms and one every 30 ms, the texts
    // come at 20, 50 and 80 ms; the fourth would be due at 110 ms, after the run.
    tick.generate = [](uint64_t n) { return "t" + std::to_string(n); };
    tick.firstUs = 20000;
    tick.everyUs = 30000;
    s.unsolicited.push_back(tick);
    Line line(s);
    line.runFor(100000);
    EXPECT_EQ(line.text(), "hello t1t2t3");
    ASSERT_EQ(line.rx.size(), 12u);
    const double frame = 10 * 1e6 / 9600;
    EXPECT_NEAR(double(line.rx[0].atUs), 5000 + frame, 2.0);
    // "hello " fills places 0 to 5 and "t1" places 6 and 7, so place 8 is the first byte of "t2".
    EXPECT_NEAR(double(line.rx[8].atUs), 50000 + frame, 2.0) << "t2";
}

TEST(Instrument, TextEveryIntervalIsNeitherLostNorShiftedByALateEdge) {
    InstrumentScript s;
    s.unsolicited.push_back(UnsolicitedText{"abc", {}, 10000, 10000, LineGate::Always});
    Line line(s);
    line.setLine(1, 0x03);  // 115 200: a text is on its way for 260 us
    ScriptedClock& clock = *line.pc.scriptedClock();
    // The clock jumps without the machine looking at its events, so the texts due at 10, 20 and so
    // on up to 100 ms are all handled at the one edge at 105 ms.
    clock.advanceTo(105000);
    line.m.edge();
    EXPECT_EQ(line.pc.com(1).pendingToPc(), 30u) << "ten texts came due at one edge";
    // Thirty bytes take 30 x 87 us = 2.6 ms, so they are through well before the next text. The
    // count drops to 0 though nobody reads here: it is of bytes still on their way, not of unread
    // ones.
    clock.advanceTo(109999);
    line.m.edge();
    EXPECT_EQ(line.pc.com(1).pendingToPc(), 0u);
    clock.advanceTo(110000);
    line.m.edge();
    EXPECT_EQ(line.pc.com(1).pendingToPc(), 3u) << "the eleventh at 110 ms, not 10 ms after the late edge";
}

TEST(Instrument, AHeldBreakGivesOneBreakByteAndHoldsBackItsBytes) {
    InstrumentScript s;
    // The second hold, while the first lasts, keeps the line in break
    // until 30 ms.
    s.breaks = {BreakHold{10000, 5000}, BreakHold{12000, 18000}};
    s.unsolicited.push_back(UnsolicitedText{"X", {}, 15000, 0, LineGate::Always});
    Line line(s);
    // Stops inside the second hold, after the end of the first, so a line released too early would
    // show here as a second byte.
    line.runTo(29000);
    ASSERT_EQ(line.rx.size(), 1u);
    EXPECT_EQ(line.rx[0].value, 0x00);
    EXPECT_EQ(line.rx[0].marks, lsr::kBreak | lsr::kFraming);
    EXPECT_TRUE(line.instrument().breakHeld());
    line.runTo(40000);
    ASSERT_EQ(line.rx.size(), 2u);
    EXPECT_EQ(line.rx[1].value, 'X');
    EXPECT_EQ(line.rx[1].marks, 0);
    EXPECT_NEAR(double(line.rx[1].atUs), 30000 + 10 * 1e6 / 9600, 2.0) << "sent when the break ended";
}

TEST(Instrument, MarksChosenBytesWithParityOrFramingErrors) {
    InstrumentScript s;
    s.rules = {rule("Q", {"abcd"}), rule("R", {"ef"})};
    // Places count from 0 over everything the instrument sends, not within one reply: 1 is 'b' and
    // 4 is 'e', the first byte of the second reply.
    s.marks = {{1, lsr::kParity}, {4, lsr::kFraming}};
    Line line(s);
    line.sendAll("Q\rR\r");
    line.runFor(30000);
    ASSERT_EQ(line.text(), "abcdef");
    std::vector<uint8_t> marks;
    for (const RxByte& r : line.rx) marks.push_back(r.marks);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, lsr::kParity, 0, 0, lsr::kFraming, 0}));
}

// ---------------------------------------------- expected line settings

struct SettingsCase {
    const char* what;
    uint16_t divisor;
    uint8_t lcr;
    bool heard;
};

class InstrumentLineSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(InstrumentLineSettings, AtOtherSettingsCommandsGoUnheardAndItsBytesAreFramingMarked) {
    const SettingsCase& c = GetParam();
    InstrumentScript s;
    // 2400 baud, seven data bits, even parity, one stop bit; the PC starts at 9600 8N1, so the
    // line has to be set before the instrument hears anything.
    s.expectedLine = ExpectedLine{2400, 7, UartParity::Even, 1};
    s.rules = {rule("ID?", {"id"})};
    // Sent unasked at 90 ms, well after the command, so that the sending direction can be judged
    // even when the command brings no reply.
    s.unsolicited.push_back(UnsolicitedText{"U", {}, 90000, 0, LineGate::Always});
    Line line(s);
    line.setLine(c.divisor, c.lcr);
    EXPECT_EQ(line.instrument().hearing(), c.heard) << c.what;
    line.sendAll("ID?\r");
    line.runTo(100000);
    if (c.heard) {
        EXPECT_EQ(line.text(), "idU") << c.what;
        for (const RxByte& r : line.rx) EXPECT_EQ(r.marks, 0) << c.what;
        EXPECT_EQ(line.instrument().heardText(), "ID?\r");
    } else {
        ASSERT_EQ(line.text(), "U") << c.what << ": the command went unheard";
        EXPECT_EQ(line.rx[0].marks, lsr::kFraming) << c.what;
        EXPECT_EQ(line.instrument().heardText(), "");
        // Unheard bytes still go into the log, with heard false; heardText() leaves them out.
        ASSERT_EQ(line.instrument().log().size(), 4u);
        EXPECT_FALSE(line.instrument().log()[0].heard);
    }
}

// Each wrong case differs from 2400 7E1 in one setting: speed, data bits, odd parity, no parity,
// or stop bits. A check that skipped one of them would fail its case.
INSTANTIATE_TEST_SUITE_P(Instrument, InstrumentLineSettings,
                         ::testing::Values(SettingsCase{"2400 7E1", 48, 0x1A, true},
                                           SettingsCase{"4800 7E1", 24, 0x1A, false},
                                           SettingsCase{"2400 8E1", 48, 0x1B, false},
                                           SettingsCase{"2400 7O1", 48, 0x0A, false},
                                           SettingsCase{"2400 7N1", 48, 0x02, false},
                                           SettingsCase{"2400 7E2", 48, 0x1E, false}),
                         [](const ::testing::TestParamInfo<SettingsCase>& p) { return "case" + std::to_string(p.index); });

TEST(Instrument, BytesAtOtherSettingsSpoilTheCommandUnderWay) {
    InstrumentScript s;
    s.expectedLine = ExpectedLine{};
    s.rules = {rule("ID?", {"id"})};
    s.unknownReply = "?";
    Line line(s);
    // sendAll, not send: the line may change only after the last bit has left. "ID" is heard, "x"
    // at 4800 baud is not and discards it, so "?" is the whole command. Had "ID" survived, "ID?"
    // would have brought "id".
    line.sendAll("ID");
    line.setLine(24, 0x03);
    line.sendAll("x");
    line.setLine(12, 0x03);
    line.sendAll("?\r");
    line.runFor(20000);
    EXPECT_EQ(line.text(), "?");
}

TEST(Instrument, ExpectedSpeedMatchesWithinTwoPercent) {
    const ExpectedLine slow{110, 8, UartParity::None, 1};
    LineSettings s;
    s.dataBits = 8;
    // Divisor 1047 gives 110.03 baud. 1068 gives 107.87, 1.9 % low, and still matches; 1072 gives
    // 107.46, 2.3 % low, and 1026 gives 112.28, 2.1 % high, and both fail.
    for (const auto& [divisor, match] : {std::pair{1047u, true}, {1068u, true}, {1026u, false}, {1072u, false}}) {
        s.divisor = divisor;
        EXPECT_EQ(slow.matches(s), match) << divisor;
    }
}

TEST(Instrument, HearsSevenDataBitsAsSeven) {
    InstrumentScript s;
    s.rules = {rule("A", {"ok"})};
    Line line(s);
    line.setLine(12, 0x1A);
    // 0xC1 without its top bit is 0x41, 'A', which is what the rule and heardText() have to see.
    line.sendAll("\xC1\r");  // 'A' with the eighth bit, which a 7-bit line does not carry
    line.runFor(20000);
    EXPECT_EQ(line.text(), "ok");
    EXPECT_EQ(line.instrument().heardText(), "A\r");
}

// ------------------------------------------------------------ modem lines

TEST(Instrument, ModemLinesFixedTimedAndFollowingDtrAndRts) {
    InstrumentScript s;
    // The checks below show the order of the four drives: CTS, DSR, RI, DCD.
    s.modem = ModemDrives{LineDrive::FollowsRts, LineDrive::FollowsDtr, LineDrive::Off, LineDrive::On};
    s.modemChanges = {ModemChange{20000, ModemLine::Dcd, LineDrive::Off}, ModemChange{30000, ModemLine::Ri, LineDrive::On},
                      ModemChange{40000, ModemLine::Ri, LineDrive::Off}};
    Line line(s);
    // Bits 7 to 4 are DCD, RI, DSR and CTS; the change bits below them are masked off.
    auto status = [&line] { return uint8_t(line.in(6) & 0xF0); };
    EXPECT_EQ(status(), 0x80) << "DCD fixed on; CTS, DSR follow RTS and DTR, both off";
    line.out(4, 0x01);
    EXPECT_EQ(status(), 0xA0) << "DTR on: DSR";
    line.out(4, 0x03);
    EXPECT_EQ(status(), 0xB0) << "RTS on: CTS";
    line.out(4, 0x02);
    EXPECT_EQ(status(), 0x90) << "DTR off: DSR off";
    line.runTo(25000);
    EXPECT_EQ(status(), 0x10) << "DCD off at 20 ms";
    line.runTo(35000);
    EXPECT_EQ(status(), 0x50) << "ringing at 30 ms";
    line.in(6);
    line.runTo(45000);
    // 0x10 is CTS, still on with RTS, and 0x04 the end of a ring. Reading the register clears the
    // change bits, so this one arose after the reads at 35 ms.
    EXPECT_EQ(line.in(6), 0x14) << "the ring ended at 40 ms: trailing edge";
}

TEST(Instrument, LogsBytesAndDtrRtsAndBreakChangesWithTheirTimes) {
    InstrumentScript s;
    Line line(s);
    line.runTo(1000);
    line.out(4, 0x03);
    line.runTo(2000);
    line.out(4, 0x01);
    const uint64_t t0 = line.m.nowUs();
    line.sendAll("Z");
    line.runTo(5000);
    // Bit 6 of the LCR holds the line in break; the low bits keep 8N1, so nothing but the break
    // changes.
    line.out(3, 0x43);
    line.runTo(6000);
    line.out(3, 0x03);
    line.out(4, 0x00);
    using K = LineEvent::Kind;
    const uint64_t zAt = t0 + 1042;  // ceil(10 bits at 9600)
    // Changes are logged, not register writes: the first MCR write gives two entries at the same
    // time, DTR before RTS, while the second gives one because DTR stays on.
    EXPECT_EQ(line.instrument().log(),
              (std::vector<LineEvent>{{1000, K::Dtr, 1, true}, {1000, K::Rts, 1, true}, {2000, K::Rts, 0, true},
                                      {zAt, K::Byte, 'Z', true}, {5000, K::Break, 1, true}, {6000, K::Break, 0, true},
                                      {6000, K::Dtr, 0, true}}));
}

TEST(Instrument, GoesQuietWhenDisconnectedAndWhenGone) {
    InstrumentScript s;
    s.unsolicited.push_back(UnsolicitedText{"x", {}, 10000, 10000, LineGate::Always});
    s.rules = {rule("Q", {"late"})};
    // The reply falls due at about 32 ms, after the disconnection at 25 ms, so it is still pending
    // then.
    s.replyDelayUs = 30000;
    Line line(s);
    line.sendAll("Q\r");
    line.runTo(25000);
    EXPECT_EQ(line.text(), "xx");
    line.pc.com(1).connect(nullptr);
    line.runTo(100000);
    EXPECT_EQ(line.text(), "xx") << "neither its timer nor the pending reply fire";
    line.pc.com(1).connect(line.device.get());
    // Connected at 100 ms, it sends at 110 and 120 ms. The text due at 130 ms needs another frame
    // to arrive and is not counted.
    line.runTo(130000);
    EXPECT_EQ(line.text(), "xxxx") << "connected again, it starts over";
    // Destroyed while connected: the port must let go of its pointer, or the run that follows
    // would reach a device that no longer exists.
    line.device.reset();
    EXPECT_EQ(line.pc.com(1).device(), nullptr);
    line.runTo(200000);
    EXPECT_EQ(line.text(), "xxxx");
}

// ------------------------------------------------------- built-in models

TEST(InstrumentCatalogue, HasTheBuiltInsOnceEachAndListsThemOneLineEach) {
    const std::string listing = instrumentListing();
    for (const char* name : {"echo", "silent", "counter"}) {
        ASSERT_NE(findInstrumentModel(name), nullptr) << name;
        // The spaces around the name make this match a listed entry, not the word inside a
        // description.
        EXPECT_NE(listing.find(std::string("  ") + name + " "), std::string::npos) << name;
    }
    EXPECT_EQ(findInstrumentModel("none"), nullptr);
    EXPECT_EQ(findInstrumentModel("Echo"), nullptr);
    // One newline for each model, so a description with a line break of its own would fail here.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), std::ptrdiff_t(instrumentModels().size()));
    for (size_t i = 0; i < instrumentModels().size(); ++i)
        for (size_t j = i + 1; j < instrumentModels().size(); ++j)
            EXPECT_NE(instrumentModels()[i].name, instrumentModels()[j].name);
}

// Starts from the plain Line, 9600 8N1 with nothing attached. The lookup is dereferenced at once,
// so the name must be in the catalogue.
struct BuiltIn {
    Line line;
    explicit BuiltIn(const char* name) { line.attach(findInstrumentModel(name)->make(line.m)); }
};

TEST(InstrumentCatalogue, TakesAProgramsModelsAfterTheBuiltInsOnce) {
    static constexpr InstrumentModel kAdded[] = {
        {"added-test-model", "a model entered by a program",
         [](Machine& m) -> std::unique_ptr<SerialDevice> { return std::make_unique<ScriptedInstrument>(m, InstrumentScript{}); }},
        {"echo", "a second echo that must not replace the first", nullptr},
    };
    // Additions stay in the catalogue, which the tests of one process share, so the count is
    // compared with the one before and not with a fixed number.
    const size_t before = instrumentModels().size();
    addInstrumentModels(kAdded);
    addInstrumentModels(kAdded);
    EXPECT_EQ(instrumentModels().size(), before + 1);
    ASSERT_NE(findInstrumentModel("added-test-model"), nullptr);
    // The added "echo" has no make function; had it replaced the built-in one, this would be null.
    EXPECT_NE(findInstrumentModel("echo")->make, nullptr);
    EXPECT_NE(instrumentListing().find("added-test-model  a model entered by a program"), std::string::npos);
}

TEST(InstrumentCatalogue, EchoSendsBackWhatItGetsAtAnySettings) {
    BuiltIn b("echo");
    b.line.setLine(1, 0x07);
    b.line.sendAll("ab\r\xFF");
    // A frame of 11 bits at 115200 baud takes 96 us, so 1 ms is ample for the last echo.
    b.line.runFor(1000);
    EXPECT_EQ(b.line.text(), "ab\r\xFF");
    EXPECT_EQ(b.line.in(6) & 0x30, 0x30) << "DSR, CTS";
}

TEST(InstrumentCatalogue, SilentHasDsrAndCtsOnAndNeverAnswers) {
    BuiltIn b("silent");
    EXPECT_EQ(b.line.in(6) & 0xF0, 0x30);
    // DTR and RTS come on to show that DSR and CTS are fixed and do not follow them.
    b.line.out(4, 0x03);
    b.line.sendAll("ID?\r\r\nX");
    b.line.runFor(1000000);
    EXPECT_TRUE(b.line.rx.empty());
    EXPECT_EQ(b.line.in(6) & 0xF0, 0x30);
}

TEST(InstrumentCatalogue, CounterCountsEvery100MsWhileDtrIsOn) {
    BuiltIn b("counter");
    b.line.runTo(500000);
    EXPECT_TRUE(b.line.rx.empty()) << "DTR off";
    b.line.out(4, 0x01);  // DTR at 500 ms
    // Counts are due at 600, 700 and 800 ms. A line of seven bytes takes 7.3 ms, so the third is
    // complete well before 830 ms: 21 bytes in all.
    b.line.runTo(830000);
    EXPECT_EQ(b.line.text(), "00001\r\n00002\r\n00003\r\n");
    const double frame = 10 * 1e6 / 9600;
    EXPECT_NEAR(double(b.line.rx[0].atUs), 600000 + frame, 2.0);
    EXPECT_NEAR(double(b.line.rx[7].atUs), 700000 + frame, 2.0);
    b.line.out(4, 0x00);
    b.line.runTo(1500000);
    EXPECT_EQ(b.line.rx.size(), 21u) << "nothing while DTR is off";
    // The interval starts anew at 1500 ms but the number goes on, so "00004" begins at 1600 ms and
    // is complete by 1608 ms.
    b.line.out(4, 0x01);
    b.line.runTo(1610000);
    EXPECT_EQ(b.line.text().substr(21), "00004\r\n") << "100 ms after DTR came on again, counting on";
}

}  // namespace
}  // namespace platform
