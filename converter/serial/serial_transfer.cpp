/*
 * Carries out the caller's requests on a port: each port function announces the call, looks up the
 * port's block and works on it only if the lookup succeeds, with the outcome in a status. Writes
 * fill the transmit ring and reads empty the receive ring, while the interrupt service works on
 * the other end of both. Byte translation happens on this side, on entry to the transmit ring and
 * on exit from the receive ring, so the rings hold the bytes as they are on the line. Most
 * settings are just fields that the service or the timer hook reads at its next run.
 */
#include "converter/serial/serial_transfer.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "converter/serial/serial_internal.hpp"
#include "converter/serial/serial_resident.hpp"

namespace converter::serial {

using detail::LookupPort;
using detail::Needs;

namespace {

// Stands for "byte unchanged", which the code below recognises by a Count of 0xFF. Counts 0, 1 and
// 2 mean that the byte is dropped, replaced by one byte or replaced by two.
constexpr TranslationEntry kPassEntry{};

// The block of an open (or bound) port, or the status of the failed lookup.
PortControlBlock* Lookup(SerialPortLibrary& lib, int16_t port, Needs needs, int16_t& status,
                         uint16_t* slotOut = nullptr) {
    uint16_t slot = 0;
    status = LookupPort(lib, port, needs, slot);
    // On failure slotOut keeps its old value, so a caller may use the slot only after a non-null
    // result.
    if (status != kDone) return nullptr;
    if (slotOut) *slotOut = slot;
    return &lib.Slots.Blocks[slot];
}

// ---- transmit ----

const TranslationEntry& TxEntry(const PortControlBlock& b, uint8_t byte) {
    // The table counts only while the routine is Translating; switched off, its entries stay
    // stored but every byte passes.
    return b.TxStoreRoutine == ByteRoutine::Translating ? b.TxTable[byte] : kPassEntry;
}

// Does not check for room: QueueBytes has counted the space for the whole text beforehand.
void PutTx(PortControlBlock& b, uint8_t byte) {
    b.RingArea[b.TxWritePointer] = byte;
    b.TxWritePointer = detail::RingNext(b.TxWritePointer, b.TxBufferStart, b.TxLastAddress);
    ++b.TxCount;
}

void QueueBytes(SerialPortLibrary& lib, uint16_t slot, std::string_view bytes, int16_t& status) {
    PortControlBlock& b = lib.Slots.Blocks[slot];
    status = kDone;
    if (bytes.empty()) return;
    // Bytes already waiting mean that sending is under way and will reach the new ones by itself.
    // Only an empty ring needs the service started below.
    b.WriteBusy = b.TxCount != 0;
    // All or nothing, counted as the translation turns the bytes out.
    uint32_t needed = 0;
    // If CR is set to become CR LF, the text "A" plus CR needs 1 + 2 = 3 places; a byte translated
    // to nothing needs none.
    for (const char c : bytes) {
        const TranslationEntry& e = TxEntry(b, uint8_t(c));
        needed += e.Count == 0xFF ? 1u : e.Count;
    }
    // Tested before the first PutTx, so a text that does not fit leaves the ring as it was.
    if (b.TxCount + needed > b.TxBufferSize) {
        status = kTxRingFull;
        return;
    }
    for (const char c : bytes) {
        const TranslationEntry& e = TxEntry(b, uint8_t(c));
        if (e.Count == 0xFF) {
            PutTx(b, uint8_t(c));
        } else {
            if (e.Count >= 1) PutTx(b, e.First);
            if (e.Count >= 2) PutTx(b, e.Second);
        }
    }
    // An idle transmitter raises no interrupt of its own, so the first byte has to be sent by a
    // direct service run; later ones follow from its interrupts.
    if (!b.WriteBusy) SerialStartService(lib, slot);
    b.WriteBusy = 0;
}

// ---- receive ----

// Takes bytes from the receive ring through the receive translation into
// up to capacity places; store(index, byte) puts one. Returns the count.
template <class Store>
uint16_t TakeBytes(PortControlBlock& b, uint32_t capacity, Store store) {
    // Taken once, so that bytes arriving during the read do not prolong it.
    const uint32_t waitingAtStart = b.RxCount;
    // The budget counts output places, not ring bytes. It may be overdrawn by one place only when
    // capacity is larger than the number waiting, so the output is at most capacity in either
    // case.
    uint32_t budget = std::min(waitingAtStart, capacity);
    uint16_t count = 0;
    auto put = [&](uint8_t byte) { store(count++, byte); };
    while (budget > 0 && b.RxCount > 0) {
        const uint8_t byte = b.RingArea[b.RxReadPointer];
        b.RxReadPointer = detail::RingNext(b.RxReadPointer, b.RxBufferStart, b.RxLastAddress);
        --b.RxCount;
        const TranslationEntry& e = b.RxFetchRoutine == ByteRoutine::Translating ? b.RxTable[byte] : kPassEntry;
        switch (e.Count) {
        case 0xFF:
            put(byte);
            --budget;
            break;
        case 0:
            // A dropped byte uses up budget although it stores nothing, so a read can return fewer
            // bytes than it took.
            --budget;
            break;
        case 1:
            put(e.First);
            --budget;
            break;
        default:
            // With 1 byte waiting and capacity 10, a byte that becomes two is stored whole
            // although the budget is 1. With 4 waiting and capacity 4, the same byte met at budget
            // 1 has one place left, so it is put back by stepping the read pointer back, with the
            // wrap from start to last address.
            if (budget >= 2 || capacity > waitingAtStart) {
                put(e.First);
                put(e.Second);
                budget -= std::min<uint32_t>(budget, 2);
            } else {
                // No room for both: the byte waits for the next read.
                b.RxReadPointer = b.RxReadPointer == b.RxBufferStart ? b.RxLastAddress : uint16_t(b.RxReadPointer - 1);
                ++b.RxCount;
                // Ends the loop; otherwise the byte just put back would be fetched again without
                // end.
                budget = 0;
            }
            break;
        }
    }
    return count;
}

// The block of a port for a call: the lookup, kDone or its status.
template <class Work>
void OnPort(SerialPortLibrary& lib, int16_t port, Needs needs, int16_t& status, Work work) {
    // The work runs only after a successful lookup, with status already kDone; it sets status
    // again only to report a failure of its own. Results that the caller did not preset stay
    // untouched when the lookup fails.
    if (PortControlBlock* b = Lookup(lib, port, needs, status)) work(*b);
}

void SetModemControlBit(SerialPortLibrary& lib, int16_t port, uint8_t bit, bool on, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) {
        // A bound port has no register address until it has been set up, and port address 0 must
        // not be written.
        if (!b.ModemControlRegister) {
            status = kNeverOpened;
            return;
        }
        // Read, change and write back, so that the other control bits survive: 0x0B with bit 0x01
        // switched off becomes 0x0A.
        const uint8_t mcr = lib.Pc.in(b.ModemControlRegister);
        lib.Pc.out(b.ModemControlRegister, on ? uint8_t(mcr | bit) : uint8_t(mcr & ~bit));
    });
}

