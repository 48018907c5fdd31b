// The resident side of the serial library: the entry routines of the IRQ
// lines, the interrupt service that moves bytes between the UARTs and the
// rings, the timer hook that paces, retries and watches the open ports,
// the DOS hooks that remove the library when the program ends, and the
// removal itself.
//
// The library calls these itself; they are here for the library's own
// files and for tests. The entries and hooks are vector handlers that the
// library registers through VectorHook tokens held in its record.
#pragma once

#include <cstdint>

#include "converter/serial/serial_library.hpp"

namespace converter::serial {

// The handler of IRQ irq: serves every slot on the IRQ's share list in
// order, then ends the interrupt (A0h then 20h for IRQ 8..15).
void SerialIrqEntry(SerialPortLibrary& lib, int irq);

// One service run for the slot: while the UART reports an interrupt, read
// its status, send a byte when it may, store a received byte (XON/XOFF
// taken out), count line errors (a break at most once per
// BreakDebounceLimit ticks).
void SerialInterruptService(SerialPortLibrary& lib, uint16_t slot);

// Runs the service for the slot now, with interrupts disabled, unless it
// is running for that slot at this moment.
void SerialStartService(SerialPortLibrary& lib, uint16_t slot);

// Vector 1Ch: ends the tick at the interrupt controller, chains, then per
// bound slot counts the tick counters and releases an XOFF held too long;
// for an open slot it runs the service when its pacing or retry ends or
// when the service has not run for two ticks.
void SerialTimerHook(SerialPortLibrary& lib, platform::Regs& r);
// Vector 21h: counts child programs (4B00h that DOS takes), removes the
// library at the program's own end (4Ch, 00h), keeps vector 1Ch while
// installed (251Ch reports success and changes nothing).
void SerialDosHook(SerialPortLibrary& lib, platform::Regs& r);
// Vector 20h: the program's own end removes the library.
void SerialTerminateHook(SerialPortLibrary& lib, platform::Regs& r);
// Vector 28h: DOS is idle. The library keeps no idle work; it chains.
void SerialIdleHook(SerialPortLibrary& lib, platform::Regs& r);

// Installs the hooks of 1Ch, 20h, 21h and 28h (once, at the first open).
void InstallSerialHooks(SerialPortLibrary& lib);

// The run time's exit routine: the removal.
void SerialExitRoutine(SerialPortLibrary& lib);

// Restores every UART an open saved, gives every hooked IRQ its vector
// back, takes the timer and DOS hooks away and unbinds every port.
void SerialUninstall(SerialPortLibrary& lib);

}  // namespace converter::serial
