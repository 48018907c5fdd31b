/*
 * Emulates the display adapters from CGA to VGA at the level of BIOS calls, ports and video
 * memory. int10() and portOut() change the state; pixel() reads single dots, and textView() and
 * graphicsView() describe what is shown for a renderer. The mode, columns, page and cursor
 * positions live in the BIOS data area of the emulated memory, the chip registers in arrays here,
 * and the two must be kept in step. Text, CGA and Hercules pixels lie in machine memory, while
 * planar modes use planes_, reached through memRead() and memWrite() when the A0000h window is
 * mapped.
 */
#include "platform/devices/video.hpp"

#include <algorithm>

#include "platform/pc/bda.hpp"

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

// The palette registers and the overscan register as the BIOS loads them
// with every mode set: the 16 colours of the 350-line and VGA modes, the
// CGA colours in the 200-line planar modes, the intensities of the
// monochrome modes; the overscan black.
std::array<uint8_t, 17> biosPalette(uint8_t mode, bool monochrome) {
    // Entry 16 is the overscan; it stays 0 from this initialiser because the loops stop at 15.
    std::array<uint8_t, 17> p{};
    if (mode == 0x0D || mode == 0x0E) {
        // The bright half starts at 0x10: colour 9 becomes 0x11.
        for (int i = 0; i < 16; ++i) p[std::size_t(i)] = uint8_t(i < 8 ? i : 0x10 + (i - 8));
    } else if (mode == 0x0F) {
        p = {0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00};
    } else if (monochrome) {
        // Colour 0 stays dark, 1 to 7 share one level, 8 has its own and 9 to 15 share the
        // brightest.
        for (int i = 1; i < 16; ++i) p[std::size_t(i)] = uint8_t(i < 8 ? 0x08 : i == 8 ? 0x10 : 0x18);
    } else {
        // Colour 12 becomes 0x3C. Colour 6 breaks the run and is set by hand afterwards.
        for (int i = 0; i < 16; ++i) p[std::size_t(i)] = uint8_t(i < 8 ? i : i + 0x30);
        p[6] = 0x14;
    }
    return p;
}

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run. A kind that
// is not listed gets the EGA entry.
const AdapterProfile& adapterProfile(AdapterKind k) {
    for (const auto& p : kProfiles) {
        if (p.kind == k) return p;
    }
    return kProfiles[3];
}

// The name must match exactly, case included. On failure out keeps its old value.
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
    // Each plane has the full 64 KiB whatever the adapter, so an offset masked to 16 bits is in
    // range.
    for (auto& p : planes_) p.assign(0x10000, 0);
    for (int i = 0; i < 16; ++i) palette_[std::size_t(i)] = uint8_t(i < 8 ? i : i + 0x30);
    palette_[6] = 0x14;
}

void VideoAdapter::install() {
    // Monochrome cards answer at 3B0h to 3BFh and colour cards at 3D0h to 3DFh; those with an EGA
    // BIOS add 3C0h to 3CFh.
    if (profile_.monochrome) {
        m_.registerPorts(0x3B0, 0x3BF, this);
    } else {
        m_.registerPorts(0x3D0, 0x3DF, this);
    }
    if (profile_.egaBios) m_.registerPorts(0x3C0, 0x3CF, this);
    m_.setRaw16(bda::kCrtcBase, crtcBase());
    int10Hook_ = m_.hookVector(0x10, [this](Machine&, Regs& r) { int10(r); });
    // The first mode set fills in the BIOS data area and the registers that the other methods
    // read. It comes after the CRTC base, which setMode() does not write itself.
    setMode(profile_.monochrome ? 7 : 3, true);
}

// The BIOS data byte is the one record of the mode, so a program that writes it directly changes
// every answer derived from it.
uint8_t VideoAdapter::mode() const { return m_.raw8(bda::kVideoMode); }

bool VideoAdapter::textMode() const {
    // A Hercules card in graphics still has mode 7 in the BIOS byte, hence the second test.
    const uint8_t md = mode();
    return (md <= 3 || md == 7) && !herculesGraphics();
}

bool VideoAdapter::herculesGraphics() const {
    // Both registers must agree: the configuration port allows graphics and the mode port turns it
    // on.
    return profile_.kind == AdapterKind::Hercules && (herculesMode_ & 0x02) && (herculesConfig_ & 0x01);
}

bool VideoAdapter::hasMode(uint8_t md) const {
    const AdapterKind k = profile_.kind;
    // setMode() asks here before it enters a graphics mode, so a mode missing from this list is
    // ignored.
    switch (md) {
    case 0: case 1: case 2: case 3: return !profile_.monochrome;
    case 7: return profile_.monochrome;
    case 4: case 5: case 6: return k == AdapterKind::Cga || k == AdapterKind::Ega || k == AdapterKind::Vga;
    case 0x0D: case 0x0E: case 0x10: return k == AdapterKind::Ega || k == AdapterKind::Vga;
    case 0x0F: return k == AdapterKind::EgaMono || k == AdapterKind::Vga;
    case 0x11: case 0x12: return k == AdapterKind::Vga;
    default: return false;
    }
}

