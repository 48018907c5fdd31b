/*
 * Ties a signal handler to the object through two process-wide atomics, one for the first signal's
 * number and one for the pipe's write end, and lets pollHost turn that number into an exception
 * outside the handler.
 */
#include "platform/host/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

std::atomic<int> gReceived{0};
std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onStopSignal(int sig) {
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    int expected = 0;
    gReceived.compare_exchange_strong(expected, sig);  // the first one names the end
    const int fd = gWakeFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);  // a full pipe is awake already
    }
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("cannot set up the signal pipe: ") + std::strerror(errno));
    gReceived.store(0);
    // Both atomics are set before the handlers go in, so an early signal is neither erased nor
    // left without a pipe.
    gWakeFd.store(pipe_[1]);
    struct sigaction sa {};
    sa.sa_handler = &onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &old_[i]);
}

StopSignals::~StopSignals() {
    // This precedes the closes, so that a later signal does not write to a closed or reused
    // descriptor.
    gWakeFd.store(-1);  // the handler that stays only notes
    if (received() == 0)
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

int StopSignals::received() const { return gReceived.load(); }

void StopSignals::pollHost(Machine&) {
    if (const int sig = received()) throw MachineHalt::signal(sig);
}

}  // namespace platform
