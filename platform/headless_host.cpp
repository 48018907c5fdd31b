/*
 * Sleeps out the time left to a deadline; the comparison keeps the unsigned difference from
 * wrapping.
 */
#include "platform/headless_host.hpp"

#include <chrono>
#include <thread>

namespace platform {

void HeadlessHost::waitUntil(Machine& m, uint64_t deadlineUs) {
    const uint64_t now = m.nowUs();
    if (deadlineUs > now) std::this_thread::sleep_for(std::chrono::microseconds(deadlineUs - now));
}

}  // namespace platform
