#include "converter/display_readers.hpp"

#include <array>
#include <cstdint>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "platform/pc/machine.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/low_level_library.hpp"
#include "toolkit/machine/value_helpers.hpp"
#include "toolkit/toolkit_state.hpp"

namespace converter {

namespace {

using toolkit::machine::LowLevelLibrary;

constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kTickLowByte = 0x6C;
constexpr std::array<uint16_t, 3> kPrinterTable{0x08, 0x0A, 0x0C};  // LPT1..LPT3

// The settling pause of an empty counting loop of n passes: n µs of
// machine time, slept rather than spun.
void SettlingPause(LowLevelLibrary& lib, uint64_t us) {
    platform::Machine& m = lib.Pc;
    const uint64_t end = m.nowUs() + us;
    const int wakeUp = m.schedule(end, [](platform::Machine&) {});
    while (m.nowUs() < end) m.poll(platform::PollKind::Time);
    m.cancel(wakeUp);
}

uint8_t In(LowLevelLibrary& lib, uint16_t port) { return lib.Pc.in(port); }
void Out(LowLevelLibrary& lib, uint16_t port, uint8_t value) { lib.Pc.out(port, value); }

// ---- the BCD displays ------------------------------------------------------------------

constexpr std::array<int, 6> kStrobe{0, 1, 2, 4, 8, 16};  // S(1..5)
constexpr float kDigitTimeLimitSeconds = 5.0f;

// The reading's clock: seconds since its start, from the tick count.
struct ReadingClock {
    toolkit::ToolkitState& Tk;
    int32_t Start;
    explicit ReadingClock(toolkit::ToolkitState& tk)
        : Tk(tk), Start(toolkit::machine::GetTickCount(tk.Low)) {}
    bool expired() {
        float seconds = 0.0f;
        toolkit::ElapsedSeconds(Tk, Start, seconds);
        return seconds >= kDigitTimeLimitSeconds;
    }
};

// One read of the 4 1/2-digit display: the strobe code and the digit.
struct StrobedDigit {
    int Code = 0;
    int16_t Digit = 0;
};

StrobedDigit DecodeFourAndHalf(uint8_t v) {
    const int high = v >> 4;
    if (high != 0) return {high, int16_t(v & 0x0F)};
    // Bits 7-4 low: the code is bit 3 followed by them, the digit bit 0.
    return {(v & 0x08) ? 16 : 0, int16_t(v & 0x01)};
}

// Reads until digit i's strobe shows. The previous digit's strobe still
// standing is read again like any other code; the 5-s limit of the
// reading runs all the while, so a display stuck on one strobe cannot
// hold it. Returns false (status "Timeout") when the limit passed.
bool ReadFourAndHalfDigit(ConverterCall& call, ReadingClock& clock, uint16_t port, int i, int16_t& digit) {
    LowLevelLibrary& lib = call.Tk.Low;
    for (;;) {
        const StrobedDigit d = DecodeFourAndHalf(In(lib, port));
        if (d.Code == kStrobe[std::size_t(i)]) {
            digit = d.Digit;
            return true;
        }
        if (clock.expired()) {
            call.Args.StatusText = "Timeout";
            return false;
        }
    }
}

void ReadFourAndHalfDigitDisplay(ConverterCall& call) {
    LowLevelLibrary& lib = call.Tk.Low;
    const auto port = uint16_t(call.WorkPort);
    Out(lib, port, 0xFF);
    ReadingClock clock(call.Tk);
    std::array<int16_t, 6> digits{};
    bool timedOut = false;
    for (int i = 1; i <= 5; ++i) {
        Out(lib, port, 0xFF);
        if (!ReadFourAndHalfDigit(call, clock, port, i, digits[std::size_t(i)])) timedOut = true;
        if (!call.Args.StatusText.empty()) break;
    }
    if (timedOut || digits[5] > 2) {
        call.Args.Value = 0.0f;
        call.Args.StatusText = "ERROR";
        return;
    }
    call.Args.Value = float(10000 * digits[5] + 1000 * digits[4] + 100 * digits[3] + 10 * digits[2] + digits[1]);
}

constexpr uint16_t kSignedDisplayBase = 0x300;

// Digit i of the display with sign: the strobe code is bits 3-0 of port A
// followed by bit 1 of port B; the digit bits 4, 5, 6, 7 of A, bit 4 the
// most significant; bit 2 of B clear is a minus sign.
bool ReadSignedDigit(ConverterCall& call, ReadingClock& clock, int i) {
    LowLevelLibrary& lib = call.Tk.Low;
    SignedBcdDisplayState& display = call.State.SignedDisplay;
    for (;;) {
        const uint8_t a = In(lib, kSignedDisplayBase);
        const uint8_t b = In(lib, kSignedDisplayBase + 1);
        const int code = ((a & 0x0F) << 1) | ((b >> 1) & 1);
        if (code == kStrobe[std::size_t(i)]) {
            display.Sign = (b & 0x04) ? 1 : -1;
            display.Digits[std::size_t(i)] =
                int16_t((((a >> 4) & 1) << 3) | (((a >> 5) & 1) << 2) | (((a >> 6) & 1) << 1) | ((a >> 7) & 1));
            return true;
        }
        if (clock.expired()) {
            call.Args.StatusText = "Timeout";
            return false;
        }
    }
}

void ReadSignedFiveDigitDisplay(ConverterCall& call) {
    Out(call.Tk.Low, kSignedDisplayBase + 3, 0x9B);  // ports A, B and C inputs
    ReadingClock clock(call.Tk);
    SignedBcdDisplayState& display = call.State.SignedDisplay;
    for (;;) {
        bool timedOut = false;
        for (int i = 1; i <= 5; ++i) {
            if (!ReadSignedDigit(call, clock, i)) timedOut = true;
            if (!call.Args.StatusText.empty()) break;
        }
        // A time-out keeps its status; the digits not read this time keep
        // those of the previous reading.
        if (timedOut || display.Digits[1] <= 2 || !call.Args.StatusText.empty()) break;
    }
    const auto& d = display.Digits;
    call.Args.Value = float((10000 * d[1] + 1000 * d[2] + 100 * d[3] + 10 * d[4] + d[5]) * display.Sign);
}

// ---- the three-digit multiplexed displays -----------------------------------------------

struct SelectCodes {
    uint8_t Mask;
    uint8_t Hundreds, Tens, Ones;
};
constexpr SelectCodes kNamedPortCodes{0x30, 0x30, 0x10, 0x20};
constexpr SelectCodes kAutomaticCodes{0x70, 0x60, 0x50, 0x30};

constexpr uint32_t kSampleLimit = 65536;

// One digit with select code s: nothing (-1) when its phase did not come
// before the tick byte reached the deadline (two ticks on, modulo 256),
// else the nibble read most often in one whole phase (ties: the larger).
int ReadPlace(LowLevelLibrary& lib, uint16_t port, uint8_t mask, uint8_t s) {
    platform::Machine& m = lib.Pc;
    std::array<uint32_t, 16> histogram{};
    const auto deadline = uint8_t(m.peek8(kBiosData, kTickLowByte) + 2);
    // Three matching reads in a row.
    for (int left = 3; left > 0;) {
        if ((In(lib, port) & mask) == s) {
            --left;
            continue;
        }
        left = 3;
        // Reached or passed: two ticks that come at once do not stall the
        // reader for a whole round of the byte.
        const auto behind = uint8_t(m.peek8(kBiosData, kTickLowByte) - deadline);
        if (behind < 0x80) return -1;
    }
    for (uint32_t n = 0; n < kSampleLimit; ++n) {
        const uint8_t v = In(lib, port);
        if ((v & mask) != s) break;
        ++histogram[v & 0x0F];
    }
    int digit = 0;
    for (int v = 0; v < 16; ++v)
        if (histogram[std::size_t(v)] >= histogram[std::size_t(digit)]) digit = v;
    return digit;
}

// The digits in the reader's order, hundreds, ones, tens: a digit missing
// gives its no-signal code, 11 overflow, 10 in the ones or tens place
// underflow, each at once.
void ReadThreeDigits(LowLevelLibrary& lib, uint16_t port, const SelectCodes& codes, int16_t& raw) {
    Out(lib, port, 0xFF);
    struct Step {
        uint8_t Select;
        int16_t Missing;
        bool TenIsUnderflow;
    };
    const std::array<Step, 3> steps{
        Step{codes.Hundreds, 32766, false}, Step{codes.Ones, 32764, true}, Step{codes.Tens, 32765, true}};
    std::array<int, 3> digit{};  // hundreds, ones, tens
    for (std::size_t k = 0; k < steps.size(); ++k) {
        digit[k] = ReadPlace(lib, port, codes.Mask, steps[k].Select);
        if (digit[k] < 0) {
            raw = steps[k].Missing;
            return;
        }
        if (digit[k] == 11 || (digit[k] == 10 && steps[k].TenIsUnderflow)) {
            raw = int16_t(digit[k] == 11 ? kOverflow : kUnderflow);
            return;
        }
    }
    const int hundreds = digit[0], ones = digit[1], tens = digit[2];
    raw = int16_t(hundreds == 10 ? -(10 * tens + ones) : 100 * hundreds + 10 * tens + ones);
}

uint16_t PrinterTableEntry(LowLevelLibrary& lib, uint16_t offset) {
    return uint16_t(toolkit::machine::PeekWord(lib, kBiosData, offset));
}

}  // namespace

bool IsListedPrinterPort(LowLevelLibrary& lib, int16_t port) {
    if (port == 0) return false;
    for (uint16_t offset : kPrinterTable)
        if (PrinterTableEntry(lib, offset) == uint16_t(port)) return true;
    return false;
}

void ReadMultiplexedDisplay(LowLevelLibrary& lib, int16_t& port, int16_t& raw) {
    if (!IsListedPrinterPort(lib, port)) {
        raw = kNoPort;
        return;
    }
    ReadThreeDigits(lib, uint16_t(port), kNamedPortCodes, raw);
}

void ReadMultiplexedDisplayAuto(LowLevelLibrary& lib, int16_t& raw) {
    for (auto it = kPrinterTable.rbegin(); it != kPrinterTable.rend(); ++it) {
        const uint16_t port = PrinterTableEntry(lib, *it);
        if (port != 0) {
            ReadThreeDigits(lib, port, kAutomaticCodes, raw);
            return;
        }
    }
    raw = kNoPort;
}

float CorrectedDisplayReading(int16_t raw) {
    static constexpr std::array<float, 11> kRaw{100, 200, 300, 400, 500, 600, 700, 800, 900, 950, 1000};
    static constexpr std::array<float, 11> kError{5, 23, 63, 90, 120, 143, 130, 123, 90, 65, 0};
    const auto r = float(raw);
    if (raw <= 100 || raw > 1000) return r;
    std::size_t k = 1;
    while (r > kRaw[k]) ++k;
    const float r1 = kRaw[k - 1], r2 = kRaw[k];
    const float c = ((r2 - r) * kError[k - 1] + (r - r1) * kError[k]) / (r2 - r1);
    return r - c;
}

void ReadBcdDisplay(ConverterCall& call) {
    if (call.Args.DeviceType == 8) {
        ReadSignedFiveDigitDisplay(call);
    } else {
        ReadFourAndHalfDigitDisplay(call);
    }
}

void ReadDisplayReaderBranch(ConverterCall& call) {
    LowLevelLibrary& lib = call.Tk.Low;
    const int16_t type = call.Args.DeviceType;
    int16_t raw = 0;
    if (type == 19) {
        ReadMultiplexedDisplayAuto(lib, raw);
    } else {
        // The lines are released and given time to settle, on a port the
        // reader will take only: any other port is left alone.
        if (IsListedPrinterPort(lib, call.WorkPort)) {
            Out(lib, uint16_t(call.WorkPort), 0xFF);
            SettlingPause(lib, 50);
        }
        ReadMultiplexedDisplay(lib, call.WorkPort, raw);
    }
    if ((type == 6 || type == 30) && raw <= 1000) {
        call.Args.Value = CorrectedDisplayReading(raw);
        return;
    }
    ApplyConverterStatusCode(call, raw);
}

}  // namespace converter
