// Serial ports on host ttys: a pseudo-terminal pair carries the bytes and
// line settings (the speed exactly, also where no standard speed fits),
// the --com option connects a port, waits wake for a byte on the real
// clock, a long stream at 115 200 baud arrives whole, and the tty's error
// marks become LSR marks.
#include <gtest/gtest.h>

// The kernel's termios2, to read back arbitrary speeds.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/runner.hpp"
#include "platform/host/serial_backend.hpp"
#include "platform/host/tests/pty_pair.hpp"

namespace platform {
namespace {

// Connects emulated UARTs to real host ttys and checks both ends. The test plays the PC by reading
// and writing the port registers from 3F8h, and the far end by using the master of a
// pseudo-terminal whose slave HostSerialPort has opened. Bytes pass through the kernel, so the far
// end's data is there only after some host time, and the loops wait for status bits before they
// touch the data register. The mark decoder and the descriptor watcher are tested alone, without a
// UART.
const ProgramIdentity kIdentity{"SERIAL", "zavolek-tests", "serial test", "0"};

// ------------------------------------------------------- host tty line

using testing::PtyPair;

TEST(SerialHostTty, RoundTripThroughAPseudoTerminal) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    Pc pc;
    Machine& m = pc.machine;
    std::string error;
    // Opening also attaches the new port to the UART as its device, as the check after it shows.
    auto port = HostSerialPort::open(m, pc.com(1), pty.slave, error);
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(pc.com(1).device(), port.get());

    // 9600 baud, 7 data bits, even parity, two stop bits.
    m.out(0x3FB, 0x80);
    // With the top bit of 3FBh set, 3F8h and 3F9h hold the speed divisor instead of data: 115200 /
    // 12 = 9600.
    m.out(0x3F8, 12);
    m.out(0x3F9, 0);
    // 1Eh is 02h for 7 bits, 04h for two stop bits and 18h for even parity. Its clear top bit also
    // turns 3F8h back into the data register, without which the bytes below would change the
    // speed.
    m.out(0x3FB, 0x1E);
    m.out(0x3FC, 0x0B);
    EXPECT_EQ(port->hostBaud(), 9600u);
    termios2 t{};
    ASSERT_EQ(ioctl(port->hostFd(), TCGETS2, &t), 0);
    EXPECT_EQ(t.c_cflag & CBAUD, tcflag_t(B9600));
    EXPECT_TRUE(t.c_cflag & CSTOPB);  // (a pseudo-terminal keeps 8 bits and no parity)

    // PC to the far end, at the line rate.
    for (char c : std::string("AT\r")) {
        while ((m.in(0x3FD) & 0x20) == 0) m.waitForNews(PollKind::Device);
        // Written only once status bit 20h reports the holding register empty; an earlier write
        // would replace the byte still waiting there.
        m.out(0x3F8, uint8_t(c));
    }
    while ((m.in(0x3FD) & 0x40) == 0) m.waitForNews(PollKind::Device);
    // Status bit 40h, awaited just before, also covers the shift register, so the last byte has
    // left the UART by now.
    EXPECT_EQ(pty.readFromPc(3), "AT\r");

