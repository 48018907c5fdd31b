// The steps every serial branch of the converter routine shares: opening
// the plane's instrument port with the device type's profile, taking a
// reply or one character from the receive ring, and the error exit.
#pragma once

#include <cstdint>
#include <string>

#include "converter/converter_call.hpp"

namespace converter {

// What a serial device type needs before its port is opened.
struct SerialInstrumentProfile {
    int16_t Parity = 0;    // 0 none, 1 odd, 2 even
    int16_t StopBits = 1;  // 1 or 2
    int16_t DataBits = 8;  // 7 or 8
    std::string Command;   // the measuring command
    int16_t AnswerWaitTicks = 0;
    int16_t MinimumReplyLength = 0;  // waiting bytes that must be exceeded before a reply is taken
};

// How a serial step ended: Continue = go on with the branch's next step;
// Aborted = AbortInstrument has run, the reading is over.
enum class SerialStep { Continue, Aborted };

// Opens the plane's serial port (call.Args.Port) with the profile in
// call.State.Reply.Profile: the UART's modem control register to 0 (ports
// 1..4 only, and only when the BIOS table has the port), a close of the
// port when it is open, the open, a wait of 18 ticks, the status check,
// DTR and RTS pulsed, OpenPortTable(CurrentPlane) := the device type.
// Continue: the branch's set-up comes next.
SerialStep OpenInstrumentPort(ConverterCall& call);

// Takes what the port has received into ReplyText when more than the
// profile's minimum reply length is waiting; else ReplyText stays.
SerialStep ReceiveReply(ConverterCall& call);

// Takes one received character into ReplyChar (empty when none).
SerialStep ReceiveChar(ConverterCall& call);

// The error exit: closes the port when open, "Wandl-Fehler" when the
// status text is still empty, OpenPortTable(CurrentPlane) := 0. The value
// stays as it was. Always returns Aborted.
SerialStep AbortInstrument(ConverterCall& call);

}  // namespace converter
