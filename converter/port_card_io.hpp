// What the port-card branches share: port access at the working base,
// their pauses, and the converter's limit check.
#pragma once

#include <cstdint>
#include <string>

#include "converter/converter_call.hpp"
#include "converter/converter_state.hpp"
#include "platform/pc/machine.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/toolkit_state.hpp"

namespace converter::port_cards {

class PortIo {
public:
    explicit PortIo(ConverterCall& call) : call_(call), m_(call.Tk.Low.Pc) {}

    platform::Machine& machine() { return m_; }
    uint16_t base() const { return uint16_t(call_.WorkPort); }

    // At a fixed address, and at an offset from the working base.
    uint8_t in(uint16_t port) { return m_.in(port); }
    void out(uint16_t port, int value) { m_.out(port, uint8_t(value)); }
    uint8_t inAt(int offset) { return m_.in(uint16_t(base() + offset)); }
    void outAt(int offset, int value) { m_.out(uint16_t(base() + offset), uint8_t(value)); }

    // BusyWait(n) with the program's calibration.
    void busyWait(int16_t n) { toolkit::machine::BusyWait(call_.Tk.Low, n, call_.State.LoopsPerTick); }
    void waitTicks(int16_t n) { toolkit::machine::WaitTicks(call_.Tk.Low, n); }
    // An empty counting loop of n passes: n microseconds of machine time,
    // slept rather than spun.
    void countingLoop(int n) {
        if (n <= 0) return;
        const uint64_t end = m_.nowUs() + uint64_t(n);
        const int wakeUp = m_.schedule(end, [](platform::Machine&) {});
        while (m_.nowUs() < end) m_.poll(platform::PollKind::Time);
        m_.cancel(wakeUp);
    }

private:
    ConverterCall& call_;
    platform::Machine& m_;
};

// The converter's top code sets "Wandlergrenze"; the value still counts.
inline void CheckConverterLimit(ConverterCall& call, float top) {
    if (call.Args.Value == top) call.Args.StatusText = "Wandlergrenze";
}

// The branches of the plug-in cards (the printer-port converters are with
// the dispatch).
void ReadTwelveBitCard(ConverterCall& call);
void ReadAlternatingReadCard(ConverterCall& call);
void ReadFixedPortCard(ConverterCall& call);
void ReadRangeSwitchCard(ConverterCall& call);
void ReadTwoDataPortCard(ConverterCall& call);
void ReadGainSwitchCard(ConverterCall& call);
void ReadStartedCard(ConverterCall& call);
void ReadSelectRegisterCard(ConverterCall& call);

}  // namespace converter::port_cards
