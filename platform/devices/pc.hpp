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
    // The serial ports: COM1..COMn (0-4), all of one UART model.
    int serialPorts = 4;
    Uart::Model uartModel = Uart::Model::Ns16550A;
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

    // COM1..COM4 (3F8h IRQ 4, 2F8h IRQ 3, 3E8h IRQ 4, 2E8h IRQ 3), as many
    // as the configuration gives; they are listed in that order in the
    // BIOS table at 0040:0000 and counted in the equipment word.
    // std::out_of_range for a port the machine does not have.
    Uart& com(int n);
    bool hasCom(int n) const { return n >= 1 && n <= 4 && com_[size_t(n - 1)]; }
    int comCount() const;

    const PcConfig& config() const { return config_; }
    // The scripted clock, or nullptr on a real clock.
    ScriptedClock* scriptedClock();

private:
    PcConfig config_;
    std::array<std::unique_ptr<Uart>, 4> com_;
    void installBios();
};

}  // namespace platform
