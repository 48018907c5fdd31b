// The profiles and the parse rules of the serial instruments. Positions
// in a reply count from 1; a position past the end of a reply is empty.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "converter/serial_instruments.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"

namespace converter {

using platform::operator""_cp;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// ---- text helpers -------------------------------------------------------------

// Characters a..b (1-based); what lies past the end is left out.
std::string chars(const std::string& s, std::size_t a, std::size_t b) {
    // Positions are unsigned, and find gives 0 for "not found", so a start of 0 is raised to 1
    // before it can wrap in a - 1.
    if (a < 1) a = 1;
    if (b < a || a > s.size()) return {};
    // substr cuts the count at the end of the text, so chars("ABC", 2, 9) gives "BC".
    return s.substr(a - 1, b - a + 1);
}
// The text from position a on.
std::string from(const std::string& s, std::size_t a) {
    // A start of 0 means the whole text. That lets a caller pass find's result straight in, and a
    // missing mark then cuts nothing away.
    if (a < 1) a = 1;
    if (a > s.size()) return {};
    return s.substr(a - 1);
}
// The character at position a, 0 past the end.
char at(const std::string& s, std::size_t a) { return a >= 1 && a <= s.size() ? s[a - 1] : '\0'; }
// 1-based position of the first occurrence, 0 when none.
std::size_t find(const std::string& s, std::string_view what) {
    const std::size_t p = s.find(what);
    // The shift to 1-based leaves 0 free for "none". Callers build on this: find + 1 is position
    // 1, the start, when the mark is missing.
    return p == std::string::npos ? 0 : p + 1;
}
bool holds(const std::string& s, std::string_view what) { return s.find(what) != std::string::npos; }
bool startsWith(const std::string& s, std::string_view what) { return s.starts_with(what); }
float val(const std::string& s) { return float(platform::val(s)); }
// The text after the first CR (the whole text when there is none).
std::string afterFirstCr(const std::string& s) { return from(s, find(s, "\r") + 1); }

using O = ParseOutcome;

// ---- the rules by device type -------------------------------------------------

O signedReply(const std::string& r, int16_t) {
    // The sign has to be the very first character. A reply that begins with a digit or a blank
    // does not match, even if a signed number follows.
    if (at(r, 1) == '+' || at(r, 1) == '-') return O::of(val(r));
    return O::noMatch();
}
// Matches whatever arrives: neither length nor content is checked, and bytes after the fifth are
// ignored.
O byteCodedBcd(const std::string& r, int16_t) { return O::of(DecodeBinaryBcd(chars(r, 1, 5))); }
O weighingReply(const std::string& r, int16_t) {
    const std::string head = chars(r, 1, 2);
    if (head == "WT" || head == "US") return O::of(val(chars(r, 4, 13)));
    return O::noMatch();
}
O wholeReply(const std::string& r, int16_t) { return O::of(val(r)); }
O afterHash(const std::string& r, int16_t) {
    // With no "#" in the reply find gives 0, so the number is then read from the start of the
    // text.
    if (r.size() > 16) return O::of(val(from(r, find(r, "#") + 1)));
    return O::noMatch();
}
O waveReply(const std::string& r, int16_t) {
    if (startsWith(r, "WAVE")) return O::of(val(chars(r, 14, 18)));
    return O::noMatch();
}
O beforeFirstLf(const std::string& r, int16_t) {
    const std::size_t p = find(r, "\n");
    // p > 12 also keeps the unsigned p - 4 from wrapping. An LF at position 13 picks characters 9
    // and 10.
    if (p > 12) return O::of(val(chars(r, p - 4, p - 3)));
    return O::noMatch();
}
O chars18to22(const std::string& r, int16_t) { return O::of(val(chars(r, 18, 22))); }
O threeChannelBalance(const std::string& r, int16_t channel) {
    if (!holds(r, "\r")) return O::noMatch();
    std::string t = r;
    // A long reply loses everything up to its first CR and the one character after it, so the
    // fixed columns below count from the next line. With the CR at 18, position 20 becomes
    // position 1.
    if (t.size() > 40) t = from(t, find(t, "\r") + 2);
    switch (channel) {
    case 1:
        if (startsWith(t, "S ") || startsWith(t, "SD")) return O::of(val(chars(t, 6, 14)));
        return O::noMatch();
    case 2:
        if (at(t, 14) == 17) return O::of(val(chars(t, 6, 14)));
        return O::noMatch();
    // Channel 3 makes no check of its own beyond the CR, and its value sits two columns further
    // left than that of channels 1 and 2.
    case 3:
        return O::of(val(chars(t, 4, 12)));
    default:
        return O::noMatch();
    }
}
O photometerNm(const std::string& r, int16_t) {
    if (chars(r, 4, 5) == "NM" && holds(r, "OK")) return O::of(val(chars(r, 7, 12)));
    // Still no match, but the effect lets the flow tell an "ER" reply from one that is merely
    // incomplete. "OK" is tested first and wins if both are present.
    if (holds(r, "ER")) return O::noMatch(ParseEffects{false, 0, true});
    return O::noMatch();
}
O fiveChannelBalance(const std::string& r, int16_t channel) {
    if (!holds(r, "\r")) return O::noMatch();
    // Stays false for a channel outside 1 to 5, which therefore never matches. Channels 1 and 3
    // ask for a 'g' at 12 as well as the CR, 2 and 4 for the CR position alone, and 5 takes any
    // reply that holds a CR.
    bool ok = false;
    switch (channel) {
    case 1: ok = at(r, 15) == kCr && at(r, 12) == 'g'; break;
    case 2: ok = at(r, 15) == kCr; break;
    case 3: ok = at(r, 14) == kCr && at(r, 12) == 'g'; break;
    case 4: ok = at(r, 14) == kCr; break;
    case 5: ok = true; break;
    default: break;
    }
    return ok ? O::of(val(chars(r, 1, 12))) : O::noMatch();
}
O netWeight(const std::string& r, int16_t channel) {
    if (!holds(r, "\r") || !startsWith(r, "Net")) return O::noMatch();
    // Channel 1 insists on the 'g' at 18; channel 2 takes the same columns without it.
    if (channel == 2 || (channel == 1 && at(r, 18) == 'g')) return O::of(val(chars(r, 7, 16)));
    return O::noMatch();
}
O crAt10(const std::string& r, int16_t) {
    if (holds(r, "\r") && at(r, 10) == kCr) return O::of(val(chars(r, 1, 12)));
    return O::noMatch();
}
O gramAt13(const std::string& r, int16_t) {
    if (at(r, 13) == 'g') return O::of(val(chars(r, 2, 13)));
    return O::noMatch();
}
// The value follows the first CR (the echo of the command comes first).
O afterEcho(const std::string& r, int16_t) {
    if (holds(r, "\r")) return O::of(val(afterFirstCr(r)));
    return O::noMatch();
}
O unitRule(const std::string& r, int16_t channel) {
    const std::size_t cr = find(r, "\r");
    // cr is 0 when there is no CR, so the one comparison turns away both a missing and an early
    // CR.
    if (r.size() <= 9 || cr <= 9) return O::noMatch();
    std::string t = r;
    // A reply over 55 characters starts again at its first LF, so the CR looked for next is the
    // one that ends the following line. Without an LF the text stays whole.
    if (t.size() > 55) t = from(t, find(t, "\n"));
    t = chars(t, 1, find(t, "\r") == 0 ? t.size() : find(t, "\r"));
    // The order is the channel numbering: index + 1 is the channel, so "pH" belongs to channel 2
    // and "%O2" to channel 8. Moving an entry changes which channel accepts it.
    static constexpr std::array<std::string_view, 8> kUnits{"oC", "pH", "Klx", "mS/cm", "uS/cm", "%T", "mg/l", "%O2"};
    const std::string tail = from(t, 7);
    for (std::size_t k = 0; k < kUnits.size(); ++k) {
        if (!holds(tail, kUnits[k])) continue;
        // The first unit found in the list decides. If it belongs to another channel the reading
        // ends with a status, while a text with no listed unit is just no match.
        if (int16_t(k + 1) == channel) return O::of(val(t));
        return O::text("Falscher Kanal");
    }
    return O::noMatch();
}
O channelRule(const std::string& r, int16_t channel) {
    if (r.size() <= 6 || !holds(r, "\r")) return O::noMatch();
    // A CR in first place makes the end position 0; chars then gives an empty text, no probe is
    // found and the rule does not match.
    const std::string t = chars(r, 1, find(r, "\r") - 1);
    static constexpr std::array<std::string_view, 5> kProbes{"T1", "T2", "T3", "T4", "dT"};
    int16_t number = 0;
    // There is no break, so if several names occur the last one in the list wins: "T1" together
    // with "dT" counts as channel 5.
    for (std::size_t k = 0; k < kProbes.size(); ++k)
        if (holds(t, kProbes[k])) number = int16_t(k + 1);
    if (number == 0) return O::noMatch();
    if (number == channel) return O::of(val(t));
    return O::text("Falscher Kanal");
}
O crLfAt19(const std::string& r, int16_t) {
    if (chars(r, 19, 20) == "\r\n") return O::of(val(chars(r, 1, 13)));
    return O::noMatch();
}
O hexThousandths(const std::string& r, int16_t) {
    if (!holds(r, "\x06\x02M")) return O::noMatch();
    int32_t number = 0;
    // When the reply begins with the two control characters, position 3 is the 'M' itself. It is
    // no hex digit and counts as 0, so "M1F4" gives 0x1F4 = 500 and a value of 0.5. Lower-case
    // letters count as 0 too.
    for (char c : chars(r, 3, 6)) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        number = number * 16 + digit;
    }
    return O::of(float(number) / 1000.0f);
}
O grossOrSigned(const std::string& r, int16_t channel) {
    if (r.size() <= 20) return O::noMatch();
    // Skips the first line with its CR and the character after it, so the columns tested below
    // belong to the second line.
    const std::string t = from(r, find(r, "\r") + 2);
    if ((channel == 1 && at(t, 11) == 'G') || (channel == 2 && (at(t, 1) == '+' || at(t, 1) == '-')))
        return O::of(val(chars(t, 1, 12)));
    return O::noMatch();
}
O photometerNmLong(const std::string& r, int16_t) {
    // Here "NM" is required before either "OK" or "ER" counts; photometerNm accepts an "ER"
    // without it.
    if (chars(r, 5, 6) != "NM") return O::noMatch();
    if (holds(r, "OK")) return O::of(val(chars(r, 7, 13)));
    if (holds(r, "ER")) return O::noMatch(ParseEffects{false, 0, true});
    return O::noMatch();
}

