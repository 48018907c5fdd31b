// The instrument on the IEEE-488 bus, the A/D chips on the modem lines and
// the instruments driven on the UART registers, each against its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "converter/direct_instruments.hpp"
#include "converter/instrument_models.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "converter/tests/converter_bench.hpp"
#include "converter/tests/port_log.hpp"
#include "platform/devices/direct_uart_instruments.hpp"
#include "platform/devices/ieee488_card.hpp"
#include "platform/devices/instrument_catalogue.hpp"
#include "platform/devices/modem_line_adc.hpp"

namespace converter {
namespace {

using testing::ConverterBench;
using testing::PortLogLines;
using testing::PortLogMatches;
using testing::Reading;

constexpr uint64_t kSecond = 1000000;

// The lines of the log from the first one equal to `from` on (empty when
// it is not there).
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& from) {
    const auto at = std::find(lines.begin(), lines.end(), from);
    // The matching line itself is left out, so the size of the result counts just what came later.
    // The result is also empty when the match is the last line.
    return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

// Seconds since midnight, which start again at 0 when the day ends. The midnight test relies on
// that.
double TimeOfDaySeconds(ConverterBench& b) { return double(b.machine().clock().timeOfDayUs()) / 1e6; }

// ------------------------------------------------------------- IEEE-488 ----

class IeeeInstrument : public ::testing::Test {
protected:
    ConverterBench b;
    // Until a channel is set the card answers 12.5, the value that the tests on channels 1 and 3
    // expect without any setup of their own. It is declared after the bench so that it is
    // destroyed before the machine.
    platform::Ieee488Card card{b.machine(), 12.5};
    // The card has its fixed address at 300h, so the port argument is just a 0.
    Reading read(int16_t channel) { return b.read(18, channel, 0); }
};

TEST_F(IeeeInstrument, InitialisingReadingOnChannel2FollowsItsGoldenLog) {
    card.setChannel(2, 75.0);  // range B, count 16384
    ASSERT_EQ(card.replyLine().substr(0, 6), "B16384");
    b.machine().setPortLogging(true);
    const Reading r = read(2);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 16384.0f * 0.00457764f);
    EXPECT_NEAR(r.Value, 75.00005, 1e-4);
    EXPECT_TRUE(PortLogMatches(b.machine(), {{0x300, 0x307}}, "type18-channel2-initialising.ports"));
    // The reading that initialises the bus sends its command twice, later ones send it once: two
    // lines here, and three in all after the next reading.
    EXPECT_EQ(card.linesHeard(), (std::vector<std::string>{"HA0000A", "HA0000A"}));
    EXPECT_EQ(b.state.SerialDevices.BusInitialised, 1);
    // Set up once: the next reading sends its command once.
    EXPECT_EQ(read(2).StatusText, "");
    EXPECT_EQ(card.linesHeard().size(), 3u);
}

TEST_F(IeeeInstrument, EachChannelReadsItsFieldOfTheReply) {
    card.setChannel(1, 23.4);
    card.setChannel(2, 3.2);
    card.setChannel(3, -1.25);
    card.setChannel(4, 4711.0);
    struct Case {
        int16_t channel;
        float value, tolerance;
    };
    // Channel 2 is sent as a count and so comes back rounded, which is why it has the widest
    // tolerance. Channel 9 has no field in the reply: the reading ends without an error and leaves
    // the -1 that was there before.
    for (const Case& c : {Case{1, 23.4f, 1e-4f}, Case{2, 3.2f, 0.0002f}, Case{3, -1.25f, 0.0f}, Case{4, 4711.0f, 0.0f},
                          Case{9, -1.0f, 0.0f}}) {
        SCOPED_TRACE(c.channel);
        const Reading r = read(c.channel);
        EXPECT_EQ(r.StatusText, "");
        EXPECT_NEAR(r.Value, c.value, c.tolerance);  // channel 9: the value stays
    }
    EXPECT_EQ(card.linesHeard().back(), "FA0000A");
}

TEST(IeeeCommands, ChannelStepAndInitialisationChooseTheCommand) {
    struct Case {
        int16_t channel;
        bool stepped, initialising;
        const char* command;
    };
    // Channel 1 gives E, channel 2 gives H and every other channel tried here, 0 included, gives
    // F. Stepping turns the ending 0A into 1P. Initialising matters only for a stepped channel 2,
    // where it sets the first digit: HA1001P instead of HA0001P.
    for (const Case& c : {Case{1, false, false, "EA0000A"}, Case{1, true, true, "EA0001P"},
                          Case{2, false, true, "HA0000A"}, Case{2, true, false, "HA0001P"},
                          Case{2, true, true, "HA1001P"}, Case{3, false, false, "FA0000A"},
                          Case{0, true, false, "FA0001P"}})
        EXPECT_EQ(IeeeCommand(c.channel, c.stepped, c.initialising), c.command) << c.channel;
}

TEST_F(IeeeInstrument, SteppedInitialisingReadingSendsItsOwnChannel2Command) {
    int16_t spare = 0, channel = 2, port = 0, baud = 0, type = 18, request = 1, target = 1, step = 1;
    float value = 0, range = 0;
    std::string status;
    // Calls the converter directly in order to pass step = 1. The first call finds the bus not yet
    // set up and sends HA1001P twice; the second finds it ready and sends HA0001P once.
    ReadConverter(b.state, b.tk, spare, channel, value, status, range, port, baud, type, request, target, step);
    ReadConverter(b.state, b.tk, spare, channel, value, status, range, port, baud, type, request, target, step);
    EXPECT_EQ(status, "");
    EXPECT_EQ(card.linesHeard(), (std::vector<std::string>{"HA1001P", "HA1001P", "HA0001P"}));
}

TEST_F(IeeeInstrument, ControlRegisterReadingZeroIsNoCard) {
    card.setDeadControlRegister(true);
    const Reading r = read(1);
    // The card answers at its ports, but its control register reads 0. That has its own text,
    // different from the one for an empty 300h, and ends the reading before a command goes out.
    // The bus stays marked as not set up, so a later reading tries again.
    EXPECT_EQ(r.StatusText, "Kein COMEX-G");
    EXPECT_EQ(r.Value, 0.0f);
    EXPECT_TRUE(card.linesHeard().empty());
    EXPECT_EQ(b.state.SerialDevices.BusInitialised, 0);
}

TEST(IeeeInstrumentMissing, NothingAt300hIsNoBus) {
    ConverterBench b;
    const Reading r = b.read(18, 1, 0);
    EXPECT_EQ(r.StatusText, "Kein IEE-BUS");
    EXPECT_EQ(r.Value, 0.0f);
}

TEST_F(IeeeInstrument, SilenceTimesOut13SecondsAfterTheCommandThenInitialisesAgain) {
    // Sets the bus up first, so that the silent reading sends just one command and its 13 seconds
    // are not mixed with the initialising.
    ASSERT_EQ(read(1).StatusText, "");
    card.setSilent(true);
    const Reading r = read(1);
    EXPECT_EQ(r.StatusText, " TIMEOUT ");
    EXPECT_EQ(r.Value, 0.0f);
    EXPECT_GE(r.MachineUs, 13 * kSecond);
    EXPECT_LT(r.MachineUs, 13 * kSecond + kSecond / 5);
    // The time-out clears the mark, which is what makes the next reading set the card up anew
    // instead of talking to a bus in an unknown state.
    EXPECT_EQ(b.state.SerialDevices.BusInitialised, 0);
    card.setSilent(false);
    b.machine().setPortLogging(true);
    const Reading again = read(1);
    EXPECT_EQ(again.StatusText, "");
    EXPECT_FLOAT_EQ(again.Value, 12.5f);
    const auto log = PortLogLines(b.machine(), {{0x300, 0x307}});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "OUT 0303 80");  // the card is set up again
    EXPECT_EQ(card.linesHeard().size(), 5u);  // 2 + the silent reading's 1 + 2
}

