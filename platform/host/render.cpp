/*
 * Turns the emulated PC's video memory into a frame of 0x00RRGGBB pixels. renderScreen sizes and
 * blanks the frame first, then passes it to the text or the graphics painter by the current mode;
 * both index the buffer with the width set there. A text cell's attribute byte and the blink phase
 * become a CellLook, which one pixel loop draws for monochrome and colour alike. Graphics pixels
 * are decoded by memory layout and clipped to the frame. No state is kept between calls.
 */
#include "platform/host/render.hpp"

#include <algorithm>

#include "platform/devices/font.hpp"

namespace platform {

// The index bits are blue 1, green 2, red 4 and intensity 8, which adds 55h to each channel. Entry
// 6 breaks the pattern: it is brown, with green at 55h instead of AAh.
const std::array<uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Each channel adds AAh for its primary bit and 55h for its secondary one. For 14h, bits 2 and 4
// are set: red AAh, green 55h, blue 0, which is the CGA's brown AA5500h.
uint32_t egaColour(uint8_t v) {
    auto level = [v](int primary, int secondary) {
        return uint32_t(((v >> primary) & 1) * 0xAA + ((v >> secondary) & 1) * 0x55);
    };
    return (level(2, 5) << 16) | (level(1, 4) << 8) | level(0, 3);
}

namespace {

// A monochrome monitor's green phosphor.
constexpr uint32_t kMonoNormal = 0x00AA00;
constexpr uint32_t kMonoBright = 0x55FF55;

struct CellLook {
    uint32_t fg = 0, bg = 0;
    bool glyph = true;       // foreground shown (not blinked away, not invisible)
    bool underline = false;
    uint32_t cursor = 0;     // colour of the hardware cursor on this cell
};

// The monochrome display adapter's reading of an attribute byte.
CellLook monoLook(uint8_t attr, bool blinkEnabled, bool charsOn) {
    CellLook l;
    const int fore = attr & 0x07;
    const int back = (attr >> 4) & 0x07;
    const bool bit7 = (attr & 0x80) != 0;
    const uint32_t fg = (attr & 0x08) ? kMonoBright : kMonoNormal;
    if (fore == 0 && back == 0) {  // 00h, 08h, 80h, 88h: nothing shows
        l.fg = l.bg = 0;
        l.glyph = false;
        l.cursor = kMonoNormal;
        return l;
    }
    if (fore == 0 && back == 7) {  // reverse video
        l.fg = 0;
        // Bit 7 brightens the background only when it does not mean blinking: F0h is black on
        // bright green with blinking off, on normal green with it on.
        l.bg = (bit7 && !blinkEnabled) ? kMonoBright : kMonoNormal;
        l.cursor = 0;
    } else {
        l.fg = fg;
        // Other background values stay black, so 17h looks the same as 07h.
        l.bg = 0;
        l.underline = fore == 1;
        l.cursor = fg;
    }
    if (bit7 && blinkEnabled && !charsOn) {
        l.glyph = false;
        l.underline = false;
    }
    return l;
}

CellLook colourLook(uint8_t attr, bool blinkEnabled, bool charsOn, const std::array<uint32_t, 16>& colours) {
    CellLook l;
    // Bit 7 is either blink or the background's intensity: 9Fh has background 1 and blinks, or
    // background 9 and stands still.
    const int back = blinkEnabled ? (attr >> 4) & 0x07 : (attr >> 4) & 0x0F;
    l.fg = colours[attr & 0x0F];
    l.bg = colours[std::size_t(back)];
    l.cursor = l.fg;
    if ((attr & 0x80) && blinkEnabled && !charsOn) l.glyph = false;
    return l;
}

bool inCursor(const TextView& v, int y) {
    if (v.cursorStart <= v.cursorEnd) return y >= v.cursorStart && y <= v.cursorEnd;
    // A start below the end: the VGA shows nothing, the older cards wrap
    // round through the bottom of the cell.
    if (v.adapter == AdapterKind::Vga) return false;
    return y >= v.cursorStart || y <= v.cursorEnd;
}

void graphicsSize(const Pc& pc, int& w, int& h) {
    switch (pc.video.mode()) {
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
        w = 320;
        h = 200;
        return;
    case 0x06:
    case 0x0E:
        w = 640;
        h = 200;
        return;
    case 0x0F:
    case 0x10:
        w = 640;
        h = 350;
        return;
    case 0x11:
    case 0x12:
        w = 640;
        h = 480;
        return;
    default:
        break;
    }
    // Mode numbers not listed above take one size per adapter; renderGraphics clips to the smaller
    // of this size and the view's.
    switch (pc.video.kind()) {
    case AdapterKind::Mda:
    case AdapterKind::Hercules:
        w = 720;
        h = 348;
        return;
    case AdapterKind::Cga:
        w = 640;
        h = 200;
        return;
    case AdapterKind::Vga:
        w = 640;
        h = 480;
        return;
    default:
        w = 640;
        h = 350;
        return;
    }
}

void renderText(const Pc& pc, const TextView& v, Frame& out) {
    const Font& font = consoleFont(v.cellHeight);
    const bool nineDots = adapterProfile(v.adapter).cellWidth == 9;
    const int dots = nineDots ? 9 : 8;
    // The loops below write dots * sx pixels a cell line, so cellWidth has to equal that product:
    // 16 is 8 * 2, 9 is 9 * 1.
    const int sx = std::max(1, v.cellWidth / dots);  // 2 in the 40-column modes
    const int cellW = v.cellWidth;
    const int cellH = v.cellHeight;
    const uint64_t now = pc.machine.nowUs();
    const bool charsOn = blink::charsOn(now);
    const bool cursorShown = v.cursorVisible && blink::cursorOn(now) && v.cursorRow < v.rows && v.cursorCol < v.cols;

    std::array<uint32_t, 16> colours = kCgaColours;
    if (v.adapter == AdapterKind::Ega || v.adapter == AdapterKind::Vga) {
        const auto& pal = pc.video.palette();
        for (std::size_t i = 0; i < 16; ++i) colours[i] = egaColour(pal[i] & 0x3F);
    }

    const Machine& m = pc.machine;
    const uint32_t allDots = (1u << dots) - 1;
    for (int row = 0; row < v.rows; ++row) {
        for (int col = 0; col < v.cols; ++col) {
            const uint32_t addr = v.pageLinear + uint32_t(row * v.cols + col) * 2;
            const uint8_t ch = m.raw8(addr);
            const uint8_t attr = m.raw8(addr + 1);
            const CellLook look =
                v.monochrome ? monoLook(attr, v.blinkEnabled, charsOn) : colourLook(attr, v.blinkEnabled, charsOn, colours);
            const bool cursorCell = cursorShown && row == v.cursorRow && col == v.cursorCol;
            // The ninth dot column repeats the eighth for the line and
            // block characters, so that they join up.
            const bool repeatEighth = nineDots && ch >= 0xC0 && ch <= 0xDF;
            // The cell's top left pixel. It lies inside the buffer because screenSize made the
            // frame cols * cellWidth by rows * cellHeight.
            uint32_t* cell = out.pixels.data() + std::size_t(row * cellH) * std::size_t(out.width) + std::size_t(col * cellW);
            for (int y = 0; y < cellH; ++y) {
                uint32_t bits = 0;
                uint32_t fg = look.fg;
                if (look.glyph) {
                    const uint8_t r = y < font.height ? font.row(ch, y) : 0;
                    // The font has eight dots, so a nine-dot cell shifts them up and leaves bit 0
                    // for the ninth: 81h becomes 102h, or 103h when the eighth dot repeats.
                    bits = nineDots ? (uint32_t(r) << 1) | (repeatEighth ? (r & 1u) : 0u) : r;
                }
                if (look.underline && y == cellH - 1) bits = allDots;
                // Comes last, so the cursor covers glyph and underline and shows even on a cell
                // whose character is blinked away.
                if (cursorCell && inCursor(v, y)) {
                    bits = allDots;
                    fg = look.cursor;
                }
                uint32_t* p = cell + std::size_t(y) * std::size_t(out.width);
                if (sx == 1) {
                    for (int d = dots - 1; d >= 0; --d) *p++ = ((bits >> d) & 1) ? fg : look.bg;
                } else {
                    for (int d = dots - 1; d >= 0; --d) {
                        const uint32_t c = ((bits >> d) & 1) ? fg : look.bg;
                        for (int k = 0; k < sx; ++k) *p++ = c;
                    }
                }
            }
        }
    }
}

void renderGraphics(const Pc& pc, Frame& out) {
    const GraphicsView g = pc.video.graphicsView();
    const Machine& m = pc.machine;
    const int w = std::min(out.width, g.width);
    const int h = std::min(out.height, g.height);
    auto put = [&](int x, int y, uint32_t c) { out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = c; };
    switch (g.layout) {
    case GraphicsLayout::Cga2: {
        const uint32_t on = kCgaColours[g.colourSelect & 0x0F];
        for (int y = 0; y < h; ++y) {
            const uint32_t row = g.base + uint32_t(((y & 1) << 13) + (y >> 1) * 80);
            for (int x = 0; x < w; ++x) put(x, y, ((m.raw8(row + uint32_t(x >> 3)) >> (7 - (x & 7))) & 1) ? on : 0);
        }
        return;
    }
    case GraphicsLayout::Cga4: {
        // Bit 4 picks the bright colours and bit 5 the cyan, magenta, white set over green, red,
        // brown; pixel value 0 takes the low four bits. 30h gives black, then colours 11, 13 and
        // 15.
        const int bright = (g.colourSelect & 0x10) ? 8 : 0;
        const bool second = (g.colourSelect & 0x20) != 0;
        const std::array<uint32_t, 4> colours = {kCgaColours[g.colourSelect & 0x0F],
                                                 kCgaColours[std::size_t((second ? 3 : 2) + bright)],
                                                 kCgaColours[std::size_t((second ? 5 : 4) + bright)],
                                                 kCgaColours[std::size_t((second ? 7 : 6) + bright)]};
        for (int y = 0; y < h; ++y) {
            const uint32_t row = g.base + uint32_t(((y & 1) << 13) + (y >> 1) * 80);
            for (int x = 0; x < w; ++x) {
                const int c = (m.raw8(row + uint32_t(x >> 2)) >> (6 - 2 * (x & 3))) & 3;
                put(x, y, colours[std::size_t(c)]);
            }
        }
        return;
    }
    case GraphicsLayout::Hercules:
        for (int y = 0; y < h; ++y) {
            const uint32_t row = g.base + uint32_t(((y & 3) << 13) + (y >> 2) * 90);
            for (int x = 0; x < w; ++x)
                put(x, y, ((m.raw8(row + uint32_t(x >> 3)) >> (7 - (x & 7))) & 1) ? kMonoBright : 0);
        }
        return;
    case GraphicsLayout::Planar: {
        const auto& planes = pc.video.planes();
        const auto& pal = pc.video.palette();
        std::array<uint32_t, 16> colours{};
        for (std::size_t i = 0; i < 16; ++i) {
            const uint8_t v = pal[i];
            if (g.monochrome) {
                // Here the pixel value decides, not the palette: bit 0 lights the dot and bit 2
                // makes it bright, so 1 is normal, 5 bright and 4 dark.
                colours[i] = (i & 1) ? ((i & 4) ? kMonoBright : kMonoNormal) : 0;
            } else if (g.twoHundredLines) {
                // In 200-line modes bit 4 of a palette entry means intensity: 14h is bright red
                // here, while egaColour would make it brown.
                colours[i] = kCgaColours[std::size_t((v & 7) | ((v & 0x10) ? 8 : 0))];
            } else {
                colours[i] = egaColour(v & 0x3F);
            }
        }
        const int bytesPerLine = g.width / 8;
        for (int y = 0; y < h; ++y) {
            for (int xb = 0; xb < bytesPerLine && xb * 8 < w; ++xb) {
                // Offsets wrap within the 64 KB plane, so a picture that starts near the end goes
                // on at 0.
                const uint32_t off = (g.planeOffset + uint32_t(y * bytesPerLine + xb)) & 0xFFFF;
                const uint8_t p0 = planes[0][off], p1 = planes[1][off], p2 = planes[2][off], p3 = planes[3][off];
                for (int b = 0; b < 8; ++b) {
                    const int bit = 7 - b;
                    const int c = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2) |
                                  (((p3 >> bit) & 1) << 3);
                    put(xb * 8 + b, y, colours[std::size_t(c)]);
                }
            }
        }
        return;
    }
    case GraphicsLayout::Text:
        return;
    }
}

}  // namespace

void screenSize(const Pc& pc, int& width, int& height) {
    if (pc.video.textMode()) {
        const TextView v = pc.video.textView();
        width = v.cols * v.cellWidth;
        height = v.rows * v.cellHeight;
    } else {
        graphicsSize(pc, width, height);
    }
}

void renderScreen(const Pc& pc, Frame& out) {
    screenSize(pc, out.width, out.height);
    // Clears to black, which the graphics painter counts on where its picture is smaller than the
    // frame.
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    if (pc.video.textMode()) {
        renderText(pc, pc.video.textView(), out);
    } else {
        renderGraphics(pc, out);
    }
}

Frame renderScreen(const Pc& pc) {
    Frame f;
    renderScreen(pc, f);
    return f;
}

}  // namespace platform
