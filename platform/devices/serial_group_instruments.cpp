/*
 * Plays many kinds of serial laboratory instruments, each with its own line settings, commands and
 * reply layout. Bytes from the PC reach hear() one at a time and gather in heard_ until they form
 * a command; the answer is built from nextValue() and leaves through reply(). Kinds whose commands
 * have no end mark answer after a pause instead, and some send on a timer without being asked. A
 * simulated fault is applied where the text is formed or, for silence and parity errors, in
 * reply(). Scheduled events hold a pointer to the object, so it cancels them when it is destroyed.
 */
#include "platform/devices/serial_group_instruments.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace platform {

namespace {

using K = SerialGroupKind;

// The attribute lets the compiler check the arguments against the format string, which it could
// not do for a plain variadic function.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
    // Longer text is cut to 127 characters, since vsnprintf keeps one place for the terminating
    // zero.
    char text[128];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

// A number in exactly `width` characters, with as many decimals as fit
// (at most `decimals`).
std::string fitted(double v, int width, int decimals) {
    // Decimals are given up one by one until the text fits: 1234.5 in six characters with two
    // decimals is first 1234.50, too long by one, and then 1234.5. A number too wide even without
    // decimals becomes nines, so 12345 in four characters is 9999.
    for (int d = decimals; d >= 0; --d) {
        std::string s = format("%*.*f", width, d, v);
        if (int(s.size()) <= width) return s;
    }
    return std::string(size_t(width), '9');
}

bool endsWith(const std::string& s, std::string_view end) { return s.size() >= end.size() && s.ends_with(end); }

int clampInt(double v, int lo, int hi) { return int(std::clamp(std::lround(v), long(lo), long(hi))); }

// Where each channel of a drifting instrument starts: a plausible reading.
double startValue(K kind, int channel) {
    // The values are in the unit that the reply code expects. The 0.418 of HexBalance, for
    // example, is multiplied by 1000 there and sent as 418, or 1A2 in hex.
    switch (kind) {
    case K::BcdBalance: return 1234;
    case K::HygrometerDisplay: return 45;
    case K::HexBalance: return 0.418;
    case K::ByteMeter: return 128;
    case K::TwoDisplayInstrument: return 321;
    case K::CalibratedConverter: return 1024;
    case K::UnitMeter: return channel == 2 ? 7.02 : 23.4;
    case K::LabMeter: return channel == 11 ? 7.02 : channel >= 13 && channel <= 17 ? 23.4 : 1.5;
    case K::WavelengthPhotometer:
    case K::WidePhotometer:
    case K::MonochromatorNm:
    case K::MonochromatorNmWide:
    case K::RemotePhotometer:
    case K::StepperPhotometer:
    case K::FilterPhotometer: return 0.512;
    default: return 12.5;
    }
}

// The channel an instrument that reports its range is switched to first.
int defaultChannel(K kind) {
    // Both listed channels are the pH entries of their unit tables, in keeping with the start
    // value of 7.02 that startValue() gives them.
    switch (kind) {
    case K::UnitMeter: return 2;
    case K::LabMeter: return 11;
    default: return 1;
    }
}

// These tables are indexed by a number from 1 upwards, less one. The code that picks an entry
// carries the table's length as a literal (8, 10 and 5), so a table and its limit must change
// together.
const char* const kUnitMeterUnits[] = {"oC", "pH", "Klx", "mS/cm", "uS/cm", "%T", "mg/l", "%O2"};
const char* const kRangeCheckUnits[] = {"mV", "V", "mA", "A", "uA", "Mohm", "kohm", "ohm", "C", "pH"};
const char* const kFilterNames[] = {"Ext gruen", "Ext gelb", "Ext rot", "Ext blau", "Ammonium"};

// The point is counted from the left of a six-character number, so the decimals are 6 less the
// point: 4 gives two decimals, as in 7.02 with two leading blanks. In the table, the strings are
// split after \xF8 because the C that follows is a hex digit and would be read as part of the
// escape.
struct LabRange {
    const char* unit;
    int point;  // where the decimal point stands, 0: none
};
// Channels 1-16 of the lab meter.
const LabRange kLabRanges[] = {
    {" V", 4}, {" V", 3}, {"mV", 5}, {" A", 3}, {"mA", 5}, {"mA", 4}, {"mS", 5}, {"mS", 4},
    {"mS", 3}, {"\xE6S", 4}, {"pH", 4}, {"ET", 3}, {"\xF8" "C", 5}, {"\xF8" "C", 5}, {"\xF8" "C", 5}, {"\xF8" "C", 5},
};

// The multimeters with a mode word and a four-character unit.
std::string modeWord(K kind, int ch) {
    if (ch <= 4) return "DC";
    if (ch <= 8) return "AC";
    if (ch == 9) return kind == K::ModeMultimeter ? "TM" : "OH";
    return "OH";
}
std::string modeUnit(K kind, int ch) {
    if (ch <= 8) {
        // Channels 1-8 run in pairs, milli range first: 1 is mV, 4 is A and 7 is mA. Each result
        // is padded to four characters, which keeps the reply at a fixed width.
        const bool amps = ch == 3 || ch == 4 || ch == 7 || ch == 8;
        const bool milli = ch % 2 == 1;
        return std::string(milli ? "  m" : "   ") + (amps ? "A" : "V");
    }
    // ModeMultimeter uses channel 9 for temperature, so its resistance ranges start one later:
    // kilo-ohm is channel 11 there and channel 10 on the other kind.
    const int ohm = kind == K::ModeMultimeter ? ch - 10 : ch - 9;  // 0 ohm, 1 kilo-ohm, 2 mega-ohm
    if (kind == K::ModeMultimeter && ch == 9) return "   C";
    return ohm <= 0 ? " Ohm" : ohm == 1 ? "KOhm" : "MOhm";
}

// The one command of the instruments that only answer a measuring command;
// empty for those with more to them.
std::string_view measuringCommand(K kind) {
    switch (kind) {
    case K::SignedBalance:
    case K::GramBalance:
    case K::GramBalanceWide: return "P\r\n";
    case K::BcdBalance:
    case K::PlainBalance:
    case K::SilentBalance:
    case K::EchoBalance:
    case K::PaddedBalance: return "P1";
    case K::UnitBalance: return "P3\r\n";
    case K::HygrometerDisplay: return "\x1bP\r";
    case K::ThreeChannelBalance:
    case K::LongBalance: return "SI\r\n";
    case K::FiveFormBalance:
    case K::NetBalance:
    case K::ShortLineBalance:
    case K::EscBalance: return "\x1bP\r\n";
    case K::GrossBalance: return "D\r\n";
    case K::AutoRangeMultimeter:
    case K::ModeMultimeter:
    case K::ModeMultimeterOhm: return "D\n\r";
    case K::VvMeter: return "VV";
    case K::PolledMultimeter: return "\r";
    case K::StableBalance: return "Q\r";
    case K::LabMeter: return "V\r";
    case K::PrintBalance: return "P\r";
    // An empty result sends hear() on to its own switch. A kind that gets a command here is
    // answered before that switch, so a case for it there would not be reached.
    default: return {};
    }
}

}  // namespace

