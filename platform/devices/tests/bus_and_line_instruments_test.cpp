// The IEEE-488 card with its instrument, the A/D chip on the modem lines
// and the instruments driven on the UART registers, seen through their
// ports as a program sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/direct_uart_instruments.hpp"
#include "platform/devices/ieee488_card.hpp"
#include "platform/devices/modem_line_adc.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

// ------------------------------------------------------------- IEEE-488 ----

struct Bus {
    // The order of these members matters: m refers to pc's machine and the card is built on m, so
    // pc has to come first. On destruction the card goes before the machine it is attached to.
    Pc pc;
    Machine& m = pc.machine;
    Ieee488Card card{m, 0.0};
    uint8_t status() { return m.in(0x300); }
    void aux(uint8_t v) { m.out(0x303, v); }
    void byte(uint8_t v) { m.out(0x307, v); }
    // Writes one character at a time to the bus data port 307h. Whether the card takes the bytes
    // as addresses or as text depends on the aux command sent before.
    void bytes(const std::string& s) {
        for (char c : s) byte(uint8_t(c));
    }
};

TEST(Ieee488Card, ReadyIsClearFor20MicrosecondsAfterEachBusByte) {
    Bus b;
    // With the default cost a port access would itself move the clock, and the status reads would
    // use up part of the 20 microseconds. At zero cost, time moves through advanceBy alone.
    b.m.setDevicePortCostUs(0);
    EXPECT_EQ(b.status() & 0x10, 0x10);
    b.byte(0x3F);
    EXPECT_EQ(b.status() & 0x10, 0);
    b.pc.scriptedClock()->advanceBy(19);
    EXPECT_EQ(b.status() & 0x10, 0);
    // 19 + 1 = 20: the bit is back at exactly 20 microseconds, so the limit belongs to the ready
    // side.
    b.pc.scriptedClock()->advanceBy(1);
    EXPECT_EQ(b.status() & 0x10, 0x10);
    EXPECT_EQ(b.m.in(0x303), 0x20);
    b.card.setDeadControlRegister(true);
    EXPECT_EQ(b.m.in(0x303), 0x00);
}

// The codes follow the IEEE-488 address groups: 20h + 5 makes device 5 a listener, 40h + 5 makes
// it a talker, and 3Fh releases the listeners.
TEST(Ieee488Card, InstrumentHearsOnlyWhenAddressedAndTalksOnlyWhenAsked) {
    Bus b;
    b.card.setAll(12.5);
    b.byte(0x25);  // listen 5
    // After 0Bh the bytes count as text for the listener; 0Ch returns to command bytes. Without
    // this switch the letters of the line would be taken as addresses.
    b.aux(0x0B);
    b.bytes("EA0000A\r");
    b.aux(0x0C);
    b.byte(0x3F);  // unlisten
    b.aux(0x0B);
    // Goes out exactly like the first line, but device 5 was released by 3Fh, so it must not show
    // up in linesHeard(). The line that was heard is stored without its carriage return.
    b.bytes("lost\r");
    b.aux(0x0C);
    EXPECT_EQ(b.card.linesHeard(), std::vector<std::string>{"EA0000A"});
    EXPECT_EQ(b.status() & 0x20, 0);  // not addressed to talk
    b.byte(0x45);                     // talk 5
    b.aux(0x89);
    b.aux(0x0B);
    EXPECT_EQ(b.status() & 0x20, 0x20);
    // Status bit 5 announces a byte to fetch, so the loop needs no length: it ends when the reply
    // is used up. The comparison includes the closing carriage return.
    std::string reply;
    while (b.status() & 0x20) reply += char(b.m.in(0x307));
    EXPECT_EQ(reply, b.card.replyLine());
    // A silent instrument is still addressed to talk. Leaving and re-entering the text phase would
    // start a new reply, yet no byte is announced.
    b.card.setSilent(true);
    b.aux(0x0C);
    b.aux(0x0B);
    EXPECT_EQ(b.status() & 0x20, 0);
}

// Channel 2 leads the line as range letter and count: 75.0 in the range up to 150 gives 75 / 150 *
// 32768 = 16384, hence B16384. Channels 3 and 4 follow as decimals, and channel 1 stands last in
// tenths, 23.4 as 234.
TEST(Ieee488Card, ReplyLineHoldsTheFourChannelsInTheirColumns) {
    Bus b;
    b.card.setChannel(1, 23.4);
    b.card.setChannel(2, 75.0);
    b.card.setChannel(3, -1.25);
    b.card.setChannel(4, 4711.0);
    const std::string line = b.card.replyLine();
    EXPECT_EQ(line, "B16384     -1.250     4711.0        234\r");
    // 1-based columns: 1 range, 2-6 count, 12-17, 23-28, 34-39 tenths.
    EXPECT_EQ(line.substr(11, 6), "-1.250");
    // substr counts from 0, so offset 22 is column 23. The 39 columns and the carriage return make
    // the 40 characters checked below.
    EXPECT_EQ(line.substr(22, 6), "4711.0");
    EXPECT_EQ(line.substr(33, 6), "   234");
    EXPECT_EQ(line.size(), 40u);
}

