// What the serial library's files share: the port lookup, ring and UART
// helpers. Not part of the library's interface.
#pragma once

#include <cstdint>

#include "converter/serial/serial_library.hpp"

namespace converter::serial::detail {

// What a call needs of its port beyond a slot.
enum class Needs { Bound, Open };

// The lookup of every call that names a port. On kDone, slot is the
// port's slot (bound now if it had none).
int16_t LookupPort(SerialPortLibrary& lib, int16_t port, Needs needs, uint16_t& slot);

// A machine edge for a call that acts; a device poll for a count or a
// status query, so that a loop on it alone waits for news.
inline void StartCall(SerialPortLibrary& lib) { lib.Pc.edge(); }
inline void StartQuery(SerialPortLibrary& lib) { lib.Pc.poll(platform::PollKind::Device); }

// Whether BIOS service 15h/C0h reports a PS/2 model.
bool IsPs2Machine(SerialPortLibrary& lib);

// The line control byte of parity 0..4, stop bits 1..2, data bits 5..8.
uint8_t LineControlByte(uint8_t parity, uint8_t stopBits, uint8_t dataBits);

// Gives the slot's UART the registers an open found, masks its IRQ unless
// another listed slot takes interrupts on it; OpenFlag := 0.
void RestoreUart(SerialPortLibrary& lib, uint16_t slot);

// Sets or clears the IRQ's bit in the mask register of its controller.
void SetIrqMasked(SerialPortLibrary& lib, uint16_t irq, bool masked);

// The interrupt vector of an IRQ.
constexpr uint8_t IrqVector(uint16_t irq) { return irq < 8 ? uint8_t(0x08 + irq) : uint8_t(0x70 + irq - 8); }

// The next position of a ring pointer.
inline uint16_t RingNext(uint16_t pointer, uint16_t start, uint16_t last) {
    return pointer == last ? start : uint16_t(pointer + 1);
}

// Empty a ring (pointers to its start, no UART access).
void EmptyRxRing(PortControlBlock& b);
void EmptyTxRing(PortControlBlock& b);

// A direction translates while its table changes anything.
bool TableChangesAnything(const TranslationTable& t);

// Interrupts off for a stretch, and back as they were.
class InterruptsOff {
public:
    explicit InterruptsOff(platform::Machine& m) : m_(m), wasOn_(m.interruptsEnabled()) { m_.cli(); }
    ~InterruptsOff() {
        if (wasOn_) m_.sti();
    }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    platform::Machine& m_;
    bool wasOn_;
};

// A byte counter of the resident state, raised for a stretch.
class Raised {
public:
    explicit Raised(uint8_t& counter) : counter_(counter) { ++counter_; }
    ~Raised() { --counter_; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    uint8_t& counter_;
};

}  // namespace converter::serial::detail
