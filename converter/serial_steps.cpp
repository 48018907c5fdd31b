/*
 * Brings an instrument's serial port from closed to ready, takes waiting bytes from it, and shuts
 * it again on failure. The functions work on one ConverterCall: the port number, line speed and
 * status text come from its arguments, the profile and reply buffers from its state. Failures in
 * opening, counting or reading go through AbortInstrument, so the caller sees Aborted with a
 * status text set and the current plane's table entry at 0. The receive steps do not wait; with
 * too little data they return Continue, so the caller has to look at the buffers.
 */
#include "converter/serial_steps.hpp"

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/value_helpers.hpp"
#include "toolkit/toolkit_state.hpp"
#include "toolkit/windows.hpp"

namespace converter {

namespace {

// The port's status query; its status alone counts.
int16_t modemStatus(ConverterCall& call) {
    int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0, status = 0;
    serial::GetModemStatusBits(call.State.Serial, call.Args.Port, b7, b6, b5, b4, b3, b2, b1, b0, status);
    return status;
}

// Returns a reference, so opening and aborting write the same table entry, the one of the plane
// current at that moment.
int16_t& openPortOfPlane(ConverterCall& call) { return call.State.openPort(CurrentPlane(call.Tk)); }

// The bytes waiting in the port's receive ring; false when the count fails.
bool countWaiting(ConverterCall& call, int16_t& waiting) {
    int16_t status = 0;
    serial::SerialRxCount(call.State.Serial, call.Args.Port, waiting, status);
    return status == 0;
}

// Fills the buffer from the receive ring; false when the read fails.
bool readInto(ConverterCall& call, std::string& buffer, int16_t& count) {
    int16_t status = 0;
    serial::SerialRead(call.State.Serial, call.Args.Port, buffer, count, status);
    return status == 0;
}

}  // namespace

SerialStep OpenInstrumentPort(ConverterCall& call) {
    serial::SerialPortLibrary& lib = call.State.Serial;
    const int16_t port = call.Args.Port;
    const SerialInstrumentProfile& profile = call.State.Reply.Profile;
    // DTR, RTS and OUT2 low first, so the instrument sees the line go down.
    // Only COM1..COM4 have a word in the BIOS table; other port numbers
    // are left to the library's open.
    if (port >= 1 && port <= 4) {
        // The word address is 0x400 for port 1 and 0x406 for port 4. The register written lies 4
        // above the base found there, for example 0x3FC for a base of 0x3F8.
        const auto base = uint16_t(toolkit::machine::PeekWord(call.Tk.Low, 0, uint16_t(0x3FE + 2 * port)));
        if (base != 0) call.Tk.machine().out(uint16_t(base + 4), 0);
    }
    int16_t status = 0;
    // Any answer other than kPortNotOpen counts as open, so a port left over from an earlier
    // reading is closed before it gets the new profile.
    if (modemStatus(call) != serial::kPortNotOpen) {
        serial::SerialClose(lib, port, status);
        if (status != 0) return AbortInstrument(call);
    }
    serial::SerialOpen(lib, port, call.Args.BaudRate, profile.Parity, profile.StopBits, profile.DataBits, status);
    if (status != 0) return AbortInstrument(call);
    toolkit::machine::WaitTicks(call.Tk.Low, 18);
    if (modemStatus(call) != 0) {
        // Set before the abort, which fills in its own text only when this one is empty.
        call.Args.StatusText = "Öffnen-Fehler";
        toolkit::SoundSignal(call.Tk, 1);
        return AbortInstrument(call);
    }
    serial::SerialDtrOff(lib, port, status);
    toolkit::machine::WaitTicks(call.Tk.Low, 2);
    serial::SerialDtrOn(lib, port, status);
    serial::SerialRtsOff(lib, port, status);
    toolkit::machine::WaitTicks(call.Tk.Low, 2);
    serial::SerialRtsOn(lib, port, status);
    openPortOfPlane(call) = call.Args.DeviceType;
    return SerialStep::Continue;
}

SerialStep ReceiveReply(ConverterCall& call) {
    SerialReading& reply = call.State.Reply;
    int16_t waiting = 0;
    if (!countWaiting(call, waiting)) return AbortInstrument(call);
    // The minimum itself is not enough: with a minimum of 5, five waiting bytes leave ReplyText
    // alone and six are read.
    if (waiting <= reply.Profile.MinimumReplyLength) return SerialStep::Continue;
    // Room for every byte doubled by the receive translation.
    reply.ReplyText.assign(std::size_t(2 * waiting + 100), ' ');
    int16_t count = 0;
    if (!readInto(call, reply.ReplyText, count)) return AbortInstrument(call);
    if (count > 0) reply.ReplyText.resize(std::size_t(count));
    return SerialStep::Continue;
}

SerialStep ReceiveChar(ConverterCall& call) {
    SerialReading& reply = call.State.Reply;
    int16_t waiting = 0;
    if (!countWaiting(call, waiting)) return AbortInstrument(call);
    if (waiting > 0) {
        std::string one(1, ' ');
        int16_t count = 0;
        if (!readInto(call, one, count)) return AbortInstrument(call);
        if (count > 0) {
            reply.ReplyChar = one;
            return SerialStep::Continue;
        }
    }
    // Reached with nothing waiting and also when the read delivers no byte, so a character from an
    // earlier call cannot pass for a new one.
    reply.ReplyChar.clear();
    return SerialStep::Continue;
}

SerialStep AbortInstrument(ConverterCall& call) {
    if (modemStatus(call) != serial::kPortNotOpen) {
        int16_t status = 0;
        serial::SerialClose(call.State.Serial, call.Args.Port, status);
    }
    // A text already present survives, whether an earlier step set it or the caller passed it in.
    if (call.Args.StatusText.empty()) call.Args.StatusText = "Wandl-Fehler";
    openPortOfPlane(call) = 0;
    return SerialStep::Aborted;
}

}  // namespace converter
