/*
 * Carries bytes, line settings and modem lines between a UART and a host tty, and lets a separate
 * thread wait for host descriptors. Outgoing bytes queue in outBuf_, which is flushed on each new
 * byte and again on each pollHost; pollHost then reads the tty, has the decoder strip the error
 * marks and hands the result to the UART. Setting changes read the tty's termios, alter some bits
 * and write it back. hostSourceFds gathers descriptors of the kind HostFdWatcher is armed with.
 * The watcher's mutex guards its own state only; the port has no lock.
 */
#include "platform/host/serial_backend.hpp"

// The kernel's own termios (termios2, with arbitrary speeds), not the C
// library's: the two cannot be used in one file.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace platform {

namespace {

struct Speed {
    unsigned baud;
    tcflag_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},   {150, B150},   {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800}, {2400, B2400}, {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// The strict comparison keeps the earlier, lower entry on a tie: 14400 lies 4800 from both 9600
// and 19200 and gives 9600.
const Speed& nearestSpeed(unsigned baud) {
    const Speed* best = &kSpeeds[0];
    for (const Speed& s : kSpeeds) {
        if (std::abs(int(s.baud) - int(baud)) < std::abs(int(best->baud) - int(baud))) best = &s;
    }
    return *best;
}

// Within 1 % of the rate asked for: as close as the UART's own divisors get.
bool closeEnough(unsigned got, unsigned wanted) {
    // Multiplying instead of dividing loses no fraction: for 9600 a difference of 96 passes and 97
    // does not. Below 100 baud only an exact match passes.
    return uint64_t(std::abs(int64_t(got) - int64_t(wanted))) * 100 <= wanted;
}

// The speed in a termios2: input as output, either a standard code or an
// arbitrary rate.
void putSpeed(termios2& t, tcflag_t code, unsigned baud) {
    // The input speed field is cleared too; left at zero, it makes the kernel use the output speed
    // for both directions.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= code;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
}

// A tty without modem lines answers the modem ioctls with one of these.
bool noModemLines(int err) { return err == ENOTTY || err == EINVAL; }

}  // namespace

// ---------------------------------------------------------------- input ----

void TtyInputDecoder::decode(const uint8_t* data, size_t n, bool parityOn, std::vector<TtyByte>& out) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        // The state outlives the call, so FFh 00h at the end of one read and 41h at the start of
        // the next still give one marked 41h.
        switch (marked_) {
        case 0:
            if (b == 0xFF)
                marked_ = 1;
            else
                out.push_back(TtyByte{b, 0});
            break;
        case 1:
            if (b == 0x00) {
                marked_ = 2;
            } else {
                // FFh FFh: a plain FFh (anything else cannot follow; taken as it is).
                out.push_back(TtyByte{0xFF, 0});
                if (b != 0xFF) out.push_back(TtyByte{b, 0});
                marked_ = 0;
            }
            break;
        default:
            if (b == 0x00)
                out.push_back(TtyByte{0x00, uint8_t(lsr::kBreak | lsr::kFraming)});
            else
                out.push_back(TtyByte{b, parityOn ? lsr::kParity : lsr::kFraming});
            marked_ = 0;
            break;
        }
    }
}

// ------------------------------------------------------------------ tty ----

std::unique_ptr<HostSerialPort> HostSerialPort::open(Machine& m, Uart& uart, const std::string& path,
                                                     std::string& error) {
    // O_NOCTTY keeps the tty from becoming the controlling terminal. O_NONBLOCK keeps the open
    // from waiting for a carrier, and later reads and writes from stalling the machine.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    termios2 t{};
    // This doubles as the test for a tty: a plain file opens but fails here. The message is built
    // before the close, which could change errno.
    if (ioctl(fd, TCGETS2, &t) != 0) {
        error = path + ": not a serial port (" + std::strerror(errno) + ")";
        ::close(fd);
        return nullptr;
    }
    // Raw, but with errors and breaks marked in the input.
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                           IMAXBEL | IUTF8);
    // The decoder depends on these flags: PARMRK marks errors only while IGNPAR is off, and
    // doubles a genuine FFh only while ISTRIP is off.
    t.c_iflag |= PARMRK | INPCK;
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CRTSCTS);
    // CLOCAL makes the tty ignore the carrier line, so a missing carrier does not end the
    // connection.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at a hang-up
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) != 0) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<HostSerialPort> p(new HostSerialPort(m, uart, fd, path));
    int bits = 0;
    // This must be settled before connect, which already calls for the modem control lines to be
    // set.
    if (ioctl(fd, TIOCMGET, &bits) != 0) p->modemLines_ = false;
    m.addHostSource(p.get());
    uart.connect(p.get());  // brings the current line settings and modem control
    return p;
}

