/*
 * Emulates the text side of PC display cards: the INT 10h services, the card's ports and a decoded
 * picture of the screen for drawing. Cells, cursor positions and page layout live in the machine's
 * memory, while CRTC registers, palette, blink flag and scan line count are members of the
 * adapter. install() claims the ports and INT 10h and sets the first mode, which fills in the
 * column count and page size that the address arithmetic needs. BIOS calls update the BIOS data
 * area and mirror cursor and page start into the CRTC registers. textView() reads those registers
 * back, so a program that writes the CRTC ports directly is shown too.
 */
#include "platform/video.hpp"

#include <algorithm>

#include "platform/bda.hpp"

namespace platform {

namespace {

// kind, name, mono, egaBios, dcc, switches, display code, pages, scan lines, cell w, cell h
constexpr std::array<AdapterProfile, 6> kProfiles = {{
    {AdapterKind::Cga, "cga", false, false, false, 0, 0, 4, 200, 8, 8},
    {AdapterKind::Mda, "mda", true, false, false, 0, 0, 1, 350, 9, 14},
    {AdapterKind::Hercules, "hercules", true, false, false, 0, 0, 1, 350, 9, 14},
    {AdapterKind::Ega, "ega", false, true, false, 0x09, 0, 8, 350, 8, 14},
    {AdapterKind::EgaMono, "ega-mono", true, true, false, 0x0B, 0, 8, 350, 9, 14},
    {AdapterKind::Vga, "vga", false, true, true, 0x09, 0x08, 8, 400, 8, 16},
}};

}  // namespace

const AdapterProfile& adapterProfile(AdapterKind k) {
    for (const auto& p : kProfiles) {
        if (p.kind == k) return p;
    }
    // Row 3 is the EGA, the fallback for a kind with no row of its own; reordering the table
    // changes it.
    return kProfiles[3];
}

// The name must match exactly, case included; on failure out keeps its old value.
bool parseAdapterKind(std::string_view text, AdapterKind& out) {
    for (const auto& p : kProfiles) {
        if (p.name == text) {
            out = p.kind;
            return true;
        }
    }
    return false;
}

VideoAdapter::VideoAdapter(Machine& m, AdapterKind kind) : m_(m), profile_(adapterProfile(kind)) {
    for (auto& p : planes_) p.assign(0x10000, 0);
    // Colours 0 to 7 map to themselves and 8 to 15 to 0x38 to 0x3F, the EGA's bright set.
    for (int i = 0; i < 16; ++i) palette_[std::size_t(i)] = uint8_t(i < 8 ? i : i + 0x30);
    // Colour 6 is the exception: 0x14 gives brown where plain 6 would give a dark yellow.
    palette_[6] = 0x14;
}

void VideoAdapter::install() {
    if (profile_.monochrome) {
        m_.registerPorts(0x3B0, 0x3BF, this);
    } else {
        m_.registerPorts(0x3D0, 0x3DF, this);
    }
    // CGA, MDA and Hercules never claim this range, so the attribute controller code in portIn()
    // and portOut() serves only cards with an EGA BIOS.
    if (profile_.egaBios) m_.registerPorts(0x3C0, 0x3CF, this);
    m_.setRaw16(bda::kCrtcBase, crtcBase());
    // The handler captures this, so the adapter must stay alive and at the same address for as
    // long as INT 10h can reach it.
    m_.setVector(0x10, m_.registerHandler([this](Machine&, Regs& r) { int10(r); }));
    setMode(profile_.monochrome ? 7 : 3, true);
}

uint8_t VideoAdapter::mode() const { return m_.raw8(bda::kVideoMode); }

bool VideoAdapter::textMode() const {
    const uint8_t md = mode();
    return md <= 3 || md == 7;
}

int VideoAdapter::cols() const { return m_.raw16(bda::kColumns); }

// Without an EGA BIOS the answer is fixed at 25 and the stored byte is ignored; otherwise the byte
// holds the last row's number, so 24 means 25 rows.
int VideoAdapter::rows() const {
    if (!profile_.egaBios) return 25;
    return m_.raw8(bda::kRowsMinusOne) + 1;
}

// A cell is two bytes, character then attribute. With 80 columns and a page size of 0x1000, page
// 1, row 2, column 5 is 0x1000 + 165 * 2 = 0x114A past the text base.
uint32_t VideoAdapter::cellAddress(uint8_t page, int row, int col) const {
    const uint32_t pageSize = m_.raw16(bda::kPageSize);
    return textBase() + page * pageSize + uint32_t(row * cols() + col) * 2;
}

// Derives rows and page size from the scan lines and the cell height, which must not be zero. It
// reads the column count from the BIOS data area, so a mode set has to store that first. Screen
// contents and cursor are left alone.
void VideoAdapter::setRows(int charHeight) {
    charHeight_ = charHeight;
    const int rowCount = std::max(1, scanLines_ / charHeight);
    const int columns = cols();
    uint32_t pageSize = uint32_t(rowCount * columns * 2);
    // Pages are rounded up to 256 bytes: 80 by 25 needs 4000 and takes 0x1000, 80 by 43 needs 6880
    // and takes 0x1B00.
    pageSize = (pageSize + 0xFF) & ~0xFFu;
    if (profile_.kind == AdapterKind::Cga && columns == 80) pageSize = 0x1000;
    if (!profile_.monochrome && profile_.kind != AdapterKind::Cga && rowCount == 25 && columns == 80)
        pageSize = 0x1000;
    m_.setRaw16(bda::kPageSize, uint16_t(pageSize));
    m_.setRaw8(bda::kRowsMinusOne, uint8_t(rowCount - 1));
    m_.setRaw16(bda::kCharHeight, uint16_t(charHeight));
}

// Bit 7 of the mode byte asks to keep the screen, so 0x83 is mode 3 without clearing. A mode this
// adapter does not handle returns before any state has changed.
void VideoAdapter::setMode(uint8_t modeByte, bool clear) {
    const uint8_t md = modeByte & 0x7F;
    const bool keep = (modeByte & 0x80) != 0 || !clear;
    int columns = 0;
    if (profile_.monochrome) {
        if (md != 7) return;  // a mono card has only its one text mode
        columns = 80;
    } else {
        if (md > 3) return;   // graphics modes are set by the graphics part
        columns = md < 2 ? 40 : 80;
    }
    m_.setRaw8(bda::kVideoMode, md);
    m_.setRaw16(bda::kColumns, uint16_t(columns));
    m_.setRaw16(bda::kPageStart, 0);
    m_.setRaw8(bda::kActivePage, 0);
    for (int p = 0; p < 8; ++p) m_.setRaw16(bda::kCursorPos + uint32_t(p) * 2, 0);
    m_.setRaw8(bda::kModeControl, profile_.monochrome ? 0x29 : (columns == 80 ? 0x29 : 0x28));
    // The first mode set takes the card's own scan lines; a later one keeps what INT 10h function
    // 12h chose.
    if (scanLines_ == 0) scanLines_ = profile_.scanLines;
    // The cell height is matched to the scan lines so that a mode set gives 25 rows: 400 / 16, 350
    // / 14 or 200 / 8. A VGA at 350 lines with its usual 16-line cell would get only 21.
    setRows(scanLines_ == 350 && profile_.kind == AdapterKind::Vga ? 14 : (scanLines_ == 200 ? 8 : profile_.cellHeight));
    m_.setRaw8(bda::kEgaMisc, profile_.egaBios ? 0x60 : 0);
    m_.setRaw8(bda::kEgaSwitches, profile_.egaSwitches);
    blink_ = true;
    crtc_[0x0C] = crtc_[0x0D] = 0;
    // The BIOS default cursor: two lines at the bottom of the cell
    // (given in 8-line terms on colour cards, which the EGA BIOS scales).
    if (profile_.monochrome) {
        setCursorShape(0x0B, 0x0C);
    } else {
        setCursorShape(0x06, 0x07);
    }
    // Must follow the writes of columns, page start and cursor positions above, since the CRTC
    // values are computed from them.
    syncCrtcCursor();
    if (!keep) {
        const uint32_t bytes = profile_.monochrome ? (profile_.kind == AdapterKind::Mda ? 0x1000u : 0x8000u) : 0x8000u;
        // 0x0720 is a space with attribute 7, the character in the low byte.
        for (uint32_t a = 0; a < bytes; a += 2) m_.setRaw16(textBase() + a, 0x0720);
        m_.touchVideo();
    }
}

// The shape is stored as given, without scaling, so function 03h returns exactly what was set;
// textView() does the scaling when it reads the registers.
void VideoAdapter::setCursorShape(uint8_t start, uint8_t end) {
    m_.setRaw8(bda::kCursorShape, end);
    m_.setRaw8(bda::kCursorShape + 1, start);
    crtc_[0x0A] = start;
    crtc_[0x0B] = end;
    m_.touchVideo();
}

void VideoAdapter::setCursorPos(uint8_t page, uint8_t row, uint8_t col) {
    // The BIOS data area has cursor slots for eight pages; a write past them would hit other
    // fields.
    if (page > 7) return;
    m_.setRaw8(bda::kCursorPos + uint32_t(page) * 2, col);
    m_.setRaw8(bda::kCursorPos + uint32_t(page) * 2 + 1, row);
    // A hidden page only remembers its cursor; the CRTC has one cursor, which belongs to the
    // active page.
    if (page == m_.raw8(bda::kActivePage)) syncCrtcCursor();
}

void VideoAdapter::syncCrtcCursor() {
    const uint8_t page = m_.raw8(bda::kActivePage);
    const uint8_t col = m_.raw8(bda::kCursorPos + uint32_t(page) * 2);
    const uint8_t row = m_.raw8(bda::kCursorPos + uint32_t(page) * 2 + 1);
    // The BIOS data area counts the page start in bytes, the CRTC in cells. Page start 0x1000
    // becomes 0x800, and row 2, column 5 of 80 gives 0x8A5, split into 0x08 and 0xA5.
    const uint32_t start = m_.raw16(bda::kPageStart) / 2;
    const uint32_t pos = start + uint32_t(row) * uint32_t(cols()) + col;
    crtc_[0x0E] = uint8_t(pos >> 8);
    crtc_[0x0F] = uint8_t(pos);
    crtc_[0x0C] = uint8_t(start >> 8);
    crtc_[0x0D] = uint8_t(start);
    m_.touchVideo();
}

void VideoAdapter::scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right, uint8_t page) {
    const int rowCount = rows();
    const int colCount = cols();
    bottom = std::min(bottom, rowCount - 1);
    right = std::min(right, colCount - 1);
    // Also catches a window that lies wholly off the screen once its far edges are clamped.
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;  // 0: blank the window
    const uint16_t blank = uint16_t(0x20 | (attr << 8));
    auto move = [&](int dstRow, int srcRow) {
        for (int c = left; c <= right; ++c)
            m_.setRaw16(cellAddress(page, dstRow, c), m_.raw16(cellAddress(page, srcRow, c)));
    };
    auto fill = [&](int row) {
        for (int c = left; c <= right; ++c) m_.setRaw16(cellAddress(page, row, c), blank);
    };
    if (up) {
        // Going up copies from the top, going down from the bottom, so that each source row is
        // read before it is overwritten. Scrolling rows 0 to 24 up by 3 moves rows 3 to 24 and
        // blanks 22 to 24; when lines equals the height nothing moves and all is blanked.
        for (int r = top; r <= bottom - lines; ++r) move(r, r + lines);
        for (int r = std::max(top, bottom - lines + 1); r <= bottom; ++r) fill(r);
    } else {
        for (int r = bottom; r >= top + lines; --r) move(r, r - lines);
        for (int r = top; r <= std::min(bottom, top + lines - 1); ++r) fill(r);
    }
    m_.touchVideo();
}