// Multimeter rule A: the channel selects mode and range.
O multimeterA(const std::string& reply, int16_t channel) {
    // Channels 1 to 4 are DC, 5 to 8 AC, and those above are resistance. Within each group of four
    // the first two are volts and the last two amps, with milli on the odd channel: channel 7 is
    // AC and expects "mA".
    const char* mode = channel <= 4 ? "DC" : channel <= 8 ? "AC" : "Oh";
    const bool amps = channel == 3 || channel == 4 || channel == 7 || channel == 8;
    const char unit = channel > 8 ? 'O' : amps ? 'A' : 'V';
    char prefix = ' ';
    if (channel <= 8 && channel % 2 == 1) prefix = 'm';
    if (channel == 10) prefix = 'k';
    if (channel == 11) prefix = 'M';
    const std::size_t p = find(reply, "\r");
    const std::size_t m = find(reply, mode);
    // Without a CR p is 0 and the first test catches it. p < 14 guards the cut below, which goes
    // back 13 characters.
    if (p <= m || p < 14) return O::text("Falscher Bereich");
    // Counting back from the CR puts it at position 14 of r, and with it the unit at 10 and 11,
    // whatever came before.
    const std::string r = from(reply, p - 13);
    const ParseEffects dtr{true, 0, false};
    // Tested before the unit, so an overload is reported as such whatever range is shown. A minus
    // sign anywhere in r turns it into an underflow.
    if (holds(r, "O.L")) return O::text(holds(r, "-") ? "Unterlauf " : "Überlauf ", dtr);
    // The braces make a text of the two characters; parentheses would take prefix as a repeat
    // count. The value is not scaled, so it is in the channel's own unit.
    if (chars(r, 10, 11) == std::string{prefix, unit}) return O::of(val(chars(r, 3, 12)), dtr);
    return O::text("Falscher Bereich", dtr);
}

