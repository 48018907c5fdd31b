// The serial ports: an 8250 or 16550A UART with its registers at base+0..+7,
// its interrupt line to the PIC gated by OUT2, and byte timing at the line
// rate on the machine clock. What is at the other end of the line is a
// SerialDevice: an instrument model, a host tty, or a test's loop.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pc/machine.hpp"

namespace platform {

enum class UartParity : uint8_t { None, Odd, Even, Mark, Space };

// The line as the PC programmed it.
struct LineSettings {
    uint32_t divisor = 0;  // as in the latch; 0 runs as 65536
    uint32_t baud = 0;     // 115200 / divisor
    int dataBits = 5;
    UartParity parity = UartParity::None;
    int stopBits = 1;      // 2 also stands for the 1.5 of five data bits
    bool breakOn = false;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// The modem lines that come from the device.
struct ModemInputs {
    bool cts = false, dsr = false, ri = false, dcd = false;
    friend bool operator==(const ModemInputs&, const ModemInputs&) = default;
};

// Error marks that arrive with a received byte (the LSR bits).
namespace lsr {
inline constexpr uint8_t kDataReady = 0x01;
inline constexpr uint8_t kOverrun = 0x02;
inline constexpr uint8_t kParity = 0x04;
inline constexpr uint8_t kFraming = 0x08;
inline constexpr uint8_t kBreak = 0x10;
inline constexpr uint8_t kThrEmpty = 0x20;
inline constexpr uint8_t kTxEmpty = 0x40;
inline constexpr uint8_t kFifoError = 0x80;
}  // namespace lsr

class Uart;

// What is connected to a UART's line. Every call comes at a machine edge
// (a port access or a scheduled byte event).
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // The device was connected; it keeps the UART to send and to set lines.
    virtual void connected(Uart&) {}
    virtual void disconnected() {}
    // A byte the PC sent has left the transmitter completely.
    virtual void byteFromPc(uint8_t) {}
    // Divisor, LCR or break changed.
    virtual void lineSettingsChanged(const LineSettings&) {}
    // DTR or RTS changed.
    virtual void modemControlChanged(bool /*dtr*/, bool /*rts*/) {}
};

class Uart : public PortDevice {
public:
    enum class Model { Ns8250, Ns16550A };

    Uart(Machine& m, uint16_t base, int irq, Model model = Model::Ns16550A);
    ~Uart() override;
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;

    // Claims base..base+7 on the port bus; each access costs machine time
    // (PortCost::Device).
    void install();

    uint16_t base() const { return base_; }
    int irq() const { return irq_; }

    // The device on the line (nullptr: nothing connected, bytes sent are
    // lost, nothing arrives, modem inputs are off). Not owned.
    void connect(SerialDevice* dev);
    SerialDevice* device() const { return device_; }

    // ---- the device's side -------------------------------------------
    // Queue a byte towards the PC; it arrives one frame time after the
    // previous one (or after now, when the line is idle). errors: parity,
    // framing or break marks (lsr::kParity, kFraming, kBreak).
    void sendToPc(uint8_t b, uint8_t errors = 0);
    // Bytes still on their way to the PC.
    size_t pendingToPc() const { return incoming_.size(); }
    void setModemInputs(const ModemInputs& in);
    ModemInputs modemInputs() const { return inputs_; }
    LineSettings lineSettings() const;
    bool dtr() const { return (mcr_ & 0x01) && !loopback(); }
    bool rts() const { return (mcr_ & 0x02) && !loopback(); }
    // Time of one frame (start, data, parity, stop bits) in microseconds.
    double frameTimeUs() const;
    // The interrupt output before the OUT2 gate.
    bool interruptPending() const { return (iirValue() & 1) == 0; }

    // ---- the bus -------------------------------------------------------
    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    struct RxByte {
        uint8_t value;
        uint8_t errors;
    };
    // A byte on its way, with the line position (UART clock cycles) at
    // which it was ready to go: a stream queued ahead runs back to back
    // even when the machine handles the events late.
    struct LineByte {
        uint8_t value;
        uint8_t errors;
        uint64_t readyCycles;
    };
    Machine& m_;
    uint16_t base_;
    int irq_;
    Model model_;
    bool installed_ = false;
    SerialDevice* device_ = nullptr;

    uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, scratch_ = 0;
    uint8_t dll_ = 0x0C, dlm_ = 0;  // 9600 baud after power-on
    uint8_t lsrErrors_ = 0;         // OE, PE, FE, BI (sticky until LSR is read)
    uint8_t msrDeltas_ = 0;
    ModemInputs inputs_{};
    bool fifoOn_ = false;
    int rxTrigger_ = 1;
    bool thrIntPending_ = false;
    bool timeoutPending_ = false;

    std::deque<RxByte> rxFifo_;     // what the PC can read (one entry without FIFOs)
    std::deque<LineByte> txFifo_;    // the holding register (up to 16 with FIFOs)
    bool shifting_ = false;         // a byte is in the transmit shift register
    uint8_t shiftByte_ = 0;
    int txEvent_ = 0;
    uint64_t txLineFree_ = 0;       // line position in UART clock cycles

    std::deque<LineByte> incoming_;   // sent by the device, not yet arrived
    int rxEvent_ = 0;
    uint64_t rxLineFree_ = 0;
    int timeoutEvent_ = 0;

    LineSettings lastSettings_{};
    bool lastDtr_ = false, lastRts_ = false;

    bool loopback() const { return mcr_ & 0x10; }
    bool dlab() const { return lcr_ & 0x80; }
    size_t txCapacity() const { return fifoOn_ ? 16 : 1; }
    size_t rxCapacity() const { return fifoOn_ ? 16 : 1; }
    uint8_t lsrValue() const;
    uint8_t msrValue() const;
    uint8_t iirValue() const;
    uint64_t frameCycles() const;
    uint64_t nowCycles() const;
    static uint64_t cyclesToUsCeil(uint64_t cycles);

    void startShifter();
    void shifterDone();
    void scheduleArrival();
    void arrive();
    void receive(uint8_t b, uint8_t errors);
    void rearmTimeout();
    void setFifo(uint8_t fcr);
    void notifySettings();
    void notifyModemControl();
    void updateMsrFrom(const ModemInputs& before, const ModemInputs& after);
    ModemInputs effectiveInputs() const;
    void updateIrq();
};

}  // namespace platform
