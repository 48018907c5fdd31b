/*
 * Writes characters and attributes as two-byte cells straight into text video memory, and finds
 * out which adapter is behind it. Most routines first make sure detection has run, because it sets
 * the segment and snow port used by the Video accessors; they then ask the BIOS for the column
 * count and turn rows and columns into byte offsets. The accessors do the clipping and the retrace
 * waits. FastPrint and CopyScreenBlock bypass all this state: they pick the segment from the
 * equipment word and clip for themselves.
 */
#include "toolkit/machine/text_screen.hpp"

#include <array>

#include "platform/pc/machine.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace toolkit::machine {

namespace {

constexpr uint16_t kBiosData = 0x0040;
constexpr uint16_t kPageSize = 0x004C;
// Only the low byte of this port number is read: B4h, from 3B4h, means a monochrome CRT
// controller.
constexpr uint16_t kCrtcBase = 0x0063;
// Filled in by an EGA or later BIOS, which is why GetVideoInfo asks for one before reading it.
constexpr uint16_t kRowsMinusOne = 0x0084;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kColourStatus = 0x03DA;
constexpr uint16_t kMonoStatus = 0x03BA;
constexpr int32_t kWindowBytes = 0x8000;  // text memory behind a video segment
constexpr int32_t kFixedRowBytes = 160;
constexpr uint8_t kKeepAttribute = 0xFF;
// A status bit that never moves (no card behind the port) must not hang
// a routine: a retrace comes within a few reads on every real card.
constexpr int kRetraceReadLimit = 0x10000;

// An attribute of -1 becomes FFh, the value that keeps attributes.
uint8_t lowByte(int16_t v) { return uint8_t(v & 0xFF); }

// The whole access has to fit: a word at 7FFEh passes, one at 7FFFh does not. Offsets are signed
// so that a row or column below 1 shows up as negative instead of wrapping.
bool inWindow(int32_t offset, int32_t size) { return offset >= 0 && offset + size <= kWindowBytes; }

// Check inWindow first: offset -2 from B800h would give B7FFEh, below the video segment.
uint32_t linear(uint16_t segment, int32_t offset) { return (uint32_t(segment) << 4) + uint32_t(offset); }

// Gives up silently at the read limit, and the caller then goes on with its access. wanted must be
// 0 or 1.
void waitStatusBit0(platform::Machine& m, uint16_t port, uint8_t wanted) {
    for (int i = 0; i < kRetraceReadLimit && (m.in(port) & 1) != wanted; ++i) {
    }
}

// One access of the library's own: plain, or inside a horizontal retrace
// with interrupts off when the adapter snows.
template <class Access>
auto snowFree(LowLevelLibrary& lib, Access access) {
    const uint16_t port = lib.Video.SnowWaitPort;
    if (port == 0) return access();
    platform::Machine& m = lib.Pc;
    // Waiting for the bit to clear first means the next 1 is the start of a retrace, not the tail
    // of one already running. Interrupts go off only after this longer wait, so that nothing can
    // delay the access once the retrace begins.
    waitStatusBit0(m, port, 0);
    m.cli();
    waitStatusBit0(m, port, 1);
    // The destructor runs after access() has produced its result, so reads and writes share one
    // path and interrupts come back on even if the access throws.
    struct Enable {
        platform::Machine& m;
        ~Enable() { m.sti(); }
    } enable{m};
    return access();
}

void ensureDetected(LowLevelLibrary& lib) {
    // Segment 0 means not detected yet; DetectAdapter sets B000h or B800h.
    if (lib.Video.VideoSegment == 0) DetectAdapter(lib);
}

struct ModeInfo {
    uint8_t mode, columns, page;
};

ModeInfo currentMode(platform::Machine& m) {
    platform::Regs r;
    // Function 0Fh of the video BIOS returns the mode in AL, the columns in AH and the active page
    // in BH. It is asked afresh on each call, so a mode change in between is noticed.
    r.ax = 0x0F00;
    m.interrupt(0x10, r);
    return ModeInfo{r.al(), r.ah(), r.bh()};
}

// Where a routine's rows lie: the page's first byte (from the video
// segment) and the row length.
struct Layout {
    int32_t base = 0;
    int32_t rowBytes = 0;
    // With 160-byte rows, row 2 column 3 is 160 + 4 = 164. Column 81 of row 1 is 160, the first
    // cell of row 2, which is how long text flows on.
    int32_t cell(int32_t row, int32_t column) const { return base + (row - 1) * rowBytes + (column - 1) * 2; }
};

Layout pageZero(LowLevelLibrary& lib) { return Layout{0, 2 * int32_t(currentMode(lib.Pc).columns)}; }

Layout activePage(LowLevelLibrary& lib) {
    const ModeInfo mi = currentMode(lib.Pc);
    // With a page size of 1000h, page 2 starts at offset 2000h from the video segment.
    const int32_t pageSize = lib.Pc.peek16(kBiosData, kPageSize);
    // The page starts at a paragraph: the routines add it to the segment.
    const int32_t base = ((int32_t(mi.page) * pageSize) >> 4) << 4;
    return Layout{base, 2 * int32_t(mi.columns)};
}

// Segment of FastPrint and CopyScreenBlock, from the equipment word.
bool equipmentSaysMono(platform::Machine& m) {
    platform::Regs r;
    m.interrupt(0x11, r);
    // Bits 4 and 5 hold the initial video mode; both set means monochrome, and any other pattern
    // counts as colour.
    return (r.ax & 0x30) == 0x30;
}

// Asks function 12h with BL = 10h. A BIOS that lacks it leaves BL unchanged, which is the test. On
// success r keeps the answer, and DetectAdapter reads BH and CL from it.
bool egaBiosAnswers(platform::Machine& m, platform::Regs& r) {
    r = {};
    r.ax = 0x1200;
    r.bx = 0x0010;
    m.interrupt(0x10, r);
    return r.bl() != 0x10;
}

// Each row holds horizontal, vertical, top left, top right, bottom left, bottom right.
// DrawBoxFrame relies on this order.
constexpr std::array<std::array<uint8_t, 6>, 4> kFrameStyles = {{
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},  // single
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},  // double
    {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},  // double horizontal, single vertical
    {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},  // single horizontal, double vertical
}};

}  // namespace