// Writes one character at the page's stored cursor and moves it. Without useAttr the cell keeps
// the attribute it has.
void VideoAdapter::teletype(uint8_t ch, uint8_t page, uint8_t attr, bool useAttr) {
    if (page > 7) page = 0;
    int col = m_.raw8(bda::kCursorPos + uint32_t(page) * 2);
    int row = m_.raw8(bda::kCursorPos + uint32_t(page) * 2 + 1);
    const int colCount = cols();
    const int rowCount = rows();
    switch (ch) {
    case 7:
        return;  // the bell is the speaker's; the programs sound their own
    case 8:
        // Backspace only moves the cursor: it erases nothing and stops at column 0 instead of
        // going back a row.
        if (col > 0) --col;
        break;
    case 10:
        ++row;
        break;
    case 13:
        col = 0;
        break;
    default: {
        const uint32_t a = cellAddress(page, row, col);
        m_.setRaw8(a, ch);
        if (useAttr) m_.setRaw8(a + 1, attr);
        m_.touchVideo();
        // The wrap happens at once, not before the next character, so a character in the bottom
        // right corner scrolls the page.
        if (++col >= colCount) {
            col = 0;
            ++row;
        }
    }
    }
    if (row >= rowCount) {
        // The new bottom row takes the attribute of the bottom right cell, read before the scroll
        // moves it.
        const uint8_t fillAttr = m_.raw8(cellAddress(page, rowCount - 1, colCount - 1) + 1);
        scroll(true, 1, fillAttr, 0, 0, rowCount - 1, colCount - 1, page);
        row = rowCount - 1;
    }
    setCursorPos(page, uint8_t(row), uint8_t(col));
}

