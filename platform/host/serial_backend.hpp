// A host tty on a UART's line: a serial device of the host, or the slave
// side of a pseudo-terminal. Raw mode; the line settings follow what the
// PC programs into the UART, the speed exactly (115 200 / divisor, through
// the host's arbitrary speeds when no standard one is within 1 %); DTR/RTS
// go out and CTS/DSR/RI/DCD come in where the tty has modem lines (a
// pseudo-terminal has none). Parity and framing errors and breaks the tty
// reports arrive as the UART's LSR marks.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/machine.hpp"
#include "platform/devices/uart.hpp"

namespace platform {

// A byte a tty received, with its error marks (lsr::kParity, kFraming,
// kBreak).
struct TtyByte {
    uint8_t value = 0;
    uint8_t errors = 0;
    friend bool operator==(const TtyByte&, const TtyByte&) = default;
};

// Reads the input of a tty that marks errors in its stream (PARMRK):
// FFh FFh is one FFh byte, FFh 00h 00h a break, FFh 00h c the byte c with
// a parity or framing error. The tty does not say which of the two: with
// parity on the line it is taken as a parity error, else as framing. A
// mark cut between two reads is completed by the next.
class TtyInputDecoder {
public:
    void decode(const uint8_t* data, size_t n, bool parityOn, std::vector<TtyByte>& out);

private:
    int marked_ = 0;  // bytes of a mark seen so far: 0, 1 (FFh) or 2 (FFh 00h)
};

class HostSerialPort : public SerialDevice, public HostSource {
public:
    // Opens path and connects it to the UART; nullptr with a message in
    // error when it cannot be opened or is no tty.
    static std::unique_ptr<HostSerialPort> open(Machine& m, Uart& uart, const std::string& path, std::string& error);
    ~HostSerialPort() override;
    HostSerialPort(const HostSerialPort&) = delete;
    HostSerialPort& operator=(const HostSerialPort&) = delete;

    const std::string& path() const { return path_; }
    // The host speed the line runs at: the PC's baud rate (115 200 /
    // divisor, rounded) when the tty takes it, a standard speed within 1 %
    // of it, or, when the tty refuses an arbitrary speed, the nearest
    // standard one (said once on stderr).
    unsigned hostBaud() const { return hostBaud_; }
    bool hasModemLines() const { return modemLines_; }

    // SerialDevice
    void byteFromPc(uint8_t b) override;
    void lineSettingsChanged(const LineSettings& s) override;
    void modemControlChanged(bool dtr, bool rts) override;
    // HostSource
    void pollHost(Machine& m) override;
    // -1 once the other end hung up: a closed line is not watched.
    int hostFd() const override { return hungUp_ ? -1 : fd_; }
    bool hungUp() const { return hungUp_; }

private:
    HostSerialPort(Machine& m, Uart& uart, int fd, std::string path);
    Machine& m_;
    Uart& uart_;
    int fd_;
    std::string path_;
    unsigned hostBaud_ = 0;
    bool modemLines_ = true;
    bool breakOn_ = false;
    bool hungUp_ = false;
    bool parityOn_ = false;
    bool speedRefusalSaid_ = false;
    TtyInputDecoder decoder_;
    std::vector<TtyByte> received_;
    std::vector<uint8_t> outBuf_;  // bytes the tty did not take yet
    void flushOut();
    void setSpeed(uint32_t divisor);
};

// Watches descriptors from a thread of its own, for a front end whose
// wait cannot watch them itself (a window waiting for its events): when
// one becomes readable while armed, wake is called once, on the watcher's
// thread, and the watcher disarms until armed again.
class HostFdWatcher {
public:
    explicit HostFdWatcher(std::function<void()> wake);
    ~HostFdWatcher();
    HostFdWatcher(const HostFdWatcher&) = delete;
    HostFdWatcher& operator=(const HostFdWatcher&) = delete;

    void arm(const std::vector<int>& fds);
    void disarm();

private:
    std::function<void()> wake_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<int> fds_;
    bool armed_ = false;
    bool stop_ = false;
    int pipe_[2] = {-1, -1};  // interrupts a poll when the set changes
    std::thread thread_;
    void run();
    void kick();
};

// The readable descriptors of the machine's host sources.
std::vector<int> hostSourceFds(const Machine& m);

}  // namespace platform
