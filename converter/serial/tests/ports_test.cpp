// Port numbers, slots, the address table, opening, line settings and
// closing; FIFO and port detection.
#include <functional>

#include "converter/serial/tests/serial_bench.hpp"

namespace converter::serial::testing {
namespace {

// The calls sit in a table of lambdas that share the output variables and the status s, so one
// loop can drive calls with different argument lists. A call added to the table is checked at both
// ends of the range without further code.
TEST_F(SerialBench, PortNumbersOutsideOneToSixteenAreRefusedByEveryCall) {
    int16_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, s = 0;
    std::string text = "xy";
    SerialPortLibrary& l = *lib;
    // Each call writes its status to s.
    const std::vector<std::pair<const char*, std::function<void(int16_t)>>> calls = {
        {"SerialOpen", [&](int16_t p) { SerialOpen(l, p, 9600, 0, 1, 8, s); }},
        {"SerialReconfigure", [&](int16_t p) { SerialReconfigure(l, p, 9600, 0, 1, 8, s); }},
        {"SerialClose", [&](int16_t p) { SerialClose(l, p, s); }},
        {"GetPortAddress", [&](int16_t p) { GetPortAddress(l, p, a, b, s); }},
        {"SetPortAddress", [&](int16_t p) { SetPortAddress(l, p, 0x3F8, 4, s); }},
        {"CheckPort", [&](int16_t p) { CheckPort(l, p, s); }},
        {"ReleasePort", [&](int16_t p) { ReleasePort(l, p, s); }},
        {"GetLineSettings", [&](int16_t p) { GetLineSettings(l, p, a, b, c, d, s); }},
        {"SerialWrite", [&](int16_t p) { SerialWrite(l, p, text, s); }},
        {"SerialRead", [&](int16_t p) { SerialRead(l, p, text, a, s); }},
        {"SerialRxCount", [&](int16_t p) { SerialRxCount(l, p, a, s); }},
        {"SetBufferSplit", [&](int16_t p) { SetBufferSplit(l, p, 1024, s); }},
        {"SerialDtrOn", [&](int16_t p) { SerialDtrOn(l, p, s); }},
        {"GetModemStatusBits", [&](int16_t p) { GetModemStatusBits(l, p, a, b, c, d, e, f, g, h, s); }},
        {"SetRxTranslation", [&](int16_t p) { SetRxTranslation(l, p, "a", "b", 1, s); }},
        {"XonXoffOn", [&](int16_t p) { XonXoffOn(l, p, s); }},
        {"SetCharDelayTicks", [&](int16_t p) { SetCharDelayTicks(l, p, 3, s); }},
        {"IsRxTranslationOn", [&](int16_t p) { s = IsRxTranslationOn(l, p, a); }},
    };
    // 0 and 17 are the nearest numbers on either side of 1..16.
    for (const int16_t port : {int16_t(0), int16_t(17)}) {
        for (const auto& [name, run1] : calls) {
            // 99 is put in before each call, so a call that leaves its status unwritten fails here
            // rather than passing on the previous call's value.
            s = 99;
            run1(port);
            EXPECT_EQ(s, kBadPortNumber) << name << " on port " << port;
        }
        // HasFifoUart has no status argument; a bad port number gives the same 0 as a UART without
        // FIFOs.
        EXPECT_EQ(HasFifoUart(*lib, port), 0);
    }
    // Nothing was bound: four other ports still find their slots.
    for (const int16_t port : {int16_t(1), int16_t(2), int16_t(3), int16_t(4)}) EXPECT_EQ(call(CheckPort, port), kDone);
}

// Port 1 takes a slot by its open and ports 2 to 4 by CheckPort, which fills all four. Closing
// port 1 frees nothing, so port 5 is refused while port 1 opens again in the slot it kept.
// ReleasePort is what gives a slot back, and it refuses a port that is open.
TEST_F(SerialBench, FourSlotsBindPortNumbersUntilReleased) {
    ASSERT_EQ(open(1), kDone);
    for (const int16_t port : {int16_t(2), int16_t(3), int16_t(4)}) EXPECT_EQ(call(CheckPort, port), kDone);
    EXPECT_EQ(close(1), kDone);
    EXPECT_EQ(open(5), kNoFreeSlot) << "closed ports keep their slots";
    EXPECT_EQ(open(1), kDone);
    EXPECT_EQ(call(ReleasePort, 1), kPortStillOpen);
    EXPECT_EQ(call(ReleasePort, 2), kDone);
    EXPECT_EQ(call(CheckPort, 5), kDone) << "the freed slot";
}

// With the UART at 2E8h gone, both lookups of port 4 fail. The four ports checked afterwards need
// all four slots, so a slot kept by a failed lookup would make port 5, the last of them, fail.
TEST_F(SerialBench, AnAddressWithoutAUartLeavesThePortUnbound) {
    m.unregisterPorts(0x2E8, 0x2EF);
    EXPECT_EQ(call(CheckPort, 4), kNoUart);
    EXPECT_EQ(open(4), kNoUart);
    for (const int16_t port : {int16_t(1), int16_t(2), int16_t(3), int16_t(5)}) EXPECT_EQ(call(CheckPort, port), kDone);
}

struct LineCase {
    // A rate is given as itself or, where it is too big for 16 bits, as negative hundreds: -384 is
    // 38400.
    int16_t baud, parity, stopBits, dataBits;
    int16_t status;
    // 115200 divided by the rate, with the fraction dropped: 2000 baud gives 57.6 and is expected
    // as 57.
    uint32_t divisor;  // when done
    // Bits 0-1 hold the data bits less 5, bit 2 the second stop bit, bits 3-5 the parity. Parity 2
    // with 7 data bits and 1 stop bit is 18h + 02h = 1Ah; parity 1 with 8 and 2 is 08h + 04h + 03h
    // = 0Fh.
    uint8_t lcr;
};

class SerialLineSettings : public SerialBench, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SerialLineSettings, AreCheckedInOrderBeforeTheUartIsTouched) {
    const LineCase& c = GetParam();
    // The lookup reads the UART to see whether one answers. Doing it before logging starts leaves
    // the log empty for a refused open.
    ASSERT_EQ(call(CheckPort, 1), kDone);
    m.setPortLogging(true);
    EXPECT_EQ(open(1, c.baud, c.parity, c.stopBits, c.dataBits), c.status);
    if (c.status == kDone) {
        EXPECT_EQ(pc.com(1).lineSettings().divisor, c.divisor);
        EXPECT_EQ(m.in(0x3FB), c.lcr);
        // The settings come back in the form they were given, so -384 is read back as -384 and not
        // as 38400.
        int16_t baud = 0, parity = 0, stop = 0, data = 0, status = 99;
        GetLineSettings(*lib, 1, baud, parity, stop, data, status);
        EXPECT_EQ(status, kDone);
        EXPECT_EQ(baud, c.baud);
        EXPECT_EQ(parity, c.parity);
        EXPECT_EQ(stop, c.stopBits);
        EXPECT_EQ(data, c.dataBits);
    } else {
        EXPECT_TRUE(portLog(0x3F8, 0x3FF).empty()) << "a refused open touched the UART";
        int16_t baud = 0, parity = 0, stop = 0, data = 0, status = 99;
        GetLineSettings(*lib, 1, baud, parity, stop, data, status);
        EXPECT_EQ(status, kPortNotOpen);
    }
}

// A row with several faults shows the order of the checks: 5, 3, 9 reports the parity, and 3, 4
// reports the stop bits before the data bits. The cast turns 38400 into -27136, which is no known
// rate. 9601 is refused and not taken as the nearby 9600.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialLineSettings,
    ::testing::Values(LineCase{14400, 0, 1, 8, kDone, 8, 0x03}, LineCase{2000, 0, 1, 8, kDone, 57, 0x03},
                      LineCase{50, 2, 1, 7, kDone, 2304, 0x1A}, LineCase{-384, 1, 2, 8, kDone, 3, 0x0F},
                      LineCase{-1152, 3, 1, 6, kDone, 1, 0x29}, LineCase{1200, 4, 2, 5, kDone, 96, 0x3C},
                      LineCase{300, 0, 2, 5, kDone, 384, 0x04},  // two stop bits with five data bits
                      LineCase{9601, 0, 1, 8, kBadBaudRate, 0, 0},
                      LineCase{int16_t(38400), 0, 1, 8, kBadBaudRate, 0, 0},  // 38400 is given as -384
                      LineCase{9600, 5, 3, 9, kBadParity, 0, 0},  // before stop and data bits
                      LineCase{9600, -1, 1, 8, kBadParity, 0, 0}, LineCase{9600, 0, 3, 4, kBadStopBits, 0, 0},
                      LineCase{9600, 0, 1, 4, kBadDataBits, 0, 0}, LineCase{9600, 0, 1, 9, kBadDataBits, 0, 0}));

