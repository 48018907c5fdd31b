// The flows of the serial instruments: the group's reading (open and
// set-up, positioning, flush, the exchange repeated until 5 s, the parse
// rule) and the instruments with flows of their own.
#include "converter/serial_instruments.hpp"

#include <string>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/toolkit_state.hpp"
#include "toolkit/windows.hpp"

namespace converter {

namespace {

// Takes one reading from a serial instrument and leaves a number in Value or a text in StatusText.
// ReadSerialGroup is the common path: it opens and sets up the port if the plane's open type is
// another one, positions the instrument, and repeats command and reply until ParseReply settles on
// a result or the time is over. Types 11, 22, 36 and 49 have functions of their own built on the
// same helpers. Reply text, profile and kept values live in the converter state, so what one
// reading sets up serves the next.
constexpr float kExchangeSeconds = 5.0f;

// ---- small steps on the plane's port ------------------------------------------

void wt(ConverterCall& call, int16_t ticks) { toolkit::machine::WaitTicks(call.Tk.Low, ticks); }

int32_t now(ConverterCall& call) { return toolkit::machine::GetTickCount(call.Tk.Low); }

// The caller keeps the start tick in a variable of its own and hands in the same one throughout a
// wait, so that all repeats share one limit.
float since(ConverterCall& call, int32_t& start) {
    float seconds = 0.0f;
    toolkit::ElapsedSeconds(call.Tk, start, seconds);
    return seconds;
}

// False when the library refused the text.
bool send(ConverterCall& call, const std::string& text) {
    int16_t status = 0;
    serial::SerialWrite(call.State.Serial, call.Args.Port, text, status);
    return status == 0;
}

void flushRx(ConverterCall& call) {
    int16_t status = 0;
    serial::SerialFlushRx(call.State.Serial, call.Args.Port, status);
}
void flushTx(ConverterCall& call) {
    int16_t status = 0;
    serial::SerialFlushTx(call.State.Serial, call.Args.Port, status);
}
void dtr(ConverterCall& call, bool on) {
    int16_t status = 0;
    if (on) serial::SerialDtrOn(call.State.Serial, call.Args.Port, status);
    else serial::SerialDtrOff(call.State.Serial, call.Args.Port, status);
}
bool rtsOff(ConverterCall& call) {
    int16_t status = 0;
    serial::SerialRtsOff(call.State.Serial, call.Args.Port, status);
    return status == 0;
}

// Gives a reference to the type open for the current plane, with 0 for none. The plane is looked
// up at each call, because a reply can change it.
int16_t& openPortOfPlane(ConverterCall& call) { return call.State.openPort(CurrentPlane(call.Tk)); }

// AbortInstrument for a step that answers whether the reading goes on.
bool abortReading(ConverterCall& call) {
    AbortInstrument(call);
    return false;
}

std::string& replyText(ConverterCall& call) { return call.State.Reply.ReplyText; }

bool holds(const std::string& s, std::string_view what) { return s.find(what) != std::string::npos; }

std::string digitsOf(int16_t n) { return std::to_string(n); }

// Four digits with leading zeros.
std::string fourDigits(int v) {
    // Negative numbers count as 0 and only the last four digits are kept, so the padding below
    // cannot get a negative length: 40 gives "0040", 12345 gives "2345".
    std::string d = std::to_string(v < 0 ? 0 : v % 10000);
    return std::string(4 - d.size(), '0') + d;
}

// Index 5 selects "MODE A" or "ABS" in the set-up; any other index selects "MODE T" or "TRN".
bool isQuantityExtinction(ConverterCall& call) { return call.Tk.Planes.currentOptions().QuantityIndex == 5; }

// ---- the group ----------------------------------------------------------------

// The measuring command of a reading (after set-up and positioning).
std::string measuringCommand(ConverterCall& call) {
    const int16_t type = call.Args.DeviceType;
    const int16_t c = call.Args.Channel;
    // A kept command goes before all others. It is a set-up command that was answered with "ER",
    // and it is sent for each reading until the port is opened anew or a "GTO" has succeeded.
    if (const auto& kept = call.State.SerialInstruments.Command[std::size_t(type)]) return *kept;
    switch (type) {
    case 55: return c == 5 ? "D" : digitsOf(c);
    // The caller raises the count before it asks and stops at 6. Counted from 0, the first five
    // readings send "REMOTE" and the sixth and all later ones "PRINT".
    case 65: return call.State.SerialInstruments.ScanningReadings >= 6 ? "PRINT \r" : "REMOTE \r";
    case 73: return "N" + digitsOf(c) + "\r\n";
    case 74: return "\x07" + digitsOf(c);
    case 80: return "J" + digitsOf(c);
    default: return call.State.Reply.Profile.Command;
    }
}

// Sends the command, then takes replies until one holds "OK" (true) or
// 5 s have passed; a reply holding "ER" gives "Fehler   " and ends the
// reading (the port stays open, the failed command stays the measuring
// command).
enum class SetUpStep { Done, Ended, Aborted };
SetUpStep photometerSetUpCommand(ConverterCall& call, const std::string& command) {
    int32_t start = now(call);
    // Cleared first, so that an "OK" or "ER" left from an earlier command cannot answer for this
    // one.
    replyText(call).clear();
    if (!send(call, command)) {
        AbortInstrument(call);
        return SetUpStep::Aborted;
    }
    wt(call, 18);
    while (since(call, start) < kExchangeSeconds) {
        if (ReceiveReply(call) == SerialStep::Aborted) return SetUpStep::Aborted;
        if (holds(replyText(call), "OK")) return SetUpStep::Done;
        if (holds(replyText(call), "ER")) {
            call.Args.StatusText = "Fehler   ";
            call.State.SerialInstruments.Command[std::size_t(call.Args.DeviceType)] = command;
            return SetUpStep::Ended;
        }
    }
    // Silence for five seconds also counts as done: the set-up goes on, and the measuring exchange
    // has a limit of its own.
    return SetUpStep::Done;
}

// The set-up after opening; false when the reading ends in it.
bool setUpAfterOpening(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    std::string& reply = replyText(call);
    switch (a.DeviceType) {
    case 28:
        rtsOff(call);
        dtr(call, false);
        return true;
    case 45:
    case 65:
        if (a.Request != 0) {
            // Clearing the request here keeps positionBeforeReading from sending type 45 its "C"
            // in the same reading. With a StepFlag of 2 the position is 20 * 2 = 40, which gives
            // "I0040" or "WAVELENGTH 00040.0 ".
            a.Request = 0;
            const std::string digits = fourDigits(20 * a.StepFlag);
            const std::string command =
                a.DeviceType == 45 ? "I" + digits + "\n\r" : "WAVELENGTH 0" + digits + ".0 \r";
            flushRx(call);
            if (!send(call, command)) return abortReading(call);
            wt(call, 18);
            // Drops whatever the instrument answered to the step, so that it is not taken for a
            // measured value.
            flushRx(call);
        }
        return true;
    case 25:
    case 27:
    case 53:
        reply.clear();
        if (!send(call, isQuantityExtinction(call) ? "MODE A\r\n" : "MODE T\r\n"))
            return abortReading(call);
        wt(call, 9);
        return ReceiveReply(call) == SerialStep::Continue;
    case 33:
    case 60: {
        for (const std::string& command : {std::string("CCM 1\n\r"),
                                           std::string(isQuantityExtinction(call) ? "ABS\n\r" : "TRN\n\r")}) {
            const SetUpStep step = photometerSetUpCommand(call, command);
            // An "ER" or an abort on "CCM 1" ends the reading before the second command goes out.
            if (step != SetUpStep::Done) return false;
        }
        return true;
    }
    case 58:
        for (const char* command : {"\x02R\x03", "\x02T14\x03", "\x02T12\x03"}) {
            int32_t start = now(call);
            reply.clear();
            if (!send(call, command)) return abortReading(call);
            wt(call, 18);
            do {
                if (ReceiveReply(call) == SerialStep::Aborted) return false;
            } while ((holds(reply, "E") || !holds(reply, "O")) && since(call, start) < kExchangeSeconds);
        }
        return true;
    default:
        return true;
    }
}

// Positioning before the reading; false when the reading ends in it.
bool positionBeforeReading(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    std::string& reply = replyText(call);
    const int16_t type = a.DeviceType;
    if ((type == 33 || type == 60) && a.Request != 0 && a.TargetValue != 0) {
        const std::string command = "GTO" + platform::numberText(a.TargetValue) + "\n\r";
        int32_t start = now(call);
        reply.clear();
        // "GTO" is sent again on each turn until "OK" comes. The limit is tested before the send,
        // so nothing more goes out once the time is over. This timeout leaves the port open,
        // unlike the one of the measuring loop, which calls AbortInstrument.
        do {
            if (since(call, start) >= kExchangeSeconds) {
                a.StatusText = "Timeout";
                return false;
            }
            if (!send(call, command)) return abortReading(call);
            wt(call, 9);
            if (ReceiveReply(call) == SerialStep::Aborted) return false;
        } while (!holds(reply, "OK"));
        // The target is reached, so a set-up command kept after an "ER" is dropped and the type's
        // own command measures again.
        call.State.SerialInstruments.Command[std::size_t(type)].reset();
    } else if ((type == 27 || type == 53) && a.Request != 0 && a.TargetValue != 0) {
        reply.clear();
        if (!send(call, "WAVE" + digitsOf(a.TargetValue) + "\r\n")) return abortReading(call);
        wt(call, 9);
        // One receive is enough here: the text is not examined, while "GTO" and "C" wait for a
        // certain word.
        if (ReceiveReply(call) == SerialStep::Aborted) return false;
    } else if (type == 45 && a.Request != 0) {
        reply.clear();
        if (!send(call, "C\n\r")) return abortReading(call);
        wt(call, 18);
        // "C" is sent once and then only its answer is awaited. The time starts after the 18
        // ticks, about a second, so the move has around six seconds in all.
        int32_t start = now(call);
        do {
            if (since(call, start) >= kExchangeSeconds) {
                a.StatusText = "Timeout";
                return false;
            }
            if (ReceiveReply(call) == SerialStep::Aborted) return false;
        } while (!holds(reply, "READY"));
    }
    return true;
}

// Collects characters one by one until the reply is longer than `longest`,
// an LF came or the exchange's time is over. waitWhenNone: a tick's wait
// when nothing arrived.
bool collectCharacters(ConverterCall& call, int32_t& start, std::size_t longest, bool waitWhenNone) {
    std::string& reply = replyText(call);
    for (;;) {
        if (ReceiveChar(call) == SerialStep::Aborted) return false;
        const std::string& c = call.State.Reply.ReplyChar;
        if (c.empty() && waitWhenNone) wt(call, 1);
        reply += c;
        // With `longest` at 13 the collecting ends on the 14th character. The time is that of the
        // whole exchange, so true can also come with a short or empty reply, which is left to the
        // parse.
        if (reply.size() > longest || c == "\n" || since(call, start) >= kExchangeSeconds) return true;
    }
}

// The self-sending instrument: characters until CR (shown on the first
// row as they come), or Esc. False when the reading ended without a value.
bool takeSelfSentValue(ConverterCall& call) {
    std::string& reply = replyText(call);
    platform::Console& con = call.Tk.Rt.console;
    // No time limit applies here: the loop ends with a CR, with Esc or with an aborted receive.
    // The CR is looked for first because the receive before this call may already have brought a
    // whole line.
    for (;;) {
        if (holds(reply, "\r")) break;
        if (ReceiveChar(call) == SerialStep::Aborted) return false;
        const std::string& c = call.State.Reply.ReplyChar;
        if (!c.empty()) {
            reply += c;
            con.locate(1, 1);
            con.print(reply);
        }
        if (con.inkey() == "\x1b") return false;
    }
    toolkit::machine::PlayTone(call.Tk.Low, 800, 4);
    call.Args.Value = float(platform::val(reply));
    reply.clear();
    SerialInstrumentState& kept = call.State.SerialInstruments;
    // The first value puts an "s" into the keyboard buffer, each later one a space. The flag lives
    // in the converter state and so lasts from reading to reading.
    toolkit::machine::StuffKeyboard(call.Tk.Low, kept.SelfSendingStarted ? " " : "s");
    kept.SelfSendingStarted = true;
    return true;
}

}  // namespace

void ReadSerialGroup(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    ConverterState& st = call.State;
    const int16_t type = a.DeviceType;
    // Tested before the port is touched, so a wrong channel leaves an open instrument as it is.
    // Types without a highest channel skip the test.
    if (const auto highest = HighestChannelOf(type); highest && (a.Channel < 1 || a.Channel > *highest)) {
        a.StatusText = "Falscher Kanal";
        return;
    }
    st.Reply.Profile = SerialProfileOf(type);
    const SerialInstrumentProfile& profile = st.Reply.Profile;
    std::string& reply = replyText(call);

    if (openPortOfPlane(call) != type) {
        if (OpenInstrumentPort(call) == SerialStep::Aborted) return;
        // Has to come before the set-up, which may itself leave a failed command here for the
        // readings that follow.
        st.SerialInstruments.Command[std::size_t(type)].reset();
        if (!setUpAfterOpening(call)) return;
    }
    if (!positionBeforeReading(call)) return;

    flushRx(call);
    // The five seconds start only now, since opening and positioning have waits and limits of
    // their own.
    int32_t start = now(call);
    if (type == 63 || type == 77 || type == 82) {
        rtsOff(call);
        dtr(call, true);
    }
    // Raised before the command is chosen, and once for a reading however often the exchange is
    // repeated.
    if (type == 65 && st.SerialInstruments.ScanningReadings < 6) ++st.SerialInstruments.ScanningReadings;
    const std::string command = measuringCommand(call);

    // The limit is tested at the end of a turn, after the parse. A reading therefore gets at least
    // one attempt, and a value that comes in late still counts.
    for (;;) {
        // Type 66 sends by itself, so no command goes out. Collecting ends at an LF or with the
        // 14th character.
        if (type == 66) {
            reply.clear();
            wt(call, 4);
            if (!collectCharacters(call, start, 13, true)) return;
        } else if (type == 45) {
            for (;;) {
                flushTx(call);
                flushRx(call);
                if (!send(call, "V")) return void(AbortInstrument(call));
                wt(call, 1);
                if (!send(call, "\r\n")) return void(AbortInstrument(call));
                reply.clear();
                wt(call, 6);
                if (!collectCharacters(call, start, 9, false)) return;
                if (reply != "V\r\n") break;
                reply.clear();  // the instrument's echo
                // With the time over, the cleared reply goes on to the parse below instead of
                // being asked for once more.
                if (since(call, start) >= kExchangeSeconds) break;
            }
        } else {
            // DTR is taken low before each command, with two ticks on either side. It goes up
            // again only when the parse asks for that through DtrOn.
            if (type == 44) {
                wt(call, 2);
                dtr(call, false);
                wt(call, 2);
            }
            reply.clear();
            // An empty command sends nothing, and the turn only listens.
            if (!command.empty() && !send(call, command)) return void(AbortInstrument(call));
            wt(call, profile.AnswerWaitTicks);
            if (type == 33) wt(call, 12);
            if (type == 50) wt(call, 18);
            if (type == 83) {
                // The fixed waits of this branch add up to 54 + 18 + 36 = 108 ticks, about 5.9 s.
                // That is more than the limit, so the sequence runs once and is not repeated after
                // a reply that does not parse.
                for (int k = 0; k < 3; ++k) wt(call, 18);
                if (!send(call, "T\x04")) return void(AbortInstrument(call));
                wt(call, profile.AnswerWaitTicks);
                wt(call, 18);
                if (!send(call, command)) return void(AbortInstrument(call));
                wt(call, profile.AnswerWaitTicks);
                wt(call, 18);
                wt(call, 18);
            }
            if (ReceiveReply(call) == SerialStep::Aborted) return;
        }
        if (type == 79) {
            takeSelfSentValue(call);
            return;
        }

        ParseOutcome outcome = ParseReply(type, reply, a.Channel);
        // This refers into outcome. When a plane out of range replaces the outcome with noMatch
        // below, the tests after it see the effects of noMatch and no longer those of the reply.
        const ParseEffects& e = outcome.effects;
        if (e.Plane != 0) {
            // Only a plane of this edition becomes the current one.
            if (e.Plane >= 1 && e.Plane <= call.Tk.Planes.Limits.PlaneCount) call.Tk.Planes.Limits.CurrentPlane = e.Plane;
            else outcome = ParseOutcome::noMatch();
        }
        if (e.DtrOn) dtr(call, true);
        // The two waits of 18 ticks count towards the five seconds. Both rings are emptied, so
        // that a repeat does not start with remains of the faulty exchange.
        if (e.ErrorTone) {
            wt(call, 18);
            toolkit::SoundSignal(call.Tk, 0);
            flushTx(call);
            flushRx(call);
            wt(call, 18);
        }
        if (outcome.kind == ParseOutcome::Kind::Value) {
            a.Value = outcome.value;
            return;
        }
        if (outcome.kind == ParseOutcome::Kind::Status) {
            a.StatusText = outcome.status;
            return;
        }
        if (since(call, start) >= kExchangeSeconds) {
            a.StatusText = "Timeout";
            flushTx(call);
            flushRx(call);
            AbortInstrument(call);
            return;
        }
    }
}

// ---- device type 11 -----------------------------------------------------------

void ReadTwoChannelDisplay(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    ConverterState& st = call.State;
    SerialInstrumentState& kept = st.SerialInstruments;
    if (a.Channel < 1 || a.Channel > 32) {
        a.StatusText = "Falscher Kanal";
        return;
    }
    st.Reply.Profile = SerialProfileOf(11);
    st.Reply.Profile.MinimumReplyLength = 0;
    const int display = a.Channel <= 16 ? 0 : 1;
    // Channel 20 is channel 4 of the second display. The other display keeps the channel byte it
    // was last given, because the two bytes go out as a pair.
    kept.DisplayChannelBytes[std::size_t(display)] = int16_t(display == 0 ? a.Channel : a.Channel - 16);
    const int16_t A = kept.DisplayChannelBytes[0];
    const int16_t B = kept.DisplayChannelBytes[1];
    if (openPortOfPlane(call) == 0) {
        if (OpenInstrumentPort(call) == SerialStep::Aborted) return;
    }
    int32_t start = now(call);
    // Built from two characters and not from a C string, so a byte of 0 is sent as well.
    auto pair = [](int x, int y) { return std::string{char(x), char(y)}; };
    if (a.TargetValue > 1) {
        const int t = a.TargetValue;
        // A 3 in the ones adds 40h to the first byte, a 3 in the tens adds it to the second: 23
        // marks the first display, 31 the second and 33 both.
        const int tens = t / 10;
        const int ones = t - 10 * tens;
        if (!send(call, pair(A + (ones == 3 ? 0x40 : 0), B + (tens == 3 ? 0x40 : 0)))) return void(AbortInstrument(call));
        wt(call, 10);
        a.Request = 0;
    } else {
        if (a.Request > 0 && a.StepFlag > 0) {
            if (!send(call, pair(A + 0x40, B))) return void(AbortInstrument(call));
            wt(call, 10);
            a.Request = 0;
        }
        const std::array<int16_t, 2> now2{A, B};
        // A pair that differs from the last one gets an extra send with six ticks to settle, ahead
        // of the send made in either case. DisplayPairSent is empty until a first pair has gone
        // out.
        if (!kept.DisplayPairSent || *kept.DisplayPairSent != now2) {
            kept.DisplayPairSent = now2;
            if (!send(call, pair(A, B))) return void(AbortInstrument(call));
            wt(call, 6);
        }
        if (!send(call, pair(A, B))) return void(AbortInstrument(call));
        wt(call, 3);
    }
    st.Reply.Profile.MinimumReplyLength = 5;
    std::string& reply = replyText(call);
    reply.clear();
    while (reply.size() <= 5) {
        if (ReceiveReply(call) == SerialStep::Aborted) return;
        if (reply.size() > 5) break;
        if (since(call, start) >= kExchangeSeconds) {
            a.StatusText = "Timeout";
            AbortInstrument(call);
            return;
        }
    }
    // The six bytes hold three for each display, so those of the second display start at byte 3.
    const std::size_t first = display == 0 ? 0 : 3;
    if (reply.size() < first + 3) {
        a.StatusText = "Timeout";
        AbortInstrument(call);
        return;
    }
    const auto b1 = static_cast<uint8_t>(reply[first]);
    const auto b2 = static_cast<uint8_t>(reply[first + 1]);
    const auto b3 = static_cast<uint8_t>(reply[first + 2]);
    const bool negative = (b2 & 0x80) != 0;
    // Two packed digits stand in the first byte; the second holds the hundreds in its low half,
    // the thousands in bit 4 and the sign in bit 7. With 45h and 93h the digits are 5, 4, 3 and 1
    // and the sign is set, which gives -1345.
    const int d1 = b1 & 0x0F, d2 = b1 >> 4, d3 = b2 & 0x0F, d4 = (b2 >> 4) & 1;
    int32_t code = 0;
    for (int d : {d4, d3, d2, d1}) {
        // A half byte above 9 is no digit. The display is then out of range, and the sign tells to
        // which side.
        if (d > 9) {
            code = negative ? kUnderflow : kOverflow;
            break;
        }
    }
    if (code == 0 && (b3 & 0x0F) != (display == 0 ? A : B)) code = kWrongRange;
    if (code != 0) {
        ApplyConverterStatusCode(call, code);
        return;
    }
    a.Value = float((1000 * d4 + 100 * d3 + 10 * d2 + d1) * (negative ? -1 : 1));
}

// ---- device type 22 -----------------------------------------------------------

void ReadRangeCheckedMultimeter(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    ConverterState& st = call.State;
    // "uA": a micro sign cannot arrive on seven data bits.
    static constexpr std::array<std::string_view, 11> kUnits{"",     "mV",   "V",   "mA", "A", "uA",
                                                             "Mohm", "kohm", "ohm", "C",  "pH"};
    // The channel stands for the unit that the meter should show: channel 2 expects "V". Entry 0
    // of kUnits only fills the place below channel 1.
    if (a.Channel < 1 || a.Channel > 10) {
        a.StatusText = "Falscher Kanal";
        return;
    }
    st.Reply.Profile = SerialProfileOf(22);
    if (OpenInstrumentPort(call) == SerialStep::Aborted) return;
    std::string& reply = replyText(call);
    // Sends the command until a reply holding CR is in; false at 5 s.
    auto exchange = [&](const std::string& command) {
        // Each exchange has five seconds of its own, so value and unit together can take twice as
        // long.
        flushRx(call);
        int32_t start = now(call);
        for (;;) {
            reply.clear();
            if (!send(call, command)) return abortReading(call);
            wt(call, 4);
            if (ReceiveReply(call) == SerialStep::Aborted) return false;
            if (holds(reply, "\r")) return true;
            if (since(call, start) >= kExchangeSeconds) {
                a.StatusText = "Timeout";
                return false;
            }
        }
    };
    if (!exchange("d\n\r")) return;
    a.Value = float(platform::val(reply));
    // Leaving out the first letter finds the word with a capital or a small "o". Value has been
    // set by then, but the status text tells that it does not count.
    if (holds(reply, "verflo")) {
        a.StatusText = "Überlauf     ";
        return;
    }
    if (!exchange("r\n\r")) return;
    // Cuts off the two characters of the line end, so "V" CR LF becomes "V". A shorter reply gives
    // an empty unit, which no valid channel expects, and so sets the status text.
    const std::string unit = reply.size() >= 2 ? reply.substr(0, reply.size() - 2) : std::string();
    if (unit != kUnits[std::size_t(a.Channel)]) a.StatusText = "Bereich falsch";
}

// ---- device type 36 -----------------------------------------------------------

void ReadCalibratedConverter(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    ConverterState& st = call.State;
    SerialInstrumentState& kept = st.SerialInstruments;
    st.Reply.Profile = SerialProfileOf(36);
    st.Reply.Profile.Command.clear();
    std::string& reply = replyText(call);
    // Channel 1 gives character 80, 'P', and channel 2 gives 'Q'.
    const std::string channelChar(1, char(79 + a.Channel));
    auto sendWait = [&](const std::string& text, int16_t ticks) {
        if (!send(call, text)) return false;
        wt(call, ticks);
        return true;
    };
    if (openPortOfPlane(call) != 36) {
        if (OpenInstrumentPort(call) == SerialStep::Aborted) return;
        int16_t status = 0;
        // The converter puts an FFh ahead of its two bytes. Turned into nothing on reading, it
        // leaves them at positions 0 and 1 of the reply, where the decoding looks for them.
        serial::SetRxTranslation(st.Serial, a.Port, "\xff", "", 1, status);
        serial::SetRxTranslation(st.Serial, a.Port, "\r", "", 0, status);
        int32_t start = now(call);
        for (;;) {
            int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0;
            serial::GetModemStatusBits(st.Serial, a.Port, b7, b6, b5, b4, b3, b2, b1, b0, status);
            // The bits come highest first, so b5 is DSR, which the converter holds up. If it stays
            // low for five seconds, no converter is taken to be there.
            if (b5 != 0) break;
            if (since(call, start) >= kExchangeSeconds) {
                a.StatusText = "Kein Wandler";
                AbortInstrument(call);
                return;
            }
        }
        // The || keeps the order and stops at the first text that the library refuses.
        if (!sendWait("W", 4) || !sendWait("V", 4) || !sendWait(channelChar, 4) || !sendWait("F", 4))
            return void(AbortInstrument(call));
        flushTx(call);
        flushRx(call);
        auto calibrationPoint = [&](const char* command, int32_t& count) {
            reply.clear();
            if (!sendWait(command, 9)) return false;
            if (ReceiveReply(call) == SerialStep::Aborted) return false;
            if (reply.size() < 2) return false;
            count = DecodeCalibratedCount(uint8_t(reply[0]), uint8_t(reply[1]));
            return true;
        };
        int32_t zero = 0, full = 0;
        if (!calibrationPoint("Y", zero)) return void(AbortInstrument(call));
        flushRx(call);
        if (!calibrationPoint("Z", full)) return void(AbortInstrument(call));
        // Equal counts for zero and full scale would make the gain a division by zero.
        if (full == zero) return void(AbortInstrument(call));
        kept.Zero = float(zero);
        kept.Gain = 1.0f / float(full - zero);
        kept.ConverterChannel = a.Channel;
    }
    // The set-up has just selected its channel, so this sends only when a later reading asks for
    // another one.
    if (a.Channel != kept.ConverterChannel) {
        if (!sendWait(channelChar, 4)) return void(AbortInstrument(call));
        kept.ConverterChannel = a.Channel;
    }
    reply.clear();
    if (!send(call, "T")) return void(AbortInstrument(call));
    if (ReceiveReply(call) == SerialStep::Aborted) return;
    wt(call, 3);
    if (ReceiveReply(call) == SerialStep::Aborted) return;
    if (reply.size() < 2) return void(AbortInstrument(call));
    auto b1 = uint8_t(reply[0]);
    auto b2 = uint8_t(reply[1]);
    if (b1 > 127 && b2 > 127) return void(AbortInstrument(call));
    // The byte with bit 7 set belongs second. If it came first, the two are turned round: C5h 03h
    // becomes 03h C5h. If neither has the bit, the order stays.
    if (b1 > 127) std::swap(b1, b2);
    if (b1 & 0x20) {
        a.StatusText = "Überlauf";
        AbortInstrument(call);
        return;
    }
    const int32_t raw = DecodeCalibratedCount(b1, b2);
    // The gain turns the distance from zero into a share of the full scale of 2048. With zero at
    // 100 and full scale at 2100, a count of 1100 gives 1000 / 2000 * 2048 = 1024.
    a.Value = (float(raw) - kept.Zero) * kept.Gain * 2048.0f;
}

// ---- device type 49 -----------------------------------------------------------

void ReadComplementDisplay(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    ConverterState& st = call.State;
    st.Reply.Profile = SerialProfileOf(49);
    std::string& reply = replyText(call);
    if (openPortOfPlane(call) != 49) {
        // Has to be in the arguments before the port is opened, since this type talks at 300 baud.
        a.BaudRate = 300;
        if (OpenInstrumentPort(call) == SerialStep::Aborted) return;
        if (!rtsOff(call)) return void(AbortInstrument(call));
    }
    flushTx(call);
    flushRx(call);
    int32_t start = now(call);
    for (;;) {
        int16_t waiting = 0;
        do {
            reply.clear();
            if (!send(call, "\x05")) return void(AbortInstrument(call));
            wt(call, 1);
            int16_t status = 0;
            serial::SerialRxCount(st.Serial, a.Port, waiting, status);
            if (status != 0) return void(AbortInstrument(call));
        } while (waiting < 5 && since(call, start) < 2.0f);
        if (waiting > 0) {
            st.Reply.Profile.MinimumReplyLength = 0;
            if (ReceiveReply(call) == SerialStep::Aborted) return;
        }
        if (!reply.empty()) {
            a.Value = DecodeComplementDisplay(reply);
            return;
        }
        // Reached only with an empty reply. The status text is set and the port stays open for the
        // next reading.
        if (since(call, start) >= kExchangeSeconds) {
            a.StatusText = "  TimeOut  ";
            return;
        }
    }
}

}  // namespace converter
