// A device on a printer port's three registers, as the converters and
// display readers that hang on a printer port see them: P the data
// lines, P+1 the status lines, P+2 the control lines. The data lines
// read as the byte last written AND what the device drives (a device
// that drives nothing reads back the latch); the control register reads
// back what was written (low five bits, the upper ones read as 1). The
// ports cost machine time like every device port.
#pragma once

#include <cstdint>

#include "platform/pc/machine.hpp"

namespace platform {

class ParallelPortDevice : public PortDevice {
public:
    // Claims P..P+2 on the bus; throws std::runtime_error when one of them
    // is taken by another device.
    ParallelPortDevice(Machine& m, uint16_t base);
    ~ParallelPortDevice() override;
    ParallelPortDevice(const ParallelPortDevice&) = delete;
    ParallelPortDevice& operator=(const ParallelPortDevice&) = delete;

    uint8_t portIn(uint16_t port) final;
    void portOut(uint16_t port, uint8_t value) final;

    uint16_t base() const { return base_; }
    uint8_t dataLatch() const { return data_; }
    uint8_t controlLatch() const { return control_; }

protected:
    Machine& machine() { return m_; }
    // What the device drives on the data lines (FFh: nothing).
    virtual uint8_t drivenData() { return 0xFF; }
    // The status lines P+1 (bits 3-7 are the inputs; bits 0-2 read as 1 on
    // the cards these models stand for is left to each model).
    virtual uint8_t status() { return 0xFF; }
    // Called after a write, with the latch before and after.
    virtual void dataWritten(uint8_t /*before*/, uint8_t /*after*/) {}
    virtual void controlWritten(uint8_t /*before*/, uint8_t /*after*/) {}
    // Called before the data lines are read (a read that converts).
    virtual void dataRead() {}

private:
    Machine& m_;
    uint16_t base_;
    uint8_t data_ = 0;
    uint8_t control_ = 0;
};

}  // namespace platform