// The order is part of the contract. 3F8h and 3F9h reach the divisor only while bit 7 of 3FBh
// (DLAB) is set, so the old LCR and IER are read before it is set, and the IER is written after
// 03h has cleared it. The drain reads line status, modem status, data and interrupt identification
// until the last gives 01h, nothing pending. The IRQ is unmasked after that, so no stale cause
// waits in the UART: B8h with bit 4 cleared is A8h.
TEST_F(SerialBench, OpenSavesThenProgramsTheUartBeforeItUnmasksTheIrq) {
    // Logging starts before the port's first lookup, so the read that finds the UART is part of
    // the expected list.
    m.setPortLogging(true);
    ASSERT_EQ(open(1, 9600, 0, 1, 8), kDone);
    const std::vector<std::string> expected = {
        "IN 3FD 60",                                                // lookup: a UART answers
        "IN 3FC 00", "IN 3F9 00", "IN 3FB 00", "OUT 3FB 80",        // save MCR, IER, LCR; DLAB
        "IN 3F8 0C", "IN 3F9 00",                                   // save the divisor
        "OUT 3FB 83", "OUT 3F8 0C", "OUT 3F9 00", "OUT 3FB 03",     // program the line
        "OUT 3F9 0F", "OUT 3FC 0B",                                 // IER, MCR
        "IN 3FD 60", "IN 3FE 00", "IN 3F8 00", "IN 3FA 02",         // drain: THRE pending
        "IN 3FD 60", "IN 3FE 00", "IN 3F8 00", "IN 3FA 01",         // nothing pending
        "IN 21 B8", "OUT 21 A8",                                    // IRQ 4 unmasked last
    };
    EXPECT_EQ(portLog(0x3F8, 0x3FF), expected);
}

