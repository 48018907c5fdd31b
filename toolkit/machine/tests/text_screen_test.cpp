// Direct-video text output: adapter detection and the video state, the
// cell layout of each routine (page, row length, segment), attribute FFh,
// frames, rectangles and buffers, snow avoidance on a CGA, and the
// guarantee that nothing is written outside the text memory.
#include "toolkit/machine/text_screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bda.hpp"
#include "platform/devices/pc.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace toolkit::machine {
namespace {

using platform::AdapterKind;

// The same memory named twice: as a segment for the library calls and, shifted left by four bits,
// as a linear address for raw reads and writes. Changing one means changing the other.
constexpr uint16_t kBufferSegment = 0x2000;
constexpr uint32_t kBufferLinear = 0x20000;

// A simulated PC with the chosen card and the library attached to it. lib is built from
// pc.machine, so pc has to stay declared before it: members are initialised in declaration order.
struct Bench {
    explicit Bench(AdapterKind kind, bool mouse = true) : pc{platform::PcConfig{.adapter = kind, .mouse = mouse}} {}
    platform::Pc pc;
    LowLevelLibrary lib{pc.machine};

    uint32_t textBase() const { return pc.video.profile().monochrome ? 0xB0000 : 0xB8000; }
    // Linear address of a cell (1-based) with the given row length.
    uint32_t at(int row, int column, uint32_t pageBase = 0, int rowBytes = 160) const {
        // Rows and columns count from 1 and a cell takes two bytes. Row 3, column 2 with 160-byte
        // rows is 2 * 160 + 2 = 322 bytes past the page base.
        return textBase() + pageBase + uint32_t((row - 1) * rowBytes + (column - 1) * 2);
    }
    // The word holds the character in its low byte and the attribute in its high byte, so 0x0748
    // is an H with attribute 07h.
    uint16_t cell(int row, int column, uint32_t pageBase = 0, int rowBytes = 160) const {
        return pc.machine.raw16(at(row, column, pageBase, rowBytes));
    }
    // Takes no row length: it works with 160-byte rows whatever the current mode is.
    void setCell(int row, int column, uint16_t word, uint32_t pageBase = 0) {
        pc.machine.setRaw16(at(row, column, pageBase), word);
    }
    // Every cell of 25 x 80 on a page gets a word of its own.
    void fillPattern(uint32_t pageBase, uint16_t salt) {
        // Two cells could share a value only if 97 times their row distance equalled 3 times their
        // column distance, which needs columns at least 97 apart. The sum grows to 25 * 97 + 80 *
        // 3 = 2665, so the attribute byte varies over the page as well. Tests repeat this formula
        // to know what a cell held before drawing, so it can't change here alone.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) setCell(r, c, uint16_t(salt + r * 97 + c * 3), pageBase);
    }
    // The function number goes in the high byte of ax and its argument in the low byte: 0x0502
    // selects page 2, 0x0001 sets mode 1.
    void int10(uint16_t ax, uint16_t bx = 0) {
        platform::Regs r;
        r.ax = ax;
        r.bx = bx;
        pc.machine.interrupt(0x10, r);
    }
};

// ---- adapters and the video state ------------------------------------------

struct AdapterCase {
    AdapterKind kind;
    // Signed like the result of DetectAdapter; the library's own AdapterCode field is compared
    // after a cast to uint16_t.
    int16_t code;
    uint16_t segment;
    // 0 for a card on which the library has no port to wait on.
    uint16_t snowPort;
    int16_t mode;
    int16_t rows;         // as set up by the BIOS
    int16_t rowsAt8x8;    // after INT 10h AX=1112h (8x8 font)
};

// With the 8x8 font the row count follows from the scan lines: 350 / 8 gives 43 on the EGA, 400 /
// 8 gives 50 on the VGA. The monochrome EGA still expects 25, because the library reports 25 rows
// for a monochrome card.
const std::vector<AdapterCase> kAdapters = {
    {AdapterKind::Cga, 3, 0xB800, 0x3DA, 3, 25, 25},
    {AdapterKind::Mda, 1, 0xB000, 0, 7, 25, 25},
    {AdapterKind::Hercules, 2, 0xB000, 0, 7, 25, 25},
    {AdapterKind::Ega, 5, 0xB800, 0, 3, 25, 43},
    {AdapterKind::EgaMono, 4, 0xB000, 0, 7, 25, 25},
    {AdapterKind::Vga, 7, 0xB800, 0, 3, 25, 50},
};

std::string nameOf(AdapterKind k) { return std::string(platform::adapterProfile(k).name); }

TEST(TextScreenAdapters, DetectionAndVideoInfoPerProfile) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EXPECT_EQ(DetectAdapter(b.lib), c.code);
        EXPECT_EQ(b.lib.Video.AdapterCode, uint16_t(c.code));
        EXPECT_EQ(b.lib.Video.VideoSegment, c.segment);
        EXPECT_EQ(b.lib.Video.SnowWaitPort, c.snowPort);

