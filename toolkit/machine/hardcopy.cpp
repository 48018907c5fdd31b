#include "toolkit/machine/hardcopy.hpp"

#include <array>
#include <string>

#include "platform/pc/machine.hpp"

namespace toolkit::machine {

namespace {

using platform::Regs;

// How one output byte (8 pixels, bit 7 the leftmost, 1 = black) is taken
// from screen memory.
enum class PixelFetch {
    TwoBits,  // CGA 320 x 200: two screen bytes, colours through the pattern
    OneBit,   // CGA 640 x 200 and Hercules: the screen byte as it is
    Planes,   // EGA and VGA: the four planes through the pattern, ORed
};

// One record per video mode that has a page to print.
struct HardcopyMode {
    PixelFetch fetch;
    uint16_t segment;
    int lines;              // scan lines of the page
    int screenBytesPerLine;  // bytes of one scan line in screen memory
    int bytesPerLine;       // output bytes of one scan line
    int banks;              // interleaved banks, kBankDistance apart
    uint16_t endOffset;     // offset just past the last scan line's bytes
    int epsonColumns;       // bytes of one EPSON printer line
    int byteRepeat;         // each fetched byte goes to the EPSON printer this often
};

constexpr uint16_t kBankDistance = 0x2000;

constexpr HardcopyMode kCga320{PixelFetch::TwoBits, 0xB800, 200, 80, 40, 2, 0x3F40, 200, 1};
constexpr HardcopyMode kCga640{PixelFetch::OneBit, 0xB800, 200, 80, 80, 2, 0x3F40, 400, 2};
// 350 scan lines in four banks: banks 0 and 1 hold 88 of them, banks 2 and
// 3 hold 87; the last line (349) ends at 3EF0h in bank 1. The card shows
// 348 lines, so lines 348 and 349 are bytes the card holds but does not
// show. Every read stays below 7E96h, inside the card's 32 KiB page.
constexpr HardcopyMode kHercules{PixelFetch::OneBit, 0xB000, 350, 90, 90, 4, 0x3EF0, 350, 1};
constexpr HardcopyMode kEga320x200{PixelFetch::Planes, 0xA000, 200, 40, 40, 1, 40 * 200, 200, 1};
constexpr HardcopyMode kEga640x200{PixelFetch::Planes, 0xA000, 200, 80, 80, 1, 80 * 200, 200, 1};
constexpr HardcopyMode kEga640x350{PixelFetch::Planes, 0xA000, 350, 80, 80, 1, 80 * 350, 350, 1};
constexpr HardcopyMode kVga640x480{PixelFetch::Planes, 0xA000, 480, 80, 80, 1, 80 * 480, 480, 1};

// Dither patterns: four rows of one byte per colour bit (per plane).
using PatternTable = std::array<std::array<uint8_t, 4>, 4>;

constexpr PatternTable kBlackPattern{{
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF},
}};

constexpr PatternTable kGreyPattern{{
    {0x01, 0x54, 0xEE, 0x00},
    {0x10, 0x2A, 0xDD, 0x00},
    {0x04, 0x15, 0xBB, 0x40},
    {0x40, 0x8A, 0x77, 0x00},
}};

// Scan lines 0, 1, 2, 3 use pattern rows 3, 2, 1, 0, and so on down the
// page, in both print forms: the dither belongs to the place on the page.
const std::array<uint8_t, 4>& PatternRow(const PatternTable& table, int line) {
    return table[std::size_t(3 - (line & 3))];
}

constexpr uint16_t kCrtcMono = 0x3B4;
constexpr uint16_t kMonoStatus = 0x3BA;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kGraphicsData = 0x3CF;
constexpr uint8_t kReadMapSelect = 4;
constexpr uint16_t kBdaSegment = 0x0040;
constexpr uint16_t kModeControlByte = 0x0065;  // last value written to the mode control port

// A CRT controller answers at 3B4h when its cursor register (0Fh) keeps
// what was written to it.
bool MonoCrtcPresent(platform::Machine& pc) {
    pc.out(kCrtcMono, 0x0F);
    const uint8_t saved = pc.in(kCrtcMono + 1);
    const uint8_t probe = uint8_t(saved ^ 0x5A);
    pc.out(kCrtcMono + 1, probe);
    const uint8_t back = pc.in(kCrtcMono + 1);
    pc.out(kCrtcMono + 1, saved);
    return back == probe;
}

// Only a Hercules card changes bit 7 of its status port (vertical sync).
bool HerculesSignal(platform::Machine& pc) {
    const uint8_t first = uint8_t(pc.in(kMonoStatus) & 0x80);
    for (int i = 0; i < 32768; ++i)
        if (uint8_t(pc.in(kMonoStatus) & 0x80) != first) return true;
    return false;
}

// BIOS mode 7 with a Hercules card in graphics: the card's graphics page.
// A Hercules card still showing text (graphics bit of the mode control
// byte clear) has no page to print.
bool HerculesGraphicsPage(platform::Machine& pc) {
    if (!MonoCrtcPresent(pc) || !HerculesSignal(pc)) return false;
    return (pc.peek8(kBdaSegment, kModeControlByte) & 0x02) != 0;
}

// The record of the current video mode, or nullptr when it has no page.
const HardcopyMode* PickMode(platform::Machine& pc) {
    Regs r;
    r.ax = 0x0F00;
    pc.interrupt(0x10, r);
    switch (r.al() & 0x7F) {
    case 0x04:
    case 0x05: return &kCga320;
    case 0x06: return &kCga640;
    case 0x07: return HerculesGraphicsPage(pc) ? &kHercules : nullptr;
    case 0x0D: return &kEga320x200;
    case 0x0E: return &kEga640x200;
    case 0x0F:
    case 0x10: return &kEga640x350;
    case 0x11:
    case 0x12: return &kVga640x480;
    default: return nullptr;
    }
}

// Offset of a scan line's first byte: the banks take the lines in turn.
uint16_t LineOffset(const HardcopyMode& m, int line) {
    return uint16_t((line % m.banks) * kBankDistance + (line / m.banks) * m.screenBytesPerLine);
}

// Next scan line down the page, through the banks.
uint16_t StepDown(const HardcopyMode& m, uint16_t offset, int line) {
    if (line % m.banks < m.banks - 1) return uint16_t(offset + kBankDistance);
    return uint16_t(offset - (m.banks - 1) * kBankDistance + m.screenBytesPerLine);
}

// Next scan line up the page, through the banks.
uint16_t StepUp(const HardcopyMode& m, uint16_t offset, int line) {
    if (line % m.banks > 0) return uint16_t(offset - kBankDistance);
    return uint16_t(offset + (m.banks - 1) * kBankDistance - m.screenBytesPerLine);
}

// One output byte from the screen byte(s) at offset.
uint8_t FetchByte(platform::Machine& pc, const HardcopyMode& m, uint16_t offset,
                  const std::array<uint8_t, 4>& pattern) {
    switch (m.fetch) {
    case PixelFetch::OneBit:
        return pc.peek8(m.segment, offset);
    case PixelFetch::TwoBits: {
        const std::array<uint8_t, 2> screen{pc.peek8(m.segment, offset), pc.peek8(m.segment, uint16_t(offset + 1))};
        uint8_t out = 0;
        for (int pixel = 0; pixel < 8; ++pixel) {
            const uint8_t bit = uint8_t(0x80 >> pixel);
            const int colour = (screen[std::size_t(pixel / 4)] >> (6 - 2 * (pixel % 4))) & 3;
            switch (colour) {
            case 1: out = uint8_t(out | (pattern[0] & bit)); break;
            case 2: out = uint8_t(out | (pattern[1] & bit)); break;
            case 3: out = uint8_t(out | bit); break;
            default: break;
            }
        }
        return out;
    }
    case PixelFetch::Planes: {
        uint8_t out = 0;
        pc.out(kGraphicsIndex, kReadMapSelect);
        for (uint8_t plane = 0; plane < 4; ++plane) {
            pc.out(kGraphicsData, plane);
            out = uint8_t(out | (pc.peek8(m.segment, offset) & pattern[plane]));
        }
        pc.out(kGraphicsData, 0);  // read map back to plane 0, as the BIOS leaves it
        return out;
    }
    }
    return 0;
}

// Bytes to one BIOS printer; after the first refused byte it sends no more.
class PrinterOutput {
public:
    PrinterOutput(platform::Machine& pc, uint16_t printer) : pc_(pc), printer_(printer) {}

