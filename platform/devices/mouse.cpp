/*
 * Emulates the INT 33h mouse driver: it answers service calls in the caller's registers and paints
 * the text pointer straight into video memory. Host movements and program calls change one shared
 * position, which is kept inside the current range; the pointer is then taken off its old cell and
 * drawn on the new one. The show counter, the text mode and the hardware-cursor flag together
 * decide whether anything is drawn. INT 10h is watched as well, because a mode set wipes the drawn
 * cell and changes the size of the virtual screen.
 */
#include "platform/devices/mouse.hpp"

#include <algorithm>

#include "platform/pc/bda.hpp"

namespace platform {

void MouseDriver::install(bool present) {
    present_ = present;
    int33Hook_.reset();
    int10Hook_.reset();
    if (present) {
        // Like any mouse driver, it watches the video mode sets: the
        // pointer's virtual screen is the new mode's whole screen.
        int10Hook_ = m_.hookVector(0x10, [this](Machine& m, Regs& r) {
            // AH is read before the previous handler runs, since that handler may change it. The
            // ranges are worked out after the call, when the adapter already has the new mode.
            const bool modeSet = r.ah() == 0x00;
            m.callFar(int10Hook_.previous(), r);
            if (modeSet) modeChanged();
        });
        int33Hook_ = m_.hookVector(0x33, [this](Machine&, Regs& r) { int33(r); });
        reset();
    } else {
        m_.setVector(0x33, FarPtr{0, 0});
    }
}

// Both text widths span 640 virtual pixels: 40 columns of 16 or 80 of 8. So x = 320 is column 20
// in the first and column 40 in the second.
int MouseDriver::cellUnitX() const { return video_.cols() == 40 ? 16 : 8; }

// Leaves the pointer hidden and centred: with 25 text rows maxY_ is 199, so y_ becomes 100.
// Buttons held down stay in buttons_; only their counters are cleared.
void MouseDriver::reset() {
    erasePointer();
    showCount_ = -1;
    minX_ = 0;
    maxX_ = 639;
    minY_ = 0;
    maxY_ = screenBottom();
    x_ = (maxX_ + 1) / 2;
    y_ = (maxY_ + 1) / 2;
    screenMask_ = 0x77FF;
    cursorMask_ = 0x7700;
    hardwareCursor_ = false;
    presses_ = {};
    releases_ = {};
}

int MouseDriver::screenBottom() const {
    return video_.textMode() ? video_.rows() * 8 - 1 : video_.graphicsHeight() - 1;
}

// The position is kept and merely clamped, and the show counter and masks survive. Clearing drawn_
// without erasing keeps a word of the old screen from being written into the new one.
void MouseDriver::modeChanged() {
    drawn_ = false;  // the mode set cleared the screen under the pointer
    minX_ = 0;
    maxX_ = 639;
    minY_ = 0;
    maxY_ = screenBottom();
    clampPosition();
    drawPointer();
}

void MouseDriver::clampPosition() {
    x_ = std::clamp(x_, minX_, maxX_);
    y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::erasePointer() {
    if (!drawn_) return;
    drawn_ = false;
    // Put the cell back only when the program has not written over it.
    if (m_.raw16(drawnAt_) == drawnWord_) {
        m_.setRaw16(drawnAt_, savedWord_);
        m_.touchVideo();
    }
}

void MouseDriver::drawPointer() {
    // Drawing twice without an erase would save the pointer's own word as the background, and the
    // pointer would then stay on the screen.
    if (drawn_ || showCount_ < 0 || !video_.textMode() || hardwareCursor_) return;
    const TextView v = video_.textView();
    const int col = std::clamp(x_ / cellUnitX(), 0, v.cols - 1);
    const int row = std::clamp(y_ / cellUnitY(), 0, v.rows - 1);
    drawnAt_ = v.pageLinear + uint32_t(row * v.cols + col) * 2;
    savedWord_ = m_.raw16(drawnAt_);
    // With the default masks a grey-on-black A, 0741h, stays 0741h after the AND and becomes 7041h
    // after the XOR: the same letter in reverse.
    drawnWord_ = uint16_t((savedWord_ & screenMask_) ^ cursorMask_);
    m_.setRaw16(drawnAt_, drawnWord_);
    m_.touchVideo();
    drawn_ = true;
}

void MouseDriver::hostMoveTo(int x, int y) {
    if (!present_) return;
    x_ = x;
    y_ = y;
    clampPosition();
    redraw();
    m_.inputNews();
}

void MouseDriver::hostButton(int button, bool down) {
    if (!present_ || button < 0 || button > 2) return;
    const uint16_t bit = uint16_t(1u << button);
    const bool was = buttons_ & bit;
    // A state reported again is dropped, so each counter counts changes and not reports.
    if (down == was) return;
    if (down) {
        buttons_ = uint16_t(buttons_ | bit);
        auto& c = presses_[std::size_t(button)];
        ++c.count;
        c.x = x_;
        c.y = y_;
    } else {
        buttons_ = uint16_t(buttons_ & ~bit);
        auto& c = releases_[std::size_t(button)];
        ++c.count;
        c.x = x_;
        c.y = y_;
    }
    m_.inputNews();
}

void MouseDriver::int33(Regs& r) {
    switch (r.ax) {
    case 0x00:
    case 0x21:
        reset();
        r.ax = 0xFFFF;
        r.bx = 3;
        break;
    case 0x01:
        // The counter stops at 0, so extra shows are not saved up, while each hide takes it one
        // lower: after two hides from 0 it takes two shows to bring the pointer back.
        if (showCount_ < 0) ++showCount_;
        drawPointer();
        break;
    case 0x02:
        if (showCount_ == 0) erasePointer();
        --showCount_;
        break;
    case 0x03:
        m_.poll(PollKind::Input);
        r.bx = buttons_;
        r.cx = uint16_t(x_);
        r.dx = uint16_t(y_);
        break;
    case 0x04:
        // The registers are read as signed, so FFFFh means -1 and is clamped to the lower limit,
        // not to the upper one.
        x_ = int16_t(r.cx);
        y_ = int16_t(r.dx);
        clampPosition();
        redraw();
        break;
    case 0x05:
    case 0x06: {
        // Presses (5) or releases (6) of one button since the last call.
        m_.poll(PollKind::Input);
        // The button and the service number are copied out first, because AX and BX are
        // overwritten by the reply.
        const uint16_t b = r.bx;
        const bool presses = r.ax == 0x05;
        r.ax = buttons_;
        if (b > 2) {
            r.bx = r.cx = r.dx = 0;
            break;
        }
        Counter& c = presses ? presses_[b] : releases_[b];
        r.bx = c.count;
        r.cx = uint16_t(c.x);
        r.dx = uint16_t(c.y);
        c.count = 0;
        break;
    }
    case 0x07:
        // Limits given in the wrong order are swapped, which keeps the minimum at or below the
        // maximum, as std::clamp requires.
        minX_ = std::min<int>(int16_t(r.cx), int16_t(r.dx));
        maxX_ = std::max<int>(int16_t(r.cx), int16_t(r.dx));
        clampPosition();
        redraw();
        break;
    case 0x08:
        minY_ = std::min<int>(int16_t(r.cx), int16_t(r.dx));
        maxY_ = std::max<int>(int16_t(r.cx), int16_t(r.dx));
        clampPosition();
        redraw();
        break;
    case 0x09:
        hotX_ = int16_t(r.bx);
        hotY_ = int16_t(r.cx);
        for (std::size_t i = 0; i < shape_.size(); ++i)
            shape_[i] = m_.raw16(Machine::lin(r.es, uint16_t(r.dx + i * 2)));
        m_.touchVideo();
        break;
    case 0x0A:
        // The pointer has to come off first: drawPointer() does nothing while one is drawn, so the
        // new masks would not show.
        erasePointer();
        hardwareCursor_ = r.bx != 0;
        if (!hardwareCursor_) {
            screenMask_ = r.cx;
            cursorMask_ = r.dx;
        }
        drawPointer();
        break;
    case 0x24:
        r.bx = 0x0626;  // driver version 6.26
        r.setCh(4);     // PS/2 mouse
        r.setCl(0);
        break;
    default:
        break;
    }
}

}  // namespace platform
