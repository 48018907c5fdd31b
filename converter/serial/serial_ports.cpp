/*
 * Opens, reconfigures and closes ports and keeps the port address table. Line settings are checked
 * in full before any are stored or the UART is programmed. An open copies the table entry into the
 * slot's block, saves the UART, programs it, hooks the IRQ, then drains and resets the port; a
 * reconfigure repeats only the programming and the reset. A close works from the block's copy, so
 * table changes made meanwhile do not reach an open port.
 */
#include "converter/serial/serial_ports.hpp"

#include <algorithm>

#include "converter/serial/serial_internal.hpp"
#include "converter/serial/serial_resident.hpp"

namespace converter::serial {

using detail::LookupPort;
using detail::Needs;

namespace {

// The divisor is 115200 divided by the rate, fraction dropped: 110 gives 1047. Rates beyond
// int16_t are given as minus a hundredth, so -1152 means 115200 and divisor 1.
struct BaudRate {
    int16_t rate;  // as the caller gives it
    uint16_t divisor;
};

constexpr BaudRate kBaudRateTable[18] = {
    {50, 2304}, {75, 1536}, {110, 1047}, {134, 859}, {150, 768}, {300, 384}, {600, 192}, {1200, 96}, {1800, 64},
    {2000, 57}, {2400, 48}, {4800, 24},  {9600, 12}, {14400, 8}, {19200, 6}, {-384, 3},  {-576, 2},  {-1152, 1},
};

struct LineSetup {
    uint16_t divisor = 0;
    uint8_t parity = 0, stopBits = 0, dataBits = 0;
};

// Checks the settings in the order baud, parity, stop bits, data bits.
int16_t ValidateLine(int16_t baud, int16_t parity, int16_t stopBits, int16_t dataBits, LineSetup& setup) {
    const auto* rate = std::find_if(std::begin(kBaudRateTable), std::end(kBaudRateTable),
                                    [baud](const BaudRate& b) { return b.rate == baud; });
    if (rate == std::end(kBaudRateTable)) return kBadBaudRate;
    if (parity < 0 || parity > 4) return kBadParity;
    if (stopBits != 1 && stopBits != 2) return kBadStopBits;
    if (dataBits < 5 || dataBits > 8) return kBadDataBits;
    // Written only after the checks have passed, so the narrowing loses nothing and a failure
    // leaves the caller's record as it was.
    setup = LineSetup{rate->divisor, uint8_t(parity), uint8_t(stopBits), uint8_t(dataBits)};
    return kDone;
}

void StoreLine(PortControlBlock& b, int16_t baud, const LineSetup& setup) {
    b.OpenBaudRate = baud;
    b.Parity = setup.parity;
    b.StopBits = setup.stopBits;
    b.DataBits = setup.dataBits;
}

void ProgramUart(platform::Machine& m, const PortControlBlock& b, const LineSetup& setup) {
    const uint8_t lcr = detail::LineControlByte(setup.parity, setup.stopBits, setup.dataBits);
    m.out(b.LineControlRegister, uint8_t(lcr | 0x80));
    // With bit 7 of the line control register set, base and base+1 take the divisor: 2304 is
    // 0900h, so 00h and then 09h.
    m.out(b.DataRegister, uint8_t(setup.divisor));
    m.out(b.InterruptEnableRegister, uint8_t(setup.divisor >> 8));
    m.out(b.LineControlRegister, lcr);
}

void SaveUart(platform::Machine& m, PortControlBlock& b) {
    b.SavedModemControl = m.in(b.ModemControlRegister);
    // Read before bit 7 goes on below, since base+1 then shows the divisor's high byte. The bit is
    // left set; ProgramUart clears it next.
    b.SavedInterruptEnable = m.in(b.InterruptEnableRegister);
    b.SavedLineControl = m.in(b.LineControlRegister);
    m.out(b.LineControlRegister, uint8_t(b.SavedLineControl | 0x80));
    b.SavedDivisorLow = m.in(b.DataRegister);
    b.SavedDivisorHigh = m.in(b.InterruptEnableRegister);
    b.UartSaved = 1;
}

void TakeAddresses(PortControlBlock& b, const PortAddressEntry& entry) {
    b.IrqNumber = entry.Irq;
    b.BaseAddress = entry.Base;
    b.DataRegister = entry.Base;
    b.InterruptEnableRegister = uint16_t(entry.Base + 1);
    b.InterruptIdRegister = uint16_t(entry.Base + 2);
    b.LineControlRegister = uint16_t(entry.Base + 3);
    b.ModemControlRegister = uint16_t(entry.Base + 4);
    b.LineStatusRegister = uint16_t(entry.Base + 5);
    b.ModemStatusRegister = uint16_t(entry.Base + 6);
}

// Lists the slot on its IRQ and points the IRQ's vector at the library's
// entry routine. The vector the IRQ had before the library first hooked
// it is kept for every later close.
void HookIrq(SerialPortLibrary& lib, uint16_t slot) {
    const uint16_t irq = lib.Slots.Blocks[slot].IrqNumber;
    IrqShareEntry& line = lib.IrqShares.Lines[irq];
    if (std::find(line.Slots.begin(), line.Slots.end(), slot) == line.Slots.end()) {
        line.Slots[line.Count] = slot;
        ++line.Count;
    }
    const uint8_t vector = detail::IrqVector(irq);
    if (!line.Entry) {
        if (!line.HasSavedVector) {
            // Read before hookVector replaces it. The flag stays set after a close, so a later
            // open does not record whatever vector is there then.
            line.SavedVector = lib.Pc.getVector(vector);
            line.HasSavedVector = true;
        }
        line.Entry =
            lib.Pc.hookVector(vector, [&lib, irq](platform::Machine&, platform::Regs&) { SerialIrqEntry(lib, irq); });
    } else if (lib.Pc.getVector(vector) != line.Entry.address()) {
        // The entry is hooked but the vector now points elsewhere: it is pointed back without
        // creating a second hook.
        lib.Pc.setVector(vector, line.Entry.address());
    }
}

void UnlistSlot(SerialPortLibrary& lib, uint16_t slot) {
    const uint16_t irq = lib.Slots.Blocks[slot].IrqNumber;
    IrqShareEntry& line = lib.IrqShares.Lines[irq];
    const auto it = std::find(line.Slots.begin(), line.Slots.end(), slot);
    if (it == line.Slots.end()) return;
    // Closes the gap to keep the list packed: slots 2, 0, 3 without 0 become 2, 3, and the last
    // entry is then freed.
    std::move(it + 1, line.Slots.end(), it);
    line.Slots.back() = kNoSlot;
    --line.Count;
    if (line.Count == 0) {
        line.Entry.reset();
        lib.Pc.setVector(detail::IrqVector(irq), line.SavedVector);
    }
}

// IER and MCR on, drain the UART for up to a second, then a fresh start:
// empty rings, cleared counters, the IRQ unmasked.
void EnableAndDrain(SerialPortLibrary& lib, PortControlBlock& b) {
    platform::Machine& m = lib.Pc;
    m.out(b.InterruptEnableRegister, 0x0F);
    m.out(b.ModemControlRegister, 0x0B);
    // At about 18.2 timer ticks a second, the loop gives up at the 19th, roughly a second.
    b.TickCount = 0;
    while (b.TickCount <= 18) {
        b.LastLineStatus = m.in(b.LineStatusRegister);
        b.LastModemStatus = m.in(b.ModemStatusRegister);
        m.in(b.DataRegister);
        // Bit 0 of the interrupt ID reads 1 when nothing is pending. The status and data reads
        // above clear the causes; the bytes read are discarded.
        if (m.in(b.InterruptIdRegister) & 0x01) break;
    }
    b.OpenFlag = 1;
    b.BreakTicks = 0;
    b.Suspended = 0;
    b.SentCount = 0;
    b.BreakCount = b.FramingErrorCount = b.ParityErrorCount = b.OverrunCount = 0;
    // A character delay set earlier is dropped too, also by a reconfigure; flow control and
    // translation are left alone.
    b.CharDelayTicks = b.CharDelayGiven = 0;
    detail::EmptyRxRing(b);
    detail::EmptyTxRing(b);
    // Done last, so an IRQ that was masked stays quiet until the rings and counters are reset.
    detail::SetIrqMasked(lib, b.IrqNumber, false);
}

}  // namespace

void SerialOpen(SerialPortLibrary& lib, int16_t port, int16_t baud, int16_t parity, int16_t stopBits, int16_t dataBits,
                int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if ((status = LookupPort(lib, port, Needs::Bound, slot)) != kDone) return;
    LineSetup setup;
    // The lookup has already bound a slot, which the port keeps even when a setting is refused.
    if ((status = ValidateLine(baud, parity, stopBits, dataBits, setup)) != kDone) return;
    PortControlBlock& b = lib.Slots.Blocks[slot];
    const bool alreadyOpen = b.OpenFlag;
    if (!alreadyOpen) TakeAddresses(b, lib.PortAddresses.Ports[size_t(port - 1)]);
    StoreLine(b, baud, setup);
    // Needs the addresses taken above and must come before ProgramUart. On an open port it would
    // replace the saved state with the library's own settings.
    if (!alreadyOpen) SaveUart(lib.Pc, b);
    ProgramUart(lib.Pc, b, setup);
    if (!alreadyOpen) HookIrq(lib, slot);
    // Has to precede EnableAndDrain, whose time limit counts ticks from the timer hook.
    if (!lib.Resident.TerminateHook) InstallSerialHooks(lib);
    EnableAndDrain(lib, b);
    status = kDone;
}

void SerialReconfigure(SerialPortLibrary& lib, int16_t port, int16_t baud, int16_t parity, int16_t stopBits,
                       int16_t dataBits, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if ((status = LookupPort(lib, port, Needs::Open, slot)) != kDone) return;
    LineSetup setup;
    if ((status = ValidateLine(baud, parity, stopBits, dataBits, setup)) != kDone) return;
    PortControlBlock& b = lib.Slots.Blocks[slot];
    StoreLine(b, baud, setup);
    ProgramUart(lib.Pc, b, setup);
    EnableAndDrain(lib, b);
    status = kDone;
}

void SerialClose(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if ((status = LookupPort(lib, port, Needs::Open, slot)) != kDone) return;
    PortControlBlock& b = lib.Slots.Blocks[slot];
    // The UART is restored and an unshared IRQ masked while the library's vector is still in
    // place; only then may UnlistSlot give the vector back.
    detail::RestoreUart(lib, slot);
    b.TxStoreRoutine = b.RxFetchRoutine = ByteRoutine::Plain;
    UnlistSlot(lib, slot);
    status = kDone;
}

void GetPortAddress(SerialPortLibrary& lib, int16_t port, int16_t& base, int16_t& irq, int16_t& status) {
    detail::StartCall(lib);
    if (port < 1 || port > kPortNumbers) {
        status = kBadPortNumber;
        return;
    }
    // Comes from the table, not the block: for an open port it can differ from the address in use.
    const PortAddressEntry& e = lib.PortAddresses.Ports[size_t(port - 1)];
    base = int16_t(e.Base);
    irq = int16_t(e.Irq);
    status = kDone;
}

void SetPortAddress(SerialPortLibrary& lib, int16_t port, int16_t base, int16_t irq, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    // Other failures are ignored, so a port with no UART at its present address can still be given
    // a new one. The lookup must come first: its one-time initialisation could otherwise overwrite
    // the entry later.
    if ((status = LookupPort(lib, port, Needs::Bound, slot)) == kBadPortNumber) return;
    // The cast turns negative numbers into large ones, so -1 (65535) is refused as well.
    if (uint16_t(irq) > 15) {
        status = kBadIrq;
        return;
    }
    lib.PortAddresses.Ports[size_t(port - 1)] = PortAddressEntry{uint16_t(base), uint16_t(irq)};
    status = kDone;
}

void GetBiosPortAddresses(SerialPortLibrary& lib, int16_t& com1, int16_t& com2, int16_t& com3, int16_t& com4) {
    detail::StartCall(lib);
    int16_t* out[4] = {&com1, &com2, &com3, &com4};
    for (uint32_t i = 0; i < 4; ++i) *out[i] = int16_t(lib.Pc.read16(0x400 + 2 * i));
}

void CheckPort(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    status = LookupPort(lib, port, Needs::Bound, slot);
}

void ReleasePort(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    status = LookupPort(lib, port, Needs::Bound, slot);
    if (status == kBadPortNumber) return;
    status = kDone;
    SlotTable& st = lib.Slots;
    // Read again from the table, because a failed lookup leaves slot at 0, which is a valid slot
    // number.
    slot = st.PortSlot[size_t(port - 1)];
    if (slot == kNoSlot) return;  // no UART or no slot: nothing was bound
    if (st.Blocks[slot].OpenFlag) {
        status = kPortStillOpen;
        return;
    }
    // Both directions of the binding must be cleared together, or the port would still find a slot
    // that another can take.
    st.SlotPort[slot] = 0;
    st.PortSlot[size_t(port - 1)] = kNoSlot;
}

int16_t DetectSerialPorts(SerialPortLibrary& lib, int16_t segment, int16_t offset) {
    platform::Machine& m = lib.Pc;
    detail::StartCall(lib);
    int16_t mouseIrq = 0;
    // A zero segment is taken as no mouse driver, and the interrupt is not raised. Function 24h
    // returns the mouse type in CH, 2 for serial, and its IRQ in CL.
    if (m.getVector(0x33).seg != 0) {
        platform::Regs r;
        r.ax = 0x0024;
        m.interrupt(0x33, r);
        if (r.ch() == 2) mouseIrq = r.cl();
    }
    static constexpr uint16_t kStandard[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static constexpr uint16_t kPs2[8] = {0x3F8, 0x2F8, 0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
    const bool ps2 = detail::IsPs2Machine(lib);
    const auto seg = uint16_t(segment);
    auto word = [&](int index, uint16_t value) {
        // The offset wraps within the segment: FFFEh with index 1 gives 0000h. The caller's area
        // needs 5 words, or 9 on a PS/2.
        m.write16(platform::Machine::lin(seg, uint16_t(uint16_t(offset) + 2 * index)), value);
    };
    word(0, ps2 ? 0xFFFF : 0);
    const uint16_t* bases = ps2 ? kPs2 : kStandard;
    const int count = ps2 ? 8 : 4;
    for (int i = 0; i < count; ++i) word(1 + i, (m.in(uint16_t(bases[i] + 5)) & 0x80) ? 0 : 0xFFFF);
    return mouseIrq;
}

int16_t HasFifoUart(SerialPortLibrary& lib, int16_t port) {
    platform::Machine& m = lib.Pc;
    detail::StartCall(lib);
    uint16_t slot = 0;
    if (LookupPort(lib, port, Needs::Open, slot) != kDone) return 0;
    const PortControlBlock& b = lib.Slots.Blocks[slot];
    const uint8_t first = m.in(b.InterruptIdRegister);
    m.out(b.InterruptIdRegister, 0x01);
    m.out(b.InterruptIdRegister, 0xC1);
    // The top two bits of the interrupt ID read 1 while FIFOs are on; a UART without them shows 0
    // there.
    const uint8_t second = m.in(b.InterruptIdRegister);
    // The FIFO control register is write-only: the FIFOs go back to what
    // the first read showed (writing the IIR byte would switch them on).
    m.out(b.InterruptIdRegister, (first & 0xC0) ? 0xC1 : 0x00);
    return (second & 0xC0) ? -1 : 0;
}

void GetLineSettings(SerialPortLibrary& lib, int16_t port, int16_t& baud, int16_t& parity, int16_t& stopBits,
                     int16_t& dataBits, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if ((status = LookupPort(lib, port, Needs::Open, slot)) != kDone) return;
    const PortControlBlock& b = lib.Slots.Blocks[slot];
    // In the caller's form, so 115200 comes back as -1152. On failure the four outputs keep their
    // values.
    baud = b.OpenBaudRate;
    parity = b.Parity;
    stopBits = b.StopBits;
    dataBits = b.DataBits;
}

}  // namespace converter::serial
