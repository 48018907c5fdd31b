/*
 * Binds port numbers to slots on demand and supplies the UART, interrupt mask and ring helpers
 * that opening and closing use. LookupPort is the gate: the first lookup prepares the address
 * table, and a port without a slot gets one only if a UART answers. RestoreUart undoes an open
 * from the values kept in the slot's block. When the record goes, its shared Self cell is cleared
 * before the removal starts.
 */
#include "converter/serial/serial_library.hpp"

#include <algorithm>

#include "converter/serial/serial_internal.hpp"
#include "converter/serial/serial_resident.hpp"

namespace converter::serial {

SerialPortLibrary::SerialPortLibrary(platform::Runtime& runtime)
    : RunTime(runtime), Pc(runtime.pc.machine), Self(std::make_shared<SerialPortLibrary*>(this)) {}

SerialPortLibrary::~SerialPortLibrary() {
    *Self = nullptr;
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        SerialUninstall(*this);
    } catch (...) {
        // The run is ending from inside the machine (a halt at an edge of
        // the removal's port accesses); the hooks still go with their
        // tokens.
    }
}

namespace detail {

namespace {

void Initialise(SerialPortLibrary& lib) {
    lib.Initialised = true;
    // The lambda holds its own share of the cell, so it may run after the record is gone.
    lib.RunTime.addExitRoutine([alive = lib.Self] {
        if (SerialPortLibrary* l = *alive) SerialExitRoutine(*l);
    });
    auto& ports = lib.PortAddresses.Ports;
    if (IsPs2Machine(lib)) {
        static constexpr uint16_t kPs2Bases[6] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
        for (int i = 0; i < 6; ++i) ports[size_t(2 + i)].Base = kPs2Bases[i];
        // Starts at index 1: port 1 keeps IRQ 4, ports 2..16 take 3.
        for (int i = 1; i < kPortNumbers; ++i) ports[size_t(i)].Irq = 3;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        // Runs after the PS/2 bases, so a nonzero BIOS word wins over them; a zero word leaves the
        // entry alone.
        if (const uint16_t base = lib.Pc.read16(0x400 + 2 * i)) ports[i].Base = base;
    }
}

}  // namespace

// Even Needs::Open binds an unbound port before it reports kPortNotOpen. A bound port is not
// probed again.
int16_t LookupPort(SerialPortLibrary& lib, int16_t port, Needs needs, uint16_t& slot) {
    if (!lib.Initialised) Initialise(lib);
    if (port < 1 || port > kPortNumbers) return kBadPortNumber;
    SlotTable& st = lib.Slots;
    const auto index = size_t(port - 1);
    if (st.PortSlot[index] == kNoSlot) {
        const auto free = std::find(st.SlotPort.begin(), st.SlotPort.end(), uint16_t(0));
        if (free == st.SlotPort.end()) return kNoFreeSlot;
        const uint16_t base = lib.PortAddresses.Ports[index].Base;
        if (lib.Pc.in(uint16_t(base + 5)) & 0x80) return kNoUart;
        *free = uint16_t(port);
        st.PortSlot[index] = uint16_t(free - st.SlotPort.begin());
    }
    slot = st.PortSlot[index];
    if (needs == Needs::Open && !st.Blocks[slot].OpenFlag) return kPortNotOpen;
    return kDone;
}

bool IsPs2Machine(SerialPortLibrary& lib) {
    platform::Regs r;
    r.setAh(0xC0);
    // Carry is set beforehand, so a BIOS that ignores the function and leaves the flags alone
    // reads as failure.
    r.cf = true;
    lib.Pc.interrupt(0x15, r);
    if (r.cf) return false;
    const uint8_t model = lib.Pc.peek8(r.es, uint16_t(r.bx + 2));
    const uint8_t subModel = lib.Pc.peek8(r.es, uint16_t(r.bx + 3));
    return model == 0xFA || model == 0xF8 ||
           (model == 0xFC && (subModel == 0x04 || subModel == 0x05 || subModel == 0x09));
}

// Nothing is checked here: parity must be 0..4 and dataBits 5..8. Even parity, 1 stop bit and 7
// data bits give 18h | 00h | 02h = 1Ah.
uint8_t LineControlByte(uint8_t parity, uint8_t stopBits, uint8_t dataBits) {
    static constexpr uint8_t kParityBits[5] = {0x00, 0x08, 0x18, 0x28, 0x38};
    return uint8_t(kParityBits[parity] | (stopBits == 2 ? 0x04 : 0x00) | (dataBits - 5));
}

void SetIrqMasked(SerialPortLibrary& lib, uint16_t irq, bool masked) {
    const uint16_t maskPort = irq < 8 ? 0x21 : 0xA1;
    // IRQ 10 is bit 2 of port A1h; a 1 bit masks the line.
    const auto bit = uint8_t(1u << (irq % 8));
    const uint8_t mask = lib.Pc.in(maskPort);
    lib.Pc.out(maskPort, masked ? uint8_t(mask | bit) : uint8_t(mask & ~bit));
}

void RestoreUart(SerialPortLibrary& lib, uint16_t slot) {
    platform::Machine& m = lib.Pc;
    PortControlBlock& b = lib.Slots.Blocks[slot];
    const IrqShareEntry& line = lib.IrqShares.Lines[b.IrqNumber % kIrqCount];
    const bool shared = std::any_of(line.Slots.begin(), line.Slots.end(), [&](uint16_t s) {
        return s != kNoSlot && s != slot && lib.Slots.Blocks[s].OpenFlag;
    });
    if (!shared) SetIrqMasked(lib, b.IrqNumber, true);
    const uint8_t lcr = LineControlByte(b.Parity, b.StopBits, b.DataBits);
    // Bit 7 maps the divisor latch over base and base+1, so it must be cleared again before IER is
    // written.
    m.out(b.LineControlRegister, uint8_t(lcr | 0x80));
    m.out(b.DataRegister, b.SavedDivisorLow);
    m.out(b.InterruptEnableRegister, b.SavedDivisorHigh);
    m.out(b.LineControlRegister, lcr);
    m.out(b.InterruptEnableRegister, b.SavedInterruptEnable);
    m.out(b.LineControlRegister, b.SavedLineControl);
    m.out(b.ModemControlRegister, b.SavedModemControl);
    b.OpenFlag = 0;
}

void EmptyRxRing(PortControlBlock& b) {
    b.RxCount = 0;
    b.RxReadPointer = b.RxWritePointer = b.RxBufferStart;
    b.RxLastAddress = uint16_t(b.RxBufferStart + b.RxBufferSize - 1);
}

void EmptyTxRing(PortControlBlock& b) {
    b.TxCount = 0;
    b.TxReadPointer = b.TxWritePointer = b.TxBufferStart;
    b.TxLastAddress = uint16_t(b.TxBufferStart + b.TxBufferSize - 1);
}

bool TableChangesAnything(const TranslationTable& t) {
    // A count of 1 with the character itself as First still counts as a change.
    return std::any_of(t.begin(), t.end(), [](const TranslationEntry& e) { return e.Count != 0xFF; });
}

}  // namespace detail

}  // namespace converter::serial