bool VideoAdapter::planar() const {
    const uint8_t md = mode();
    return md >= 0x0D && md <= 0x12;
}

uint32_t VideoAdapter::planarPageSize() const {
    // Each size is the next power of two above the visible bytes: 320 x 200 takes 8000 of 0x2000,
    // 640 x 200 takes 16000 of 0x4000, and 640 x 350 takes 28000 of 0x8000. The 480-line modes own
    // the whole plane.
    switch (mode()) {
    case 0x0D: return 0x2000;
    case 0x0E: return 0x4000;
    case 0x0F:
    case 0x10: return 0x8000;
    default: return 0x10000;
    }
}

int VideoAdapter::graphicsWidth() const {
    if (herculesGraphics()) return 720;
    switch (mode()) {
    case 4: case 5: case 0x0D: return 320;
    default: return 640;
    }
}

int VideoAdapter::graphicsHeight() const {
    if (herculesGraphics()) return 348;
    switch (mode()) {
    case 0x0F: case 0x10: return 350;
    case 0x11: case 0x12: return 480;
    default: return 200;
    }
}

int VideoAdapter::colourBits() const {
    if (herculesGraphics()) return 1;
    switch (mode()) {
    case 4: case 5: return 2;
    case 6: case 0x11: return 1;
    case 0x0F: return 2;  // video and intensity planes
    default: return 4;
    }
}

int VideoAdapter::pageCount() const {
    // Tested first because the BIOS mode byte would give one page. In the planar modes the count
    // is 0x10000 divided by planarPageSize().
    if (herculesGraphics()) return 2;
    switch (mode()) {
    case 0x0D: return 8;
    case 0x0E: return 4;
    case 0x0F: case 0x10: return 2;
    default: return 1;
    }
}

uint32_t VideoAdapter::pixelAddress(int x, int y, int& shift) const {
    // Hercules lines are spread over four 8 KiB banks by y & 3, 90 bytes a line. For x = 10, y =
    // 5: bank 1 at 0x2000, plus 1 * 90, plus 1 is offset 0x205B, and shift is 5.
    if (herculesGraphics()) {
        shift = 7 - (x & 7);
        return uint32_t(((y & 3) << 13) + (y >> 2) * 90 + (x >> 3));
    }
    if (mode() == 4 || mode() == 5) {
        shift = 6 - 2 * (x & 3);
        return uint32_t(((y & 1) << 13) + (y >> 1) * 80 + (x >> 2));
    }
    shift = 7 - (x & 7);
    return uint32_t(((y & 1) << 13) + (y >> 1) * 80 + (x >> 3));
}

int VideoAdapter::pixel(int page, int x, int y) const {
    // Text modes and points outside the picture or its pages read as 0, so callers need not clip.
    if (textMode() || x < 0 || y < 0 || x >= graphicsWidth() || y >= graphicsHeight()) return 0;
    if (page < 0 || page >= pageCount()) return 0;
    if (planar()) {
        const uint32_t off = uint32_t(page) * planarPageSize() + uint32_t(y * (graphicsWidth() / 8) + x / 8);
        if (off >= 0x10000) return 0;
        const int bit = 7 - (x & 7);
        int c = 0;
        // Plane p supplies bit p of the colour: a dot set in planes 0 and 2 reads as 5.
        for (int p = 0; p < 4; ++p) c |= ((planes_[std::size_t(p)][off] >> bit) & 1) << p;
        return c;
    }
    int shift = 0;
    // Of the modes that reach this line only Hercules has a second page, so page matters only
    // there.
    const uint32_t base = herculesGraphics() ? (page ? 0xB8000u : 0xB0000u) : 0xB8000u;
    const uint8_t b = m_.raw8(base + pixelAddress(x, y, shift));
    return colourBits() == 2 ? (b >> shift) & 3 : (b >> shift) & 1;
}

void VideoAdapter::setPixel(int page, int x, int y, int colour, bool xorMode) {
    // The same limits as in pixel(), so drawing past an edge does nothing and does not wrap to the
    // next line.
    if (textMode() || x < 0 || y < 0 || x >= graphicsWidth() || y >= graphicsHeight()) return;
    if (page < 0 || page >= pageCount()) return;
    m_.touchVideo();
    if (planar()) {
        const uint32_t off = uint32_t(page) * planarPageSize() + uint32_t(y * (graphicsWidth() / 8) + x / 8);
        if (off >= 0x10000) return;
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        for (int p = 0; p < 4; ++p) {
            uint8_t& b = planes_[std::size_t(p)][off];
            const bool on = (colour >> p) & 1;
            // A zero colour bit leaves its plane as it is. Drawing the same dot twice restores the
            // picture.
            if (xorMode) {
                if (on) b ^= bit;
            } else {
                b = on ? uint8_t(b | bit) : uint8_t(b & ~bit);
            }
        }
        return;
    }
    int shift = 0;
    const uint32_t base = herculesGraphics() ? (page ? 0xB8000u : 0xB0000u) : 0xB8000u;
    const uint32_t a = base + pixelAddress(x, y, shift);
    // The mask covers one pixel within its byte. With two bits and shift 4 it is 0x30, and colour
    // 2 becomes 0x20; the neighbours keep their bits.
    const uint8_t mask = uint8_t((colourBits() == 2 ? 3 : 1) << shift);
    const uint8_t val = uint8_t(((colour & (colourBits() == 2 ? 3 : 1)) << shift) & mask);
    const uint8_t b = m_.raw8(a);
    m_.setRaw8(a, xorMode ? uint8_t(b ^ val) : uint8_t((b & ~mask) | val));
}

