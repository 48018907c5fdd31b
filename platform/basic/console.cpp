/*
 * Puts text on the screen and reads keys through BIOS interrupts and direct writes to video
 * memory, handing over to the attached graphics while that is in a graphics mode. The cursor
 * position is not stored here: code that needs it asks the BIOS and sets it back. What is kept is
 * the colours, the text pages, the cursor's shape and a flag for a wrap still due after the last
 * column. Text flows from print to putChar one byte at a time.
 */
#include "platform/basic/console.hpp"

#include <algorithm>

#include "platform/pc/bda.hpp"
#include "platform/basic/graphics.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {

Regs Console::video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m_.interrupt(0x10, r);
    return r;
}

bool Console::inGraphics() const { return graphics_ && graphics_->mode() != 0; }

int Console::rows() {
    if (inGraphics()) return graphics_->textRows();
    Regs q = video(0x1130, 0x0000);
    // Without an EGA BIOS the service answers nothing: 25 rows.
    if (q.cx == 0) return 25;
    return q.dl() + 1;
}

int Console::cols() { return video(0x0F00).ah(); }

// Packs the colours into a text cell's attribute byte: foreground in bits 0 to 3, background in
// bits 4 to 6, blink in bit 7. Foreground 30 on background 1 gives 0x0E | 0x10 | 0x80 = 0x9E.
uint8_t Console::attribute() const {
    return uint8_t((fg_ & 0x0F) | ((bg_ & 0x07) << 4) | ((fg_ & 0x10) ? 0x80 : 0));
}

// A cell is two bytes, character then attribute, and pages follow each other at the BIOS's page
// size. On a colour adapter with 80 columns, row 1, column 2 of page 0 is (80 + 2) * 2 = 164 bytes
// in, at 0xB80A4. Row and column count from 0.
uint32_t Console::cellAddress(int row, int col) {
    const uint32_t base = (m_.raw16(bda::kCrtcBase) == 0x3B4) ? 0xB0000 : 0xB8000;
    return base + uint32_t(activePage_) * m_.raw16(bda::kPageSize) + uint32_t(row * cols() + col) * 2;
}

int Console::csrlin() { return video(0x0300, uint16_t(activePage_ << 8)).dh() + 1; }

// While a wrap is due the BIOS cursor still stands in the last column, so this gives 80 on an
// 80-column screen, not 81.
int Console::pos() { return video(0x0300, uint16_t(activePage_ << 8)).dl() + 1; }

// Both coordinates are checked before the cursor moves, so error 5 leaves it where it was. A due
// wrap is dropped because the next character belongs at the new place.
void Console::locate(int row, int col) {
    Regs cur = video(0x0300, uint16_t(activePage_ << 8));
    int r0 = cur.dh(), c0 = cur.dl();
    if (row != 0) {
        if (row < 1 || row > rows()) throw RuntimeError(5);
        r0 = row - 1;
    }
    if (col != 0) {
        if (col < 1 || col > cols()) throw RuntimeError(5);
        c0 = col - 1;
    }
    pendingWrap_ = false;
    video(0x0200, uint16_t(activePage_ << 8), 0, uint16_t((r0 << 8) | c0));
}

void Console::applyCursor() {
    Regs cur = video(0x0300, uint16_t(activePage_ << 8));
    // A negative stored line means none was chosen, and the BIOS's present one is kept. The mask
    // drops the hidden bit, so a cursor hidden earlier can show again.
    int start = cursorStart_ >= 0 ? cursorStart_ : (cur.ch() & 0x1F);
    int stop = cursorStop_ >= 0 ? cursorStop_ : cur.cl();
    if (!cursorOn_) start |= 0x20;
    video(0x0100, 0, uint16_t((start << 8) | (stop & 0x1F)));
}

void Console::setCursorVisible(bool on) {
    cursorOn_ = on;
    applyCursor();
}

void Console::setCursorShape(int start, int stop) {
    if (start < 0 || start > 31 || stop < 0 || stop > 31) throw RuntimeError(5);
    cursorStart_ = start;
    cursorStop_ = stop;
    applyCursor();
}

void Console::color(int fg, int bg) {
    if (inGraphics()) {
        graphics_->color(fg, bg);
        return;
    }
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) throw RuntimeError(5);
    fg_ = fg;
    bg_ = bg;
}

void Console::putChar(uint8_t ch) {
    Regs cur = video(0x0300, uint16_t(activePage_ << 8));
    int row = cur.dh(), col = cur.dl();
    const int rowCount = rows(), colCount = cols();
    // Moves to the start of the next row; on the last row it scrolls the screen up one line and
    // stays there.
    auto newLine = [&] {
        col = 0;
        if (++row >= rowCount) {
            if (inGraphics()) {
                graphics_->scrollText(0);
            } else {
                video(0x0601, uint16_t(attribute() << 8), 0, uint16_t(((rowCount - 1) << 8) | (colCount - 1)));
            }
            row = rowCount - 1;
        }
    };
    if (ch == '\r') {
        col = 0;
        pendingWrap_ = false;
    } else if (ch == '\n') {
        // A line feed keeps the column, except when a wrap is due: then that wrap and the line
        // feed count as one new line. Without this a full 80-character line followed by LF would
        // leave a blank row.
        const int keepCol = pendingWrap_ ? 0 : col;
        pendingWrap_ = false;
        newLine();
        col = keepCol;
    } else {
        if (pendingWrap_) {
            pendingWrap_ = false;
            newLine();
        }
        if (inGraphics()) {
            graphics_->drawChar(row, col, ch, graphics_->foreground());
        } else {
            const uint32_t a = cellAddress(row, col);
            m_.write8(a, ch);
            m_.write8(a + 1, attribute());
        }
        // After the last column the cursor waits there until the next
        // character, so a full last row does not scroll the screen.
        if (col == colCount - 1) {
            pendingWrap_ = true;
        } else {
            ++col;
        }
    }
    video(0x0200, uint16_t(activePage_ << 8), 0, uint16_t((row << 8) | col));
}

