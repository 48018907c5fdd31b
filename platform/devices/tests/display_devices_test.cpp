// The multiplexed instrument displays: what each drives in each phase, the
// frame list, the stuck and switched-off displays, and the one wake-up a
// display keeps while it is read.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/devices/display_devices.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

class DisplayTest : public ::testing::Test {
protected:
    Pc pc;
    Machine& m = pc.machine;
    // Moves the scripted clock to `us` after `origin`.
    void at(uint64_t origin, uint64_t us) { pc.scriptedClock()->advanceTo(origin + us); }
    // One data read in the middle of each of n phases of phaseUs.
    std::vector<uint8_t> phases(uint16_t port, uint64_t origin, uint64_t phaseUs, int n) {
        std::vector<uint8_t> got;
        for (int k = 0; k < n; ++k) {
            at(origin, uint64_t(k) * phaseUs + phaseUs / 2);
            got.push_back(m.in(port));
        }
        return got;
    }
};

TEST_F(DisplayTest, FourAndHalfDigitsDriveStrobeAndDigitInTurn) {
    FourAndHalfDigitDisplay d(m, 0x378);
    m.out(0x378, 0xFF);
    const uint64_t t0 = m.nowUs();
    d.show(14321);
    // Strobes 1, 2, 4, 8 on bits 7-4 with the digit; strobe 16 as bit 3
    // with the half digit on bit 0; then the cycle again.
    EXPECT_EQ(phases(0x378, t0, 1000, 6), (std::vector<uint8_t>{0x11, 0x22, 0x43, 0x84, 0x09, 0x11}));
    // The data lines read as the latch AND what the display drives.
    m.out(0x378, 0x0F);
    EXPECT_EQ(m.in(0x378), 0x01);
}

TEST_F(DisplayTest, FourAndHalfDigitsStuckOrSwitchedOff) {
    FourAndHalfDigitDisplay d(m, 0x278);
    m.out(0x278, 0xFF);
    d.show(10005);
    d.stickOnStrobe(5);
    const uint64_t t0 = m.nowUs();
    EXPECT_EQ(phases(0x278, t0, 1000, 5), std::vector<uint8_t>(5, 0x09));
    d.switchOff();
    EXPECT_EQ(m.in(0x278), 0x00);
    EXPECT_THROW(d.show(20000), std::invalid_argument);
    EXPECT_THROW(d.stickOnStrobe(6), std::invalid_argument);
}

TEST_F(DisplayTest, SignedFiveDigitsOnTheParallelInterface) {
    SignedFiveDigitDisplay d(m);
    d.show(-12345);
    const uint64_t t0 = m.nowUs();
    // Digit D(i) on A bits 4-7 (bit 4 most significant), strobe code on A
    // bits 3-0 followed by B bit 1; B bit 2 low: minus.
    std::vector<std::pair<uint8_t, uint8_t>> got;
    for (int k = 0; k < 5; ++k) {
        at(t0, uint64_t(k) * 1000 + 500);
        const uint8_t a = m.in(0x300);
        got.emplace_back(a, m.in(0x301));
    }
    const std::vector<std::pair<uint8_t, uint8_t>> want{
        {0x80, 0x02}, {0x41, 0x00}, {0xC2, 0x00}, {0x24, 0x00}, {0xA8, 0x00}};
    EXPECT_EQ(got, want);
    d.show(99999);
    EXPECT_EQ(m.in(0x301), 0x06);
    // Ports in output mode read their latches; a mode word clears them.
    m.out(0x303, 0x80);
    m.out(0x300, 0x5A);
    EXPECT_EQ(m.in(0x300), 0x5A);
    m.out(0x303, 0x9B);
    EXPECT_EQ(m.in(0x300), 0x90);  // D(1) = 9, strobe 1
    EXPECT_THROW(SignedFiveDigitDisplay{m}, std::runtime_error);
}

