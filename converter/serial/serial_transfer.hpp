// The serial library's buffered transfer, modem lines, translation and
// flow control on a port. The interrupt service and the timer hook move
// the bytes between the rings and the UART; these calls touch the rings
// and the control fields only.
//
// Calls marked "open" give kPortNotOpen on a port that is not open (with a
// count of 0 where they hand one back); calls marked "bound" bind a slot
// and work on a closed port too.
#pragma once

#include <cstdint>
#include <string>

#include "converter/serial/serial_library.hpp"

namespace converter::serial {

// ---- transfer ---------------------------------------------------------------

// open. Queues the text, all or nothing: kTxRingFull when the transmit ring
// cannot take all of its bytes as the transmit translation turns them out.
// When the ring was empty, the first character leaves at once.
void SerialWrite(SerialPortLibrary& lib, int16_t port, const std::string& text, int16_t& status);
// open. The same from count bytes of machine memory at segment:offset.
void SerialWriteFar(SerialPortLibrary& lib, int16_t port, int16_t segment, int16_t offset, int16_t count,
                    int16_t& status);

// open. Fills the buffer's characters (its length is the capacity, and
// stays) from the receive ring through the receive translation; count: the
// characters filled in. A two-character replacement that would fall on
// the last place stays in the ring unless the buffer is longer than what
// was waiting.
void SerialRead(SerialPortLibrary& lib, int16_t port, std::string& buffer, int16_t& count, int16_t& status);
// open. The same into machine memory at segment:offset, up to maximum bytes.
void SerialReadFar(SerialPortLibrary& lib, int16_t port, int16_t maximum, int16_t segment, int16_t offset,
                   int16_t& count, int16_t& status);
// open. Up to maximum (at most 1024) bytes as the library's result text.
std::string SerialReadText(SerialPortLibrary& lib, int16_t port, int16_t maximum, int16_t& status);

// open. Bytes waiting in the receive ring.
void SerialRxCount(SerialPortLibrary& lib, int16_t port, int16_t& count, int16_t& status);
// open. Characters sent to the UART since the last call (then cleared),
// and bytes still waiting in the transmit ring.
void GetTxCounts(SerialPortLibrary& lib, int16_t port, int16_t& sent, int16_t& waiting, int16_t& status);
// open. 1-based position of the first waiting byte equal to the code
// (1 = the next to be read), 0 if none. The ring stays as it is.
void FindRxChar(SerialPortLibrary& lib, int16_t port, int16_t code, int16_t& position, int16_t& status);
// open. Empty a ring; the receive flush also discards the byte the UART holds.
void SerialFlushTx(SerialPortLibrary& lib, int16_t port, int16_t& status);
void SerialFlushRx(SerialPortLibrary& lib, int16_t port, int16_t& status);

// bound. Moves the boundary between the rings (each keeps at least 128
// bytes, else kBadBufferSplit and nothing changes) and empties both.
void SetBufferSplit(SerialPortLibrary& lib, int16_t port, int16_t rxSize, int16_t& status);
// bound.
void GetBufferSizes(SerialPortLibrary& lib, int16_t port, int16_t& rxSize, int16_t& txSize, int16_t& status);
// The size of the ring area: receive and transmit size of slot 1.
int32_t GetBufferTotal(SerialPortLibrary& lib);

// ---- modem lines and status -------------------------------------------------

// bound. Set or clear DTR (MCR bit 0) or RTS (bit 1); kNeverOpened before
// the port's first open.
void SerialDtrOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void SerialRtsOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void SerialDtrOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
void SerialRtsOff(SerialPortLibrary& lib, int16_t port, int16_t& status);

// open. The modem or line status as the service last read it, as eight
// values 0/1, bit 7 first; the outputs stay as they were on a failure.
// Modem: DCD, RI, DSR, CTS, delta DCD, trailing RI, delta DSR, delta CTS.
// Line: error, transmitter empty, holding register empty, break, framing,
// parity, overrun, data ready.
void GetModemStatusBits(SerialPortLibrary& lib, int16_t port, int16_t& bit7, int16_t& bit6, int16_t& bit5,
                        int16_t& bit4, int16_t& bit3, int16_t& bit2, int16_t& bit1, int16_t& bit0, int16_t& status);
void GetLineStatusBits(SerialPortLibrary& lib, int16_t port, int16_t& bit7, int16_t& bit6, int16_t& bit5, int16_t& bit4,
                       int16_t& bit3, int16_t& bit2, int16_t& bit1, int16_t& bit0, int16_t& status);
// open. Both as numbers 0..255.
void GetLineModemStatus(SerialPortLibrary& lib, int16_t port, int16_t& lineStatus, int16_t& modemStatus,
                        int16_t& status);
// open. The four error counters, each cleared after reading.
void GetErrorCounts(SerialPortLibrary& lib, int16_t port, int16_t& breaks, int16_t& framing, int16_t& parity,
                    int16_t& overruns, int16_t& status);

// ---- translation ------------------------------------------------------------

// open. Sets the entry of the character text's first character: enable 0
// passes it unchanged again; otherwise it becomes the first one or two
// characters of the replacement, and an empty replacement drops it. An
// empty character text changes nothing. Afterwards each direction
// translates while its table holds an entry that changes something.
void SetRxTranslation(SerialPortLibrary& lib, int16_t port, const std::string& character,
                      const std::string& replacement, int16_t enable, int16_t& status);
void SetTxTranslation(SerialPortLibrary& lib, int16_t port, const std::string& character,
                      const std::string& replacement, int16_t enable, int16_t& status);
// open. Every entry passes its character; both directions plain.
void ClearTranslationTables(SerialPortLibrary& lib, int16_t port, int16_t& status);
// open. Translate in that direction if its table changes anything.
void RxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void TxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
// open. Plain copies in that direction; the table stays.
void RxTranslationOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
void TxTranslationOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
// open. 1 translating, 0 plain, or the negative status of a failed lookup.
// The second argument is never written.
int16_t IsRxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& unused);
int16_t IsTxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& unused);

