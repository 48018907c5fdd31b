/*
 * Draws the run time's graphics on the emulated adapter: screen picks the mode and pages, and the
 * drawing calls then work on the active page pixel by pixel through video_. While the mode is 0
 * most of them raise error 5, so screen has to come first. The text calls at the end serve a
 * console that prints in a graphics mode. bsave and bload carry video memory to and from a file
 * through RuntimeFiles, under a file number of their own.
 */
#include "platform/basic/graphics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/pc/bda.hpp"
#include "platform/basic/files.hpp"
#include "platform/devices/font.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {

namespace {

constexpr int kIllegalFunction = 5;
constexpr int kBadFileMode = 54;

// The BIOS mode of each of the run time's screen modes (0: not a BIOS mode).
int biosModeOf(int mode) {
    // Mode 3 has no entry because screen sets it through the Hercules ports before asking here. An
    // unlisted mode gives -1, which screen turns into error 5.
    switch (mode) {
    case 1: return 0x04;
    case 2: return 0x06;
    case 7: return 0x0D;
    case 8: return 0x0E;
    case 9: return 0x10;
    case 10: return 0x0F;
    case 11: return 0x11;
    case 12: return 0x12;
    default: return -1;
    }
}

// Free files for a scratch number: the run time's own handle for images.
constexpr int kImageFile = 255;

}  // namespace

void Graphics::screen(int mode, int activePage, int visualPage) {
    m_.edge();
    Regs r;
    if (mode == 0) {
        // The Hercules card was put into graphics through its ports, so it is taken out the same
        // way before the BIOS sets the text mode.
        if (video_.kind() == AdapterKind::Hercules) {
            m_.out(0x3B8, 0x29);  // text, video on, blink
            m_.out(0x3BF, 0x00);
        }
        r.ax = video_.profile().monochrome ? 0x0007 : 0x0003;
        m_.interrupt(0x10, r);
        mode_ = 0;
        activePage_ = visualPage_ = 0;
        return;
    }
    if (mode == 3) {
        if (video_.kind() != AdapterKind::Hercules) throw RuntimeError(kIllegalFunction);
        if (activePage < 0 || activePage > 1 || visualPage < 0 || visualPage > 1) throw RuntimeError(kIllegalFunction);
        m_.out(0x3BF, 0x03);  // graphics allowed, both pages
        m_.out(0x3B8, uint8_t(0x0A | (visualPage ? 0x80 : 0)));  // graphics, video on
        // Pages are cleared only on entering the mode, so a program that just switches pages keeps
        // what it drew on them.
        if (mode_ != 3) {
            video_.clearPage(0, 0);
            video_.clearPage(1, 0);
        }
        mode_ = 3;
        activePage_ = activePage;
        visualPage_ = visualPage;
        foreground_ = 1;
        background_ = 0;
        return;
    }
    const int bios = biosModeOf(mode);
    if (bios < 0 || !video_.hasMode(uint8_t(bios))) throw RuntimeError(kIllegalFunction);
    // The adapter's own mode is compared too, as an interrupt call elsewhere may have changed it
    // since. When both agree no mode set is done, and the picture survives a change of pages.
    if (mode_ != mode || video_.mode() != bios) {
        r.ax = uint16_t(bios);
        m_.interrupt(0x10, r);
    }
    // pageCount answers for the mode in force, so this check has to follow the mode set.
    if (activePage < 0 || activePage >= video_.pageCount() || visualPage < 0 || visualPage >= video_.pageCount())
        throw RuntimeError(kIllegalFunction);
    Regs p;
    p.ax = uint16_t(0x0500 | visualPage);
    m_.interrupt(0x10, p);
    mode_ = mode;
    activePage_ = activePage;
    visualPage_ = visualPage;
    // Drawing starts in the highest colour: 4 bits a pixel give 15, 1 bit gives 1.
    foreground_ = (1 << video_.colourBits()) - 1;
    background_ = 0;
}

void Graphics::pcopy(int sourcePage, int destinationPage) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    m_.edge();
    if (!video_.copyPage(sourcePage, destinationPage)) throw RuntimeError(kIllegalFunction);
}