        // No expected value is -1, so an output that GetVideoInfo leaves unset fails its check.
        int16_t mode = -1, page = -1, pageSize = -1, rows = -1, columns = -1;
        GetVideoInfo(b.lib, mode, page, pageSize, rows, columns);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(page, 0);
        // Compared with the word in the BIOS data area, not with a constant, so the check follows
        // whatever the simulated BIOS set up for the card.
        EXPECT_EQ(pageSize, int16_t(b.pc.machine.raw16(platform::bda::kPageSize)));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, 80);

        // Loads the 8x8 font, which changes the row count on the colour EGA and the VGA; the other
        // rows of the table expect 25 before and after.
        b.int10(0x1112);
        GetVideoInfo(b.lib, mode, page, pageSize, rows, columns);
        EXPECT_EQ(rows, c.rowsAt8x8);
        // The BIOS byte holds rows minus one, so 42 would stand for 43 rows. Getting 25 shows that
        // the byte is not used on a monochrome card.
        if (b.pc.video.profile().monochrome) {
            // Whatever the BIOS row byte says.
            b.pc.machine.setRaw8(platform::bda::kRowsMinusOne, 42);
            GetVideoInfo(b.lib, mode, page, pageSize, rows, columns);
            EXPECT_EQ(rows, 25);
        }
    }
}

TEST(TextScreenAdapters, SecondDetectionTouchesNoPort) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        const int16_t first = DetectAdapter(b.lib);
        // Switched on after the first detection, so that the log covers the second call alone. An
        // empty log means the answer came without probing the hardware again.
        b.pc.machine.setPortLogging(true);
        EXPECT_EQ(DetectAdapter(b.lib), first);
        EXPECT_TRUE(b.pc.machine.portLog().empty());
    }
}

TEST(TextScreenAdapters, RoutinesDetectOnFirstUseAndWriteToTheCardsSegment) {
    for (const AdapterCase& c : kAdapters) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        // No DetectAdapter call comes first. The adapter code checked next can therefore only have
        // been set by the print itself.
        PrintAtRowCol(b.lib, "H", 1, 1, 0x07);
        EXPECT_EQ(b.lib.Video.AdapterCode, uint16_t(c.code));
        // The segment shifted left by four is the linear address of row 1, column 1. The word is
        // attribute 07h over 48h, the letter H.
        EXPECT_EQ(b.pc.machine.raw16(uint32_t(c.segment) << 4), 0x0748);
        ClearRect(b.lib, 2, 1, 2, 1, 0x70);
        // 160 bytes further on is row 2, column 1: a blank (20h) under attribute 70h.
        EXPECT_EQ(b.pc.machine.raw16((uint32_t(c.segment) << 4) + 160), 0x7020);
    }
}

// ---- snow avoidance --------------------------------------------------------

// Video memory behind a window that notes, for every write, whether the
// status port's retrace bit was up at its last read and whether
// interrupts were off.
class WatchedVideo : public platform::Machine::MemoryWindow {
public:
    // Takes over B0000h to BFFFFh, which covers both the monochrome and the colour text base. The
    // present contents are copied before the window is mapped, so routines that read attributes or
    // cells still find what was there.
    explicit WatchedVideo(Bench& b) : b_(b), data_(0x10000) {
        for (uint32_t a = 0; a < data_.size(); ++a) data_[a] = b.pc.machine.raw8(0xB0000 + a);
        b.pc.machine.mapWindow(0xB0000, 0xBFFFF, this);
    }
    // Unmapping uses b_, so the bench has to outlive this object. The test declares the window
    // after its bench, which makes it go first.
    ~WatchedVideo() override { b_.pc.machine.mapWindow(0xB0000, 0xBFFFF, nullptr); }
    // A copy would unmap the shared range when destroyed, while the other object still relied on
    // it.
    WatchedVideo(const WatchedVideo&) = delete;
    WatchedVideo& operator=(const WatchedVideo&) = delete;
    uint8_t memRead(uint32_t a) override {
        note();
        // The window starts at a 64 KB boundary, so the low 16 bits are the index: B8000h lands at
        // 0x8000.
        return data_[a & 0xFFFF];
    }
    void memWrite(uint32_t a, uint8_t v) override {
        note();
        data_[a & 0xFFFF] = v;
    }
    // Reads count as well as writes, since SaveRect and the attribute-keeping calls touch video
    // memory by reading it too.
    int accesses = 0, outsideRetrace = 0, withInterruptsOn = 0;

private:
    Bench& b_;
    std::vector<uint8_t> data_;
    void note() {
        ++accesses;
        // An odd count means the last status read saw the retrace bit up: after 3 reads an access
        // counts as inside, after 4 as outside. An access before the first status read counts as
        // outside.
        if ((b_.pc.video.statusReads() & 1) == 0) ++outsideRetrace;  // bit 0 follows the read count
        if (b_.pc.machine.interruptsEnabled()) ++withInterruptsOn;
    }
};