// AH selects the service and results go back through r; an unknown function leaves the registers
// as they were.
void VideoAdapter::int10(Regs& r) {
    // BH is a page only for some functions: 06h and 07h take it as the fill attribute, 10h as a
    // colour.
    const uint8_t page = r.bh();
    switch (r.ah()) {
    case 0x00:
        setMode(r.al(), true);
        break;
    case 0x01:
        setCursorShape(r.ch(), r.cl());
        break;
    case 0x02:
        setCursorPos(page, r.dh(), r.dl());
        break;
    case 0x03:
        if (page <= 7) {
            r.setDl(m_.raw8(bda::kCursorPos + uint32_t(page) * 2));
            r.setDh(m_.raw8(bda::kCursorPos + uint32_t(page) * 2 + 1));
        }
        r.setCl(m_.raw8(bda::kCursorShape));
        r.setCh(m_.raw8(bda::kCursorShape + 1));
        break;
    case 0x05:
        if (r.al() < profile_.textPages && textMode()) {
            m_.setRaw8(bda::kActivePage, r.al());
            m_.setRaw16(bda::kPageStart, uint16_t(r.al() * m_.raw16(bda::kPageSize)));
            syncCrtcCursor();
        }
        break;
    case 0x06:
    case 0x07:
        scroll(r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl(), m_.raw8(bda::kActivePage));
        break;
    case 0x08: {
        const uint8_t p = page <= 7 ? page : 0;
        const uint32_t a = cellAddress(p, m_.raw8(bda::kCursorPos + uint32_t(p) * 2 + 1),
                                       m_.raw8(bda::kCursorPos + uint32_t(p) * 2));
        // One word read fills both halves: the character in AL, the attribute in AH.
        r.ax = m_.raw16(a);
        break;
    }
    case 0x09:
    case 0x0A: {
        const uint8_t p = page <= 7 ? page : 0;
        int col = m_.raw8(bda::kCursorPos + uint32_t(p) * 2);
        int row = m_.raw8(bda::kCursorPos + uint32_t(p) * 2 + 1);
        const int total = cols() * rows();
        // Repeats the character CX times without moving the stored cursor, wrapping at the row end
        // and stopping at the page end. From row 24, column 78 of 80 by 25, a count of 5 writes
        // two cells.
        for (int i = 0; i < r.cx && row * cols() + col < total; ++i) {
            const uint32_t a = cellAddress(p, row, col);
            m_.setRaw8(a, r.al());
            if (r.ah() == 0x09) m_.setRaw8(a + 1, r.bl());
            if (++col >= cols()) {
                col = 0;
                ++row;
            }
        }
        m_.touchVideo();
        break;
    }
    case 0x0E:
        teletype(r.al(), m_.raw8(bda::kActivePage), 0, false);
        break;
    case 0x0F:
        r.setAl(mode());
        r.setAh(uint8_t(cols()));
        r.setBh(m_.raw8(bda::kActivePage));
        break;
    case 0x10:
        if (!profile_.egaBios) break;
        if (r.al() == 0x03) {
            blink_ = r.bl() != 0;
            m_.touchVideo();
        } else if (r.al() == 0x00 && r.bl() < 16) {
            palette_[r.bl()] = r.bh();
            m_.touchVideo();
        } else if (r.al() == 0x01) {
            // Entry 16, after the sixteen colours, is the border colour.
            palette_[16] = r.bh();
        }
        break;
    case 0x11:
        if (!profile_.egaBios) break;
        // The font calls change only the cell height and the rows that follow from it: 8 lines
        // give 43 rows on an EGA's 350 scan lines and 50 on a VGA's 400.
        switch (r.al()) {
        case 0x01:
        case 0x11:
            setRows(14);
            break;
        case 0x02:
        case 0x12:
            setRows(8);
            break;
        case 0x04:
        case 0x14:
            if (profile_.kind == AdapterKind::Vga) setRows(16);
            break;
        case 0x30:
            r.cx = uint16_t(charHeight_);
            r.setDl(uint8_t(rows() - 1));
            break;
        default:
            break;
        }
        m_.touchVideo();
        break;
    case 0x12:
        if (profile_.kind == AdapterKind::Vga && r.bl() == 0x30 && r.al() <= 2) {
            scanLines_ = r.al() == 0 ? 200 : (r.al() == 1 ? 350 : 400);  // for the next mode set
            // AL = 12h tells the caller that the function is supported.
            r.setAl(0x12);
            break;
        }
        // Programs use this call to detect an EGA: on older cards BL comes back unchanged as 10h.
        if (profile_.egaBios && r.bl() == 0x10) {
            r.setBh(profile_.monochrome ? 1 : 0);
            r.setBl(3);  // 256 KiB
            r.setCh(0);
            r.setCl(profile_.egaSwitches);
        }
        break;
    case 0x1A:
        // AL = 1Ah in the reply is how programs recognise a VGA BIOS; the other cards leave AL
        // alone.
        if (profile_.displayCombination && r.al() == 0x00) {
            r.setAl(0x1A);
            r.setBl(profile_.displayCode);
            r.setBh(0);
        }
        break;
    default:
        break;
    }
}

