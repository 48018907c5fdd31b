/*
 * Assembles a PC around one Machine: the devices are constructed on it, the BIOS data area is
 * filled in, and then each device installs itself. The number of serial ports, limited to 0-4,
 * decides how many UARTs exist, and the BIOS tables are derived from those UARTs.
 */
#include "platform/devices/pc.hpp"

#include "platform/pc/bda.hpp"
#include "platform/pc/bios.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

std::unique_ptr<Clock> makeClock(bool scripted) {
    if (scripted) return std::make_unique<ScriptedClock>();
    return std::make_unique<RealClock>();
}

constexpr uint16_t kComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kComIrqs[4] = {4, 3, 4, 3};

}  // namespace

Pc::Pc(const PcConfig& cfg) : Pc(cfg, makeClock(cfg.scriptedClock)) {}

Pc::Pc(const PcConfig& cfg, std::unique_ptr<Clock> clock)
    : machine(std::move(clock)), video(machine, cfg.adapter), keyboard(machine), mouse(machine, video),
      speaker(machine), config_(cfg) {
    const size_t ports = size_t(std::clamp(cfg.serialPorts, 0, 4));
    for (size_t i = 0; i < ports; ++i)
        com_[i] = std::make_unique<Uart>(machine, kComBases[i], kComIrqs[i], cfg.uartModel);
    // The UARTs must exist by now, since installBios() counts them and reads their base addresses.
    installBios();
    video.install();
    keyboard.install();
    speaker.install();
    mouse.install(cfg.mouse);
    for (size_t i = 0; i < ports; ++i) com_[i]->install();
}

Uart& Pc::com(int n) {
    if (!hasCom(n)) throw std::out_of_range("COM" + std::to_string(n) + ": no such serial port on this machine");
    return *com_[size_t(n - 1)];
}

int Pc::comCount() const {
    // The ports are filled from COM1 without gaps, so this count is also the highest port number;
    // installBios() relies on that when it indexes com_.
    return int(std::count_if(com_.begin(), com_.end(), [](const std::unique_ptr<Uart>& u) { return bool(u); }));
}

ScriptedClock* Pc::scriptedClock() { return dynamic_cast<ScriptedClock*>(&machine.clock()); }

void Pc::installBios() {
    Machine& m = machine;
    // Serial and printer port tables; the word at 0040:000E stays free.
    const int serial = comCount();
    for (int i = 0; i < serial; ++i) m.setRaw16(bda::kComBase + 2 * uint32_t(i), com_[size_t(i)]->base());
    m.setRaw16(bda::kLptBase + 0, 0x378);
    const AdapterProfile& prof = adapterProfile(config_.adapter);
    // Equipment: one floppy drive, maths coprocessor, initial video mode,
    // the serial ports, one printer.
    uint16_t equip = uint16_t(0x0001 | 0x0002 | (unsigned(serial) << 9) | (1u << 14));
    // Bits 4-5 give the initial mode, 30h for monochrome and 20h for 80-column colour. Four serial
    // ports on a colour adapter make 0003h + 0800h + 4000h + 0020h = 4823h.
    equip = uint16_t(equip | (prof.monochrome ? 0x30 : 0x20));
    m.setRaw16(bda::kEquipment, equip);
    for (int i = 0; i < 3; ++i) m.setRaw8(bda::kLptTimeout + uint32_t(i), 20);
    for (int i = 0; i < 4; ++i) m.setRaw8(bda::kComTimeout + uint32_t(i), 1);

    installSystemBios(m);
}

}  // namespace platform