    // The far end answers; the bytes reach the receiver one by one.
    ASSERT_EQ(::write(pty.master, "OK", 2), 2);
    pollfd p{port->hostFd(), POLLIN, 0};
    // Waits in host time until the tty has something to read. The loop below counts passes, not
    // time, and could otherwise use up its 100 before the bytes are there.
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    std::string got;
    for (int guard = 0; guard < 100 && got.size() < 2; ++guard) {
        // Status bit 01h says a received byte is ready; reading the data register without it would
        // give no new byte.
        if (m.in(0x3FD) & 0x01)
            got += char(m.in(0x3F8));
        else
            m.waitForNews(PollKind::Device);
    }
    EXPECT_EQ(got, "OK");
}

// Sets the speed and leaves the line at 8 data bits, no parity, one stop bit. The divisor goes out
// low byte first, so 1047, or 0417h, is sent as 17h and 04h. The last write closes the divisor
// registers, so that 3F8h and 3F9h are the data and interrupt enable registers again.
void setDivisor(Machine& m, uint16_t divisor) {
    m.out(0x3FB, 0x83);
    m.out(0x3F8, uint8_t(divisor));
    m.out(0x3F9, uint8_t(divisor >> 8));
    m.out(0x3FB, 0x03);
}

struct SpeedCase {
    uint16_t divisor;
    // 115200 divided by the divisor, to the nearest whole number: 57 gives 2021.05, so 2021, and
    // 1047 gives 110.03, so the standard 110.
    unsigned baud;
    bool arbitrary;  // no standard speed within 1 %
};

// Found by googletest, which would otherwise print the raw bytes of the struct when a case fails.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "divisor " << c.divisor; }

class SerialHostSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SerialHostSpeed, IsTheDivisorsRateReadBackOnTheSlave) {
    const SpeedCase& c = GetParam();
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    Pc pc;
    std::string error;
    auto port = HostSerialPort::open(pc.machine, pc.com(1), pty.slave, error);
    ASSERT_TRUE(port) << error;
    setDivisor(pc.machine, c.divisor);
    EXPECT_EQ(port->hostBaud(), c.baud);
    // As another program on the host sees the line.
    const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios2 t{};
    ASSERT_EQ(ioctl(fd, TCGETS2, &t), 0);
    ::close(fd);
    EXPECT_EQ(t.c_ospeed, c.baud);
    EXPECT_EQ(t.c_ispeed, c.baud);
    // BOTHER marks a speed stored as a plain number. It may appear only where no standard speed
    // fits; 9600 and its like keep their own constant.
    EXPECT_EQ((t.c_cflag & CBAUD) == BOTHER, c.arbitrary);
}

INSTANTIATE_TEST_SUITE_P(Divisors, SerialHostSpeed,
                         ::testing::Values(SpeedCase{8, 14400, true}, SpeedCase{57, 2021, true},
                                           SpeedCase{7, 16457, true}, SpeedCase{12, 9600, false},
                                           SpeedCase{1, 115200, false}, SpeedCase{3, 38400, false},
                                           SpeedCase{1047, 110, false}),
                         [](const ::testing::TestParamInfo<SpeedCase>& p) {
                             // Test names may hold only letters and digits and must be unique,
                             // which the divisors are.
                             return "divisor" + std::to_string(p.param.divisor);
                         });

TEST(SerialHostTty, EightKilobytesOfEveryByteValueArriveWholeAtFullSpeedOnTheRealClock) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    Pc pc(PcConfig{.scriptedClock = false});
    Machine& m = pc.machine;
    std::string error;
    auto port = HostSerialPort::open(m, pc.com(1), pty.slave, error);
    ASSERT_TRUE(port) << error;
    setDivisor(m, 1);  // 115 200 baud, 8N1, no FIFO: 86.8 µs a byte
    // Served as an interrupt handler does: every byte, then EOI.
    std::vector<uint8_t> got;
    // IRQ 4 arrives at vector 0Ch, 8 + 4. The handler keeps reading while 3FAh gives 04h, received
    // data, as its cause.
    const VectorHook irq4 = m.hookVector(0x0C, [&got](Machine& mm, Regs&) {
        while ((mm.in(0x3FA) & 0x07) == 0x04) got.push_back(mm.in(0x3F8));
        // Tells the interrupt controller that the handler is done; without it no further IRQ 4
        // would be delivered.
        mm.out(0x20, 0x20);
    });
    // 3F9h is the interrupt enable register here because setDivisor closed the divisor registers;
    // 01h asks for an interrupt on each received byte.
    m.out(0x3F9, 0x01);
    // 0Bh raises DTR, RTS and OUT2; on a PC the UART's interrupt reaches the controller only with
    // OUT2 set.
    m.out(0x3FC, 0x0B);
    // Unmasks IRQ 4 by clearing bit 4 alone, and only after the handler is in place.
    m.out(0x21, uint8_t(m.in(0x21) & ~0x10));

    std::vector<uint8_t> sent(8192);
    // Counts through 0 to 255 and starts over, 32 times in 8192 bytes, so a lost or swapped byte
    // shifts the pattern.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = uint8_t(i);
    // A pseudo-terminal buffers only a limited amount, so a write may block until the PC side has
    // read some. From this thread it would stop the very loop that does the reading.
    std::thread farEnd([&] {
        for (size_t off = 0; off < sent.size();) {
            const ssize_t n = ::write(pty.master, sent.data() + off, std::min<size_t>(512, sent.size() - off));
            if (n > 0)
                off += size_t(n);
            else if (errno != EINTR)
                return;
        }
    });
    // At 86.8 µs a byte the stream needs about 0.7 s, so ten seconds are reached only if bytes are
    // missing.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < giveUp) m.waitForNews(PollKind::Device);
    farEnd.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "whole and in order";
    // Reading the line status clears its error marks. The handler and the loop above do not read
    // it, so an overrun from any point of the stream would still show.
    EXPECT_EQ(m.in(0x3FD) & lsr::kOverrun, 0) << "no byte was overwritten in the receiver";
}