TEST_F(DisplayTest, ThreeDigitsWithBothSetsOfSelectCodes) {
    struct Case {
        ThreeDigitMultiplexedDisplay::SelectCodes codes;
        int value;
        std::vector<uint8_t> bytes;  // hundreds, tens, ones
    };
    using S = ThreeDigitMultiplexedDisplay::SelectCodes;
    const std::vector<Case> cases{
        {S::TwoLine, 123, {0x31, 0x12, 0x23}},
        {S::TwoLine, -45, {0x3A, 0x14, 0x25}},
        {S::ThreeLine, 907, {0x69, 0x50, 0x37}},
    };
    for (const Case& c : cases) {
        ThreeDigitMultiplexedDisplay d(m, 0x3BC, c.codes);
        m.out(0x3BC, 0xFF);
        d.show(c.value);
        const uint64_t t0 = m.nowUs();
        EXPECT_EQ(phases(0x3BC, t0, 2000, 3), c.bytes) << c.value;
    }
}

TEST_F(DisplayTest, FramesStepOncePerCycleAndTheLastRepeats) {
    using D = ThreeDigitMultiplexedDisplay;
    D d(m, 0x378, D::SelectCodes::TwoLine);
    m.out(0x378, 0xFF);
    d.showFrames({D::Shows(111), D::Overflow(), D::Shows(222)});
    const uint64_t t0 = m.nowUs();
    std::vector<uint8_t> hundreds;
    for (int cycle = 0; cycle < 4; ++cycle) {
        at(t0, uint64_t(cycle) * 6000 + 100);
        hundreds.push_back(m.in(0x378));
    }
    EXPECT_EQ(hundreds, (std::vector<uint8_t>{0x31, 0x3B, 0x32, 0x32}));
}

TEST_F(DisplayTest, AScriptedPlaceGivesItsNibblesReadByReadWithinItsPhase) {
    using D = ThreeDigitMultiplexedDisplay;
    D d(m, 0x378, D::SelectCodes::TwoLine);
    m.out(0x378, 0xFF);
    d.show(123);
    d.scriptPlace(D::kTens, {4, 7, 5});
    const uint64_t t0 = m.nowUs();
    at(t0, 2000);
    std::vector<uint8_t> got;
    for (int k = 0; k < 4; ++k) got.push_back(m.in(0x378));  // 10 µs a read
    EXPECT_EQ(got, (std::vector<uint8_t>{0x14, 0x17, 0x15, 0x15}));
    at(t0, 6000 + 2000);  // the next tens phase starts the script again
    EXPECT_EQ(m.in(0x378), 0x14);
    d.switchOff();
    EXPECT_EQ(m.in(0x378), 0x00);
}

TEST_F(DisplayTest, AReadArmsOneWakeUpAtTheNextPhaseChangeAndNothingElse) {
    using D = ThreeDigitMultiplexedDisplay;
    auto d = std::make_unique<D>(m, 0x378, D::SelectCodes::TwoLine);
    d->show(123);
    const uint64_t t0 = m.nowUs();
    // Nobody reads: a waiting machine sleeps to the next tick.
    m.waitForNews(PollKind::Time);
    EXPECT_EQ(m.nowUs(), Machine::tickTimeUs(m.ticksRaised()));
    const uint64_t t1 = m.nowUs();
    const uint64_t intoPhase = (t1 - t0) % D::kDigitUs;
    m.in(0x378);
    const uint64_t boundary = t1 + (D::kDigitUs - intoPhase);
    EXPECT_EQ(d->pendingWakeUp(), boundary);
    // Many reads keep that one wake-up; the waiting reader wakes there.
    for (int k = 0; k < 5; ++k) m.in(0x378);
    EXPECT_EQ(d->pendingWakeUp(), boundary);
    m.waitForNews(PollKind::Time);
    EXPECT_EQ(m.nowUs(), boundary);
    // Not read again: no wake-up; the machine sleeps to the next tick.
    EXPECT_EQ(d->pendingWakeUp(), 0u);
    m.waitForNews(PollKind::Time);
    EXPECT_EQ(m.nowUs(), Machine::tickTimeUs(m.ticksRaised()));
    // A display that goes takes its wake-up with it.
    m.in(0x378);
    d.reset();
    const uint64_t before = m.nowUs();
    m.waitForNews(PollKind::Time);
    EXPECT_EQ(m.nowUs(), Machine::tickTimeUs(m.ticksRaised()));
    EXPECT_GT(m.nowUs() - before, 0u);
}

}  // namespace
}  // namespace platform
