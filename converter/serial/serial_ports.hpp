// The serial library's port numbers, address table, opening and closing.
//
// Every call that names a port looks it up first (GetPortAddress does
// not): the first lookup ever initialises the library (the exit routine
// goes to the run time; a PS/2 gets its port addresses and IRQ 3; the
// BIOS's COM table replaces the addresses of ports 1..4); a port number
// outside 1..16 gives kBadPortNumber; a port without a slot takes the first
// free one (kNoFreeSlot when none is) once a UART answers at its address
// (kNoUart, and the port stays unbound).
#pragma once

#include <cstdint>

#include "converter/serial/serial_library.hpp"

namespace converter::serial {

// Opens the port: baud is one of 50, 75, 110, 134, 150, 300, 600, 1200,
// 1800, 2000, 2400, 4800, 9600, 14400, 19200, or -384, -576, -1152 for
// 38400, 57600, 115200; parity 0 none, 1 odd, 2 even, 3 mark, 4 space;
// stop bits 1 or 2; data bits 5..8. The settings are checked in that order
// before the UART is touched, and a failure stores none of them. The first
// open of a port saves its UART registers and hooks its IRQ (sharing the
// hook with the other ports on that IRQ); the first open of all installs
// the timer and DOS hooks. Then the UART takes IER 0Fh and MCR 0Bh (DTR,
// RTS, OUT2), is drained for up to a second, both rings are emptied, the
// counters cleared and the IRQ unmasked.
//
// The port keeps the base and IRQ it opened with while it is open (a
// SetPortAddress acts at its next open), and a second open of an open port
// saves nothing again: it sets the line as SerialReconfigure does.
void SerialOpen(SerialPortLibrary& lib, int16_t port, int16_t baud, int16_t parity, int16_t stopBits, int16_t dataBits,
                int16_t& status);

// New line settings for an open port (kPortNotOpen otherwise): the UART is
// programmed and drained, the rings emptied and the counters cleared as by
// an open; the saved UART state, the vectors and the IRQ stay.
void SerialReconfigure(SerialPortLibrary& lib, int16_t port, int16_t baud, int16_t parity, int16_t stopBits,
                       int16_t dataBits, int16_t& status);

// Gives the UART back as the open found it (divisor, IER, LCR, MCR), masks
// the IRQ unless another open port takes interrupts on it, and the last
// close on an IRQ gives back the vector it had before the library first
// hooked it. Rings, counts and translation tables stay; both directions
// go back to plain copies. kPortNotOpen when it is not open.
void SerialClose(SerialPortLibrary& lib, int16_t port, int16_t& status);

// The address table as it stands (before the first lookup: the defaults).
void GetPortAddress(SerialPortLibrary& lib, int16_t port, int16_t& base, int16_t& irq, int16_t& status);
// Looks the port up (whatever comes of it), then writes the table:
// kBadPortNumber, kBadIrq above 15. The port uses it at its next open.
void SetPortAddress(SerialPortLibrary& lib, int16_t port, int16_t base, int16_t irq, int16_t& status);
// The BIOS COM table words at 0040:0000..0006, COM1 first.
void GetBiosPortAddresses(SerialPortLibrary& lib, int16_t& com1, int16_t& com2, int16_t& com3, int16_t& com4);

// Binds a slot to the port if it has none: kDone, kBadPortNumber, kNoUart
// or kNoFreeSlot.
void CheckPort(SerialPortLibrary& lib, int16_t port, int16_t& status);
// Frees the port's slot: kPortStillOpen for an open port, kBadPortNumber;
// kDone otherwise (also for a port that had no slot).
void ReleasePort(SerialPortLibrary& lib, int16_t port, int16_t& status);

// Writes the PS/2 flag (-1 or 0) and then one word per standard address
// (3F8h, 2F8h, 3E8h, 2E8h; on a PS/2 3F8h, 2F8h, 3220h, 3228h, 4220h, 4228h,
// 5220h, 5228h): -1 where a UART answers, else 0, to segment:offset.
// Result: the IRQ of a serial mouse, else 0. No lookup, no slot.
int16_t DetectSerialPorts(SerialPortLibrary& lib, int16_t segment, int16_t offset);

// -1 when the port is open and its UART has FIFOs, else 0. The FIFOs are
// switched on to find out and left as the first IIR read showed them.
int16_t HasFifoUart(SerialPortLibrary& lib, int16_t port);

// The values given to the last open; kPortNotOpen when it is not open.
void GetLineSettings(SerialPortLibrary& lib, int16_t port, int16_t& baud, int16_t& parity, int16_t& stopBits,
                     int16_t& dataBits, int16_t& status);

}  // namespace converter::serial
