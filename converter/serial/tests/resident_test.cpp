// The interrupt service, the timer hook and the DOS hooks: shared IRQs,
// flow control, breaks, pacing, the watchdog, and the removal at the
// program's end.
#include <functional>

#include "converter/serial/tests/serial_bench.hpp"

namespace converter::serial::testing {
namespace {

// One 8N1 character is 10 bits with its start and stop bit: 10 / 9600 s = 1041.7 us, rounded up.
constexpr uint64_t kByteAt9600Us = 1042;

// COM1 and COM3 both use IRQ 4, so one vector entry has to look at both UARTs. The hook and the
// mask belong to the IRQ, not to a port: they must outlast the first close and go with the last
// user.
TEST_F(SerialBench, PortsSharingAnIrqAreServedByOneEntry) {
    const platform::FarPtr irq4 = m.getVector(0x0C);
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(open(3), kDone);
    com(1).send("a");
    com(3).send("b");
    run(3 * kByteAt9600Us);  // well within a tick: the interrupt, not the watchdog
    EXPECT_EQ(read(1, 4), "a");
    EXPECT_EQ(read(3, 4), "b");

    ASSERT_EQ(close(1), kDone);
    EXPECT_NE(m.getVector(0x0C), irq4) << "COM3 still takes IRQ 4";
    EXPECT_EQ(m.in(0x21) & 0x10, 0) << "and it stays unmasked";
    com(3).send("c");
    run(3 * kByteAt9600Us);
    EXPECT_EQ(read(3, 4), "c");
    ASSERT_EQ(open(1), kDone);
    // Both ports are open at this point; destroying the library has to give the vector back
    // without a close of either.
    lib.reset();
    EXPECT_EQ(m.getVector(0x0C), irq4);
}

// An IRQ of the second controller: unmasked at A1h, ended at A0h and then
// 20h, so that the next byte is taken by its interrupt too.
TEST_F(SerialBench, AnIrqOfTheSecondControllerIsEndedAtBoth) {
    platform::Uart uart(m, 0x3220, 10);
    LineEnd far;
    far.machine = &m;
    uart.install();
    uart.connect(&far);
    const platform::FarPtr irq10 = m.getVector(0x72);
    int16_t status = 99;
    SetPortAddress(*lib, 5, 0x3220, 10, status);
    ASSERT_EQ(status, kDone);
    ASSERT_EQ(open(5), kDone);
    EXPECT_EQ(m.in(0xA1) & 0x04, 0);
    EXPECT_NE(m.getVector(0x72), irq10);
    for (const char* byte : {"x", "y"}) {
        m.setPortLogging(true);
        // The log is emptied for each byte, so the list below holds the ends of one interrupt.
        m.clearPortLog();
        far.send(byte);
        run(2 * kByteAt9600Us);
        EXPECT_EQ(read(5, 4), byte);
        std::vector<uint16_t> ends;
        for (const platform::PortAccess& a : m.portLog())
            if (a.isOut && (a.port == 0xA0 || a.port == 0x20) && a.value == 0x20) ends.push_back(a.port);
        EXPECT_EQ(ends, (std::vector<uint16_t>{0xA0, 0x20})) << byte;
    }
    ASSERT_EQ(close(5), kDone);
    EXPECT_EQ(m.getVector(0x72), irq10);
    EXPECT_EQ(m.in(0xA1) & 0x04, 0x04);
    // far is declared after the UART and is destroyed first, so the UART has to drop its pointer
    // to it.
    uart.connect(nullptr);
    lib.reset();  // before the UART goes
}

TEST_F(SerialBench, XoffHoldsTheTransmitterUntilXonOrItsTimeOut) {
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(call(XonXoffOn, 1), kDone);
    com(1).send("\x13");
    // The XOFF must have been taken in before the write, because the first character of a write
    // into an empty ring leaves at once.
    run(2 * kByteAt9600Us);
    ASSERT_EQ(write(1, "AB"), kDone);
    runTicks(5);
    EXPECT_EQ(com(1).received, "");
    com(1).send("q\x11");  // held: everything but XON is thrown away
    run(3 * kByteAt9600Us);
    // Taking in the XON clears the hold but sends nothing by itself; the waiting bytes go at the
    // next tick.
    runToNextTick();
    run(3 * kByteAt9600Us);
    EXPECT_EQ(com(1).received, "AB") << "the retry at the tick after XON sends";
    // The q was thrown away, and XON and XOFF are taken out of the stream, so none of them reaches
    // the ring.
    EXPECT_EQ(rxCount(1), 0);

    com(1).send("\x13");
    run(2 * kByteAt9600Us);
    ASSERT_EQ(write(1, "C"), kDone);
    // 544 ticks stop just short of the 546 of the default time-out, and 3 more pass it; the margin
    // takes up where within a tick the XOFF arrived.
    runTicks(544);
    EXPECT_EQ(com(1).received, "AB");
    runTicks(3);
    EXPECT_EQ(com(1).received, "ABC") << "546 ticks without XON release it";
}

TEST_F(SerialBench, WithCtsFlowTheFirstByteLeavesWhenCtsRises) {
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(call(XonXoffOn, 1), kDone);
    ASSERT_EQ(call(CtsFlowOn, 1), kDone);
    com(1).send("\x13");  // XOFF does not count under CTS flow
    run(2 * kByteAt9600Us);
    // CTS is still low, so the write is accepted and its bytes stay in the ring.
    ASSERT_EQ(write(1, "go"), kDone);
    runTicks(3);
    EXPECT_EQ(com(1).received, "");
    // Half a tick is about 27 ms. The limit checked below is about 1.5 ms after the rise, so a
    // byte sent by the tick would come too late to pass.
    run(kTickUs / 2);  // between two ticks
    const uint64_t rise = m.nowUs();
    com(1).setLines(true);
    run(3 * kByteAt9600Us);
    ASSERT_EQ(com(1).received, "go");
    EXPECT_LT(com(1).receivedAtUs[0] - rise, kByteAt9600Us + 500) << "served by the modem status interrupt";
}

TEST_F(SerialBench, ABreakHeldOnTheLineCountsOncePerThreeTicks) {
    ASSERT_EQ(open(1), kDone);
    runToNextTick();
    runTicks(5);
    // Starting just after a tick fixes where the break lies against the ticks, on which the count
    // depends.
    run(1000);
    // Ten ticks of break: a break-marked byte every frame.
    com(1).send(std::string(527, '\0'), platform::lsr::kBreak);
    runTicks(12);
    int16_t breaks = -1, framing = -1, parity = -1, overruns = -1, status = 99;
    GetErrorCounts(*lib, 1, breaks, framing, parity, overruns, status);
    EXPECT_EQ(breaks, 4);
}

// A leaves at once and starts the pause. The tick already under way counts as the first of the
// five, so the gap lies between 4 and 5 ticks, plus one frame and a small allowance.
TEST_F(SerialBench, ACharacterDelayPacesTheBytesByTicks) {
    ASSERT_EQ(open(1), kDone);
    int16_t status = 99;
    SetCharDelayTicks(*lib, 1, 5, status);
    ASSERT_EQ(write(1, "AB"), kDone);
    runTicks(7);
    ASSERT_EQ(com(1).received, "AB");
    const uint64_t gap = com(1).receivedAtUs[1] - com(1).receivedAtUs[0];
    EXPECT_GT(gap, 4 * kTickUs);
    EXPECT_LT(gap, 5 * kTickUs + kByteAt9600Us + 1000);
}

TEST_F(SerialBench, WithItsIrqMaskedAPortIsServedWithinTwoTicks) {
    ASSERT_EQ(open(1), kDone);
    // Setting bit 4 at the controller keeps IRQ 4 from the processor, so the byte can reach the
    // ring through the timer tick alone.
    m.out(0x21, uint8_t(m.in(0x21) | 0x10));
    runToNextTick();
    com(1).send("w");
    run(kByteAt9600Us);
    const uint64_t arrived = m.nowUs();
    int16_t count = 0;
    while ((count = rxCount(1)) == 0 && m.nowUs() < arrived + 3 * kTickUs) run(1000);
    EXPECT_EQ(count, 1);
    EXPECT_LE(m.nowUs() - arrived, 2 * kTickUs + 2000);
}

TEST_F(SerialBench, AClosedPortIsLeftAloneByTheTick) {
    ASSERT_EQ(open(1), kDone);
    // The hold keeps the text in the ring until the close. Once it is lifted again, the closed
    // state is the one thing left that stops the tick from sending.
    ASSERT_EQ(call(TxHoldOn, 1), kDone);
    ASSERT_EQ(write(1, "leftover"), kDone);
    ASSERT_EQ(close(1), kDone);
    ASSERT_EQ(call(TxHoldOff, 1), kDone) << "a bound call";
    com(1).send("r");
    runTicks(10);
    EXPECT_EQ(com(1).received, "") << "leftovers are not sent";
    EXPECT_EQ(m.in(0x3FD) & 0x01, 0x01) << "the byte waits in the UART";
    // Line status bit 0 says that a byte is waiting; reading it shows that the tick did not take
    // it.
    EXPECT_EQ(m.in(0x3F8), 'r');
}

TEST_F(SerialBench, TheTimerVectorStaysWhileTheLibraryIsInstalled) {
    const platform::FarPtr timer = m.getVector(0x1C);
    ASSERT_EQ(open(1), kDone);
    const platform::FarPtr hooked = m.getVector(0x1C);
    EXPECT_NE(hooked, timer);
    platform::HandlerToken other = m.addHandler([](platform::Machine&, platform::Regs&) {});
    platform::Regs r;
    // DOS function 25h with AL = 1Ch sets the timer vector from DS:DX. The caller is told that it
    // worked, carry clear, while the vector keeps the library's entry.
    r.ax = 0x251C;
    r.ds = other.address().seg;
    r.dx = other.address().off;
    // Carry is set beforehand, so finding it clear proves that the call cleared it.
    r.cf = true;
    m.interrupt(0x21, r);
    EXPECT_FALSE(r.cf);
    EXPECT_EQ(m.getVector(0x1C), hooked);
    lib.reset();
    EXPECT_EQ(m.getVector(0x1C), timer);
}

// A DOS that starts a child program: it runs and ends with 4Ch inside the
// program's 4B00h.
struct ChildCase {
    const char* name;
    bool childRuns;
};

class SerialChildProgram : public SerialBench, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(SerialChildProgram, KeepsTheLibraryUntilTheProgramsOwnEnd) {
    const bool childRuns = GetParam().childRuns;
    platform::VectorHook exec;
    // Hooked before the open, so the library's own INT 21h hook lies on top and sees both the
    // 4B00h and the child's end before this handler does.
    exec = m.hookVector(0x21, [&](platform::Machine& mm, platform::Regs& r) {
        if (r.ax == 0x4B00 && childRuns) {
            platform::Regs child;
            child.ax = 0x4C00;
            // The child's end comes while the 4B00h is still under way, and must not be taken for
            // the program's. In the refused case no child runs, and the failed 4B00h must not
            // leave the library waiting for one.
            mm.interrupt(0x21, child);
            r.cf = false;
            return;
        }
        mm.callFar(exec.previous(), r);  // DOS refuses 4B00h: carry set
    });
    const platform::FarPtr irq4 = m.getVector(0x0C);
    ASSERT_EQ(open(1), kDone);
    platform::Regs r;
    r.ax = 0x4B00;
    m.interrupt(0x21, r);
    EXPECT_EQ(r.cf, !childRuns);
    EXPECT_NE(m.getVector(0x0C), irq4) << "still installed";
    // Fresh registers, since r still carries the results of the 4B00h.
    r = platform::Regs{};
    r.ax = 0x4C00;
    m.interrupt(0x21, r);
    EXPECT_EQ(m.getVector(0x0C), irq4) << "the program's own end removes the library";
    EXPECT_EQ(m.in(0x3FC), 0x00);
    lib.reset();  // before the exec hook goes
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialChildProgram,
                         ::testing::Values(ChildCase{"childEndsInside", true}, ChildCase{"refused", false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct EndCase {
    const char* name;
    std::function<void(platform::Machine&, platform::Runtime&)> end;
};

class SerialProgramEnd : public SerialBench, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SerialProgramEnd, RemovesTheLibraryAndGivesEverythingBack) {
    // IRQ 3, IRQ 4, the timer tick, program end, the DOS services and the DOS idle call.
    static constexpr uint8_t kVectors[] = {0x0B, 0x0C, 0x1C, 0x20, 0x21, 0x28};
    std::vector<platform::FarPtr> before;
    for (const uint8_t v : kVectors) before.push_back(m.getVector(v));
    const uint8_t mask = m.in(0x21);
    m.out(0x2FB, 0x83);
    // Divisor 30h = 48 and 115200 / 48 = 2400. COM2 gets settings of its own, so that a restore to
    // mere defaults would show.
    m.out(0x2F8, 0x30);  // COM2 at 2400 baud, 8N1, DTR and RTS
    m.out(0x2FB, 0x03);
    m.out(0x2FC, 0x03);
    // Two open ports on IRQ 4, an open and a closed one on IRQ 3.
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(open(2, 19200), kDone);
    ASSERT_EQ(open(3), kDone);
    ASSERT_EQ(open(4), kDone);
    ASSERT_EQ(close(4), kDone);
    runTicks(2);

    GetParam().end(m, *rt);

    for (size_t i = 0; i < std::size(kVectors); ++i)
        EXPECT_EQ(m.getVector(kVectors[i]), before[i]) << "vector " << std::hex << int(kVectors[i]);
    EXPECT_EQ(m.in(0x21), mask);
    EXPECT_EQ(pc.com(2).lineSettings().baud, 2400u);
    EXPECT_EQ(m.in(0x2FC), 0x03);
    // COM1, COM3 and COM4 had MCR 0 before they were opened, so DTR and RTS drop again.
    for (const uint16_t mcr : std::array<uint16_t, 3>{0x3FC, 0x3EC, 0x2EC})
        EXPECT_EQ(m.in(mcr), 0x00) << std::hex << mcr;
    for (const uint16_t slot : lib->Slots.SlotPort) EXPECT_EQ(slot, 0) << "every port unbound";
    for (const uint16_t slot : lib->Slots.PortSlot) EXPECT_EQ(slot, kNoSlot);
    // The run time's exit routines find nothing more to do.
    rt->runExitRoutines();
    EXPECT_EQ(m.getVector(0x21), before[4]);
}

void DosEnd(platform::Machine& m, uint16_t ax) {
    platform::Regs r;
    r.ax = ax;
    m.interrupt(0x21, r);
}

// Four ways out: DOS functions 4Ch and 00h (in AH), INT 20h, and the run time's exit routines
// without a DOS call.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialProgramEnd,
    ::testing::Values(
        EndCase{"dosEnd4C", [](platform::Machine& m, platform::Runtime&) { DosEnd(m, 0x4C00); }},
        EndCase{"dosEnd00", [](platform::Machine& m, platform::Runtime&) { DosEnd(m, 0x0000); }},
        EndCase{"int20", [](platform::Machine& m, platform::Runtime&) {
                    platform::Regs r;
                    m.interrupt(0x20, r);
                }},
        EndCase{"exitRoutines", [](platform::Machine&, platform::Runtime& rt) { rt.runExitRoutines(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SerialBench, AnExitRoutineOutlivingTheLibraryDoesNothing) {
    const platform::FarPtr irq4 = m.getVector(0x0C);
    ASSERT_EQ(open(1), kDone);
    lib.reset();
    EXPECT_EQ(m.getVector(0x0C), irq4);
    // 09h differs from the MCR value of 0 that the open saved, so a late restore would overwrite
    // it and show.
    m.out(0x3FC, 0x09);
    rt->runExitRoutines();
    EXPECT_EQ(m.in(0x3FC), 0x09) << "no restore from a library that is gone";
}

}  // namespace
}  // namespace converter::serial::testing
