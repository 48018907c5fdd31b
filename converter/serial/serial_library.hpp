// The interrupt-driven serial library of the measurement programs: up to
// four serial ports at a time out of sixteen port numbers, each with its
// own receive and transmit ring, line settings, flow control, character
// translation and error counters.
//
// This header holds the library's records. The calls are free functions
// that take the record first, then their arguments as 16-bit values, the
// status last by reference (always written; 0 or a SerialStatusCode):
//   serial_ports.hpp     port numbers and addresses, open, reconfigure, close
//   serial_transfer.hpp  buffered transfer, modem lines, translation, flow
//   serial_resident.hpp  interrupt service, timer and DOS hooks, removal
//
// Every call starts at a machine edge, so interrupts that are due are
// delivered first. Counts, status queries and a read that finds nothing
// are device polls: a loop on them alone lets the machine sleep until the
// next byte or tick.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/basic/runtime.hpp"
#include "platform/pc/machine.hpp"

namespace converter::serial {

// The status every call with a status argument writes.
enum SerialStatusCode : int16_t {
    kDone = 0,
    kBadPortNumber = -1,    // port number outside 1..16
    kBadBaudRate = -2,      // not in the baud rate table
    kBadParity = -3,        // above 4
    kBadStopBits = -4,      // not 1 or 2
    kBadDataBits = -5,      // not 5..8
    kPortNotOpen = -7,
    kTxRingFull = -8,       // the transmit ring cannot take the whole text
    kNoUart = -9,           // line status bit 7 reads 1 at the port's address
    kNeverOpened = -13,     // modem control before the port's first open
    kBadIrq = -14,          // IRQ number above 15
    kBadBufferSplit = -19,  // a ring below 128 bytes, or more than the area
    kNoFreeSlot = -26,      // all four slots are bound to other ports
    kPortStillOpen = -27,   // release of an open port
};

inline constexpr int kPortNumbers = 16;
inline constexpr int kSlotCount = 4;
inline constexpr int kIrqCount = 16;
inline constexpr uint16_t kNoSlot = 0xFFFF;

// UART base address and IRQ of each port number 1..16 (index 0 = port 1).
struct PortAddressEntry {
    uint16_t Base = 0;
    uint16_t Irq = 0;
};

struct PortAddressTable {
    std::array<PortAddressEntry, kPortNumbers> Ports{{
        {0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3},
        {0x3F8, 4}, {0x2F8, 4}, {0x3E8, 4}, {0x2E8, 4},
        {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4},
        {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4}, {0x3F8, 4},
    }};
};

// One character's entry: Count FFh passes it unchanged, 0 drops it, 1
// puts First in its place, 2 First and then Second.
struct TranslationEntry {
    uint8_t Count = 0xFF;
    uint8_t First = 0;
    uint8_t Second = 0;
};
using TranslationTable = std::array<TranslationEntry, 256>;

// How one byte moves into the transmit ring or out of the receive ring.
enum class ByteRoutine : uint8_t { Plain, Translating };

// The state of one slot. Ring pointers are indices into RingArea; the
// receive ring comes first, the transmit ring directly behind it.
struct PortControlBlock {
    static constexpr uint16_t kRingAreaSize = 16384;
    static constexpr uint16_t kInitialRxSize = 8192;

    uint16_t TxReadPointer = kInitialRxSize;   // next byte to send
    uint16_t TxWritePointer = kInitialRxSize;  // next free byte of the transmit ring
    uint16_t RxReadPointer = 0;                // next byte to deliver
    uint16_t RxWritePointer = 0;               // next free byte of the receive ring
    uint16_t IrqNumber = 0;                    // taken from the address table at an open
    uint16_t BaseAddress = 0;                  // likewise; 0 once the library is removed

    uint16_t TickCount = 0;           // ticks counted by the timer hook (open's drain)
    uint16_t BreakTicks = 0;          // since a break was counted or another error seen
    uint16_t BreakDebounceLimit = 3;
    uint16_t StallTicks = 0;          // since the service last ran for this slot
    uint16_t PacingTicks = 0;         // before the next character may be sent
    uint16_t RetryTicks = 0;          // until the tick runs the service for a held transmitter

    // Register addresses, 0 until the port was first opened.
    uint16_t DataRegister = 0;           // base: data, divisor latch low
    uint16_t InterruptEnableRegister = 0;  // base+1: also divisor latch high
    uint16_t InterruptIdRegister = 0;    // base+2: also the FIFO control register
    uint16_t LineControlRegister = 0;    // base+3
    uint16_t ModemControlRegister = 0;   // base+4
    uint16_t LineStatusRegister = 0;     // base+5
    uint16_t ModemStatusRegister = 0;    // base+6

    uint16_t SentCount = 0;  // characters written to the UART since the last GetTxCounts
    uint16_t TxCount = 0;    // bytes waiting in the transmit ring
    uint16_t RxCount = 0;    // bytes waiting in the receive ring
    uint16_t RxLastAddress = kInitialRxSize - 1;
    uint16_t TxLastAddress = kRingAreaSize - 1;
    ByteRoutine TxStoreRoutine = ByteRoutine::Plain;
    ByteRoutine RxFetchRoutine = ByteRoutine::Plain;