struct SnowCase {
    const char* what;
    AdapterKind kind;
    std::function<void(LowLevelLibrary&)> draw;
    bool waits;  // every access inside a retrace, interrupts off
};

TEST(TextScreenSnow, AccessesWaitForRetraceOnlyWhereNeeded) {
    // Whether a routine waits depends on the routine as well as the card. On the same VGA
    // PrintAtRowCol must not poll the status port, while FastPrint does, because it goes by the
    // colour equipment setting and not by the detected adapter.
    const std::vector<SnowCase> cases = {
        {"PrintAtRowCol on a CGA", AdapterKind::Cga,
         [](LowLevelLibrary& l) { PrintAtRowCol(l, "abc", 2, 2, 0x1E); }, true},
        {"ClearRect keeping attributes on a CGA", AdapterKind::Cga,
         [](LowLevelLibrary& l) { ClearRect(l, 1, 1, 2, 4, 0xFF); }, true},
        {"SaveRect on a CGA", AdapterKind::Cga,
         [](LowLevelLibrary& l) { SaveRect(l, 1, 1, 2, 3, kBufferSegment, 0); }, true},
        {"DrawBoxFrame on a CGA", AdapterKind::Cga,
         [](LowLevelLibrary& l) { DrawBoxFrame(l, 1, 1, 4, 6, 1, 0x07); }, true},
        {"FastPrint on a CGA", AdapterKind::Cga, [](LowLevelLibrary& l) { FastPrint(l, 1, 1, "abcd", 0x07); }, true},
        {"FastPrint on a VGA (colour equipment)", AdapterKind::Vga,
         [](LowLevelLibrary& l) { FastPrint(l, 1, 1, "abcd", 0x07); }, true},
        {"PrintAtRowCol on a VGA", AdapterKind::Vga, [](LowLevelLibrary& l) { PrintAtRowCol(l, "abc", 2, 2, 0x1E); },
         false},
        {"ClearRect on an EGA", AdapterKind::Ega, [](LowLevelLibrary& l) { ClearRect(l, 1, 1, 2, 4, 0x07); }, false},
        {"FastPrint on an MDA", AdapterKind::Mda, [](LowLevelLibrary& l) { FastPrint(l, 1, 1, "abcd", 0x07); }, false},
    };
    for (const SnowCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.kind);
        // Done ahead of the window and the port log, because a routine detects the adapter on its
        // first use and that work would otherwise mix with the accesses being judged.
        DetectAdapter(b.lib);
        WatchedVideo video(b);
        b.pc.machine.setPortLogging(true);
        c.draw(b.lib);
        // Without this, a routine that drew nothing would pass with both counters at zero.
        ASSERT_GT(video.accesses, 0);
        if (c.waits) {
            EXPECT_EQ(video.outsideRetrace, 0);
            EXPECT_EQ(video.withInterruptsOn, 0);
        } else {
            // Here the counters are not judged, as accesses may fall anywhere. What matters is
            // that the CGA status port is left alone.
            for (const auto& a : b.pc.machine.portLog()) EXPECT_NE(a.port, 0x3DA);
        }
        // Holds for both kinds of case: a routine that turns interrupts off to draw has to leave
        // them on again.
        EXPECT_TRUE(b.pc.machine.interruptsEnabled());
    }
}

// ---- text output -----------------------------------------------------------

