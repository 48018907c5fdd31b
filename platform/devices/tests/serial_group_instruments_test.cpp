// The serial group's instruments on COM1, driven through the UART's
// registers: each answers its command in its form on its line settings,
// hears nothing on another line, steps through a list of values, drifts
// when left alone, and goes wrong as a test tells it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/pc.hpp"
#include "platform/devices/serial_group_instruments.hpp"

namespace platform {
namespace {

using namespace std::string_literals;

// Bench connects COM1 to the instrument made for a type number and sets the UART to the line a
// case names. The table-driven tests give a channel a value, or the instrument a fault, send any
// preparing commands through exchange and compare the reply byte for byte; where the instrument
// sends by itself, the start of the text is compared. exchange empties rx first, so a result holds
// what came since that command began. The tests after the tables follow behaviour over time, such
// as lists of values, drift, movements and busy periods, and the last one checks which type
// numbers are accepted.
constexpr uint16_t kCom1 = 0x3F8;

// The two run in step: marks[i] holds the parity and framing marks of text[i], 0 for a byte that
// came through well.
struct Received {
    std::string text;
    std::vector<uint8_t> marks;
};

// COM1 with the instrument of a device type, set to the line given as
// "7E2" (and a baud rate).
struct Bench {
    Pc pc;
    Machine& m = pc.machine;
    std::unique_ptr<SerialGroupInstrument> instrument;

    // The instrument is connected before the line is set. An empty line leaves the UART, and DTR
    // and RTS with it, as the PC starts them.
    explicit Bench(int type, const std::string& line = "", uint32_t baud = 9600) {
        m.setDevicePortCostUs(0);
        instrument = makeSerialGroupInstrument(m, type);
        pc.com(1).connect(instrument.get());
        if (!line.empty()) setLine(line, baud);
    }
    // Takes the instrument off the port while both still exist; after that the members go in
    // reverse order, the instrument before the PC.
    ~Bench() { pc.com(1).connect(nullptr); }