    int16_t OpenBaudRate = 0;  // as the caller gave it to the last open
    uint16_t XoffTimeoutLimit = 546;  // about 30 s
    uint16_t XoffTimer = 0;           // ticks since XOFF or XON was received

    // Marks the slot's own work context in use. The library builds no
    // private contexts (no idle or per-tick work); the guard stays for one.
    uint8_t ContextBusy = 0;
    uint8_t Suspended = 0;    // the service leaves the port alone
    uint8_t CharDelayTicks = 0;  // between two transmitted characters, 0 = none
    uint8_t CharDelayGiven = 0;  // the delay in the caller's unit

    // Error counters, wrapping at 256.
    uint8_t BreakCount = 0;
    uint8_t FramingErrorCount = 0;
    uint8_t ParityErrorCount = 0;
    uint8_t OverrunCount = 0;  // overrun errors and bytes lost to a full ring

    // The UART as an open found it, and whether it holds one.
    uint8_t SavedDivisorLow = 0;
    uint8_t SavedDivisorHigh = 0;
    uint8_t SavedInterruptEnable = 0;
    uint8_t SavedLineControl = 0;
    uint8_t SavedModemControl = 0;
    uint8_t UartSaved = 0;

    uint8_t OpenFlag = 0;
    uint8_t Parity = 0;    // 0..4, as given to the last open
    uint8_t DataBits = 0;  // 5..8
    uint8_t StopBits = 0;  // 1..2

    uint8_t TxHold = 0;     // transmission held by the caller
    uint8_t WriteBusy = 0;  // the transmit ring was not empty when the write began
    uint8_t CtsFlow = 0;    // transmission gated by CTS

    uint8_t LastLineStatus = 0;   // as last read by the service or by open
    uint8_t LastModemStatus = 0;

    uint8_t XonXoffEnabled = 0;
    uint8_t XonChar = 0x11;
    uint8_t XoffChar = 0x13;
    uint8_t XoffHeld = 0;  // XOFF received and not yet released

    TranslationTable RxTable{};
    TranslationTable TxTable{};

    std::array<uint8_t, kRingAreaSize> RingArea{};
    uint16_t RxBufferStart = 0;
    uint16_t TxBufferStart = kInitialRxSize;
    uint16_t RxBufferSize = kInitialRxSize;
    uint16_t TxBufferSize = kRingAreaSize - kInitialRxSize;
};

// Four slots; a slot is free or bound to one port number, and a port
// number to at most one slot. A slot stays bound after its port is
// closed, until ReleasePort or the removal.
struct SlotTable {
    std::array<PortControlBlock, kSlotCount> Blocks{};
    std::array<uint16_t, kPortNumbers> PortSlot{kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot,
                                                kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot,
                                                kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::array<uint16_t, kSlotCount> SlotPort{};  // 0: free, else the port number
};

// Per IRQ: the slots that take interrupts on it (packed from the front,
// free entries kNoSlot), the vector it had before the library first hooked
// it, and the library's entry routine while it is hooked. The vector stays
// recorded across closes, so every close and the removal give back that
// first one, whichever port on the IRQ came and went.
struct IrqShareEntry {
    std::array<uint16_t, kSlotCount> Slots{kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    uint16_t Count = 0;
    bool HasSavedVector = false;
    platform::FarPtr SavedVector{};
    platform::VectorHook Entry;
};

struct IrqShareList {
    std::array<IrqShareEntry, kIrqCount> Lines{};
};

// One copy for the whole library.
struct ResidentState {
    uint8_t ServiceActive = 0;  // the interrupt service runs
    uint16_t CurrentSlot = 0;   // the slot it works on
    uint8_t HookRunning = 0;    // the timer hook works, or the removal restores vectors
    uint16_t ChildProgramCount = 0;  // started through DOS 4B00h and not yet ended
    uint8_t LibraryRemoved = 0;
    // The hooks of 1Ch, 20h, 21h and 28h; each holds the vector it replaced.
    platform::VectorHook TimerHook;
    platform::VectorHook TerminateHook;
    platform::VectorHook DosHook;
    platform::VectorHook IdleHook;
    platform::FarPtr InDosFlag{};
};

// The library of one program, on its machine and run time. It must go
// before the machine does; when it goes it removes itself from the
// machine as at program end (UARTs, IRQ vectors, DOS and timer hooks).
struct SerialPortLibrary {
    explicit SerialPortLibrary(platform::Runtime& runtime);
    ~SerialPortLibrary();
    // The hooks refer to this record: it stays where it is.
    SerialPortLibrary(const SerialPortLibrary&) = delete;
    SerialPortLibrary& operator=(const SerialPortLibrary&) = delete;

    platform::Runtime& RunTime;
    platform::Machine& Pc;
    bool Initialised = false;  // the first lookup has run
    PortAddressTable PortAddresses;
    SlotTable Slots;
    IrqShareList IrqShares;
    ResidentState Resident;
    // The result of the calls that return a text; each replaces it.
    std::string ResultText;
    // How the run time's exit routine reaches this record; null once it is gone.
    std::shared_ptr<SerialPortLibrary*> Self;
};

}  // namespace converter::serial