// The bits follow the number of reads, not the clock, so a loop waiting for either edge of a
// retrace ends after a limited number of reads. Reads 64 to 71 show the vertical retrace, 72 to
// 127 do not.
uint8_t VideoAdapter::statusRead(uint16_t port) {
    const uint64_t n = ++statusReads_;
    // Bit 0 follows the horizontal retrace, every second read; bit 3 the
    // vertical retrace, 8 of every 64 reads.
    uint8_t v = uint8_t((n & 1) | (((n & 63) < 8) ? 0x08 : 0));
    if (port == 0x3BA) {
        if (profile_.kind == AdapterKind::Hercules) {
            // A Hercules card's vertical sync in bit 7 (low during the retrace).
            if ((n & 63) >= 8) v = uint8_t(v | 0x80);
        } else {
            // Bit 7 stays high here, so a program that looks for it to change does not take this
            // card for a Hercules.
            v = uint8_t(v | 0xF0);
        }
    }
    return v;
}

uint8_t VideoAdapter::portIn(uint16_t port) {
    if (port == 0x3DA || port == 0x3BA) {
        // Reading the status port makes the next write to 3C0h an index again, whatever state the
        // pair was left in.
        if (port == 0x3DA) attrFlipFlop_ = 0;
        return statusRead(port);
    }
    if (port == crtcBase()) return crtcIndex_;
    if (port == crtcBase() + 1) return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
    if (port == 0x3C1 && attrIndex_ < palette_.size()) return palette_[attrIndex_];
    return 0xFF;
}

