/*
 * Turns port writes to the timer and the speaker gate into a log of timed tones. The writes store
 * gate bits and channel reload values; update() derives the frequency from both and logs a tone
 * only when it changes. install() must run first for the ports to reach this object.
 */
#include "platform/devices/speaker.hpp"

namespace platform {

void Speaker::install() {
    m_.registerPorts(0x40, 0x43, this);
    m_.registerPorts(0x61, 0x61, this);
}

uint8_t Speaker::portIn(uint16_t port) {
    if (port == 0x61) {
        // Bit 4 toggles with the memory refresh, bit 5 is channel 2's output.
        refresh_ ^= 0x10;
        return uint8_t((port61_ & 0x0F) | refresh_);
    }
    return 0xFF;
}

void Speaker::portOut(uint16_t port, uint8_t value) {
    if (port == 0x61) {
        port61_ = value;
        update();
        return;
    }
    if (port == 0x43) {
        const int ch = value >> 6;
        if (ch == 3) return;  // read-back: not needed
        const uint8_t acc = uint8_t((value >> 4) & 3);
        if (acc == 0) return;  // latch
        access_[std::size_t(ch)] = acc;
        // A new control word restarts the pair, so the next data byte is taken as the low one.
        byteIndex_[std::size_t(ch)] = 0;
        return;
    }
    const int ch = port - 0x40;
    auto& r = reload_[std::size_t(ch)];
    switch (access_[std::size_t(ch)]) {
    case 1:
        r = value;
        break;
    case 2:
        r = uint16_t(value << 8);
        break;
    default:
        if (byteIndex_[std::size_t(ch)] == 0) {
            r = uint16_t((r & 0xFF00) | value);
            byteIndex_[std::size_t(ch)] = 1;
            return;  // the count starts with the high byte
        }
        r = uint16_t((r & 0x00FF) | (value << 8));
        byteIndex_[std::size_t(ch)] = 0;
        break;
    }
    if (ch == 2) update();
}

void Speaker::update() {
    const bool on = (port61_ & 3) == 3;
    // Both gate bits must be set to sound. A reload of 0 counts as 65536, about 18.2 Hz; 1193
    // gives about 1000 Hz.
    const double f = on ? 1193182.0 / (reload_[2] == 0 ? 65536.0 : reload_[2]) : 0.0;
    const double was = current_.load();
    if (f == was) return;
    const uint64_t now = m_.nowUs();
    // An endUs of 0 marks the tone still sounding, so a pitch change ends it at the moment the
    // next begins.
    if (was != 0 && !log_.empty() && log_.back().endUs == 0) log_.back().endUs = now;
    if (f != 0) log_.push_back(Tone{f, now, 0});
    current_.store(f);
}

}  // namespace platform