void Console::print(std::string_view text) {
    for (char c : text) putChar(static_cast<uint8_t>(c));
}

std::string Console::inkey() {
    Regs q;
    q.ax = 0x0100;
    m_.interrupt(0x16, q);
    // The zero flag means no key waits. The second call takes the key out of the buffer and would
    // block on an empty one, so it must come after this test.
    if (q.zf) return "";
    Regs k;
    k.ax = 0x0000;
    m_.interrupt(0x16, k);
    if (k.al() != 0) return std::string(1, static_cast<char>(k.al()));
    return std::string{'\0', static_cast<char>(k.ah())};
}

int Console::activePage() const { return inGraphics() ? graphics_->activePage() : activePage_; }
int Console::visualPage() const { return inGraphics() ? graphics_->visualPage() : visualPage_; }

int Console::textPages() {
    if (m_.raw16(bda::kCrtcBase) == 0x3B4) return 1;
    // The service changes BL when an EGA BIOS answers; a BL still at 0x10 means nobody did.
    return video(0x1200, 0x0010).bl() == 0x10 ? 4 : 8;  // no EGA BIOS: a CGA
}

void Console::screen(int mode, int activePage, int visualPage) {
    if (mode != 0) {
        if (!graphics_) throw RuntimeError(5);
        graphics_->screen(mode, activePage, visualPage);
        pendingWrap_ = false;
        return;
    }
    if (graphics_ && graphics_->mode() != 0) graphics_->screen(0);
    Regs info = video(0x0F00);
    const bool mono = m_.raw16(bda::kCrtcBase) == 0x3B4;
    const uint8_t want = mono ? 7 : 3;
    // Bit 7 is masked off the current mode, so 0x83 counts as mode 3. Skipping the mode set when
    // the mode is already right keeps the text on the screen.
    if ((info.al() & 0x7F) != want) video(want);
    const int pages = textPages();
    if (activePage < 0 || activePage >= pages || visualPage < 0 || visualPage >= pages) throw RuntimeError(5);
    activePage_ = activePage;
    visualPage_ = visualPage;
    video(uint16_t(0x0500 | visualPage));
}

void Console::pcopy(int sourcePage, int destinationPage) {
    if (inGraphics()) {
        graphics_->pcopy(sourcePage, destinationPage);
        return;
    }
    const bool mono = m_.raw16(bda::kCrtcBase) == 0x3B4;
    const uint32_t size = m_.raw16(bda::kPageSize);
    // The pages SCREEN accepts, as far as they lie in the 32 KiB of text memory.
    const int pages = std::min<int>(textPages(), int(0x8000 / std::max<uint32_t>(size, 1)));
    if (sourcePage < 0 || sourcePage >= pages || destinationPage < 0 || destinationPage >= pages)
        throw RuntimeError(5);
    const uint32_t base = mono ? 0xB0000 : 0xB8000;
    for (uint32_t i = 0; i < size; i += 2)
        m_.write16(base + uint32_t(destinationPage) * size + i, m_.read16(base + uint32_t(sourcePage) * size + i));
}

void Console::cls() {
    if (inGraphics()) {
        graphics_->cls();
        pendingWrap_ = false;
        video(0x0200, 0, 0, 0);
        return;
    }
    const uint8_t attr = attribute();
    const int rowCount = rows(), colCount = cols();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const uint32_t a = cellAddress(r, c);
            m_.write8(a, ' ');
            m_.write8(a + 1, attr);
        }
    }
    pendingWrap_ = false;
    video(0x0200, uint16_t(activePage_ << 8), 0, 0);
}

void Console::width(int colCount, int rowCount) {
    if (colCount != 80 || (rowCount != 25 && rowCount != 43)) throw RuntimeError(5);
    if (inGraphics()) {
        // The graphics font: 8 x 8 for 43 rows, 8 x 14 for 25 (EGA and VGA).
        const int m = graphics_->mode();
        if (m != 9 && m != 10 && m != 12 && rowCount == 43) throw RuntimeError(5);
        if (m == 9 || m == 10 || m == 12) video(rowCount == 43 ? 0x1123 : 0x1122, rowCount == 43 ? 0x0003 : 0x0002);
        pendingWrap_ = false;
        return;
    }
    const bool ega = video(0x1200, 0x0010).bl() != 0x10;
    const bool mono = m_.raw16(bda::kCrtcBase) == 0x3B4;
    if (rowCount == 43 && !ega) throw RuntimeError(5);
    if (rowCount == 43) {
        Regs vga = video(0x1A00);
        // The scan line choice takes effect at the next mode set, so it must come before it. The 8
        // x 8 font loaded afterwards then gives 350 / 8 = 43 rows.
        if (vga.al() == 0x1A) video(0x1201, 0x0030);  // 350 lines on a VGA
        video(0x0003);
        video(0x1112, 0x0000);
    } else {
        Regs vga = video(0x1A00);
        if (vga.al() == 0x1A) video(0x1202, 0x0030);
        video(mono ? 0x0007 : 0x0003);
    }
    activePage_ = visualPage_ = 0;
    // A mode set brings back the BIOS's own cursor, so the chosen shape and visibility are applied
    // again.
    applyCursor();
}

}  // namespace platform
