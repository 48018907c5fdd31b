#include "platform/host/serial_backend.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace platform {

namespace {

struct Speed {
    unsigned baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},   {150, B150},   {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800}, {2400, B2400}, {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

const Speed& nearestSpeed(unsigned baud) {
    const Speed* best = &kSpeeds[0];
    for (const Speed& s : kSpeeds) {
        if (std::abs(int(s.baud) - int(baud)) < std::abs(int(best->baud) - int(baud))) best = &s;
    }
    return *best;
}

// A tty without modem lines answers the modem ioctls with one of these.
bool noModemLines(int err) { return err == ENOTTY || err == EINVAL; }

}  // namespace

std::unique_ptr<HostSerialPort> HostSerialPort::open(Machine& m, Uart& uart, const std::string& path,
                                                     std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error = path + ": not a serial port (" + std::strerror(errno) + ")";
        ::close(fd);
        return nullptr;
    }
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at a hang-up
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<HostSerialPort> p(new HostSerialPort(m, uart, fd, path));
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0) p->modemLines_ = false;
    m.addHostSource(p.get());
    uart.connect(p.get());  // brings the current line settings and modem control
    return p;
}

HostSerialPort::HostSerialPort(Machine& m, Uart& uart, int fd, std::string path)
    : m_(m), uart_(uart), fd_(fd), path_(std::move(path)) {}

HostSerialPort::~HostSerialPort() {
    m_.removeHostSource(this);
    if (uart_.device() == this) uart_.connect(nullptr);
    ::close(fd_);
}

void HostSerialPort::flushOut() {
    while (!outBuf_.empty()) {
        const ssize_t n = ::write(fd_, outBuf_.data(), outBuf_.size());
        if (n <= 0) return;  // full (EAGAIN) or gone: keep what is left
        outBuf_.erase(outBuf_.begin(), outBuf_.begin() + n);
    }
}

void HostSerialPort::byteFromPc(uint8_t b) {
    // Bounded: a tty that takes nothing does not grow the buffer for ever.
    if (outBuf_.size() < 65536) outBuf_.push_back(b);
    flushOut();
}

void HostSerialPort::lineSettingsChanged(const LineSettings& s) {
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
        const Speed& sp = nearestSpeed(s.baud);
        hostBaud_ = sp.baud;
        cfsetispeed(&t, sp.code);
        cfsetospeed(&t, sp.code);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CMSPAR
        t.c_cflag &= ~tcflag_t(CMSPAR);
#endif
        static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= kSizes[std::clamp(s.dataBits, 5, 8) - 5];
        if (s.stopBits == 2) t.c_cflag |= CSTOPB;
        switch (s.parity) {
        case UartParity::None: break;
        case UartParity::Odd: t.c_cflag |= PARENB | PARODD; break;
        case UartParity::Even: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
        case UartParity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case UartParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
#else
        case UartParity::Mark:
        case UartParity::Space: t.c_cflag |= PARENB; break;
#endif
        }
        tcsetattr(fd_, TCSANOW, &t);
    }
    if (s.breakOn != breakOn_) {
        breakOn_ = s.breakOn;
        ioctl(fd_, breakOn_ ? TIOCSBRK : TIOCCBRK);  // a pseudo-terminal may refuse: no break there
    }
}

void HostSerialPort::modemControlChanged(bool dtr, bool rts) {
    if (!modemLines_) return;
    int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    if (set && ioctl(fd_, TIOCMBIS, &set) != 0 && noModemLines(errno)) modemLines_ = false;
    if (clear && modemLines_ && ioctl(fd_, TIOCMBIC, &clear) != 0 && noModemLines(errno)) modemLines_ = false;
}

void HostSerialPort::pollHost(Machine&) {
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
        for (ssize_t i = 0; i < n; ++i) uart_.sendToPc(buf[i]);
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
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

HostFdWatcher::~HostFdWatcher() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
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
        armed_ = !fds.empty();
    }
    cv_.notify_all();
    kick();
}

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
            for (int fd : fds_) p.push_back(pollfd{fd, POLLIN, 0});
        }
        if (pipe_[0] >= 0) p.push_back(pollfd{pipe_[0], POLLIN, 0});
        if (::poll(p.data(), nfds_t(p.size()), -1) <= 0) continue;
        if (pipe_[0] >= 0 && (p.back().revents & POLLIN)) {
            char buf[64];
            while (::read(pipe_[0], buf, sizeof buf) > 0) {
            }
            continue;  // the set changed, or the end: look again
        }
        bool ready = false;
        for (size_t i = 0; i + (pipe_[0] >= 0 ? 1 : 0) < p.size(); ++i) ready = ready || p[i].revents != 0;
        if (!ready) continue;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (!armed_ || stop_) continue;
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