TEST(TextScreenPrint, PrintAtRowColRunsOnIntoTheNextRow) {
    struct Case {
        uint16_t mode;
        int columns;
        int16_t attribute;
    };
    // Mode 1 has 40 columns, so its rows are 80 bytes long. 0xFF keeps the old attributes, while
    // 0x0171 checks that the high byte is dropped and 71h is used.
    const std::vector<Case> cases = {{3, 80, 0xFF}, {3, 80, 0x1E}, {1, 40, 0xFF}, {1, 40, 0x0171}};
    for (const Case& c : cases) {
        SCOPED_TRACE("columns " + std::to_string(c.columns) + " attribute " + std::to_string(c.attribute));
        Bench b(AdapterKind::Cga);
        b.int10(c.mode);
        const int rowBytes = 2 * c.columns;
        // Each word is 0x4000 plus its own offset, which lets before() work out the old value of a
        // cell for either row length. The 640 bytes make four rows of 80 columns or eight of 40,
        // enough to hold rows 3 and 4 in both modes.
        for (uint32_t a = 0; a < 4 * 160; a += 2) b.pc.machine.setRaw16(0xB8000 + a, uint16_t(0x4000 + a));
        const auto before = [&](int row, int col) { return uint16_t(0x4000 + (row - 1) * rowBytes + (col - 1) * 2); };
        // Starting one column before the last puts W and X at the end of row 3 and Y and Z at the
        // start of row 4. With 40 columns W goes to offset 2 * 80 + 38 * 2 = 236, where the word
        // was 0x40EC; keeping the attribute makes it 0x4057.
        PrintAtRowCol(b.lib, "WXYZ", 3, int16_t(c.columns - 1), c.attribute);

        const std::array<std::pair<int, int>, 4> written = {
            {{3, c.columns - 1}, {3, c.columns}, {4, 1}, {4, 2}}};
        for (std::size_t i = 0; i < written.size(); ++i) {
            const auto [row, col] = written[i];
            const uint16_t word = b.cell(row, col, 0, rowBytes);
            EXPECT_EQ(word & 0xFF, uint8_t("WXYZ"[i]));
            const uint8_t attr = c.attribute == 0xFF ? uint8_t(before(row, col) >> 8) : uint8_t(c.attribute);
            EXPECT_EQ(word >> 8, attr);
        }
        // The cells directly before and after the text, so a print that starts early or runs one
        // cell long is caught.
        EXPECT_EQ(b.cell(3, c.columns - 2, 0, rowBytes), before(3, c.columns - 2));
        EXPECT_EQ(b.cell(4, 3, 0, rowBytes), before(4, 3));
    }
}

TEST(TextScreenPrint, EmptyTextsWriteNothing) {
    Bench b(AdapterKind::Cga);
    b.fillPattern(0, 0x1000);
    // Read after the pattern is stored, so that a change in the counter can only come from the two
    // prints.
    const uint64_t generation = b.pc.machine.videoGeneration();
    PrintAtRowCol(b.lib, "", 1, 1, 0x07);
    FastPrint(b.lib, 1, 1, "", 0x07);
    EXPECT_EQ(b.pc.machine.videoGeneration(), generation);
}

TEST(TextScreenPrint, FastPrintChoosesItsSegmentFromTheEquipmentWord) {
    struct Case {
        uint16_t videoBits;  // bits 4-5 of the equipment word
        uint32_t base;
    };
    // On a CGA machine whose equipment word is changed: only the word decides.
    for (const Case& c : {Case{0x00, 0xB8000}, Case{0x10, 0xB8000}, Case{0x20, 0xB8000}, Case{0x30, 0xB0000}}) {
        SCOPED_TRACE(c.videoBits);
        Bench b(AdapterKind::Cga);
        const uint16_t equipment = b.pc.machine.raw16(platform::bda::kEquipment);
        // Both bits are cleared before the new ones go in, and the rest of the equipment word is
        // kept.
        b.pc.machine.setRaw16(platform::bda::kEquipment, uint16_t((equipment & ~0x30) | c.videoBits));
        // Fixed 160-byte rows even in a 40-column mode.
        b.int10(0x0001);
        // FastPrint takes the column before the row, the reverse of PrintAtRowCol. Column 3 of row
        // 2 is 160 + 4 bytes in, and o and k are 6Fh and 6Bh.
        FastPrint(b.lib, 3, 2, "ok", 0x0271);  // attribute: low byte only
        EXPECT_EQ(b.pc.machine.raw16(c.base + 160 + 4), 0x716F);
        EXPECT_EQ(b.pc.machine.raw16(c.base + 160 + 6), 0x716B);
        EXPECT_TRUE(b.pc.machine.interruptsEnabled());
    }
}

// ---- frames and rectangles -------------------------------------------------