TEST_F(IeeeInstrument, AWaitBegunBeforeMidnightEndsThirteenSecondsLater) {
    // The time already run is subtracted so that the time of day right now is 86400 - 5 = 86395 s,
    // however long the setup took.
    b.machine().clock().setStart(platform::Clock::kDayUs - 5 * kSecond - b.machine().nowUs(), {});
    card.setSilent(true);
    ASSERT_NEAR(TimeOfDaySeconds(b), 86395.0, 0.01);
    const Reading r = read(1);
    EXPECT_EQ(r.StatusText, " TIMEOUT ");
    // 86395 + 13 - 86400 = 8 seconds after midnight. A plain difference of the two times would be
    // negative and never reach 13.
    EXPECT_GE(TimeOfDaySeconds(b), 8.0);
    EXPECT_LT(TimeOfDaySeconds(b), 9.0);
}

TEST_F(IeeeInstrument, TwoReadingsTwentySecondsApartBothRead) {
    ASSERT_EQ(read(3).StatusText, "");
    // 20 seconds is longer than the 13-second limit. If the wait were counted from the reading
    // before and not from the new command, this reading would time out at once.
    b.pc.scriptedClock()->advanceBy(20 * kSecond);
    const Reading r = read(3);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_LT(r.MachineUs, kSecond);
}