void Graphics::color(int fg, int bg) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    switch (mode_) {
    case 2:
    case 3:
    case 11:
        throw RuntimeError(kIllegalFunction);
    case 1: {
        // COLOR background, palette
        if (fg < 0 || fg > 15 || bg < 0) throw RuntimeError(kIllegalFunction);
        Regs r;
        r.ax = 0x0B00;
        // BH is 0 here, which sets the background colour; the second call has BH at 1 and picks
        // the palette. Only the lowest bit of the palette number counts, so 3 picks the same one
        // as 1.
        r.bx = uint16_t(fg);
        m_.interrupt(0x10, r);
        Regs q;
        q.ax = 0x0B00;
        q.bx = uint16_t(0x0100 | (bg & 1));
        m_.interrupt(0x10, q);
        background_ = fg;
        return;
    }
    default: {
        const int colours = 1 << video_.colourBits();
        if (fg < 0 || fg >= colours || bg < 0 || bg > 63) throw RuntimeError(kIllegalFunction);
        if ((mode_ == 7 || mode_ == 8) && bg > 15) throw RuntimeError(kIllegalFunction);
        foreground_ = fg;
        background_ = bg;
        // The background remaps palette entry 0: in the 200-line modes to
        // one of the 16 colours, in the others to a colour value (0..63).
        const int value = (mode_ == 7 || mode_ == 8) ? ((bg & 7) | ((bg & 8) ? 0x10 : 0)) : bg;
        Regs r;
        r.ax = 0x1000;
        // The value goes in BH, and BL stays 0, the palette register being changed.
        r.bx = uint16_t((value & 0x3F) << 8);
        m_.interrupt(0x10, r);
        return;
    }
    }
}

void Graphics::cls() {
    m_.edge();
    if (mode_ == 0) return;
    video_.clearPage(activePage_, 0);
}

void Graphics::pset(int x, int y, int colour) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    // A negative colour stands for the current foreground; line, box and circle keep the same
    // rule.
    video_.setPixel(activePage_, x, y, colour < 0 ? foreground_ : colour, false);
}

int Graphics::point(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return -1;
    return video_.pixel(activePage_, x, y);
}

// Bresenham's line, with dy held negative so that one error term serves all directions. From (0,0)
// to (3,1) err starts at 3 - 1 = 2, and the points are (0,0), (1,0), (2,1) and (3,1).
void Graphics::line(int x1, int y1, int x2, int y2, int colour, uint16_t style) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    m_.edge();
    if (colour < 0) colour = foreground_;
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int bit = 15;
    for (;;) {
        if ((style >> bit) & 1) video_.setPixel(activePage_, x1, y1, colour, false);
        // The pattern moves on for skipped points too and starts over after bit 0. Style 0xF0F0
        // draws four points, leaves four out, and so on.
        bit = bit == 0 ? 15 : bit - 1;
        // Tested after the point is drawn, so both ends are included and a line of length zero
        // still draws one point.
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void Graphics::box(int x1, int y1, int x2, int y2, int colour, bool filled, uint16_t style) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    if (colour < 0) colour = foreground_;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (filled) {
        m_.edge();
        // The area is cut to the screen first, so a box with far-off corners does not loop over
        // points nobody sees. A box wholly outside leaves an empty range.
        const int xa = std::max(x1, 0), xb = std::min(x2, width() - 1);
        const int ya = std::max(y1, 0), yb = std::min(y2, height() - 1);
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) video_.setPixel(activePage_, x, y, colour, false);
        return;
    }
    // Each side is a line of its own, so the style pattern starts again at every corner.
    line(x1, y1, x2, y1, colour, style);
    line(x2, y1, x2, y2, colour, style);
    line(x2, y2, x1, y2, colour, style);
    line(x1, y2, x1, y1, colour, style);
}

double Graphics::defaultAspect() const {
    if (width() <= 0) return 1.0;
    // A circle looks round on a 4:3 screen.
    return 4.0 * double(height()) / double(width()) / 3.0;
}