void StatusBits(uint8_t value, const std::array<int16_t*, 8>& bits) {
    // The first pointer receives bit 7 and the last bit 0. A value of 0x60 puts 1 into the second
    // and third places, bits 6 and 5, and 0 into the others.
    for (size_t i = 0; i < 8; ++i) *bits[i] = int16_t((value >> (7 - i)) & 1);
}

void SetTranslation(SerialPortLibrary& lib, int16_t port, const std::string& character, const std::string& replacement,
                    int16_t enable, bool receive, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // No character means no change, and the status stays kDone.
        if (character.empty()) return;
        // Only the first character counts. The cast keeps codes above 127 from becoming negative
        // indexes where char is signed.
        TranslationEntry& e = (receive ? b.RxTable : b.TxTable)[uint8_t(character[0])];
        if (enable == 0) {
            e = TranslationEntry{};
        } else {
            // A longer replacement is cut to two bytes. An empty one gives Count 0, which removes
            // the character from the stream.
            const size_t n = std::min<size_t>(replacement.size(), 2);
            e.Count = uint8_t(n);
            e.First = n >= 1 ? uint8_t(replacement[0]) : 0;
            e.Second = n >= 2 ? uint8_t(replacement[1]) : 0;
        }
        // Both directions are worked out again, whichever table changed. A direction switched off
        // earlier therefore comes back on if its table still changes any byte.
        b.RxFetchRoutine = detail::TableChangesAnything(b.RxTable) ? ByteRoutine::Translating : ByteRoutine::Plain;
        b.TxStoreRoutine = detail::TableChangesAnything(b.TxTable) ? ByteRoutine::Translating : ByteRoutine::Plain;
    });
}