// Maps a device type number to the behaviour that plays it; several numbers may share one, as 33
// and 34 do. An unassigned number throws, so no instrument is built for it.
SerialGroupKind SerialGroupInstrument::kindOfType(int type) {
    switch (type) {
    case 2: return K::SignedBalance;
    case 9: return K::BcdBalance;
    case 11: return K::TwoDisplayInstrument;
    case 13: return K::UnitBalance;
    case 14: return K::PlainBalance;
    case 22: return K::RangeCheckMultimeter;
    case 24: return K::HashLineBalance;
    case 25:
    case 53: return K::WavelengthPhotometer;
    case 26: return K::HygrometerDisplay;
    case 27: return K::WidePhotometer;
    case 28: return K::ThreeChannelBalance;
    case 33:
    case 34: return K::MonochromatorNm;
    case 36: return K::CalibratedConverter;
    case 42: return K::FiveFormBalance;
    case 43: return K::NetBalance;
    case 44: return K::ShortLineBalance;
    case 45: return K::StepperPhotometer;
    case 46: return K::SilentBalance;
    case 49: return K::NinesComplementDisplay;
    case 50: return K::LongBalance;
    case 52: return K::EchoBalance;
    case 54: return K::UnitMeter;
    case 55: return K::ProbeThermometer;
    case 57: return K::PaddedBalance;
    case 58: return K::HexBalance;
    case 59: return K::GrossBalance;
    case 60: return K::MonochromatorNmWide;
    case 63: return K::AutoRangeMultimeter;
    case 64: return K::VvMeter;
    case 65: return K::RemotePhotometer;
    case 66: return K::StreamingMultimeter;
    case 67: return K::StableBalance;
    case 68: return K::PolledMultimeter;
    case 69: return K::LabMeter;
    case 70: return K::GramBalance;
    case 71: return K::GramBalanceWide;
    case 72: return K::EscBalance;
    case 73: return K::ExponentMeter;
    case 74: return K::ByteMeter;
    case 77: return K::ModeMultimeter;
    case 78: return K::PrintBalance;
    case 79: return K::KeyStepDisplay;
    case 80: return K::ChannelJMeter;
    case 82: return K::ModeMultimeterOhm;
    case 83: return K::FilterPhotometer;
    default: break;
    }
    throw std::invalid_argument("no serial instrument of device type " + std::to_string(type));
}

