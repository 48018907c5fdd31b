/*
 * Decodes accesses to three consecutive ports into virtual calls, so that a derived device
 * supplies only its signals and reactions. The base keeps the two latches and holds the claim on
 * the ports from construction to destruction.
 */
#include "platform/devices/parallel_port.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace platform {

ParallelPortDevice::ParallelPortDevice(Machine& m, uint16_t base) : m_(m), base_(base) {
    // All three ports are tested before they are registered, so a throw leaves the bus as it was.
    for (uint16_t p = base; p <= uint16_t(base + 2); ++p) {
        if (m.portDevice(p)) {
            char text[64];
            std::snprintf(text, sizeof text, "port %03Xh is already taken by another device", unsigned(p));
            throw std::runtime_error(text);
        }
    }
    m.registerPorts(base, uint16_t(base + 2), this, PortCost::Device);
}

ParallelPortDevice::~ParallelPortDevice() {
    // A port that now belongs to another device is left with it.
    for (uint16_t p = base_; p <= uint16_t(base_ + 2); ++p)
        if (m_.portDevice(p) == this) m_.unregisterPorts(p, p);
}

uint8_t ParallelPortDevice::portIn(uint16_t port) {
    switch (port - base_) {
    case 0:
        dataRead();
        return uint8_t(data_ & drivenData());
    case 1:
        return status();
    default:
        return uint8_t(control_ | 0xE0);
    }
}

void ParallelPortDevice::portOut(uint16_t port, uint8_t value) {
    switch (port - base_) {
    case 0: {
        const uint8_t before = data_;
        // The latch changes before the callback, so dataLatch() called from there gives the new
        // byte.
        data_ = value;
        dataWritten(before, value);
        break;
    }
    case 1:
        break;  // the status lines are inputs
    default: {
        const uint8_t before = control_;
        control_ = uint8_t(value & 0x1F);
        controlWritten(before, control_);
        break;
    }
    }
}

}  // namespace platform
