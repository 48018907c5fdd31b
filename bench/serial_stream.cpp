// The serial library receiving a long stream at 115 200 baud, headless on
// the real clock: COM1 on a pseudo-terminal whose far end (a thread here)
// writes every byte value over and over at the line's rate, in small
// chunks, while the foreground reads as a program does, with the
// library's count and read, and checks each byte.
//
//   serial_stream [bytes]
//
// The last line gives what was lost, wrong or overrun, the rate, the
// highest fill of the receive ring and the share of a core the process
// used. Exit status 0 only when nothing was lost, wrong or overrun.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "converter/serial/serial_library.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/serial_backend.hpp"

namespace fs = std::filesystem;
namespace cs = converter::serial;
using Clock = std::chrono::steady_clock;

namespace {

// 115 200 baud, 8N1: ten bit times a byte.
constexpr double kLineBytesPerSecond = 11520.0;
constexpr size_t kChunk = 32;  // about 2.8 ms of the line
// How long the foreground waits for the rest once the writer is done, and
// how long it waits at all without a byte (a writer held by a full pty).
constexpr auto kTailTimeout = std::chrono::seconds(2);
constexpr auto kSilenceTimeout = std::chrono::seconds(5);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);  // all threads of the process
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double secondsSince(Clock::time_point t0, Clock::time_point t1) { return std::chrono::duration<double>(t1 - t0).count(); }

struct PtyMaster {
    int fd = -1;
    std::string slave;
    PtyMaster() {
        fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0) slave = ptsname(fd);
    }
    ~PtyMaster() {
        if (fd >= 0) ::close(fd);
    }
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;
};

// The far end: byte i of the stream is i mod 256, a chunk at a time, each
// chunk when the line would have carried the ones before it. A pty that
// does not take a chunk holds the writer (and so the schedule) back.
class FarEndWriter {
public:
    FarEndWriter(int fd, size_t total) : fd_(fd), total_(total) {}
    ~FarEndWriter() {
        stop();
        if (thread_.joinable()) thread_.join();
    }
    FarEndWriter(const FarEndWriter&) = delete;
    FarEndWriter& operator=(const FarEndWriter&) = delete;

    void start(Clock::time_point at) {
        thread_ = std::thread([this, at] { run(at); });
    }
    void stop() { stop_ = true; }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    Clock::time_point doneAt() const { return Clock::time_point(Clock::duration(doneAt_.load())); }
    size_t written() const { return written_; }
    bool failed() const { return failed_; }

private:
    int fd_;
    size_t total_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, done_{false}, failed_{false};
    std::atomic<size_t> written_{0};
    std::atomic<Clock::rep> doneAt_{0};

    void run(Clock::time_point t0) {
        uint8_t buf[kChunk];
        size_t off = 0;
        while (off < total_ && !stop_) {
            std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(double(off) / kLineBytesPerSecond)));
            const size_t n = std::min(kChunk, total_ - off);
            for (size_t i = 0; i < n; ++i) buf[i] = uint8_t(off + i);
            size_t put = 0;
            while (put < n && !stop_) {
                const ssize_t w = ::write(fd_, buf + put, n - put);
                if (w > 0) {
                    put += size_t(w);
                } else if (w < 0 && errno == EAGAIN) {
                    pollfd p{fd_, POLLOUT, 0};
                    ::poll(&p, 1, 100);
                } else if (w < 0 && errno == EINTR) {
                    continue;
                } else {
                    failed_ = true;
                    stop_ = true;
                }
            }
            off += put;
            written_ = off;
        }
        doneAt_ = Clock::now().time_since_epoch().count();
        done_ = true;
    }
};

// The data folder the run time needs, gone again at the end.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("zav-serial-stream-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

struct Tally {
    size_t received = 0;
    size_t wrong = 0;
    unsigned overruns = 0;
    int highestFill = 0;
    uint64_t countCalls = 0;   // SerialRxCount calls
    uint64_t emptyCounts = 0;  // of which found nothing waiting
    uint64_t reads = 0;
};

void addErrorCounts(cs::SerialPortLibrary& lib, Tally& t) {
    int16_t breaks = 0, framing = 0, parity = 0, overruns = 0, status = 0;
    cs::GetErrorCounts(lib, 1, breaks, framing, parity, overruns, status);
    if (status == cs::kDone) t.overruns += unsigned(uint16_t(overruns));
}

}  // namespace