ExpectedLine SerialGroupInstrument::lineOf(SerialGroupKind kind) {
    constexpr UartParity N = UartParity::None, O = UartParity::Odd, E = UartParity::Even;
    // The rate is 9600 baud unless given; only NinesComplementDisplay passes its own, 300.
    auto line = [](int data, UartParity p, int stop, uint32_t baud = 9600) { return ExpectedLine{baud, data, p, stop}; };
    switch (kind) {
    case K::UnitBalance:
    case K::ThreeChannelBalance:
    case K::LongBalance:
    case K::StableBalance:
    case K::ExponentMeter: return line(7, E, 1);
    case K::HashLineBalance:
    case K::HygrometerDisplay:
    case K::AutoRangeMultimeter:
    case K::GramBalance:
    case K::GramBalanceWide:
    case K::ModeMultimeter:
    case K::ModeMultimeterOhm: return line(7, N, 2);
    case K::WavelengthPhotometer:
    case K::WidePhotometer:
    case K::VvMeter:
    case K::StreamingMultimeter:
    case K::PolledMultimeter:
    // Kinds that answer with raw bytes, such as this one, need eight data bits, because their
    // replies use the top bit.
    case K::ByteMeter:
    case K::TwoDisplayInstrument: return line(8, N, 2);
    case K::MonochromatorNm:
    case K::EchoBalance:
    case K::UnitMeter:
    case K::ProbeThermometer:
    case K::LabMeter:
    case K::PrintBalance:
    case K::KeyStepDisplay:
    case K::ChannelJMeter:
    case K::FilterPhotometer:
    case K::CalibratedConverter: return line(8, N, 1);
    case K::FiveFormBalance:
    case K::NetBalance:
    case K::ShortLineBalance: return line(7, O, 1);
    case K::EscBalance: return line(7, O, 2);
    case K::HexBalance: return line(8, E, 2);
    case K::GrossBalance: return line(8, O, 1);
    case K::NinesComplementDisplay: return line(7, N, 1, 300);
    // A kind not listed above, BcdBalance for one, gets seven bits, even parity and two stop bits.
    // A new kind falls in here too unless it is given a case.
    default: return line(7, E, 2);
    }
}

// Runs while the base class is being initialised, before the members of the object exist. The
// lambdas may store self but nothing here may use it yet, which is why the kind comes in as a
// parameter and is not read from kind_.
InstrumentScript SerialGroupInstrument::scriptFor(SerialGroupInstrument* self, SerialGroupKind kind) {
    InstrumentScript s;
    s.expectedLine = lineOf(kind);
    // Every byte goes to the instrument's own reading of its commands.
    s.commandEnd = CommandEnd::length(1);
    CommandRule all;
    all.prefix = true;
    all.respond = [self](const std::string& c) -> std::optional<std::string> {
        // The rule itself returns no text; an answer goes out from hear() through reply(), at once
        // or from a later event.
        self->hear(c.empty() ? '\0' : c[0]);
        return std::nullopt;
    };
    s.rules.push_back(std::move(all));
    // The instruments that send by themselves.
    uint64_t every = 0;
    // Intervals in microseconds: 200000 is five readings a second. A kind left at zero sends
    // nothing unasked.
    switch (kind) {
    case K::HashLineBalance: every = 200000; break;
    case K::UnitMeter:
    case K::StreamingMultimeter: every = 250000; break;
    case K::KeyStepDisplay: every = 500000; break;
    default: break;
    }
    if (every) {
        UnsolicitedText t;
        t.generate = [self](uint64_t) {
            // The text is sent here and an empty string returned, so that the faults handled in
            // reply() also reach unrequested readings.
            self->reply(self->unsolicitedText());
            return std::string();
        };
        t.firstUs = every;
        t.everyUs = every;
        s.unsolicited.push_back(std::move(t));
    }
    return s;
}

SerialGroupInstrument::SerialGroupInstrument(Machine& m, SerialGroupKind kind, uint32_t seed)
    : ScriptedInstrument(m, scriptFor(this, kind)),
      kind_(kind),
      random_(seed),
      channel_(defaultChannel(kind)),
      machine_(m) {
    // Wavelength instruments start at rest at 500, with position and target equal, so the first
    // move is timed from there.
    if (kind == K::MonochromatorNm || kind == K::MonochromatorNmWide || kind == K::WavelengthPhotometer ||
        kind == K::WidePhotometer || kind == K::RemotePhotometer)
        position_ = target_ = 500;
}

SerialGroupInstrument::~SerialGroupInstrument() {
    // The scheduled callbacks capture this object and must not run after it is gone. An id of 0
    // means that no event is pending.
    if (quietEvent_) machine_.cancel(quietEvent_);
    if (readyEvent_) machine_.cancel(readyEvent_);
}

void SerialGroupInstrument::setValue(int channel, double value) { setValues(channel, {value}); }

// Also makes this the channel the instrument is on, so setting several channels leaves it on the
// last one set. An empty list puts the channel back to drifting.
void SerialGroupInstrument::setValues(int channel, std::vector<double> values) {
    Channel& c = channels_[channel];
    c.values = std::move(values);
    c.next = 0;
    c.drifting = c.values.empty();
    channel_ = channel;
}