void FlushTx(PortControlBlock& b, platform::Machine& m) {
    // The service moves the same pointers and counts from an interrupt, so it must not run while
    // the ring is being emptied.
    detail::InterruptsOff off(m);
    detail::EmptyTxRing(b);
}

void FlushRx(PortControlBlock& b, platform::Machine& m) {
    detail::InterruptsOff off(m);
    detail::EmptyRxRing(b);
    // Reading the data register discards a byte that the UART has received but the service has not
    // yet fetched.
    if (b.BaseAddress) m.in(b.DataRegister);
}

}  // namespace

// ---- transfer ---------------------------------------------------------------

void SerialWrite(SerialPortLibrary& lib, int16_t port, const std::string& text, int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if (Lookup(lib, port, Needs::Open, status, &slot)) QueueBytes(lib, slot, text, status);
}

void SerialWriteFar(SerialPortLibrary& lib, int16_t port, int16_t segment, int16_t offset, int16_t count,
                    int16_t& status) {
    detail::StartCall(lib);
    uint16_t slot = 0;
    if (!Lookup(lib, port, Needs::Open, status, &slot)) return;
    // The count is taken as unsigned, so -1 stands for 65535 bytes.
    std::string bytes(uint16_t(count), '\0');
    // The offset wraps inside the segment: after FFFFh comes 0000h of the same segment. The bytes
    // are copied out first so that QueueBytes can go over them twice.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(lib.Pc.read8(platform::Machine::lin(uint16_t(segment), uint16_t(uint16_t(offset) + i))));
    QueueBytes(lib, slot, bytes, status);
}

void SerialRead(SerialPortLibrary& lib, int16_t port, std::string& buffer, int16_t& count, int16_t& status) {
    detail::StartCall(lib);
    count = 0;
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Noted before TakeBytes, which may itself empty the ring. A read that found nothing
        // counts as a query, like the functions that only ask for a state.
        const bool empty = b.RxCount == 0;
        // The buffer's present length is the capacity and is not changed; places from count
        // onwards keep their old contents.
        count = int16_t(TakeBytes(b, uint32_t(buffer.size()), [&](uint16_t i, uint8_t c) { buffer[i] = char(c); }));
        if (empty) detail::StartQuery(lib);
    });
}

void SerialReadFar(SerialPortLibrary& lib, int16_t port, int16_t maximum, int16_t segment, int16_t offset,
                   int16_t& count, int16_t& status) {
    detail::StartCall(lib);
    count = 0;
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        const bool empty = b.RxCount == 0;
        // The maximum is unsigned here as well, and the target offset wraps within its segment as
        // in SerialWriteFar.
        count = int16_t(TakeBytes(b, uint16_t(maximum), [&](uint16_t i, uint8_t c) {
            lib.Pc.write8(platform::Machine::lin(uint16_t(segment), uint16_t(uint16_t(offset) + i)), c);
        }));
        if (empty) detail::StartQuery(lib);
    });
}

std::string SerialReadText(SerialPortLibrary& lib, int16_t port, int16_t maximum, int16_t& status) {
    detail::StartCall(lib);
    // Cleared before the lookup, so a failed call returns an empty text and not the previous
    // result.
    lib.ResultText.clear();
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        const bool empty = b.RxCount == 0;
        // At most 1024 bytes per call. A maximum of -1 reads as 65535 and is cut to 1024.
        const uint32_t capacity = std::min<uint32_t>(uint16_t(maximum), 1024);
        // Stretched to full capacity first, because the bytes are stored by index, then cut to the
        // number really taken.
        lib.ResultText.resize(capacity);
        lib.ResultText.resize(TakeBytes(b, capacity, [&](uint16_t i, uint8_t c) { lib.ResultText[i] = char(c); }));
        if (empty) detail::StartQuery(lib);
    });
    return lib.ResultText;
}

void SerialRxCount(SerialPortLibrary& lib, int16_t port, int16_t& count, int16_t& status) {
    detail::StartQuery(lib);
    count = 0;
    // Counts ring bytes before translation, so a read may deliver more or fewer characters than
    // this.
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { count = int16_t(b.RxCount); });
}

void GetTxCounts(SerialPortLibrary& lib, int16_t port, int16_t& sent, int16_t& waiting, int16_t& status) {
    detail::StartQuery(lib);
    sent = waiting = 0;
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        sent = int16_t(b.SentCount);
        // Reading resets the counter, so each call reports the bytes sent since the one before.
        b.SentCount = 0;
        waiting = int16_t(b.TxCount);
    });
}

