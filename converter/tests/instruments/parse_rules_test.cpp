// The serial instruments' parse rules as a table of replies: no machine,
// only (type, reply, channel) -> value, status text or no match, and the
// side effects a rule asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converter/serial_instruments.hpp"
#include "platform/pc/cp437.hpp"

namespace converter {
namespace {

using platform::operator""_cp;
using Kind = ParseOutcome::Kind;

// One reply and the outcome expected of it. The defaults count as expectations: a row that names
// no status or effects asserts that the status is empty and that no side effect is asked for.
struct RuleCase {
    const char* what;
    int16_t type;
    int16_t channel;
    std::string reply;
    Kind kind;
    float value = 0.0f;
    std::string status = {};
    ParseEffects effects = {};
};

// Row for a reply that gives a number. The expected status stays empty, so a rule that returned a
// text along with its number would fail.
RuleCase value(const char* what, int16_t type, int16_t channel, std::string reply, float v, ParseEffects e = {}) {
    return {what, type, channel, std::move(reply), Kind::Value, v, {}, e};
}
// Row for a reply that is answered with a status text. The number is not compared for this kind,
// so the 0 is a filler.
RuleCase text(const char* what, int16_t type, int16_t channel, std::string reply, std::string s, ParseEffects e = {}) {
    return {what, type, channel, std::move(reply), Kind::Status, 0.0f, std::move(s), e};
}
// Row for a reply the rule does not take. Effects can still be expected: ER from type 33 is no
// match and yet asks for the tone.
RuleCase none(const char* what, int16_t type, int16_t channel, std::string reply, ParseEffects e = {}) {
    return {what, type, channel, std::move(reply), Kind::NoMatch, 0.0f, {}, e};
}

// Filled by position, so these constants depend on the member order of ParseEffects.
const ParseEffects kDtr{true, 0, false};
const ParseEffects kTone{false, 0, true};
// A probe number in the reply comes back as the plane: "3:" gives 3. The 7 is handed on as well,
// as ParseReply does not limit it.
ParseEffects plane(int16_t p) { return ParseEffects{false, p, false}; }

// Replies are bytes in code page 437, where the degree sign is one byte. Its UTF-8 form takes two
// and would shift the C behind it.
const std::string kDegC = std::string("°C"_cp);

// For type 9 the first byte holds flags: 8 gives plus, 0 gives minus, and 9 is plus with 10000
// added, so 9 1 2 3 4 reads 11234. Missing digits count as 0, so 8 1 2 reads 1200. The minus row
// passes its length of 5 because a plain literal would end at the leading zero byte. For type 58
// the hex digits 1A2 are 418, read as 0.418. Type 77 scales to the unit of the channel: 470.0 Ohm
// on channel 12 is 0.00047.
const std::vector<RuleCase> kCases = {
    value("signed balance", 2, 1, "+012.34 g\r\n", 12.34f),
    none("balance without sign", 2, 1, "012.34 g\r\n"),
    none("empty reply", 2, 1, ""),
    value("BCD positive", 9, 1, "\x08\x01\x02\x03\x04", 1234.0f),
    value("BCD negative", 9, 1, std::string("\x00\x01\x02\x03\x04", 5), -1234.0f),
    value("BCD overflow flag", 9, 1, "\x09\x01\x02\x03\x04", 11234.0f),
    value("BCD short reply", 9, 1, "\x08\x01\x02", 1200.0f),
    value("balance, US header", 13, 1, "US,-0001.50 g\r\n", -1.5f),
    value("balance, WT header", 13, 1, "WT,+0012.25 g\r\n", 12.25f),
    none("balance, other header", 13, 1, "ST,+0012.25 g\r\n"),
    value("after #", 24, 1, "NR 0012 # 33.25 mV\r\n", 33.25f),
    none("after #, short", 24, 1, "# 33.25\r\n"),
    value("chars 18-22", 27, 1, "T 500nm ABS    A 0.456\r\n", 0.456f),
    value("three-channel balance, 1", 28, 1, "S S    12.345 g\r\n", 12.345f),
    value("three-channel balance, 3", 28, 3, "S  12.345 g\r\n", 12.345f),
    none("three-channel balance, no such channel", 28, 4, "S S    12.345 g\r\n"),
    value("photometer OK", 33, 1, "   NM 0.456 OK\r\n", 0.456f),
    none("photometer ER: the tone", 33, 1, "ER\r\n", kTone),
    value("five-channel balance, 1", 42, 1, "    12.345 g  \r\n", 12.345f),
    none("five-channel balance, 1 without g", 42, 1, "    12.345 x  \r\n"),
    value("five-channel balance, 5", 42, 5, " 7.5\r\n", 7.5f),
    value("net weight", 43, 2, "Net:   12.50 g\r\n", 12.5f),
    value("echo, then the value", 52, 1, "P1\r\n+1.2345\r\n", 1.2345f),
    none("echo only", 52, 1, "P1"),
    value("unit rule, pH on 2", 54, 2, "   7.02  pH\r\n", 7.02f),
    text("unit rule, pH on 1", 54, 1, "   7.02  pH\r\n", "Falscher Kanal"),
    none("unit rule, no unit", 54, 2, "   7.02    \r\n"),
    none("unit rule, CR too early", 54, 2, "  7.0\r pH\r\n"),
    value("probe rule, T2 on 2", 55, 2, " 23.50 T2\r\n", 23.5f),
    text("probe rule, T3 on 2", 55, 2, " 23.50 T3\r\n", "Falscher Kanal"),
    none("probe rule, no probe", 55, 2, " 23.50 XX\r\n"),
    value("hex thousandths", 58, 1, "\x06\x02M1A2", 0.418f),
    none("hex without its header", 58, 1, "\x02M1A2"),
    value("photometer, long", 60, 1, "    NM0.4567 OK\r\n", 0.4567f),
    none("photometer, long ER", 60, 1, "    NM ER\r\n", kTone),
    value("multimeter A, mV", 63, 1, "DC-0001.2mV  \r\n", -1.2f, kDtr),
    value("multimeter A, cut at CR-13", 63, 1, "xxDC-0001.2mV  \r\n", -1.2f, kDtr),
    text("multimeter A, V expected", 63, 2, "DC-0001.2mV  \r\n", "Falscher Bereich", kDtr),
    text("multimeter A, over", 63, 1, "DC   O.L mV  \r\n", "Überlauf ", kDtr),
    text("multimeter A, under", 63, 1, "DC  -O.L mV  \r\n", "Unterlauf ", kDtr),
    text("multimeter A, short", 63, 1, "DC 1.2mV\r\n", "Falscher Bereich"),
    none("multimeter A, no mode", 63, 1, "xx 1.2mV\r\n"),
    value("multimeter B, mV", 66, 1, "DCV 12.34mV\r\n", 0.01234f),
    value("multimeter B, uA", 66, 2, "DCA 12.34uA\r\n", 0.00001234f),
    value("multimeter B, V", 66, 3, "ACV 12.34 V\r\n", 12.34f),
    text("multimeter B, another mode", 66, 2, "DCV 12.34mV\r\n", "Falscher Bereich"),
    none("multimeter B, nothing known", 68, 1, "XYZ 12.34mV\r\n"),
    value("rule C, pH", 69, 11, "  7.02pH\r", 7.02f),
    text("rule C, pH on a temperature channel", 69, 13, "  7.02pH\r", "Falscher Bereich"),
    text("rule C, over", 69, 11, "OVER\r", " Überlauf  "),
    value("rule C, temperature", 69, 13, "  23.4" + kDegC + "\r", 23.4f),
    value("rule C, probe 3", 69, 17, "3:  23.4" + kDegC + "\r", 23.4f, plane(3)),
    value("rule C, probe 7 (the flow checks it)", 69, 17, "7:  23.4" + kDegC + "\r", 23.4f, plane(7)),
    none("rule C, probe without degrees", 69, 17, "2:  23.4xx\r", plane(2)),
    value("rule C, lux", 69, 18, " 1.25 klx\r", 1.25f),
    none("rule C, unknown", 69, 1, "hello\r"),
    value("first code", 74, 1, "A", 65.0f),
    value("multimeter D, mV", 77, 1, "DC -1.234  mV\r\n", -1.234f, kDtr),
    text("multimeter D, over", 77, 1, "DC    O.L  mV\r\n", "Überlauf ", kDtr),
    text("multimeter D, under", 77, 1, "DC   -O.L  mV\r\n", "Unterlauf ", kDtr),
    text("multimeter D, V expected", 77, 2, "DC -1.234  mV\r\n", "Falscher Bereich", kDtr),
    value("multimeter D, kOhm on the ohm channel", 77, 10, "OH  4.700KOhm\r\n", 4700.0f, kDtr),
    value("multimeter D, kOhm on the kOhm channel", 77, 11, "OH  4.700KOhm\r\n", 4.7f, kDtr),
    value("multimeter D, Ohm on the MOhm channel", 77, 12, "OH  470.0 Ohm\r\n", 0.00047f, kDtr),
    text("multimeter D, mode missing", 77, 1, "AC -1.234  mV\r\n", "Falscher Bereich"),
    value("multimeter E, ohm on 9", 82, 9, "OH  47.00 Ohm\r\n", 47.0f, kDtr),
    text("multimeter E, .OL", 82, 9, "OH   .OL  Ohm\r\n", "Überlauf ", kDtr),
    value("rule F, red", 83, 3, "Ext rot\r 0.123", 0.123f),
    text("rule F, green expected", 83, 1, "Ext rot\r 0.123", "Falscher Bereich"),
    value("rule F, above 5 is green", 83, 7, "Ext gruen\r 0.5", 0.5f),
    none("no rule: every reading times out", 46, 1, "+12.5\r\n"),
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << "type " << c.type << ", channel " << c.channel << ": " << c.what; }

class ParseRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ParseRules, GiveTheirOutcome) {
    const RuleCase& c = GetParam();
    // The reply comes before the channel here, the reverse of their order in RuleCase.
    const ParseOutcome o = ParseReply(c.type, c.reply, c.channel);
    EXPECT_EQ(o.kind, c.kind);
    if (c.kind == Kind::Value) {
        // Above 1 the tolerance grows with the value: 11234 may be off by about 0.011, while
        // values up to 1 get a flat 0.000001. A fixed limit that small would be finer than a float
        // can hold at 11234, where neighbouring values lie about 0.001 apart.
        EXPECT_NEAR(o.value, c.value, 1e-6 * std::max(1.0f, std::fabs(c.value)));
    }
    EXPECT_EQ(o.status, c.status);
    // Compared for every kind, since a status or a no-match can carry effects too.
    EXPECT_EQ(o.effects, c.effects);
}

// GoogleTest names may hold letters, digits and underscores, so any other character becomes an
// underscore. The index keeps names apart when two descriptions end up alike. BCD positive, the
// fourth row, becomes type9_BCD_positive_3.
std::string caseName(const ::testing::TestParamInfo<RuleCase>& info) {
    std::string name = "type" + std::to_string(info.param.type) + "_";
    // isalnum is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Replies, ParseRules, ::testing::ValuesIn(kCases), caseName);

TEST(ParseRules, APositionPastTheEndIsEmpty) {
    // Every rule on short and odd replies: an outcome, never a read past the end.
    const std::vector<std::string> replies{"\r", "\n", "+", "#", "NM", "\x06\x02M", "DC\r", "OH", "1:", "Ext rot"};
    // 84 types by 5 channels by 10 replies make 4200 calls whose results are dropped; a crash or
    // an exception is what fails here. Many of the replies break off where a rule would go on,
    // such as the header of type 58 without its hex digits.
    for (int16_t type = 1; type <= 84; ++type)
        for (int16_t channel : {int16_t(0), int16_t(1), int16_t(5), int16_t(17), int16_t(40)})
            for (const std::string& r : replies) (void)ParseReply(type, r, channel);
    EXPECT_EQ(ParseReply(27, "short", 1).kind, Kind::Value);  // chars 18-22 empty: 0
    EXPECT_EQ(ParseReply(27, "short", 1).value, 0.0f);
}

struct ComplementCase {
    const char* reply;
    float value;
};

// The first character places the point and the other four are the digits, last one first. In 25432
// the digits read 2345 and the 2 puts two of them before the point: 23.45. A leading 0 places it
// as 3 does. In 25437 the digits read 7345, and the 7 marks a negative number: each digit is taken
// from 9, which gives 2654 and so -26.54.
TEST(NinesComplementDisplay, PlacesThePointAndTheSign) {
    for (const ComplementCase& c : {ComplementCase{"25432", 23.45f}, ComplementCase{"05432", 234.5f},
                                    ComplementCase{"25437", -26.54f}, ComplementCase{"15432", 2.345f},
                                    ComplementCase{"35432", 234.5f}, ComplementCase{"45432", 2345.0f}}) {
        SCOPED_TRACE(c.reply);
        EXPECT_FLOAT_EQ(DecodeComplementDisplay(c.reply), c.value);
    }
}

// The low seven bits of the second byte are the low part of the count, so 0xE4 gives 100 and its
// top bit adds nothing. The low bits of the first byte count 128 each: 4 adds 512, which makes
// 612, and 8 adds 1024, which makes 1124. Bit 0x40 of the first byte is the sign, so 0x44 with
// 0x00 is -512.
TEST(CalibratedConverter, CountsWithSign) {
    EXPECT_EQ(DecodeCalibratedCount(0x00, 0xE4), 100);
    EXPECT_EQ(DecodeCalibratedCount(0x08, 0xE4), 1124);
    EXPECT_EQ(DecodeCalibratedCount(0x04, 0xE4), 612);
    EXPECT_EQ(DecodeCalibratedCount(0x44, 0x00), -512);
}

TEST(SerialProfiles, LineSettingsCommandWaitAndMinimum) {
    // The rows below fill this by position and its numbers share one type, so two swapped columns
    // would still compile.
    struct P {
        int16_t type, data, parity, stop;
        const char* command;
        int16_t wait, minimum;
    };
    for (const P& p : {P{2, 7, 2, 2, "P\r\n", 12, 0}, P{13, 7, 2, 1, "P3\r\n", 12, 0}, P{33, 8, 0, 1, "SND\n\r", 12, 0},
                       P{52, 8, 0, 1, "P1", 12, 0}, P{54, 8, 0, 1, "", 12, 0}, P{58, 8, 2, 2, "\x02M\x03", 12, 0},
                       P{59, 8, 1, 1, "D\r\n", 12, 0}, P{63, 7, 0, 2, "D\n\r", 8, 12}, P{69, 8, 0, 1, "V\r", 3, 0},
                       P{77, 7, 0, 2, "D\n\r", 8, 13}, P{82, 7, 0, 2, "D\n\r", 8, 13}, P{10, 7, 2, 2, "P1", 12, 0}}) {
        SCOPED_TRACE("type " + std::to_string(p.type));
        const SerialInstrumentProfile s = SerialProfileOf(p.type);
        EXPECT_EQ(s.DataBits, p.data);
        EXPECT_EQ(s.Parity, p.parity);
        EXPECT_EQ(s.StopBits, p.stop);
        // The order of the line-end bytes counts: types 33, 63, 77 and 82 expect line feed before
        // carriage return, types 2, 13 and 59 the other way round.
        EXPECT_EQ(s.Command, p.command);
        EXPECT_EQ(s.AnswerWaitTicks, p.wait);
        EXPECT_EQ(s.MinimumReplyLength, p.minimum);
    }
}

// A number is the highest channel of the type, an empty result means no upper limit. The numbers
// agree with the reply table above, where type 77 gives MOhm on channel 12 and type 69 takes lux
// on channel 18.
TEST(ChannelRanges, OfTheBranchesThatIndexByChannel) {
    EXPECT_EQ(HighestChannelOf(22), 10);
    EXPECT_EQ(HighestChannelOf(63), 11);
    EXPECT_EQ(HighestChannelOf(66), 4);
    EXPECT_EQ(HighestChannelOf(68), 4);
    EXPECT_EQ(HighestChannelOf(69), 18);
    EXPECT_EQ(HighestChannelOf(77), 12);
    EXPECT_EQ(HighestChannelOf(82), 11);
    EXPECT_EQ(HighestChannelOf(11), 32);
    // 32767 is the largest int16_t, so this limit shuts out no positive channel, yet it is still a
    // number and not the empty result expected below.
    EXPECT_EQ(HighestChannelOf(83), 32767);
    // A channel that only picks a reply check takes every channel.
    for (int type : {28, 42, 43, 54, 55, 59, 67, 70, 71}) EXPECT_EQ(HighestChannelOf(int16_t(type)), std::nullopt);
}

}  // namespace
}  // namespace converter
