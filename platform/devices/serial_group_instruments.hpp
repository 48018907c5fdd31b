// The measuring instruments of the serial group: balances, pH and
// conductivity meters, multimeters, photometers, thermometers and display
// instruments that answer a command on a serial line (or send by
// themselves), each set to its own line settings. An instrument at other
// settings hears nothing and its bytes arrive framing-marked.
//
// Each instrument shows a value per channel (the channel being its range,
// probe, filter or display). A channel can be given a list that successive
// readings step through (the last one stays); a channel nobody set drifts
// slowly from a seeded start, so two runs see the same values. The channel
// an instrument is switched to (for those that report their range or unit
// in the reply) is the last one set, else its default.
//
// Faults a test can set: the instrument's error reply (each kind it knows),
// one parity-marked byte at the start of each reply, or silence.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/devices/instrument_model.hpp"

namespace platform {

// How an instrument goes wrong.
enum class InstrumentFault : uint8_t {
    None,
    Silent,        // hears, never answers
    ParityMark,    // the first byte of each reply arrives parity-marked
    ErrorReply,    // "ER", "ERR 03" and the like: a plain error answer
    Overload,      // "O.L", "OVER", "Overflow": over range, positive
    Underload,     // negative over range ("-O.L")
    OtherChannel,  // answers for another channel, range or unit
    OverflowFlag,  // the overflow bit of a binary reply
};

// The instrument kinds, by what they are.
enum class SerialGroupKind : uint8_t {
    SignedBalance,            // "+0012.34 g"
    BcdBalance,               // flag byte and four BCD bytes
    UnitBalance,              // "US,-0001.50 g"
    PlainBalance,             // "+  12.345"
    HashLineBalance,          // sends "...#  12.345" by itself
    WavelengthPhotometer,     // "WAVE  500 nm 0.512" (value at 14-18)
    WidePhotometer,           // the same with the value at 18-22
    HygrometerDisplay,        // two-digit value before "%" CR LF
    ThreeChannelBalance,      // "S S  ...", channel 2 DC1-terminated
    MonochromatorNm,          // "400NM 0.512 OK", "GTO" positioning (8N1)
    MonochromatorNmWide,      // "0400NM  0.5120 OK" (7E2)
    FiveFormBalance,          // CR at 14 or 15, "g" at 12
    NetBalance,               // "Net   ...   g"
    ShortLineBalance,         // CR at 10
    StepperPhotometer,        // "I" set-up, "C" to "READY", "V" reading
    SilentBalance,            // answers in a form no reading accepts
    LongBalance,              // "S" value " g"
    EchoBalance,              // echoes "P1" CR LF, then the value
    UnitMeter,                // sends "   7.02  pH" by itself
    ProbeThermometer,         // "  23.45 T2", probe by digit
    PaddedBalance,            // CR LF at 19-20
    HexBalance,               // ACK STX "M" and hex digits
    GrossBalance,             // header line, then "+0012.345 G"
    AutoRangeMultimeter,      // "DC-1.234mV", mode Oh above channel 8
    VvMeter,                  // "V" and the value
    RemotePhotometer,         // "REMOTE ", "PRINT ", "WAVELENGTH"
    StreamingMultimeter,      // sends "DCV 12.34mV" by itself
    PolledMultimeter,         // the same on CR
    StableBalance,            // header line, then "ST,  ...  g"
    LabMeter,                 // pH, conductivity, voltage, temperature, light; "V" CR
    GramBalance,              // "G" at 11
    GramBalanceWide,          // "G" at 12
    EscBalance,               // first char skipped
    ExponentMeter,            // " 1.234E+01"
    ByteMeter,                // one byte 0..255
    ModeMultimeter,           // "DC -1.234  mV", TM and OH modes
    PrintBalance,             // "P" CR
    KeyStepDisplay,           // sends "  12.5" CR by itself
    ChannelJMeter,            // "J" digits
    FilterPhotometer,         // "Ext gruen" CR value
    ModeMultimeterOhm,        // as ModeMultimeter, channel 9 "OH"
    TwoDisplayInstrument,     // two-byte channel command, six-byte reply
    RangeCheckMultimeter,     // "d" value, "r" unit
    CalibratedConverter,      // W V ch F, Y zero, Z full, T reading
    NinesComplementDisplay,   // ENQ, five digits
};

// The degree sign as the instruments send it (the PC's code page).
inline constexpr char kDegreeSign = '\xF8';

class SerialGroupInstrument : public ScriptedInstrument {
public:
    // The kind of device type `type` (one of the serial group, 11, 22, 36,
    // 49; 34 is 33's); throws std::invalid_argument for another.
    static SerialGroupKind kindOfType(int type);
    static ExpectedLine lineOf(SerialGroupKind kind);

    SerialGroupInstrument(Machine& m, SerialGroupKind kind, uint32_t seed = 1);
    ~SerialGroupInstrument() override;

    SerialGroupKind kind() const { return kind_; }
    // Also switches the instrument to that channel.
    void setValue(int channel, double value);
    void setValues(int channel, std::vector<double> values);
    // The channel it is switched to (its range, unit or filter).
    void setChannel(int channel) { channel_ = channel; }
    int channel() const { return channel_; }
    void setFault(InstrumentFault f) { fault_ = f; }
    InstrumentFault fault() const { return fault_; }
    // Where the wavelength or stepper stands (positioning instruments).
    int position() const { return position_; }

    // The next value of a channel (steps its list, or drifts).
    double nextValue(int channel);

private:
    struct Channel {
        std::vector<double> values;
        size_t next = 0;
        bool drifting = true;
        double drift = 0;
    };
    SerialGroupKind kind_;
    std::mt19937 random_;
    std::map<int, Channel> channels_;
    int channel_ = 1;
    InstrumentFault fault_ = InstrumentFault::None;
    std::string heard_;      // what came since the last command was taken
    int position_ = 0;       // wavelength or stepper position
    int target_ = 0;
    uint64_t arriveAtUs_ = 0;
    bool absorbance_ = false;
    int probe_ = 0;          // multi-probe thermometer: the last probe sent
    Machine& machine_;
    int quietEvent_ = 0;     // answers a command without an end when the line goes quiet
    int readyEvent_ = 0;     // the stepper's "READY"
    uint64_t deafUntilUs_ = 0;  // the ENQ display hears nothing while it sends

    static InstrumentScript scriptFor(SerialGroupInstrument* self, SerialGroupKind kind);
    // A byte heard: answers when what came ends a command of its own.
    void hear(char c);
    void reply(std::string text);
    std::string readingText(int channel);
    std::string unsolicitedText();
    void moveTo(int target, uint64_t usPerStep);
    bool arrived() const;
    void answerWhenQuiet();
    void quiet();
    std::string twoDisplayReply(uint8_t a, uint8_t b);
    static std::string calibratedBytes(int raw, bool overflow);
    std::string ninesComplement(double v) const;
};

std::unique_ptr<SerialGroupInstrument> makeSerialGroupInstrument(Machine& m, int type, uint32_t seed = 1);

}  // namespace platform
