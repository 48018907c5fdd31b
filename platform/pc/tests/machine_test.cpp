// The machine core: interrupt controller, ticks and midnight, vectors and
// chaining, the interrupt flag, the port bus and the idle waits.
#include <gtest/gtest.h>

#include "platform/pc/bda.hpp"
#include "platform/pc/bios.hpp"
#include "platform/pc/machine.hpp"

namespace platform {
namespace {

constexpr uint64_t kTick = 54926;  // a little over one tick (54925.4 µs)

// The board alone: the machine on a scripted clock with its system BIOS.
struct Board {
    explicit Board(std::unique_ptr<ScriptedClock> c = std::make_unique<ScriptedClock>())
        : clock(c.get()), machine(std::move(c)) {
        installSystemBios(machine);
    }
    ScriptedClock* scriptedClock() { return clock; }
    ScriptedClock* clock;
    Machine machine;
};

struct PicCase {
    const char* what;
    std::vector<int> raised;
    uint8_t masterMask, slaveMask;
    std::vector<int> inService;
    int expected;
};

void PrintTo(const PicCase& c, std::ostream* os) { *os << c.what; }

class PicPriority : public ::testing::TestWithParam<PicCase> {};

TEST_P(PicPriority, ServesTheHighestUnmaskedRequest) {
    const PicCase& c = GetParam();
    Pic pic;
    pic.reset(c.masterMask, c.slaveMask);
    for (int irq : c.inService) {
        pic.raise(irq);
        pic.acknowledge(irq);
    }
    for (int irq : c.raised) pic.raise(irq);
    EXPECT_EQ(pic.pending(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicPriority,
    ::testing::Values(PicCase{"lowest number wins", {4, 3, 1}, 0, 0, {}, 1},
                      PicCase{"masked request waits", {4, 3}, 0x08, 0, {}, 4},
                      PicCase{"all masked", {4}, 0x10, 0, {}, -1},
                      PicCase{"slave at the place of IRQ 2", {12, 3}, 0, 0, {}, 12},
                      PicCase{"slave masked at the master", {12, 3}, 0x04, 0, {}, 3},
                      PicCase{"higher in service blocks", {4}, 0, 0, {3}, -1},
                      PicCase{"lower in service does not block", {3}, 0, 0, {4}, 3},
                      PicCase{"nothing raised", {}, 0, 0, {}, -1}),
    [](const ::testing::TestParamInfo<PicCase>& p) { return "case" + std::to_string(p.index); });

TEST(Pic, NonSpecificEoiEndsTheHighestInService) {
    Board pc;
    Pic& pic = pc.machine.pic();
    pic.reset(0xFF, 0xFF);  // nothing delivered behind our back
    pic.raise(3);
    pic.acknowledge(3);
    pic.raise(4);
    pic.acknowledge(4);
    pc.machine.out(0x20, 0x20);
    EXPECT_EQ(pic.inService(0), 0x10);
    pc.machine.out(0x21, 0x5A);
    EXPECT_EQ(pc.machine.in(0x21), 0x5A);
}

TEST(Ticks, CountEighteenPointTwoASecondAndChainThroughOneC) {
    Board pc;
    Machine& m = pc.machine;
    const uint32_t start = m.raw32(bda::kTicks);
    int hookCalls = 0;
    const FarPtr old = m.getVector(0x1C);
    m.setVector(0x1C, m.registerHandler([&, old](Machine& mm, Regs& r) {
        ++hookCalls;
        mm.callFar(old, r);
    }));
    pc.scriptedClock()->advanceBy(10 * 1000000);
    m.edge();
    EXPECT_EQ(m.raw32(bda::kTicks) - start, 182u);
    EXPECT_EQ(hookCalls, 182);
}

TEST(Ticks, MidnightWrapsTheCounterAndSetsTheFlag) {
    auto clock = std::make_unique<ScriptedClock>();
    clock->setStart(Clock::kDayUs - 500000, CalendarDate{2026, 12, 31});
    Board pc(std::move(clock));
    Machine& m = pc.machine;
    EXPECT_GT(m.raw32(bda::kTicks), bda::kTicksPerDay - 12);
    pc.scriptedClock()->advanceBy(1000000);
    m.edge();
    EXPECT_LT(m.raw32(bda::kTicks), 12u);
    EXPECT_EQ(m.raw8(bda::kMidnight), 1);
    Regs r;
    r.ax = 0x0000;
    m.interrupt(0x1A, r);
    EXPECT_EQ(r.al(), 1);
    EXPECT_EQ(m.raw8(bda::kMidnight), 0);
    EXPECT_EQ(m.clock().date().year, 2027);
}

TEST(Ticks, WaitWithInterruptsOffThenDeliverAtTheNextEdge) {
    Board pc;
    Machine& m = pc.machine;
    const uint32_t start = m.raw32(bda::kTicks);
    m.cli();
    pc.scriptedClock()->advanceBy(3 * kTick);
    m.edge();
    EXPECT_EQ(m.raw32(bda::kTicks), start);
    m.sti();
    m.edge();
    EXPECT_EQ(m.raw32(bda::kTicks), start + 3);
}

TEST(Ports, UnclaimedReadsGiveFFAndTheLogRecordsInAndOut) {
    Board pc;
    Machine& m = pc.machine;
    m.setPortLogging(true);
    EXPECT_EQ(m.in(0x300), 0xFF);
    m.out(0x301, 0x12);
    ASSERT_EQ(m.portLog().size(), 2u);
    EXPECT_EQ(m.portLog()[0], (PortAccess{false, 0x300, 0xFF, m.portLog()[0].timeUs}));
    EXPECT_EQ(m.portLog()[1], (PortAccess{true, 0x301, 0x12, m.portLog()[1].timeUs}));
}

TEST(Vectors, AVectorReadBackReachesTheSameHandlerAndEmptyOnesReturn) {
    Board pc;
    Machine& m = pc.machine;
    int calls = 0;
    const FarPtr p = m.registerHandler([&](Machine&, Regs& r) {
        ++calls;
        r.ax = 0x1234;
    });
    m.setVector(0x60, p);
    EXPECT_EQ(m.getVector(0x60), p);
    EXPECT_EQ(m.peek16(0, 0x60 * 4 + 2), p.seg);
    Regs r;
    m.interrupt(0x60, r);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ax, 0x1234);
    m.setVector(0x61, FarPtr{0x1234, 0x5678});
    Regs q;
    m.interrupt(0x61, q);  // nothing there: returns
    EXPECT_EQ(q.ax, 0);
}

TEST(Idle, ATickWaitSleepsToTheNextTickInsteadOfSpinning) {
    Board pc;
    Machine& m = pc.machine;
    const uint64_t t0 = m.nowUs();
    const uint16_t start = m.peek16(0x40, 0x6C);
    int polls = 0;
    while (m.peek16(0x40, 0x6C) == start) ++polls;
    EXPECT_LT(polls, 12);
    EXPECT_LE(m.nowUs() - t0, kTick + 1);
}

TEST(Idle, ScheduledEventsWakeAWaitExactly) {
    Board pc;
    Machine& m = pc.machine;
    bool fired = false;
    const uint64_t at = m.nowUs() + 1250;  // shorter than a tick
    m.schedule(at, [&](Machine&) { fired = true; });
    while (!fired) m.poll(PollKind::Time);
    EXPECT_EQ(m.nowUs(), at);
}

TEST(Idle, AWaitWithInterruptsOffStillSeesTimePass) {
    Board pc;
    Machine& m = pc.machine;
    m.cli();
    pc.scriptedClock()->advanceBy(kTick);  // a tick is due and cannot come
    bool fired = false;
    const uint64_t at = m.nowUs() + 3 * kTick;
    m.schedule(at, [&](Machine&) { fired = true; });
    while (!fired) m.poll(PollKind::Time);
    EXPECT_EQ(m.nowUs(), at);
    m.sti();
}

}  // namespace
}  // namespace platform
