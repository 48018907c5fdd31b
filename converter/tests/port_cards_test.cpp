// The port-I/O converter branches against their models: the exchanges as
// golden logs, the values they form, the limit and failure texts, which
// input a channel reaches, and the channels a card refuses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "converter/port_cards.hpp"
#include "converter/tests/converter_bench.hpp"
#include "converter/tests/port_log.hpp"
#include "platform/devices/converter_cards.hpp"

namespace converter {
namespace {

using testing::ConverterBench;
using testing::LoggedPorts;
using testing::PortLogIs;
using testing::PortLogMatches;
using testing::PrinterPortOf;
using testing::Reading;

// 378h is 888 in decimal, the form used in the device requests below. P + 1 and P + 2 are the
// status and control ports of a printer port.
constexpr int16_t P = 0x378;

// A converter bench that can record the port traffic of one reading. Tests build the card model on
// `m`, call logged() when the exchange itself matters or read() when just the result does, and
// then compare the log kept in the machine. Models are declared after the bench, so they are
// destroyed before the machine they are attached to.
struct PortCardBench : ConverterBench {
    platform::Machine& m = machine();

    // Clears the log first and stops recording afterwards, so it holds exactly one reading and
    // stays available to the checks until the next call. A given `value` lets a test see whether a
    // failed reading leaves Value alone.
    Reading logged(int16_t type, int16_t channel, int16_t port = P, float value = -1.0f) {
        m.clearPortLog();
        m.setPortLogging(true);
        Reading r = read(type, channel, port, value);
        m.setPortLogging(false);
        return r;
    }
};

// ---------------------------------------------------- printer-port family ----

// The converters on a printer port, each with one input set: the
// exchange as its golden log, and the value.
TEST(PortCardsTest, PrinterPortConvertersFollowTheirGoldenLogs) {
    struct Case {
        int16_t type, channel;
        // The models have unrelated types; shared_ptr<void> can hold any of them and still run the
        // right destructor, because make_shared fixed it at creation.
        std::function<std::shared_ptr<void>(platform::Machine&)> attach;
        std::string fixture;
        float value;
    };
    // The input index is the card's own: type 3 reaches input 1 through channel 2, while types 47
    // and 61 use the channel number itself here. ChannelsReachTheirInputs covers the full mapping.
    const std::vector<Case> cases{
        {3, 2,
         [](platform::Machine& m) {
             auto conv = std::make_shared<platform::StrobedPrinterPortConverter>(m, P);
             conv->inputs()[1].set(100);
             return conv;
         },
         "type3-channel2.ports", 100.0f},
        {47, 5,
         [](platform::Machine& m) {
             auto conv = std::make_shared<platform::MultiplexedPrinterPortConverter>(m, P);
             conv->inputs()[5].set(77);
             return conv;
         },
         "multiplexer-channel5.ports", 77.0f},
        {61, 1,
         [](platform::Machine& m) {
             auto conv = std::make_shared<platform::LatchedAddressConverter>(m, P);
             conv->inputs()[1].set(90);
             return conv;
         },
         "latched-address-channel1.ports", 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        PortCardBench b;
        // Not used by name again, but it must stay in scope: the model has to be alive while the
        // reading runs.
        const std::shared_ptr<void> model = c.attach(b.m);
        const Reading r = b.logged(c.type, c.channel);
        EXPECT_TRUE(PortLogMatches(b.m, PrinterPortOf(P), c.fixture));
        EXPECT_FLOAT_EQ(r.Value, c.value);
        EXPECT_EQ(r.StatusText, "");
    }
}

TEST(PortCardsTest, StrobedConverterAveragesTenConversionsAndReportsItsTopCode) {
    PortCardBench b;
    platform::StrobedPrinterPortConverter conv(b.m, P);
    // Ten conversions are averaged, five at 100 and five at 101, giving 100.5. A reading that
    // converted once would return a whole number instead.
    conv.inputs()[1].setList({100, 101, 100, 101, 100, 101, 100, 101, 100, 101, 100, 101});
    Reading r = b.read(3, 2, P);
    EXPECT_FLOAT_EQ(r.Value, 100.5f);
    EXPECT_EQ(r.StatusText, "");

    // 255 is the top code, so the input may lie beyond it. The value is still returned, with the
    // limit text beside it.
    conv.inputs()[1].set(255);
    r = b.read(3, 2, P);
    EXPECT_FLOAT_EQ(r.Value, 255.0f);
    EXPECT_EQ(r.StatusText, "Wandlergrenze");

    // Nothing on the port: the data lines read FFh.
    r = b.read(4, 1, 0x278);
    EXPECT_FLOAT_EQ(r.Value, 255.0f);
    EXPECT_EQ(r.StatusText, "Wandlergrenze");
}

TEST(PortCardsTest, StrobedConverterReadsItsDataAtLeast55MicrosecondsAfterTheStrobe) {
    PortCardBench b;
    platform::StrobedPrinterPortConverter conv(b.m, P, 100);
    b.logged(3, 2);
    uint64_t strobeUs = 0;
    int reads = 0;
    for (const platform::PortAccess& a : b.m.portLog()) {
        // 05 is channel 2's code 1 with the strobe bit 4 set. Each data read is measured against
        // the latest such write, so every one of the ten conversions must keep the delay itself.
        if (a.isOut && a.port == P + 2 && a.value == 0x05) strobeUs = a.timeUs;
        if (!a.isOut && a.port == P) {
            ++reads;
            EXPECT_GE(a.timeUs - strobeUs, 55u) << "read " << reads;
        }
    }
    // Without this the test would also pass if the reading never touched the data port.
    EXPECT_EQ(reads, 10);
}

TEST(PortCardsTest, StrobedFamilyControlWrites) {
    // The channel goes out on control bits 0-1 around the strobe on bit 2;
    // type 29 counts channels from 0 and leaves the control lines at k + 5.
    struct Case {
        int16_t type, channel;
        // First is the value written once before the conversions; low and high are written around
        // each one.
        uint8_t first, low, high;
        int last;  // the write after the ten conversions, -1 none
    };
    // Type 3 on channel 2 writes 5, then ten times 1 and 5: 21 writes in all. Type 29 on channel 1
    // uses the same codes, as it counts from 0, and adds a final 1 + 5 = 6.
    for (const Case c : {Case{3, 1, 4, 0, 4, -1}, Case{3, 2, 5, 1, 5, -1}, Case{4, 4, 7, 3, 7, -1},
                         Case{21, 3, 6, 2, 6, -1}, Case{35, 1, 4, 0, 4, -1}, Case{38, 2, 5, 1, 5, -1},
                         Case{29, 1, 5, 1, 5, 6}, Case{29, 0, 4, 0, 4, 5}}) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " channel " << c.channel);
        PortCardBench b;
        platform::StrobedPrinterPortConverter conv(b.m, P, 42);
        const Reading r = b.logged(c.type, c.channel);
        std::vector<uint8_t> writes;
        for (const platform::PortAccess& a : b.m.portLog())
            if (a.isOut && a.port == P + 2) writes.push_back(a.value);
        std::vector<uint8_t> want{c.first};
        for (int i = 0; i < 10; ++i) {
            want.push_back(c.low);
            want.push_back(c.high);
        }
        // Left out for -1, so any extra write by the other types would make the lists differ.
        if (c.last >= 0) want.push_back(uint8_t(c.last));
        EXPECT_EQ(writes, want);
        EXPECT_FLOAT_EQ(r.Value, 42.0f);
    }
}

TEST(PortCardsTest, TwoChannelPrinterPortConvertsOnce) {
    PortCardBench b;
    platform::StrobedPrinterPortConverter conv(b.m, P);
    // The inputs are crossed for this type: channel 1 reads input 1 and channel 2 reads input 0.
    // Different values make a mix-up visible.
    conv.inputs()[0].set(20);
    conv.inputs()[1].set(10);
    Reading r = b.logged(12, 1);
    // One strobe and one read, where types 3, 4 and 29 convert ten times. The 0A read is 10, the
    // value of input 1.
    EXPECT_TRUE(PortLogIs(b.m, PrinterPortOf(P), {"OUT 0378 FF", "OUT 037A 01", "OUT 037A 05", "IN 0378 0A"}));
    EXPECT_FLOAT_EQ(r.Value, 10.0f);
    r = b.read(12, 2, P);
    EXPECT_FLOAT_EQ(r.Value, 20.0f);
}

TEST(PortCardsTest, SuccessiveApproximationGoldenLogAndFailure) {
    // Both types must produce the same exchange, so one golden log serves them.
    for (const int16_t type : {int16_t(15), int16_t(37)}) {
        SCOPED_TRACE(type);
        PortCardBench b;
        platform::ComparatorPrinterPort cmp(b.m, P, 100);
        Reading r = b.logged(type, 1);
        EXPECT_TRUE(PortLogMatches(b.m, PrinterPortOf(P), "successive-approximation-100.ports"));
        EXPECT_FLOAT_EQ(r.Value, 100.0f);
        EXPECT_EQ(r.StatusText, "");

        cmp.input().set(0);
        r = b.read(type, 1, P);
        EXPECT_FLOAT_EQ(r.Value, 0.0f);
        EXPECT_EQ(r.StatusText, "");

        // Every bit kept and the comparator still high: no crossing.
        cmp.input().set(255);
        // The 17 given as the starting value must come back, which shows that a failed conversion
        // does not store the 255 it had built up.
        r = b.read(type, 1, P, 17.0f);
        EXPECT_FLOAT_EQ(r.Value, 17.0f);
        EXPECT_EQ(r.StatusText, "Wandel-Fehler");

        // 254 keeps every bit but the last one: a good top reading.
        cmp.input().set(254);
        r = b.read(type, 1, P, 17.0f);
        EXPECT_FLOAT_EQ(r.Value, 254.0f);
        EXPECT_EQ(r.StatusText, "");
    }
}

TEST(PortCardsTest, AutoRangeTakesTheFineRangeUnlessItIsAtItsTop) {
    struct Case {
        double volts;
        std::vector<std::string> log;
        float value;
        std::string status;
    };
    // The fine range counts millivolts: C8h is 200, so 0.2 V. FFh means it is at its top, and the
    // coarse range with 10 mV steps is read instead: 96h is 150, so 1.5 V. If that reads FFh too,
    // the result is 255 steps, 2.55 V, with the limit text.
    const std::vector<Case> cases{
        {0.2, {"OUT 0378 FF", "OUT 037A 0F", "OUT 037A 0E", "IN 0378 C8"}, 0.2f, ""},
        {1.5,
         {"OUT 0378 FF", "OUT 037A 0F", "OUT 037A 0E", "IN 0378 FF", "OUT 037A 0D", "OUT 037A 0C", "IN 0378 96"},
         1.5f,
         ""},
        {3.0,
         {"OUT 0378 FF", "OUT 037A 0F", "OUT 037A 0E", "IN 0378 FF", "OUT 037A 0D", "OUT 037A 0C", "IN 0378 FF"},
         2.55f,
         "Wandlergrenze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volts);
        PortCardBench b;
        platform::AutoRangePrinterPortConverter conv(b.m, P, c.volts);
        const Reading r = b.logged(39, 1);
        EXPECT_TRUE(PortLogIs(b.m, PrinterPortOf(P), c.log));
        EXPECT_FLOAT_EQ(r.Value, c.value);
        EXPECT_EQ(r.StatusText, c.status);
    }
    // Channel 2 reads input 2 (control bit 2 clear).
    PortCardBench b;
    platform::AutoRangePrinterPortConverter conv(b.m, P, 0.0);
    conv.input(2).set(0.123);
    const Reading r = b.logged(39, 2);
    // 7Bh is 123, read as 0.123 V in the fine range, so no second range is tried. The control
    // values are channel 1's 0F and 0E less 4.
    EXPECT_TRUE(PortLogIs(b.m, PrinterPortOf(P), {"OUT 0378 FF", "OUT 037A 0B", "OUT 037A 0A", "IN 0378 7B"}));
    EXPECT_FLOAT_EQ(r.Value, 0.123f);
}

// -------------------------------------------------------------- plug-in cards ----

TEST(PortCardsTest, TwelveBitCardAveragesThreeConversions) {
    PortCardBench b;
    platform::TwelveBitConverterCard card(b.m, P);
    // Channels count from 1 and the model's inputs from 0, so channel 3 is input 2 and channel 256
    // is input 255.
    card.inputs()[2].set(1234);
    Reading r = b.logged(1, 3);
    EXPECT_TRUE(PortLogMatches(b.m, {{P, P + 5}}, "twelve-bit-channel3.ports"));
    EXPECT_FLOAT_EQ(r.Value, 1234.0f);
    EXPECT_EQ(r.StatusText, "");

    // (4095 + 4095 + 4092) / 3 is 4094. Two conversions at the top code are not enough for the
    // limit text; it takes an average of 4095. After the list has run out, its last entry goes on
    // being read, hence 4092 next.
    card.inputs()[255].setList({4095, 4095, 4092});
    r = b.read(1, 256, P);
    EXPECT_FLOAT_EQ(r.Value, 4094.0f);
    EXPECT_EQ(r.StatusText, "");
    r = b.read(1, 256, P);
    EXPECT_FLOAT_EQ(r.Value, 4092.0f);
    card.inputs()[255].set(4095);
    r = b.read(1, 256, P);
    EXPECT_EQ(r.StatusText, "Wandlergrenze");
}

TEST(PortCardsTest, AlternatingReadCardTakesTheFourthReadForChannel2) {
    for (const int16_t type : {int16_t(17), int16_t(56)}) {
        SCOPED_TRACE(type);
        PortCardBench b;
        platform::AlternatingReadCard card(b.m, P);
        card.inputs()[1].set(10);
        card.inputs()[2].set(20);
        Reading r = b.logged(type, 2);
        // Successive reads of the data port alternate between inputs 1 and 2, 0A and 14 here. The
        // value for channel 2 is the fourth read, 14h or 20.
        EXPECT_TRUE(PortLogIs(b.m, {{P, P + 3}},
                              {"OUT 037B 01", "OUT 0379 02", "IN 0378 0A", "IN 0378 14", "IN 0378 0A", "IN 0378 14"}));
        EXPECT_FLOAT_EQ(r.Value, 20.0f);
        r = b.read(type, 1, P);
        EXPECT_FLOAT_EQ(r.Value, 10.0f);
        // Channel 7 is not refused by these types; it reads input 1 just as channel 1 does.
        r = b.read(type, 7, P);
        EXPECT_FLOAT_EQ(r.Value, 10.0f);
    }
}

TEST(PortCardsTest, RangeSwitchCardValueAndRange) {
    struct Case {
        int16_t type, channel;
        int data;
        uint8_t range;
        float value, span;
        std::string status;
    };
    // The range byte sets both span and polarity. Unipolar: 51 / 255 of a span of 1 is 0.2, and of
    // 3 is 0.6. Bipolar: 127.5 is the middle, so 200 with a span of 2 gives 72.5 / 127.5, about
    // 0.569, and 0 with a span of 0.06 gives -0.03. At 255 the value equals the span and the limit
    // text appears.
    for (const Case& c : {Case{31, 1, 200, 0x1D, (200.0f - 127.5f) / 127.5f, 2.0f, ""},
                         Case{31, 1, 51, 0x3D, 0.2f, 1.0f, ""},
                         Case{32, 2, 51, 0x3E, 0.6f, 3.0f, ""},
                         Case{32, 2, 0, 0x17, -0.03f, 0.06f, ""},
                         Case{31, 2, 255, 0x3B, 0.1f, 0.1f, "Wandlergrenze"},
                         Case{31, 1, 255, 0x21, 0.01f, 0.01f, "Wandlergrenze"}}) {
        SCOPED_TRACE(::testing::Message() << c.type << " channel " << c.channel << " range " << int(c.range));
        PortCardBench b;
        platform::RangeSwitchCard card(b.m, 0);
        card.inputs()[c.channel].set(c.data);
        card.setRange(c.channel, c.range);
        const Reading r = b.read(c.type, c.channel, 0);
        EXPECT_NEAR(r.Value, c.value, 1e-6);
        EXPECT_FLOAT_EQ(r.Range, c.span);
        EXPECT_EQ(r.StatusText, c.status);
    }
    PortCardBench b;
    platform::RangeSwitchCard card(b.m, 200, 0x1D);
    // Port 0 is passed, yet the traffic is expected at 100h to 102h: the branch uses the card's
    // own address.
    b.logged(31, 1, 0);
    EXPECT_TRUE(PortLogMatches(b.m, {{0x100, 0x102}}, "range-switch-channel1.ports"));
}

TEST(PortCardsTest, GainSwitchCardSetsTheGainOfItsSwitchAndScales) {
    PortCardBench b;
    platform::GainSwitchCard card(b.m, 0, 0x02);
    card.inputs()[1].set(200);
    const Reading r = b.logged(41, 1, 888);  // the plane's port does not count
    EXPECT_TRUE(PortLogMatches(b.m, {{0x2A0, 0x2AA}}, "gain-switch-channel1.ports"));
    EXPECT_FLOAT_EQ(r.Value, 200 * 0.00039216f);
    EXPECT_EQ(r.StatusText, "");

    // One row per switch setting. The factor 0.039216 is 10 / 255, and the other two are a tenth
    // and a hundredth of it. Channel 1's gain shows in the upper half of port A, that of channels
    // 2 and 3 in the lower half. At 255 the expected value is 0 rather than the scaled top code,
    // and the limit text ends in a blank.
    struct Case {
        int16_t channel;
        uint8_t switches;
        int data;
        uint8_t gainLines;  // port A after the reading, from 0
        float value;
        std::string status;
    };
    for (const Case& c : {Case{1, 0x01, 100, 0xD0, 100 * 0.039216f, ""}, Case{1, 0x03, 100, 0xB0, 100 * 0.0039216f, ""},
                         Case{1, 0x00, 100, 0xD0, 100 * 0.039216f, ""}, Case{2, 0x04, 50, 0x0D, 50 * 0.039216f, ""},
                         Case{2, 0x08, 50, 0x0F, 50 * 0.00039216f, ""}, Case{3, 0x0C, 50, 0x0B, 50 * 0.0039216f, ""},
                         Case{1, 0x01, 255, 0xD0, 0.0f, "Wandlergrenze "}}) {
        SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " switch " << int(c.switches));
        PortCardBench bench;
        platform::GainSwitchCard gains(bench.m, c.data, c.switches);
        const Reading got = bench.read(41, c.channel, 0);
        EXPECT_EQ(gains.portA(), c.gainLines);
        EXPECT_EQ(gains.portC(), 0x01);
        EXPECT_FLOAT_EQ(got.Value, c.value);
        EXPECT_EQ(got.StatusText, c.status);
    }
}

TEST(PortCardsTest, DataRegisterCards) {
    struct Case {
        int16_t type, channel, port;
        platform::DataRegisterCard::Layout layout;
        LoggedPorts ports;
        std::vector<std::string> log;
        float value;
    };
    using Layout = platform::DataRegisterCard::Layout;
    // Type 23 reads 301h ten times although each read gives 2Ah, 42. Type 40 has one data port per
    // channel, P + 4 for channel 1 and P + 8 for channel 2, and reads it once. Type 76 writes
    // three times to start the conversion before its single read.
    const std::vector<Case> cases{
        {23, 1, 0, Layout::FixedPort, {{0x300, 0x30F}}, std::vector<std::string>(10, "IN 0301 2A"), 42.0f},
        {40, 1, P, Layout::TwoDataPorts, {{P, P + 8}}, {"IN 037C 0B"}, 11.0f},
        {40, 2, P, Layout::TwoDataPorts, {{P, P + 8}}, {"IN 0380 16"}, 22.0f},
        {76, 1, P, Layout::Started, {{P, P + 3}}, {"OUT 037B 80", "OUT 037B 83", "OUT 0379 02", "IN 0378 0B"}, 11.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " channel " << c.channel);
        PortCardBench b;
        platform::DataRegisterCard card(b.m, c.layout, uint16_t(c.port), 42);
        // The type 23 row expects the 42 given to the constructor, so its inputs must be left as
        // they are.
        if (c.type != 23) {
            card.inputs()[1].set(11);
            card.inputs()[2].set(22);
        }
        const Reading r = b.logged(c.type, c.channel, c.port);
        EXPECT_TRUE(PortLogIs(b.m, c.ports, c.log));
        EXPECT_FLOAT_EQ(r.Value, c.value);
    }

    // The select register: channel C + 7 to P + 4, ten settled reads of P + 8.
    PortCardBench b;
    platform::DataRegisterCard card(b.m, Layout::SelectRegister, P);
    // Each conversion takes two reads and counts the second, so the zeros must not show up in the
    // result. The ten that count add up to 936 + 255 = 1191, giving 119.1.
    card.inputs()[3].setList({0, 100, 0, 101, 0, 102, 0, 103, 0, 104, 0, 105, 0, 106, 0, 107, 0, 108, 0, 255});
    const Reading r = b.logged(81, 3);
    const std::vector<std::string> lines = testing::PortLogLines(b.m, {{P, P + 8}});
    // Two writes and twenty reads. Checked with ASSERT before the first lines are indexed.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "OUT 037E 02");
    // Channel 3 goes out as 3 + 7 = 10, which is 0A.
    EXPECT_EQ(lines[1], "OUT 037C 0A");
    EXPECT_FLOAT_EQ(r.Value, (100 + 101 + 102 + 103 + 104 + 105 + 106 + 107 + 108 + 255) / 10.0f);
    EXPECT_EQ(r.StatusText, "");  // no converter limit on this card
    card.inputs()[3].set(255);
    EXPECT_EQ(b.read(81, 3, P).StatusText, "");
}

// ------------------------------------------------------------ channels ----

// Which input a channel reaches: input n holds 10 + n.
TEST(PortCardsTest, ChannelsReachTheirInputs) {
    struct Case {
        int16_t type, channel;
        int input;
    };
    // Type 3 counts channels from 1 and type 29 from 0. Type 12 takes input 1 for channel 1 and
    // input 0 for the others tried, 0 included.
    const std::vector<Case> strobed{{3, 1, 0}, {3, 4, 3}, {29, 0, 0}, {29, 3, 3}, {12, 1, 1}, {12, 2, 0}, {12, 0, 0}};
    for (const Case c : strobed) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " channel " << c.channel);
        PortCardBench b;
        platform::StrobedPrinterPortConverter conv(b.m, P);
        for (int n = 0; n < 4; ++n) conv.inputs()[n].set(10 + n);
        EXPECT_FLOAT_EQ(b.read(c.type, c.channel, P).Value, float(10 + c.input));
    }
    // The input is the channel's remainder modulo 4, so 4 wraps to 0 and 5 to 1. Negative channels
    // wrap upwards: -2 gives 2, not -2 as the remainder operator of C++ would.
    const std::vector<Case> latched{{61, 1, 1}, {61, 2, 2}, {61, 3, 3}, {61, 4, 0}, {61, 5, 1}, {61, -2, 2}};
    for (const Case c : latched) {
        SCOPED_TRACE(::testing::Message() << "type 61 channel " << c.channel);
        PortCardBench b;
        platform::LatchedAddressConverter conv(b.m, P);
        for (int n = 0; n < 4; ++n) conv.inputs()[n].set(10 + n);
        EXPECT_FLOAT_EQ(b.read(c.type, c.channel, P).Value, float(10 + c.input));
    }
    for (int16_t channel = 1; channel <= 5; ++channel) {
        PortCardBench b;
        platform::MultiplexedPrinterPortConverter conv(b.m, P);
        for (int n = 1; n <= 5; ++n) conv.inputs()[n].set(10 + n);
        EXPECT_FLOAT_EQ(b.read(47, channel, P).Value, float(10 + channel)) << "type 47 channel " << channel;
    }
    // The ends of the range and one channel inside it: with 7 added, -7 becomes 0 and 248 becomes
    // 255, which is all one byte can select. Input 248 holds 99 because 10 + 248 = 258 would not
    // fit in the data byte.
    for (const int16_t channel : {int16_t(-7), int16_t(1), int16_t(248)}) {
        PortCardBench b;
        platform::DataRegisterCard card(b.m, platform::DataRegisterCard::Layout::SelectRegister, P);
        card.inputs()[channel].set(channel == 248 ? 99 : 10 + channel);
        EXPECT_FLOAT_EQ(b.read(81, channel, P).Value, float(channel == 248 ? 99 : 10 + channel))
            << "type 81 channel " << channel;
    }
}