void VideoAdapter::clearPage(int page, int colour) {
    if (textMode()) return;
    m_.touchVideo();
    if (planar()) {
        // Only the visible bytes are filled: 28000 of the 32768 in a 350-line page, so data kept
        // behind the picture survives.
        const uint32_t size = std::min<uint32_t>(planarPageSize(), uint32_t(graphicsWidth() / 8 * graphicsHeight()));
        const uint32_t start = uint32_t(page) * planarPageSize();
        for (int p = 0; p < 4; ++p) {
            const uint8_t fill = ((colour >> p) & 1) ? 0xFF : 0x00;
            for (uint32_t i = 0; i < size && start + i < 0x10000; ++i) planes_[std::size_t(p)][start + i] = fill;
        }
        return;
    }
    const uint32_t base = herculesGraphics() ? (page ? 0xB8000u : 0xB0000u) : 0xB8000u;
    const uint32_t bytes = herculesGraphics() ? 0x8000u : 0x4000u;
    uint8_t fill = 0;
    if (colour & 1) fill = 0xFF;
    // Multiplying by 0x55 repeats the two colour bits in all four pixels: colour 2 gives 0xAA.
    if (colourBits() == 2) fill = uint8_t((colour & 3) * 0x55);
    for (uint32_t i = 0; i < bytes; ++i) m_.setRaw8(base + i, fill);
}

bool VideoAdapter::copyPage(int from, int to) {
    if (textMode()) return false;
    if (from < 0 || to < 0 || from >= pageCount() || to >= pageCount()) return false;
    // A page copied to itself counts as success and is not reported as a change.
    if (from == to) return true;
    m_.touchVideo();
    if (planar()) {
        const uint32_t size = planarPageSize();
        for (auto& plane : planes_) {
            const uint32_t src = uint32_t(from) * size, dst = uint32_t(to) * size;
            // The count is limited so that neither range runs past the 64 KiB plane. Two different
            // pages of equal size do not overlap.
            std::copy_n(plane.begin() + src, std::min(size, 0x10000 - std::max(src, dst)), plane.begin() + dst);
        }
        return true;
    }
    // Hercules: the pages at B000h and B800h, 32 KiB each.
    const uint32_t src = from ? 0xB8000u : 0xB0000u, dst = to ? 0xB8000u : 0xB0000u;
    // Only Hercules gets this far: every other mode outside the planar ones has a single page, so
    // from and to were equal above.
    for (uint32_t i = 0; i < 0x8000; ++i) m_.setRaw8(dst + i, m_.raw8(src + i));
    return true;
}

uint8_t VideoAdapter::memRead(uint32_t linear) {
    const uint32_t off = (linear - 0xA0000) & 0xFFFF;
    // Each read loads all four latches, whatever the read mode. memWrite() depends on them, so a
    // program reads a byte before it writes it with a bit mask.
    for (std::size_t p = 0; p < 4; ++p) latch_[p] = planes_[p][off];
    if (graphicsCtl_[5] & 0x08) {  // read mode 1: colour compare
        uint8_t result = 0;
        for (int bit = 0; bit < 8; ++bit) {
            bool match = true;
            for (int p = 0; p < 4; ++p) {
                // A plane whose bit in register 7 is 0 is left out of the comparison. If all four
                // are left out, every pixel matches and the result is 0xFF.
                if (!((graphicsCtl_[7] >> p) & 1)) continue;
                const bool v = (latch_[std::size_t(p)] >> bit) & 1;
                if (v != bool((graphicsCtl_[2] >> p) & 1)) match = false;
            }
            if (match) result = uint8_t(result | (1 << bit));
        }
        return result;
    }
    // Read mode 0 returns the one plane chosen by register 4; the other three are only latched.
    return latch_[graphicsCtl_[4] & 3];
}

