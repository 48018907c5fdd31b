#include "platform/devices/pc.hpp"

#include "platform/pc/bda.hpp"
#include "platform/pc/bios.hpp"

namespace platform {

namespace {

std::unique_ptr<Clock> makeClock(bool scripted) {
    if (scripted) return std::make_unique<ScriptedClock>();
    return std::make_unique<RealClock>();
}

}  // namespace

Pc::Pc(const PcConfig& cfg) : Pc(cfg, makeClock(cfg.scriptedClock)) {}

Pc::Pc(const PcConfig& cfg, std::unique_ptr<Clock> clock)
    : machine(std::move(clock)), video(machine, cfg.adapter), keyboard(machine), mouse(machine, video),
      speaker(machine), config_(cfg) {
    installBios();
    video.install();
    keyboard.install();
    speaker.install();
    mouse.install(cfg.mouse);
    static constexpr uint16_t kComBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (size_t i = 0; i < 4; ++i) {
        com_[i] = std::make_unique<Uart>(machine, kComBases[i], (i % 2) ? 3 : 4);
        com_[i]->install();
    }
}

ScriptedClock* Pc::scriptedClock() { return dynamic_cast<ScriptedClock*>(&machine.clock()); }

void Pc::installBios() {
    Machine& m = machine;
    // Serial and printer port tables; the word at 0040:000E stays free.
    m.setRaw16(bda::kComBase + 0, 0x3F8);
    m.setRaw16(bda::kComBase + 2, 0x2F8);
    m.setRaw16(bda::kLptBase + 0, 0x378);
    const AdapterProfile& prof = adapterProfile(config_.adapter);
    // Equipment: one floppy drive, maths coprocessor, initial video mode,
    // two serial ports, one printer.
    uint16_t equip = 0x0001 | 0x0002 | (2u << 9) | (1u << 14);
    equip = uint16_t(equip | (prof.monochrome ? 0x30 : 0x20));
    m.setRaw16(bda::kEquipment, equip);
    for (int i = 0; i < 3; ++i) m.setRaw8(bda::kLptTimeout + uint32_t(i), 20);
    for (int i = 0; i < 4; ++i) m.setRaw8(bda::kComTimeout + uint32_t(i), 1);

    installSystemBios(m);
}

}  // namespace platform