void FindRxChar(SerialPortLibrary& lib, int16_t port, int16_t code, int16_t& position, int16_t& status) {
    detail::StartQuery(lib);
    position = 0;
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Searches with a copy of the read pointer, so nothing is consumed. Positions start at 1,
        // leaving 0 for "not found", and the comparison is with the bytes before translation.
        uint16_t p = b.RxReadPointer;
        for (uint16_t i = 1; i <= b.RxCount; ++i) {
            if (b.RingArea[p] == uint8_t(code)) {
                position = int16_t(i);
                return;
            }
            p = detail::RingNext(p, b.RxBufferStart, b.RxLastAddress);
        }
    });
}

void SerialFlushTx(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { FlushTx(b, lib.Pc); });
}

void SerialFlushRx(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { FlushRx(b, lib.Pc); });
}

void SetBufferSplit(SerialPortLibrary& lib, int16_t port, int16_t rxSize, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) {
        // The two rings share one stretch of the ring area, so the total stays fixed and each side
        // must keep at least 128 bytes. With a total of 4096, a receive size of 4000 would leave
        // 96 and is refused.
        const int32_t total = b.RxBufferSize + b.TxBufferSize;
        if (rxSize < 128 || total - rxSize < 128) {
            status = kBadBufferSplit;
            return;
        }
        b.TxBufferStart = uint16_t(b.RxBufferStart + rxSize);
        b.RxBufferSize = uint16_t(rxSize);
        b.TxBufferSize = uint16_t(total - rxSize);
        // Both rings are emptied after the new sizes are in place, since the bytes and pointers of
        // the old split do not fit the new one.
        FlushRx(b, lib.Pc);
        FlushTx(b, lib.Pc);
    });
}

void GetBufferSizes(SerialPortLibrary& lib, int16_t port, int16_t& rxSize, int16_t& txSize, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) {
        rxSize = int16_t(b.RxBufferSize);
        txSize = int16_t(b.TxBufferSize);
    });
}

int32_t GetBufferTotal(SerialPortLibrary& lib) {
    detail::StartCall(lib);
    // Reads slot 0 directly, with no lookup, so it needs no bound port. SetBufferSplit does not
    // alter this sum.
    const PortControlBlock& b = lib.Slots.Blocks[0];
    return int32_t(b.RxBufferSize) + b.TxBufferSize;
}

// ---- modem lines and status -------------------------------------------------

void SerialDtrOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    // Bit 0 of the modem control register drives DTR and bit 1 drives RTS.
    SetModemControlBit(lib, port, 0x01, true, status);
}
void SerialRtsOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    SetModemControlBit(lib, port, 0x02, true, status);
}
void SerialDtrOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    SetModemControlBit(lib, port, 0x01, false, status);
}
void SerialRtsOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    SetModemControlBit(lib, port, 0x02, false, status);
}

void GetModemStatusBits(SerialPortLibrary& lib, int16_t port, int16_t& bit7, int16_t& bit6, int16_t& bit5,
                        int16_t& bit4, int16_t& bit3, int16_t& bit2, int16_t& bit1, int16_t& bit0, int16_t& status) {
    detail::StartQuery(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // The value comes from the last service run, not from the UART: a read of the register
        // here would clear its change bits before the service saw them.
        StatusBits(b.LastModemStatus, {&bit7, &bit6, &bit5, &bit4, &bit3, &bit2, &bit1, &bit0});
    });
}

void GetLineStatusBits(SerialPortLibrary& lib, int16_t port, int16_t& bit7, int16_t& bit6, int16_t& bit5, int16_t& bit4,
                       int16_t& bit3, int16_t& bit2, int16_t& bit1, int16_t& bit0, int16_t& status) {
    detail::StartQuery(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Also the value of the last service run; its error bits describe that moment only, while
        // GetErrorCounts gives the sums.
        StatusBits(b.LastLineStatus, {&bit7, &bit6, &bit5, &bit4, &bit3, &bit2, &bit1, &bit0});
    });
}

void GetLineModemStatus(SerialPortLibrary& lib, int16_t port, int16_t& lineStatus, int16_t& modemStatus,
                        int16_t& status) {
    detail::StartQuery(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        lineStatus = b.LastLineStatus;
        modemStatus = b.LastModemStatus;
    });
}