TEST(TextScreenFrame, StylesPutTheirSixCharactersOnTheEdges) {
    struct Case {
        int16_t style;
        std::array<uint8_t, 6> chars;  // horizontal, vertical, corners TL TR BL BR
    };
    // Styles 1 to 4 select line-drawing sets: single, double, double horizontals with single
    // verticals, and the reverse. In the cases 5 and 0xB1 the style is itself the character for
    // the whole frame. 0x0102 is cut to its low byte and so draws style 2.
    const std::vector<Case> cases = {
        {1, {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9}},
        {2, {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC}},
        {3, {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE}},
        {4, {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD}},
        {5, {5, 5, 5, 5, 5, 5}},
        {0xB1, {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1}},
        {0x0102, {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC}},  // a byte argument
    };
    const int top = 3, left = 4, bottom = 7, right = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Bench b(AdapterKind::Ega);
        b.fillPattern(0, 0x2000);
        const auto before = [](int r, int col) { return uint16_t(0x2000 + r * 97 + col * 3); };
        DrawBoxFrame(b.lib, top, left, bottom, right, c.style, 0x1F);
        // The chosen set stays in the library's video state after the call, in the order
        // horizontal, vertical, top left, top right, bottom left, bottom right.
        EXPECT_EQ(b.lib.Video.FrameCharacters, c.chars);
        for (int r = top - 1; r <= bottom + 1; ++r) {
            for (int col = left - 1; col <= right + 1; ++col) {
                // The scan covers the frame, its interior and a one-cell ring around it. A cell
                // counts as frame only if it lies within the rectangle and on one of its four
                // sides.
                const bool onFrame = r >= top && r <= bottom && col >= left && col <= right &&
                                     (r == top || r == bottom || col == left || col == right);
                if (!onFrame) {
                    EXPECT_EQ(b.cell(r, col), before(r, col)) << r << "," << col;
                    continue;
                }
                // The edge character is picked first and the corner tests then replace it, since a
                // corner also lies on the top or bottom row. In style 1 the cell at row 3, column
                // 4 goes from C4h to DAh and is expected as 0x1FDA.
                uint8_t ch = c.chars[(r == top || r == bottom) ? 0 : 1];
                if (r == top && col == left) ch = c.chars[2];
                if (r == top && col == right) ch = c.chars[3];
                if (r == bottom && col == left) ch = c.chars[4];
                if (r == bottom && col == right) ch = c.chars[5];
                EXPECT_EQ(b.cell(r, col), uint16_t(0x1F00 | ch)) << r << "," << col;
            }
        }
    }
}

TEST(TextScreenFrame, AttributeFFKeepsTheAttributesUnderTheFrame) {
    Bench b(AdapterKind::Ega);
    b.fillPattern(0, 0x3000);
    DrawBoxFrame(b.lib, 1, 1, 3, 3, 1, 0xFF);
    // The old word is 0x3000 + 100 = 0x3064; its high byte stays and the corner character replaces
    // the low one, giving 0x30DA.
    EXPECT_EQ(b.cell(1, 1), uint16_t(((0x3000 + 97 + 3) & 0xFF00) | 0xDA));
    EXPECT_EQ(b.cell(2, 3), uint16_t(((0x3000 + 2 * 97 + 9) & 0xFF00) | 0xB3));
    EXPECT_EQ(b.cell(2, 2), uint16_t(0x3000 + 2 * 97 + 6));  // interior
}

// Cells of a rectangle, and the ring around it that must stay.
template <class Check>
void forRectAndRing(int top, int left, int bottom, int right, Check check) {
    // The ring has to lie on the page as well: column 0 would address column 80 of the row above,
    // where the pattern formula gives another value. Callers therefore start at row 2 and column 2
    // or later.
    for (int r = top - 1; r <= bottom + 1; ++r)
        for (int c = left - 1; c <= right + 1; ++c)
            check(r, c, r >= top && r <= bottom && c >= left && c <= right);
}

