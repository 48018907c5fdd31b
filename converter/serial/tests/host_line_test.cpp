// The library on a real line: COM1 on a pseudo-terminal, the real clock,
// and a far end in a thread of the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "converter/serial/serial_library.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/serial_backend.hpp"
#include "platform/host/tests/pty_pair.hpp"

namespace converter::serial {
namespace {

namespace fs = std::filesystem;

// Ties the PC's COM1 to a pseudo-terminal: the port object works on the slave end, and a thread in
// each test plays the far device on pty.master. Bytes written to the master pass the UART and the
// library's receive ring before receive() collects them; SerialWrite goes the other way. With the
// scripted clock off, the limits in the tests are real seconds. The library is built on the run
// time, and the run time and the port on the PC, so TearDown lets go in reverse order.
class SerialOnAHostLine : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zav-serial-line-" + std::to_string(::getpid()));
    platform::testing::PtyPair pty;
    platform::Pc pc{platform::PcConfig{.scriptedClock = false}};
    std::unique_ptr<platform::HostSerialPort> port;
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<SerialPortLibrary> lib;

    void SetUp() override {
        // A fatal failure here skips the test body but still runs TearDown, where resetting a
        // pointer that is still null does nothing.
        ASSERT_FALSE(pty.slave.empty());
        std::string error;
        port = platform::HostSerialPort::open(pc.machine, pc.com(1), pty.slave, error);
        ASSERT_TRUE(port) << error;
        platform::RuntimeConfig cfg;
        cfg.dataDir = (dir / "c").string();
        cfg.ramDisk = false;
        rt = std::make_unique<platform::Runtime>(pc, cfg);
        lib = std::make_unique<SerialPortLibrary>(*rt);
    }
    void TearDown() override {
        lib.reset();
        rt.reset();
        port.reset();
        fs::remove_all(dir);
    }

    // Reads what the port has received until count bytes are in or the
    // time is up, as a program does: the count, then a read of that many.
    std::string receive(std::size_t count, std::chrono::seconds limit) {
        // Running out of time returns the short text, so the caller's comparison fails instead of
        // the loop hanging.
        std::string got;
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (got.size() < count && std::chrono::steady_clock::now() < giveUp) {
            int16_t waiting = 0, status = 0;
            SerialRxCount(*lib, 1, waiting, status);
            EXPECT_EQ(status, 0);
            if (waiting == 0) continue;
            // The buffer's length is the capacity of the read and stays as it is, so just the
            // first n characters are appended.
            std::string buffer(std::size_t(waiting), ' ');
            int16_t n = 0;
            SerialRead(*lib, 1, buffer, n, status);
            EXPECT_EQ(status, 0);
            got.append(buffer, 0, std::size_t(n));
        }
        return got;
    }
};

TEST_F(SerialOnAHostLine, ACommandGetsItsReply) {
    int16_t status = 0;
    SerialOpen(*lib, 1, 9600, 0, 1, 8, status);
    ASSERT_EQ(status, 0);
    // The instrument: reads a command up to CR, then answers.
    std::string heard;
    std::thread instrument([&] {
        for (;;) {
            // The 3 second limit ends the thread when no command comes; without it the join below
            // could wait for ever.
            pollfd p{pty.master, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) return;
            char c = 0;
            if (::read(pty.master, &c, 1) != 1) return;
            heard.push_back(c);
            if (c == '\r') break;
        }
        const std::string reply = "+1.2345E+00\r\n";
        if (::write(pty.master, reply.data(), reply.size()) != ssize_t(reply.size())) return;
    });
    SerialWrite(*lib, 1, "MEAS?\r", status);
    ASSERT_EQ(status, 0);
    // 11 characters of the number plus CR and LF make 13.
    const std::string reply = receive(13, std::chrono::seconds(3));
    // The thread fills heard without a lock, so it is compared after the join.
    instrument.join();
    EXPECT_EQ(heard, "MEAS?\r");
    EXPECT_EQ(reply, "+1.2345E+00\r\n");
}

TEST_F(SerialOnAHostLine, EightKilobytesOfEveryByteValueArriveWholeAt115200) {
    int16_t status = 0;
    // 115200 does not fit in 16 bits; a negative rate counts hundreds, so -1152 is 115200.
    SerialOpen(*lib, 1, -1152, 0, 1, 8, status);
    ASSERT_EQ(status, 0);
    std::string sent(8192, '\0');
    // The values 0 to 255 repeat 32 times, so a lost or swapped byte shifts the pattern.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = char(uint8_t(i));
    std::thread farEnd([&] {
        for (std::size_t off = 0; off < sent.size();) {
            // A write may take fewer bytes than offered; off grows by what was taken, and an
            // interrupted write is tried again.
            const ssize_t n = ::write(pty.master, sent.data() + off, std::min<std::size_t>(256, sent.size() - off));
            if (n > 0)
                off += std::size_t(n);
            else if (errno != EINTR)
                return;
        }
    });
    const std::string got = receive(sent.size(), std::chrono::seconds(10));
    farEnd.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "whole and in order";
    int16_t breaks = 0, framing = 0, parity = 0, overruns = 0;
    GetErrorCounts(*lib, 1, breaks, framing, parity, overruns, status);
    EXPECT_EQ(overruns, 0);
}

}  // namespace
}  // namespace converter::serial
