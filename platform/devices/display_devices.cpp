/*
 * Works out from the machine clock which digit a multiplexed display drives at the moment its port
 * is read; no timer steps the digits. DisplayMultiplex turns the time since its origin into a
 * phase and a cycle: the phase picks the digit, the cycle picks the frame. A port read also arms
 * one wake-up at the next phase change, and showing new frames moves the origin to now.
 */
#include "platform/devices/display_devices.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace platform {

// ---- multiplex timing ------------------------------------------------------------------

DisplayMultiplex::DisplayMultiplex(Machine& m, int phases, uint64_t phaseUs)
    : m_(m), phases_(phases), phaseUs_(phaseUs), origin_(m.nowUs()) {}

// The pending event holds this object's address, so it must not outlive it.
DisplayMultiplex::~DisplayMultiplex() {
    if (event_) m_.cancel(event_);
}

void DisplayMultiplex::restart() { origin_ = m_.nowUs(); }

// The min keeps the subtraction from wrapping if the origin lies ahead of the clock; the count is
// then 0.
uint64_t DisplayMultiplex::phaseCount() const { return (m_.nowUs() - std::min(m_.nowUs(), origin_)) / phaseUs_; }

void DisplayMultiplex::read() {
    // With origin 5000, phases of 1000 and the clock at 7300, the count is 2 and the next change
    // is at 8000. Further reads in that phase find the same time and keep the event; after a
    // restart the time can differ, and the old event is replaced.
    const uint64_t next = origin_ + (phaseCount() + 1) * phaseUs_;
    if (event_ && eventAt_ == next) return;
    if (event_) m_.cancel(event_);
    eventAt_ = next;
    // The event itself does nothing: that it ran is the news that wakes a
    // waiting reader. The next read arms the one after it.
    event_ = m_.schedule(next, [this](Machine&) { event_ = 0; });
}

namespace {

template <class Frame>
const Frame& FrameOfCycle(const std::vector<Frame>& frames, uint64_t cycle) {
    // The list must not be empty, as size() - 1 would wrap. With three frames, cycle 7 gives index
    // 2.
    return frames[std::size_t(std::min<uint64_t>(cycle, frames.size() - 1))];
}

}  // namespace

template <class Frame>
void StrobedFrames<Frame>::show(std::vector<Frame> frames, DisplayMultiplex& mux) {
    // Checked before anything changes, so a rejected list leaves the display as it was.
    if (frames.empty()) throw std::invalid_argument("a display shows at least one frame");
    frames_ = std::move(frames);
    stuck_ = 0;
    off_ = false;
    mux.restart();
}

// Holds the strobe but not the frame, which still follows the cycle. A stuck_ of 0 means not held,
// hence the numbering from 1.
template <class Frame>
void StrobedFrames<Frame>::stick(int strobe) {
    if (strobe < 1 || strobe > 5) throw std::invalid_argument("a display strobe is 1..5");
    stuck_ = strobe;
    off_ = false;
}

// The member templates are defined here and not in the header, so both frame types must be
// instantiated here for other sources to link.
template class StrobedFrames<FourAndHalfDigitDisplay::Frame>;
template class StrobedFrames<SignedFiveDigitDisplay::Frame>;

// ---- the 4 1/2-digit display -------------------------------------------------------------

FourAndHalfDigitDisplay::Frame FourAndHalfDigitDisplay::Shows(int value) {
    if (value < 0 || value > 19999) throw std::invalid_argument("the 4 1/2-digit display shows 0..19999");
    Frame f;
    // Ones first: 12345 is stored as 5, 4, 3, 2, 1.
    for (std::size_t i = 0; i < 5; ++i) {
        f.Digits[i] = uint8_t(value % 10);
        value /= 10;
    }
    return f;
}

FourAndHalfDigitDisplay::FourAndHalfDigitDisplay(Machine& m, uint16_t base)
    : ParallelPortDevice(m, base), mux_(m, 5, kDigitUs) {}

uint8_t FourAndHalfDigitDisplay::drivenData() {
    if (shown_.off()) return 0x00;
    const int strobe = shown_.strobe(mux_);
    const uint8_t digit = shown_.frame(mux_).Digits[std::size_t(strobe)];
    // The fifth code, 16, would land on bit 8 and be lost from the byte, so bit 3 marks this
    // strobe: a half digit of 1 gives 09h. The third strobe with digit 7 gives 47h below.
    if (strobe == 4) return uint8_t(0x08 | (digit & 0x01));
    return uint8_t(((1u << strobe) << 4) | (digit & 0x0F));
}

// ---- the 5-digit display with sign -------------------------------------------------------

SignedFiveDigitDisplay::Frame SignedFiveDigitDisplay::Shows(int value) {
    if (value < -99999 || value > 99999) throw std::invalid_argument("the 5-digit display shows -99999..99999");
    Frame f;
    f.Negative = value < 0;
    int v = std::abs(value);
    // Filled from the end, so the leading digit comes first: -123 gives 0, 0, 1, 2, 3 with
    // Negative set.
    for (int i = 4; i >= 0; --i) {
        f.Digits[std::size_t(i)] = uint8_t(v % 10);
        v /= 10;
    }
    return f;
}

SignedFiveDigitDisplay::SignedFiveDigitDisplay(Machine& m) : m_(m), mux_(m, 5, kDigitUs) {
    // All four ports are tested before the claim, so a conflict throws with none of them
    // registered.
    for (uint16_t p = kBase; p <= kBase + 3; ++p) {
        if (m.portDevice(p)) {
            char text[64];
            std::snprintf(text, sizeof text, "port %03Xh is already taken by another device", unsigned(p));
            throw std::runtime_error(text);
        }
    }
    m.registerPorts(kBase, kBase + 3, this, PortCost::Device);
}