TEST(TextScreenRect, ClearRectBlanksWithOrWithoutTheAttribute) {
    struct Case {
        int16_t top, bottom, attribute;
    };
    // top and bottom are bytes: 0x0103 is row 3.
    for (const Case& c : {Case{3, 5, 0x70}, Case{3, 5, 0xFF}, Case{0x0103, 0x0205, 0x0170}}) {
        SCOPED_TRACE(c.attribute);
        Bench b(AdapterKind::Vga);
        b.fillPattern(0, 0x5000);
        ClearRect(b.lib, c.top, 6, c.bottom, 9, c.attribute);
        forRectAndRing(3, 6, 5, 9, [&](int r, int col, bool inside) {
            const uint16_t before = uint16_t(0x5000 + r * 97 + col * 3);
            // Outside the rectangle nothing changes. Inside, the character becomes a blank and the
            // attribute is either kept or replaced: the cell at row 3, column 6 held 0x5135 and
            // becomes 0x5120 with FFh, or 0x7020 with 70h.
            const uint16_t want = !inside                     ? before
                                  : (c.attribute & 0xFF) == 0xFF ? uint16_t((before & 0xFF00) | 0x20)
                                                              : uint16_t(((c.attribute & 0xFF) << 8) | 0x20);
            EXPECT_EQ(b.cell(r, col), want) << r << "," << col;
        });
    }
}

TEST(TextScreenRect, SetRectAttributeRecoloursTheVisiblePageOnly) {
    Bench b(AdapterKind::Cga);
    // A page of 80 x 25 cells uses 4000 bytes but pages start 4096 bytes apart, so page 2 begins
    // at 0x2000.
    const uint32_t page2 = 2 * 0x1000;
    b.fillPattern(0, 0x0100);
    b.fillPattern(page2, 0x0600);
    b.int10(0x0502);
    SetRectAttribute(b.lib, 2, 10, 4, 12, 0x4E);
    forRectAndRing(2, 10, 4, 12, [&](int r, int col, bool inside) {
        const uint16_t before = uint16_t(0x0600 + r * 97 + col * 3);
        // The character survives and the attribute changes: row 2, column 10 goes from 0x06E0 to
        // 0x4EE0.
        EXPECT_EQ(b.cell(r, col, page2), inside ? uint16_t(0x4E00 | (before & 0xFF)) : before) << r << "," << col;
        EXPECT_EQ(b.cell(r, col), uint16_t(0x0100 + r * 97 + col * 3));
    });
}

TEST(TextScreenRect, SaveDrawRestoreOnAnotherPageGivesTheCellsBack) {
    Bench b(AdapterKind::Cga);
    const uint32_t page1 = 0x1000;
    b.fillPattern(0, 0x0A00);
    b.fillPattern(page1, 0x1B00);
    b.int10(0x0501);
    int16_t status = 0;
    ResetMouse(b.lib, status);
    ASSERT_EQ(status, -1);
    // The pointer sits on a cell of the rectangle: the buffer must hold
    // the cell, not the pointer.
    b.pc.mouse.hostMoveTo((6 - 1) * 8, (4 - 1) * 8);
    ShowMouse(b.lib);
    // Makes sure the pointer really alters the cell at row 4, column 6. If it did not, the save
    // below would succeed even without hiding the pointer.
    ASSERT_NE(b.cell(4, 6, page1), uint16_t(0x1B00 + 4 * 97 + 6 * 3));

    const int top = 3, left = 5, bottom = 6, right = 9;
    const int width = right - left + 1;
    // Four rows of five cells fill 40 bytes, so this marker is the first word that SaveRect must
    // leave alone.
    b.pc.machine.setRaw16(kBufferLinear + 2 * width * 4, 0xCAFE);  // just behind the buffer
    SaveRect(b.lib, top, left, bottom, right, kBufferSegment, 0);
    // The buffer is packed by the width of the rectangle, not by the screen row. Row 4, column 6
    // is word 1 * 5 + 1 = 6, at byte 12.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + uint32_t(2 * ((r - top) * width + c - left))),
                      uint16_t(0x1B00 + r * 97 + c * 3));
    EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + 2 * width * 4), 0xCAFE);
    // 0 is the count of a shown pointer, so whatever hiding the call did has been undone.
    EXPECT_EQ(b.pc.mouse.showCount(), 0);

    // ClearRect works on page 0 although page 1 is on display. The comparison of the whole of page
    // 1 at the end would show it if this call strayed there.
    ClearRect(b.lib, 1, 1, 25, 80, 0x07);  // page 0
    // Spoils the saved cells in two ways, attributes over the whole rectangle and both bytes in
    // its top row, so that RestoreRect has to bring back characters and attributes alike.
    SetRectAttribute(b.lib, top, left, bottom, right, 0x70);
    for (int c = left; c <= right; ++c) b.setCell(top, c, 0x0000, page1);
    RestoreRect(b.lib, top, left, bottom, right, kBufferSegment, 0);
    EXPECT_EQ(b.pc.mouse.showCount(), 0);

    // The pointer would otherwise still change a cell of page 1 during the comparison.
    HideMouse(b.lib);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(b.cell(r, c, page1), uint16_t(0x1B00 + r * 97 + c * 3)) << r << "," << c;
        }
}