// The tty's marks in its input (PARMRK), read as the UART's LSR marks.
struct MarkCase {
    const char* what;
    // Each inner list is what one read from the tty returned, so a mark can be cut anywhere
    // between two of them.
    std::vector<std::vector<uint8_t>> reads;
    // Decides what FFh 00h before a byte means: a parity error when parity is on, a framing error
    // when it is off.
    bool parity;
    std::vector<TtyByte> bytes;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }

class TtyMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TtyMarks, BecomeLineStatusMarks) {
    const MarkCase& c = GetParam();
    TtyInputDecoder decoder;
    std::vector<TtyByte> out;
    // One decoder takes all reads of a case, since it has to remember a mark that has only half
    // arrived.
    for (const std::vector<uint8_t>& r : c.reads) decoder.decode(r.data(), r.size(), c.parity, out);
    EXPECT_EQ(out, c.bytes) << c.what;
}

// A break holds the line down through the stop bit too, so the UART reports it as a zero byte with
// both marks.
constexpr uint8_t kBreakMark = lsr::kBreak | lsr::kFraming;

// In the last case the reads join up as 41h, then FFh 00h 42h for a framing error, FFh FFh for a
// plain FFh, and FFh 00h 00h for a break. The tests are named by index because the descriptions
// contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TtyMarks,
    ::testing::Values(MarkCase{"plain bytes", {{0x41, 0x00, 0x42}}, false, {{0x41, 0}, {0x00, 0}, {0x42, 0}}},
                      MarkCase{"a doubled FFh is one byte", {{0xFF, 0xFF, 0x41}}, false, {{0xFF, 0}, {0x41, 0}}},
                      MarkCase{"a break", {{0x41, 0xFF, 0x00, 0x00}}, false, {{0x41, 0}, {0x00, kBreakMark}}},
                      MarkCase{"a framing error", {{0xFF, 0x00, 0x41}}, false, {{0x41, lsr::kFraming}}},
                      MarkCase{"with parity on: a parity error", {{0xFF, 0x00, 0x41}}, true, {{0x41, lsr::kParity}}},
                      MarkCase{"marks cut between reads",
                               {{0x41, 0xFF}, {0x00}, {0x42, 0xFF}, {0xFF}, {0xFF}, {0x00, 0x00}},
                               false,
                               {{0x41, 0}, {0x42, lsr::kFraming}, {0xFF, 0}, {0x00, kBreakMark}}}),
    [](const ::testing::TestParamInfo<MarkCase>& p) { return "case" + std::to_string(p.index); });

TEST(SerialHostTty, AnUnusablePathIsRefusedWithItsName) {
    Pc pc;
    // The first path cannot be opened at all; the second opens but is not a tty. Both must leave
    // the UART without a device.
    for (const char* path : {"/nonexistent/ttyS9", "/dev/null"}) {
        std::string error;
        auto port = HostSerialPort::open(pc.machine, pc.com(2), path, error);
        EXPECT_FALSE(port) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(pc.com(2).device(), nullptr);
    }
}