SignedFiveDigitDisplay::~SignedFiveDigitDisplay() {
    for (uint16_t p = kBase; p <= kBase + 3; ++p)
        if (m_.portDevice(p) == this) m_.unregisterPorts(p, p);
}

uint8_t SignedFiveDigitDisplay::driven(int line) {
    if (shown_.off()) return 0x00;
    const int strobe = shown_.strobe(mux_);
    const Frame& f = shown_.frame(mux_);
    // The 5-bit strobe code 1, 2, 4, 8, 16: its low bit is B bit 1, the
    // upper four are A bits 0-3.
    const unsigned code = 1u << strobe;
    if (line == 1) return uint8_t(((code & 1u) << 1) | (f.Negative ? 0x00 : 0x04));
    const unsigned d = f.Digits[std::size_t(strobe)];
    // Digit 1 becomes 8, so on the third strobe, code 4, port A reads 82h. On the first strobe the
    // code's bits on A are all 0 and only B shows it.
    const unsigned reversed = ((d >> 3) & 1u) | (((d >> 2) & 1u) << 1) | (((d >> 1) & 1u) << 2) | ((d & 1u) << 3);
    return uint8_t((reversed << 4) | (code >> 1));
}

uint8_t SignedFiveDigitDisplay::portIn(uint16_t port) {
    switch (port - kBase) {
    case 0:
        mux_.read();
        return (mode_ & 0x10) ? driven(0) : latch_[0];
    case 1:
        mux_.read();
        return (mode_ & 0x02) ? driven(1) : latch_[1];
    case 2:
        return (mode_ & 0x09) == 0x09 ? 0xFF : latch_[2];
    default:
        return 0xFF;  // the mode word cannot be read back
    }
}

void SignedFiveDigitDisplay::portOut(uint16_t port, uint8_t value) {
    const int reg = port - kBase;
    if (reg < 3) {
        latch_[std::size_t(reg)] = value;
    } else if (value & 0x80) {
        // Bit 7 marks a mode word; a value without it changes nothing here.
        mode_ = value;
        latch_ = {};  // a mode word clears the output latches
    }
}

// ---- the three-digit display -------------------------------------------------------------

ThreeDigitMultiplexedDisplay::Frame ThreeDigitMultiplexedDisplay::Shows(int value) {
    if (value < -99 || value > 999) throw std::invalid_argument("the three-digit display shows -99..999");
    const int v = std::abs(value);
    // The minus sign takes the hundreds place, which is why negatives end at -99: -42 gives 10, 4,
    // 2.
    Frame f{{uint8_t(value < 0 ? 10 : v / 100), uint8_t(v / 10 % 10), uint8_t(v % 10)}};
    return f;
}

ThreeDigitMultiplexedDisplay::ThreeDigitMultiplexedDisplay(Machine& m, uint16_t base, SelectCodes codes)
    : ParallelPortDevice(m, base), mux_(m, 3, kDigitUs), codes_(codes), frames_{Frame{}} {}

void ThreeDigitMultiplexedDisplay::showFrames(std::vector<Frame> frames) {
    if (frames.empty()) throw std::invalid_argument("a display shows at least one frame");
    frames_ = std::move(frames);
    // New frames drop the scripts of all places, so a script has to be set after the frames it
    // interrupts.
    scripts_ = {};
    off_ = false;
    mux_.restart();
}

// Does not restart the cycle. An empty list gives the place back to the frames.
void ThreeDigitMultiplexedDisplay::scriptPlace(Place place, std::vector<uint8_t> nibbles) {
    scripts_[std::size_t(place)] = std::move(nibbles);
    off_ = false;
}

void ThreeDigitMultiplexedDisplay::switchOff() { off_ = true; }

uint8_t ThreeDigitMultiplexedDisplay::selectCode(Place place) const {
    static constexpr std::array<uint8_t, 3> kTwoLine{0x30, 0x10, 0x20};
    static constexpr std::array<uint8_t, 3> kThreeLine{0x60, 0x50, 0x30};
    return (codes_ == SelectCodes::TwoLine ? kTwoLine : kThreeLine)[std::size_t(place)];
}

void ThreeDigitMultiplexedDisplay::dataRead() {
    mux_.read();
    const uint64_t phase = mux_.phaseCount();
    // The count starts again at 0 in a new phase, so a script replays from its first nibble in the
    // next cycle. The initial UINT64_MAX makes the very first read count as a new phase.
    if (phase != scriptPhase_) {
        scriptPhase_ = phase;
        scriptReads_ = 0;
    } else {
        ++scriptReads_;
    }
}

uint8_t ThreeDigitMultiplexedDisplay::drivenData() {
    if (off_) return 0x00;
    const auto place = Place(mux_.phase());
    const std::vector<uint8_t>& script = scripts_[std::size_t(place)];
    const uint8_t digit = script.empty() ? FrameOfCycle(frames_, mux_.cycle()).Digits[std::size_t(place)]
                                         : script[std::min(scriptReads_, script.size() - 1)];
    // The mask keeps the digit out of the select bits: tens with digit 4 and the two-line codes
    // gives 14h.
    return uint8_t(selectCode(place) | (digit & 0x0F));
}

}  // namespace platform
