// The UARTs: registers, interrupt identification and its priorities, the
// status registers cleared on read, FIFO detection, loop-back, the IRQ
// through OUT2 and the PIC (shared by two UARTs), byte timing at the line
// rate, bursts that come due at one late edge, and what a port access
// costs.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"

namespace platform {
namespace {

// I/O base of COM1. The registers used below sit at fixed offsets from it: 0 data, 1 IER, 2 IIR on
// read and FCR on write, 3 LCR, 4 MCR, 5 LSR, 6 MSR, 7 scratch.
constexpr uint16_t kCom1 = 0x3F8;

// A device that records what the PC does and can answer.
class LoopDevice : public SerialDevice {
public:
    // Filled in by connected(); byteFromPc() dereferences it when echo is set, so the device must
    // be connected before a byte can be echoed.
    Uart* uart = nullptr;
    bool echo = false;
    std::vector<uint8_t> received;
    // Machine time of each entry in received, index for index, provided machine was set before the
    // first byte came.
    std::vector<uint64_t> receivedAtUs;
    std::vector<LineSettings> settings;
    std::vector<std::pair<bool, bool>> modem;
    Machine* machine = nullptr;

    void connected(Uart& u) override { uart = &u; }
    void byteFromPc(uint8_t b) override {
        received.push_back(b);
        if (machine) receivedAtUs.push_back(machine->nowUs());
        // The echo is queued from inside the delivery of the byte, so its frame starts when the
        // outgoing frame has ended.
        if (echo) uart->sendToPc(b);
    }
    void lineSettingsChanged(const LineSettings& s) override { settings.push_back(s); }
    void modemControlChanged(bool dtr, bool rts) override { modem.emplace_back(dtr, rts); }
};

// A whole PC with a recording device on COM1. The member order matters: m is bound to pc.machine,
// so pc has to be constructed first.
struct Bench {
    Pc pc;
    Machine& m = pc.machine;
    LoopDevice dev;
    explicit Bench(const PcConfig& cfg = {}) : pc(cfg) {
        dev.machine = &m;
        pc.com(1).connect(&dev);
    }
    uint8_t in(int reg) { return m.in(uint16_t(kCom1 + reg)); }
    void out(int reg, uint8_t v) { m.out(uint16_t(kCom1 + reg), v); }
    // Sets DLAB so that offsets 0 and 1 reach the divisor latch, then writes lcr without it so
    // that they are data and IER again. For 0x0180 the latch gets 0x80 low and 0x01 high. The
    // default lcr 0x03 is 8N1.
    void setDivisor(uint16_t d, uint8_t lcr = 0x03) {
        out(3, uint8_t(lcr | 0x80));
        out(0, uint8_t(d));
        out(1, uint8_t(d >> 8));
        out(3, lcr);
    }
    // Jumps the clock first and services the machine once afterwards, so everything that fell due
    // in between is handled late, at a single edge. Port accesses move the clock too, 10 µs each
    // by default, on top of what is advanced here.
    void advance(uint64_t us) {
        pc.scriptedClock()->advanceBy(us);
        m.edge();
    }
};

TEST(UartRegisters, DivisorLatchSitsBehindDlab) {
    Bench b;
    // Written before the latch is touched: if the divisor's high byte 0x01 leaked into IER, the
    // read further down would show it.
    b.out(1, 0x05);  // IER
    b.setDivisor(0x0180, 0x1B);
    EXPECT_EQ(b.in(1), 0x05) << "IER again with DLAB clear";
    EXPECT_EQ(b.in(3), 0x1B);
    // 0x9B is 0x1B with DLAB set, so the next two reads give the latch bytes while the line format
    // stays the same.
    b.out(3, 0x9B);
    EXPECT_EQ(b.in(0), 0x80);
    EXPECT_EQ(b.in(1), 0x01);
    b.out(3, 0x1B);
    const LineSettings s = b.pc.com(1).lineSettings();
    EXPECT_EQ(s.divisor, 0x180u);
    // 115200 / 384 = 300. LCR 0x1B adds 8 data bits, even parity and one stop bit.
    EXPECT_EQ(s.baud, 300u);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, UartParity::Even);
    EXPECT_EQ(s.stopBits, 1);
    // Divisor writes did not reach THR: nothing was sent.
    b.advance(100000);
    // A frame here has 11 bits, or 36.7 ms at 300 baud, so 100 ms would have been enough for a
    // stray byte to reach the device.
    EXPECT_TRUE(b.dev.received.empty());
}

TEST(UartRegisters, ScratchAndUpperIerBitsAndAllFourPorts) {
    Bench b;
    b.out(7, 0x5A);
    EXPECT_EQ(b.in(7), 0x5A);
    b.out(1, 0xFF);
    // The upper four IER bits do not exist and read back as 0.
    EXPECT_EQ(b.in(1), 0x0F);
    for (int base : {0x3F8, 0x2F8, 0x3E8, 0x2E8})
        EXPECT_EQ(b.m.in(uint16_t(base + 5)) & 0x80, 0) << std::hex << base << ": a UART answers";
    EXPECT_EQ(b.pc.com(1).irq(), 4);
    EXPECT_EQ(b.pc.com(2).irq(), 3);
    EXPECT_EQ(b.pc.com(3).irq(), 4);
    EXPECT_EQ(b.pc.com(4).irq(), 3);
}

struct LcrCase {
    uint8_t lcr;
    int dataBits;
    UartParity parity;
    int stopBits;
    // Bits per frame times 104.17 µs, start bit included: 8N1 has 10 bits, 1041.67 µs; parity or a
    // second stop bit makes it 11, 1145.83 µs. With 5 data bits the long stop lasts 1.5 bits, so
    // the frame is 7.5 bits or 781.25 µs although stopBits says 2.
    double frameUsAt9600;
};

class UartLineControl : public ::testing::TestWithParam<LcrCase> {};

TEST_P(UartLineControl, GivesSettingsAndFrameTime) {
    const LcrCase& c = GetParam();
    Bench b;
    b.setDivisor(12, c.lcr);
    // back() on an empty vector is undefined, so the test must stop here if no setting was
    // reported.
    ASSERT_FALSE(b.dev.settings.empty());
    const LineSettings s = b.dev.settings.back();
    EXPECT_EQ(s.baud, 9600u);
    EXPECT_EQ(s.dataBits, c.dataBits);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.stopBits, c.stopBits);
    EXPECT_NEAR(b.pc.com(1).frameTimeUs(), c.frameUsAt9600, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Uart, UartLineControl,
                         ::testing::Values(LcrCase{0x03, 8, UartParity::None, 1, 1041.67},
                                           LcrCase{0x1A, 7, UartParity::Even, 1, 1041.67},
                                           LcrCase{0x0A, 7, UartParity::Odd, 1, 1041.67},
                                           LcrCase{0x2B, 8, UartParity::Mark, 1, 1145.83},
                                           LcrCase{0x3B, 8, UartParity::Space, 1, 1145.83},
                                           LcrCase{0x07, 8, UartParity::None, 2, 1145.83},
                                           LcrCase{0x04, 5, UartParity::None, 2, 781.25}));

TEST(UartRegisters, BreakAndModemControlReachTheDevice) {
    Bench b;
    // Drops reports made while the bench was set up, so that the check below proves the MCR write
    // itself was reported.
    b.dev.modem.clear();
    b.out(4, 0x0B);
    ASSERT_FALSE(b.dev.modem.empty());
    EXPECT_EQ(b.dev.modem.back(), std::make_pair(true, true));
    // 0x0B is DTR, RTS and OUT2; 0x09 leaves RTS out, so only the second flag of the pair changes.
    b.out(4, 0x09);
    EXPECT_EQ(b.dev.modem.back(), std::make_pair(true, false));
    // 0x43 is 8N1 with the break bit 0x40 set; the data format bits are unchanged.
    b.out(3, 0x43);
    EXPECT_TRUE(b.dev.settings.back().breakOn);
    b.out(3, 0x03);
    EXPECT_FALSE(b.dev.settings.back().breakOn);
}

// ------------------------------------------------ interrupt identification

TEST(UartInterrupts, PriorityAndClearing) {
    Bench b;
    Uart& u = b.pc.com(1);
    b.setDivisor(12);
    // Enables all four sources: received data, THR empty, line status and modem status.
    b.out(1, 0x0F);
    // Enabling the transmitter interrupt with THR empty requests it.
    EXPECT_EQ(b.in(2), 0x02);
    EXPECT_EQ(b.in(2), 0x01) << "reading IIR took the THR-empty interrupt";

    // All four sources at once: line status, data, modem status (THR empty
    // comes back by a write).
    u.sendToPc('A', lsr::kParity);
    // A 9600 baud frame takes 1041.67 µs, so 1100 µs brings in exactly one byte.
    b.advance(1100);
    u.setModemInputs(ModemInputs{true, false, false, false});
    b.out(0, 'x');
    b.advance(1100);  // sent: THR empty again
    EXPECT_EQ(b.in(2), 0x06) << "line status first";
    EXPECT_EQ(b.in(2), 0x06) << "until LSR is read";
    // Kept in a variable because this read clears the error bits; a second read would no longer
    // show the parity error.
    const uint8_t lsr = b.in(5);
    // The mask leaves out the two transmitter bits, 0x20 and 0x40, which are also set by now.
    EXPECT_EQ(lsr & 0x1F, lsr::kParity | lsr::kDataReady);
    EXPECT_EQ(b.in(2), 0x04) << "then received data";
    EXPECT_EQ(b.in(0), 'A');
    EXPECT_EQ(b.in(2), 0x02) << "then THR empty";
    // No register was touched since the last read: reporting THR empty in IIR was enough to
    // withdraw it and let modem status through.
    EXPECT_EQ(b.in(2), 0x00) << "then modem status";
    // 0x10 is the present state of CTS and 0x01 says it changed since the last MSR read. Reading
    // MSR is also what ends the modem status interrupt.
    EXPECT_EQ(b.in(6) & 0x11, 0x11) << "CTS on, delta CTS";
    EXPECT_EQ(b.in(6) & 0x0F, 0x00) << "deltas cleared by the read";
    EXPECT_EQ(b.in(2), 0x01);
}

TEST(UartInterrupts, ThrEmptyStaysWhenAHigherSourceIsReported) {
    Bench b;
    b.setDivisor(12);
    // Received data and THR empty. Since THR is empty already, enabling its interrupt makes it
    // pending before the byte arrives.
    b.out(1, 0x03);
    b.pc.com(1).sendToPc('Q');
    b.advance(1100);
    EXPECT_EQ(b.in(2), 0x04);
    EXPECT_EQ(b.in(0), 'Q');
    EXPECT_EQ(b.in(2), 0x02) << "the IIR read that showed data left THR empty pending";
}

struct ErrorCase {
    const char* what;
    // Error bits attached to the byte as it is sent towards the PC.
    uint8_t marks;
    // What LSR must show under the mask 0x1E: overrun, parity, framing and break, without data
    // ready.
    uint8_t lsrBits;
};

class UartLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(UartLineErrors, ShowOnceInLsr) {
    const ErrorCase& c = GetParam();
    Bench b;
    b.setDivisor(12);
    b.pc.com(1).sendToPc('e', c.marks);
    b.advance(1100);
    // The first read must carry the error bits, since any LSR read clears them; the data byte is
    // left in place for the last check.
    EXPECT_EQ(b.in(5) & 0x1E, c.lsrBits) << c.what;
    EXPECT_EQ(b.in(5) & 0x1E, 0) << c.what << ": cleared by the read";
    EXPECT_EQ(b.in(5) & 0x01, 1) << "the byte stays";
}

INSTANTIATE_TEST_SUITE_P(Uart, UartLineErrors,
                         ::testing::Values(ErrorCase{"parity", lsr::kParity, 0x04},
                                           ErrorCase{"framing", lsr::kFraming, 0x08},
                                           ErrorCase{"break", uint8_t(lsr::kBreak | lsr::kFraming), 0x18},
                                           ErrorCase{"clean", 0, 0x00}));

// GoogleTest registers the parameterised cases under the suite name Uart/UartLineErrors, so this
// plain test can use the bare name without mixing fixtures.
TEST(UartLineErrors, OverrunWithoutFifoKeepsTheNewestByte) {
    Bench b;
    b.setDivisor(12);
    b.pc.com(1).sendToPc('1');
    b.pc.com(1).sendToPc('2');
    // Two frames take 2083.3 µs. Nobody reads the first byte, so the second replaces it and LSR
    // shows overrun together with data ready, 0x03.
    b.advance(2100);
    EXPECT_EQ(b.in(5) & 0x03, 0x03);
    EXPECT_EQ(b.in(0), '2');
    EXPECT_EQ(b.in(5) & 0x03, 0x00);
}

TEST(UartModemStatus, DeltasAndTrailingEdgeOfRing) {
    Bench b;
    Uart& u = b.pc.com(1);
    u.setModemInputs(ModemInputs{true, true, true, true});
    // The high half holds the four line states, the low half the changes. Ring going on leaves bit
    // 2 clear, which gives 0x0B rather than 0x0F.
    EXPECT_EQ(b.in(6), 0xFB) << "all on; delta CTS, DSR, DCD; no ring edge yet";
    u.setModemInputs(ModemInputs{true, true, false, true});
    // Ring off takes 0x40 from 0xF0, leaving 0xB0; its falling edge adds 0x04.
    EXPECT_EQ(b.in(6), 0xB4) << "ring ended: trailing edge";
    EXPECT_EQ(b.in(6), 0xB0);
}

// --------------------------------------------------------------- FIFOs

TEST(UartFifo, DetectionBitsAsTheLibraryTestsThem) {
    for (auto model : {Uart::Model::Ns16550A, Uart::Model::Ns8250}) {
        // A bare machine with one UART, so that the model can be chosen without a whole PC. The
        // UART refers to the machine and is declared after it, so it is destroyed first.
        Machine m(std::make_unique<ScriptedClock>());
        Uart u(m, 0x3F8, 4, model);
        u.install();
        const uint8_t first = m.in(0x3FA);
        m.out(0x3FA, 0x01);
        m.out(0x3FA, 0xC1);
        const uint8_t second = m.in(0x3FA);
        // Port 0x3FA reads as IIR but writes to FCR, so this puts the value of the first read into
        // FCR, as the probe does when it has finished.
        m.out(0x3FA, first);
        EXPECT_EQ(second & 0xC0, model == Uart::Model::Ns16550A ? 0xC0 : 0x00);
    }
}

TEST(UartFifo, TriggerLevelAndTimeout) {
    Bench b;
    Uart& u = b.pc.com(1);
    b.setDivisor(12);
    b.out(2, 0x47);  // FIFOs on and cleared, trigger 4
    b.out(1, 0x01);
    for (uint8_t c : {'a', 'b', 'c'}) u.sendToPc(c);
    // Three frames take 3125 µs. Stopping at 3200 keeps clear of the time-out, which is due four
    // character times after the last byte.
    b.advance(3200);
    EXPECT_EQ(b.in(2), 0xC1) << "three bytes: below the trigger";
    u.sendToPc('d');
    b.advance(1100);
    // The fourth byte meets the trigger level: 0x04 for received data, with 0xC0 saying the FIFOs
    // are on.
    EXPECT_EQ(b.in(2), 0xC4);
    EXPECT_EQ(b.in(0), 'a');
    EXPECT_EQ(b.in(2), 0xC1) << "below the trigger again";
    // Four characters at 9600 baud are 4166.7 µs; this advances 4178 µs, just beyond the time-out
    // for the three bytes left waiting.
    b.advance(4 * 1042 + 10);
    EXPECT_EQ(b.in(2), 0xCC) << "character time-out";
    EXPECT_EQ(b.in(0), 'b');
    EXPECT_EQ(b.in(2), 0xC1) << "a read restarts the time-out";
    EXPECT_EQ(b.in(0), 'c');
    EXPECT_EQ(b.in(0), 'd');
    EXPECT_EQ(b.in(5) & 0x01, 0);
}

TEST(UartFifo, SixteenBytesQueueForTheTransmitter) {
    Bench b;
    b.setDivisor(12);
    b.out(2, 0x07);
    for (int i = 0; i < 17; ++i) b.out(0, uint8_t('A' + i));
    // The first byte went straight to the shifter and the other sixteen fill the FIFO. The writes
    // cost about 170 µs in all, far less than a frame, so no room has been made yet.
    EXPECT_EQ(b.in(5) & 0x60, 0x00);
    b.advance(17 * 1042 + 10);
    ASSERT_EQ(b.dev.received.size(), 17u) << "one in the shifter, sixteen in the FIFO";
    EXPECT_EQ(b.dev.received.back(), 'A' + 16);
    EXPECT_EQ(b.in(5) & 0x60, 0x60);
}

// ------------------------------------------------------------- loop-back

TEST(UartLoopBack, TransmitterFeedsReceiverAndOutputsFeedInputs) {
    Bench b;
    b.setDivisor(12);
    b.dev.modem.clear();
    // 0x10 turns loop-back on and 0x0F raises all four outputs, which come back as the four input
    // states in the high half of MSR.
    b.out(4, 0x1F);
    EXPECT_TRUE(b.dev.modem.empty() || b.dev.modem.back() == std::make_pair(false, false))
        << "the line sees no DTR/RTS in loop-back";
    EXPECT_EQ(b.in(6) & 0xF0, 0xF0);
    b.out(4, 0x11);  // DTR only: DSR
    EXPECT_EQ(b.in(6) & 0xF0, 0x20);
    b.out(0, 0x55);
    b.advance(1100);
    EXPECT_EQ(b.in(5) & 0x01, 1);
    EXPECT_EQ(b.in(0), 0x55);
    EXPECT_TRUE(b.dev.received.empty()) << "nothing went out on the line";
}

// ------------------------------------------------------- IRQ to the PIC

struct IrqCase {
    const char* what;
    uint8_t mcr;
    // Bit 4 masks IRQ 4: clear in 0xA8, set in 0xB8.
    uint8_t picMask;
    // Two bytes come in at two separate edges, so an open path gives two calls.
    int expectedCalls;
};

class UartIrq : public ::testing::TestWithParam<IrqCase> {};

TEST_P(UartIrq, ReachesVector0ChOnlyThroughOut2AndAnUnmaskedPic) {
    const IrqCase& c = GetParam();
    Bench b;
    std::vector<uint8_t> got;
    int calls = 0;
    // Vector 0x0C is IRQ 4 on the first PIC, whose vectors start at 8.
    b.m.setVector(0x0C, b.m.registerHandler([&](Machine& mm, Regs&) {
        ++calls;
        // As a serial service does: take every source, then EOI.
        for (int guard = 0; guard < 8; ++guard) {
            const uint8_t iir = mm.in(uint16_t(kCom1 + 2));
            // Bit 0 set means that nothing is pending; the guard bounds the loop in case a source
            // does not go away.
            if (iir & 1) break;
            if ((iir & 0x06) == 0x04) got.push_back(mm.in(kCom1));
        }
        // Without the EOI, IRQ 4 stays in service at the PIC and the second byte would not get its
        // own call.
        mm.out(0x20, 0x20);
    }));
    b.setDivisor(12);
    b.out(1, 0x01);
    b.out(4, c.mcr);
    b.m.out(0x21, c.picMask);
    b.pc.com(1).sendToPc('h');
    b.pc.com(1).sendToPc('i');
    b.advance(1100);
    b.advance(1100);
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
    if (c.expectedCalls) {
        EXPECT_EQ(got, (std::vector<uint8_t>{'h', 'i'}));
        EXPECT_EQ(b.m.pic().inService(0), 0) << "EOI given";
    }
}

INSTANTIATE_TEST_SUITE_P(Uart, UartIrq,
                         ::testing::Values(IrqCase{"OUT2 and unmasked", 0x0B, 0xA8, 2},
                                           IrqCase{"no OUT2", 0x03, 0xA8, 0},
                                           IrqCase{"masked at the PIC", 0x0B, 0xB8, 0}));

TEST(UartIrq, AMaskedRequestIsServedWhenUnmasked) {
    Bench b;
    int calls = 0;
    b.m.setVector(0x0C, b.m.registerHandler([&](Machine& mm, Regs&) {
        ++calls;
        // Reading the byte ends the UART's request before the EOI, so the same byte does not call
        // the handler again.
        mm.in(kCom1);
        mm.out(0x20, 0x20);
    }));
    b.setDivisor(12);
    b.out(1, 0x01);
    b.out(4, 0x0B);
    b.pc.com(1).sendToPc('z');
    b.advance(1100);
    EXPECT_EQ(calls, 0);
    b.m.out(0x21, 0xA8);
    // There is no advance or edge in between: the write to the mask register delivers the waiting
    // request itself.
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- timing

TEST(UartTiming, BytesLeaveAndArriveAtTheLineRate) {
    Bench b;
    b.m.setDevicePortCostUs(0);  // exact line timing
    b.setDivisor(12);  // 9600 baud, 8N1: 1041.67 µs a byte
    const uint64_t t0 = b.m.nowUs();
    b.out(0, 'A');
    // A moves from THR to the shifter at once, so 0x20 is set while 0x40, transmitter wholly
    // empty, is not. B then has to wait in THR.
    EXPECT_EQ(b.in(5) & 0x60, 0x20) << "THR empty at once, transmitter busy";
    b.out(0, 'B');
    EXPECT_EQ(b.in(5) & 0x60, 0x00);
    b.advance(1041);
    EXPECT_TRUE(b.dev.received.empty()) << "not yet";
    b.advance(1);
    ASSERT_EQ(b.dev.received.size(), 1u);
    EXPECT_EQ(b.in(5) & 0x60, 0x20) << "B in the shifter";
    while (b.dev.received.size() < 2) b.m.waitForNews(PollKind::Device);
    EXPECT_EQ(b.in(5) & 0x60, 0x60);
    // The clock counts whole microseconds, so a frame ending at 1041.67 is seen at 1042, and two
    // frames ending at 2083.33 at 2084.
    EXPECT_EQ(b.dev.receivedAtUs[0] - t0, 1042u);
    EXPECT_EQ(b.dev.receivedAtUs[1] - t0, 2084u);

    // A stream of 96 bytes towards the PC takes 96 frames, without drift.
    const uint64_t t1 = b.m.nowUs();
    // All bytes are queued at one moment; each waits for the frame before it, so the line rate
    // alone spaces them.
    for (int i = 0; i < 96; ++i) b.pc.com(1).sendToPc(uint8_t(i));
    int got = 0;
    uint64_t lastAt = 0;
    while (got < 96) {
        b.m.waitForNews(PollKind::Device);
        while (b.in(5) & 0x01) {
            EXPECT_EQ(b.in(0), got);
            ++got;
            lastAt = b.m.nowUs();
        }
    }
    // The tolerance catches rounding: if each frame were rounded up to 1042 µs, the stream would
    // take 100032 µs and fail.
    EXPECT_NEAR(double(lastAt - t1), 100000.0, 1.0) << "96 frames at 9600 baud are 0.1 s";
}

TEST(UartTiming, EchoComesBackOneFrameAfterItLeft) {
    Bench b;
    b.m.setDevicePortCostUs(0);  // exact line timing
    b.dev.echo = true;
    b.setDivisor(1);  // 115200 baud: 86.8 µs a byte
    const uint64_t t0 = b.m.nowUs();
    b.out(0, '?');
    // The first wait ends when the byte reaches the device, which echoes it; the second ends when
    // the echo reaches the PC.
    b.m.waitForNews(PollKind::Device);
    b.m.waitForNews(PollKind::Device);
    EXPECT_EQ(b.in(5) & 0x01, 1);
    EXPECT_EQ(b.in(0), '?');
    // Two frames of 86.8 µs are 173.6 µs, so 175 leaves room for rounding but not for another
    // frame.
    EXPECT_LE(b.m.nowUs() - t0, 175u);
}

// ------------------------------------------------ shared IRQ, late edges

// An IRQ 4 service as a serial library has it: every source of every UART
// on the line until none asks any more, then EOI.
struct Irq4Service {
    // Must stay declared before got, whose size is taken from it during construction.
    std::vector<uint16_t> bases;
    // Received bytes per UART, under the same index as bases.
    std::vector<std::vector<uint8_t>> got;
    uint8_t lineStatus = 0;  // LSR error bits seen
    int calls = 0;
    VectorHook hook;

    Irq4Service(Machine& m, std::vector<uint16_t> uarts) : bases(std::move(uarts)), got(bases.size()) {
        // The handler captures this, so the object must stay where it is while the hook is in use.
        hook = m.hookVector(0x0C, [this](Machine& mm, Regs&) {
            ++calls;
            // Ends after a full pass in which no UART asks. The PIC reacts to a rising edge, so if
            // one UART still held the shared line at the EOI, no new edge would come and its data
            // would wait.
            for (bool any = true; any;) {
                any = false;
                for (size_t i = 0; i < bases.size(); ++i) {
                    const uint16_t base = bases[i];
                    const uint8_t iir = mm.in(uint16_t(base + 2));
                    if (iir & 1) continue;
                    any = true;
                    // A FIFO time-out reads as 0x0C, which under this mask is 0x04, so it is
                    // served as received data too.
                    switch (iir & 0x06) {
                    // Reading LSR clears the error bits, so they are collected here for the test
                    // to check at the end.
                    case 0x06: lineStatus = uint8_t(lineStatus | (mm.in(uint16_t(base + 5)) & 0x1E)); break;
                    case 0x04: got[i].push_back(mm.in(base)); break;
                    case 0x02: break;  // THR empty: taken by the IIR read
                    default: mm.in(uint16_t(base + 6)); break;
                    }
                }
            }
            mm.out(0x20, 0x20);
        });
        // The UARTs are enabled after the hook is in place, and the PIC is opened last, so no
        // interrupt arrives before its handler exists.
        for (uint16_t base : bases) {
            m.out(uint16_t(base + 1), 0x05);  // received data, line status
            m.out(uint16_t(base + 4), 0x0B);  // DTR, RTS, OUT2
        }
        // Clears the bit of IRQ 4 and keeps the other mask bits as they were.
        m.out(0x21, uint8_t(m.in(0x21) & ~0x10));
    }
};

// Bench::setDivisor for any UART, with the format fixed at 8N1. While DLAB is set, offset 1 is the
// latch, so an IER already set by Irq4Service survives.
void setDivisorAt(Machine& m, uint16_t base, uint16_t divisor) {
    m.out(uint16_t(base + 3), 0x83);
    m.out(base, uint8_t(divisor));
    m.out(uint16_t(base + 1), uint8_t(divisor >> 8));
    m.out(uint16_t(base + 3), 0x03);
}

TEST(UartLateEdge, TenBytesDueAtOneEdgeAllReachTheHandlerWithoutAFifo) {
    Bench b(PcConfig{.uartModel = Uart::Model::Ns8250});
    b.setDivisor(1);  // 115 200 baud: 86.8 µs a byte
    Irq4Service service(b.m, {kCom1});
    const std::string sent = "0123456789";
    for (char c : sent) b.pc.com(1).sendToPc(uint8_t(c));
    // Ten frames take 868 µs and the clock jumps 970 µs. With one receive register, each byte must
    // be handed over and read before the next is put in, or it would be overwritten.
    b.advance(10 * 87 + 100);  // one edge, all ten due
    ASSERT_EQ(service.got.size(), 1u);
    EXPECT_EQ(std::string(service.got[0].begin(), service.got[0].end()), sent);
    EXPECT_EQ(service.calls, 10) << "one interrupt a byte";
    EXPECT_EQ(service.lineStatus & lsr::kOverrun, 0);
}

TEST(UartSharedIrq, AReadOfAnotherUartOnTheLineKeepsTheRequest) {
    Bench b;
    Irq4Service service(b.m, {kCom1, 0x3E8});
    // Holds the interrupt back so that the request can be looked at in the PIC before the handler
    // takes it.
    b.m.cli();
    b.pc.com(1).sendToPc('a');
    b.advance(1100);
    EXPECT_TRUE(b.m.pic().requested(4));
    b.m.in(0x3EE);  // COM3's MSR: COM3 has nothing to ask
    // COM3's IIR. These reads settle COM3's own sources; the shared line must stay up as long as
    // either UART asks.
    b.m.in(0x3EA);
    EXPECT_TRUE(b.m.pic().requested(4)) << "COM1 still asks";
    b.m.sti();
    b.m.edge();
    EXPECT_EQ(service.got[0], std::vector<uint8_t>{'a'});
}

TEST(UartSharedIrq, ComOneAndComThreeStreamIntoOneHandlerWithoutLoss) {
    Bench b;
    Irq4Service service(b.m, {kCom1, 0x3E8});
    setDivisorAt(b.m, kCom1, 12);  // 9600 baud
    setDivisorAt(b.m, 0x3E8, 6);   // 19 200 baud
    std::vector<uint8_t> one, three;
    for (int i = 0; i < 40; ++i) one.push_back(uint8_t('A' + i % 26));
    // 80 bytes at 19200 baud last as long as 40 at 9600, about 41.7 ms, so the two streams overlap
    // from start to end.
    for (int i = 0; i < 80; ++i) three.push_back(uint8_t(i));
    for (uint8_t c : one) b.pc.com(1).sendToPc(c);
    for (uint8_t c : three) b.pc.com(3).sendToPc(c);
    // The guard turns a lost byte into a failed comparison instead of an endless loop.
    for (int guard = 0; guard < 100000 && service.got[0].size() + service.got[1].size() < 120; ++guard)
        b.m.poll(PollKind::Device);
    EXPECT_EQ(service.got[0], one);
    EXPECT_EQ(service.got[1], three);
    EXPECT_EQ(service.lineStatus & lsr::kOverrun, 0);
}

// ------------------------------------------------------- port access cost

struct CostCase {
    const char* what;
    AdapterKind adapter;
    uint16_t port;
    bool isOut;
    uint8_t value;
    // Cost of a single access; the test makes three.
    uint64_t costUs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CostCase. It prints the name of the case instead of its raw bytes.
void PrintTo(const CostCase& c, std::ostream* os) { *os << c.what; }

class PortAccessCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(PortAccessCost, IsTenMicrosecondsOnSerialPortsAndNothingOnTheBoardOrVideoStatus) {
    const CostCase& c = GetParam();
    Pc pc(PcConfig{.adapter = c.adapter});
    Machine& m = pc.machine;
    m.setPortLogging(true);
    const uint64_t t0 = m.nowUs();
    for (int i = 0; i < 3; ++i) {
        if (c.isOut)
            m.out(c.port, c.value);
        else
            m.in(c.port);
    }
    EXPECT_EQ(m.nowUs() - t0, 3 * c.costUs) << c.what;
    // Time moves on after an access: the log has each at its start.
    ASSERT_EQ(m.portLog().size(), 3u);
    EXPECT_EQ(m.portLog()[0].timeUs, t0);
    // The second access starts one cost after the first, so an entry stamped at the end of its
    // access would fail the check before this one.
    EXPECT_EQ(m.portLog()[1].timeUs - t0, c.costUs);
}

// Cases are named by index because GoogleTest does not accept the spaces in their descriptions as
// test names.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortAccessCost,
    ::testing::Values(CostCase{"COM1 LSR", AdapterKind::Ega, 0x3FD, false, 0, 10},
                      CostCase{"COM1 THR", AdapterKind::Ega, 0x3F8, true, 'x', 10},
                      CostCase{"COM4 MSR", AdapterKind::Ega, 0x2EE, false, 0, 10},
                      CostCase{"CGA status", AdapterKind::Cga, 0x3DA, false, 0, 0},
                      CostCase{"Hercules status", AdapterKind::Hercules, 0x3BA, false, 0, 0},
                      CostCase{"PIC mask", AdapterKind::Ega, 0x21, false, 0, 0},
                      CostCase{"PIC EOI", AdapterKind::Ega, 0x20, true, 0x20, 0},
                      CostCase{"PIT channel 2", AdapterKind::Ega, 0x42, false, 0, 0},
                      CostCase{"speaker port", AdapterKind::Ega, 0x61, false, 0, 0},
                      CostCase{"nothing there", AdapterKind::Ega, 0x300, false, 0, 0}),
    [](const ::testing::TestParamInfo<CostCase>& p) { return "case" + std::to_string(p.index); });

TEST(PortAccessCost, TwoHundredTwoStatusReadsTakeTwoMillisecondsUnlessTheCostIsZero) {
    Bench b;
    const uint64_t t0 = b.m.nowUs();
    for (int i = 0; i < 202; ++i) b.in(5);
    // 202 reads at 10 µs each. None of them may jump ahead to the next event, which would make the
    // total larger.
    EXPECT_EQ(b.m.nowUs() - t0, 2020u) << "a status read never waits for news";
    b.m.setDevicePortCostUs(0);
    const uint64_t t1 = b.m.nowUs();
    for (int i = 0; i < 202; ++i) b.in(5);
    EXPECT_EQ(b.m.nowUs(), t1);
}

TEST(PortAccessCost, OnTheRealClockTheProgramSleepsItOffWithoutSpinning) {
    Pc pc(PcConfig{.scriptedClock = false});
    Machine& m = pc.machine;
    // CPU time of the calling thread in microseconds. Time spent asleep does not count, which is
    // what tells sleeping from spinning.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000;
    };
    const uint64_t t0 = m.nowUs(), cpu0 = cpu();
    for (int i = 0; i < 1000; ++i) m.in(0x3FD);
    const uint64_t took = m.nowUs() - t0;
    // The cost is slept off in portions rather than at each access, so up to a millisecond may be
    // outstanding when the loop ends.
    EXPECT_GE(took, 9000u) << "1000 accesses are 10 ms, less what is still owed (under 1 ms)";
    EXPECT_LT(cpu() - cpu0, took / 2) << "slept, not spun";
}

// A device that answers one command byte a while after it heard it.
class DelayedAnswer : public SerialDevice {
public:
    DelayedAnswer(Machine& m, uint8_t command, uint8_t answer, uint64_t delayUs)
        : m_(m), command_(command), answer_(answer), delayUs_(delayUs) {}
    void connected(Uart& u) override { uart_ = &u; }
    void byteFromPc(uint8_t b) override {
        if (b != command_) return;
        // The answer is sent by a scheduled event that captures this, so the device must still
        // exist when the delay is over.
        m_.schedule(m_.nowUs() + delayUs_, [this](Machine&) { uart_->sendToPc(answer_); });
    }

private:
    Machine& m_;
    Uart* uart_ = nullptr;
    uint8_t command_, answer_;
    uint64_t delayUs_;
};

TEST(PortAccessCost, AnAnswerAfterALineRoundTripIsSeenAfterAbout145StatusPolls) {
    Bench b;
    DelayedAnswer device(b.m, 0xD2, 0x5A, 300);
    b.pc.com(1).connect(&device);
    // LCR 0x07 is 8 data bits and two stop bits, so a frame has 11 bits: 11 / 19200 s = 572.9 µs.
    b.setDivisor(6, 0x07);  // 19 200 baud 8N2: 572.9 µs a byte
    b.out(0, 0xD2);
    // Out 572.9 µs, 0.3 ms to answer, back 572.9 µs: 1.45 ms, within the
    // 202 polls a program gives it.
    int polls = 0;
    // Each status read costs 10 µs, and that alone moves the clock on to the answer. The limit of
    // 1000 ends the loop if none comes.
    do {
        ++polls;
    } while (!(b.in(5) & lsr::kDataReady) && polls < 1000);
    // 572.9 + 300 + 572.9 = 1445.8 µs, which is about 145 polls of 10 µs; one more or less allows
    // for rounding.
    EXPECT_NEAR(polls, 145, 1);
    EXPECT_EQ(b.in(0), 0x5A);
}

}  // namespace
}  // namespace platform