// Multimeter rule B: channels 1-4 are the modes.
O multimeterB(const std::string& reply, int16_t channel) {
    static constexpr std::array<std::string_view, 4> kModes{"DCV", "DCA", "ACV", "ACA"};
    if (channel < 1 || channel > 4) return O::noMatch();
    const std::string_view mode = kModes[std::size_t(channel - 1)];
    const std::size_t m = find(reply, mode);
    // Makes sure that the unit at position 11 and one more character have arrived before the
    // columns are read.
    if (m > 0 && reply.size() > m + 10) {
        const std::string r = from(reply, m);
        const char unit = channel % 2 == 0 ? 'A' : 'V';
        if (at(r, 11) == unit) {
            // The prefix at position 10 is scaled away, so the value is in volts or amps: "DCV
            // 12.50mV" followed by a CR gives 12.50 / 1000 = 0.0125.
            float v = val(chars(r, 4, 9));
            if (at(r, 10) == 'm') v /= 1000.0f;
            else if (at(r, 10) == 'u') v /= 1000000.0f;
            return O::of(v);
        }
    }
    // Only another channel's mode ends the reading. The channel's own mode with an incomplete or
    // unfitting rest stays no match.
    for (std::size_t k = 0; k < kModes.size(); ++k)
        if (int16_t(k + 1) != channel && holds(reply, kModes[k])) return O::text("Falscher Bereich");
    return O::noMatch();
}