int main(int argc, char** argv) {
    const long asked = argc > 1 ? std::atol(argv[1]) : 262144;
    if (asked <= 0) {
        std::fprintf(stderr, "usage: serial_stream [bytes]\n");
        return 2;
    }
    const size_t total = size_t(asked);

    const TempFolder data;
    {
        PtyMaster pty;
        if (pty.slave.empty()) {
            std::fprintf(stderr, "serial_stream: no pseudo-terminal\n");
            return 1;
        }
        platform::Pc pc(platform::PcConfig{.scriptedClock = false});
        platform::RuntimeConfig rc;
        rc.dataDir = data.path.string();
        rc.ramDisk = false;
        platform::Runtime rt(pc, rc);
        platform::HeadlessHost host;
        pc.machine.setHost(&host);
        std::string error;
        auto port = platform::HostSerialPort::open(pc.machine, pc.com(1), pty.slave, error);
        if (!port) {
            std::fprintf(stderr, "serial_stream: %s\n", error.c_str());
            pc.machine.setHost(nullptr);
            return 1;
        }

        Tally t;
        double wall = 0, cpu = 0, rate = 0;
        size_t written = 0;
        {
            cs::SerialPortLibrary lib(rt);
            int16_t status = 0;
            cs::SerialOpen(lib, 1, -1152, 0, 1, 8, status);
            if (status != cs::kDone) {
                std::fprintf(stderr, "serial_stream: SerialOpen gave %d\n", int(status));
                pc.machine.setHost(nullptr);
                return 1;
            }
            addErrorCounts(lib, t);  // from the open itself: nothing of the stream

            FarEndWriter writer(pty.fd, total);
            std::string buffer;
            uint8_t expected = 0;
            const double cpu0 = cpuSeconds();
            const Clock::time_point t0 = Clock::now();
            Clock::time_point lastByte = t0;
            writer.start(t0);
            while (t.received < total) {
                int16_t count = 0;
                cs::SerialRxCount(lib, 1, count, status);
                ++t.countCalls;
                if (count <= 0) {
                    ++t.emptyCounts;
                    const Clock::time_point now = Clock::now();
                    if (writer.done() && now - writer.doneAt() > kTailTimeout) break;
                    if (now - lastByte > kSilenceTimeout) break;
                    continue;
                }
                t.highestFill = std::max<int>(t.highestFill, count);
                buffer.assign(size_t(count), '\0');
                int16_t got = 0;
                cs::SerialRead(lib, 1, buffer, got, status);
                ++t.reads;
                for (int16_t i = 0; i < got; ++i) {
                    const uint8_t b = uint8_t(buffer[size_t(i)]);
                    // After a wrong byte the check follows the stream again.
                    if (b != expected) ++t.wrong;
                    expected = uint8_t(b + 1);
                }
                if (got > 0) {
                    t.received += size_t(got);
                    lastByte = Clock::now();
                }
                addErrorCounts(lib, t);  // the counters wrap at 256: taken often
            }
            const Clock::time_point t1 = t.received >= total ? lastByte : Clock::now();
            wall = secondsSince(t0, t1);
            cpu = cpuSeconds() - cpu0;
            const double span = secondsSince(t0, lastByte);
            rate = span > 0 ? double(t.received) / span : 0;
            writer.stop();
            writer.join();
            written = writer.written();
            if (writer.failed()) std::fprintf(stderr, "serial_stream: the far end could not write\n");

            addErrorCounts(lib, t);
            // An overrun mark the service never saw is still in the UART.
            if (pc.machine.in(pc.com(1).base() + 5) & platform::lsr::kOverrun) ++t.overruns;
            cs::SerialClose(lib, 1, status);
        }
        port.reset();
        pc.machine.setHost(nullptr);

        const size_t lost = total - std::min(total, t.received);
        const double share = 100.0 * cpu / std::max(wall, 1e-9);
        std::printf("written %zu, received %zu in %.2f s; %llu counts (%llu found nothing), %llu reads\n", written,
                    t.received, wall, (unsigned long long)t.countCalls, (unsigned long long)t.emptyCounts,
                    (unsigned long long)t.reads);
        std::printf("serial_stream: %zu bytes at 115200 baud through a pseudo-terminal: %zu lost, %zu wrong, %u overruns; "
                    "%.0f bytes/s (%.1f %% of the line); highest ring fill %d; %.1f %% of one core\n",
                    total, lost, t.wrong, t.overruns, rate, 100.0 * rate / kLineBytesPerSecond, t.highestFill, share);
        std::fflush(stdout);
        return lost == 0 && t.wrong == 0 && t.overruns == 0 ? 0 : 1;
    }
}
