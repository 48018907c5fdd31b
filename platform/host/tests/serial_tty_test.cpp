// Serial ports on host ttys: a pseudo-terminal pair carries the bytes and
// line settings, the --com option connects a port, and waits wake for a
// byte on the real clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/runner.hpp"
#include "platform/host/serial_backend.hpp"

namespace platform {
namespace {

// ------------------------------------------------------- host tty line

// A pseudo-terminal pair: the PC opens the slave, the test is the far end.
struct PtyPair {
    int master = -1;
    std::string slave;
    PtyPair() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~PtyPair() {
        if (master >= 0) ::close(master);
    }
    // What came out of the PC side, waiting up to two seconds for count bytes.
    std::string readFromPc(size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            char buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        return got;
    }
};

TEST(SerialHostTty, RoundTripThroughAPseudoTerminal) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    Pc pc;
    Machine& m = pc.machine;
    std::string error;
    auto port = HostSerialPort::open(m, pc.com(1), pty.slave, error);
    ASSERT_TRUE(port) << error;
    EXPECT_EQ(pc.com(1).device(), port.get());

    // 9600 baud, 7 data bits, even parity, two stop bits.
    m.out(0x3FB, 0x80);
    m.out(0x3F8, 12);
    m.out(0x3F9, 0);
    m.out(0x3FB, 0x1E);
    m.out(0x3FC, 0x0B);
    EXPECT_EQ(port->hostBaud(), 9600u);
    termios t{};
    ASSERT_EQ(tcgetattr(port->hostFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_TRUE(t.c_cflag & CSTOPB);  // (a pseudo-terminal keeps 8 bits and no parity)

    // PC to the far end, at the line rate.
    for (char c : std::string("AT\r")) {
        while ((m.in(0x3FD) & 0x20) == 0) m.waitForNews(PollKind::Device);
        m.out(0x3F8, uint8_t(c));
    }
    while ((m.in(0x3FD) & 0x40) == 0) m.waitForNews(PollKind::Device);
    EXPECT_EQ(pty.readFromPc(3), "AT\r");

    // The far end answers; the bytes reach the receiver one by one.
    ASSERT_EQ(::write(pty.master, "OK", 2), 2);
    pollfd p{port->hostFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    std::string got;
    for (int guard = 0; guard < 100 && got.size() < 2; ++guard) {
        if (m.in(0x3FD) & 0x01)
            got += char(m.in(0x3F8));
        else
            m.waitForNews(PollKind::Device);
    }
    EXPECT_EQ(got, "OK");
}

TEST(SerialHostTty, AnUnusablePathIsRefusedWithItsName) {
    Pc pc;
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
        return 0;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(9, argv, "x", body), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("COM2"), std::string::npos) << err;
    EXPECT_EQ(pty.readFromPc(1), "Z");
    const char* bad[] = {"x", "--display", "headless", "--data", dataArg.c_str(), "--com", "5=/dev/ttyS0"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(7, bad, "x", body), 2);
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
    host.waitUntil(pc.machine, pc.machine.nowUs() + 5000000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "woke for the byte, not at the deadline";
    pc.machine.pollHostSources();
    EXPECT_EQ(pc.com(1).pendingToPc(), 1u);

    // The far end goes away: the port stops watching it, so waits do not spin.
    ::close(pty.master);
    pty.master = -1;
    pc.machine.pollHostSources();
    EXPECT_TRUE(port->hungUp());
    EXPECT_EQ(port->hostFd(), -1);
    pc.machine.setHost(nullptr);
}

TEST(SerialHostTty, TheWatcherWakesOnceForAReadableDescriptor) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::promise<void> woke;
    int wakes = 0;
    std::mutex mu;
    HostFdWatcher watcher([&] {
        std::lock_guard<std::mutex> lock(mu);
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