// Rule C: unit and point position per channel; channel 17 names its
// probe, 18 reads lux.
O ruleC(const std::string& r, int16_t channel) {
    // What a channel expects: the unit at characters 7 and 8, and the position of the decimal
    // point, which tells apart ranges that share a unit.
    struct Expect {
        std::string_view unit;
        std::size_t point;
    };
    // Entry 0 is a filler so that the channel indexes the table directly.
    static const std::array<Expect, 17> kChannels{{{"", 0},
                                                   {" V", 4},
                                                   {" V", 3},
                                                   {"mV", 5},
                                                   {" A", 3},
                                                   {"mA", 5},
                                                   {"mA", 4},
                                                   {"mS", 5},
                                                   {"mS", 4},
                                                   {"mS", 3},
                                                   {"µS"_cp, 4},
                                                   {"pH", 4},
                                                   {"ET", 3},
                                                   {"°C"_cp, 5},
                                                   {"°C"_cp, 5},
                                                   {"°C"_cp, 5},
                                                   {"°C"_cp, 5}}};
    // A unit from this list that does not fit the channel means a wrong range; any other text is
    // no match. An entry has to be exactly two bytes long, as it is compared with two characters
    // of the reply.
    static const std::array<std::string_view, 9> kKnown{"°C"_cp, "pH", "mS", "mV", " V", "mA", " A", "µS"_cp, "ET"};
    const std::string unit = chars(r, 7, 8);
    bool known = false;
    for (std::string_view k : kKnown) known = known || unit == k;
    ParseEffects e;
    if (channel >= 1 && channel <= 16) {
        const Expect& x = kChannels[std::size_t(channel)];
        if (unit == x.unit && at(r, x.point) == '.') return O::of(val(r));
    } else if (channel == 17) {
        if (at(r, 2) == ':') {
            // The plane is set before the unit is checked, so it goes back even when no value
            // does. "3:" at the start gives plane 3, and the number is read from position 3.
            e.Plane = int16_t(val(chars(r, 1, 1)));
            if (chars(r, 9, 10) == "°C"_cp) return O::of(val(from(r, 3)), e);
        }
    } else if (channel == 18) {
        if (holds(r, "klx")) return O::of(val(r));
    }
    // Comes before the test for a known unit, so an overrange text that also shows a unit is not
    // reported as a wrong range.
    if (startsWith(r, "OVER")) return O::text(" Überlauf  ", e);
    if (known) return O::text("Falscher Bereich", e);
    return O::noMatch(e);
}