TEST(TextScreenRect, CopyScreenBlockWholeScreenBothWays) {
    struct Case {
        int16_t direction;
        bool toBuffer;
    };
    // direction is a byte: 0x0100 means 0.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{0xFF, false}, Case{0x0100, true}}) {
        SCOPED_TRACE(c.direction);
        Bench b(AdapterKind::Ega);
        platform::Machine& m = b.pc.machine;
        b.fillPattern(0, 0x0800);
        // One word more than the 80 * 25 cells of the screen; the extra word, index 2000, serves
        // as the marker checked after the copy.
        for (uint32_t i = 0; i <= 2000; ++i) m.setRaw16(kBufferLinear + 2 * i, uint16_t(0x9000 + i));
        CopyScreenBlock(b.lib, 1, 1, 80, 25, kBufferSegment, 0, c.direction);
        for (uint32_t i = 0; i < 2000; ++i) {
            // Turns the buffer index back into a 1-based cell: index 81 is row 2, column 2.
            const int r = int(i / 80) + 1, col = int(i % 80) + 1;
            const uint16_t screen = uint16_t(0x0800 + r * 97 + col * 3);
            const uint16_t buffer = uint16_t(0x9000 + i);
            // Screen and buffer are both checked, because a copy must fill the target and also
            // leave its source as it was.
            ASSERT_EQ(m.raw16(kBufferLinear + 2 * i), c.toBuffer ? screen : buffer) << i;
            ASSERT_EQ(b.cell(r, col), c.toBuffer ? screen : buffer) << i;
        }
        EXPECT_EQ(m.raw16(kBufferLinear + 2 * 2000), 0x9000 + 2000);  // word 2001 untouched
        EXPECT_TRUE(m.interruptsEnabled());
    }
}

TEST(TextScreenRect, CopyScreenBlockUsesFixedRowsOfAPartBlock) {
    Bench b(AdapterKind::Cga);
    b.int10(0x0001);  // 40 columns: the BIOS row length would be 80 bytes
    b.fillPattern(0, 0x0300);
    // The arguments are column, row, width and height: three cells in each of rows 5 and 6,
    // starting at column 10. The buffer offset 0x10 must be added to the segment start.
    CopyScreenBlock(b.lib, 10, 5, 3, 2, kBufferSegment, 0x10, 0);
    // The pattern was stored with 160-byte rows, so these values are found only if the copy steps
    // by 160 bytes too; columns 10 to 12 add 30, 33 and 36.
    const std::array<uint16_t, 6> want = {
        uint16_t(0x0300 + 5 * 97 + 30), uint16_t(0x0300 + 5 * 97 + 33), uint16_t(0x0300 + 5 * 97 + 36),
        uint16_t(0x0300 + 6 * 97 + 30), uint16_t(0x0300 + 6 * 97 + 33), uint16_t(0x0300 + 6 * 97 + 36)};
    for (uint32_t i = 0; i < want.size(); ++i) EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + 0x10 + 2 * i), want[i]);
}

// ---- nothing outside the text memory ---------------------------------------

struct ClipCase {
    const char* what;
    AdapterKind kind;
    std::function<void(LowLevelLibrary&)> draw;
    // Keeps a case from passing by drawing nothing at all. It is empty where the whole output lies
    // outside the text memory.
    std::optional<uint32_t> reached;  // an offset from the segment that the kept cells must reach
};

