// Instrument displays whose digits are read off a port: the instrument
// multiplexes its digits, one strobe after the other, and drives the
// strobe code and the digit onto the lines.
//
// - FourAndHalfDigitDisplay: a 4 1/2-digit BCD display on a printer
//   port's data lines, five strobes of 1 ms.
// - SignedFiveDigitDisplay: a 5-digit BCD display with sign on the ports
//   A and B of an 8255 parallel interface (300h-303h), five strobes of 1 ms.
// - ThreeDigitMultiplexedDisplay: a three-digit display on a printer
//   port's data lines, hundreds, tens and ones for 2 ms each, with one of
//   two sets of select codes.
//
// The displays run on the machine clock. While a program reads one, the
// display keeps one wake-up at its next phase change (armed again by each
// read, none when nobody reads), so a reader that waits on the tick byte
// is woken when the next digit comes up, and an idle program is never
// woken by a display.
//
// What a display shows is a list of frames: each full multiplex cycle
// shows the next one, the last repeats. Setting a display starts a fresh
// cycle with its first frame at that moment. Tests set frames at any time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/devices/parallel_port.hpp"
#include "platform/pc/machine.hpp"

namespace platform {

// The multiplex timing of a display: phases of equal length, one after the
// other, from an origin; and the one wake-up at the next phase change.
class DisplayMultiplex {
public:
    DisplayMultiplex(Machine& m, int phases, uint64_t phaseUs);
    ~DisplayMultiplex();
    DisplayMultiplex(const DisplayMultiplex&) = delete;
    DisplayMultiplex& operator=(const DisplayMultiplex&) = delete;

    // A new cycle begins now, with phase 0.
    void restart();
    // Phases since the origin, the phase within the cycle, and full cycles.
    uint64_t phaseCount() const;
    int phase() const { return int(phaseCount() % uint64_t(phases_)); }
    uint64_t cycle() const { return phaseCount() / uint64_t(phases_); }
    // A read: makes sure the machine is woken at the next phase change.
    void read();
    // The time of the pending wake-up, 0 when none is pending.
    uint64_t wakeUpAt() const { return event_ ? eventAt_ : 0; }

private:
    Machine& m_;
    int phases_;
    uint64_t phaseUs_;
    uint64_t origin_;
    int event_ = 0;
    uint64_t eventAt_ = 0;
};

// What a five-strobe display shows: its frames, or one strobe held, or
// nothing (switched off).
template <class Frame>
class StrobedFrames {
public:
    StrobedFrames() : frames_{Frame{}} {}
    // Throws std::invalid_argument for an empty list.
    void show(std::vector<Frame> frames, DisplayMultiplex& mux);
    // Throws std::invalid_argument outside 1..5.
    void stick(int strobe);
    void switchOff() { off_ = true; }
    bool off() const { return off_; }
    // The strobe (0..4) that shows now, and the frame of this cycle.
    int strobe(const DisplayMultiplex& mux) const { return stuck_ ? stuck_ - 1 : mux.phase(); }
    const Frame& frame(const DisplayMultiplex& mux) const {
        return frames_[std::size_t(std::min<uint64_t>(mux.cycle(), frames_.size() - 1))];
    }

private:
    std::vector<Frame> frames_;
    int stuck_ = 0;
    bool off_ = false;
};

// The 4 1/2-digit display. Strobe i (1..5, codes 1, 2, 4, 8, 16) carries
// digit D(i), D(1) the ones, D(5) the half digit. Strobes 1-8 drive the
// strobe code on data bits 7-4 and the digit on bits 3-0; strobe 16 drives
// bits 7-4 low, bit 3 high and the half digit on bit 0.
class FourAndHalfDigitDisplay : public ParallelPortDevice {
public:
    struct Frame {
        std::array<uint8_t, 5> Digits{};  // D(1)..D(5), each 0..15 (D(5): bit 0 is shown)
    };
    static Frame Shows(int value);  // 0..19999

    FourAndHalfDigitDisplay(Machine& m, uint16_t base);

    void show(int value) { showFrames({Shows(value)}); }
    void showFrames(std::vector<Frame> frames) { shown_.show(std::move(frames), mux_); }
    // The display stops multiplexing and holds strobe 1..5.
    void stickOnStrobe(int strobe) { shown_.stick(strobe); }
    // Drives nothing valid: the lines read low.
    void switchOff() { shown_.switchOff(); }

