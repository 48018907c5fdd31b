// The timer chip's channel 2 and the speaker gate at port 61h. Tones go
// to a log (tests) and to whoever listens (the window's audio).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/pc/machine.hpp"

namespace platform {

struct Tone {
    double frequencyHz = 0;
    uint64_t startUs = 0;
    uint64_t endUs = 0;  // 0 while it sounds
};

class Speaker : public PortDevice {
public:
    explicit Speaker(Machine& m) : m_(m) {}
    void install();
    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

    // Frequency now sounding, 0 when silent (read from the audio thread).
    double currentFrequency() const { return current_.load(); }
    const std::vector<Tone>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    uint16_t divisor(int channel) const { return reload_[std::size_t(channel)]; }

private:
    Machine& m_;
    uint8_t port61_ = 0;
    uint8_t refresh_ = 0;
    std::array<uint16_t, 3> reload_{0, 0, 0};
    std::array<int, 3> byteIndex_{0, 0, 0};
    std::array<uint8_t, 3> access_{3, 3, 3};
    std::atomic<double> current_{0.0};
    std::vector<Tone> log_;
    void update();
};

}  // namespace platform