TEST(SerialHostTty, ComOptionConnectsAPortAndGoesOnWithoutAMissingOne) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("uart_test_" + std::to_string(::getpid()));
    fs::create_directories(data);
    const std::string com1 = "1=" + pty.slave;
    const std::string dataArg = data.string();
    const char* argv[] = {"x", "--display", "headless", "--data", dataArg.c_str(), "--com", com1.c_str(),
                          "--com", "2=/nonexistent/ttyS9"};
    const ProgramBody body = [](Runtime& rt, const ProgramOptions&) {
        EXPECT_NE(rt.pc.com(1).device(), nullptr);
        EXPECT_EQ(rt.pc.com(2).device(), nullptr);
        rt.pc.machine.out(0x3F8, 'Z');  // 9600 baud after power-on
        while ((rt.pc.machine.in(0x3FD) & 0x40) == 0) rt.pc.machine.waitForNews(PollKind::Device);
        // The wait for status bit 40h above lets the Z leave the UART before the program ends and
        // its ports go away.
        return 0;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(9, argv, kIdentity, body), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A device that cannot be opened costs only a message naming the port: the run still ended
    // with 0, and COM1 worked.
    EXPECT_NE(err.find("COM2"), std::string::npos) << err;
    EXPECT_EQ(pty.readFromPc(1), "Z");
    const char* bad[] = {"x", "--display", "headless", "--data", dataArg.c_str(), "--com", "5=/dev/ttyS0"};
    ::testing::internal::CaptureStderr();
    // A port number the option does not accept is different: it ends the run with 2, like other
    // wrong options.
    EXPECT_EQ(runProgram(7, bad, kIdentity, body), 2);
    ::testing::internal::GetCapturedStderr();
    fs::remove_all(data);
}

TEST(SerialHostTty, AWaitOnTheRealClockWakesForAByte) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    Pc pc(PcConfig{.scriptedClock = false});
    HeadlessHost host;
    pc.machine.setHost(&host);
    std::string error;
    auto port = HostSerialPort::open(pc.machine, pc.com(1), pty.slave, error);
    ASSERT_TRUE(port) << error;
    ASSERT_EQ(::write(pty.master, "w", 1), 1);
    const auto t0 = std::chrono::steady_clock::now();
    // The byte is already on its way, so a wait that ignored the tty would last the full 5 s to
    // its deadline.
    host.waitUntil(pc.machine, pc.machine.nowUs() + 5000000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "woke for the byte, not at the deadline";
    // Waking only ends the wait; this call takes the byte from the tty and queues it for the UART.
    pc.machine.pollHostSources();
    EXPECT_EQ(pc.com(1).pendingToPc(), 1u);

    // The far end goes away: the port stops watching it, so waits do not spin.
    ::close(pty.master);
    // The descriptor was closed by hand, so its number is dropped here and cannot be closed a
    // second time.
    pty.master = -1;
    pc.machine.pollHostSources();
    EXPECT_TRUE(port->hungUp());
    EXPECT_EQ(port->hostFd(), -1);
    // The host is declared after pc and so is destroyed before it; the machine must not keep a
    // pointer to it.
    pc.machine.setHost(nullptr);
}

TEST(SerialHostTty, TheWatcherWakesOnceForAReadableDescriptor) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::promise<void> woke;
    int wakes = 0;
    std::mutex mu;
    // The promise, the counter and the mutex are declared before the watcher, so they outlive it
    // and the callback can always use them.
    HostFdWatcher watcher([&] {
        std::lock_guard<std::mutex> lock(mu);
        // Only the first call may fulfil the promise, because a second set_value would throw;
        // further wakes are just counted.
        if (++wakes == 1) woke.set_value();
    });
    watcher.arm({p[0]});
    ASSERT_EQ(::write(p[1], "x", 1), 1);
    EXPECT_EQ(woke.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Still readable, but disarmed after the wake: no second call until
    // armed again.
    watcher.disarm();
    {
        std::lock_guard<std::mutex> lock(mu);
        EXPECT_EQ(wakes, 1);
    }
    ::close(p[0]);
    ::close(p[1]);
}

}  // namespace
}  // namespace platform