    uint8_t in(int reg) { return m.in(uint16_t(kCom1 + reg)); }
    void out(int reg, uint8_t v) { m.out(uint16_t(kCom1 + reg), v); }
    // Takes data bits, parity letter and stop bits, one character each. "7E2" becomes 7 - 5 = 2,
    // plus 0x04 for two stop bits, plus 0x18 for even parity: LCR 0x1E. 'N' sets no parity bit.
    void setLine(const std::string& line, uint32_t baud) {
        const int data = line[0] - '0';
        const int stop = line[2] - '0';
        uint8_t lcr = uint8_t(data - 5);
        if (stop == 2) lcr |= 0x04;
        if (line[1] == 'O') lcr |= 0x08;
        if (line[1] == 'E') lcr |= 0x18;
        // 300 baud gives 384, or 0x180, so both divisor bytes matter: 0x80 goes to register 0 and
        // 0x01 to register 1.
        const uint16_t divisor = uint16_t(115200 / baud);
        out(3, uint8_t(lcr | 0x80));
        out(0, uint8_t(divisor));
        out(1, uint8_t(divisor >> 8));
        out(3, lcr);
        out(4, 0x03);  // DTR, RTS
    }
    Received rx;
    void poll() {
        // Kept in a variable because the read clears the error bits; the marks belong to the byte
        // read from register 0 next.
        const uint8_t lsrValue = in(5);
        if (lsrValue & lsr::kDataReady) {
            rx.text += char(in(0));
            rx.marks.push_back(uint8_t(lsrValue & (lsr::kParity | lsr::kFraming)));
        }
    }
    void runFor(uint64_t us) {
        const uint64_t t = m.nowUs() + us;
        // An empty event that ends the last wait at t; without it the wait could sleep on to
        // something later.
        m.schedule(t, [](Machine&) {});
        while (m.nowUs() < t) {
            m.waitForNews(PollKind::Device);
            poll();
        }
    }
    void send(const std::string& bytes) {
        for (const char c : bytes) {
            while (!(in(5) & lsr::kThrEmpty)) {
                // Bytes are taken while waiting, so a reply that overlaps the command is not
                // overrun.
                m.waitForNews(PollKind::Device);
                poll();
            }
            out(0, uint8_t(c));
        }
        // Waits for the last stop bit, so the time a caller lets pass afterwards counts from the
        // end of the command.
        while (!(in(5) & lsr::kTxEmpty)) {
            m.waitForNews(PollKind::Device);
            poll();
        }
    }
    // Sends a command and takes what comes within `waitUs`.
    Received exchange(const std::string& command, uint64_t waitUs = 200000) {
        // Drops what an earlier command or an unasked text left behind. A caller that wants to go
        // on collecting uses send and runFor and reads rx itself.
        rx = {};
        send(command);
        runFor(waitUs);
        return rx;
    }
};

// The channel says which value is set and, for many types, which form or unit the reply takes:
// type 28 ends its reply differently on channels 1, 2 and 3.
struct ReplyCase {
    int type;
    int channel;
    double value;
    const char* line;
    std::vector<std::string> setUp;  // sent first, their replies not looked at
    std::string command;              // empty: the instrument sends by itself
    std::string reply;
};

class SerialGroupReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SerialGroupReply, AnswersItsCommandInItsFormOnItsLine) {
    const ReplyCase& c = GetParam();
    // Type 49 works at 300 baud, the others in the table at 9600.
    Bench b(c.type, c.line, c.type == 49 ? 300 : 9600);
    b.instrument->setValue(c.channel, c.value);
    // Type 11 reports two displays in one reply, so the second one, channel 18, needs a known
    // value as well.
    if (c.type == 11) b.instrument->setValue(18, 45);
    for (const std::string& s : c.setUp) b.exchange(s, 100000);
    if (c.command.empty()) {
        // Sends by itself: the first whole text after a quiet start.
        const Received r = b.exchange("", 1100000);
        // Such an instrument goes on sending, so further texts may follow the first; the reply is
        // compared as a beginning, not as a whole.
        ASSERT_GE(r.text.size(), c.reply.size());
        EXPECT_EQ(r.text.substr(0, c.reply.size()), c.reply);
    } else {
        // At 300 baud five characters of nine bits take 150 ms, hence the longer wait.
        const Received r = b.exchange(c.command, c.type == 49 ? 400000 : 200000);
        EXPECT_EQ(r.text, c.reply);
        for (uint8_t mark : r.marks) EXPECT_EQ(mark, 0);
    }
}

const char ENQ[] = "\x05";

// Replies with a zero byte need the s suffix, or the string would end there; literals such as
// "\x08" "1234" are split so that the digits do not join the hex escape. Type 11 sends two-digit
// groups, low group first: 321 is 0x21, 0x03. Type 58 sends thousandths in hex: 0.418 is 418,
// "1A2". Type 49 sends digits last to first after a leading character, a negative value as its
// nines' complement: -26.54 gives 9999 - 2654 = 7345, sent as 5437.
INSTANTIATE_TEST_SUITE_P(
    Models, SerialGroupReply,
    ::testing::Values(
        ReplyCase{2, 1, 12.34, "7E2", {}, "P\r\n", "+0012.34 g\r\n"},
        ReplyCase{9, 1, 1234, "7E2", {}, "P1", "\x08" "1234"},
        ReplyCase{9, 1, -1234, "7E2", {}, "P1", "\x00" "1234"s},
        ReplyCase{11, 1, 321, "8N2", {}, "\x01\x02", "\x21\x03\x01\x45\x00\x02"s},
        ReplyCase{13, 1, -1.5, "7E1", {}, "P3\r\n", "US,-0001.50 g\r\n"},
        ReplyCase{14, 1, -2.25, "7E2", {}, "P1", "    -2.250\r\n"},
        ReplyCase{22, 5, 12.5, "7E2", {}, "d\n\r", "  12.500\r\n"},
        ReplyCase{22, 5, 12.5, "7E2", {}, "r\n\r", "uA\r\n"},
        ReplyCase{24, 1, 12.5, "7N2", {}, "", "WT 001 #    12.500\r\n"},
        ReplyCase{25, 1, 0.512, "8N2", {"MODE A\r\n"}, ".\r\n", "WAVE  500 nm 0.512\r\n"},
        ReplyCase{26, 1, 45, "7N2", {}, "\x1bP\r", "Feuchte   45%\r\n"},
        ReplyCase{27, 1, 0.512, "8N2", {"MODE A\r\n"}, ".\r\n", "WAVE  500 nm     0.512\r\n"},
        ReplyCase{28, 1, 12.5, "7E1", {}, "SI\r\n", "S S     12.500 g\r\n"},
        ReplyCase{28, 2, 12.5, "7E1", {}, "SI\r\n", "S S    12.500\x11\r\n"},
        ReplyCase{28, 3, 12.5, "7E1", {}, "SI\r\n", "S     12.500 g\r\n"},
        ReplyCase{33, 1, 0.512, "8N1", {"CCM 1\n\r", "ABS\n\r"}, "SND\n\r", "500NM  0.512 OK\r\n"},
        ReplyCase{33, 1, 0.512, "8N1", {}, "CCM 1\n\r", "OK\r\n"},
        ReplyCase{36, 1, 1024, "8N1", {}, "T", "\xFF\x08\xE4"},
        ReplyCase{36, 1, 0, "8N1", {}, "Y", "\xFF\x00\xE4"s},
        ReplyCase{42, 1, 12.5, "7O1", {}, "\x1bP\r\n", "   +12.500 g  \r\n"},
        ReplyCase{42, 3, 12.5, "7O1", {}, "\x1bP\r\n", "   +12.500 g \r\n"},
        ReplyCase{43, 1, 12.5, "7O1", {}, "\x1bP\r\n", "Net       12.500 g\r\n"},
        ReplyCase{44, 1, 12.5, "7O1", {}, "\x1bP\r\n", "    12.50\r\n"},
        ReplyCase{45, 1, 12.5, "7E2", {}, "V\r\n", "   +12.500\r\n"},
        ReplyCase{46, 1, 12.5, "7E2", {}, "P1", "   +12.500\r\n"},
        ReplyCase{49, 1, 23.45, "7N1", {}, ENQ, "25432"},
        ReplyCase{49, 1, 234.5, "7N1", {}, ENQ, "05432"},
        ReplyCase{49, 1, -26.54, "7N1", {}, ENQ, "25437"},
        ReplyCase{50, 1, 12.5, "7E1", {}, "SI\r\n", "S    12.500 g\r\n"},
        ReplyCase{52, 1, 1.2345, "8N1", {}, "P1", "P1\r\n+1.2345\r\n"},
        ReplyCase{53, 1, 0.512, "8N2", {"MODE A\r\n", "WAVE600\r\n"}, ".\r\n", "WAVE  600 nm 0.512\r\n"},
        ReplyCase{54, 2, 7.02, "8N1", {}, "", "   7.02  pH\r\n"},
        ReplyCase{55, 2, 23.4, "8N1", {}, "2", "   23.40 T2\r\n"},
        ReplyCase{55, 5, 1.5, "8N1", {}, "D", "    1.50 dT\r\n"},
        ReplyCase{57, 1, 12.5, "7E2", {}, "P1", "      12.5000 g   \r\n"},
        ReplyCase{58, 1, 0.418, "8E2", {}, "\x02M\x03", "\x06\x02M1A2\x03"},
        ReplyCase{58, 1, 0.418, "8E2", {}, "\x02T14\x03", "OK\r\n"},
        ReplyCase{59, 1, 12.5, "8O1", {}, "D\r\n", "DATA\r\n+0012.500 G   \r\n"},
        ReplyCase{60, 1, 0.512, "7E2", {"CCM 1\n\r", "TRN\n\r"}, "SND\n\r", "0500NM 0.5120 OK\r\n"},
        ReplyCase{63, 1, -1.234, "7N2", {}, "D\n\r", "DC -1.234mV  \r\n"},
        ReplyCase{63, 9, 47, "7N2", {}, "D\n\r", "Oh 47.000 Ohm\r\n"},
        ReplyCase{63, 10, 4.7, "7N2", {}, "D\n\r", "Oh  4.700kOhm\r\n"},
        ReplyCase{64, 1, 12.5, "8N2", {}, "VV", "V   12.5000\r\n"},
        ReplyCase{65, 1, 12.5, "7E2", {}, "REMOTE \r", "   12.5000\r\n"},
        ReplyCase{65, 1, 12.5, "7E2", {}, "PRINT \r", "   12.5000\r\n"},
        ReplyCase{66, 1, 0.01234, "8N2", {}, "", "DCV 12.34mV\r\n"},
        ReplyCase{67, 1, 12.5, "7E1", {}, "Q\r", "ID\r\nST,   12.500  g\r\n"},
        ReplyCase{68, 2, 1.5, "8N2", {}, "\r", "DCA  1.50 A\r\n"},
        ReplyCase{69, 11, 7.02, "8N1", {}, "V\r", "  7.02pH\r"},
        ReplyCase{69, 2, 1.234, "8N1", {}, "V\r", " 1.234 V\r"},
        ReplyCase{69, 13, 23.4, "8N1", {}, "V\r", "  23.4\xF8" "C\r"},
        ReplyCase{69, 18, 1234, "8N1", {}, "V\r", "  1234 klx\r"},
        ReplyCase{70, 1, 12.5, "7N2", {}, "P\r\n", "   +12.500G     \r\n"},
        ReplyCase{71, 1, 12.5, "7N2", {}, "P\r\n", "   +12.500 G     \r\n"},
        ReplyCase{72, 1, 12.5, "7O2", {}, "\x1bP\r\n", "N   +12.500 g\r\n"},
        ReplyCase{73, 3, 12.5, "7E1", {}, "N3\r\n", " 1.250E+01\r\n"},
        ReplyCase{74, 2, 200, "8N2", {}, "\x07" "2", "\xC8"},
        ReplyCase{77, 1, -1.234, "7N2", {}, "D\n\r", "DC -1.234  mV\r\n"},
        ReplyCase{77, 9, 23.5, "7N2", {}, "D\n\r", "TM 23.500   C\r\n"},
        ReplyCase{77, 11, 4.7, "7N2", {}, "D\n\r", "OH  4.700KOhm\r\n"},
        ReplyCase{78, 1, 12.5, "8N1", {}, "P\r", "   12.5000\r\n"},
        ReplyCase{79, 1, 12.5, "8N1", {}, "", "  12.5\r"},
        ReplyCase{80, 2, 12.5, "8N1", {}, "J2", "J   12.5000\r\n"},
        ReplyCase{82, 9, 47, "7N2", {}, "D\n\r", "OH 47.000 Ohm\r\n"},
        ReplyCase{83, 1, 0.512, "8N1", {}, "T\b", "Ext gruen\r 0.512\r\n"},
        ReplyCase{83, 4, 0.512, "8N1", {}, "T\b", "Ext blau\r 0.512\r\n"}),
    [](const ::testing::TestParamInfo<ReplyCase>& p) {
        // Type and channel repeat within the table, so the index is needed to keep the test names
        // distinct.
        return "type" + std::to_string(p.param.type) + "_ch" + std::to_string(p.param.channel) + "_" +
               std::to_string(p.index);
    });

TEST(SerialGroupInstruments, AnotherLineIsNotUnderstood) {
    // 7E1 expected; at 8N1 the command goes unheard, at 7E1 it is answered.
    Bench b(13, "8N1");
    b.instrument->setValue(1, 2.5);
    EXPECT_EQ(b.exchange("P3\r\n").text, "");
    b.setLine("7E1", 9600);
    EXPECT_EQ(b.exchange("P3\r\n").text, "US,+0002.50 g\r\n");
    // The right format at the wrong speed must go unheard too. Frames are eight times as long at
    // 1200 baud, hence the longer wait.
    b.setLine("7E1", 1200);
    EXPECT_EQ(b.exchange("P3\r\n", 400000).text, "");
    // A type that sends by itself is heard framing-marked on another line.
    Bench s(54, "7E2");
    const Received r = s.exchange("", 600000);
    // Stops the test if nothing came, since the loop below would then pass without checking a
    // byte.
    ASSERT_FALSE(r.marks.empty());
    for (uint8_t mark : r.marks) EXPECT_NE(mark & lsr::kFraming, 0);
}

TEST(SerialGroupInstruments, ReadingsStepThroughAListAndStayOnItsLast) {
    Bench b(2, "7E2");
    // One value is used up by each reading; the fourth reading finds the list at its end and gets
    // 3 again.
    b.instrument->setValues(1, {1, 2, 3});
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) got.push_back(b.exchange("P\r\n").text);
    EXPECT_EQ(got, (std::vector<std::string>{"+0001.00 g\r\n", "+0002.00 g\r\n", "+0003.00 g\r\n", "+0003.00 g\r\n"}));
}