    bool Put(uint8_t byte) {
        if (refused_) return false;
        Regs r;
        r.ax = byte;  // AH 0: print the character in AL
        r.dx = printer_;
        pc_.interrupt(0x17, r);
        // Busy is forced to "not busy", acknowledge ignored: the byte was
        // taken only by a selected printer without time-out, I/O error or
        // paper-out.
        const uint8_t status = uint8_t((r.ah() | 0x80) & 0xBF);
        refused_ = status != 0x90;
        return !refused_;
    }
    bool Put(const std::string& bytes) {
        for (char c : bytes)
            if (!Put(uint8_t(c))) return false;
        return true;
    }
    bool Refused() const { return refused_; }

private:
    platform::Machine& pc_;
    uint16_t printer_;
    bool refused_ = false;
};

constexpr char kEsc = '\x1B';

// PCL raster: one raster row per scan line, from the top down.
void PrintLaser(platform::Machine& pc, const HardcopyMode& m, const PatternTable& patterns,
                const std::string& resolution, PrinterOutput& out) {
    if (!out.Put(std::string{kEsc} + "*t" + resolution + "R")) return;
    if (!out.Put(std::string{kEsc} + "*r1A")) return;
    const std::string rowHeader = std::string{kEsc} + "*b" + std::to_string(m.bytesPerLine) + "W";
    const int step = m.fetch == PixelFetch::TwoBits ? 2 : 1;
    uint16_t offset = 0;
    for (int line = 0; line < m.lines; ++line) {
        if (!out.Put(rowHeader)) return;
        const auto& pattern = PatternRow(patterns, line);
        for (int i = 0; i < m.bytesPerLine; ++i)
            if (!out.Put(FetchByte(pc, m, uint16_t(offset + i * step), pattern))) return;
        if (offset + m.screenBytesPerLine == m.endOffset) break;
        offset = StepDown(m, offset, line);
    }
    out.Put(std::string{kEsc} + "*rB");
}

// EPSON bit image: one printer line per 8-pixel column, from the left;
// within a line the scan lines from the bottom up, so that the picture
// comes out turned by 90 degrees.
void PrintEpson(platform::Machine& pc, const HardcopyMode& m, const PatternTable& patterns, PrinterOutput& out) {
    if (!out.Put(std::string{kEsc} + "3" + char(0x18))) return;  // line spacing 24/216 inch
    const std::string lineHeader =
        std::string{"\r\n"} + kEsc + "K" + char(m.epsonColumns & 0xFF) + char(m.epsonColumns >> 8);
    const int step = m.fetch == PixelFetch::TwoBits ? 2 : 1;
    const uint16_t bottom = LineOffset(m, m.lines - 1);
    for (int column = 0; column < m.bytesPerLine; ++column) {
        if (!out.Put(lineHeader)) return;
        uint16_t offset = bottom;
        for (int line = m.lines - 1; line >= 0; --line) {
            const uint8_t b = FetchByte(pc, m, uint16_t(offset + column * step), PatternRow(patterns, line));
            for (int r = 0; r < m.byteRepeat; ++r)
                if (!out.Put(b)) return;
            if (line > 0) offset = StepUp(m, offset, line);
        }
    }
}

}  // namespace

void ScreenHardcopy(LowLevelLibrary& lib, const std::string& resolution, int16_t& port, int16_t patternOption) {
    const HardcopyMode* mode = PickMode(lib.Pc);
    if (!mode) return;
    PrinterOutput out(lib.Pc, uint16_t(port - 1));
    const PatternTable& patterns = patternOption == 0 ? kBlackPattern : kGreyPattern;
    if (resolution.size() == 3) {
        PrintLaser(lib.Pc, *mode, patterns, resolution, out);
    } else {
        PrintEpson(lib.Pc, *mode, patterns, out);
    }
    if (out.Refused()) port = -1;
}

int16_t IsPrinterReady(LowLevelLibrary& lib, int16_t port) {
    PrinterOutput out(lib.Pc, uint16_t(port - 1));
    return out.Put(0x20) && out.Put(0x08) ? -1 : 0;
}

}  // namespace toolkit::machine