TEST(TextScreenClip, NothingIsWrittenOutsideTheTextMemory) {
    // Row 204 starts at 203 * 160 = 32480, which leaves 288 bytes or 144 cells before the 32 KB
    // end. 400 characters are sure to run past it.
    const std::string longText(400, 'x');
    // The offsets follow from the first or last cell that still fits. From column -5 the seventh
    // letter is the first on screen, at offset 0. The frame from column -3 to 5 has its right edge
    // in row 1 at offset 8. SetRectAttribute changes attribute bytes alone, hence the odd 0x7FFF.
    // Row 0 and row 300 lie wholly outside.
    const std::vector<ClipCase> cases = {
        {"PrintAtRowCol running past the end", AdapterKind::Mda,
         [&](LowLevelLibrary& l) { PrintAtRowCol(l, longText, 204, 1, 0x07); }, 0x7FFE},
        {"PrintAtRowCol keeping attributes past the end", AdapterKind::Cga,
         [&](LowLevelLibrary& l) { PrintAtRowCol(l, longText, 204, 1, 0xFF); }, 0x7FFE},
        {"FastPrint from a negative column", AdapterKind::Cga,
         [](LowLevelLibrary& l) { FastPrint(l, -5, 1, "abcdefgh", 0x07); }, 0x0000},
        {"FastPrint running past the end", AdapterKind::Cga,
         [&](LowLevelLibrary& l) { FastPrint(l, 1, 204, longText, 0x07); }, 0x7FFE},
        {"FastPrint at row 0", AdapterKind::Mda, [](LowLevelLibrary& l) { FastPrint(l, 1, 0, "abc", 0x07); },
         std::nullopt},
        {"ClearRect of the last rows a byte can name", AdapterKind::Vga,
         [](LowLevelLibrary& l) { ClearRect(l, 200, 1, 255, 255, 0x07); }, 0x7FFE},
        {"SetRectAttribute past the end", AdapterKind::Mda,
         [](LowLevelLibrary& l) { SetRectAttribute(l, 200, 1, 255, 80, 0x70); }, 0x7FFF},
        {"DrawBoxFrame around the start", AdapterKind::Hercules,
         [](LowLevelLibrary& l) { DrawBoxFrame(l, 0, -3, 3, 5, 1, 0x07); }, 0x0008},
        {"RestoreRect across both ends", AdapterKind::Cga,
         [](LowLevelLibrary& l) { RestoreRect(l, -2, -40, 255, 255, kBufferSegment, 0); }, 0x7FFE},
        {"CopyScreenBlock to a screen too small", AdapterKind::Mda,
         [](LowLevelLibrary& l) { CopyScreenBlock(l, -79, 200, 200, 10, kBufferSegment, 0, 1); }, 0x7FFE},
        {"CopyScreenBlock above the end", AdapterKind::Ega,
         [](LowLevelLibrary& l) { CopyScreenBlock(l, 1, 300, 80, 25, kBufferSegment, 0, 1); }, std::nullopt},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.kind);
        platform::Machine& m = b.pc.machine;
        const uint32_t base = b.textBase();
        constexpr uint32_t kGuard = 0x800;
        // 2 KB on either side of the 32 KB of text memory are filled with a known byte, so a stray
        // write shows up unless it happens to store AAh.
        for (uint32_t a = base - kGuard; a < base; ++a) m.setRaw8(a, 0xAA);
        for (uint32_t a = base + 0x8000; a < base + 0x8000 + kGuard; ++a) m.setRaw8(a, 0xAA);
        // Setting bit 0 makes every buffer byte non-zero, so a cell copied from the buffer can't
        // be mistaken for the zero planted at the reached offset.
        for (uint32_t a = 0; a < 0x10000; ++a) m.setRaw8(kBufferLinear + a, uint8_t(a | 1));
        // Planted before drawing; the call must overwrite it with something other than zero.
        if (c.reached) m.setRaw8(base + *c.reached, 0x00);
        c.draw(b.lib);
        for (uint32_t a = base - kGuard; a < base; ++a) {
            ASSERT_EQ(m.raw8(a), 0xAA) << std::hex << a;
        }
        for (uint32_t a = base + 0x8000; a < base + 0x8000 + kGuard; ++a) {
            ASSERT_EQ(m.raw8(a), 0xAA) << std::hex << a;
        }
        if (c.reached) {
            EXPECT_NE(m.raw8(base + *c.reached), 0x00);
        }
    }
}

TEST(TextScreenClip, SaveRectLeavesTheBufferWordsOfCutCellsAlone) {
    Bench b(AdapterKind::Cga);
    b.fillPattern(0, 0x0400);
    // Three words for columns 0 to 2 and one behind them as a marker.
    for (uint32_t i = 0; i < 4; ++i) b.pc.machine.setRaw16(kBufferLinear + 2 * i, 0xEEEE);
    // Row 1 from column 0: the first cell lies before the screen.
    SaveRect(b.lib, 1, 0, 1, 2, kBufferSegment, 0);
    // The cut cell still has its place in the buffer: its word is skipped, not filled by the next
    // cell, so column 1 stays at byte 2 and column 2 at byte 4.
    EXPECT_EQ(b.pc.machine.raw16(kBufferLinear), 0xEEEE);
    EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + 2), uint16_t(0x0400 + 97 + 3));
    EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + 4), uint16_t(0x0400 + 97 + 6));
    EXPECT_EQ(b.pc.machine.raw16(kBufferLinear + 6), 0xEEEE);
}

}  // namespace
}  // namespace toolkit::machine