TEST(SerialGroupInstruments, LeftAloneAValueDriftsSlowlyAndTheSameEachRun) {
    Pc pc;
    // Two instruments made with the same arguments and read in step have to agree at every
    // reading. They are not connected to a port; nextValue is asked directly.
    SerialGroupInstrument a(pc.machine, SerialGroupKind::PlainBalance, 7);
    SerialGroupInstrument c(pc.machine, SerialGroupKind::PlainBalance, 7);
    double previous = a.nextValue(1);
    EXPECT_EQ(previous, c.nextValue(1));
    bool moved = false;
    for (int i = 0; i < 200; ++i) {
        const double v = a.nextValue(1);
        EXPECT_EQ(v, c.nextValue(1));
        // A step stays within about 0.2 % of 12.5, or 0.026, and the whole walk within about 5 %,
        // or 0.64; the odd last digits leave room for rounding.
        EXPECT_NEAR(v, previous, 12.5 * 0.0021);
        EXPECT_NEAR(v, 12.5, 12.5 * 0.051);
        moved = moved || v != previous;
        previous = v;
    }
    // Without this a value that stood still would meet all the limits above.
    EXPECT_TRUE(moved);
}

// There is no value here: the test uses 12.5 throughout, so the replies show forms of 12.5 such as
// "0013" where a type sends whole numbers.
struct FaultCase {
    int type;
    int channel;
    InstrumentFault fault;
    const char* line;
    std::vector<std::string> setUp;
    std::string command;
    std::string reply;
};

class SerialGroupFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SerialGroupFault, GivesTheErrorReplyItsReadingKnows) {
    const FaultCase& c = GetParam();
    Bench b(c.type, c.line);
    if (c.type == 11) b.instrument->setValue(18, 12.5);
    b.instrument->setValue(c.channel, 12.5);
    for (const std::string& s : c.setUp) b.exchange(s, 100000);
    // Set after the preparing commands, so that those are still answered normally.
    b.instrument->setFault(c.fault);
    if (c.command.empty()) {
        const Received r = b.exchange("", 600000);
        ASSERT_GE(r.text.size(), c.reply.size());
        EXPECT_EQ(r.text.substr(0, c.reply.size()), c.reply);
    } else {
        EXPECT_EQ(b.exchange(c.command).text, c.reply);
    }
}

using F = InstrumentFault;
// OverflowFlag changes the number's coding: type 11 sends 0x1A where 13 would be 0x13, type 9
// starts with 0x09 instead of 0x08, and type 36 adds 4096 to 13 + 100. OtherChannel keeps the
// value but gives another channel's name, unit or number: type 55, asked for channel 2, answers as
// T3. Silent expects an empty text.
INSTANTIATE_TEST_SUITE_P(
    Models, SerialGroupFault,
    ::testing::Values(FaultCase{33, 1, F::ErrorReply, "8N1", {}, "CCM 1\n\r", "ER\r\n"},
                      FaultCase{60, 1, F::ErrorReply, "7E2", {}, "SND\n\r", "ER\r\n"},
                      FaultCase{58, 1, F::ErrorReply, "8E2", {}, "\x02R\x03", "E\r\n"},
                      FaultCase{22, 1, F::Overload, "7E2", {}, "d\n\r", "Overflow\r\n"},
                      FaultCase{22, 2, F::OtherChannel, "7E2", {}, "r\n\r", "mA\r\n"},
                      FaultCase{63, 1, F::Overload, "7N2", {}, "D\n\r", "DC    O.LmV  \r\n"},
                      FaultCase{63, 1, F::Underload, "7N2", {}, "D\n\r", "DC   -O.LmV  \r\n"},
                      FaultCase{63, 2, F::OtherChannel, "7N2", {}, "D\n\r", "DC 12.500mV  \r\n"},
                      FaultCase{77, 1, F::Overload, "7N2", {}, "D\n\r", "DC    O.L  mV\r\n"},
                      FaultCase{77, 1, F::Underload, "7N2", {}, "D\n\r", "DC   -O.L  mV\r\n"},
                      FaultCase{82, 2, F::OtherChannel, "7N2", {}, "D\n\r", "DC 12.500  mA\r\n"},
                      FaultCase{69, 11, F::Overload, "8N1", {}, "V\r", "OVER\r"},
                      FaultCase{69, 11, F::OtherChannel, "8N1", {}, "V\r", "12.500ET\r"},
                      FaultCase{55, 2, F::OtherChannel, "8N1", {}, "2", "   12.50 T3\r\n"},
                      FaultCase{54, 2, F::OtherChannel, "8N1", {}, "", "  12.50  Klx\r\n"},
                      FaultCase{66, 1, F::OtherChannel, "8N2", {}, "", "DCA 12.50 A\r\n"},
                      FaultCase{83, 1, F::OtherChannel, "8N1", {}, "T\b", "Ext gelb\r12.500\r\n"},
                      FaultCase{9, 1, F::OverflowFlag, "7E2", {}, "P1", "\x09" "0013"},
                      FaultCase{11, 1, F::OverflowFlag, "8N2", {}, "\x01\x02", "\x1A\x00\x01\x1A\x00\x02"s},
                      FaultCase{11, 1, F::OtherChannel, "8N2", {}, "\x01\x02", "\x13\x00\x02\x13\x00\x03"s},
                      FaultCase{36, 1, F::OverflowFlag, "8N1", {}, "T", "\xFF\x20\xF1"s},
                      FaultCase{2, 1, F::Silent, "7E2", {}, "P\r\n", ""}),
    [](const ::testing::TestParamInfo<FaultCase>& p) {
        return "type" + std::to_string(p.param.type) + "_" + std::to_string(p.index);
    });