double SerialGroupInstrument::nextValue(int channel) {
    auto [it, fresh] = channels_.try_emplace(channel);
    Channel& c = it->second;
    // A set list is stepped through and its last value repeats: 1, 2 reads as 1, 2, 2, 2.
    // setValues() clears drifting only for a list with something in it, so size() - 1 cannot wrap
    // round.
    if (!c.drifting) {
        const double v = c.values[std::min(c.next, c.values.size() - 1)];
        if (c.next < c.values.size()) ++c.next;
        return v;
    }
    // A slow walk of at most 0.2 % of the start a reading.
    const double start = startValue(kind_, channel);
    std::uniform_real_distribution<double> step(-0.002, 0.002);
    // The drift is a fraction of the start value, not of the last reading, and is held within 5 %:
    // a start of 1234 stays between 1172.3 and 1295.7.
    c.drift = std::clamp(c.drift + step(random_), -0.05, 0.05);
    (void)fresh;
    return start * (1 + c.drift);
}

bool SerialGroupInstrument::arrived() const { return machine_.nowUs() >= arriveAtUs_; }

// Only the arrival time models the travel. From 500 to 650 at 1000 microseconds a step takes 150
// ms, and the longest move is cut to two seconds.
void SerialGroupInstrument::moveTo(int target, uint64_t usPerStep) {
    // A repeated request during the move must leave the arrival time alone. As position_ already
    // holds the target, going on would count zero steps and end the move at once.
    if (target == target_ && !arrived()) return;
    const uint64_t steps = uint64_t(std::abs(target - position_));
    target_ = target;
    arriveAtUs_ = machine_.nowUs() + std::min<uint64_t>(steps * usPerStep, 2000000);
    position_ = target;  // where it will stand; replies before that say so
}

void SerialGroupInstrument::reply(std::string text) {
    if (!uart() || text.empty() || fault_ == InstrumentFault::Silent) return;
    bool first = true;
    // The loop goes by length and not by a terminator, because binary replies may contain zero
    // bytes.
    for (const char c : text) {
        // The parity fault marks the first byte of a reply only, while the framing error marks
        // every byte sent while hearing() is false.
        uint8_t errors = first && fault_ == InstrumentFault::ParityMark ? lsr::kParity : 0;
        if (!hearing()) errors |= lsr::kFraming;
        uart()->sendToPc(uint8_t(c), errors);
        first = false;
    }
}

void SerialGroupInstrument::answerWhenQuiet() {
    // Each new byte starts the wait again, so digits arriving 5 ms apart are answered once, 20 ms
    // after the last.
    if (quietEvent_) machine_.cancel(quietEvent_);
    quietEvent_ = machine_.schedule(machine_.nowUs() + 20000, [this](Machine&) {
        // The id is cleared before quiet() runs, so a finished event is not cancelled later on.
        quietEvent_ = 0;
        quiet();
    });
}

// A command without an end (a channel in digits) is complete when no more
// comes for 20 ms.
void SerialGroupInstrument::quiet() {
    // The text is taken out whatever comes of it, so a command that is not understood cannot spoil
    // the next one.
    const std::string cmd = std::exchange(heard_, {});
    if (cmd.empty()) return;
    // A leading letter or control byte is skipped: both T3 and 3 give 3, and a lone D gives 0.
    const int ch = std::atoi(cmd.c_str() + (std::isdigit(uint8_t(cmd[0])) ? 0 : 1));
    switch (kind_) {
    case K::ProbeThermometer: {
        const int probe = cmd == "D" ? 5 : ch;
        if (probe < 1 || probe > 5) return;
        int shown = probe;
        // Only the name in the reply is wrong under this fault; the value still comes from the
        // probe asked for. Probe 5 wraps round to 1.
        if (fault_ == InstrumentFault::OtherChannel) shown = probe % 5 + 1;
        const std::string name = shown == 5 ? "dT" : "T" + std::to_string(shown);
        reply(fitted(nextValue(probe), 8, 2) + " " + name + "\r\n");
        return;
    }
    case K::ByteMeter:
        if (cmd[0] != '\x07') return;
        reply(std::string(1, char(clampInt(nextValue(ch), 0, 255))));
        return;
    case K::ChannelJMeter:
        if (cmd[0] != 'J') return;
        reply("J" + fitted(nextValue(ch), 10, 4) + "\r\n");
        return;
    default: return;
    }
}

// Packs sign and magnitude into two bytes, the upper five bits first; the top bit marks the second
// byte. For -300 the magnitude splits into 2 and 44, so the bytes are FFh, 42h, ACh. Magnitudes
// beyond twelve bits are held at 4095.
std::string SerialGroupInstrument::calibratedBytes(int raw, bool overflow) {
    const int magnitude = std::min(std::abs(raw), 4095);
    std::string out(1, '\xFF');  // the filler before each reply
    out += char(uint8_t((raw < 0 ? 0x40 : 0) | (overflow ? 0x20 : 0) | ((magnitude >> 7) & 0x1F)));
    out += char(uint8_t(0x80 | (magnitude & 0x7F)));
    return out;
}