// COM1 as another program left it: 1200 baud (divisor 60h), 7 data bits,
// odd parity, 2 stop bits, no interrupts, DTR only.
void LeaveForeignState(platform::Machine& m) {
    // With DLAB set the next two writes set the divisor, 0060h = 96, and 115200 / 96 = 1200.
    // Writing 0Eh clears DLAB again, so the second write to 3F9h reaches the IER.
    m.out(0x3FB, 0x80);
    m.out(0x3F8, 0x60);
    m.out(0x3F9, 0x00);
    m.out(0x3FB, 0x0E);
    m.out(0x3F9, 0x00);
    m.out(0x3FC, 0x01);
}

void ExpectForeignState(platform::Machine& m) {
    EXPECT_EQ(m.in(0x3FB), 0x0E);
    EXPECT_EQ(m.in(0x3F9), 0x00) << "IER";
    EXPECT_EQ(m.in(0x3FC), 0x01) << "MCR";
    // 8Eh is the same line setting with DLAB added, which makes the divisor readable; the last
    // write takes DLAB away again, leaving the UART as the function found it.
    m.out(0x3FB, 0x8E);
    EXPECT_EQ(m.in(0x3F8), 0x60) << "DLL";
    EXPECT_EQ(m.in(0x3F9), 0x00) << "DLM";
    m.out(0x3FB, 0x0E);
}

