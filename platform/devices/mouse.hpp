// The mouse driver (INT 33h): position in the driver's virtual pixels,
// buttons, press and release counters, ranges, the show counter and the
// software text pointer, which the driver draws into video memory.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/machine.hpp"
#include "platform/devices/video.hpp"

namespace platform {

class MouseDriver {
public:
    MouseDriver(Machine& m, VideoAdapter& video) : m_(m), video_(video) {}
    // present: the driver is loaded (vector 33h set); else the vector is 0000:0000.
    void install(bool present);
    bool present() const { return present_; }

    void int33(Regs& r);

    // Host side, in driver coordinates.
    void hostMoveTo(int x, int y);
    void hostButton(int button, bool down);  // 0 left, 1 right, 2 middle

    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    int showCount() const { return showCount_; }
    uint16_t screenMask() const { return screenMask_; }
    uint16_t cursorMask() const { return cursorMask_; }
    // Virtual pixels per text cell, as the driver maps the text screen.
    int cellUnitX() const;
    int cellUnitY() const { return 8; }
    // The graphics pointer shape of service 9 (16 screen-mask words, then
    // 16 cursor-mask words) and its hot spot.
    const std::array<uint16_t, 32>& graphicsShape() const { return shape_; }

private:
    Machine& m_;
    VideoAdapter& video_;
    bool present_ = false;
    int x_ = 0, y_ = 0;
    int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
    uint16_t buttons_ = 0;
    int showCount_ = -1;
    uint16_t screenMask_ = 0x77FF, cursorMask_ = 0x7700;
    bool hardwareCursor_ = false;
    struct Counter {
        uint16_t count = 0;
        int x = 0, y = 0;
    };
    std::array<Counter, 3> presses_{}, releases_{};
    std::array<uint16_t, 32> shape_{};
    int hotX_ = 0, hotY_ = 0;
    // The cell the pointer is drawn on: address, the word under it, the
    // word drawn.
    bool drawn_ = false;
    uint32_t drawnAt_ = 0;
    uint16_t savedWord_ = 0, drawnWord_ = 0;
    VectorHook int10Hook_;  // follows the program's mode sets
    VectorHook int33Hook_;  // last: the vector goes back before the state INT 33h uses

    void reset();
    // A new video mode (INT 10h service 0): the virtual screen of that mode.
    void modeChanged();
    int screenBottom() const;  // the last virtual pixel row of the mode
    void clampPosition();
    void erasePointer();
    void drawPointer();
    void redraw() {
        erasePointer();
        drawPointer();
    }
};

}  // namespace platform