// ---- the library's own video accesses -------------------------------------

uint8_t VideoReadByte(LowLevelLibrary& lib, int32_t offset) {
    if (!inWindow(offset, 1)) return 0;
    // With VideoSegment still 0 this would read the bottom of memory, hence the need for detection
    // first.
    return snowFree(lib, [&] { return lib.Pc.read8(linear(lib.Video.VideoSegment, offset)); });
}

uint16_t VideoReadWord(LowLevelLibrary& lib, int32_t offset) {
    if (!inWindow(offset, 2)) return 0;
    return snowFree(lib, [&] { return lib.Pc.read16(linear(lib.Video.VideoSegment, offset)); });
}

// An even offset changes a character and an odd one an attribute; the other half of the cell stays
// as it was.
void VideoWriteByte(LowLevelLibrary& lib, int32_t offset, uint8_t value) {
    if (!inWindow(offset, 1)) return;
    snowFree(lib, [&] { lib.Pc.write8(linear(lib.Video.VideoSegment, offset), value); });
}

void VideoWriteWord(LowLevelLibrary& lib, int32_t offset, uint16_t value) {
    if (!inWindow(offset, 2)) return;
    snowFree(lib, [&] { lib.Pc.write16(linear(lib.Video.VideoSegment, offset), value); });
}

void VideoFillWords(LowLevelLibrary& lib, int32_t offset, uint16_t value, int count) {
    for (int i = 0; i < count; ++i) VideoWriteWord(lib, offset + 2 * i, value);
}

void VideoCopyWordsOut(LowLevelLibrary& lib, int32_t offset, uint16_t bufferSegment, uint16_t bufferOffset,
                       int count) {
    platform::Machine& m = lib.Pc;
    for (int i = 0; i < count; ++i) {
        const int32_t at = offset + 2 * i;
        // A clipped cell keeps its slot in the buffer, because both positions come from i. Without
        // this test the 0 that VideoReadWord returns would be stored over the slot.
        if (!inWindow(at, 2)) continue;
        const uint16_t word = VideoReadWord(lib, at);
        // The buffer offset wraps within its segment: the word after FFFEh goes to 0000h.
        m.poke16(bufferSegment, uint16_t(bufferOffset + 2 * i), word);
    }
}

