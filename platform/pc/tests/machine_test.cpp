// The machine core: interrupt controller, ticks and midnight, vectors and
// chaining, the interrupt flag, the port bus and the idle waits.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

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

// What an EOI ends: a non-specific one the highest request in service and
// nothing else, none at all when nothing is in service; requests waiting
// in IRR stay.
struct EoiCase {
    const char* what;
    std::vector<int> inService;  // taken in this order
    std::vector<int> requested;  // raised after, not taken
    uint16_t port;
    uint8_t command;
    uint8_t masterIsr, slaveIsr;  // after the EOI
};

void PrintTo(const EoiCase& c, std::ostream* os) { *os << c.what; }

class PicEoi : public ::testing::TestWithParam<EoiCase> {};

TEST_P(PicEoi, EndsOnlyWhatAn8259Ends) {
    const EoiCase& c = GetParam();
    Pic pic;
    pic.reset(0xFF, 0xFF);
    for (int irq : c.inService) {
        pic.raise(irq);
        pic.acknowledge(irq);
    }
    for (int irq : c.requested) pic.raise(irq);
    pic.portOut(c.port, c.command);
    EXPECT_EQ(pic.inService(0), c.masterIsr) << c.what;
    EXPECT_EQ(pic.inService(1), c.slaveIsr) << c.what;
    for (int irq : c.requested) EXPECT_TRUE(pic.requested(irq)) << c.what << ": IRQ " << irq << " still requested";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicEoi,
    ::testing::Values(EoiCase{"nothing in service: nothing changes", {}, {4, 3}, 0x20, 0x20, 0x00, 0x00},
                      EoiCase{"the one in service, the request stays", {0}, {4}, 0x20, 0x20, 0x00, 0x00},
                      EoiCase{"the highest of two nested", {4, 0}, {}, 0x20, 0x20, 0x10, 0x00},
                      EoiCase{"specific: the one named", {3, 4}, {}, 0x20, 0x64, 0x08, 0x00},
                      EoiCase{"slave: its highest, the cascade stays", {12, 10}, {11}, 0xA0, 0x20, 0x04, 0x10},
                      EoiCase{"master after the slave's", {12}, {}, 0x20, 0x20, 0x00, 0x10}),
    [](const ::testing::TestParamInfo<EoiCase>& p) { return "case" + std::to_string(p.index); });

TEST(Pic, ATimerHookThatSendsItsOwnEoiKeepsADeviceRequestThatCameMeanwhile) {
    Board pc;
    Machine& m = pc.machine;
    const int uart = 0;  // the source on IRQ 4
    int deviceCalls = 0;
    VectorHook device = m.hookVector(0x0C, [&](Machine& mm, Regs&) {
        ++deviceCalls;
        mm.pic().setLevel(4, false, &uart);
        mm.out(0x20, 0x20);
    });
    VectorHook tick;
    tick = m.hookVector(0x1C, [&](Machine& mm, Regs& r) {
        mm.pic().setLevel(4, true, &uart);  // a byte comes while the tick is served
        mm.out(0x20, 0x20);                 // before the timer handler's own EOI
        mm.callFar(tick.previous(), r);
    });
    m.out(0x21, 0xA8);  // IRQ 4 unmasked
    pc.scriptedClock()->advanceBy(kTick);
    m.edge();
    EXPECT_EQ(deviceCalls, 1);
    EXPECT_EQ(m.pic().inService(0), 0);
}

TEST(Pic, AnInputDrivenBySeveralSourcesIsHighWhileAnyIs) {
    Pic pic;
    pic.reset(0xFF, 0xFF);
    const int a = 0, b = 0;
    pic.setLevel(4, true, &a);
    pic.acknowledge(4);
    pic.setLevel(4, true, &b);
    EXPECT_FALSE(pic.requested(4)) << "already high: no new request";
    pic.setLevel(4, false, &a);
    pic.setLevel(4, false, &a);
    EXPECT_FALSE(pic.requested(4));
    pic.setLevel(4, false, &b);
    pic.setLevel(4, true, &a);
    EXPECT_TRUE(pic.requested(4)) << "low, then high again: a request";
    pic.setLevel(4, true, &b);
    pic.setLevel(4, false, &a);
    EXPECT_TRUE(pic.requested(4)) << "b still holds it";
    pic.setLevel(4, false, &b);
    EXPECT_FALSE(pic.requested(4)) << "gone before it was taken";
}