std::string SerialGroupInstrument::twoDisplayReply(uint8_t a, uint8_t b) {
    std::string out;
    // The second display takes its values from channels 16 higher, so the two can be set apart
    // even when the PC names the same number for both: a 3 reads channel 3 on the first and
    // channel 19 on the second.
    for (const auto& [channelByte, ch] : {std::pair{a, int(a)}, std::pair{b, int(b) + 16}}) {
        const int n = clampInt(nextValue(ch), -1999, 1999);
        const int m = std::abs(n);
        int ones = m % 10;
        // Ah is not a decimal digit, so in the ones place it can stand for an overflow without
        // being mistaken for a reading.
        if (fault_ == InstrumentFault::OverflowFlag) ones = 0xA;
        const int tens = m / 10 % 10, hundreds = m / 100 % 10, thousands = m / 1000;
        // Digits are packed two to a byte, the low pair first, with the sign in the top bit of the
        // second byte. -1234 is sent as 34h, 92h.
        out += char(uint8_t(tens << 4 | ones));
        out += char(uint8_t(hundreds | thousands << 4 | (n < 0 ? 0x80 : 0)));
        const uint8_t shown = fault_ == InstrumentFault::OtherChannel ? uint8_t(channelByte + 1) : channelByte;
        out += char(uint8_t(shown & 0x0F));
    }
    return out;
}

// Five characters: the point code, then the digits from the ones up;
// a negative number in nines' complement.
std::string SerialGroupInstrument::ninesComplement(double v) const {
    const double m = std::fabs(v);
    // Point code (char 1) and the scale it gives: 1 x.xxx, 2 xx.xx, 0 xxx.x, 4 none.
    struct Scale {
        char code;
        double factor;
    };
    const Scale scales[] = {{'1', 1000}, {'2', 100}, {'0', 10}, {'4', 1}};
    // The limits let the last digit sent show the sign: a positive number has at most 5 there,
    // while a negative one, with at most 3 before the complement, has at least 6.
    const int limit = v < 0 ? 3999 : 5999;
    Scale chosen = scales[3];
    // The scales run from the finest to the coarsest and the first that fits wins. 12.34 is too
    // large as 12340 but fits as 1234, giving code 2 and the text 24321; -12.34 gives 25678.
    for (const Scale& s : scales)
        if (std::lround(m * s.factor) <= limit) {
            chosen = s;
            break;
        }
    // When no scale fits, the coarsest stays chosen and the number is held at the limit: 7000 is
    // shown as 5999.
    long n = std::min<long>(std::lround(m * chosen.factor), limit);
    std::string out(1, chosen.code);
    for (int i = 0; i < 4; ++i, n /= 10) {
        int digit = int(n % 10);
        if (v < 0) digit = 9 - digit;
        out += char('0' + digit);
    }
    return out;
}

std::string SerialGroupInstrument::unsolicitedText() {
    switch (kind_) {
    case K::HashLineBalance: return "WT 001 # " + fitted(nextValue(channel_), 9, 3) + "\r\n";
    case K::UnitMeter: {
        int unit = channel_;
        if (fault_ == InstrumentFault::OtherChannel) unit = unit % 8 + 1;
        // Protects the table lookup below. The empty text makes reply() send nothing, so a channel
        // without a unit is silent.
        if (unit < 1 || unit > 8) return {};
        return fitted(nextValue(channel_), 7, 2) + "  " + kUnitMeterUnits[unit - 1] + "\r\n";
    }
    case K::StreamingMultimeter: return readingText(channel_);
    case K::KeyStepDisplay: return fitted(nextValue(channel_), 6, 1) + "\r";
    default: return {};
    }
}