// The mode word of the multimeters with rules D and E.
const char* modeOfDE(int16_t channel, bool ohmOnNine) {
    if (channel <= 4) return "DC";
    if (channel <= 8) return "AC";
    if (channel == 9 && !ohmOnNine) return "TM";
    return "OH";
}
std::string voltsAmps(int16_t channel) {
    const bool amps = channel == 3 || channel == 4 || channel == 7 || channel == 8;
    // Four characters wide to fit the unit field at 10 to 13: channel 3 gives "  mA", channel 8 "
    // A".
    return std::string(channel % 2 == 1 ? "  m" : "   ") + (amps ? "A" : "V");
}

// Multimeter rules D and E: the reply cut to the text from the channel's
// mode on, the unit at chars 10-13. Rule E's channel 9 is an ohm range,
// so its mode is "OH" there; only rule D scales one resistance unit to
// another.
O multimeterDE(const std::string& reply, int16_t channel, bool ruleE) {
    const char* mode = modeOfDE(channel, ruleE);
    const std::size_t m = find(reply, mode);
    // No DTR effect is given here, because the channel's mode has not been seen with enough text
    // behind it; the results further down all carry it.
    if (m == 0 || reply.size() <= m + 10) return O::text("Falscher Bereich");
    const std::string r = from(reply, m);
    const ParseEffects dtr{true, 0, false};
    // Rule D: 9 "   C", 10-12 the ohm ranges; rule E: 9-11 the ohm ranges.
    static constexpr std::array<std::string_view, 4> kAbove8{"   C", " Ohm", "KOhm", "MOhm"};
    // Rule D maps channels 9 to 12 to rows 0 to 3, rule E channels 9 to 11 to rows 1 to 3. For
    // channels up to 8 the difference is negative, becomes a huge unsigned number and is capped at
    // 3; the row is not used there.
    const std::size_t row = std::min<std::size_t>(std::size_t(channel - 9 + (ruleE ? 1 : 0)), 3);
    const std::string unit = channel <= 8 ? voltsAmps(channel) : std::string(kAbove8[row]);
    if (holds(r, "OL.") || holds(r, "O.L") || (ruleE && holds(r, ".OL")))
        return O::text(holds(r, "-") ? "Unterlauf " : "Überlauf ", dtr);
    const std::string shown = chars(r, 10, 13);
    // Under rule D a reply with "OH" passes on to the scaling below, where a unit equal to the
    // channel's has the factor 1.
    if ((ruleE || !holds(r, "OH")) && shown == unit) return O::of(val(chars(r, 4, 13)), dtr);
    if (!ruleE && holds(r, "OH") && channel >= 10 && channel <= 12) {
        // Rows are channels 10 to 12, columns the unit shown (Ohm, KOhm, MOhm). On channel 11, 470
        // " Ohm" gives 470 * 0.001 = 0.47 and 2.2 "MOhm" gives 2200.
        static constexpr std::array<std::array<float, 3>, 3> kScale{
            {{1.0f, 1000.0f, 1000000.0f}, {0.001f, 1.0f, 1000.0f}, {0.000001f, 0.001f, 1.0f}}};
        for (std::size_t k = 0; k < 3; ++k)
            if (shown == kAbove8[k + 1]) return O::of(val(chars(r, 4, 13)) * kScale[std::size_t(channel - 10)][k], dtr);
    }
    return O::text("Falscher Bereich", dtr);
}

// Rule F: the photometer names its filter before the first CR.
O ruleF(const std::string& r, int16_t channel) {
    // Stands for channel 1 and also for each channel not named below, such as 6.
    std::string_view name = "Ext gruen";
    if (channel == 2) name = "Ext gelb";
    if (channel == 3) name = "Ext rot";
    if (channel == 4) name = "Ext blau";
    if (channel == 5) name = "Ammonium";
    // Something must follow the CR. This rule has no "no match": a reply that does not name the
    // filter ends the reading with a status.
    if (holds(r, name) && r.size() > find(r, "\r")) return O::of(val(afterFirstCr(r)));
    return O::text("Falscher Bereich");
}