TEST(PortCardsTest, ChannelsACardCannotAddressAreRefusedWithoutTouchingAPort) {
    struct Case {
        int16_t type, channel;
    };
    // Mostly the neighbours of each range's ends. For type 81, -8 and 249 would select -1 and 256;
    // type 61 has a lower end at -248 but takes channels as high as 1000.
    const std::vector<Case> refused{
        {1, 0},    {1, 257},  {1, -1},  {3, 0},   {3, 5},   {4, -1},  {21, 5},  {35, 0},  {38, 5},   {38, 300},
        {29, -1},  {29, 4},   {39, 0},  {39, 3},  {39, -1}, {40, 0},  {40, 3},  {47, 0},  {47, 6},   {47, -4},
        {61, -249}, {61, -300}, {81, -8}, {81, 249}, {81, 32767},
    };
    for (const Case c : refused) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " channel " << c.channel);
        // Asks the predicate on its own as well as through a reading, so that the two cannot drift
        // apart.
        EXPECT_FALSE(PortCardTakesChannel(c.type, c.channel));
        PortCardBench b;
        const Reading r = b.logged(c.type, c.channel, P, 12.5f);
        EXPECT_EQ(r.StatusText, "Falscher Kanal");
        EXPECT_FLOAT_EQ(r.Value, 12.5f);
        // Covers every port but 20h, the interrupt controller's command port, which is left out of
        // the comparison. The refusal must also take no machine time, so the check has to come
        // before any delay.
        EXPECT_TRUE(PortLogIs(b.m, {{0x00, 0x1F}, {0x21, 0xFFFF}}, {}));
        EXPECT_EQ(r.MachineUs, 0u);
    }
    // The other side of the limits above, plus types that accept odd channels such as -5 for type
    // 12 or 0 for type 41.
    const std::vector<Case> taken{{1, 1},   {1, 256},  {3, 1},   {3, 4},   {29, 0},  {29, 3},  {39, 1},
                                  {39, 2},  {40, 1},   {40, 2},  {47, 1},  {47, 5},  {61, -248}, {61, 1000},
                                  {81, -7}, {81, 248}, {12, -5}, {17, 9},  {31, 3},  {41, 0},  {15, -1}};
    for (const Case c : taken) EXPECT_TRUE(PortCardTakesChannel(c.type, c.channel)) << c.type << " " << c.channel;
}

