#include "platform/host/headless_host.hpp"

namespace platform {

void HeadlessHost::waitUntil(Machine& m, uint64_t deadlineUs) {
    // Wakes early when a byte comes in on a host serial port.
    m.sleepUntilHostNews(deadlineUs);
}

}  // namespace platform
