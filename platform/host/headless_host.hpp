// The front end of tests and scripted runs: no window, no sound; a wait
// sleeps the host thread until the deadline or a byte on a host serial
// port.
#pragma once

#include "platform/pc/machine.hpp"

namespace platform {

class HeadlessHost : public Host {
public:
    void waitUntil(Machine& m, uint64_t deadlineUs) override;
    void service(Machine&) override {}
};

}  // namespace platform