void Graphics::circle(int cx, int cy, int radius, int colour, double aspect) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    m_.edge();
    if (colour < 0) colour = foreground_;
    if (aspect <= 0) aspect = defaultAspect();
    double rx = radius, ry = radius;
    // The radius given is always the longer one: below 1 the aspect shortens the height, from 1 up
    // the width. Radius 60 with aspect 0.5 is 60 wide and 30 high; with aspect 2 it is 30 wide and
    // 60 high.
    if (aspect < 1) {
        ry = radius * aspect;
    } else {
        rx = radius / aspect;
    }
    if (rx < 0.5 && ry < 0.5) {
        video_.setPixel(activePage_, cx, cy, colour, false);
        return;
    }
    // Enough steps that neighbouring points touch.
    const int steps = std::max(8, int(std::ceil(2 * M_PI * std::max(rx, ry) * 1.5)));
    int lastX = INT32_MIN, lastY = INT32_MIN;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        const int x = cx + int(std::lround(rx * std::cos(a)));
        // Screen rows count downwards, so the sine is subtracted to run counterclockwise.
        const int y = cy - int(std::lround(ry * std::sin(a)));
        // Neighbouring steps often round to the same pixel, which needs drawing only once.
        if (x == lastX && y == lastY) continue;
        video_.setPixel(activePage_, x, y, colour, false);
        lastX = x;
        lastY = y;
    }
}

Graphics::Image Graphics::get(int x1, int y1, int x2, int y2) const {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Both corners are part of the image, so the far one must lie on the screen itself. (0,0) to
    // (7,3) gives 8 x 4 = 32 pixels, stored row by row, the order put reads them in.
    if (x1 < 0 || y1 < 0 || x2 >= width() || y2 >= height()) throw RuntimeError(kIllegalFunction);
    Image img;
    img.width = x2 - x1 + 1;
    img.height = y2 - y1 + 1;
    img.pixels.reserve(std::size_t(img.width) * std::size_t(img.height));
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) img.pixels.push_back(uint8_t(video_.pixel(activePage_, x, y)));
    return img;
}

void Graphics::put(int x, int y, const Image& img, PutAction action) {
    if (mode_ == 0) throw RuntimeError(kIllegalFunction);
    m_.edge();
    // The whole image must fit; this is checked before the first pixel, so a refused one draws
    // nothing.
    if (x < 0 || y < 0 || x + img.width > width() || y + img.height > height()) throw RuntimeError(kIllegalFunction);
    for (int j = 0; j < img.height; ++j) {
        for (int i = 0; i < img.width; ++i) {
            const int c = img.pixels[std::size_t(j) * std::size_t(img.width) + std::size_t(i)];
            video_.setPixel(activePage_, x + i, y + j, c, action == PutAction::Xor);
        }
    }
}

int Graphics::cellWidth() const { return mode_ == 3 ? 9 : 8; }

int Graphics::cellHeight() const {
    if (mode_ == 3) return 14;
    const int h = m_.raw16(bda::kCharHeight);
    // A height other than the three known ones falls back to 8, which also keeps a 0 in the BIOS
    // data from giving cells of no height.
    return h == 8 || h == 14 || h == 16 ? h : 8;
}

int Graphics::textCols() const { return width() / cellWidth(); }

int Graphics::textRows() const {
    if (mode_ == 3) return 25;
    return m_.raw8(bda::kRowsMinusOne) + 1;
}

void Graphics::drawChar(int row, int col, uint8_t ch, int colour) {
    if (mode_ == 0) return;
    m_.edge();
    const Font& font = consoleFont(cellHeight());
    const int x0 = col * cellWidth();
    const int y0 = row * cellHeight();
    for (int y = 0; y < cellHeight(); ++y) {
        const uint8_t bits = y < font.height ? font.row(ch, y) : 0;
        for (int b = 0; b < cellWidth(); ++b) {
            // The font is 8 wide with its leftmost pixel in bit 7. In the 9-wide cells of mode 3
            // the last column stays blank, and unset pixels are drawn in colour 0, so a character
            // wipes out the one beneath it.
            const bool on = b < 8 && ((bits >> (7 - b)) & 1);
            video_.setPixel(activePage_, x0 + b, y0 + y, on ? colour : 0, false);
        }
    }
}