void VideoAdapter::memWrite(uint32_t linear, uint8_t v) {
    const uint32_t off = (linear - 0xA0000) & 0xFFFF;
    const uint8_t mapMask = sequencer_[2];
    const int writeMode = graphicsCtl_[5] & 3;
    const uint8_t bitMask = graphicsCtl_[8];
    const int rotate = graphicsCtl_[3] & 7;
    const int function = (graphicsCtl_[3] >> 3) & 3;
    // Rotates right. With a count of 3, 0x01 becomes 0x20; with 0, the & 7 makes both shifts zero
    // and v stays as it is.
    const uint8_t rotated = uint8_t((v >> rotate) | (v << ((8 - rotate) & 7)));
    for (int p = 0; p < 4; ++p) {
        // Planes off in the map mask keep their byte, in every write mode.
        if (!((mapMask >> p) & 1)) continue;
        uint8_t& dst = planes_[std::size_t(p)][off];
        // Write mode 1 stores the latches as they are, without bit mask or logic function, so one
        // read and one write copy eight pixels in all planes.
        if (writeMode == 1) {
            dst = latch_[std::size_t(p)];
            continue;
        }
        uint8_t data = rotated;
        if (writeMode == 2) {
            // Write mode 2 takes the CPU byte as a colour: bit p fills the whole byte for plane p.
            data = ((v >> p) & 1) ? 0xFF : 0x00;
        } else if ((graphicsCtl_[1] >> p) & 1) {
            data = ((graphicsCtl_[0] >> p) & 1) ? 0xFF : 0x00;  // set/reset
        }
        const uint8_t l = latch_[std::size_t(p)];
        switch (function) {
        case 1: data = uint8_t(data & l); break;
        case 2: data = uint8_t(data | l); break;
        case 3: data = uint8_t(data ^ l); break;
        default: break;
        }
        // Bits outside the mask come from the latch, not from the byte in memory. With mask 0x80,
        // data 0xFF and latch 0x01 the result is 0x81.
        dst = uint8_t((data & bitMask) | (l & ~bitMask));
    }
}

