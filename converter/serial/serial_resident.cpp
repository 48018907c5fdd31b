/*
 * Serves the UARTs from two sides, the IRQ entry and the timer tick, which both end in
 * SerialInterruptService and work on the rings of the port blocks. ServiceActive, CurrentSlot and
 * HookRunning tell each path when it has come in on top of another. The service leaves PacingTicks
 * or RetryTicks behind when sending has to wait, and the timer hook counts them down and starts it
 * again. The DOS hooks count child programs, so that only the end of the program itself leads to
 * SerialUninstall.
 */
#include "converter/serial/serial_resident.hpp"

#include "converter/serial/serial_internal.hpp"

namespace converter::serial {

namespace {

// A UART that keeps reporting an interrupt (a stream faster than the
// service, a chip that is not there) does not hold the service forever.
constexpr int kMaxServicePasses = 64;

constexpr uint8_t kEndOfInterrupt = 0x20;

// Port number 0 marks a free slot; SerialUninstall writes it to unbind.
bool Bound(const SerialPortLibrary& lib, uint16_t slot) { return lib.Slots.SlotPort[slot] != 0; }

// The caller must have seen an empty transmit register and a nonzero TxCount, as nothing is
// checked here. A nonzero CharDelayTicks starts PacingTicks, which bars the next send until the
// timer hook has counted it down.
void SendOne(platform::Machine& m, PortControlBlock& b) {
    const uint8_t byte = b.RingArea[b.TxReadPointer];
    b.TxReadPointer = detail::RingNext(b.TxReadPointer, b.TxBufferStart, b.TxLastAddress);
    --b.TxCount;
    m.out(b.DataRegister, byte);
    ++b.SentCount;
    if (b.CharDelayTicks) b.PacingTicks = b.CharDelayTicks;
}

void ReceiveOne(PortControlBlock& b, uint8_t byte) {
    if (b.XonXoffEnabled) {
        if (byte == b.XoffChar) {
            // A repeated XOFF starts the timeout afresh, since the timer hook counts XoffTimer up
            // from here.
            b.XoffHeld = 1;
            b.XoffTimer = 0;
            return;
        }
        if (b.XoffHeld) {
            if (byte == b.XonChar) {
                b.XoffHeld = 0;
                b.XoffTimer = 0;
            }
            return;
        }
    }
    if (b.RxCount < b.RxBufferSize) {
        b.RingArea[b.RxWritePointer] = byte;
        b.RxWritePointer = detail::RingNext(b.RxWritePointer, b.RxBufferStart, b.RxLastAddress);
        ++b.RxCount;
    } else {
        // A full ring keeps its old bytes and drops the new one, counted together with the
        // overruns the UART reports.
        ++b.OverrunCount;
    }
}

void CountLineErrors(PortControlBlock& b, uint8_t lsr) {
    if (lsr & 0x10) {
        // BreakTicks grows by one per timer tick. With a limit of 3, a break seen at 3 ticks is
        // counted and the ticks restart, so break reports during the next two ticks add nothing.
        if (b.BreakTicks >= b.BreakDebounceLimit) {
            ++b.BreakCount;
            b.BreakTicks = 0;
        }
    } else {
        b.BreakTicks = 0;
    }
    if (lsr & 0x08) ++b.FramingErrorCount;
    if (lsr & 0x04) ++b.ParityErrorCount;
    if (lsr & 0x02) ++b.OverrunCount;
}

}  // namespace

void SerialIrqEntry(SerialPortLibrary& lib, int irq) {
    const IrqShareEntry& line = lib.IrqShares.Lines[size_t(irq)];
    for (const uint16_t slot : line.Slots) {
        if (slot == kNoSlot) break;
        lib.Resident.CurrentSlot = slot;
        SerialInterruptService(lib, slot);
    }
    if (irq >= 8) lib.Pc.out(0xA0, kEndOfInterrupt);
    lib.Pc.out(0x20, kEndOfInterrupt);
}

void SerialInterruptService(SerialPortLibrary& lib, uint16_t slot) {
    platform::Machine& m = lib.Pc;
    PortControlBlock& b = lib.Slots.Blocks[slot];
    const detail::Raised active(lib.Resident.ServiceActive);
    b.StallTicks = 0;
    if (b.Suspended || !b.DataRegister) return;
    for (int pass = 0; pass < kMaxServicePasses; ++pass) {
        b.LastModemStatus = m.in(b.ModemStatusRegister);
        // Reading the line status clears its error bits in the UART, so this one value serves all
        // tests of the pass and is kept for GetLineStatusBits.
        const uint8_t lsr = b.LastLineStatus = m.in(b.LineStatusRegister);
        if ((lsr & 0x20) && b.TxCount && !b.PacingTicks) {
            // With CTS flow only CTS gates the transmitter; without it an
            // XOFF received and then the caller's hold do.
            const bool may =
                b.CtsFlow ? (b.LastModemStatus & 0x10) != 0 : !((b.XonXoffEnabled && b.XoffHeld) || b.TxHold);
            // A byte held back brings no further transmit interrupt, so RetryTicks = 1 makes the
            // next timer tick run the service again.
            if (may)
                SendOne(m, b);
            else
                b.RetryTicks = 1;
        }
        if (lsr & 0x01) ReceiveOne(b, m.in(b.DataRegister));
        if (lsr & 0x1E) CountLineErrors(b, lsr);
        // Bit 0 set means that no interrupt is pending. Leaving earlier could silence an
        // edge-triggered IRQ line, which gives no new edge while a cause still stands.
        if (m.in(b.InterruptIdRegister) & 0x01) break;
    }
}

void SerialStartService(SerialPortLibrary& lib, uint16_t slot) {
    const detail::InterruptsOff off(lib.Pc);
    ResidentState& rs = lib.Resident;
    if (rs.ServiceActive && rs.CurrentSlot == slot) return;
    rs.CurrentSlot = slot;
    SerialInterruptService(lib, slot);
}

void SerialTimerHook(SerialPortLibrary& lib, platform::Regs& r) {
    platform::Machine& m = lib.Pc;
    ResidentState& rs = lib.Resident;
    const platform::FarPtr previous = rs.TimerHook.previous();
    // The early end of interrupt below lets a new tick arrive during the chain. That one, or a
    // tick inside a service run, only chains and counts nothing.
    if (rs.ServiceActive || rs.HookRunning) {
        m.callFar(previous, r);
        return;
    }
    const detail::Raised running(rs.HookRunning);
    // The tick is ended first, so that the UART interrupts, which rank
    // below it, are not held off while the chain runs.
    m.out(0x20, kEndOfInterrupt);
    m.callFar(previous, r);
    for (uint16_t slot = 0; slot < kSlotCount; ++slot) {
        if (!Bound(lib, slot)) continue;
        PortControlBlock& b = lib.Slots.Blocks[slot];
        ++b.XoffTimer;
        ++b.StallTicks;
        ++b.BreakTicks;
        ++b.TickCount;
        // Releasing the hold sends nothing by itself; a retry left by the service is counted down
        // below, in this same tick, and then sends.
        if (b.XonXoffEnabled && b.XoffTimer >= b.XoffTimeoutLimit) {
            b.XoffTimer = 0;
            b.XoffHeld = 0;
        }
        // Only an open port is served from the tick: a closed one may be
        // driven by someone else, and its leftovers stay in the ring.
        const bool open = b.OpenFlag;
        if (b.PacingTicks && --b.PacingTicks == 0) {
            if (open) SerialStartService(lib, slot);
            continue;
        }
        if (b.RetryTicks && --b.RetryTicks == 0) {
            if (open) SerialStartService(lib, slot);
            continue;
        }
        if (open && b.StallTicks >= 2) SerialStartService(lib, slot);
    }
}

void SerialDosHook(SerialPortLibrary& lib, platform::Regs& r) {
    platform::Machine& m = lib.Pc;
    ResidentState& rs = lib.Resident;
    // Read first, because SerialUninstall resets the DosHook token and the call must still be
    // chained afterwards.
    const platform::FarPtr previous = rs.DosHook.previous();
    if (r.ax == 0x4B00) {
        // Counted before the call, as the child ends inside it and its own 4Ch takes the count
        // down again.
        const uint16_t before = rs.ChildProgramCount;
        ++rs.ChildProgramCount;
        m.callFar(previous, r);
        if (r.cf) rs.ChildProgramCount = before;  // DOS refused: no child ran
        return;
    }
    if (r.ah() == 0x4C || r.ah() == 0x00) {
        if (rs.ChildProgramCount == 0) {
            SerialUninstall(lib);
            rs.LibraryRemoved = 1;
        } else {
            --rs.ChildProgramCount;
        }
        m.callFar(previous, r);
        return;
    }
    // Held back only for the program itself; a child's request, and the one SerialUninstall makes
    // after setting LibraryRemoved, go through to DOS.
    if (r.ax == 0x251C && rs.ChildProgramCount == 0 && !rs.LibraryRemoved) {
        r.cf = false;
        return;
    }
    m.callFar(previous, r);
}

void SerialTerminateHook(SerialPortLibrary& lib, platform::Regs& r) {
    ResidentState& rs = lib.Resident;
    const platform::FarPtr previous = rs.TerminateHook.previous();
    if (rs.ChildProgramCount)
        --rs.ChildProgramCount;
    else
        SerialUninstall(lib);
    lib.Pc.callFar(previous, r);
}

void SerialIdleHook(SerialPortLibrary& lib, platform::Regs& r) {
    // DOS is idle: the moment for idle work of the slots, which the
    // library does not keep. The call goes on.
    lib.Pc.callFar(lib.Resident.IdleHook.previous(), r);
}

void InstallSerialHooks(SerialPortLibrary& lib) {
    platform::Machine& m = lib.Pc;
    ResidentState& rs = lib.Resident;
    platform::Regs r;
    r.setAh(0x34);
    m.interrupt(0x21, r);
    rs.InDosFlag = platform::FarPtr{r.es, r.bx};
    // The handlers hold a reference to lib, so the record must outlive the hooks.
    rs.TimerHook = m.hookVector(0x1C, [&lib](platform::Machine&, platform::Regs& regs) { SerialTimerHook(lib, regs); });
    rs.TerminateHook =
        m.hookVector(0x20, [&lib](platform::Machine&, platform::Regs& regs) { SerialTerminateHook(lib, regs); });
    rs.DosHook = m.hookVector(0x21, [&lib](platform::Machine&, platform::Regs& regs) { SerialDosHook(lib, regs); });
    rs.IdleHook = m.hookVector(0x28, [&lib](platform::Machine&, platform::Regs& regs) { SerialIdleHook(lib, regs); });
}

void SerialExitRoutine(SerialPortLibrary& lib) { SerialUninstall(lib); }

void SerialUninstall(SerialPortLibrary& lib) {
    platform::Machine& m = lib.Pc;
    ResidentState& rs = lib.Resident;
    SlotTable& st = lib.Slots;
    // The test comes before the decrement, so the body sees the unsigned index from kSlotCount - 1
    // down to 0. UARTs are restored first, while their IRQ handlers are still in place.
    for (uint16_t slot = kSlotCount; slot-- > 0;) {
        PortControlBlock& b = st.Blocks[slot];
        if (!b.UartSaved) continue;
        detail::RestoreUart(lib, slot);
        b.UartSaved = 0;
    }
    for (uint16_t irq = 0; irq < kIrqCount; ++irq) {
        IrqShareEntry& line = lib.IrqShares.Lines[irq];
        line.Entry.reset();
        if (line.HasSavedVector) m.setVector(detail::IrqVector(irq), line.SavedVector);
        line = IrqShareEntry{};
    }
    if (rs.TerminateHook) {
        const detail::Raised running(rs.HookRunning);
        // Must be set before the DOS call: with no child running, SerialDosHook would otherwise
        // answer 251Ch itself and leave the vector unchanged.
        rs.LibraryRemoved = 1;
        // Vector 1Ch goes back through DOS, which the DOS hook now passes on.
        const platform::FarPtr timer = rs.TimerHook.previous();
        platform::Regs r;
        r.ax = 0x251C;
        r.ds = timer.seg;
        r.dx = timer.off;
        m.interrupt(0x21, r);
        rs.TimerHook.reset();
        rs.TerminateHook.reset();
        rs.IdleHook.reset();
        rs.DosHook.reset();
    }
    for (uint16_t slot = 0; slot < kSlotCount; ++slot) {
        st.Blocks[slot].BaseAddress = 0;
        st.Blocks[slot].IrqNumber = 0;
        st.SlotPort[slot] = 0;
    }
    st.PortSlot.fill(kNoSlot);
}

}  // namespace converter::serial