// ---------------------------------------------------------------- --device ----

// Every type through its --device entry: the model shows VALUE on each
// input, and the branch reads it back.
TEST(PortCardsTest, EveryTypeReadsTheValueItsDeviceShows) {
    struct Case {
        std::string request;
        int16_t port;
        float value;
        std::string status;
    };
    // A request is the type, an optional port in decimal or in hex with "h", and the value. Types
    // 23, 31, 32 and 41 name no port, so their rows pass 0 to the reading. The value is what the
    // model shows, not always what is read: 51 on type 31 comes back as 0.2.
    const std::vector<Case> cases{
        {"1@888=1234", P, 1234.0f, ""},  {"3@888=100", P, 100.0f, ""},     {"4@378h=255", P, 255.0f, "Wandlergrenze"},
        {"12@888=7", P, 7.0f, ""},       {"15@888=99", P, 99.0f, ""},      {"17@768=5", 0x300, 5.0f, ""},
        {"21@888=8", P, 8.0f, ""},       {"23=64", 0, 64.0f, ""},          {"29@888=9", P, 9.0f, ""},
        {"31=51", 0, 0.2f, ""},          {"32=255", 0, 1.0f, "Wandlergrenze"},
        {"35@888=1", P, 1.0f, ""},       {"37@888=200", P, 200.0f, ""},    {"38@888=3", P, 3.0f, ""},
        {"39@888=1.5", P, 1.5f, ""},     {"40@300h=40", 0x300, 40.0f, ""}, {"41=200", 0, 200 * 0.039216f, ""},
        {"47@888=47", P, 47.0f, ""},     {"56@300h=56", 0x300, 56.0f, ""}, {"61@888=61", P, 61.0f, ""},
        {"76@300h=76", 0x300, 76.0f, ""}, {"81@300h=81", 0x300, 81.0f, ""},
    };
    const std::vector<DeviceModelEntry> registry = PortCardDeviceModels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        PortCardBench b;
        // Holds the attached models, so it must outlive the reading; declared after the bench, it
        // goes first.
        std::vector<ModelOwner> owners;
        std::string why;
        ASSERT_TRUE(AttachDeviceModels(b.pc, {c.request}, registry, owners, why)) << why;
        // stoi stops at the first character that is not a digit, so "15@888=99" gives 15 and
        // "23=64" gives 23.
        const int16_t type = int16_t(std::stoi(c.request));
        const Reading r = b.read(type, 1, c.port);
        EXPECT_NEAR(r.Value, c.value, 1e-6);
        EXPECT_EQ(r.StatusText, c.status);
    }
}