    static constexpr uint64_t kDigitUs = 1000;
    // The wake-up the display keeps (0: none).
    uint64_t pendingWakeUp() const { return mux_.wakeUpAt(); }

protected:
    uint8_t drivenData() override;
    void dataRead() override { mux_.read(); }

private:
    DisplayMultiplex mux_;
    StrobedFrames<Frame> shown_;
};

// The 5-digit display with sign on an 8255 at 300h-303h (A, B, C, mode
// word). Strobe i (1..5, codes 1, 2, 4, 8, 16) carries digit D(i), D(1)
// the leading one. The strobe code shows as port A bits 3-0 followed by
// port B bit 1; the digit on port A bits 4-7 with bit 4 the most
// significant; port B bit 2 is high for a positive value. Ports in input
// mode read the display; in output mode the latch. The mode word after a
// reset sets all three ports to inputs.
class SignedFiveDigitDisplay : public PortDevice {
public:
    struct Frame {
        std::array<uint8_t, 5> Digits{};  // D(1)..D(5), each 0..15
        bool Negative = false;
    };
    static Frame Shows(int value);  // -99999..99999

    static constexpr uint16_t kBase = 0x300;
    // Claims 300h-303h; throws std::runtime_error when one is taken.
    explicit SignedFiveDigitDisplay(Machine& m);
    ~SignedFiveDigitDisplay() override;
    SignedFiveDigitDisplay(const SignedFiveDigitDisplay&) = delete;
    SignedFiveDigitDisplay& operator=(const SignedFiveDigitDisplay&) = delete;

    void show(int value) { showFrames({Shows(value)}); }
    void showFrames(std::vector<Frame> frames) { shown_.show(std::move(frames), mux_); }
    void stickOnStrobe(int strobe) { shown_.stick(strobe); }
    void switchOff() { shown_.switchOff(); }

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

    static constexpr uint64_t kDigitUs = 1000;
    uint64_t pendingWakeUp() const { return mux_.wakeUpAt(); }

private:
    Machine& m_;
    DisplayMultiplex mux_;
    StrobedFrames<Frame> shown_;
    std::array<uint8_t, 3> latch_{};
    uint8_t mode_ = 0x9B;
    // The lines A (0) and B (1) as the display drives them now.
    uint8_t driven(int line);
};

// The three-digit display. Phases: hundreds, tens, ones, 2 ms each; in
// each the display drives its select code for the place and the digit on
// bits 3-0 (0..9; 10 is a minus sign in the hundreds place and underflow
// elsewhere; 11 overflow). A place may instead follow a script within its
// phase: the k-th read of the phase gives the k-th nibble (the last
// repeats), for glitches and ties.
class ThreeDigitMultiplexedDisplay : public ParallelPortDevice {
public:
    // The select codes the display drives: the named-port reader's
    // (mask 30h: hundreds 30h, tens 10h, ones 20h) or the automatic
    // reader's (mask 70h: hundreds 60h, tens 50h, ones 30h).
    enum class SelectCodes { TwoLine, ThreeLine };
    enum Place { kHundreds = 0, kTens = 1, kOnes = 2 };

    struct Frame {
        std::array<uint8_t, 3> Digits{};  // hundreds, tens, ones, each 0..15
    };
    static Frame Shows(int value);  // -99..999
    static Frame Overflow() { return Frame{{11, 11, 11}}; }
    static Frame Underflow() { return Frame{{10, 10, 10}}; }

    ThreeDigitMultiplexedDisplay(Machine& m, uint16_t base, SelectCodes codes);

    void show(int value) { showFrames({Shows(value)}); }
    void showFrames(std::vector<Frame> frames);
    void scriptPlace(Place place, std::vector<uint8_t> nibbles);
    void switchOff();

    static constexpr uint64_t kDigitUs = 2000;
    uint8_t selectCode(Place place) const;
    uint64_t pendingWakeUp() const { return mux_.wakeUpAt(); }

protected:
    uint8_t drivenData() override;
    void dataRead() override;

private:
    DisplayMultiplex mux_;
    SelectCodes codes_;
    std::vector<Frame> frames_;
    std::array<std::vector<uint8_t>, 3> scripts_;
    bool off_ = false;
    uint64_t scriptPhase_ = UINT64_MAX;  // the phase the script position counts in
    std::size_t scriptReads_ = 0;
};

}  // namespace platform