// multimeterA answers each reply with a value or a status. The gate holds back text that shows no
// mode yet, which would otherwise end the reading as a wrong range.
O multimeterAGate(const std::string& r, int16_t c) {
    if (holds(r, "AC") || holds(r, "DC") || holds(r, "Ohm")) return multimeterA(r, c);
    return O::noMatch();
}
// Lets "TM" through as well, the mode of rule D's channel 9; rule E has no such mode and its gate
// leaves it out.
O multimeterDGate(const std::string& r, int16_t c) {
    if (holds(r, "AC") || holds(r, "DC") || holds(r, "OH") || holds(r, "TM")) return multimeterDE(r, c, false);
    return O::noMatch();
}
O multimeterEGate(const std::string& r, int16_t c) {
    if (holds(r, "AC") || holds(r, "DC") || holds(r, "OH")) return multimeterDE(r, c, true);
    return O::noMatch();
}
O chars2to11(const std::string& r, int16_t) { return O::of(val(chars(r, 2, 11))); }
O chars1to10(const std::string& r, int16_t) { return O::of(val(chars(r, 1, 10))); }
O balanceAfterEcho(const std::string& r, int16_t channel) {
    if (r.size() <= 20) return O::noMatch();
    std::string t = afterFirstCr(r);
    // The LF after the echo's CR is dropped only if it is there, so the columns are the same with
    // and without it.
    if (at(t, 1) == kLf) t = from(t, 2);
    // Channel 1 takes only lines that begin with "ST"; channel 2 takes any line with the 'g' in
    // place.
    if (at(t, 15) == 'g' && (channel == 2 || (channel == 1 && startsWith(t, "ST"))))
        return O::of(val(chars(t, 4, 12)));
    return O::noMatch();
}
O grossAt11(const std::string& r, int16_t channel) {
    if (at(r, 11) != 'G') return O::noMatch();
    // The blank has to be a real character: at gives 0 past the end, so on channel 1 a reply
    // shorter than 16 characters does not match.
    if (channel == 2 || (channel == 1 && at(r, 16) == ' ')) return O::of(val(chars(r, 1, 10)));
    return O::noMatch();
}
// Like grossAt11 with both marks one column further right; the number stays in columns 1 to 10.
O grossAt12(const std::string& r, int16_t channel) {
    if (at(r, 12) != 'G') return O::noMatch();
    if (channel == 2 || (channel == 1 && at(r, 17) == ' ')) return O::of(val(chars(r, 1, 10)));
    return O::noMatch();
}
O fromChar2(const std::string& r, int16_t) { return O::of(val(from(r, 2))); }
O exponentAt7(const std::string& r, int16_t) {
    if (at(r, 7) == 'E') return O::of(val(r));
    return O::noMatch();
}
// The byte's code is the value. The cast keeps codes above 127 positive where char is signed, so
// 200 stays 200. ParseReply has already turned away an empty reply.
O firstCode(const std::string& r, int16_t) { return O::of(float(static_cast<unsigned char>(r[0]))); }
O wholeWithCr(const std::string& r, int16_t) {
    if (holds(r, "\r")) return O::of(val(r));
    return O::noMatch();
}
O fromChar2WithCr(const std::string& r, int16_t) {
    if (holds(r, "\r")) return O::of(val(from(r, 2)));
    return O::noMatch();
}
// Sends by itself: its value is taken at the CR in its own step.
O unsolicitedValue(const std::string& r, int16_t) { return wholeWithCr(r, 0); }

}  // namespace

// ---- profiles -----------------------------------------------------------------