TEST(IeeeClock, SecondsSinceCountAcrossMidnight) {
    EXPECT_FLOAT_EQ(SecondsSince(10.0f, 23.0f), 13.0f);
    // Past midnight the difference is negative and a day is added: 8 - 86395 + 86400 = 13.
    EXPECT_FLOAT_EQ(SecondsSince(86395.0f, 8.0f), 13.0f);
    EXPECT_FLOAT_EQ(SecondsSince(5.0f, 5.0f), 0.0f);
}

// --------------------------------------------------- A/D chips on the lines ----

// Passes everything on to the chip and notes RTS at each rising DTR edge.
class EdgeTap : public platform::SerialDevice {
public:
    explicit EdgeTap(platform::SerialDevice& inner) : inner_(inner) {}
    void connected(platform::Uart& u) override { inner_.connected(u); }
    void disconnected() override { inner_.disconnected(); }
    void modemControlChanged(bool dtr, bool rts) override {
        // An edge counts only when DTR was low before. As dtr_ starts out false, the first call
        // with DTR high counts too. RTS is taken at that moment because it is the data bit the
        // edge clocks into the chip.
        if (dtr && !dtr_) rtsAtEdges.push_back(rts ? 1 : 0);
        dtr_ = dtr;
        inner_.modemControlChanged(dtr, rts);
    }
    std::vector<int> rtsAtEdges;

private:
    platform::SerialDevice& inner_;
    bool dtr_ = false;
};

class ModemLineChip : public ::testing::TestWithParam<int16_t> {
protected:
    // Connected in the constructor's body, when all members exist, tap included. The destructor's
    // body runs before the members are destroyed, so the UART lets go of the tap while it is still
    // alive.
    ModemLineChip() { b.pc.com(1).connect(&tap); }
    ~ModemLineChip() override { b.pc.com(1).connect(nullptr); }
    int16_t type() const { return GetParam(); }
    ConverterBench b;
    // Type 84 has the 12-bit chip with codes up to 4095, type 62 the 10-bit one up to 1023. The
    // tap keeps a reference to the chip and therefore has to be declared after it.
    platform::ModemLineAdc chip{GetParam() == 84 ? 12 : 10};
    EdgeTap tap{chip};
};