TEST(Ticks, CountEighteenPointTwoASecondAndChainThroughOneC) {
    Board pc;
    Machine& m = pc.machine;
    const uint32_t start = m.raw32(bda::kTicks);
    int hookCalls = 0;
    VectorHook hook;
    hook = m.hookVector(0x1C, [&](Machine& mm, Regs& r) {
        ++hookCalls;
        mm.callFar(hook.previous(), r);
    });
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

// ------------------------------------------------------------ hooks ----

// A handler that marks the registers: which one ran, and how often.
InterruptHandler marker(uint16_t mark, int& calls) {
    return [mark, &calls](Machine&, Regs& r) {
        ++calls;
        r.bx = mark;
    };
}

TEST(VectorHooks, AHookThatGoesPutsTheOldVectorBackAndItsHandlerIsGone) {
    Board pc;
    Machine& m = pc.machine;
    int oldCalls = 0, hookCalls = 0;
    const FarPtr old = m.registerHandler(marker(0x0A, oldCalls));
    m.setVector(0x60, old);
    FarPtr address;
    {
        const VectorHook hook = m.hookVector(0x60, marker(0x0B, hookCalls));
        address = hook.address();
        EXPECT_EQ(hook.vector(), 0x60);
        EXPECT_EQ(m.getVector(0x60), address);
        EXPECT_EQ(hook.previous(), old);
        Regs r;
        m.interrupt(0x60, r);
        EXPECT_EQ(r.bx, 0x0B);
    }
    EXPECT_EQ(m.getVector(0x60), old);
    EXPECT_FALSE(m.hasHandler(address));
    // Whoever kept the far address and calls it gets a plain return.
    Regs r;
    r.ax = 0x1111;
    m.callFar(address, r);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(r.ax, 0x1111);
    EXPECT_EQ(r.bx, 0);
    m.interrupt(0x60, r);
    EXPECT_EQ(r.bx, 0x0A);
    EXPECT_EQ(oldCalls, 1);
}

TEST(VectorHooks, MovedTokensKeepTheirHookAndAnAssignedOneRemovesWhatItHeld) {
    Board pc;
    Machine& m = pc.machine;
    int calls = 0;
    const FarPtr original60 = m.getVector(0x60), original61 = m.getVector(0x61);
    VectorHook a = m.hookVector(0x60, marker(1, calls));
    const FarPtr hookA = a.address();
    VectorHook moved(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.address(), FarPtr{});
    a.reset();  // an empty token owns nothing
    EXPECT_EQ(m.getVector(0x60), hookA);
    EXPECT_TRUE(m.hasHandler(hookA));
    EXPECT_EQ(moved.previous(), original60);

    VectorHook b = m.hookVector(0x61, marker(2, calls));
    const FarPtr hookB = b.address();
    b = std::move(moved);
    EXPECT_EQ(m.getVector(0x61), original61);
    EXPECT_FALSE(m.hasHandler(hookB));
    EXPECT_EQ(m.getVector(0x60), hookA);
    b.reset();
    EXPECT_EQ(m.getVector(0x60), original60);
    EXPECT_FALSE(m.hasHandler(hookA));

    HandlerToken t = m.addHandler(marker(3, calls));
    const FarPtr handler = t.address();
    HandlerToken u;
    u = std::move(t);
    EXPECT_TRUE(m.hasHandler(handler));
    u = HandlerToken{};
    EXPECT_FALSE(m.hasHandler(handler));
}

// Three hooks on 1Ch, each chaining to what it replaced, removed in every
// order. Removed in reverse the chain comes back step by step; in any
// order the vector never points at a handler that is gone, the ticks keep
// running through it, and at the end the BIOS's vector is back.
class HookRemovalOrder : public ::testing::TestWithParam<std::array<int, 3>> {};

TEST_P(HookRemovalOrder, NeverLeavesAVectorOnAGoneHandler) {
    Board pc;
    Machine& m = pc.machine;
    const FarPtr bios = m.getVector(0x1C);
    std::array<VectorHook, 3> hooks;
    std::string order;
    for (int i = 0; i < 3; ++i) {
        hooks[std::size_t(i)] = m.hookVector(0x1C, [&order, &hooks, i](Machine& mm, Regs& r) {
            order.push_back(char('a' + i));
            mm.callFar(hooks[std::size_t(i)].previous(), r);
        });
    }
    pc.scriptedClock()->advanceBy(kTick);
    m.edge();
    EXPECT_EQ(order, "cba");
    const std::array<int, 3> removal = GetParam();
    const bool reverse = removal == std::array<int, 3>{2, 1, 0};
    for (std::size_t step = 0; step < 3; ++step) {
        hooks[std::size_t(removal[step])].reset();
        const FarPtr now = m.getVector(0x1C);
        EXPECT_TRUE(m.hasHandler(now)) << "after removing " << removal[step];
        if (reverse) {
            EXPECT_EQ(now, step < 2 ? hooks[1 - step].address() : bios);
        }
        order.clear();
        const uint32_t ticks = m.raw32(bda::kTicks);
        pc.scriptedClock()->advanceBy(kTick);
        m.edge();
        EXPECT_EQ(m.raw32(bda::kTicks), ticks + 1);
        for (std::size_t gone = 0; gone <= step; ++gone) {
            EXPECT_EQ(order.find(char('a' + removal[gone])), std::string::npos) << order;
        }
    }
    EXPECT_EQ(m.getVector(0x1C), bios);
}

INSTANTIATE_TEST_SUITE_P(AllOrders, HookRemovalOrder,
                         ::testing::Values(std::array<int, 3>{2, 1, 0}, std::array<int, 3>{0, 1, 2},
                                           std::array<int, 3>{1, 0, 2}, std::array<int, 3>{1, 2, 0},
                                           std::array<int, 3>{0, 2, 1}, std::array<int, 3>{2, 0, 1}),
                         [](const ::testing::TestParamInfo<std::array<int, 3>>& p) {
                             std::string name = "remove";
                             for (int i : p.param) name += char('A' + i);
                             return name;
                         });

TEST(VectorHooks, AHandlerGivenByFarPointerLeavesAPlainReturnWhenItGoes) {
    Board pc;
    Machine& m = pc.machine;
    int calls = 0;
    HandlerToken program = m.addHandler(marker(7, calls));
    const FarPtr address = program.address();
    m.setVector(0x24, address);  // as INT 21h 25h does
    m.setVector(0x62, address);
    int foundCalls = 0;
    const FarPtr found = m.registerHandler(marker(12, foundCalls));
    m.setVector(0x63, found);
    VectorHook over = m.hookVector(0x63, marker(8, calls));
    m.setVector(0x63, address);  // someone set 63h again over the hook
    program.reset();
    EXPECT_EQ(m.getVector(0x24), m.plainReturn());
    EXPECT_EQ(m.getVector(0x62), m.plainReturn());
    EXPECT_EQ(m.getVector(0x63), m.plainReturn());
    // A program that saved the address and puts it back restores what
    // took its place.
    m.setVector(0x24, address);
    EXPECT_EQ(m.getVector(0x24), m.plainReturn());
    // A hook set over a handler that went chains to the plain return.
    m.setVector(0x65, m.registerHandler(marker(9, calls)));
    HandlerToken below = m.addHandler(marker(10, calls));
    m.setVector(0x65, below.address());
    VectorHook above = m.hookVector(0x65, marker(11, calls));
    below.reset();
    EXPECT_EQ(above.previous(), m.plainReturn());
    EXPECT_EQ(m.getVector(0x65), above.address());
    above.reset();
    EXPECT_EQ(m.getVector(0x65), m.plainReturn());
    Regs r;
    for (int v : {0x24, 0x62, 0x63, 0x65}) m.interrupt(uint8_t(v), r);
    EXPECT_EQ(calls, 0);
    // The hook cut off on 63h puts back what it found when it goes.
    over.reset();
    EXPECT_EQ(m.getVector(0x63), found);
}

TEST(VectorHooks, AHandlerMayRemoveItsOwnHookWhileItRuns) {
    Board pc;
    Machine& m = pc.machine;
    const FarPtr old = m.getVector(0x60);
    // The callable owns a copy of a large state; it is destroyed with the
    // hook while it still runs.
    auto state = std::make_shared<std::vector<int>>(1000, 5);
    VectorHook hook;
    int seen = 0;
    hook = m.hookVector(0x60, [&hook, &seen, state](Machine&, Regs&) {
        hook.reset();
        seen = (*state)[999];
    });
    state.reset();
    Regs r;
    m.interrupt(0x60, r);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(m.getVector(0x60), old);
}

TEST(VectorHooks, TokensThatOutliveTheirMachineDoNothing) {
    auto pc = std::make_unique<Board>();
    int calls = 0;
    VectorHook hook = pc->machine.hookVector(0x60, marker(1, calls));
    HandlerToken handler = pc->machine.addHandler(marker(2, calls));
    pc.reset();
    EXPECT_EQ(hook.previous(), FarPtr{});
    hook.reset();
    handler.reset();
    EXPECT_FALSE(hook);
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

TEST(Idle, ALateEdgeRunsTicksAndEventsInTheirOrderWithInterruptsAfterEach) {
    Board pc;
    Machine& m = pc.machine;
    std::string order;
    VectorHook tick;
    tick = m.hookVector(0x1C, [&](Machine& mm, Regs& r) {
        order += 't';
        mm.callFar(tick.previous(), r);
    });
    const VectorHook device = m.hookVector(0x0C, [&](Machine& mm, Regs&) {
        order += 'i';
        mm.out(0x20, 0x20);
    });
    m.out(0x21, 0xA8);
    const uint64_t at = Machine::tickTimeUs(m.ticksRaised() + 1);
    auto raising = [&](Machine& mm) {
        order += 'e';
        mm.pic().raise(4);
    };
    m.schedule(at + 50, [&](Machine&) { order += 'E'; });
    m.schedule(at - 100, raising);
    m.schedule(at - 50, raising);
    pc.scriptedClock()->advanceTo(at + 100);  // one edge for all of it
    m.edge();
    EXPECT_EQ(order, "eieitE");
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

// A program busy in a loop that looks at the keyboard between its work (a
// live display waiting for Esc) never waits quietly; a scripted run with
// nothing more to type still ends, a second of machine time after the last
// key, but not while a key waits in the BIOS ring or was just taken.
TEST(Idle, ABusyLoopThatLooksAtTheKeyboardEndsAScriptedRunASecondAfterTheLastKey) {
    Board pc;
    Machine& m = pc.machine;
    m.setRaw16(bda::kKeyHead, bda::kRingStart);
    m.setRaw16(bda::kKeyTail, bda::kRingStart);
    auto busyLoop = [&](uint64_t untilUs) {
        try {
            while (m.nowUs() < untilUs) {
                m.news();  // the work changes something every pass
                pc.scriptedClock()->advanceBy(50000);
                m.poll(PollKind::Input);
            }
        } catch (const MachineHalt& h) {
            EXPECT_EQ(h.reason, HaltReason::ScriptDone);
            return m.nowUs();
        }
        return uint64_t(0);
    };
    m.inputNews();  // the last key of the script
    const uint64_t key = m.nowUs();
    const uint64_t ended = busyLoop(key + 10'000'000);
    EXPECT_GE(ended, key + 1'000'000);
    EXPECT_LE(ended, key + 1'050'000);

    // A key that waits in the ring holds the run until the program has
    // taken it, and a second after that.
    m.setRaw16(bda::kKeyTail, uint16_t(bda::kRingStart + 2));
    EXPECT_EQ(busyLoop(m.nowUs() + 5'000'000), 0u);
    m.setRaw16(bda::kKeyHead, uint16_t(bda::kRingStart + 2));
    const uint64_t taken = m.nowUs();
    const uint64_t after = busyLoop(taken + 10'000'000);
    EXPECT_GE(after, taken + 950'000);
    EXPECT_LE(after, taken + 1'050'000);
}

}  // namespace
}  // namespace platform
