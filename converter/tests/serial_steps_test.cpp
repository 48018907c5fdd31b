// The serial branches' shared steps against a scripted instrument on COM1.
#include <gtest/gtest.h>

#include <algorithm>

#include "converter/serial/serial_transfer.hpp"
#include "converter/serial_steps.hpp"
#include "converter/tests/converter_bench.hpp"
#include "converter/tests/port_log.hpp"
#include "platform/devices/instrument_model.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace converter {
namespace {

using testing::ConverterBench;
using testing::PortLogLines;

// Runs the shared serial steps on a simulated PC whose COM1 is wired to a scripted instrument, so
// that each test sees both ends of the line. A test fills the call record k, opens the port, lets
// the instrument send, waits some ticks for the characters to arrive and then receives. Results
// come back through k (status text, value) and through the bench state (reply text, reply
// character, open-port table). The current plane is 2, which is why the tests look at
// OpenPortTable[2], and the device type 42 is the mark an open leaves there.
class SerialSteps : public ::testing::Test {
protected:
    explicit SerialSteps(int serialPorts = 4) : b(config(serialPorts)) {
        if (b.pc.hasCom(1)) b.pc.com(1).connect(&instrument);
        k.Port = 1;
        k.DeviceType = 42;
        b.planes.Limits.CurrentPlane = 2;
    }
    // Members are destroyed in reverse order, the instrument before the bench, so the port has to
    // let go of its pointer here while both still exist.
    ~SerialSteps() override {
        if (b.pc.hasCom(1)) b.pc.com(1).connect(nullptr);
    }
    // Static because the constructor calls it to build b, before any member exists.
    static platform::PcConfig config(int serialPorts) {
        platform::PcConfig c = ConverterBench::benchConfig();
        c.serialPorts = serialPorts;
        return c;
    }
    // Must stay declared ahead of the instrument, whose initialiser takes this bench's machine.
    ConverterBench b;
    platform::ScriptedInstrument instrument{b.machine(), platform::InstrumentScript{}};
    ConverterBench::Call k;
    // The call works on k itself: a test may change k after making the call, and reads the results
    // from k.
    ConverterCall call() { return b.callOf(k); }
    void waitTicks(int16_t n) { toolkit::machine::WaitTicks(b.tk.Low, n); }
};

TEST_F(SerialSteps, OpenLowersTheModemLinesFirstThenPulsesDtrAndRts) {
    b.machine().setPortLogging(true);
    ConverterCall c = call();
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    EXPECT_EQ(k.StatusText, "");
    EXPECT_EQ(b.state.OpenPortTable[2], 42);
    EXPECT_EQ(b.state.OpenPortTable[1], 0);
    const auto uart = PortLogLines(b.machine(), {{0x3F8, 0x3FF}});
    ASSERT_FALSE(uart.empty());
    // 3FC is COM1's modem control register (base 3F8 + 4); writing 0 drops DTR and RTS together.
    EXPECT_EQ(uart.front(), "OUT 03FC 00");
    // After the open: DTR off, on; RTS off, on, two ticks apart.
    std::vector<platform::LineEvent> lines;
    for (const platform::LineEvent& e : instrument.log())
        if (e.kind != platform::LineEvent::Kind::Byte) lines.push_back(e);
    ASSERT_GE(lines.size(), 4u);
    // Only the last four changes are compared, since the open itself may move the lines before the
    // pulses.
    const auto tail = std::vector<platform::LineEvent>(lines.end() - 4, lines.end());
    using K = platform::LineEvent::Kind;
    EXPECT_EQ(tail[0].kind, K::Dtr);
    EXPECT_EQ(tail[0].value, 0);
    EXPECT_EQ(tail[1].kind, K::Dtr);
    EXPECT_EQ(tail[1].value, 1);
    EXPECT_EQ(tail[2].kind, K::Rts);
    EXPECT_EQ(tail[2].value, 0);
    EXPECT_EQ(tail[3].kind, K::Rts);
    EXPECT_EQ(tail[3].value, 1);
    // A PC timer tick lasts about 55 ms, so a two-tick wait begun late in a tick still exceeds
    // 50000 us.
    EXPECT_GT(tail[1].atUs - tail[0].atUs, 50000u);
    EXPECT_GT(tail[3].atUs - tail[2].atUs, 50000u);
    // A second opening closes the open port and opens it again.
    b.state.OpenPortTable[2] = 0;
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    EXPECT_EQ(b.state.OpenPortTable[2], 42);
}

TEST_F(SerialSteps, OpenGivesTheProfilesLineSettings) {
    // The 7 comes back as the data bits and the 2s as two stop bits and even parity; the baud rate
    // is taken from the call, not from the profile.
    b.state.Reply.Profile = SerialInstrumentProfile{2, 2, 7, "M\r", 5, 4};
    k.BaudRate = 1200;
    ConverterCall c = call();
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    const platform::LineSettings s = b.pc.com(1).lineSettings();
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_EQ(s.parity, platform::UartParity::Even);
    EXPECT_EQ(s.baud, 1200u);
}

// The BIOS table starts at 400h with one word a port, so port 5 would index 400h + 2 * 4 = 408h.
TEST_F(SerialSteps, PortFiveLeavesThePrinterPortAlone) {
    // The word behind COM4's in the BIOS table is LPT1's base.
    b.machine().write16(0x408, 0x378);
    b.machine().setPortLogging(true);
    k.Port = 5;
    ConverterCall c = call();
    OpenInstrumentPort(c);
    EXPECT_EQ(PortLogLines(b.machine(), {{0x378, 0x37F}}), std::vector<std::string>{});
}

TEST_F(SerialSteps, ReceiveReplyKeepsTheTextUntilMoreThanTheMinimumWaits) {
    b.state.Reply.Profile.MinimumReplyLength = 3;
    ConverterCall c = call();
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    b.state.Reply.ReplyText = "old";
    instrument.send("123");
    waitTicks(3);
    ASSERT_EQ(ReceiveReply(c), SerialStep::Continue);
    EXPECT_EQ(b.state.Reply.ReplyText, "old");  // three waiting: not more than the minimum
    instrument.send("4");
    waitTicks(3);
    ASSERT_EQ(ReceiveReply(c), SerialStep::Continue);
    EXPECT_EQ(b.state.Reply.ReplyText, "1234");  // replaced, not appended
    // Five waiting exceeds the minimum of 3; an appending receive would give "123456789".
    instrument.send("56789");
    waitTicks(3);
    ASSERT_EQ(ReceiveReply(c), SerialStep::Continue);
    EXPECT_EQ(b.state.Reply.ReplyText, "56789");
    EXPECT_EQ(k.StatusText, "");
}

TEST_F(SerialSteps, ReceiveCharTakesOneCharacterOrNone) {
    ConverterCall c = call();
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    b.state.Reply.ReplyChar = "z";
    ASSERT_EQ(ReceiveChar(c), SerialStep::Continue);
    // With nothing waiting the old "z" is cleared, unlike ReceiveReply, which keeps its old text.
    EXPECT_EQ(b.state.Reply.ReplyChar, "");
    instrument.send("AB");
    waitTicks(3);
    ASSERT_EQ(ReceiveChar(c), SerialStep::Continue);
    EXPECT_EQ(b.state.Reply.ReplyChar, "A");
    ASSERT_EQ(ReceiveChar(c), SerialStep::Continue);
    EXPECT_EQ(b.state.Reply.ReplyChar, "B");
}

TEST_F(SerialSteps, StepsOnAClosedPortAbort) {
    // Marked open by hand, with no real open, so that the clearing by the failed step shows.
    b.state.OpenPortTable[2] = 42;
    ConverterCall c = call();
    EXPECT_EQ(ReceiveReply(c), SerialStep::Aborted);
    EXPECT_EQ(k.StatusText, "Wandl-Fehler");
    EXPECT_EQ(b.state.OpenPortTable[2], 0);
    k.StatusText = "Timeout";
    EXPECT_EQ(ReceiveChar(c), SerialStep::Aborted);
    EXPECT_EQ(k.StatusText, "Timeout");  // a text already there stays
}

TEST_F(SerialSteps, AbortClosesTheOpenPort) {
    ConverterCall c = call();
    ASSERT_EQ(OpenInstrumentPort(c), SerialStep::Continue);
    EXPECT_EQ(AbortInstrument(c), SerialStep::Aborted);
    EXPECT_EQ(k.StatusText, "Wandl-Fehler");
    // An abort sets the value to -1, whereas a failed open leaves it untouched.
    EXPECT_EQ(k.Value, -1.0f);
    EXPECT_EQ(b.state.OpenPortTable[2], 0);
    int16_t count = 0, status = 0;
    // Asks the serial layer itself, as a cleared table entry alone would not prove the port
    // closed.
    serial::SerialRxCount(b.serial, 1, count, status);
    EXPECT_EQ(status, serial::kPortNotOpen);
}

class SerialStepsWithoutUart : public SerialSteps {
protected:
    // One serial port only: COM1 exists and COM2 does not.
    SerialStepsWithoutUart() : SerialSteps(1) {}
};

TEST_F(SerialStepsWithoutUart, OpenFailsWithWandlFehler) {
    b.machine().setPortLogging(true);
    k.Port = 2;
    k.Value = 7.5f;
    b.state.OpenPortTable[2] = 42;
    ConverterCall c = call();
    EXPECT_EQ(OpenInstrumentPort(c), SerialStep::Aborted);
    EXPECT_EQ(k.StatusText, "Wandl-Fehler");
    EXPECT_EQ(k.Value, 7.5f);
    EXPECT_EQ(b.state.OpenPortTable[2], 0);
    // The BIOS table has no COM2: no modem control write before the open.
    const auto log = PortLogLines(b.machine(), {{0x2F8, 0x2FF}});
    // Just the write of 0 to 2FC (2F8 + 4) is ruled out; other accesses in COM2's range are
    // allowed.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l == "OUT 02FC 00"; }));
}

}  // namespace
}  // namespace converter