TEST_F(SerialBench, CloseGivesBackTheUartMaskAndVectorThatTheFirstOpenFound) {
    LeaveForeignState(m);
    const uint8_t mask = m.in(0x21);
    // IRQ 4 of the first controller enters at vector 08h + 4 = 0Ch, and its mask is bit 4 (10h) of
    // port 21h.
    const platform::FarPtr irq4 = m.getVector(0x0C);
    ASSERT_EQ(open(1, 9600), kDone);
    EXPECT_EQ(m.in(0x21), mask & ~0x10);
    EXPECT_NE(m.getVector(0x0C), irq4);
    // A second open of the open port saves nothing again and lists the
    // slot once: one close gives back what the first open found.
    ASSERT_EQ(open(1, 1200, 2, 1, 7), kDone);
    EXPECT_EQ(pc.com(1).lineSettings().baud, 1200u);
    ASSERT_EQ(close(1), kDone);
    ExpectForeignState(m);
    EXPECT_EQ(m.in(0x21), mask);
    EXPECT_EQ(m.getVector(0x0C), irq4);
    // The one close has already ended both opens, so another finds the port closed.
    EXPECT_EQ(close(1), kPortNotOpen);
}

TEST_F(SerialBench, ReconfigureNeedsAnOpenPortAndStartsItAfresh) {
    EXPECT_EQ(call(CheckPort, 1), kDone);
    int16_t status = 99;
    // CheckPort has bound the port, which is not enough: a reconfigure needs it open.
    SerialReconfigure(*lib, 1, 1200, 0, 1, 8, status);
    EXPECT_EQ(status, kPortNotOpen);

    ASSERT_EQ(open(1, 9600), kDone);
    com(1).send("ab");
    // The byte marked with a parity error still goes into the ring, which makes the count 3, and
    // gives the error counters something to lose in the reconfigure below.
    com(1).send("c", platform::lsr::kParity);
    // Three characters at 9600 baud take about 3.1 ms, so 10 ms leaves all three in the ring.
    run(10000);
    ASSERT_EQ(rxCount(1), 3);
    // 2400 baud is valid and the 9 data bits are not. The old rate and the three waiting bytes
    // must survive, so nothing may be stored or emptied before the last setting has been checked.
    SerialReconfigure(*lib, 1, 2400, 0, 1, 9, status);
    EXPECT_EQ(status, kBadDataBits);
    int16_t baud = 0, parity = 0, stop = 0, data = 0;
    GetLineSettings(*lib, 1, baud, parity, stop, data, status);
    EXPECT_EQ(baud, 9600) << "a refused reconfigure stores none of its values";
    EXPECT_EQ(data, 8);
    EXPECT_EQ(rxCount(1), 3);

    SerialReconfigure(*lib, 1, 2400, 2, 1, 7, status);
    EXPECT_EQ(status, kDone);
    EXPECT_EQ(pc.com(1).lineSettings().baud, 2400u);
    EXPECT_EQ(rxCount(1), 0);
    // Starting from -1 makes sure that the 0 below was written by the call.
    int16_t breaks = -1, framing = -1, parityErrors = -1, overruns = -1;
    GetErrorCounts(*lib, 1, breaks, framing, parityErrors, overruns, status);
    EXPECT_EQ(parityErrors, 0);
}