TEST_P(ModemLineChip, Channel3GetsItsConversionFromTheSecondReading) {
    const int code = type() == 84 ? 3000 : 700;
    // Channel 1 is set to full scale, so that a first reading of 5.0 can only be its conversion
    // and not channel 3's.
    chip.inputs()[1].set(type() == 84 ? 4095 : 1023);
    chip.inputs()[3].set(code);
    // After power-on the chip has channel 1's conversion ready.
    const Reading first = b.read(type(), 3, 1);
    EXPECT_EQ(first.StatusText, "");
    EXPECT_FLOAT_EQ(first.Value, 5.0f);
    EXPECT_EQ(tap.rtsAtEdges, (std::vector<int>{1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(chip.chosenChannel(), 3);
    EXPECT_EQ(b.state.OpenPortTable[1], type());
    const Reading second = b.read(type(), 3, 1);
    // 3000 * 5 / 4095 = 3.66300 V and 700 * 5 / 1023 = 3.42131 V. The first reading sent the
    // channel and the second collects its conversion, so a caller that changes channels must throw
    // one reading away.
    EXPECT_NEAR(second.Value, type() == 84 ? 3.66300f : 3.42131f, 5e-5f);
}

TEST_P(ModemLineChip, AllCtsLowIsFullScaleAllHighIsZero) {
    chip.inputs().setAll(chip.topCode());
    EXPECT_FLOAT_EQ(b.read(type(), 8, 1).Value, 5.0f);
    chip.inputs().setAll(0);
    // The result of this reading is not checked: it still belongs to the conversion before the
    // inputs went to 0.
    b.read(type(), 8, 1);
    EXPECT_FLOAT_EQ(b.read(type(), 8, 1).Value, 0.0f);
}

TEST_P(ModemLineChip, ChannelOrPortOutsideTheirRangeEndBeforeAnyPortAccess) {
    struct Case {
        int16_t channel, port;
        const char* status;
        float value;
    };
    // Channels run from 1 to 8 and ports from 1 to 4, and the cases lie one step outside. A wrong
    // channel leaves the -1 from before, a wrong port sets the value to 0.
    for (const Case& c : {Case{0, 1, "Falscher Kanal", -1.0f}, Case{9, 1, "Falscher Kanal", -1.0f},
                          Case{1, 0, " Kein Port  ", 0.0f}, Case{1, 5, " Kein Port  ", 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.channel) + "@" + std::to_string(c.port));
        b.machine().setPortLogging(true);
        const Reading r = b.read(type(), c.channel, c.port);
        EXPECT_EQ(r.StatusText, c.status);
        EXPECT_EQ(r.Value, c.value);
        // The two ranges take in the registers of all four usual serial ports, so a probe of the
        // wrong UART would show up as well.
        EXPECT_TRUE(PortLogLines(b.machine(), {{0x2E8, 0x2FF}, {0x3E8, 0x3FF}}).empty());
        EXPECT_EQ(b.state.OpenPortTable[1], 0);
        b.machine().setPortLogging(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ModemLineChip, ::testing::Values(int16_t(62), int16_t(84)),
                         [](const ::testing::TestParamInfo<int16_t>& i) { return "type" + std::to_string(i.param); });

// --------------------------------------------- direct UART, single bytes ----

class DirectByteInstrument : public ::testing::Test {
protected:
    DirectByteInstrument() {
        // The instrument is on the second port, so that a routine which drove the first UART would
        // get no answer. 5Ah reads as 90 and A5h as 165.
        b.pc.com(2).connect(&instrument);
        instrument.setChannel(1, 0x5A);
        instrument.setChannel(2, 0xA5);
    }
    ~DirectByteInstrument() override { b.pc.com(2).connect(nullptr); }
    ConverterBench b;
    platform::ByteQueryInstrument instrument{b.machine()};
};

TEST_F(DirectByteInstrument, FirstReadingOnPort2FollowsItsGoldenLog) {
    b.machine().setPortLogging(true);
    const Reading r = b.read(75, 1, 2);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_EQ(r.Value, 90.0f);
    EXPECT_TRUE(PortLogMatches(b.machine(), {{0x2F8, 0x2FF}}, "type75-port2.ports"));
    EXPECT_TRUE(instrument.hearing());
    EXPECT_EQ(instrument.heardText(), "\xB0\xB0\xD2\xD2");
    EXPECT_EQ(b.state.OpenPortTable[1], 75);
    const Reading second = b.read(75, 2, 2);
    // Three bytes are added by this reading where the first one sent four. The additional B0h at
    // the beginning went out only while the UART was being set up.
    EXPECT_EQ(second.Value, 165.0f);
    EXPECT_EQ(instrument.heardText(), "\xB0\xB0\xD2\xD2\xB0\xD2\xD2");  // set up once
}

// Only port number 2 means the second UART. Channel 2 of the instrument on COM1 is 7 while the one
// on COM2 has 165, so the value shows which of the two was asked.
TEST_F(DirectByteInstrument, EveryOtherPortNumberIsTheFirstUart) {
    platform::ByteQueryInstrument onCom1{b.machine()};
    onCom1.setChannel(2, 7);
    b.pc.com(1).connect(&onCom1);
    for (int16_t port : {int16_t(1), int16_t(3), int16_t(0)}) {
        // Clearing the entry makes the routine set up the UART again for each port number, instead
        // of relying on the pass before.
        b.state.OpenPortTable[1] = 0;
        EXPECT_EQ(b.read(75, 2, port).Value, 7.0f) << port;
    }
    // The local instrument is destroyed at the end of the test, before the bench, so the UART must
    // drop its pointer first.
    b.pc.com(1).connect(nullptr);
}

TEST_F(DirectByteInstrument, SilenceIsZeitfehlerAfter202LineStatusPolls) {
    // Does the setup in advance, so that the log of the silent reading begins with the query and
    // not with the UART's initialisation.
    ASSERT_EQ(b.read(75, 1, 2).StatusText, "");
    instrument.setSilent(true);
    b.machine().setPortLogging(true);
    const Reading r = b.read(75, 1, 2, 33.0f);
    EXPECT_EQ(r.StatusText, "Zeitfehler");
    EXPECT_EQ(r.Value, 33.0f);
    // With no answer, the D2h is followed by nothing but reads of the line status register, 2FDh.
    // The wait is a count of polls and not a time, so its length depends on what one port access
    // costs.
    const auto polls = After(PortLogLines(b.machine(), {{0x2F8, 0x2FF}}), "OUT 02F8 D2");
    EXPECT_EQ(polls.size(), 202u);
    EXPECT_TRUE(std::all_of(polls.begin(), polls.end(), [](const std::string& l) { return l.rfind("IN 02FD", 0) == 0; }));
    // 202 polls at 10 µs each from the D2h on.
    const auto& log = b.machine().portLog();
    const auto d2 = std::find_if(log.begin(), log.end(), [](const platform::PortAccess& a) {
        return a.isOut && a.port == 0x2F8 && a.value == 0xD2;
    });
    ASSERT_NE(d2, log.end());
    // 202 * 10 = 2020 µs from the D2h to the last entry in the log.
    EXPECT_EQ(log.back().timeUs - d2->timeUs, 2020u);
    EXPECT_EQ(b.state.OpenPortTable[1], 75);  // the UART stays set up
}

// ------------------------------------------------ direct UART, text lines ----

class DirectLineInstrument : public ::testing::Test {
protected:
    DirectLineInstrument() {
        b.pc.com(1).connect(&instrument);
        instrument.setChannel(1, 12.5);
    }
    ~DirectLineInstrument() override { b.pc.com(1).connect(nullptr); }
    // The default channel is 1 and the rate 1200 baud. The -1 is the value held before, which
    // failures on this type leave alone.
    Reading read(int16_t channel = 1) { return b.read(48, channel, 1, -1.0f, {}, 1200); }
    ConverterBench b;
    platform::ChannelLineInstrument instrument{b.machine()};
};

TEST_F(DirectLineInstrument, SelectsThenMeasuresAt1200SevenOddTwo) {
    const Reading r = read();
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_TRUE(instrument.hearing());
    // The channel is selected with SM and then measured with PM, each line ended by CR LF. Both
    // carry the channel number.
    EXPECT_EQ(instrument.heardText(), "SM1\r\nPM1\r\n");
    EXPECT_EQ(b.state.OpenPortTable[1], 48);
    EXPECT_EQ(b.state.SerialDevices.LineInstrumentChannel, 1);
}

TEST_F(DirectLineInstrument, SetsTheUartUpAgainOnlyWhenTheChannelChanges) {
    instrument.setChannel(2, -3.5);
    b.machine().setPortLogging(true);
    read();
    read();
    EXPECT_FLOAT_EQ(read(2).Value, -3.5f);
    // 80h written to 3FBh opens the divisor latch, which happens once in each setup of the UART.
    // The first reading and the change to channel 2 make two; the second reading on channel 1 adds
    // none.
    EXPECT_EQ(CountOf(PortLogLines(b.machine(), {{0x3F8, 0x3FF}}), "OUT 03FB 80"), 2u);
}

TEST_F(DirectLineInstrument, AnotherChannelsDigitStartsBothExchangesAgain) {
    // The replies now carry the digit of channel 2 while channel 1 was asked for. The scheduled
    // event puts this right during the reading, so the repeat is seen to succeed and not to run
    // into the 5-second limit.
    instrument.setAnsweringChannel(2);
    // From 150 ms on it answers for its own channel.
    b.machine().schedule(b.machine().nowUs() + 150000, [this](platform::Machine&) { instrument.setAnsweringChannel(0); });
    const Reading r = read();
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    EXPECT_EQ(instrument.heardText(), "SM1\r\nPM1\r\nSM1\r\nPM1\r\n");
}

TEST_F(DirectLineInstrument, FailuresEndTheReadingWithTheirText) {
    struct Case {
        const char* name;
        std::function<void(platform::ChannelLineInstrument&)> fault;
        const char* status;
        uint64_t fromUs, toUs;  // the reading's machine time
    };
    // Each fault has its own time window, since three of the four give the same text. Replies for
    // a wrong channel are retried for 5 s in all, a low CTS gives up after half a second to within
    // 2 ms, and silence takes between half a second and one. An error reply ends the reading at
    // once with its own text.
    const std::vector<Case> cases{
        {"never the channel", [](auto& i) { i.setAnsweringChannel(3); }, "TIME OUT", 5 * kSecond,
         5 * kSecond + kSecond / 3},
        {"error reply", [](auto& i) { i.setErrorReply("ERR 03"); }, "ERR 03", 0, kSecond},
        {"CTS low", [](auto& i) { i.setCtsHeld(false); }, "TIME OUT", kSecond / 2 - 2000, kSecond / 2 + 2000},
        {"silent", [](auto& i) { i.setSilent(true); }, "TIME OUT", kSecond / 2, kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own bench and instrument, so neither a fault nor an open port is
        // carried into the next.
        ConverterBench bench;
        platform::ChannelLineInstrument inst{bench.machine()};
        bench.pc.com(1).connect(&inst);
        c.fault(inst);
        const Reading r = bench.read(48, 1, 1, 7.0f, {}, 1200);
        EXPECT_EQ(r.StatusText, c.status);
        EXPECT_EQ(r.Value, 7.0f);
        EXPECT_GE(r.MachineUs, c.fromUs);
        EXPECT_LE(r.MachineUs, c.toUs);
        EXPECT_EQ(bench.state.OpenPortTable[1], 48);  // the port stays set up
        bench.pc.com(1).connect(nullptr);
    }
}

TEST(DirectLineInstrumentFaults, AParityMarkedByteIsError0pb) {
    ConverterBench b;
    // The fault is given when the instrument is made, so it applies from the first byte it sends.
    // The reading must end with the error text and keep the 7 from before.
    platform::ChannelLineInstrument inst{b.machine(), platform::ChannelLineInstrument::Faults{true}};
    b.pc.com(1).connect(&inst);
    const Reading r = b.read(48, 1, 1, 7.0f, {}, 1200);
    EXPECT_EQ(r.StatusText, "ERROR0PB");
    EXPECT_EQ(r.Value, 7.0f);
    b.pc.com(1).connect(nullptr);
}

TEST_F(DirectLineInstrument, ClosesTheLibrarysPortBeforeDrivingTheUart) {
    int16_t status = 0;
    // Opens the port through the serial library first, with settings other than those the
    // instrument needs. Two users of one UART would disturb each other, so the reading has to
    // close it before writing to the registers.
    serial::SerialOpen(b.serial, 1, 9600, 0, 1, 8, status);
    ASSERT_EQ(status, 0);
    const Reading r = read();
    EXPECT_FLOAT_EQ(r.Value, 12.5f);
    int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0;
    // Used only for its status: the library itself has to report the port as not open. The eight
    // bits are mere outputs that the call asks for.
    serial::GetModemStatusBits(b.serial, 1, b7, b6, b5, b4, b3, b2, b1, b0, status);
    EXPECT_EQ(status, serial::kPortNotOpen);
}

TEST_F(DirectLineInstrument, PortsOutsideTheBiosTableEndBeforeAnyPortAccess) {
    for (int16_t port : {int16_t(0), int16_t(5), int16_t(-1)}) {
        b.machine().setPortLogging(true);
        const Reading r = b.read(48, 1, port, 7.0f, {}, 1200);
        EXPECT_EQ(r.StatusText, "Falsche RS232") << port;
        EXPECT_EQ(r.Value, 7.0f);
        EXPECT_TRUE(PortLogLines(b.machine(), {{0x2E8, 0x2FF}, {0x3E8, 0x3FF}}).empty()) << port;
        b.machine().setPortLogging(false);
    }
}

// A port of 1..4 whose word in the BIOS table is 0 (a PC with two serial
// ports, port 3) has no UART for the branches that read the table.
TEST(BiosSerialTable, AnEmptyEntryIsNoPort) {
    platform::PcConfig config = ConverterBench::benchConfig();
    config.serialPorts = 2;
    // Port 3 is within 1 to 4, so the range check alone lets it through; the word read from the
    // table is what must stop it. Type 62 then sets the value to 0, type 48 keeps the 7, and
    // neither enters itself in the table of open ports.
    ConverterBench b(config);
    const Reading chip = b.read(62, 1, 3);
    EXPECT_EQ(chip.StatusText, " Kein Port  ");
    EXPECT_EQ(chip.Value, 0.0f);
    const Reading line = b.read(48, 1, 3, 7.0f, {}, 1200);
    EXPECT_EQ(line.StatusText, "Falsche RS232");
    EXPECT_EQ(line.Value, 7.0f);
    EXPECT_EQ(b.state.OpenPortTable[1], 0);
}

// ------------------------------------------------------ models by name ----

// A model made as the options make it, read as the single reading does:
// a set value comes back, an error reply gives its text, silence its
// time-out.
class ModelByName : public ::testing::TestWithParam<const char*> {
protected:
    // Has to run before make() looks a name up, as it adds the converter's models to the list that
    // is searched.
    ModelByName() { platform::addInstrumentModels(ConverterInstrumentModels()); }
    ConverterBench b;
    // The caller owns the device and the UART holds only a plain pointer, so the device must live
    // until connect(nullptr). For an unknown name the result is null and nothing is connected.
    std::unique_ptr<platform::SerialDevice> make(uint16_t com) {
        const platform::InstrumentModel* model = platform::findInstrumentModel(GetParam());
        if (model == nullptr) return nullptr;
        auto device = model->make(b.machine());
        b.pc.com(com).connect(device.get());
        return device;
    }
};

TEST_P(ModelByName, ReadsThroughTheConverterRoutine) {
    const std::string name = GetParam();
    // This model is a card at a fixed address and not a device on a serial port. It is attached
    // through the option's registry and leaves the test early, as there is no UART to disconnect.
    if (name == "type18") {
        std::vector<ModelOwner> owners;
        std::string why;
        ASSERT_TRUE(AttachDeviceModels(b.pc, {"18=12.5"}, DeviceModelRegistry(), owners, why)) << why;
        EXPECT_FLOAT_EQ(b.read(18, 1, 0).Value, 12.5f);
        EXPECT_NEAR(b.read(18, 2, 0).Value, 12.5f, 0.005f);
        EXPECT_FLOAT_EQ(b.read(18, 4, 0).Value, 12.5f);
        // The cast is not checked at run time. It holds because the list was filled from the
        // single spec for type 18, whose model is this card.
        std::static_pointer_cast<platform::Ieee488Card>(owners.front())->setSilent(true);
        EXPECT_EQ(b.read(18, 1, 0).StatusText, " TIMEOUT ");
        return;
    }
    auto device = make(1);
    ASSERT_NE(device, nullptr);
    if (name == "type48") {
        // The cast to a reference throws when the name leads to a different model, so a wrong
        // entry in the list fails the test here.
        auto& i = dynamic_cast<platform::ChannelLineInstrument&>(*device);
        i.setChannel(3, 4.5);
        EXPECT_FLOAT_EQ(b.read(48, 3, 1, 0, {}, 1200).Value, 4.5f);
        i.setErrorReply("ERR 07");
        EXPECT_EQ(b.read(48, 3, 1, 0, {}, 1200).StatusText, "ERR 07");
        i.setSilent(true);
        EXPECT_EQ(b.read(48, 3, 1, 0, {}, 1200).StatusText, "TIME OUT");
    } else if (name == "type75") {
        auto& i = dynamic_cast<platform::ByteQueryInstrument&>(*device);
        const Reading left = b.read(75, 1, 1);
        EXPECT_EQ(left.StatusText, "");
        EXPECT_NEAR(left.Value, 90.0f, 3.0f);  // left alone: near its start
        i.setChannel(2, 200);
        EXPECT_EQ(b.read(75, 2, 1).Value, 200.0f);
        i.setSilent(true);
        EXPECT_EQ(b.read(75, 2, 1).StatusText, "Zeitfehler");
    } else {
        const bool twelve = name == "type84";
        const int16_t type = twelve ? 84 : 62;
        auto& chip = dynamic_cast<platform::ModemLineAdc&>(*device);
        // Both codes stand for about 1 V: 819 * 5 / 4095 is exactly 1, and 205 * 5 / 1023 is
        // 1.00196, which is why the tolerance is 0.003. The reading after it is discarded, since
        // it still returns the earlier conversion.
        chip.inputs()[5].set(twelve ? 819 : 205);
        b.read(type, 5, 1);
        EXPECT_NEAR(b.read(type, 5, 1).Value, 1.0f, 0.003f);
        EXPECT_EQ(b.read(type, 9, 1).StatusText, "Falscher Kanal");
    }
    b.pc.com(1).connect(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelByName, ::testing::Values("type18", "type48", "type62", "type75", "type84"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ------------------------------------------------------------ drift ----

// Left alone a model's value wanders slowly, the same way in every run; a
// value set stays exact.
struct DriftCase {
    const char* name;
    int16_t type, channel;
    double start, spread;  // where it starts, how far it may wander
    double step;           // the most it moves from one reading to the next
    double setTo;          // a value to set (a chip: its code)
    float setReads;        // and what it then reads
};

// GoogleTest finds this by argument type and prints the case by its name instead of as raw bytes.
void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class Drift : public ::testing::TestWithParam<DriftCase> {
protected:
    static constexpr int kReadings = 40;
    // On a fresh bench: readings of the model left alone, then as many
    // after the channel was set.
    static std::vector<float> readings() {
        const DriftCase& c = GetParam();
        ConverterBench b;
        // Just one of the two is made, depending on the type, and the other stays null; the later
        // steps test the pointers. Both are declared after the bench and so are destroyed before
        // it.
        std::unique_ptr<platform::Ieee488Card> card;
        std::unique_ptr<platform::ModemLineAdc> chip;
        auto read = [&] { return b.read(c.type, c.channel, c.type == 18 ? 0 : 1).Value; };
        if (c.type == 18) {
            card = std::make_unique<platform::Ieee488Card>(b.machine());
        } else {
            // The start code is the middle of the range: 2048 * 5 / 4095 = 2.5006 V and 512 * 5 /
            // 1023 = 2.5024 V, the start values in the table below.
            chip = std::make_unique<platform::ModemLineAdc>(c.type == 84 ? 12 : 10, c.type == 84 ? 2048 : 512);
            b.pc.com(1).connect(chip.get());
            read();  // the first word converts channel 1
        }
        std::vector<float> values;
        for (int k = 0; k < kReadings; ++k) values.push_back(read());
        if (card) card->setChannel(c.channel, c.setTo);
        if (chip) {
            chip->inputs()[c.channel].set(int(c.setTo));
            read();  // pipelined: the next word gives it
        }
        for (int k = 0; k < kReadings; ++k) values.push_back(read());
        if (chip) b.pc.com(1).connect(nullptr);
        return values;
    }
};

TEST_P(Drift, LeftAloneItWandersSlowlySeededASetValueStays) {
    const DriftCase& c = GetParam();
    const std::vector<float> v = readings();
    ASSERT_EQ(v.size(), std::size_t(2 * kReadings));
    bool moved = false;
    // The first 40 values are the model left alone. Each must stay within the spread around the
    // start and within one step of the value before it; the second 40 must all equal the value
    // set.
    for (std::size_t k = 0; k < kReadings; ++k) {
        EXPECT_NEAR(v[k], c.start, c.spread) << k;
        if (k > 0) {
            EXPECT_LE(std::fabs(v[k] - v[k - 1]), c.step) << k;
        }
        moved = moved || v[k] != v[0];
    }
    // Without this a model that never moved would pass, since a constant value meets both limits
    // above.
    EXPECT_TRUE(moved);
    for (std::size_t k = kReadings; k < v.size(); ++k) EXPECT_FLOAT_EQ(v[k], c.setReads) << k;
    // Compared exactly and not within a tolerance: the same seed has to give the same floats on a
    // fresh bench.
    EXPECT_EQ(readings(), v);  // seeded: the same walk every run
}

// For type 62 the spread is 3 codes, 5 * 3 / 1023 = 0.0147 V, and one step is a single code,
// 0.0049 V; the 1e-4 covers rounding. For type 18 it is 5 % of 1.5 = 0.075 and 0.2 % = 0.003, each
// with 0.001 added for the last decimal of the reply. The code 300 reads as 1.4663 V, the code
// 1000 on type 84 as 1.2210 V.
INSTANTIATE_TEST_SUITE_P(
    Models, Drift,
    // 62/84: a code a reading, 1/256 of full scale in all; 18, channel 3:
    // 0.2 % of its start a reading, 5 % in all (and the reply's 3 decimals).
    ::testing::Values(DriftCase{"type62", 62, 2, 2.5024, 5.0 * 3 / 1023 + 1e-4, 5.0 / 1023 + 1e-4, 300,
                                float(300 * 5.0 / 1023)},
                      DriftCase{"type84", 84, 2, 2.5006, 5.0 * 15 / 4095 + 1e-4, 5.0 / 4095 + 1e-4, 1000,
                                float(1000 * 5.0 / 4095)},
                      DriftCase{"type18", 18, 3, 1.5, 0.075 + 0.001, 0.003 + 0.001, 2.5, 2.5f}),
    [](const ::testing::TestParamInfo<DriftCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace converter
