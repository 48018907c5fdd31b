// The serial library's test bench: a PC on the scripted clock with its run
// time, the library, and a line end on each of COM1..COM4 that records
// what the PC sends and sends what a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/serial/serial_library.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_resident.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"

namespace converter::serial::testing {

// The far end of a line.
class LineEnd : public platform::SerialDevice {
public:
    platform::Machine* machine = nullptr;
    platform::Uart* uart = nullptr;
    std::string received;                // bytes from the PC, in order
    std::vector<uint64_t> receivedAtUs;  // when each had left the UART

    void connected(platform::Uart& u) override { uart = &u; }
    void byteFromPc(uint8_t b) override {
        received.push_back(char(b));
        receivedAtUs.push_back(machine->nowUs());
    }
    // Bytes towards the PC, back to back from now on.
    void send(std::string_view bytes, uint8_t errors = 0) {
        for (const char c : bytes) uart->sendToPc(uint8_t(c), errors);
    }
    void setLines(bool cts, bool dsr = false) { uart->setModemInputs(platform::ModemInputs{cts, dsr, false, false}); }
};

inline constexpr uint64_t kTickUs = 54925;  // one BIOS tick, a little less

class SerialBench : public ::testing::Test {
protected:
    std::filesystem::path dir;
    platform::Pc pc;
    platform::Machine& m = pc.machine;
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<SerialPortLibrary> lib;
    std::array<LineEnd, 4> line;

    void SetUp() override {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("zav-serial-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        platform::RuntimeConfig cfg;
        cfg.dataDir = (dir / "c").string();
        cfg.ramDisk = false;
        rt = std::make_unique<platform::Runtime>(pc, cfg);
        lib = std::make_unique<SerialPortLibrary>(*rt);
        for (int i = 0; i < 4; ++i) {
            line[size_t(i)].machine = &m;
            pc.com(i + 1).connect(&line[size_t(i)]);
        }
    }
    void TearDown() override {
        lib.reset();
        rt.reset();
        for (int i = 0; i < 4; ++i) pc.com(i + 1).connect(nullptr);
        std::filesystem::remove_all(dir);
    }

    LineEnd& com(int n) { return line[size_t(n - 1)]; }

    int16_t open(int16_t port, int16_t baud = 9600, int16_t parity = 0, int16_t stopBits = 1, int16_t dataBits = 8) {
        int16_t status = 99;
        SerialOpen(*lib, port, baud, parity, stopBits, dataBits, status);
        return status;
    }
    int16_t close(int16_t port) {
        int16_t status = 99;
        SerialClose(*lib, port, status);
        return status;
    }
    int16_t write(int16_t port, const std::string& text) {
        int16_t status = 99;
        SerialWrite(*lib, port, text, status);
        return status;
    }
    // Port calls of the form f(lib, port, status).
    int16_t call(void (*f)(SerialPortLibrary&, int16_t, int16_t&), int16_t port) {
        int16_t status = 99;
        f(*lib, port, status);
        return status;
    }
    int16_t rxCount(int16_t port) {
        int16_t count = -1, status = 99;
        SerialRxCount(*lib, port, count, status);
        return count;
    }
    int16_t txWaiting(int16_t port) {
        int16_t sent = 0, waiting = -1, status = 99;
        GetTxCounts(*lib, port, sent, waiting, status);
        return waiting;
    }
    std::string read(int16_t port, size_t capacity) {
        std::string buffer(capacity, '.');
        int16_t count = 0, status = 99;
        SerialRead(*lib, port, buffer, count, status);
        return buffer.substr(0, size_t(count));
    }

    // Machine time runs on by us, with an edge every 200 us (less than a
    // byte time at the rates the tests use).
    void run(uint64_t us) {
        const uint64_t end = m.nowUs() + us;
        while (m.nowUs() < end) {
            pc.scriptedClock()->advanceTo(std::min(end, m.nowUs() + 200));
            m.edge();
        }
    }
    void runTicks(int n) { run(uint64_t(n) * kTickUs); }
    // Just past the next tick.
    void runToNextTick() {
        const uint64_t next = platform::Machine::tickTimeUs(m.ticksDue() + 1);
        run(next - m.nowUs() + 100);
    }

    // The port log of a register range as "IN 3FD 60" lines.
    std::vector<std::string> portLog(uint16_t first, uint16_t last) const {
        std::vector<std::string> out;
        for (const platform::PortAccess& a : m.portLog()) {
            if ((a.port < first || a.port > last) && a.port != 0x21 && a.port != 0xA1) continue;
            char text[24];
            std::snprintf(text, sizeof text, "%s %X %02X", a.isOut ? "OUT" : "IN", a.port, a.value);
            out.emplace_back(text);
        }
        return out;
    }
};

}  // namespace converter::serial::testing