// The reply to a measuring command, for the channel the instrument is on.
std::string SerialGroupInstrument::readingText(int ch) {
    const InstrumentFault f = fault_;
    // The reading is drawn before the kind or a fault is looked at, so one value of a set list is
    // used up even when an overload text replaces the number.
    const double v = nextValue(ch);
    switch (kind_) {
    // The width covers sign, leading zeros and point: 12.5 becomes +0012.50.
    case K::SignedBalance: return format("%+08.2f g\r\n", v);
    case K::BcdBalance: {
        const int n = clampInt(std::fabs(v), 0, 9999);
        // The first byte holds flags: 08h is set for zero or positive values and 01h for overflow.
        // The four digits that follow carry the magnitude alone.
        std::string out(1, char((v >= 0 ? 0x08 : 0x00) | (f == InstrumentFault::OverflowFlag ? 0x01 : 0x00)));
        for (int d : {n / 1000, n / 100 % 10, n / 10 % 10, n % 10}) out += char('0' + d);
        return out;
    }
    case K::UnitBalance: return "US," + format("%+08.2f", v) + " g\r\n";
    case K::PlainBalance: return fitted(v, 10, 3) + "\r\n";
    case K::WavelengthPhotometer:
    case K::WidePhotometer: {
        const std::string head = format("WAVE %4d nm ", position_) + (kind_ == K::WidePhotometer ? "    " : "");
        return head + fitted(v, 5, absorbance_ ? 3 : 1) + "\r\n";
    }
    case K::HygrometerDisplay: return format("Feuchte   %2d%%\r\n", clampInt(v, 0, 99));
    case K::ThreeChannelBalance:
        if (ch == 2) return "S S  " + fitted(v, 8, 3) + "\x11\r\n";
        if (ch == 3) return "S  " + fitted(v, 9, 3) + " g\r\n";
        return "S S  " + fitted(v, 9, 3) + " g\r\n";
    case K::MonochromatorNm: return format("%03dNM ", position_ % 1000) + fitted(v, 6, 3) + " OK\r\n";
    case K::MonochromatorNmWide: return format("%04dNM", position_ % 10000) + fitted(v, 7, 4) + " OK\r\n";
    case K::FiveFormBalance: return format("%+10.3f g ", v) + (ch == 3 || ch == 4 ? "\r\n" : " \r\n");
    case K::NetBalance: return "Net   " + fitted(v, 10, 3) + " g\r\n";
    case K::ShortLineBalance: return fitted(v, 9, 2) + "\r\n";
    case K::StepperPhotometer:
    case K::SilentBalance: return format("%+10.3f", v) + "\r\n";
    case K::LongBalance: return "S" + fitted(v, 10, 3) + " g\r\n";
    case K::EchoBalance: return "P1\r\n" + format("%+.4f", v) + "\r\n";
    case K::PaddedBalance: return fitted(v, 13, 4) + " g   \r\n";
    // The value goes out in thousandths as three hex digits, so 0.418 is sent as M1A2 between the
    // two framing bytes.
    case K::HexBalance: return format("\x06\x02M%03X\x03", unsigned(clampInt(v * 1000, 0, 4095)));
    case K::GrossBalance: return "DATA\r\n" + format("%+09.3f", v) + " G   \r\n";
    case K::AutoRangeMultimeter: {
        const std::string mode = ch <= 4 ? "DC" : ch <= 8 ? "AC" : "Oh";
        const char unit = ch > 8 ? 'O' : (ch == 3 || ch == 4 || ch == 7 || ch == 8) ? 'A' : 'V';
        char prefix = ch == 10 ? 'k' : ch == 11 ? 'M' : (ch <= 8 && ch % 2 == 1) ? 'm' : ' ';
        // The fault adds or removes the milli prefix and leaves the number as it is, so a reader
        // that trusts the prefix is wrong by a power of ten.
        if (f == InstrumentFault::OtherChannel) prefix = prefix == 'm' ? ' ' : 'm';
        std::string number = fitted(v, 7, 3);
        // The overload texts are seven characters long like the number they replace, so the unit
        // stays in its column.
        if (f == InstrumentFault::Overload) number = "    O.L";
        if (f == InstrumentFault::Underload) number = "   -O.L";
        return mode + number + prefix + unit + (unit == 'O' ? "hm" : "  ") + "\r\n";
    }
    case K::VvMeter: return "V" + fitted(v, 10, 4) + "\r\n";
    case K::RemotePhotometer: return fitted(v, 10, 4) + "\r\n";
    case K::StreamingMultimeter:
    case K::PolledMultimeter: {
        static const char* const modes[] = {"DCV", "DCA", "ACV", "ACA"};
        if (ch < 1 || ch > 4) return {};
        int shown = f == InstrumentFault::OtherChannel ? ch % 4 + 1 : ch;
        double n = v;
        char prefix = ' ';
        // Small readings move to a smaller unit: 0.0125 on channel 1 is sent as 12.50 with mV, and
        // 0.0005 would be 500.00 with uV. Zero keeps the plain unit, which is why the second
        // branch excludes it.
        if (std::fabs(n) < 1 && std::fabs(n) >= 0.001) {
            n *= 1000;
            prefix = 'm';
        } else if (std::fabs(n) < 0.001 && n != 0) {
            n *= 1000000;
            prefix = 'u';
        }
        return std::string(modes[shown - 1]) + fitted(n, 6, 2) + prefix + (shown % 2 == 0 ? "A" : "V") + "\r\n";
    }
    case K::StableBalance: return "ID\r\nST," + fitted(v, 9, 3) + "  g\r\n";
    case K::LabMeter: {
        if (f == InstrumentFault::Overload) return "OVER\r";
        if (ch == 17) {
            // The probe number steps round 1 to 4 with each reading, while the values all come
            // from channel 17.
            probe_ = probe_ % 4 + 1;
            return format("%d:", probe_) + fitted(v, 6, 1) + kDegreeSign + "C\r";
        }
        if (ch == 18) return fitted(v, 6, 0) + " klx\r";
        if (ch < 1 || ch > 16) return {};
        // The usual index is the channel less one; under the fault the remainder picks a different
        // entry that is still inside the table. Channel 11 then shows the ET range in place of pH,
        // along with that range's decimals.
        const LabRange& r = kLabRanges[(f == InstrumentFault::OtherChannel ? ch % 12 : ch - 1)];
        return fitted(v, 6, 6 - r.point) + r.unit + "\r";
    }
    case K::GramBalance: return format("%+10.3f", v) + "G     \r\n";
    case K::GramBalanceWide: return format("%+10.3f", v) + " G     \r\n";
    case K::EscBalance: return "N" + format("%+10.3f", v) + " g\r\n";
    // The sign is written apart so that positive numbers keep a blank in its place: -0.0125
    // becomes -1.250E-02.
    case K::ExponentMeter: return (v < 0 ? "-" : " ") + format("%.3E", std::fabs(v)) + "\r\n";
    case K::ModeMultimeter:
    case K::ModeMultimeterOhm: {
        std::string unit = modeUnit(kind_, ch);
        // Channels 1-8 show the unit of their neighbour, with 8 wrapping to 1; the temperature and
        // resistance channels show that of channel 1, mV. The mode word stays right, so the unit
        // alone gives the fault away.
        if (f == InstrumentFault::OtherChannel) unit = modeUnit(kind_, ch <= 8 ? (ch % 8) + 1 : 1);
        std::string number = fitted(v, 6, 3);
        if (f == InstrumentFault::Overload) number = "   O.L";
        if (f == InstrumentFault::Underload) number = "  -O.L";
        return modeWord(kind_, ch) + " " + number + unit + "\r\n";
    }
    case K::PrintBalance: return fitted(v, 10, 4) + "\r\n";
    case K::FilterPhotometer: {
        int filter = ch >= 1 && ch <= 5 ? ch : 1;
        if (f == InstrumentFault::OtherChannel) filter = filter % 5 + 1;
        return std::string(kFilterNames[filter - 1]) + "\r" + fitted(v, 6, 3) + "\r\n";
    }
    case K::RangeCheckMultimeter:
        if (f == InstrumentFault::Overload) return "Overflow\r\n";
        return fitted(v, 8, 3) + "\r\n";
    default: return {};
    }
}