TEST_F(SerialBench, AnAddressChangeActsAtTheNextOpenAndEachIrqGetsItsOwnVectorBack) {
    const platform::FarPtr irq3 = m.getVector(0x0B), irq4 = m.getVector(0x0C);
    int16_t status = 99;
    ASSERT_EQ(open(1, 9600), kDone);
    // This changes the table entry alone. The open port goes on with the base and IRQ it was
    // opened with, through a second open and a reconfigure, until it is closed.
    SetPortAddress(*lib, 1, 0x2F8, 3, status);
    ASSERT_EQ(status, kDone);
    // The open port keeps COM1 and IRQ 4, also through a second open.
    ASSERT_EQ(open(1, 4800), kDone);
    EXPECT_EQ(pc.com(1).lineSettings().baud, 4800u);
    SerialReconfigure(*lib, 1, 1200, 0, 1, 8, status);
    EXPECT_EQ(pc.com(1).lineSettings().baud, 1200u);
    // 0Ch is the divisor for 9600 baud; had one of the calls gone to the new address, COM2 would
    // hold the divisor of 4800 or 1200.
    EXPECT_EQ(pc.com(2).lineSettings().divisor, 0x0Cu) << "COM2 untouched";
    EXPECT_EQ(m.getVector(0x0B), irq3);
    ASSERT_EQ(close(1), kDone);
    EXPECT_EQ(m.getVector(0x0C), irq4);

    ASSERT_EQ(open(1, 2400), kDone);
    EXPECT_EQ(pc.com(2).lineSettings().baud, 2400u) << "the next open takes COM2";
    EXPECT_NE(m.getVector(0x0B), irq3);
    EXPECT_EQ(m.getVector(0x0C), irq4);
    ASSERT_EQ(close(1), kDone);
    EXPECT_EQ(m.getVector(0x0B), irq3) << "IRQ 3 gets its own vector, not IRQ 4's";
    EXPECT_EQ(m.getVector(0x0C), irq4);

    // IRQ 16 is one past the last line of the two controllers. The base 3F8h is valid, yet the
    // refusal keeps the old pair whole: 2F8h with IRQ 3.
    SetPortAddress(*lib, 1, 0x3F8, 16, status);
    EXPECT_EQ(status, kBadIrq);
    int16_t base = 0, irq = 0;
    GetPortAddress(*lib, 1, base, irq, status);
    EXPECT_EQ(base, 0x2F8);
    EXPECT_EQ(irq, 3);
}

struct TableCase {
    const char* name;
    bool ps2;
    std::array<uint16_t, 4> bios;   // 0040:0000..0006
    std::array<uint16_t, 8> bases;  // ports 1..8 after the first lookup
    std::array<uint16_t, 3> irqsOf1To3;
};

class SerialAddressTable : public SerialBench, public ::testing::WithParamInterface<TableCase> {};

// GetPortAddress reads the table without starting a lookup, so it still shows the default 3E8h for
// port 3. CheckPort makes the first lookup, and the table then takes in what the BIOS words and
// the model say.
TEST_P(SerialAddressTable, StartsFromTheDefaultsAndTakesTheMachinesAtTheFirstLookup) {
    const TableCase& c = GetParam();
    // A PS/2 answers the system configuration service with its model byte.
    platform::VectorHook config;
    if (c.ps2) {
        // The answer points ES:BX at 0050:0000, linear 500h, and the model byte stands at offset 2
        // of that table, which is 502h.
        m.setRaw8(0x502, 0xFA);
        config = m.hookVector(0x15, [](platform::Machine&, platform::Regs& r) {
            if (r.ah() != 0xC0) return;
            r.es = 0x0050;
            r.bx = 0;
            r.cf = false;
        });
    }
    // The BIOS keeps the bases of its four serial ports as words from 0040:0000, linear 400h.
    for (uint32_t i = 0; i < 4; ++i) m.setRaw16(0x400 + 2 * i, c.bios[i]);
    int16_t base = 0, irq = 0, status = 99;
    GetPortAddress(*lib, 3, base, irq, status);
    EXPECT_EQ(base, 0x3E8) << "the defaults until the first lookup";
    ASSERT_EQ(call(CheckPort, 1), kDone);
    for (int16_t port = 1; port <= 8; ++port) {
        GetPortAddress(*lib, port, base, irq, status);
        EXPECT_EQ(uint16_t(base), c.bases[size_t(port - 1)]) << "port " << port;
        if (port <= 3) {
            EXPECT_EQ(irq, c.irqsOf1To3[size_t(port - 1)]) << "port " << port;
        }
    }
}

