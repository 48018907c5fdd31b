// The display instruments read digit by digit: the two BCD displays and
// the three-digit multiplexed displays with their two readers, each
// against its display model on the scripted clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "converter/display_readers.hpp"
#include "converter/tests/converter_bench.hpp"
#include "converter/tests/port_log.hpp"
#include "platform/devices/display_devices.hpp"
#include "platform/pc/bda.hpp"

namespace converter {
namespace {

using platform::FourAndHalfDigitDisplay;
using platform::SignedFiveDigitDisplay;
using platform::ThreeDigitMultiplexedDisplay;
using testing::ConverterBench;
using testing::Reading;

// The ports are signed because the readings take them as int16_t. The display models and the log
// filters take uint16_t, hence the casts at their calls.
constexpr int16_t kLpt1 = 0x378;
constexpr int16_t kLpt3 = 0x3BC;
constexpr uint64_t kFiveSecondsUs = 5000000;
// One PC timer tick in microseconds: 65536 counts at 1193182 Hz last about 54.925 ms. The time
// limits below are given in ticks of this length.
constexpr uint64_t kTickUs = 54925;

// ---- the 4 1/2-digit display ---------------------------------------------------------

class FourAndHalfDigits : public ::testing::Test {
protected:
    ConverterBench b;
    // Must stay after the bench: the display is built on its machine, and members are destroyed in
    // reverse order, so it goes while the machine is still there.
    FourAndHalfDigitDisplay display{b.machine(), uint16_t(kLpt1)};
    Reading read() { return b.read(7, 1, kLpt1); }
};

// The leading half digit can only be 0 or 1, so 0 and 19999 are the two ends of the range and
// 14321 has the half digit set. The golden log covers the one reading made while logging is on.
TEST_F(FourAndHalfDigits, ReadsTheFiveStrobesWithTheHalfDigit) {
    display.show(14321);
    b.machine().setPortLogging(true);
    const Reading r = read();
    EXPECT_EQ(r.Value, 14321.0f);
    EXPECT_EQ(r.StatusText, "");
    // 30 ms is less than one timer tick, so a reader that slept until the next tick between
    // strobes would fail here.
    EXPECT_LT(r.MachineUs, 30000u);
    EXPECT_TRUE(testing::PortLogMatches(b.machine(), testing::PrinterPortOf(uint16_t(kLpt1)), "type7-14321.ports"));
    b.machine().setPortLogging(false);
    display.show(0);
    EXPECT_EQ(read().Value, 0.0f);
    display.show(19999);
    EXPECT_EQ(read().Value, 19999.0f);
}

// Stuck on strobe 1, digit 2 waits while the previous digit's strobe
// holds: the 5-s limit runs there too.
TEST_F(FourAndHalfDigits, AStuckOrDarkDisplayGivesErrorAfterFiveSeconds) {
    struct Case {
        const char* name;
        int stuckOn;  // 0: switched off
    };
    for (const Case c : {Case{"stuck on strobe 1", 1}, Case{"stuck on strobe 4", 4}, Case{"off", 0}}) {
        display.show(12345);
        if (c.stuckOn) {
            display.stickOnStrobe(c.stuckOn);
        } else {
            display.switchOff();
        }
        // The 77 is the value held before the reading. Getting 0 back shows that the failure
        // overwrote it, which a starting value of 0 could not show.
        const Reading r = b.read(7, 1, kLpt1, 77.0f);
        EXPECT_EQ(r.StatusText, "ERROR") << c.name;
        EXPECT_EQ(r.Value, 0.0f) << c.name;
        // The window runs from 4945075 to 5109850 µs, one tick below the limit and two above,
        // which leaves room for a time-out counted on a clock that moves in ticks.
        EXPECT_GE(r.MachineUs, kFiveSecondsUs - kTickUs) << c.name;
        EXPECT_LT(r.MachineUs, kFiveSecondsUs + 2 * kTickUs) << c.name;
    }
}

TEST(FourAndHalfDigitsAbsent, APortWithNothingOnItGivesErrorAfterFiveSeconds) {
    ConverterBench b;
    const Reading r = b.read(7, 1, 0x278);
    EXPECT_EQ(r.StatusText, "ERROR");
    EXPECT_EQ(r.Value, 0.0f);
    EXPECT_LT(r.MachineUs, kFiveSecondsUs + 2 * kTickUs);
}

// ---- the 5-digit display with sign --------------------------------------------------------

class SignedFiveDigits : public ::testing::Test {
protected:
    ConverterBench b;
    SignedFiveDigitDisplay display{b.machine()};
    // The plane's port is not used: the display sits at 300h.
    Reading read(float before = -1.0f) { return b.read(8, 1, kLpt1, before); }
};

TEST_F(SignedFiveDigits, ReadsTheDigitsAndTheSign) {
    display.show(-12345);
    b.machine().setPortLogging(true);
    EXPECT_EQ(read().Value, -12345.0f);
    EXPECT_TRUE(testing::PortLogMatches(b.machine(), {{0x300, 0x303}}, "type8-minus12345.ports"));
    b.machine().setPortLogging(false);
    // -7 has leading zeros and a sign, and 29999 is the largest value whose leading digit is still
    // accepted, since one above 2 is read again.
    for (int v : {12345, -12345, 0, -7, 29999}) {
        display.show(v);
        const Reading r = read();
        EXPECT_EQ(r.Value, float(v));
        EXPECT_EQ(r.StatusText, "");
        EXPECT_LT(r.MachineUs, 30000u);
    }
}

TEST_F(SignedFiveDigits, ALeadingDigitAboveTwoIsReadAgain) {
    // The first cycle shows a leading 3, the next ones 12345.
    SignedFiveDigitDisplay::Frame three = SignedFiveDigitDisplay::Shows(11111);
    // The frame is made from 11111 and then changed by hand to 3,1,1,1,1. Were it accepted, the
    // reading would be 31111 rather than 12345.
    three.Digits[0] = 3;
    display.showFrames({three, SignedFiveDigitDisplay::Shows(12345)});
    const Reading r = read();
    EXPECT_EQ(r.Value, 12345.0f);
    EXPECT_EQ(r.StatusText, "");
    // A leading digit that stays above 2 ends in the time-out.
    display.showFrames({three});
    const Reading stays = read();
    EXPECT_EQ(stays.StatusText, "Timeout");
    EXPECT_LT(stays.MachineUs, kFiveSecondsUs + 2 * kTickUs);
}

TEST_F(SignedFiveDigits, ATimeOutKeepsThePreviousReadingsDigitsNotReadSince) {
    display.show(-12345);
    // An ASSERT, because the rest of the test rests on this reading: its digits 2 to 5 are what
    // the time-out below must still hold.
    ASSERT_EQ(read().Value, -12345.0f);
    // Now only strobe 1 comes, with a 2 and a plus sign: digit 1 and the
    // sign are new, digits 2-5 those of the reading before.
    display.show(29876);
    display.stickOnStrobe(1);
    const Reading r = read();
    EXPECT_EQ(r.StatusText, "Timeout");
    // Digit 1 is the new 2 from 29876, digits 2 to 5 are the old 2, 3, 4, 5, and the new plus
    // replaces the old minus: 22345.
    EXPECT_EQ(r.Value, 22345.0f);
    EXPECT_GE(r.MachineUs, kFiveSecondsUs - kTickUs);
    EXPECT_LT(r.MachineUs, kFiveSecondsUs + 2 * kTickUs);
    display.switchOff();
    EXPECT_EQ(read().StatusText, "Timeout");
}

// ---- the three-digit displays -------------------------------------------------------------

using Frame = ThreeDigitMultiplexedDisplay::Frame;
using Codes = ThreeDigitMultiplexedDisplay::SelectCodes;

class ThreeDigits : public ::testing::Test {
protected:
    ConverterBench b;
    ThreeDigitMultiplexedDisplay display{b.machine(), uint16_t(kLpt1), Codes::TwoLine};
    // Calls the reader directly and returns its raw number, before a device type turns the special
    // codes from 32762 up into a value and a status text. The port goes in through a variable of
    // its own, not the constant.
    int16_t readRaw() {
        int16_t port = kLpt1, raw = 0;
        ReadMultiplexedDisplay(b.tk.Low, port, raw);
        return raw;
    }
};

TEST_F(ThreeDigits, ReadsTheDisplayAndMapsItsCodes) {
    struct Case {
        Frame frame;
        int16_t raw;
        float value;     // of device type 5
        const char* status;
    };
    // A digit of 10 stands for underflow and 11 for overflow. The status has to be checked along
    // with the value: a true 999 and an overflow both give 999.0, and only the text tells them
    // apart.
    const std::vector<Case> cases{
        {ThreeDigitMultiplexedDisplay::Shows(123), 123, 123.0f, ""},
        {ThreeDigitMultiplexedDisplay::Shows(-45), -45, -45.0f, ""},
        {ThreeDigitMultiplexedDisplay::Shows(999), 999, 999.0f, ""},
        {Frame{{1, 10, 3}}, 32762, -99.0f, " Unterlauf  "},   // tens 10
        {Frame{{1, 2, 10}}, 32762, -99.0f, " Unterlauf  "},   // ones 10
        {Frame{{11, 2, 3}}, 32763, 999.0f, " Überlauf   "},   // hundreds 11
        {Frame{{1, 11, 3}}, 32763, 999.0f, " Überlauf   "},
    };
    for (const Case& c : cases) {
        display.showFrames({c.frame});
        EXPECT_EQ(readRaw(), c.raw) << c.raw;
        // The frames are set again so that the reading through the converter starts from the same
        // display state as the raw one before it.
        display.showFrames({c.frame});
        const Reading r = b.read(5, 1, kLpt1);
        EXPECT_EQ(r.Value, c.value) << c.raw;
        EXPECT_EQ(r.StatusText, c.status) << c.raw;
        // A running display is read within a few of its phases: the
        // reader wakes at each phase change, not at the next tick.
        EXPECT_LT(r.MachineUs, 30000u) << c.raw;
    }
}

TEST_F(ThreeDigits, ADarkDisplayGivesNoSignalWithinTwoTicks) {
    display.switchOff();
    const Reading r = b.read(5, 1, kLpt1, 5.0f);
    EXPECT_EQ(r.StatusText, " Kein Signal");
    EXPECT_EQ(r.Value, 0.0f);
    // Three ticks are 164775 µs, one tick more than the two of the wait, since a wait can begin
    // anywhere inside a running tick.
    EXPECT_LT(r.MachineUs, 3 * kTickUs);
    display.switchOff();
    EXPECT_EQ(readRaw(), 32766);  // missing on the hundreds, read first
}

TEST_F(ThreeDigits, TheMajorityOfAPhaseWinsOverAGlitch) {
    display.show(123);
    // Of 200 samples for the tens place 199 are 2 and one is 7. A reader that took a single sample
    // could return 173; counting the whole phase gives 123.
    std::vector<uint8_t> tens(200, 2);
    tens[100] = 7;
    display.scriptPlace(ThreeDigitMultiplexedDisplay::kTens, tens);
    EXPECT_EQ(readRaw(), 123);
}

// The tick byte jumping past the deadline (ticks delivered at once) ends
// the wait: the digit is missing, the reader does not wait for the byte
// to come round again.
TEST_F(ThreeDigits, ATickByteThatJumpsPastTheDeadlineEndsTheWait) {
    display.switchOff();
    auto& clock = *b.pc.scriptedClock();
    // One millisecond into the wait the clock moves on by three ticks at once, so the tick byte
    // passes over the deadline without ever being equal to it.
    b.machine().schedule(b.machine().nowUs() + 1000, [&clock](platform::Machine&) { clock.advanceBy(3 * kTickUs); });
    const uint64_t start = b.machine().nowUs();
    EXPECT_EQ(readRaw(), 32766);
    // A reader that waited for equality would need the byte to go round its 256 values, about 14
    // seconds. The limit of five ticks, 274625 µs, tells the two apart.
    EXPECT_LT(b.machine().nowUs() - start, 5 * kTickUs);
}

TEST_F(ThreeDigits, TheDisplayErrorIsTakenOffForTypesSixAndThirty) {
    struct Case {
        int shown;
        float value;
    };
    for (int16_t type : {int16_t(6), int16_t(30)}) {
        // The amount taken off depends on the reading: 65 at 950, 120 at 500, 5.18 at 101, and
        // nothing at 100, 0 or -45. The pair 100 and 101 pins the point where the correction
        // begins. At 999 it is 65 / 50 = 1.3, which leaves 997.7.
        for (const Case c : {Case{950, 885.0f}, Case{500, 380.0f}, Case{100, 100.0f}, Case{101, 95.82f},
                             Case{-45, -45.0f}, Case{0, 0.0f}, Case{999, 999.0f - 65.0f / 50.0f}}) {
            display.show(c.shown);
            const Reading r = b.read(type, 1, kLpt1);
            EXPECT_NEAR(r.Value, c.value, 0.001f) << type << " at " << c.shown;
            EXPECT_EQ(r.StatusText, "");
        }
        // Status codes pass uncorrected.
        display.showFrames({Frame{{1, 10, 3}}});
        // The check for the special codes must come before the correction, or the code 32762 would
        // be treated as a large reading and lose its status text.
        const Reading under = b.read(type, 1, kLpt1);
        EXPECT_EQ(under.Value, -99.0f);
        EXPECT_EQ(under.StatusText, " Unterlauf  ");
    }
}

TEST_F(ThreeDigits, TheLinesAreReleasedAndSettleBeforeTheReader) {
    display.show(123);
    b.machine().setPortLogging(true);
    b.read(5, 1, kLpt1);
    const auto& log = b.machine().portLog();
    std::vector<platform::PortAccess> ours;
    // Keeps the three registers of the printer port, 378h to 37Ah, so that accesses to other
    // ports, such as the interrupt controller's 20h, cannot shift the positions checked below.
    for (const platform::PortAccess& a : log)
        if (a.port >= kLpt1 && a.port <= kLpt1 + 2) ours.push_back(a);
    ASSERT_GE(ours.size(), 3u);
    EXPECT_EQ(testing::PortAccessLine(ours[0]), "OUT 0378 FF");
    EXPECT_EQ(testing::PortAccessLine(ours[1]), "OUT 0378 FF");
    // FFh is written twice, and at least 50 µs must lie between the writes so that the lines have
    // settled. From the third access on the reader may only read; another write would disturb the
    // display's lines.
    EXPECT_GE(ours[1].timeUs - ours[0].timeUs, 50u);
    for (std::size_t i = 2; i < ours.size(); ++i) EXPECT_FALSE(ours[i].isOut);
}

// A port the reader does not take is never touched: no release, no read.
TEST(ThreeDigitPorts, APortOutsideThePrinterTableGivesNoPortAndTouchesNothing) {
    struct Case {
        const char* name;
        int16_t port;
        bool clearLpt3;
    };
    // Port 0 together with a cleared third entry would match in a plain comparison with the table,
    // so an empty entry must never count as a port. In the last case the port equals the word
    // stored at the colour marker, which is not a printer entry either.
    for (const Case& c : {Case{"a serial port", 0x3F8, false}, Case{"port 0 beside an empty entry", 0, true},
                          Case{"a port near LPT3", 0x3BD, false},
                          Case{"the colour marker's word", 0x0202, false}}) {
        ConverterBench b;
        // The table holds one 16-bit word per port, so offset 4 is the third entry.
        if (c.clearLpt3) b.machine().setRaw16(platform::bda::kLptBase + 4, 0);
        b.machine().setRaw16(platform::bda::kColourMarker, 0x0202);
        b.machine().setPortLogging(true);
        for (int16_t type : {int16_t(5), int16_t(6), int16_t(30)}) {
            const Reading r = b.read(type, 1, c.port, 42.0f);
            EXPECT_EQ(r.Value, 0.0f) << c.name;
            EXPECT_EQ(r.StatusText, " Kein Port  ") << c.name;
        }
        int16_t port = c.port, raw = 0;
        ReadMultiplexedDisplay(b.tk.Low, port, raw);
        EXPECT_EQ(raw, 32767) << c.name;
        // Port 20h is left out because the interrupt controller is written there whenever a timer
        // interrupt ends, whatever the reader does. Any other access would mean that a refused
        // port was touched.
        std::vector<std::string> devicePorts;
        for (const platform::PortAccess& a : b.machine().portLog())
            if (a.port != 0x20) devicePorts.push_back(testing::PortAccessLine(a));
        EXPECT_EQ(devicePorts, std::vector<std::string>{}) << c.name;
    }
}

TEST(ThreeDigitPorts, EachOfTheFirstThreePrinterPortsIsTaken) {
    for (int16_t port : {int16_t(0x378), int16_t(0x278), int16_t(0x3BC)}) {
        ConverterBench b;
        ThreeDigitMultiplexedDisplay display(b.machine(), uint16_t(port), Codes::TwoLine);
        display.show(456);
        EXPECT_EQ(b.read(5, 1, port).Value, 456.0f) << port;
    }
}

// Equal counts for 3 and 8 in one phase: the larger nibble wins. Read by
// read: each read of the port takes the next byte of the script.
class ScriptedPort : public platform::PortDevice {
public:
    // Takes over one single port for its lifetime and gives it back in the destructor, so it must
    // be destroyed before the machine. The script needs at least one byte, because portIn works
    // with size() - 1.
    ScriptedPort(platform::Machine& m, uint16_t port, std::vector<uint8_t> bytes) : m_(m), port_(port), bytes_(bytes) {
        m.registerPorts(port, port, this, platform::PortCost::Device);
    }
    ~ScriptedPort() override { m_.unregisterPorts(port_, port_); }
    // Once the script has run out, its last byte is repeated. The index thus stays in range
    // however often the reader polls.
    uint8_t portIn(uint16_t) override { return bytes_[std::min(next_++, bytes_.size() - 1)]; }
    // Writes are dropped and do not move the script on, so releasing the lines before the reading
    // uses up none of its bytes.
    void portOut(uint16_t, uint8_t) override {}

private:
    platform::Machine& m_;
    uint16_t port_;
    std::vector<uint8_t> bytes_;
    std::size_t next_ = 0;
};

void Append(std::vector<uint8_t>& bytes, std::size_t n, uint8_t byte) { bytes.insert(bytes.end(), n, byte); }

TEST(ThreeDigitTie, EqualCountsGiveTheLargerNibble) {
    ConverterBench b;
    std::vector<uint8_t> bytes;
    // In each byte the high nibble tells the place, 3 for hundreds, 2 for ones and 1 for tens, and
    // the low nibble is the digit.
    Append(bytes, 3 + 20, 0x31);  // hundreds 1: three to synchronise, then the phase
    Append(bytes, 1, 0x00);       // between phases
    // These three only synchronise the reader and must not be counted. With them the 3 would have
    // 53 votes against 50 for the 8, and the result would be 123 instead of 128.
    Append(bytes, 3, 0x23);       // ones: synchronised on 3s
    Append(bytes, 50, 0x23);
    Append(bytes, 50, 0x28);
    Append(bytes, 1, 0x00);
    Append(bytes, 3 + 20, 0x12);  // tens 2
    Append(bytes, 1, 0x00);
    ScriptedPort device(b.machine(), uint16_t(kLpt1), bytes);
    int16_t port = kLpt1, raw = 0;
    ReadMultiplexedDisplay(b.tk.Low, port, raw);
    EXPECT_EQ(raw, 128);
}

// ---- the automatic reader ------------------------------------------------------------------

TEST(ThreeDigitAuto, ReadsTheLastPrinterPortNotTheColourMarker) {
    ConverterBench b;
    b.machine().setRaw16(platform::bda::kColourMarker, 0x0202);
    ThreeDigitMultiplexedDisplay lpt3(b.machine(), uint16_t(kLpt3), Codes::ThreeLine);
    lpt3.show(-7);
    b.machine().setPortLogging(true);
    // The plane's port is given as 378h although the display is on 3BCh. The loop below checks
    // that the automatic reader goes by the printer table and touches neither 378h nor the
    // marker's word used as a port.
    const Reading r = b.read(19, 1, kLpt1, 1.0f);
    EXPECT_EQ(r.Value, -7.0f);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_LT(r.MachineUs, 30000u);
    for (const platform::PortAccess& a : b.machine().portLog()) {
        EXPECT_NE(a.port, 0x0202);
        EXPECT_NE(a.port, kLpt1);
    }
    // The automatic reader's first access is the release of the lines.
    const auto log = testing::PortLogLines(b.machine(), testing::PrinterPortOf(uint16_t(kLpt3)));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "OUT 03BC FF");
}

TEST(ThreeDigitAuto, FallsBackToEarlierPortsAndFindsNoneInAnEmptyTable) {
    ConverterBench b;
    b.machine().setRaw16(platform::bda::kColourMarker, 0x0404);
    // With the third entry empty the search has to step back to the second, 278h, where the
    // display is.
    b.machine().setRaw16(platform::bda::kLptBase + 4, 0);
    ThreeDigitMultiplexedDisplay lpt2(b.machine(), 0x278, Codes::ThreeLine);
    lpt2.showFrames({ThreeDigitMultiplexedDisplay::Overflow()});
    const Reading over = b.read(19, 1, 0);
    EXPECT_EQ(over.Value, 999.0f);
    EXPECT_EQ(over.StatusText, " Überlauf   ");
    // All three entries are now 0 while the marker still holds 0404h. The raw result 32767 means
    // no port, and only 20h may appear in the log, so the marker's word was not tried in their
    // place.
    for (uint32_t entry = 0; entry < 3; ++entry) b.machine().setRaw16(platform::bda::kLptBase + 2 * entry, 0);
    b.machine().setPortLogging(true);
    int16_t raw = 0;
    ReadMultiplexedDisplayAuto(b.tk.Low, raw);
    EXPECT_EQ(raw, 32767);
    for (const platform::PortAccess& a : b.machine().portLog()) EXPECT_EQ(a.port, 0x20);
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// ---- the displays --device plugs in ----------------------------------------------------------

struct PluggedReading {
    const char* request;
    int16_t type;
    int16_t port;  // the plane's
    float value;
    const char* status;
};

TEST(DisplayDevices, EachSpecShowsItsValueToItsReading) {
    // Each request gets its own bench. The value column is what the reading gives, not always what
    // the display shows: 950 on type 6 comes back as 885 after the correction. 632 is 278h. Types
    // 19 and 8 have fixed addresses, so the plane's port does not matter to them.
    const std::vector<PluggedReading> cases{
        {"5@888=123", 5, 0x378, 123.0f, ""},
        {"5@378h=-45", 5, 0x378, -45.0f, ""},
        {"6@632=950", 6, 0x278, 885.0f, ""},
        {"30@3BCh=under", 30, 0x3BC, -99.0f, " Unterlauf  "},
        {"5@888=over", 5, 0x378, 999.0f, " Überlauf   "},
        {"5@888=off", 5, 0x378, 0.0f, " Kein Signal"},
        {"19=321", 19, 0, 321.0f, ""},
        {"7@888=14321", 7, 0x378, 14321.0f, ""},
        {"7@888=off", 7, 0x378, 0.0f, "ERROR"},
        {"8=-12345", 8, 0x378, -12345.0f, ""},
        {"8=off", 8, 0x378, 0.0f, "Timeout"},
    };
    for (const PluggedReading& c : cases) {
        testing::ConverterBench b;
        std::vector<ModelOwner> owners;
        std::string why;
        ASSERT_TRUE(AttachDeviceModels(b.pc, {c.request}, DisplayDeviceModels(), owners, why)) << c.request << ": " << why;
        const Reading r = b.read(c.type, 1, c.port);
        EXPECT_EQ(r.Value, c.value) << c.request;
        EXPECT_EQ(r.StatusText, c.status) << c.request;
    }
}

TEST(DisplayDevices, BadSpecsAreRefused) {
    // The values lie just outside what each display can show: -100 and 1000 for three places with
    // a sign, 20000 for 4 1/2 digits, 100000 for five. "12a" and "over9" begin well, so the whole
    // text has to be checked. 956 is 3BCh, written for a type that takes no port.
    for (const char* request : {"5=123", "19@956=1", "8@300h=1", "7=1", "5@888=1000", "5@888=-100", "5@888=12a",
                             "5@888=", "7@888=20000", "7@888=-1", "8=100000", "30@888=over9"}) {
        std::string why;
        EXPECT_FALSE(ParseDeviceRequest(request, DisplayDeviceModels(), why)) << request;
        EXPECT_FALSE(why.empty()) << request;
    }
    testing::ConverterBench b;
    std::vector<ModelOwner> owners;
    std::string why;
    EXPECT_FALSE(AttachDeviceModels(b.pc, {"5@888=1", "7@888=1"}, DisplayDeviceModels(), owners, why));
    EXPECT_TRUE(owners.empty());
    // Type 8 has one fixed address, so two of them collide even though neither spec names a port.
    EXPECT_FALSE(AttachDeviceModels(b.pc, {"8=1", "8=2"}, DisplayDeviceModels(), owners, why));
}

}  // namespace
}  // namespace converter
