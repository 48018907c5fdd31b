/*
 * Emulates a serial port a whole byte at a time: a written byte goes from the holding register
 * through a one-byte shifter to the device, and a device's byte waits in incoming_ until its frame
 * time has passed and it enters the receive FIFO. Both directions keep their line position in UART
 * clock cycles and turn it into a machine event. The interrupt request itself is not stored:
 * iirValue() works it out from the pending flags, FIFO contents and error bits, so code that
 * changes these calls updateIrq() afterwards.
 */
#include "platform/devices/uart.hpp"

#include <algorithm>

namespace platform {

namespace {

// The UART's clock: 1.8432 MHz, sixteen cycles a bit.
constexpr uint64_t kClockHz = 1843200;

}  // namespace

// Starting lastSettings_ from the power-on registers keeps a first write that changes nothing from
// being reported as a change. The ports answer only after install().
Uart::Uart(Machine& m, uint16_t base, int irq, Model model) : m_(m), base_(base), irq_(irq), model_(model) {
    lastSettings_ = lineSettings();
}

// The scheduled events capture this, so none may outlive the object. The interrupt level is
// withdrawn under the same source pointer that updateIrq() uses.
Uart::~Uart() {
    if (txEvent_) m_.cancel(txEvent_);
    if (rxEvent_) m_.cancel(rxEvent_);
    if (timeoutEvent_) m_.cancel(timeoutEvent_);
    if (installed_) m_.unregisterPorts(base_, uint16_t(base_ + 7));
    m_.pic().setLevel(irq_, false, this);
}

void Uart::install() {
    m_.registerPorts(base_, uint16_t(base_ + 7), this, PortCost::Device);
    installed_ = true;
}

void Uart::connect(SerialDevice* dev) {
    if (device_ == dev) return;
    if (device_) device_->disconnected();
    // Taken before the inputs are cleared, so that lines the old device held up show as changes in
    // the MSR delta bits.
    const ModemInputs before = effectiveInputs();
    device_ = dev;
    incoming_.clear();
    if (rxEvent_) m_.cancel(rxEvent_);
    rxEvent_ = 0;
    inputs_ = {};
    updateMsrFrom(before, effectiveInputs());
    if (device_) {
        // connected() comes first so the device has its UART before it hears of settings and modem
        // lines.
        device_->connected(*this);
        device_->lineSettingsChanged(lineSettings());
        device_->modemControlChanged(dtr(), rts());
    }
    updateIrq();
}

// ---------------------------------------------------------------- timing ----

uint64_t Uart::frameCycles() const {
    // Counts in half bits so that 1.5 stop bits stay whole. A bit is 16 clocks, a half bit 8. With
    // 8 data bits, no parity, one stop bit and divisor 12: 2 + 16 + 2 = 20 half bits, times 8
    // times 12 = 1920 cycles, about 1042 us.
    const LineSettings s = lineSettings();
    const uint64_t div = s.divisor ? s.divisor : 65536;
    // Start bit, data bits, parity, stop bits (1.5 with five data bits).
    uint64_t halfBits = 2 + uint64_t(s.dataBits) * 2 + (s.parity != UartParity::None ? 2 : 0);
    halfBits += (lcr_ & 0x04) ? (s.dataBits == 5 ? 3 : 4) : 2;
    return halfBits * 8 * div;
}

double Uart::frameTimeUs() const { return double(frameCycles()) * 1e6 / double(kClockHz); }

uint64_t Uart::nowCycles() const { return (m_.nowUs() * kClockHz + 999999) / 1000000; }

// Rounds up so that an event does not fire before its line position: 1920 cycles are 1041.67 us
// and become 1042.
uint64_t Uart::cyclesToUsCeil(uint64_t cycles) { return (cycles * 1000000 + kClockHz - 1) / kClockHz; }

LineSettings Uart::lineSettings() const {
    LineSettings s;
    // Worked out from the latch and LCR at each call, so there is no second copy to keep in step.
    // Divisor 12 gives 115200 / 12 = 9600 baud.
    s.divisor = uint32_t(dll_ | (dlm_ << 8));
    s.baud = 115200 / (s.divisor ? s.divisor : 65536);
    s.dataBits = 5 + (lcr_ & 0x03);
    s.stopBits = (lcr_ & 0x04) ? 2 : 1;
    if (!(lcr_ & 0x08)) {
        s.parity = UartParity::None;
    } else {
        switch ((lcr_ >> 4) & 0x03) {
        case 0: s.parity = UartParity::Odd; break;
        case 1: s.parity = UartParity::Even; break;
        case 2: s.parity = UartParity::Mark; break;
        default: s.parity = UartParity::Space; break;
        }
    }
    s.breakOn = lcr_ & 0x40;
    return s;
}

// ------------------------------------------------------------- transmit ----

void Uart::startShifter() {
    // One byte is in the shifter at a time; shifterDone() calls back here for the next one.
    if (shifting_ || txFifo_.empty()) return;
    const LineByte next = txFifo_.front();
    txFifo_.pop_front();
    shiftByte_ = next.value;
    shifting_ = true;
    // The holding register is empty as soon as its last byte moves to the shifter, so the request
    // comes a frame before that byte has left the line.
    if (txFifo_.empty()) thrIntPending_ = true;
    // A byte starts when it is ready or when the line is free, whichever is later. One written at
    // cycle 500 while the line is busy until 1920 ends at 3840. Keeping the position in cycles
    // stops the microsecond rounding from adding up.
    const uint64_t start = std::max(txLineFree_, next.readyCycles);
    txLineFree_ = start + frameCycles();
    txEvent_ = m_.schedule(cyclesToUsCeil(txLineFree_), [this](Machine&) {
        // The event has fired, so its id is forgotten before shifterDone() can schedule the next
        // one.
        txEvent_ = 0;
        shifterDone();
    });
}

void Uart::shifterDone() {
    // Must be cleared before startShifter(), which returns at once while a byte is shifting.
    shifting_ = false;
    const uint8_t b = shiftByte_;
    // Loop-back feeds the byte to the own receiver and the device does not see it. During a break
    // the byte takes its frame time but is not delivered.
    if (loopback()) {
        receive(b, 0);
    } else if (device_ && !lineSettings().breakOn) {
        device_->byteFromPc(b);
    }
    startShifter();
    updateIrq();
}

// -------------------------------------------------------------- receive ----

void Uart::sendToPc(uint8_t b, uint8_t errors) {
    // The mask keeps a device from setting LSR bits other than the three line error marks.
    incoming_.push_back(LineByte{b, uint8_t(errors & (lsr::kParity | lsr::kFraming | lsr::kBreak)), nowCycles()});
    scheduleArrival();
}

void Uart::scheduleArrival() {
    // One arrival is scheduled at a time; arrive() takes the front byte and then schedules the
    // next.
    if (rxEvent_ || incoming_.empty()) return;
    const uint64_t start = std::max(rxLineFree_, incoming_.front().readyCycles);
    rxLineFree_ = start + frameCycles();
    rxEvent_ = m_.schedule(cyclesToUsCeil(rxLineFree_), [this](Machine&) {
        rxEvent_ = 0;
        arrive();
    });
}

void Uart::arrive() {
    if (incoming_.empty()) return;
    const LineByte r = incoming_.front();
    incoming_.pop_front();
    // In loop-back the receiver hears the transmitter only.
    if (!loopback()) receive(r.value, r.errors);
    scheduleArrival();
    updateIrq();
}

void Uart::receive(uint8_t b, uint8_t errors) {
    // On a full 16-byte FIFO the new byte is lost and the old ones stay. Both cases record an
    // overrun.
    if (rxFifo_.size() >= rxCapacity()) {
        lsrErrors_ |= lsr::kOverrun;
        if (!fifoOn_) rxFifo_.back() = RxByte{b, errors};  // the holding register is overwritten
    } else {
        rxFifo_.push_back(RxByte{b, errors});
    }
    lsrErrors_ |= errors;
    timeoutPending_ = false;
    rearmTimeout();
}

void Uart::rearmTimeout() {
    // Called for each byte in or out, so the timer measures silence. At 1920 cycles a frame it
    // runs 7680 cycles, about 4.2 ms.
    if (timeoutEvent_) m_.cancel(timeoutEvent_);
    timeoutEvent_ = 0;
    if (!fifoOn_ || rxFifo_.empty()) return;
    // Four frame times with no byte in or out of the FIFO.
    const uint64_t at = cyclesToUsCeil(nowCycles() + 4 * frameCycles());
    timeoutEvent_ = m_.schedule(at, [this](Machine&) {
        timeoutEvent_ = 0;
        if (fifoOn_ && !rxFifo_.empty()) timeoutPending_ = true;
        updateIrq();
    });
}

// ---------------------------------------------------------------- status ----

uint8_t Uart::lsrValue() const {
    // Changes nothing; portIn() clears the error bits after the read. With a byte in the shifter
    // and none behind it, kThrEmpty is set and kTxEmpty is not.
    uint8_t v = lsrErrors_;
    if (!rxFifo_.empty()) v |= lsr::kDataReady;
    if (txFifo_.empty()) v |= lsr::kThrEmpty;
    if (txFifo_.empty() && !shifting_) v |= lsr::kTxEmpty;
    if (fifoOn_ && std::any_of(rxFifo_.begin(), rxFifo_.end(), [](const RxByte& r) { return r.errors != 0; }))
        v |= lsr::kFifoError;
    return v;
}

ModemInputs Uart::effectiveInputs() const {
    // Loop-back wires the outputs to the inputs: RTS to CTS, DTR to DSR, OUT1 to RI and OUT2 to
    // DCD.
    if (loopback()) return ModemInputs{bool(mcr_ & 0x02), bool(mcr_ & 0x01), bool(mcr_ & 0x04), bool(mcr_ & 0x08)};
    return inputs_;
}

uint8_t Uart::msrValue() const {
    const ModemInputs in = effectiveInputs();
    return uint8_t(msrDeltas_ | (in.cts ? 0x10 : 0) | (in.dsr ? 0x20 : 0) | (in.ri ? 0x40 : 0) | (in.dcd ? 0x80 : 0));
}

void Uart::updateMsrFrom(const ModemInputs& before, const ModemInputs& after) {
    // Deltas add up until the PC reads the MSR.
    if (before.cts != after.cts) msrDeltas_ |= 0x01;
    if (before.dsr != after.dsr) msrDeltas_ |= 0x02;
    if (before.ri && !after.ri) msrDeltas_ |= 0x04;  // trailing edge of the ring
    if (before.dcd != after.dcd) msrDeltas_ |= 0x08;
}

void Uart::setModemInputs(const ModemInputs& in) {
    if (in == inputs_) return;
    // In loop-back both snapshots are equal, so the new inputs are stored without raising a delta.
    const ModemInputs before = effectiveInputs();
    inputs_ = in;
    updateMsrFrom(before, effectiveInputs());
    updateIrq();
    m_.news();
}

uint8_t Uart::iirValue() const {
    const uint8_t fifoBits = fifoOn_ ? 0xC0 : 0x00;
    // The order of the tests is the interrupt priority: line errors, received data, FIFO timeout,
    // transmitter empty, modem change. Bit 0 set means nothing is pending, which
    // interruptPending() relies on.
    if ((ier_ & 0x04) && (lsrErrors_ & (lsr::kOverrun | lsr::kParity | lsr::kFraming | lsr::kBreak)))
        return fifoBits | 0x06;
    if (ier_ & 0x01) {
        if (fifoOn_) {
            if (int(rxFifo_.size()) >= rxTrigger_) return fifoBits | 0x04;
            if (timeoutPending_ && !rxFifo_.empty()) return fifoBits | 0x0C;
        } else if (!rxFifo_.empty()) {
            return 0x04;
        }
    }
    if ((ier_ & 0x02) && thrIntPending_) return fifoBits | 0x02;
    if ((ier_ & 0x08) && (msrDeltas_ & 0x0F)) return fifoBits | 0x00;
    return fifoBits | 0x01;
}

// The UARTs on one IRQ drive its input together: it is high while any of
// them requests with OUT2 set.
void Uart::updateIrq() { m_.pic().setLevel(irq_, interruptPending() && (mcr_ & 0x08), this); }

void Uart::notifySettings() {
    // Runs for every DLL, DLM and LCR write, but flipping DLAB alone leaves the settings equal and
    // is not reported.
    const LineSettings s = lineSettings();
    if (s == lastSettings_) return;
    lastSettings_ = s;
    if (device_) device_->lineSettingsChanged(s);
}

void Uart::notifyModemControl() {
    // dtr() and rts() read false in loop-back, so the device sees both lines drop when it is
    // switched on.
    if (dtr() == lastDtr_ && rts() == lastRts_) return;
    lastDtr_ = dtr();
    lastRts_ = rts();
    if (device_) device_->modemControlChanged(lastDtr_, lastRts_);
}

void Uart::setFifo(uint8_t fcr) {
    if (model_ == Model::Ns8250) return;  // no FIFO control register
    const bool on = fcr & 0x01;
    if (on != fifoOn_) {
        // Switching the FIFOs on or off empties them.
        rxFifo_.clear();
        txFifo_.clear();
        timeoutPending_ = false;
    }
    fifoOn_ = on;
    if (!on) {
        // With the FIFOs off this only cancels a running timer.
        rearmTimeout();
        return;
    }
    if (fcr & 0x02) {
        rxFifo_.clear();
        timeoutPending_ = false;
    }
    // A byte already in the shifter is not affected and still goes out.
    if (fcr & 0x04) txFifo_.clear();
    static constexpr int kTriggers[4] = {1, 4, 8, 14};
    // Bits 6 and 7 choose the level: 0xC1 gives index 3, an interrupt at 14 bytes.
    rxTrigger_ = kTriggers[(fcr >> 6) & 0x03];
    if (txFifo_.empty() && (fcr & 0x04)) thrIntPending_ = true;
    rearmTimeout();
}

// ------------------------------------------------------------------ bus ----

uint8_t Uart::portIn(uint16_t port) {
    uint8_t v = 0xFF;
    switch (port - base_) {
    case 0:
        if (dlab()) {
            v = dll_;
        } else if (rxFifo_.empty()) {
            v = 0;
        } else {
            v = rxFifo_.front().value;
            rxFifo_.pop_front();
            timeoutPending_ = false;
            rearmTimeout();
        }
        break;
    case 1: v = dlab() ? dlm_ : ier_; break;
    case 2:
        v = iirValue();
        // Reading IIR withdraws the transmitter request only if that was the cause reported;
        // behind a higher one it stays pending.
        if ((v & 0x0F) == 0x02) thrIntPending_ = false;
        break;
    case 3: v = lcr_; break;
    case 4: v = mcr_; break;
    case 5:
        v = lsrValue();
        // Cleared after the value is taken, so the PC sees each error once.
        lsrErrors_ = 0;
        break;
    case 6:
        v = msrValue();
        msrDeltas_ = 0;
        break;
    case 7: v = scratch_; break;
    default: break;
    }
    updateIrq();
    return v;
}

void Uart::portOut(uint16_t port, uint8_t value) {
    switch (port - base_) {
    case 0:
        if (dlab()) {
            dll_ = value;
            notifySettings();
        } else {
            // A write answers the pending request. If the shifter is idle, startShifter() empties
            // the register again and raises a new one at once.
            thrIntPending_ = false;
            const LineByte lb{value, 0, nowCycles()};
            if (txFifo_.size() < txCapacity())
                txFifo_.push_back(lb);
            else if (!fifoOn_)
                txFifo_.back() = lb;  // a write over a full holding register replaces its byte
            // (a full FIFO drops the byte)
            startShifter();
        }
        break;
    case 1:
        if (dlab()) {
            dlm_ = value;
            notifySettings();
        } else {
            const bool thrWasOff = !(ier_ & 0x02);
            ier_ = value & 0x0F;
            // Enabling the transmitter interrupt with the holding register
            // empty requests it at once.
            if (thrWasOff && (ier_ & 0x02) && txFifo_.empty()) thrIntPending_ = true;
        }
        break;
    case 2: setFifo(value); break;
    case 3:
        lcr_ = value;
        notifySettings();
        break;
    case 4: {
        // Loop-back and the four outputs can alter the effective inputs, so the state before the
        // write is needed for the deltas.
        const ModemInputs before = effectiveInputs();
        mcr_ = value & 0x1F;
        updateMsrFrom(before, effectiveInputs());
        notifyModemControl();
        break;
    }
    case 7: scratch_ = value; break;
    default: break;  // LSR and MSR are read-only
    }
    updateIrq();
}

}  // namespace platform
