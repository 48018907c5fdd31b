// One PC as the programs expect it: the machine with its BIOS, display
// adapter, keyboard, mouse and speaker.
#pragma once

#include <array>
#include <memory>

#include "platform/devices/keyboard.hpp"
#include "platform/pc/machine.hpp"
#include "platform/devices/mouse.hpp"
#include "platform/devices/speaker.hpp"
#include "platform/devices/uart.hpp"
#include "platform/devices/video.hpp"

namespace platform {

struct PcConfig {
    AdapterKind adapter = AdapterKind::Ega;
    bool mouse = true;
    bool scriptedClock = true;
};

class Pc {
public:
    explicit Pc(const PcConfig& cfg = {});
    // With a clock of the caller's (a scripted clock set to a given time).
    Pc(const PcConfig& cfg, std::unique_ptr<Clock> clock);
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Machine machine;
    VideoAdapter video;
    Keyboard keyboard;
    MouseDriver mouse;
    Speaker speaker;

    // COM1..COM4 (3F8h IRQ 4, 2F8h IRQ 3, 3E8h IRQ 4, 2E8h IRQ 3).
    Uart& com(int n) { return *com_.at(size_t(n - 1)); }

    const PcConfig& config() const { return config_; }
    // The scripted clock, or nullptr on a real clock.
    ScriptedClock* scriptedClock();

private:
    PcConfig config_;
    std::array<std::unique_ptr<Uart>, 4> com_;
    void installBios();
};

}  // namespace platform