void GetErrorCounts(SerialPortLibrary& lib, int16_t port, int16_t& breaks, int16_t& framing, int16_t& parity,
                    int16_t& overruns, int16_t& status) {
    detail::StartQuery(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Each counter is zeroed as it is read, so a call reports the errors since the previous
        // one. The overruns include bytes dropped because the receive ring was full.
        breaks = std::exchange(b.BreakCount, uint8_t(0));
        framing = std::exchange(b.FramingErrorCount, uint8_t(0));
        parity = std::exchange(b.ParityErrorCount, uint8_t(0));
        overruns = std::exchange(b.OverrunCount, uint8_t(0));
    });
}

// ---- translation ------------------------------------------------------------

void SetRxTranslation(SerialPortLibrary& lib, int16_t port, const std::string& character,
                      const std::string& replacement, int16_t enable, int16_t& status) {
    SetTranslation(lib, port, character, replacement, enable, true, status);
}

void SetTxTranslation(SerialPortLibrary& lib, int16_t port, const std::string& character,
                      const std::string& replacement, int16_t enable, int16_t& status) {
    SetTranslation(lib, port, character, replacement, enable, false, status);
}

void ClearTranslationTables(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        b.RxTable.fill(TranslationEntry{});
        b.TxTable.fill(TranslationEntry{});
        // With only pass entries left in the tables, Plain gives the same result without a table
        // lookup.
        b.RxFetchRoutine = b.TxStoreRoutine = ByteRoutine::Plain;
    });
}

void RxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Switching on has an effect only if the table changes some byte; otherwise the routine
        // stays Plain and IsRxTranslationOn still answers 0.
        b.RxFetchRoutine = detail::TableChangesAnything(b.RxTable) ? ByteRoutine::Translating : ByteRoutine::Plain;
    });
}

void TxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        b.TxStoreRoutine = detail::TableChangesAnything(b.TxTable) ? ByteRoutine::Translating : ByteRoutine::Plain;
    });
}

void RxTranslationOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    // The table is kept, so RxTranslationOn can bring the same translation back.
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { b.RxFetchRoutine = ByteRoutine::Plain; });
}

void TxTranslationOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { b.TxStoreRoutine = ByteRoutine::Plain; });
}

int16_t IsRxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& /*unused*/) {
    detail::StartCall(lib);
    int16_t status = kDone;
    const PortControlBlock* b = Lookup(lib, port, Needs::Open, status);
    // One return value carries both answers: 1 or 0 for an open port, the lookup's status
    // otherwise. The last parameter is not written.
    return b ? int16_t(b->RxFetchRoutine == ByteRoutine::Translating) : status;
}

int16_t IsTxTranslationOn(SerialPortLibrary& lib, int16_t port, int16_t& /*unused*/) {
    detail::StartCall(lib);
    int16_t status = kDone;
    const PortControlBlock* b = Lookup(lib, port, Needs::Open, status);
    return b ? int16_t(b->TxStoreRoutine == ByteRoutine::Translating) : status;
}

// ---- flow control, holding, pacing ------------------------------------------

void XonXoffOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) {
        b.XonXoffEnabled = 1;
        // A hold left from earlier use must not block the transmitter when flow control starts.
        b.XoffHeld = 0;
    });
}

void XonXoffOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) {
        b.XonXoffEnabled = 0;
        // With flow control off, ReceiveOne stores XON and XOFF like any other byte.
        b.XoffHeld = 0;
    });
}

void SetXonXoffChars(SerialPortLibrary& lib, int16_t port, int16_t xonCode, int16_t xoffCode, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) {
        // Only the low 8 bits count. ReceiveOne compares them with the byte from the line, before
        // any receive translation.
        b.XonChar = uint8_t(xonCode);
        b.XoffChar = uint8_t(xoffCode);
    });
}

void SetXoffTimeout(SerialPortLibrary& lib, int16_t port, int16_t ticks, int16_t& status) {
    detail::StartCall(lib);
    // Counted in timer ticks and taken as unsigned, so -1 gives 65535. A limit of 0 releases a
    // hold at the next tick that the timer hook counts.
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) { b.XoffTimeoutLimit = uint16_t(ticks); });
}

void TxHoldOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    // Bytes can still be queued during the hold. The service looks at it only while CTS flow is
    // off.
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) { b.TxHold = 1; });
}

void TxHoldOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    // Sending is not started here: a service run that was held back has left RetryTicks set, so
    // the timer hook takes it up.
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) { b.TxHold = 0; });
}