SerialInstrumentProfile SerialProfileOf(int16_t type) {
    // data bits, parity (0 N, 1 O, 2 E), stop bits
    auto p = [](int16_t data, int16_t parity, int16_t stop, std::string command, int16_t wait = 12,
                int16_t minimum = 0) { return SerialInstrumentProfile{parity, stop, data, std::move(command), wait, minimum}; };
    // p takes data bits, parity and stop bits, but fills the struct as parity, stop bits, data
    // bits. Commands are sent with differing line ends, some LF before CR, so they are not
    // interchangeable.
    switch (type) {
    case 2: return p(7, 2, 2, "P\r\n");
    case 9: case 14: case 46: case 57: return p(7, 2, 2, "P1");
    case 11: return p(8, 0, 2, "", 3, 5);
    case 13: return p(7, 2, 1, "P3\r\n");
    case 22: return p(7, 2, 2, "d\n\r", 4);
    case 24: return p(7, 0, 2, "");
    case 25: case 27: case 53: return p(8, 0, 2, ".\r\n");
    // A hex escape runs on as long as hex digits follow. 'P' ends it here; a command letter from A
    // to F would be swallowed into the code.
    case 26: return p(7, 0, 2, "\x1bP\r");
    case 28: return p(7, 2, 1, "SI\r\n");
    case 33: return p(8, 0, 1, "SND\n\r");
    case 36: return p(8, 0, 1, "T", 3);
    case 42: case 43: case 44: return p(7, 1, 1, "\x1bP\r\n");
    case 45: return p(7, 2, 2, "V");
    case 49: return p(7, 0, 1, "\x05", 1);
    case 50: return p(7, 2, 1, "SI\r\n");
    case 52: return p(8, 0, 1, "P1");
    case 54: return p(8, 0, 1, "");
    case 55: return p(8, 0, 1, "");  // the channel's digits, "D" for channel 5
    case 58: return p(8, 2, 2, "\x02M\x03");
    case 59: return p(8, 1, 1, "D\r\n");
    case 60: return p(7, 2, 2, "SND\n\r");
    case 63: return p(7, 0, 2, "D\n\r", 8, 12);
    case 64: return p(8, 0, 2, "VV");
    case 65: return p(7, 2, 2, "REMOTE \r");
    case 66: return p(8, 0, 2, "", 0);
    case 67: return p(7, 2, 1, "Q\r");
    case 68: return p(8, 0, 2, "\r");
    case 69: return p(8, 0, 1, "V\r", 3);
    case 70: case 71: return p(7, 0, 2, "P\r\n");
    case 72: return p(7, 1, 2, "\x1bP\r\n");
    case 73: return p(7, 2, 1, "");  // "N", the channel's digits, CR LF
    case 74: return p(8, 0, 2, "");  // BEL and the channel's digits
    case 77: case 82: return p(7, 0, 2, "D\n\r", 8, 13);
    case 78: return p(8, 0, 1, "P\r");
    case 79: return p(8, 0, 1, "");
    case 80: return p(8, 0, 1, "");  // "J" and the channel's digits
    case 83: return p(8, 0, 1, "T\b");
    default: return p(7, 2, 2, "P1");
    }
}

// ---- parse rules --------------------------------------------------------------

ParseRule ParseRuleOf(int16_t type) {
    // Types 11, 22, 36 and 49 have a profile but no entry here, since their branches do not use
    // these rules. The columns in a rule go with the type's command and profile, so a change to
    // one calls for a look at the other.
    switch (type) {
    case 2: return signedReply;
    case 9: return byteCodedBcd;
    case 13: return weighingReply;
    case 14: case 45: return wholeReply;
    case 24: return afterHash;
    case 25: case 53: return waveReply;
    case 26: return beforeFirstLf;
    case 27: return chars18to22;
    case 28: return threeChannelBalance;
    case 33: return photometerNm;
    case 42: return fiveChannelBalance;
    case 43: return netWeight;
    case 44: return crAt10;
    case 50: return gramAt13;
    case 52: return afterEcho;
    case 54: return unitRule;
    case 55: return channelRule;
    case 57: return crLfAt19;
    case 58: return hexThousandths;
    case 59: return grossOrSigned;
    case 60: return photometerNmLong;
    case 63: return multimeterAGate;
    case 64: return chars2to11;
    case 65: return chars1to10;
    case 66: case 68: return multimeterB;
    case 67: return balanceAfterEcho;
    case 69: return ruleC;
    case 70: return grossAt11;
    case 71: return grossAt12;
    case 72: return fromChar2;
    case 73: return exponentAt7;
    case 74: return firstCode;
    case 77: return multimeterDGate;
    case 78: return wholeWithCr;
    case 79: return unsolicitedValue;
    case 80: return fromChar2WithCr;
    case 82: return multimeterEGate;
    case 83: return ruleF;
    default: return nullptr;  // 46 among them: no reply is ever taken
    }
}