void VideoAdapter::setGraphicsMode(uint8_t md, bool clear) {
    // Written first because mode() reads it back. The caller has checked hasMode() for this
    // adapter.
    m_.setRaw8(bda::kVideoMode, md);
    const bool forty = md == 4 || md == 5 || md == 0x0D;
    m_.setRaw16(bda::kColumns, uint16_t(forty ? 40 : 80));
    m_.setRaw16(bda::kPageStart, 0);
    m_.setRaw8(bda::kActivePage, 0);
    // The BIOS data area has one cursor word for each of eight pages, and all go home.
    for (int p = 0; p < 8; ++p) m_.setRaw16(bda::kCursorPos + uint32_t(p) * 2, 0);
    uint16_t pageSize = 0x4000;
    int cell = 8;
    int rowsMinusOne = 24;
    switch (md) {
    case 0x0D: pageSize = 0x2000; break;
    case 0x0F:
    case 0x10: pageSize = 0x8000; cell = 14; break;
    case 0x11:
    case 0x12: pageSize = 0xA000; cell = 16; rowsMinusOne = 29; break;
    default: break;
    }
    m_.setRaw16(bda::kPageSize, pageSize);
    m_.setRaw8(bda::kRowsMinusOne, uint8_t(rowsMinusOne));
    m_.setRaw16(bda::kCharHeight, uint16_t(cell));
    charHeight_ = cell;
    crtc_[0x0C] = crtc_[0x0D] = 0;
    cgaColourSelect_ = md == 6 ? 0x0F : 0x30;
    // All planes open, no rotation, function or set/reset, and a full bit mask: after a mode set a
    // plain write stores the byte unchanged, whatever the last program left behind.
    sequencer_[2] = 0x0F;
    graphicsCtl_ = {0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
    palette_ = biosPalette(md, profile_.monochrome);
    const bool isPlanar = md >= 0x0D && md <= 0x12;
    // Planar modes send CPU accesses at A0000h to memRead() and memWrite(); other modes take the
    // window away again.
    m_.mapWindow(0xA0000, 0xAFFFF, isPlanar ? this : nullptr);
    planarMapped_ = isPlanar;
    if (clear) {
        for (auto& p : planes_) std::fill(p.begin(), p.end(), uint8_t(0));
        // The CGA modes show 16 KiB at B8000h, which is separate from planes_.
        if (!isPlanar)
            for (uint32_t a = 0; a < 0x4000; ++a) m_.setRaw8(0xB8000 + a, 0);
    }
    m_.touchVideo();
}

GraphicsView VideoAdapter::graphicsView() const {
    GraphicsView g;
    // A text mode returns the view with its default values; textView() describes those modes.
    if (textMode()) return g;
    g.width = graphicsWidth();
    g.height = graphicsHeight();
    if (herculesGraphics()) {
        g.layout = GraphicsLayout::Hercules;
        // The second page is shown only if the configuration port allows it and bit 7 of the mode
        // port selects it. The page in the BIOS data area plays no part.
        g.base = (herculesMode_ & 0x80) && (herculesConfig_ & 0x02) ? 0xB8000 : 0xB0000;
        return g;
    }
    const uint8_t md = mode();
    if (md == 4 || md == 5) {
        g.layout = GraphicsLayout::Cga4;
        g.base = 0xB8000;
    } else if (md == 6) {
        g.layout = GraphicsLayout::Cga2;
        g.base = 0xB8000;
    } else {
        g.layout = GraphicsLayout::Planar;
        // In planar modes the CRTC start is a byte offset within each plane: 0x80 and 0x00 give
        // 0x8000.
        g.planeOffset = (uint32_t(crtc_[0x0C]) << 8) | crtc_[0x0D];
        g.twoHundredLines = md == 0x0D || md == 0x0E;
        g.monochrome = md == 0x0F;
    }
    g.colourSelect = cgaColourSelect_;
    return g;
}

int VideoAdapter::cols() const { return m_.raw16(bda::kColumns); }

int VideoAdapter::rows() const {
    // The cards without an EGA BIOS have a fixed 25 lines.
    if (!profile_.egaBios) return 25;
    return m_.raw8(bda::kRowsMinusOne) + 1;
}

uint32_t VideoAdapter::cellAddress(uint8_t page, int row, int col) const {
    // A cell is a character byte followed by its attribute. With 80 columns and a page size of
    // 0x1000, page 1, row 2, column 3 is at 0x1000 + 163 * 2 = 0x1146 from the text base.
    const uint32_t pageSize = m_.raw16(bda::kPageSize);
    return textBase() + page * pageSize + uint32_t(row * cols() + col) * 2;
}

void VideoAdapter::setRows(int charHeight) {
    charHeight_ = charHeight;
    // Needs scanLines_ to be set already. 350 lines of 8-line cells give 43 whole rows, and the 6
    // lines left over are not used.
    const int rowCount = std::max(1, scanLines_ / charHeight);
    const int columns = cols();
    uint32_t pageSize = uint32_t(rowCount * columns * 2);
    // Rounds up to a multiple of 256 bytes: 43 rows of 80 columns take 0x1AE0 bytes and the page
    // size becomes 0x1B00.
    pageSize = (pageSize + 0xFF) & ~0xFFu;
    if (profile_.kind == AdapterKind::Cga && columns == 80) pageSize = 0x1000;
    if (!profile_.monochrome && profile_.kind != AdapterKind::Cga && rowCount == 25 && columns == 80)
        pageSize = 0x1000;
    m_.setRaw16(bda::kPageSize, uint16_t(pageSize));
    m_.setRaw8(bda::kRowsMinusOne, uint8_t(rowCount - 1));
    m_.setRaw16(bda::kCharHeight, uint16_t(charHeight));
}

void VideoAdapter::setMode(uint8_t modeByte, bool clear) {
    const uint8_t md = modeByte & 0x7F;
    // Bit 7 of the mode number asks for the memory to be kept; it is not part of the mode itself.
    const bool keep = (modeByte & 0x80) != 0 || !clear;
    int columns = 0;
    if (profile_.monochrome) {
        // Text ends in the code below, while a graphics mode is handed on. A mode the adapter
        // lacks returns with nothing changed.
        if (md != 7) {
            if (hasMode(md)) setGraphicsMode(md, !keep);  // EGA mode 0Fh
            return;
        }
        columns = 80;
        // Bit 1 is clear in 0x29, so herculesGraphics() turns false even if the configuration port
        // still allows graphics.
        herculesMode_ = 0x29;  // the BIOS sets the card back to text
    } else {
        if (md > 3) {
            if (hasMode(md)) setGraphicsMode(md, !keep);
            return;
        }
        columns = md < 2 ? 40 : 80;
    }
    // Takes the planar window away in case the last mode was a graphics one.
    m_.mapWindow(0xA0000, 0xAFFFF, nullptr);
    planarMapped_ = false;
    m_.setRaw8(bda::kVideoMode, md);
    m_.setRaw16(bda::kColumns, uint16_t(columns));
    m_.setRaw16(bda::kPageStart, 0);
    m_.setRaw8(bda::kActivePage, 0);
    for (int p = 0; p < 8; ++p) m_.setRaw16(bda::kCursorPos + uint32_t(p) * 2, 0);
    m_.setRaw8(bda::kModeControl, profile_.monochrome ? 0x29 : (columns == 80 ? 0x29 : 0x28));
    // Zero means that no line count has been chosen yet. One chosen through function 12h stays in
    // force for later mode sets.
    if (scanLines_ == 0) scanLines_ = profile_.scanLines;
    // On a VGA, 350 lines give 14-line cells, 200 give 8 and 400 the profile's 16. Except for 200
    // lines on a VGA with its 8-line cell, 350 / 14 and 400 / 16 give the usual 25 rows, as 200 /
    // 8 does.
    setRows(scanLines_ == 350 && profile_.kind == AdapterKind::Vga ? 14 : (scanLines_ == 200 ? 8 : profile_.cellHeight));
    m_.setRaw8(bda::kEgaMisc, profile_.egaBios ? 0x60 : 0);
    m_.setRaw8(bda::kEgaSwitches, profile_.egaSwitches);
    blink_ = true;
    // A text mode too gets the default palette: a background colour that
    // a graphics mode left in register 0 does not stay.
    palette_ = biosPalette(md, profile_.monochrome);
    crtc_[0x0C] = crtc_[0x0D] = 0;
    // The BIOS default cursor: two lines at the bottom of the cell
    // (given in 8-line terms on colour cards, which the EGA BIOS scales).
    if (profile_.monochrome) {
        setCursorShape(0x0B, 0x0C);
    } else {
        setCursorShape(0x06, 0x07);
    }
    // Derives the CRTC cursor and start from the BIOS data, so page, columns and positions must be
    // written before it.
    syncCrtcCursor();
    if (!keep) {
        const uint32_t bytes = profile_.monochrome ? (profile_.kind == AdapterKind::Mda ? 0x1000u : 0x8000u) : 0x8000u;
        // Each word is a space (0x20) with attribute 7 in the high byte.
        for (uint32_t a = 0; a < bytes; a += 2) m_.setRaw16(textBase() + a, 0x0720);
        m_.touchVideo();
    }
}

void VideoAdapter::setCursorShape(uint8_t start, uint8_t end) {
    // The BIOS keeps the shape as a word with the end line in the low byte and the start line in
    // the high one.
    m_.setRaw8(bda::kCursorShape, end);
    m_.setRaw8(bda::kCursorShape + 1, start);
    crtc_[0x0A] = start;
    crtc_[0x0B] = end;
    m_.touchVideo();
}

void VideoAdapter::setCursorPos(uint8_t page, uint8_t row, uint8_t col) {
    // The BIOS data area has eight cursor slots; a higher page would write past them.
    if (page > 7) return;
    m_.setRaw8(bda::kCursorPos + uint32_t(page) * 2, col);
    m_.setRaw8(bda::kCursorPos + uint32_t(page) * 2 + 1, row);
    // Each page remembers its own cursor, but the hardware shows one, so a move on a hidden page
    // leaves the CRTC alone.
    if (page == m_.raw8(bda::kActivePage)) syncCrtcCursor();
}

void VideoAdapter::syncCrtcCursor() {
    const uint8_t page = m_.raw8(bda::kActivePage);
    const uint8_t col = m_.raw8(bda::kCursorPos + uint32_t(page) * 2);
    const uint8_t row = m_.raw8(bda::kCursorPos + uint32_t(page) * 2 + 1);
    // The page start is kept in bytes, while the CRTC counts cells in text modes. A start of
    // 0x1000 becomes 0x800; with 80 columns, row 2, column 3 is cell 0x8A3, split into 0x08 and
    // 0xA3.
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
    // The lower right corner is clipped to the screen. A window that is then empty or turned
    // around is ignored.
    bottom = std::min(bottom, rowCount - 1);
    right = std::min(right, colCount - 1);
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
        // Rows move in the direction that reads each source before it is overwritten: from the top
        // when scrolling up, from the bottom when scrolling down. For rows 0 to 24 and one line
        // up, rows 0 to 23 are moved and row 24 is blanked.
        for (int r = top; r <= bottom - lines; ++r) move(r, r + lines);
        for (int r = std::max(top, bottom - lines + 1); r <= bottom; ++r) fill(r);
    } else {
        for (int r = bottom; r >= top + lines; --r) move(r, r - lines);
        for (int r = top; r <= std::min(bottom, top + lines - 1); ++r) fill(r);
    }
    m_.touchVideo();
}