// A count is the value's share of the range's top times 32768, cut to a whole number: 5.01 no
// longer fits the range up to 5 and gives 5.01 / 150 * 32768 = 1094. A value equal to the top
// stays in its range with the full count, and one above the last range, such as 2e6, is held at
// 32768.
TEST(Ieee488Card, Channel2TakesTheSmallestRangeThatHoldsIt) {
    struct Case {
        double value;
        char letter;
        int count;
    };
    for (const Case& c : {Case{0.0, 'A', 0}, Case{5.0, 'A', 32768}, Case{5.01, 'B', 1094}, Case{150.0, 'B', 32768},
                          Case{4999.0, 'C', 32761}, Case{150000.0, 'D', 32768}, Case{2e6, 'D', 32768}}) {
        EXPECT_EQ(Ieee488Card::rangeLetter(c.value), c.letter) << c.value;
        EXPECT_EQ(Ieee488Card::rangeCount(c.value), c.count) << c.value;
    }
}

// ------------------------------------------------- A/D chip on the lines ----

struct ChipLine {
    // pc is declared before chip and is therefore complete when the body plugs the chip into COM1.
    explicit ChipLine(int bits) : chip(bits) { pc.com(1).connect(&chip); }
    // The chip is destroyed before pc, so it is unplugged first; otherwise the port would keep a
    // pointer to a chip that is gone.
    ~ChipLine() { pc.com(1).connect(nullptr); }
    Pc pc;
    ModemLineAdc chip;
    // Clocks in twelve control bits (first in bit 0) and gives the twelve
    // bits read on CTS, inverted, first in bit 11.
    int word(uint16_t control) {
        Machine& m = pc.machine;
        int result = 0;
        for (int k = 0; k < 12; ++k) {
            const uint8_t rts = (control >> k) & 1 ? 0x02 : 0x00;
            // RTS carries the control bit and is set up while DTR is low. The second write raises
            // DTR with RTS unchanged, which is the clock edge, and CTS is read after it. The next
            // round's first write lowers DTR again.
            m.out(0x3FC, rts);
            m.out(0x3FC, uint8_t(rts | 0x01));
            result = (result << 1) | ((m.in(0x3FE) & 0x10) ? 0 : 1);
        }
        return result;
    }
};

// Channel n's control word in clocking order: start bit, then the channel
// less one in bits 1, 3 and 2.
uint16_t controlFor(int channel) {
    const int c = channel - 1;
    // Channel 6 gives c = 5, binary 101: F1h plus 02h plus 04h is F7h. Channel 3 gives c = 2,
    // whose set bit lands in bit 3: F9h.
    return uint16_t(0x0F1 | ((c & 1) << 1) | ((c & 2) << 2) | ((c & 4) << 0));
}

// Results lag one word behind the choice. The word that selects channel 3 still returns channel
// 1's 123h, the next one returns 3's ABCh while selecting 6, and the third returns 456h.
TEST(ModemLineAdc, ShiftsOutTheConversionThePreviousWordChose) {
    ChipLine l(12);
    l.chip.inputs()[1].set(0x123);
    l.chip.inputs()[3].set(0xABC);
    l.chip.inputs()[6].set(0x456);
    EXPECT_EQ(l.word(controlFor(3)), 0x123);  // channel 1 after power-on
    EXPECT_EQ(l.chip.chosenChannel(), 3);
    EXPECT_EQ(l.word(controlFor(6)), 0xABC);
    EXPECT_EQ(l.word(controlFor(1)), 0x456);
    EXPECT_EQ(l.chip.wordsTaken(), 3u);
}

TEST(ModemLineAdc, TenBitResultIsFollowedByTwoZeroBits) {
    ChipLine l(10);
    // Sets the whole bank because the first word returns channel 1 although it asks for channel 2.
    // The code 1023 is 3FFh, and two zero bits behind it make FFCh.
    l.chip.inputs().setAll(1023);
    EXPECT_EQ(l.word(controlFor(2)), 0xFFC);
    l.chip.inputs()[2].set(5000);  // clamped to the top code
    EXPECT_EQ(l.word(controlFor(2)), 0xFFC);
}

// ------------------------------------------------------ direct UART ----