void VideoCopyWordsIn(LowLevelLibrary& lib, uint16_t bufferSegment, uint16_t bufferOffset, int32_t offset,
                      int count) {
    platform::Machine& m = lib.Pc;
    for (int i = 0; i < count; ++i) {
        const int32_t at = offset + 2 * i;
        if (!inWindow(at, 2)) continue;
        VideoWriteWord(lib, at, m.peek16(bufferSegment, uint16_t(bufferOffset + 2 * i)));
    }
}

// ---- routines ---------------------------------------------------------------

void FastPrint(LowLevelLibrary& lib, int16_t column, int16_t row, const std::string& text, int16_t attribute) {
    // Leaves before interrupts are touched.
    if (text.empty()) return;
    platform::Machine& m = lib.Pc;
    const bool mono = equipmentSaysMono(m);
    const uint16_t segment = mono ? kMonoSegment : kColourSegment;
    const auto attr = uint16_t(lowByte(attribute) << 8);
    const int32_t start = (int32_t(row) - 1) * kFixedRowBytes + (int32_t(column) - 1) * 2;
    m.cli();
    if (!mono) waitStatusBit0(m, kColourStatus, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int32_t at = start + 2 * int32_t(i);
        // Skips the cell but not the rest, since text may begin before the window and run into it:
        // from row 0 column 1 the start is -160, and the 81st character lands at offset 0.
        if (!inWindow(at, 2)) continue;
        if (!mono) waitStatusBit0(m, kColourStatus, 1);
        // The cast to uint8_t matters: a sign-extended C4h would be FFC4h and overwrite the
        // attribute bits.
        m.write16(linear(segment, at), uint16_t(attr | uint8_t(text[i])));
    }
    m.sti();
}

void PrintAtRowCol(LowLevelLibrary& lib, const std::string& text, int16_t row, int16_t column, int16_t attribute) {
    // Comes before the empty test, so even an empty text leaves lib.Video filled in.
    ensureDetected(lib);
    if (text.empty()) return;
    const Layout page = pageZero(lib);
    const uint8_t attr = lowByte(attribute);
    const int32_t start = page.cell(row, column);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int32_t at = start + 2 * int32_t(i);
        const auto ch = uint8_t(text[i]);
        if (attr == kKeepAttribute) {
            VideoWriteByte(lib, at, ch);
        } else {
            VideoWriteWord(lib, at, uint16_t((attr << 8) | ch));
        }
    }
}

void DrawBoxFrame(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                  int16_t attribute) {
    ensureDetected(lib);
    const uint8_t s = lowByte(style);
    // A reference into the library's state, so the chosen set remains there after the call.
    auto& chars = lib.Video.FrameCharacters;
    if (s >= 1 && s <= 4) {
        chars = kFrameStyles[s - 1];
    } else {
        chars.fill(s);
    }
    const uint8_t attr = lowByte(attribute);
    const Layout page = pageZero(lib);

    // The frame writer: one character, then the next cell.
    int32_t at = 0;
    // Moves on even when the accessor drops the write, so a partly clipped edge keeps its columns.
    auto put = [&](uint8_t ch) {
        if (attr == kKeepAttribute) {
            VideoWriteByte(lib, at, ch);
        } else {
            VideoWriteWord(lib, at, uint16_t((attr << 8) | ch));
        }
        at += 2;
    };
    // Cells between the corners: columns 10 to 20 leave 9, adjacent columns leave 0.
    const int32_t inner = int32_t(right) - left - 1;
    auto edge = [&](int32_t row, uint8_t first, uint8_t last) {
        at = page.cell(row, left);
        put(first);
        for (int32_t i = 0; i < inner; ++i) put(chars[0]);
        put(last);
    };
    edge(top, chars[2], chars[3]);
    // Runs strictly between top and bottom so that the corners are not overwritten. put advances
    // the position, so it is set again for each side.
    for (int32_t row = int32_t(top) + 1; row < bottom; ++row) {
        at = page.cell(row, left);
        put(chars[1]);
        at = page.cell(row, right);
        put(chars[1]);
    }
    edge(bottom, chars[4], chars[5]);
}

void ClearRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute) {
    ensureDetected(lib);
    const Layout page = pageZero(lib);
    const uint8_t attr = lowByte(attribute);
    // Left 5 and right 10 give 6 cells. A right edge before the left one gives 0 or less, and
    // nothing is written.
    const int32_t width = int32_t(lowByte(right)) - left + 1;
    // The counter is wider than a byte on purpose: with bottom 255, a uint8_t would wrap to 0 and
    // the loop would never end.
    for (int32_t row = lowByte(top); row <= lowByte(bottom); ++row) {
        const int32_t at = page.cell(row, left);
        if (attr == kKeepAttribute) {
            for (int32_t i = 0; i < width; ++i) VideoWriteByte(lib, at + 2 * i, 0x20);
        } else {
            VideoFillWords(lib, at, uint16_t((attr << 8) | 0x20), int(width));
        }
    }
}

void SetRectAttribute(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      int16_t attribute) {
    ensureDetected(lib);
    const Layout page = activePage(lib);
    const uint8_t attr = lowByte(attribute);
    const int32_t width = int32_t(lowByte(right)) - left + 1;
    // A visible mouse pointer alters the cell under it, so it is put away before cells change. Any
    // new early return must come before this call or the pointer stays hidden.
    HideMouse(lib);
    for (int32_t row = lowByte(top); row <= lowByte(bottom); ++row) {
        const int32_t at = page.cell(row, left);
        // The + 1 selects the attribute byte. FFh has no special meaning here and is written like
        // any other value.
        for (int32_t i = 0; i < width; ++i) VideoWriteByte(lib, at + 2 * i + 1, attr);
    }
    ShowMouse(lib);
}

void SaveRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t bufferSegment,
              uint16_t bufferOffset) {
    ensureDetected(lib);
    const Layout page = activePage(lib);
    const int32_t width = int32_t(lowByte(right)) - left + 1;
    // Hidden first, so that the pointer's altered cell is not saved with the text.
    HideMouse(lib);
    uint16_t buffer = bufferOffset;
    for (int32_t row = top; row <= lowByte(bottom); ++row) {
        VideoCopyWordsOut(lib, page.cell(row, left), bufferSegment, buffer, int(width));
        // Advances by a full row even when cells were clipped, so RestoreRect finds each row at
        // the same place. Three rows of 10 columns take 60 bytes.
        buffer = uint16_t(buffer + 2 * width);
    }
    ShowMouse(lib);
}

void RestoreRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 uint16_t bufferSegment, uint16_t bufferOffset) {
    ensureDetected(lib);
    // The page is looked up again, so the cells go to whichever page is active now. The buffer
    // carries no size; the caller must pass the same rectangle as for SaveRect.
    const Layout page = activePage(lib);
    const int32_t width = int32_t(lowByte(right)) - left + 1;
    HideMouse(lib);
    uint16_t buffer = bufferOffset;
    for (int32_t row = top; row <= lowByte(bottom); ++row) {
        VideoCopyWordsIn(lib, bufferSegment, buffer, page.cell(row, left), int(width));
        buffer = uint16_t(buffer + 2 * width);
    }
    ShowMouse(lib);
}

void CopyScreenBlock(LowLevelLibrary& lib, int16_t column, int16_t row, int16_t width, int16_t height,
                     uint16_t bufferSegment, uint16_t bufferOffset, int16_t direction) {
    platform::Machine& m = lib.Pc;
    const uint16_t segment = equipmentSaysMono(m) ? kMonoSegment : kColourSegment;
    const bool toBuffer = lowByte(direction) == 0;
    const int32_t start = (int32_t(row) - 1) * kFixedRowBytes + (int32_t(column) - 1) * 2;
    m.cli();
    uint16_t buffer = bufferOffset;
    for (int32_t r = 0; r < height; ++r) {
        // The buffer advances in the loop header so that the continue for a clipped cell still
        // skips its slot.
        for (int32_t c = 0; c < width; ++c, buffer = uint16_t(buffer + 2)) {
            const int32_t at = start + r * kFixedRowBytes + 2 * c;
            if (!inWindow(at, 2)) continue;
            if (toBuffer) {
                m.poke16(bufferSegment, buffer, m.read16(linear(segment, at)));
            } else {
                m.write16(linear(segment, at), m.peek16(bufferSegment, buffer));
            }
        }
    }
    m.sti();
}