TEST(SerialGroupInstruments, AParityMarkedByteStartsEachReply) {
    Bench b(52, "8N1");
    b.instrument->setFault(InstrumentFault::ParityMark);
    const Received r = b.exchange("P1");
    // At least two bytes, so that the loop below really checks an unmarked one. This reply has two
    // lines, and the mark sits on its first byte, not at the start of each line.
    ASSERT_GE(r.marks.size(), 2u);
    EXPECT_EQ(r.marks[0], lsr::kParity);
    for (size_t i = 1; i < r.marks.size(); ++i) EXPECT_EQ(r.marks[i], 0) << i;
}

TEST(SerialGroupInstruments, CalibratedConverterHoldsDsrAndSendsAFillerFirst) {
    Bench b(36, "8N1");
    // Bit 5 of the modem status register is DSR; it is on before any command is sent.
    EXPECT_TRUE(b.in(6) & 0x20);
    b.instrument->setValue(2, 100);
    // "Q" picks channel 2 (79 + 2); every reply is FFh and two bytes.
    b.exchange("Q", 50000);
    // The two bytes after the filler carry seven bits each, high part first, the second with its
    // top bit set: 200 is 1 x 128 + 72, sent as 0x01 and 0x80 + 72 = 0xC8. 2148 is 16 x 128 + 100,
    // sent as 0x10 and 0xE4.
    EXPECT_EQ(b.exchange("T").text, "\xFF\x01\xC8");  // 100 + 100 = 200
    EXPECT_EQ(b.exchange("Z").text, "\xFF\x10\xE4");  // 2148
    b.instrument->setModemLine(ModemLine::Dsr, LineDrive::Off);
    EXPECT_FALSE(b.in(6) & 0x20);
}