// ---- flow control, holding, pacing ------------------------------------------

// bound. XON/XOFF flow control on or off; both release a held XOFF.
void XonXoffOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void XonXoffOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
// open. The two flow-control characters (defaults 11h, 13h).
void SetXonXoffChars(SerialPortLibrary& lib, int16_t port, int16_t xonCode, int16_t xoffCode, int16_t& status);
// bound. Ticks after which a held XOFF is released (default 546).
void SetXoffTimeout(SerialPortLibrary& lib, int16_t port, int16_t ticks, int16_t& status);
// bound. Hold the transmitter.
void TxHoldOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void TxHoldOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
// bound. Gate the transmitter by CTS alone (XOFF and the hold then do not count).
void CtsFlowOn(SerialPortLibrary& lib, int16_t port, int16_t& status);
void CtsFlowOff(SerialPortLibrary& lib, int16_t port, int16_t& status);
// open. The service leaves the port alone while it is suspended; resuming
// has the next tick serve it.
void SerialSuspend(SerialPortLibrary& lib, int16_t port, int16_t& status);
void SerialResume(SerialPortLibrary& lib, int16_t port, int16_t& status);
// bound. 1 while suspended, else 0.
void GetSuspendState(SerialPortLibrary& lib, int16_t port, int16_t& state, int16_t& status);
// bound. Pause between transmitted characters, in ticks or in tenths of a
// second (ticks = tenths x 1.82, rounded), held in 8 bits; 0 = none.
void SetCharDelayTicks(SerialPortLibrary& lib, int16_t port, int16_t delay, int16_t& status);
void SetCharDelayTenths(SerialPortLibrary& lib, int16_t port, int16_t delay, int16_t& status);
// open. The pause in ticks, or as it was given.
void GetCharDelayTicks(SerialPortLibrary& lib, int16_t port, int16_t& delay, int16_t& status);
void GetCharDelayGiven(SerialPortLibrary& lib, int16_t port, int16_t& delay, int16_t& status);

// ---- texts ------------------------------------------------------------------

// The text's first four bytes as a 32-bit number, low word first (missing
// bytes count as 0).
int32_t TextToLong(SerialPortLibrary& lib, const std::string& text);
// The four-byte text of a number, as the library's result text.
std::string LongToText(SerialPortLibrary& lib, int32_t value);
// Empties the library's result text.
void ReleaseResultText(SerialPortLibrary& lib);
// Hands the far routine at segment:offset to the run time's routines that
// run at program end.
void RegisterExitRoutine(SerialPortLibrary& lib, int16_t segment, int16_t offset);

}  // namespace converter::serial
