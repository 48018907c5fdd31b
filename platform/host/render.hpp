// The screen as the display adapter shows it, in pixels: the text modes
// with the adapter's font and cell size, its colours or the monochrome
// attributes, blinking characters and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/devices/pc.hpp"

namespace platform {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major

    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The blink timing of the CRT controller, at 60 frames a second: the
// cursor turns on and off every 16 frames, blinking characters every 32.
namespace blink {
inline constexpr uint64_t kFramesPerSecond = 60;
inline constexpr uint64_t kCursorFrames = 16;
inline constexpr uint64_t kCharFrames = 32;
constexpr uint64_t frameAt(uint64_t us) { return us * kFramesPerSecond / 1000000; }
constexpr bool cursorOn(uint64_t us) { return (frameAt(us) / kCursorFrames) % 2 == 0; }
constexpr bool charsOn(uint64_t us) { return (frameAt(us) / kCharFrames) % 2 == 0; }
// Changes whenever the cursor or the blinking characters change.
constexpr uint64_t phase(uint64_t us) { return frameAt(us) / kCursorFrames; }
// Machine time of the next phase change after us.
constexpr uint64_t nextPhaseUs(uint64_t us) {
    const uint64_t frame = (phase(us) + 1) * kCursorFrames;
    return (frame * 1000000 + kFramesPerSecond - 1) / kFramesPerSecond;
}
}  // namespace blink

// The 16 colours of the CGA (and of the EGA's default palette).
extern const std::array<uint32_t, 16> kCgaColours;
// An EGA palette entry (6 bits: rgbRGB) as a colour.
uint32_t egaColour(uint8_t value);

// Pixel size of the picture the adapter shows now.
void screenSize(const Pc& pc, int& width, int& height);
// Draws the screen at the machine's current time into out (resized).
void renderScreen(const Pc& pc, Frame& out);
Frame renderScreen(const Pc& pc);

}  // namespace platform