void GetVideoInfo(LowLevelLibrary& lib, int16_t& mode, int16_t& page, int16_t& pageSize, int16_t& rows,
                  int16_t& columns) {
    ensureDetected(lib);
    platform::Machine& m = lib.Pc;
    const ModeInfo mi = currentMode(m);
    mode = mi.mode;
    page = mi.page;
    columns = mi.columns;
    pageSize = int16_t(m.peek16(kBiosData, kPageSize));
    platform::Regs ega;
    // On a monochrome controller the first test settles it and the EGA BIOS is not asked.
    if (m.peek8(kBiosData, kCrtcBase) == 0xB4 || !egaBiosAnswers(m, ega)) {
        rows = 25;
    } else {
        // The BIOS stores the last row's number: 24 means 25 rows, 42 means 43.
        rows = int16_t(m.peek8(kBiosData, kRowsMinusOne) + 1);
    }
}

int16_t DetectAdapter(LowLevelLibrary& lib) {
    VideoState& v = lib.Video;
    // Every path of decide returns a non-zero code, so 0 can stand for not detected yet.
    if (v.AdapterCode != 0) return int16_t(v.AdapterCode);
    platform::Machine& m = lib.Pc;
    const bool monoCrtc = m.peek8(kBiosData, kCrtcBase) == 0xB4;
    v.VideoSegment = monoCrtc ? kMonoSegment : kColourSegment;
    v.SnowWaitPort = 0;

    // The order matters, as the first match wins: Hercules, then the display code, then the EGA
    // data, and last the older cards.
    auto decide = [&]() -> uint16_t {
        if (monoCrtc) {
            // A Hercules card's vertical sync moves bit 7 of its status port.
            const uint8_t first = m.in(kMonoStatus) & 0x80;
            // One change of the bit is enough for code 2. If it never moves, the later tests
            // decide.
            for (int i = 0; i < 0x8000; ++i) {
                if ((m.in(kMonoStatus) & 0x80) != first) return 2;
            }
        }
        platform::Regs dcc;
        dcc.ax = 0x1A00;
        m.interrupt(0x10, dcc);
        // A BIOS that knows function 1Ah returns that number in AL and the display code in BL.
        // Display 8 with a colour controller gives 7; codes other than 7 and 8 fall through to the
        // EGA test.
        const bool dccAnswers = dcc.al() == 0x1A;
        const uint8_t display = dccAnswers ? dcc.bl() : 0;
        if (dccAnswers) {
            if ((display == 7 || display == 8) && monoCrtc) return 6;
            if (display == 7 && !monoCrtc) return 11;
            if (display == 8 && !monoCrtc) return 7;
        }
        platform::Regs ega;
        if (egaBiosAnswers(m, ega)) {
            // Both bits set with BH = 1 matches none of the three returns and falls through to the
            // controller test.
            const bool bothSwitches = (ega.cl() & 6) == 6;
            if (!bothSwitches && ega.bh() == 0) return 5;
            if (!bothSwitches && ega.bh() == 1) return 4;
            if (bothSwitches && ega.bh() == 0) return 10;
        }
        if (monoCrtc) return 1;
        // The call went in with AL = 0, so 0 here means the function is missing. This is the only
        // result that turns on the snow waits.
        if (dcc.al() == 0) {
            v.SnowWaitPort = kColourStatus;
            return 3;
        }
        if (display == 0x0B) return 8;
        return 9;
    };
    v.AdapterCode = decide();
    return int16_t(v.AdapterCode);
}

}  // namespace toolkit::machine