ParseOutcome ParseReply(int16_t type, const std::string& reply, int16_t channel) {
    const ParseRule rule = ParseRuleOf(type);
    // The rules may count on at least one character in the reply; firstCode reads it without a
    // test.
    if (rule == nullptr || reply.empty()) return ParseOutcome::noMatch();
    return rule(reply, channel);
}

float DecodeBinaryBcd(std::string_view bytes) {
    float value = 0.0f;
    // Negative unless bit 3 says otherwise, so a missing flag byte also leaves the sign negative.
    float sign = -1.0f;
    if (!bytes.empty()) {
        const auto flags = static_cast<unsigned char>(bytes[0]);
        if (flags & 0x01) value = 10000.0f;
        if (flags & 0x08) sign = 1.0f;
    }
    static constexpr std::array<float, 4> kPlace{1000.0f, 100.0f, 10.0f, 1.0f};
    // The mask drops the high nibble, so an ASCII '5' (0x35) counts as 5 like a bare 0x05. The
    // bytes 09 01 02 03 04 give 10000 + 1234 = 11234, positive.
    for (std::size_t k = 1; k < bytes.size() && k <= 4; ++k)
        value += float(static_cast<unsigned char>(bytes[k]) & 0x0F) * kPlace[k - 1];
    return value * sign;
}

float DecodeComplementDisplay(std::string_view reply) {
    const std::string r(reply);
    // The range digit plus one picks the point position below: 0 gives 123.4, 1 gives 1.234, 2
    // gives 12.34, 3 gives 123.4 again, and higher digits no point.
    const int d = int(platform::val(chars(r, 1, 1))) + 1;
    std::string digits;
    // Read backwards, so the most significant digit comes first: "24321" yields "1234" and, with
    // range digit 2, 12.34.
    for (std::size_t k = 5; k >= 2; --k) digits += at(r, k);
    // A leading digit of 6 to 9 marks a negative number, and each digit is then taken from 9:
    // "25678" reads as "8765", turns into "1234" and gives -12.34.
    const bool negative = at(r, 5) > '5';
    if (negative)
        for (char& c : digits)
            if (c >= '0' && c <= '9') c = char('9' - (c - '0'));
    // The point after char 5, 4 or 3 of the reply: after the first, second
    // or third digit of the text.
    std::size_t point = 0;
    if (d == 2) point = 1;
    if (d == 3) point = 2;
    if (d == 1 || d == 4) point = 3;
    if (point > 0 && point <= digits.size()) digits.insert(point, ".");
    // The sign goes in last, as it would shift the digits and with them the place of the point.
    if (negative) digits.insert(0, "-");
    return float(platform::val(digits));
}

int32_t DecodeCalibratedCount(uint8_t b1, uint8_t b2) {
    const int32_t sign = (b1 & 0x40) ? -1 : 1;
    // Five bits of the first byte and seven of the second make a count from 0 to 4095; the
    // remaining bits are ignored. 0x41 and 0x05 give 1 * 128 + 5 = 133, negative because of bit
    // 0x40.
    return ((b1 & 0x1F) * 128 + (b2 & 0x7F)) * sign;
}

std::optional<int16_t> HighestChannelOf(int16_t type) {
    // These limits go with the parse rules: rule D (77) uses channel 9 for "TM", so its ohm ranges
    // end at 12, while rule E (82) starts them at 9 and ends at 11. A new channel in a rule needs
    // its limit raised here.
    switch (type) {
    case 11: return 32;
    case 22: return 10;
    case 63: return 11;
    case 66: case 68: return 4;
    case 69: return 18;
    case 77: return 12;
    case 82: return 11;
    // The largest int16_t, so in effect there is no upper limit; only channels below 1 fall
    // outside.
    case 83: return int16_t(32767);
    default: return std::nullopt;
    }
}

}  // namespace converter