void VideoAdapter::portOut(uint16_t port, uint8_t value) {
    if (port == crtcBase()) {
        crtcIndex_ = value & 0x1F;
        return;
    }
    if (port == crtcBase() + 1) {
        // Goes to the register alone: a cursor moved this way shows in textView(), but function
        // 03h still reports the position in the BIOS data area.
        crtc_[crtcIndex_] = value;
        m_.touchVideo();
        return;
    }
    if ((port == 0x3D8 && !profile_.monochrome) || (port == 0x3B8 && profile_.monochrome)) {
        blink_ = (value & 0x20) != 0;
        m_.setRaw8(bda::kModeControl, value);
        m_.touchVideo();
        return;
    }
    if (port == 0x3C0) {
        // Port 3C0h takes index and value in turn. Only the low five bits select, so 0x26 selects
        // entry 6.
        if (attrFlipFlop_ == 0) {
            attrIndex_ = value & 0x1F;
        } else if (attrIndex_ < 16) {
            palette_[attrIndex_] = value;
        } else if (attrIndex_ == 0x10) {
            // Register 10h is the mode control, where bit 3 turns blinking on.
            blink_ = (value & 0x08) != 0;
        }
        attrFlipFlop_ ^= 1;
        m_.touchVideo();
    }
}

TextView VideoAdapter::textView() const {
    TextView v;
    v.adapter = profile_.kind;
    v.monochrome = profile_.monochrome;
    v.cols = cols();
    v.rows = rows();
    v.cellHeight = charHeight_;
    v.cellWidth = profile_.cellWidth;
    // Cells are twice as wide in 40 columns, so the picture keeps its width: 40 * 16 = 80 * 8.
    if (v.cols == 40) v.cellWidth *= 2;
    const uint32_t start = (uint32_t(crtc_[0x0C]) << 8) | crtc_[0x0D];
    v.pageLinear = textBase() + start * 2;
    v.blinkEnabled = blink_;
    const uint32_t pos = (uint32_t(crtc_[0x0E]) << 8) | crtc_[0x0F];
    // A cursor set before the displayed page would underflow, so it is shown at the top left.
    const uint32_t rel = pos >= start ? pos - start : 0;
    // The column count comes from memory that programs can write; the minimum of 1 prevents a
    // division by zero.
    v.cursorRow = int(rel / uint32_t(std::max(1, v.cols)));
    v.cursorCol = int(rel % uint32_t(std::max(1, v.cols)));
    uint8_t cs = crtc_[0x0A];
    uint8_t ce = crtc_[0x0B];
    // Bit 5 of the start line switches the cursor off; so does a start
    // below the cell.
    v.cursorVisible = (cs & 0x20) == 0;
    cs &= 0x1F;
    ce &= 0x1F;
    // The EGA and VGA BIOS scale a cursor given in 8-line terms.
    if (!profile_.monochrome && profile_.egaBios && v.cellHeight > 8 && cs <= 7 && ce <= 7) {
        const int h = v.cellHeight;
        if (ce == 7) ce = uint8_t(h - 1);
        else if (ce == 6) ce = uint8_t(h - 2);
        if (cs >= 6) cs = uint8_t(h - (8 - cs));
        else cs = uint8_t(cs * h / 8);
    }
    if (cs >= v.cellHeight) v.cursorVisible = false;
    v.cursorStart = cs;
    // The end is cut to the cell's last line, but an end above the start is passed on as it is.
    v.cursorEnd = std::min<int>(ce, v.cellHeight - 1);
    return v;
}

}  // namespace platform