TEST(PortCardsTest, DeviceValuesOutsideTheirRangeAreRefused) {
    const std::vector<DeviceModelEntry> registry = PortCardDeviceModels();
    // Values past the converter's range (256 on eight bits, 4096 on twelve), a fraction where
    // whole steps are needed, a negative voltage, text or nothing for a number, a port for 23, 31
    // or 41, and no port for 81.
    for (const std::string request : {"3@888=256", "3@888=-1", "3@888=1.5", "1@888=4096", "39@888=-0.1", "39@888=x",
                                   "40@888=", "23@769=1", "41@888=1", "31@300h=1", "81=1"}) {
        std::string why;
        EXPECT_FALSE(ParseDeviceRequest(request, registry, why)) << request;
        // A refusal has to give a reason, since that is all the caller can show.
        EXPECT_FALSE(why.empty()) << request;
    }
    // The ends of the ranges are still accepted: 4095 is the top code of twelve bits, and 0 is
    // allowed.
    for (const std::string request : {"1@888=4095", "39@888=0", "39@888=3", "12@888=0"}) {
        std::string why;
        EXPECT_TRUE(ParseDeviceRequest(request, registry, why)) << request << ": " << why;
    }
    // A card whose block would run past the last port.
    PortCardBench b;
    // The type 81 card reaches up to P + 8, and FFFCh + 8 is 10004h, past FFFFh. After the refusal
    // the list must still be empty, with no model left half attached.
    std::vector<ModelOwner> owners;
    std::string why;
    EXPECT_FALSE(AttachDeviceModels(b.pc, {"81@FFFCh=1"}, registry, owners, why));
    EXPECT_TRUE(owners.empty());
}

}  // namespace
}  // namespace converter