void VideoAdapter::teletype(uint8_t ch, uint8_t page, uint8_t attr, bool useAttr) {
    if (page > 7) page = 0;
    // The position comes from the page's BIOS slot and goes back there at the end, so successive
    // calls continue where the last one stopped.
    int col = m_.raw8(bda::kCursorPos + uint32_t(page) * 2);
    int row = m_.raw8(bda::kCursorPos + uint32_t(page) * 2 + 1);
    const int colCount = cols();
    const int rowCount = rows();
    switch (ch) {
    case 7:
        return;  // the bell is the speaker's; the programs sound their own
    case 8:
        // Backspace only moves the cursor: it erases nothing and stops at column 0.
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
        // Without useAttr the cell keeps its colours and only the character changes.
        if (useAttr) m_.setRaw8(a + 1, attr);
        m_.touchVideo();
        if (++col >= colCount) {
            col = 0;
            ++row;
        }
    }
    }
    if (row >= rowCount) {
        // The new line takes the attribute of the bottom right cell, read before the scroll moves
        // it.
        const uint8_t fillAttr = m_.raw8(cellAddress(page, rowCount - 1, colCount - 1) + 1);
        scroll(true, 1, fillAttr, 0, 0, rowCount - 1, colCount - 1, page);
        row = rowCount - 1;
    }
    setCursorPos(page, uint8_t(row), uint8_t(col));
}