TEST(SerialGroupInstruments, NinesComplementDisplayIgnoresEnqWhileItSends) {
    Bench b(49, "7N1", 300);
    b.instrument->setValue(1, 23.45);
    // Five characters at 300 baud take 150 ms; ENQs in that time are lost.
    b.rx = {};
    // Sent with send, because exchange would empty rx in between. An ENQ takes 30 ms on the line,
    // so the three end at about 30, 100 and 170 ms, and a reply begun at 30 ms lasts until 180 ms:
    // the second and third both fall inside it.
    b.send("\x05");
    b.runFor(40000);
    b.send("\x05");
    b.runFor(40000);
    b.send("\x05");
    b.runFor(400000);
    EXPECT_EQ(b.rx.text, "25432");
    // An ENQ after the reply is answered again, so the earlier ones were dropped and did not block
    // the instrument.
    EXPECT_EQ(b.exchange("\x05", 400000).text, "25432");
}

TEST(SerialGroupInstruments, MonochromatorAnswersOkOnceAtItsTarget) {
    Bench b(33, "8N1");
    // 500 nm to 400 nm at 2 ms a nanometre: 200 ms.
    EXPECT_EQ(b.exchange("GTO 400\n\r", 50000).text, "BUSY\r\n");
    // The same target asked for again is a question, not a new start: if it began the movement
    // afresh, the answer after the next pause could still be "BUSY".
    EXPECT_EQ(b.exchange("GTO 400\n\r", 50000).text, "BUSY\r\n");
    // The two exchanges took about 120 ms; with these 150 ms the 200 ms of travel are over.
    b.runFor(150000);
    EXPECT_EQ(b.exchange("GTO 400\n\r", 50000).text, "OK\r\n");
    b.instrument->setValue(1, 0.25);
    EXPECT_EQ(b.exchange("SND\n\r").text, "400NM  0.250 OK\r\n");
    // The wide one the same, with four digits.
    Bench w(60, "7E2");
    w.exchange("GTO 650\n\r", 50000);
    // From 500 to 650 nm is 150 steps of 2 ms, 300 ms, covered by this wait.
    w.runFor(400000);
    EXPECT_EQ(w.exchange("GTO 650\n\r", 50000).text, "OK\r\n");
    w.instrument->setValue(1, 0.25);
    EXPECT_EQ(w.exchange("SND\n\r").text, "0650NM 0.2500 OK\r\n");
}