void CtsFlowOn(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    // From now on CTS alone decides about sending; a received XOFF and TxHold no longer hold the
    // transmitter.
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) { b.CtsFlow = 1; });
}

void CtsFlowOff(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [](PortControlBlock& b) { b.CtsFlow = 0; });
}

void SerialSuspend(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    // The service then returns before it touches the UART, so both directions stop, while the
    // rings stay open to reads and writes.
    OnPort(lib, port, Needs::Open, status, [](PortControlBlock& b) { b.Suspended = 1; });
}

void SerialResume(SerialPortLibrary& lib, int16_t port, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [](PortControlBlock& b) {
        b.Suspended = 0;
        // Makes the next counted tick run the service, so bytes queued during the suspension go
        // out without waiting for an interrupt.
        b.RetryTicks = 1;
    });
}

void GetSuspendState(SerialPortLibrary& lib, int16_t port, int16_t& state, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) { state = b.Suspended ? 1 : 0; });
}

void SetCharDelayTicks(SerialPortLibrary& lib, int16_t port, int16_t delay, int16_t& status) {
    detail::StartCall(lib);
    // Only the low 8 bits are kept, so 256 gives 0, which means no pacing.
    OnPort(lib, port, Needs::Bound, status,
           [&](PortControlBlock& b) { b.CharDelayGiven = b.CharDelayTicks = uint8_t(delay); });
}

void SetCharDelayTenths(SerialPortLibrary& lib, int16_t port, int16_t delay, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Bound, status, [&](PortControlBlock& b) {
        b.CharDelayGiven = uint8_t(delay);
        // The timer runs at about 18.2 ticks a second, or 1.82 per tenth, rounded to the nearest
        // tick. A delay of 5 gives 910, so 9 ticks; 2 gives 364, so 4 ticks. The largest delay
        // whose result fits the byte is 140, with 255 ticks.
        const uint32_t scaled = uint32_t(uint16_t(delay)) * 182;
        b.CharDelayTicks = uint8_t(scaled / 100 + (scaled % 100 >= 50 ? 1 : 0));
    });
}

void GetCharDelayTicks(SerialPortLibrary& lib, int16_t port, int16_t& delay, int16_t& status) {
    detail::StartCall(lib);
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { delay = b.CharDelayTicks; });
}

void GetCharDelayGiven(SerialPortLibrary& lib, int16_t port, int16_t& delay, int16_t& status) {
    detail::StartCall(lib);
    // The number as the caller gave it, in ticks or tenths depending on which function set it
    // last; GetCharDelayTicks gives the value the service uses.
    OnPort(lib, port, Needs::Open, status, [&](PortControlBlock& b) { delay = b.CharDelayGiven; });
}

// ---- texts ------------------------------------------------------------------

int32_t TextToLong(SerialPortLibrary& lib, const std::string& text) {
    detail::StartCall(lib);
    uint32_t value = 0;
    // The first character becomes the lowest byte: the bytes 01h 02h give 0201h = 513. A text
    // shorter than four leaves the upper bytes 0, and characters after the fourth are ignored.
    for (size_t i = 0; i < 4 && i < text.size(); ++i) value |= uint32_t(uint8_t(text[i])) << (8 * i);
    return int32_t(value);
}

std::string LongToText(SerialPortLibrary& lib, int32_t value) {
    detail::StartCall(lib);
    lib.ResultText.assign(4, '\0');
    // The reverse of TextToLong, always four characters: 513 gives 01h 02h 00h 00h. The shift is
    // done unsigned so that negative values come apart byte by byte too.
    for (size_t i = 0; i < 4; ++i) lib.ResultText[i] = char(uint32_t(value) >> (8 * i));
    return lib.ResultText;
}

void ReleaseResultText(SerialPortLibrary& lib) {
    detail::StartCall(lib);
    lib.ResultText.clear();
}

void RegisterExitRoutine(SerialPortLibrary& lib, int16_t segment, int16_t offset) {
    detail::StartCall(lib);
    const platform::FarPtr routine{uint16_t(segment), uint16_t(offset)};
    platform::Machine& m = lib.Pc;
    // The address is copied into the routine because the local variable is gone by the time it
    // runs; the machine is held by reference and must still exist then.
    lib.RunTime.addExitRoutine([&m, routine] {
        platform::Regs r;
        m.callFar(routine, r);
    });
}

}  // namespace converter::serial