// In the "at" row the second BIOS word moves port 2 to 3E8h, but its IRQ stays 3; the two zero
// words leave ports 3 and 4 at their defaults. In the "ps2" row ports 3 to 8 take other bases
// although their BIOS words are 0, and port 3 moves to IRQ 3.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialAddressTable,
    ::testing::Values(
        TableCase{"at", false, {0x3F8, 0x3E8, 0, 0},
                  {0x3F8, 0x3E8, 0x3E8, 0x2E8, 0x3F8, 0x2F8, 0x3E8, 0x2E8}, {4, 3, 4}},
        TableCase{"ps2", true, {0x3F8, 0x2F8, 0, 0},
                  {0x3F8, 0x2F8, 0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228}, {4, 3, 3}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SerialBench, DetectSerialPortsListsTheUartsThatAnswer) {
    const uint32_t at = platform::Machine::lin(0x0060, 0x0010);
    // 5555h marks words that were not written: the call fills words 0 to 4, and word 5 must still
    // hold the mark.
    for (uint32_t i = 0; i < 9; ++i) m.setRaw16(at + 2 * i, 0x5555);
    EXPECT_EQ(DetectSerialPorts(*lib, 0x0060, 0x0010), 0) << "the PS/2 mouse is no serial mouse";
    const std::vector<uint16_t> expected = {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x5555};
    for (uint32_t i = 0; i < expected.size(); ++i) EXPECT_EQ(m.raw16(at + 2 * i), expected[i]) << "word " << i;

    m.unregisterPorts(0x2E8, 0x2EF);
    // Function 24h of the mouse driver returns the type in CH and the IRQ in CL; type 2 makes the
    // call give back the 3 from CL.
    auto mouse = m.hookVector(0x33, [](platform::Machine&, platform::Regs& r) {
        if (r.ax != 0x24) return;
        r.setCh(2);  // serial
        r.setCl(3);
    });
    EXPECT_EQ(DetectSerialPorts(*lib, 0x0060, 0x0010), 3);
    // Word 0 is not a port, so the fourth address is word 4, at byte 8.
    EXPECT_EQ(m.raw16(at + 8), 0) << "no UART at 2E8h";
    // These four bindings need every slot. Port 4 is left out because its UART has been removed.
    for (const int16_t port : {int16_t(1), int16_t(2), int16_t(3), int16_t(5)})
        EXPECT_EQ(call(CheckPort, port), kDone) << "no slot was taken";
}

struct FifoCase {
    const char* name;
    platform::Uart::Model model;
    bool fifosOnBefore;
    // -1 for a UART with FIFOs, 0 for one without.
    int16_t result;
};

class SerialFifo : public SerialBench, public ::testing::WithParamInterface<FifoCase> {};

// Looking for FIFOs means switching them on for a moment, which changes a UART that is in use. The
// case with FIFOs already on makes sure that they are not simply switched off afterwards.
TEST_P(SerialFifo, IsFoundAndLeftAsItWas) {
    const FifoCase& c = GetParam();
    platform::Uart uart(m, 0x3E8, 4, c.model);
    uart.install();
    EXPECT_EQ(HasFifoUart(*lib, 3), 0) << "not open";
    ASSERT_EQ(open(3), kDone);
    // Writing 3EAh sets the FIFO control, C1h being enable with a 14 byte trigger; reading the
    // same address gives the interrupt identification, whose top two bits are set while the FIFOs
    // are on.
    if (c.fifosOnBefore) m.out(0x3EA, 0xC1);
    EXPECT_EQ(HasFifoUart(*lib, 3), c.result);
    EXPECT_EQ(m.in(0x3EA) & 0xC0, c.fifosOnBefore ? 0xC0 : 0x00);
    // The UART is local to the test and goes before the fixture's library does, so the port must
    // be closed by then.
    EXPECT_EQ(close(3), kDone);
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialFifo,
                         ::testing::Values(FifoCase{"ns16550a", platform::Uart::Model::Ns16550A, false, -1},
                                           FifoCase{"ns16550aWithFifosOn", platform::Uart::Model::Ns16550A, true, -1},
                                           FifoCase{"ns8250", platform::Uart::Model::Ns8250, false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace converter::serial::testing