void VideoAdapter::int10(Regs& r) {
    // BH is the page in most cursor and text functions; a few, such as 06h and 0Bh, give it
    // another meaning and read it again.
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
        // The cursor shape is shared by all pages, so it is returned even if the page number is
        // out of range.
        r.setCl(m_.raw8(bda::kCursorShape));
        r.setCh(m_.raw8(bda::kCursorShape + 1));
        break;
    case 0x05:
        // A page beyond the mode's count changes nothing. Graphics starts go to the CRTC in bytes,
        // unlike text starts, which syncCrtcCursor() halves.
        if (!textMode() && !herculesGraphics() && r.al() < pageCount()) {
            m_.setRaw8(bda::kActivePage, r.al());
            const uint32_t start = planar() ? r.al() * planarPageSize() : 0;
            m_.setRaw16(bda::kPageStart, uint16_t(start));
            crtc_[0x0C] = uint8_t(start >> 8);
            crtc_[0x0D] = uint8_t(start);
            m_.touchVideo();
        } else if (r.al() < profile_.textPages && textMode()) {
            m_.setRaw8(bda::kActivePage, r.al());
            // The active page and its start must both be stored before syncCrtcCursor(), which
            // reads them to place the cursor.
            m_.setRaw16(bda::kPageStart, uint16_t(r.al() * m_.raw16(bda::kPageSize)));
            syncCrtcCursor();
        }
        break;
    case 0x06:
    case 0x07:
        // AL = 0 blanks the whole window. The page is always the active one, as BH holds the
        // attribute here.
        scroll(r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl(), m_.raw8(bda::kActivePage));
        break;
    case 0x08: {
        const uint8_t p = page <= 7 ? page : 0;
        const uint32_t a = cellAddress(p, m_.raw8(bda::kCursorPos + uint32_t(p) * 2 + 1),
                                       m_.raw8(bda::kCursorPos + uint32_t(p) * 2));
        r.ax = m_.raw16(a);
        break;
    }
    case 0x09:
    case 0x0A: {
        const uint8_t p = page <= 7 ? page : 0;
        int col = m_.raw8(bda::kCursorPos + uint32_t(p) * 2);
        int row = m_.raw8(bda::kCursorPos + uint32_t(p) * 2 + 1);
        const int total = cols() * rows();
        // The run wraps from line to line and ends at the last cell of the page without scrolling.
        // The stored cursor does not move, and function 0Ah leaves the attributes alone.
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
    case 0x0B:
        // BH = 0 replaces the low four bits of the colour select; any other BH puts bit 0 of BL
        // into bit 5. The remaining bits are kept.
        if (r.bh() == 0) {
            cgaColourSelect_ = uint8_t((cgaColourSelect_ & 0xF0) | (r.bl() & 0x0F));
        } else {
            cgaColourSelect_ = uint8_t((cgaColourSelect_ & ~0x20) | ((r.bl() & 1) << 5));
        }
        m_.touchVideo();
        break;
    case 0x0C:
        // Bit 7 of AL asks for XOR. The coordinates are taken as signed, so 0xFFFF becomes -1 and
        // setPixel() drops it.
        setPixel(r.bh(), int16_t(r.cx), int16_t(r.dx), r.al() & 0x7F, (r.al() & 0x80) != 0);
        break;
    case 0x0D:
        r.setAl(uint8_t(pixel(r.bh(), int16_t(r.cx), int16_t(r.dx))));
        break;
    case 0x0E:
        // Writes to the active page whatever BH says, and keeps the attributes already on the
        // screen.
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
            palette_[16] = r.bh();
        }
        break;
    case 0x11:
        if (!profile_.egaBios) break;
        switch (r.al()) {
        case 0x01:
        case 0x11:
            // The row count follows from the current scan lines: the 8-line font gives 43 rows on
            // 350 lines and 50 on 400.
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
        case 0x22:
        case 0x23:
        case 0x24: {
            // Graphics fonts: 8 x 14, 8 x 8, 8 x 16; BL gives the rows.
            if (textMode()) break;
            const int cell = r.al() == 0x22 ? 14 : (r.al() == 0x23 ? 8 : 16);
            int rowCount = graphicsHeight() / cell;
            if (r.bl() == 1) rowCount = 14;
            if (r.bl() == 2) rowCount = 25;
            if (r.bl() == 3) rowCount = 43;
            if (r.bl() == 0) rowCount = r.dl() + 1;
            // Only the BIOS records of cell height and rows change; the pixels on the screen stay.
            charHeight_ = cell;
            m_.setRaw16(bda::kCharHeight, uint16_t(cell));
            m_.setRaw8(bda::kRowsMinusOne, uint8_t(rowCount - 1));
            break;
        }
        case 0x30:
            r.cx = uint16_t(charHeight_);
            r.setDl(uint8_t(m_.raw8(bda::kRowsMinusOne)));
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
        if (profile_.egaBios && r.bl() == 0x10) {
            r.setBh(profile_.monochrome ? 1 : 0);
            r.setBl(3);  // 256 KiB
            r.setCh(0);
            r.setCl(profile_.egaSwitches);
        }
        break;
    case 0x1A:
        // Adapters without this function leave AL as it was, and programs use that to tell them
        // from a VGA.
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

uint8_t VideoAdapter::statusRead(uint16_t port) {
    // The retrace bits advance with each read and not with the clock, so a loop that waits for
    // either edge ends after a bounded number of reads. Read 1 gives 0x09, read 9 gives 0x01 and
    // read 64 gives 0x08.
    const uint64_t n = ++statusReads_;
    // Bit 0 follows the horizontal retrace, every second read; bit 3 the
    // vertical retrace, 8 of every 64 reads.
    uint8_t v = uint8_t((n & 1) | (((n & 63) < 8) ? 0x08 : 0));
    if (port == 0x3BA) {
        if (profile_.kind == AdapterKind::Hercules) {
            // A Hercules card's vertical sync in bit 7 (low during the retrace).
            if ((n & 63) >= 8) v = uint8_t(v | 0x80);
        } else {
            // Bit 7 stays high here. Programs recognise a Hercules card by seeing that bit change.
            v = uint8_t(v | 0xF0);
        }
    }
    return v;
}

uint8_t VideoAdapter::portIn(uint16_t port) {
    if (port == 0x3DA || port == 0x3BA) {
        // Reading 3DAh makes the next write to 3C0h an index again.
        if (port == 0x3DA) attrFlipFlop_ = 0;
        return statusRead(port);
    }
    if (port == crtcBase()) return crtcIndex_;
    // An index without a register behind it reads as 0xFF, as do ports that nothing here answers.
    if (port == crtcBase() + 1) return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
    if (port == 0x3C1 && attrIndex_ < palette_.size()) return palette_[attrIndex_];
    if (port == 0x3C4) return seqIndex_;
    if (port == 0x3C5) return seqIndex_ < sequencer_.size() ? sequencer_[seqIndex_] : 0xFF;
    if (port == 0x3CE) return gcIndex_;
    if (port == 0x3CF) return gcIndex_ < graphicsCtl_.size() ? graphicsCtl_[gcIndex_] : 0xFF;
    return 0xFF;
}

void VideoAdapter::portOut(uint16_t port, uint8_t value) {
    if (port == crtcBase()) {
        crtcIndex_ = value & 0x1F;
        return;
    }
    if (port == crtcBase() + 1) {
        // Takes effect in the next textView() or graphicsView(), which read the start and cursor
        // from these registers.
        crtc_[crtcIndex_] = value;
        m_.touchVideo();
        return;
    }
    // The mode port belongs to one card family at each address. Bit 5 switches blinking, and the
    // BIOS copy is kept equal to the port.
    if ((port == 0x3D8 && !profile_.monochrome) || (port == 0x3B8 && profile_.monochrome)) {
        blink_ = (value & 0x20) != 0;
        m_.setRaw8(bda::kModeControl, value);
        if (port == 0x3B8) herculesMode_ = value;
        m_.touchVideo();
        return;
    }
    if (port == 0x3BF && profile_.kind == AdapterKind::Hercules) {
        herculesConfig_ = value & 0x03;
        m_.touchVideo();
        return;
    }
    if (port == 0x3D9 && !profile_.monochrome) {
        cgaColourSelect_ = value;
        m_.touchVideo();
        return;
    }
    if (port == 0x3C4) {
        seqIndex_ = value & 0x07;
        return;
    }
    if (port == 0x3C5) {
        sequencer_[seqIndex_] = value;
        return;
    }
    if (port == 0x3CE) {
        gcIndex_ = value & 0x0F;
        return;
    }
    if (port == 0x3CF) {
        // Values for an index past the last register are dropped.
        if (gcIndex_ < graphicsCtl_.size()) graphicsCtl_[gcIndex_] = value;
        return;
    }
    if (port == 0x3C0) {
        // One port takes index and data in turn, and the flip-flop tells which is due: writing
        // 0x06 and then 0x14 loads palette register 6. Index 0x10 is the mode register, whose bit
        // 3 switches blinking.
        if (attrFlipFlop_ == 0) {
            attrIndex_ = value & 0x1F;
        } else if (attrIndex_ < 16) {
            palette_[attrIndex_] = value;
        } else if (attrIndex_ == 0x10) {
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
    // With 40 columns each dot is doubled, so the picture keeps its width.
    if (v.cols == 40) v.cellWidth *= 2;
    // Start and cursor come from the CRTC registers and not from the BIOS data, so programs that
    // set the chip directly are shown correctly too. The start counts cells, hence the factor 2.
    const uint32_t start = (uint32_t(crtc_[0x0C]) << 8) | crtc_[0x0D];
    v.pageLinear = textBase() + start * 2;
    v.blinkEnabled = blink_;
    const uint32_t pos = (uint32_t(crtc_[0x0E]) << 8) | crtc_[0x0F];
    // A cursor before the page start is placed at cell 0, since the unsigned difference would
    // wrap.
    const uint32_t rel = pos >= start ? pos - start : 0;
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
        // For a 14-line cell the default cursor 6 to 7 becomes 12 to 13, the bottom two lines. A
        // start of 4 scales to 4 * 14 / 8 = 7.
        const int h = v.cellHeight;
        if (ce == 7) ce = uint8_t(h - 1);
        else if (ce == 6) ce = uint8_t(h - 2);
        if (cs >= 6) cs = uint8_t(h - (8 - cs));
        else cs = uint8_t(cs * h / 8);
    }
    // Compared after scaling, so a start line that the BIOS would move into the cell does not hide
    // the cursor.
    if (cs >= v.cellHeight) v.cursorVisible = false;
    v.cursorStart = cs;
    v.cursorEnd = std::min<int>(ce, v.cellHeight - 1);
    return v;
}

}  // namespace platform