void Graphics::scrollText(int background) {
    const int ch = cellHeight();
    // Only whole text rows move: 43 rows of 8 are 344 lines, and on a 350-line screen the last 6
    // are left alone.
    const int rowsPx = std::min(height(), textRows() * ch);
    // Rows are copied from the top down because each source lies below its destination; the other
    // order would overwrite rows before they were read.
    for (int y = 0; y + ch < rowsPx; ++y)
        for (int x = 0; x < width(); ++x) video_.setPixel(activePage_, x, y, video_.pixel(activePage_, x, y + ch), false);
    for (int y = std::max(0, rowsPx - ch); y < rowsPx; ++y)
        for (int x = 0; x < width(); ++x) video_.setPixel(activePage_, x, y, background, false);
}

bool Graphics::validImageTarget(uint16_t segment, uint32_t offset, uint32_t length) const {
    // Segment and offset are joined into a linear address, since different pairs can name the same
    // byte.
    const uint32_t start = (uint32_t(segment) << 4) + offset;
    const uint32_t end = start + length;
    const AdapterKind k = video_.kind();
    if (segment == 0xA000) return offset == 0 && length <= 0x10000 && (k == AdapterKind::Ega || k == AdapterKind::EgaMono || k == AdapterKind::Vga);
    const bool colour = !video_.profile().monochrome;
    // Text and CGA memory: 16 KiB on a CGA, 32 KiB on other colour adapters. On a CGA, B800:0000
    // with length 0x4000 ends exactly at 0xBC000 and passes; one byte more does not.
    if (colour && start >= 0xB8000 && end <= (k == AdapterKind::Cga ? 0xBC000u : 0xC0000u)) return true;
    // A Hercules has 64 KiB from 0xB0000, other monochrome adapters 4 KiB.
    if (!colour && start >= 0xB0000 && end <= (k == AdapterKind::Hercules ? 0xC0000u : 0xB1000u)) return true;
    return false;
}

void Graphics::bsave(RuntimeFiles& files, std::string_view path, uint16_t segment, uint16_t offset, uint16_t length) {
    std::string image;
    image.reserve(7u + length);
    // The header is 7 bytes: the mark 0xFD, then segment, offset and length, low byte first. A
    // length of 0x4000 is stored as 00 40.
    image.push_back(char(0xFD));
    for (uint16_t w : {segment, offset, length}) {
        image.push_back(char(w & 0xFF));
        image.push_back(char(w >> 8));
    }
    for (uint32_t i = 0; i < length; ++i) image.push_back(char(m_.read8(Machine::lin(segment, uint16_t(offset + i)))));
    // The memory is copied before the file is opened. A program that holds number 255 itself gets
    // error 55 here.
    files.open(path, FileMode::Output, kImageFile);
    try {
        files.write(kImageFile, image);
    } catch (...) {
        files.closeAll(true);
        throw;
    }
    files.close(kImageFile);
}

void Graphics::bload(RuntimeFiles& files, std::string_view path, int segment, int offset) {
    files.open(path, FileMode::Input, kImageFile);
    const std::string data = files.readRest(kImageFile);
    // Closed before the contents are judged, so an error below does not leave number 255 taken.
    files.close(kImageFile);
    if (data.size() < 7 || uint8_t(data[0]) != 0xFD) throw RuntimeError(kBadFileMode);
    auto word = [&](std::size_t at) { return uint16_t(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8)); };
    // A negative segment or offset means the caller gave none, and the one stored in the file is
    // used.
    const uint16_t seg = segment >= 0 ? uint16_t(segment) : word(1);
    const uint16_t off = offset >= 0 ? uint16_t(offset) : word(3);
    const uint16_t len = word(5);
    // The length must be what the file holds (a trailing end-of-file mark allowed).
    const std::size_t body = data.size() - 7;
    if (body != len && !(body == std::size_t(len) + 1 && uint8_t(data.back()) == 0x1A)) throw RuntimeError(kBadFileMode);
    // Both checks come before the first byte is written, so a refused image leaves memory as it
    // was.
    if (!validImageTarget(seg, off, len)) throw RuntimeError(kBadFileMode);
    for (uint32_t i = 0; i < len; ++i) m_.write8(Machine::lin(seg, uint16_t(off + i)), uint8_t(data[7 + i]));
}

}  // namespace platform