HostSerialPort::HostSerialPort(Machine& m, Uart& uart, int fd, std::string path)
    : m_(m), uart_(uart), fd_(fd), path_(std::move(path)) {}

HostSerialPort::~HostSerialPort() {
    m_.removeHostSource(this);
    // The UART is detached only if it still points here; a device connected later stays in place.
    if (uart_.device() == this) uart_.connect(nullptr);
    ::close(fd_);
}

void HostSerialPort::flushOut() {
    while (!outBuf_.empty()) {
        const ssize_t n = ::write(fd_, outBuf_.data(), outBuf_.size());
        if (n <= 0) return;  // full (EAGAIN) or gone: keep what is left
        // A write may take only part of the buffer; the rest stays at the front, so the order of
        // bytes holds.
        outBuf_.erase(outBuf_.begin(), outBuf_.begin() + n);
    }
}

// The byte joins the queue behind older ones before the flush. With 65536 bytes waiting, the new
// byte is dropped and the old ones stay.
void HostSerialPort::byteFromPc(uint8_t b) {
    // Bounded: a tty that takes nothing does not grow the buffer for ever.
    if (outBuf_.size() < 65536) outBuf_.push_back(b);
    flushOut();
}

void HostSerialPort::setSpeed(uint32_t divisor) {
    // A divisor of 0 counts as 65536, which rounds to 2 baud; a divisor of 8 gives 14400.
    const uint32_t div = divisor ? divisor : 65536;
    const unsigned baud = std::max(1u, unsigned((115200 + div / 2) / div));
    const Speed& standard = nearestSpeed(baud);
    termios2 t{};
    if (ioctl(fd_, TCGETS2, &t) != 0) return;
    if (closeEnough(standard.baud, baud)) {
        putSpeed(t, standard.code, standard.baud);
        if (ioctl(fd_, TCSETS2, &t) == 0) hostBaud_ = standard.baud;
        return;
    }
    // No standard speed is close: the exact one, if the tty takes it (it
    // may round it to what its own clock divides to).
    putSpeed(t, BOTHER, baud);
    termios2 back{};
    // A successful set does not prove the rate, so it is read back: for 14400 anything within 144
    // is accepted.
    if (ioctl(fd_, TCSETS2, &t) == 0 && ioctl(fd_, TCGETS2, &back) == 0 && closeEnough(back.c_ospeed, baud)) {
        hostBaud_ = back.c_ospeed;
        return;
    }
    putSpeed(t, standard.code, standard.baud);
    const bool set = ioctl(fd_, TCSETS2, &t) == 0;
    if (set) hostBaud_ = standard.baud;
    if (!speedRefusalSaid_) {
        speedRefusalSaid_ = true;
        std::cerr << path_ << ": the tty does not take " << baud << " baud";
        if (set) std::cerr << "; the line runs at " << standard.baud << " baud";
        std::cerr << "\n";
    }
}

void HostSerialPort::lineSettingsChanged(const LineSettings& s) {
    // The speed goes first; the termios is then read afresh, so the framing change below keeps the
    // speed just set.
    setSpeed(s.divisor);
    termios2 t{};
    if (ioctl(fd_, TCGETS2, &t) == 0) {
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
        static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= kSizes[std::clamp(s.dataBits, 5, 8) - 5];
        if (s.stopBits == 2) t.c_cflag |= CSTOPB;
        switch (s.parity) {
        case UartParity::None: break;
        case UartParity::Odd: t.c_cflag |= PARENB | PARODD; break;
        case UartParity::Even: t.c_cflag |= PARENB; break;
        // CMSPAR makes the parity bit constant: 1 with PARODD, 0 without it.
        case UartParity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case UartParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
        }
        ioctl(fd_, TCSETS2, &t);
    }
    // The decoder uses this to label a marked byte as a parity or a framing error.
    parityOn_ = s.parity != UartParity::None;
    if (s.breakOn != breakOn_) {
        breakOn_ = s.breakOn;
        ioctl(fd_, breakOn_ ? TIOCSBRK : TIOCCBRK);  // a pseudo-terminal may refuse: no break there
    }
}