TEST(SerialGroupInstruments, StepperPhotometerSaysReadyAfterItsStep) {
    Bench b(45, "7E2");
    EXPECT_EQ(b.exchange("I0020\n\r", 50000).text, "OK\r\n");
    // The step takes 300 ms; "READY" comes unasked once it is done.
    EXPECT_EQ(b.exchange("C\n\r", 250000).text, "");
    // runFor does not empty rx, so the unasked "READY" can be read from b.rx; with the 250 ms
    // before, this passes the end of the step.
    b.runFor(100000);
    EXPECT_EQ(b.rx.text, "READY\r\n");
    // "I0020" chose the length of the step, "C" carried it out, and the position had started at 0.
    EXPECT_EQ(b.instrument->position(), 20);
}

TEST(SerialGroupInstruments, WavelengthCommandsMoveThePhotometers) {
    Bench b(27, "8N2");
    b.instrument->setValue(1, 0.5);
    b.exchange("MODE A\r\n", 50000);
    b.exchange("WAVE420\r\n", 50000);
    // The wavelength in the reply is the one just commanded, not the 500 nm this type reports at
    // the start.
    EXPECT_EQ(b.exchange(".\r\n").text, "WAVE  420 nm     0.500\r\n");
    Bench r(65, "7E2");
    r.exchange("WAVELENGTH 00550.0 \r", 50000);
    EXPECT_EQ(r.instrument->position(), 550);
}

TEST(SerialGroupInstruments, MultiProbeThermometerNamesItsProbesInTurn) {
    Bench b(69, "8N1");
    // Five values for four probes: the fifth reading goes back to probe 1 while the list of values
    // runs on, so the two are counted independently.
    b.instrument->setValues(17, {21.0, 22.5, 23.4, 24.0, 25.0});
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i) got.push_back(b.exchange("V\r").text);
    EXPECT_EQ(got, (std::vector<std::string>{"1:  21.0\xF8" "C\r", "2:  22.5\xF8" "C\r", "3:  23.4\xF8" "C\r",
                                             "4:  24.0\xF8" "C\r", "1:  25.0\xF8" "C\r"}));
}

TEST(SerialGroupInstruments, TwoDisplayInstrumentStepsWithoutAReply) {
    Bench b(11, "8N2");
    // The reading command of this type starts with 0x01; 0x41 in its place moves the position on
    // by one and brings no answer.
    EXPECT_EQ(b.exchange("\x41\x02").text, "");
    EXPECT_EQ(b.instrument->position(), 1);
}

TEST(SerialGroupInstruments, EveryTypeOfTheGroupHasAnInstrument) {
    Pc pc;
    for (int type : {2, 9, 11, 13, 14, 22, 24, 25, 26, 27, 28, 33, 34, 36, 42, 43, 44, 45, 46, 49, 50, 52, 53, 54, 55,
                     57, 58, 59, 60, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 77, 78, 79, 80, 82, 83})
        EXPECT_NO_THROW(makeSerialGroupInstrument(pc.machine, type)) << type;
    // Numbers outside the group are refused with an exception, not with a null pointer.
    for (int type : {1, 18, 48, 62, 75, 84})
        EXPECT_THROW(makeSerialGroupInstrument(pc.machine, type), std::invalid_argument) << type;
    // Type 34 has no reply case of its own above; sharing the kind of type 33 is what covers it.
    EXPECT_EQ(SerialGroupInstrument::kindOfType(34), SerialGroupInstrument::kindOfType(33));
}

}  // namespace
}  // namespace platform