void SerialGroupInstrument::hear(char c) {
    heard_ += c;
    // Input that never forms a command is limited to its last 64 characters. The tests below
    // mostly look at the end of the text, so dropping the oldest part keeps the command being
    // received.
    if (heard_.size() > 64) heard_.erase(0, heard_.size() - 64);
    const std::string& h = heard_;
    // h refers to heard_ itself, so it is empty once took() has run. The reply text is an argument
    // and therefore built before the clearing.
    auto took = [this](std::string text) {
        heard_.clear();
        reply(std::move(text));
    };
    const bool errorReply = fault_ == InstrumentFault::ErrorReply;
    if (const std::string_view command = measuringCommand(kind_); !command.empty()) {
        // Only the end of the input has to match, so stray bytes before a command do not stop it
        // from being answered.
        if (endsWith(h, command)) took(readingText(channel_));
        return;
    }
    switch (kind_) {
    default:  // sends by itself
        heard_.clear();
        return;
    case K::WavelengthPhotometer:
    case K::WidePhotometer:
        if (!endsWith(h, "\r\n")) return;
        // A line ending in a full stop asks for a reading and is tested first, so MODE or WAVE in
        // the same line is then ignored.
        if (h.ends_with(".\r\n")) {
            took(readingText(channel_));
        } else if (auto at = h.rfind("MODE "); at != std::string::npos && at + 5 < h.size()) {
            // The letter after MODE and a blank decides: A selects absorbance, shown with three
            // decimals, and another letter the form with one.
            absorbance_ = h[at + 5] == 'A';
            took("OK\r\n");
        } else if (auto wave = h.rfind("WAVE"); wave != std::string::npos) {
            moveTo(std::atoi(h.c_str() + wave + 4), 1000);
            took("OK\r\n");
        } else {
            heard_.clear();
        }
        return;
    case K::MonochromatorNm:
    case K::MonochromatorNmWide: {
        if (!endsWith(h, "\n\r")) return;
        if (errorReply) return took("ER\r\n");
        if (h.find("SND") != std::string::npos) return took(readingText(channel_));
        if (auto gto = h.find("GTO"); gto != std::string::npos) {
            moveTo(std::atoi(h.c_str() + gto + 3), 2000);
            // A program can repeat GTO until it hears OK. From 500 to 600 takes 100 steps of 2 ms,
            // so BUSY is sent for the first 200 ms; moveTo() does not start a repeated move again.
            return took(arrived() ? "OK\r\n" : "BUSY\r\n");
        }
        if (h.find("ABS") != std::string::npos) absorbance_ = true;
        if (h.find("TRN") != std::string::npos) absorbance_ = false;
        // Lines that match none of the tests are acknowledged as well.
        return took("OK\r\n");
    }
    case K::StepperPhotometer: {
        const bool end = endsWith(h, "\n\r") || endsWith(h, "\r\n");
        if (!end) return;
        if (h.find('V') != std::string::npos) return took(readingText(channel_));
        if (auto i = h.find('I'); i != std::string::npos) {
            // For this kind target_ holds a step size, not a destination: I5 stores it, and each
            // later C moves on by 5.
            target_ = std::atoi(h.c_str() + i + 1);
            return took("OK\r\n");
        }
        if (h.find('C') != std::string::npos) {
            heard_.clear();
            position_ += std::max(target_, 1);
            // A second C before READY replaces the pending event, so one READY comes, 300 ms after
            // the last C.
            if (readyEvent_) machine_.cancel(readyEvent_);
            readyEvent_ = machine_.schedule(machine_.nowUs() + 300000, [this](Machine&) {
                readyEvent_ = 0;
                reply("READY\r\n");
            });
            return;
        }
        heard_.clear();
        return;
    }
    case K::ProbeThermometer:
    case K::ByteMeter:
    // These commands have no closing character, so quiet() reads them after a pause.
    case K::ChannelJMeter: answerWhenQuiet(); return;
    case K::HexBalance:
        if (h.size() < 2 || h.back() != '\x03') return;
        if (endsWith(h, "\x02M\x03")) return took(readingText(channel_));
        return took(errorReply ? "E\r\n" : "OK\r\n");
    case K::RemotePhotometer:
        if (!endsWith(h, "\r")) return;
        if (auto w = h.rfind("WAVELENGTH "); w != std::string::npos) {
            moveTo(std::atoi(h.c_str() + w + 11), 1000);
            // Setting the wavelength gets no answer here, unlike on the WAVE instruments.
            heard_.clear();
        } else if (endsWith(h, "REMOTE \r") || endsWith(h, "PRINT \r")) {
            took(readingText(channel_));
        } else {
            heard_.clear();
        }
        return;
    case K::ExponentMeter:
        if (endsWith(h, "\r\n") && h.size() >= 3 && h.find('N') != std::string::npos) {
            // The channel is used for this one reading and not stored, so channel_ stays as it
            // was: N3 reads channel 3.
            const int ch = std::atoi(h.c_str() + h.rfind('N') + 1);
            took(readingText(ch));
        }
        return;
    case K::FilterPhotometer:
        if (endsWith(h, "T\b")) return took(readingText(channel_));
        if (endsWith(h, "T\x04")) heard_.clear();
        return;
    case K::TwoDisplayInstrument: {
        // Commands are pairs of raw bytes without an end mark, so the count alone tells when one
        // is complete. Clearing heard_ after each pair keeps the next one aligned.
        if (h.size() < 2) return;
        const uint8_t a = uint8_t(h[0]), b = uint8_t(h[1]);
        heard_.clear();
        if (a & 0x40) {
            ++position_;  // a step of the motor, no reply
            return;
        }
        reply(twoDisplayReply(a, b));
        return;
    }
    case K::RangeCheckMultimeter:
        if (endsWith(h, "d\n\r")) return took(readingText(channel_));
        if (endsWith(h, "r\n\r")) {
            int unit = channel_ >= 1 && channel_ <= 10 ? channel_ : 1;
            if (fault_ == InstrumentFault::OtherChannel) unit = unit % 10 + 1;
            return took(std::string(kRangeCheckUnits[unit - 1]) + "\r\n");
        }
        return;
    case K::CalibratedConverter: {
        // Each command is a single byte, held in c, so nothing needs to be gathered.
        heard_.clear();
        constexpr int kZero = 100, kFull = 2148;  // 2048 counts of span
        // P is 80 in ASCII, so subtracting 79 gives channels 1 to 4 for P to S.
        if (c >= 'P' && c <= 'S') channel_ = c - 79;  // channels 1-4
        if (c == 'Y') reply(calibratedBytes(kZero, false));
        if (c == 'Z') reply(calibratedBytes(kFull, false));
        // Readings carry the same zero offset that Y reports, so a program can remove it: 1024
        // goes out as 1124, halfway between the zero and full-scale replies. The upper limit
        // leaves room for the offset, so the sum stays within 4095.
        if (c == 'T')
            reply(calibratedBytes(kZero + clampInt(nextValue(channel_), -4095, 4095 - kZero),
                                  fault_ == InstrumentFault::OverflowFlag));
        return;
    }
    case K::NinesComplementDisplay:
        heard_.clear();
        // While it sends, and for 100 ms after, it hears no ENQ.
        if (c != '\x05' || !uart() || machine_.nowUs() < deafUntilUs_) return;
        {
            const std::string text = ninesComplement(nextValue(channel_));
            // Five characters of nine bits at 300 baud take 150 ms, so the display is deaf for 250
            // ms from the start of its reply.
            deafUntilUs_ = machine_.nowUs() + uint64_t(double(text.size()) * uart()->frameTimeUs()) + 100000;
            reply(text);
        }
        return;
    }
}

std::unique_ptr<SerialGroupInstrument> makeSerialGroupInstrument(Machine& m, int type, uint32_t seed) {
    // kindOfType() throws for an unknown number before an instrument is constructed. The same seed
    // and the same sequence of readings give the same drift.
    return std::make_unique<SerialGroupInstrument>(m, SerialGroupInstrument::kindOfType(type), seed);
}

}  // namespace platform