// An instrument on COM1, driven register by register at the given divisor
// and LCR.
template <class Instrument>
struct UartLine {
    // LCR bit 7 turns registers 0 and 1 into the divisor latch. The final LCR write sets the line
    // format and, with bit 7 clear as in the values used here, makes register 0 the data register
    // again.
    UartLine(uint16_t divisor, uint8_t lcr) {
        pc.com(1).connect(&dev);
        out(3, 0x80);
        out(0, uint8_t(divisor));
        out(1, uint8_t(divisor >> 8));
        out(3, lcr);
    }
    ~UartLine() { pc.com(1).connect(nullptr); }
    Pc pc;
    Machine& m = pc.machine;
    Instrument dev{m};
    uint8_t in(int reg) { return m.in(uint16_t(0x3F8 + reg)); }
    void out(int reg, uint8_t v) { m.out(uint16_t(0x3F8 + reg), v); }
    // Sends the bytes, then takes what arrives within us.
    std::string exchange(const std::string& bytes, uint64_t us) {
        for (char c : bytes) {
            // Line status bit 5 says the transmit register is free; writing earlier would
            // overwrite a byte still waiting there.
            while (!(in(5) & 0x20)) {
            }
            out(0, uint8_t(c));
        }
        std::string got;
        const uint64_t end = m.nowUs() + us;
        // The window opens once the last byte is handed over, so us must cover its transmission as
        // well as the reply. The loop does nothing but read ports, so it ends because simulated
        // time moves on with those reads.
        while (m.nowUs() < end)
            if (in(5) & 0x01) got += char(in(0));
        return got;
    }
};

// B0h puts the instrument back to channel 1 and D2h steps on after its answer. Two D2h in a row
// give 5Ah and A5h, and a B0h in front of the third brings 5Ah again.
TEST(ByteQueryInstrument, AnswersEachD2hAfterB0hWithChannel1ThenChannel2) {
    UartLine<ByteQueryInstrument> l(6, 0x07);  // 19 200 8N2
    l.dev.setChannel(1, 0x5A);
    l.dev.setChannel(2, 0xA5);
    EXPECT_EQ(l.exchange("\xB0", 3000), "");
    EXPECT_EQ(l.exchange("\xD2", 3000), "\x5A");
    EXPECT_EQ(l.exchange("\xD2", 3000), "\xA5");
    EXPECT_EQ(l.exchange("\xB0\xD2", 3000), "\x5A");
    l.dev.setSilent(true);
    EXPECT_EQ(l.exchange("\xD2", 3000), "");
}

TEST(ByteQueryInstrument, LeftAloneItsValuesDriftSlowly) {
    UartLine<ByteQueryInstrument> l(6, 0x07);
    std::string got;
    // No value is set here, which leaves the drift running. The B0h in front restarts at channel
    // 1, so the 20 samples come from one channel and stay within 84 to 96.
    for (int n = 0; n < 20; ++n) got += l.exchange("\xB0\xD2", 3000);
    ASSERT_EQ(got.size(), 20u);
    for (char c : got) EXPECT_NEAR(double(uint8_t(c)), 90.0, 6.0);
}

// Divisor 12 is 115200 / 12 = 9600 baud with one stop bit, where the tests above reach the
// instrument at 19200 with two.
TEST(ByteQueryInstrument, OnAnotherLineSettingItHearsNothing) {
    UartLine<ByteQueryInstrument> l(12, 0x03);  // 9600 8N1
    EXPECT_EQ(l.exchange("\xB0\xD2", 20000), "");
    EXPECT_FALSE(l.dev.hearing());
}

TEST(ChannelLineInstrument, SelectsAndMeasuresByChannel) {
    UartLine<ChannelLineInstrument> l(96, 0x0E);  // 1200 7O2
    l.dev.setChannel(1, 12.5);
    l.dev.setChannel(2, -3.5);
    // A character at 7O2 takes 11 bits, about 9.2 ms at 1200 baud. Five characters out and nine
    // back need some 130 ms, which fits in the 200 ms.
    constexpr uint64_t kWait = 200000;
    EXPECT_EQ(l.exchange("SM1\r\n", kWait), "SM1\r\n");
    EXPECT_EQ(l.exchange("PM1\r\n", kWait), "1+012.5\r\n");
    EXPECT_EQ(l.exchange("PM2\r\n", kWait), "2-003.5\r\n");
    // Changes the channel digit of the reply alone; the value is still channel 1's 12.5. An error
    // reply, set next, replaces the whole line and gets the same line end.
    l.dev.setAnsweringChannel(4);
    EXPECT_EQ(l.exchange("PM1\r\n", kWait), "4+012.5\r\n");
    l.dev.setErrorReply("ERR 03");
    EXPECT_EQ(l.exchange("PM1\r\n", kWait), "ERR 03\r\n");
    EXPECT_TRUE(l.in(6) & 0x10);  // it holds CTS
    l.dev.setCtsHeld(false);
    EXPECT_FALSE(l.in(6) & 0x10);
}

}  // namespace
}  // namespace platform