void HostSerialPort::modemControlChanged(bool dtr, bool rts) {
    if (!modemLines_) return;
    // The two masks complement each other: DTR on and RTS off sets TIOCM_DTR and clears TIOCM_RTS.
    // Other errors than the two tested leave the modem lines in use.
    int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    if (set && ioctl(fd_, TIOCMBIS, &set) != 0 && noModemLines(errno)) modemLines_ = false;
    if (clear && modemLines_ && ioctl(fd_, TIOCMBIC, &clear) != 0 && noModemLines(errno)) modemLines_ = false;
}

void HostSerialPort::pollHost(Machine&) {
    // A hang-up is final: nothing resets the flag, and the port neither reads nor writes from here
    // again.
    if (hungUp_) return;
    flushOut();
    uint8_t buf[256];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (n <= 0) {
            hungUp_ = true;  // end of file, or EIO from a pseudo-terminal whose far end closed
            break;
        }
        received_.clear();
        decoder_.decode(buf, size_t(n), parityOn_, received_);
        for (const TtyByte& b : received_) uart_.sendToPc(b.value, b.errors);
        // A short read means the input is drained; a full 256 bytes may have more behind it, so
        // the loop reads again.
        if (size_t(n) < sizeof buf) break;
    }
    if (modemLines_) {
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) == 0) {
            uart_.setModemInputs(ModemInputs{bool(bits & TIOCM_CTS), bool(bits & TIOCM_DSR), bool(bits & TIOCM_RI),
                                             bool(bits & TIOCM_CD)});
        } else {
            modemLines_ = false;
        }
    }
}

// ------------------------------------------------------------ watcher ----

HostFdWatcher::HostFdWatcher(std::function<void()> wake) : wake_(std::move(wake)) {
    // The pipe must be ready before the thread starts, since run uses it without the lock.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

HostFdWatcher::~HostFdWatcher() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    // The thread may be in either of two waits: the notify ends the one for arming, the kick ends
    // the poll. The pipe is closed only after the join.
    cv_.notify_all();
    kick();
    thread_.join();
    if (pipe_[0] >= 0) ::close(pipe_[0]);
    if (pipe_[1] >= 0) ::close(pipe_[1]);
}

void HostFdWatcher::kick() {
    if (pipe_[1] < 0) return;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &c, 1);  // full pipe: a kick is already waiting
}

void HostFdWatcher::arm(const std::vector<int>& fds) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        fds_ = fds;
        // An empty list disarms, and the thread goes back to waiting on the condition.
        armed_ = !fds.empty();
    }
    cv_.notify_all();
    kick();
}

// A running poll is not interrupted; run checks armed_ again before it wakes. A wake already past
// that check can still arrive after this returns.
void HostFdWatcher::disarm() {
    std::lock_guard<std::mutex> lock(mu_);
    armed_ = false;
}

void HostFdWatcher::run() {
    for (;;) {
        std::vector<pollfd> p;
        {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [this] { return armed_ || stop_; });
            if (stop_) return;
            // The set is copied so that poll runs without the lock and arm never has to wait for
            // it.
            for (int fd : fds_) p.push_back(pollfd{fd, POLLIN, 0});
        }
        // The pipe goes last: the code below finds it with p.back() and leaves it out of the ready
        // test.
        if (pipe_[0] >= 0) p.push_back(pollfd{pipe_[0], POLLIN, 0});
        if (::poll(p.data(), nfds_t(p.size()), -1) <= 0) continue;
        if (pipe_[0] >= 0 && (p.back().revents & POLLIN)) {
            char buf[64];
            while (::read(pipe_[0], buf, sizeof buf) > 0) {
            }
            continue;  // the set changed, or the end: look again
        }
        bool ready = false;
        // Any event counts, so a hang-up or an error wakes as well as input does.
        for (size_t i = 0; i + (pipe_[0] >= 0 ? 1 : 0) < p.size(); ++i) ready = ready || p[i].revents != 0;
        if (!ready) continue;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (!armed_ || stop_) continue;
            // Disarming comes before the wake because poll would report the same unread input
            // again at once. The lock is released first, so wake may itself call arm.
            armed_ = false;
        }
        wake_();
    }
}

std::vector<int> hostSourceFds(const Machine& m) {
    std::vector<int> fds;
    for (HostSource* s : m.hostSources())
        if (s->hostFd() >= 0) fds.push_back(s->hostFd());
    return fds;
}

}  // namespace platform
