// Windows on the window stack, frames and shadows, the desktop, the
// colour scheme and its marker word, message and information boxes, the
// standard messages, help pages and the two sound signals. A headless
// machine with the scripted clock; cells are checked in video memory.
#include "toolkit/windows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/pc/bda.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/host/key_script.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/memory_map.hpp"
#include "toolkit/tests/toolkit_bench.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;

using namespace toolkit::bench;

// The toolkit keeps no mouse driver status until a reset has run, so every bench starts as a
// program does, with MouseAvailable at 1 when the driver answers -1.
struct Bench : ToolkitBench {
    explicit Bench(const ProgramProfile& profile = MeasurementProfile()) : ToolkitBench("windows", profile) {
        resetMouse();
    }
    // The screen when the script first acted (what the user saw while the routine waited).
    const Screen& shown() const { return recorder->screens.at(0); }
    // Rows and columns count from 1, so row 26, column 8 is (25 * 80 + 7) * 2 = byte 4014 of text
    // memory. This reads the live screen; cellOf reads the same cell from a copy such as shown().
    uint16_t cell(int row, int col) const { return pc.machine.raw16(kTextBase + uint32_t(((row - 1) * 80 + col - 1) * 2)); }
    void setMarker(uint16_t v) { pc.machine.setRaw16(platform::bda::kColourMarker, v); }
    uint16_t marker() const { return pc.machine.raw16(platform::bda::kColourMarker); }
};

// CP437 has one byte per character, so size() of the result is also the number of screen cells,
// which the box width sums below rely on.
std::string cp(std::string_view s) { return std::string(s); }

// ---- window stack -----------------------------------------------------------

TEST(WindowStack, NestedWindowsRestoreVideoMemoryByteForByte) {
    // The pattern gives each cell its own word, so a cell put back in the wrong place shows up in
    // the comparisons. A blank screen would hide that.
    Bench b;
    b.fillPattern();
    const Screen original = b.screen();
    // The help window's rectangle: rows 2..26, the last one beyond the visible page.
    SaveWindow(b.tk, 6, 2, 73, 24);
    // The frame takes columns 6..75 and rows 3..25. SaveWindow covers one column and one row more
    // than the width and height it is given, here 74 x 25 cells, which is what takes in the
    // shadow.
    DrawFrame(b.tk, 6, 3, 70, 23, 0x30, 1);  // its shadow lies on row 26
    const Screen withFirst = b.screen();
    // Proves that the shadow really reached row 26; otherwise the final comparison would say
    // nothing about cells below the visible page.
    ASSERT_EQ(attributeOf(withFirst, 26, 8), 0x08);
    // Saves columns 20..50 and rows 10..18: the frame of 29 x 8 cells plus two shadow columns and
    // one shadow row, with nothing to spare.
    SaveWindow(b.tk, 20, 10, 30, 8);
    DrawFrame(b.tk, 20, 10, 29, 8, 0x4F, 1);
    // Guards the next check: had the inner frame drawn nothing, the restore would pass without
    // doing any work.
    ASSERT_NE(b.screen(), withFirst);
    RestoreWindow(b.tk, 20, 10, 30, 8);
    EXPECT_EQ(b.screen(), withFirst);
    RestoreWindow(b.tk, 6, 2, 73, 24);
    EXPECT_EQ(b.screen(), original);
    // Level 1 is the stack with no window open, so equal numbers of pushes and pops must end
    // there.
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

// The arguments of one SaveWindow call. It takes (width + 1) * (height + 1) words of the buffer,
// so 79 x 24 means 80 * 25 = 2000 words.
struct Push {
    int16_t col, row, width, height;
};

// A push not listed in refused must succeed, also when it follows a refused one. That is why
// several cases end with a small push after the one that is turned away.
struct OverflowCase {
    const char* what;
    std::vector<Push> pushes;
    std::vector<int> refused;  // 0-based indices of the pushes that are refused
};

// Eleven shrinking rectangles, each inside the one before. The first nine need 403 + 348 + ... +
// 75 = 1983 of the 4000 words, so the tenth and eleventh are refused for their depth (kMaxLevels
// is 9) and not for lack of room.
std::vector<Push> deepNest() {
    std::vector<Push> pushes;
    for (int16_t i = 0; i < 11; ++i) pushes.push_back(Push{int16_t(i + 1), int16_t(i + 1), int16_t(30 - 2 * i), int16_t(12 - i)});
    return pushes;
}

// The limits in words: 80 * 51 = 4080 exceeds the whole buffer; after 80 * 25 = 2000, a further 80
// * 26 = 2080 no longer fits; twice 2000 is exactly 4000 and must still be accepted.
const std::vector<OverflowCase> kOverflowCases = {
    {"a tenth and an eleventh level", deepNest(), {9, 10}},
    {"one rectangle larger than the buffer", {{1, 1, 10, 5}, {1, 1, 79, 50}, {3, 2, 6, 3}}, {1}},
    {"a rectangle larger than what is left", {{1, 1, 79, 24}, {1, 1, 79, 25}, {3, 2, 6, 3}}, {1}},
    {"two rectangles that fill the buffer to its last word", {{1, 1, 79, 24}, {1, 1, 79, 24}}, {}},
    {"a negative size", {{1, 1, 10, 5}, {3, 3, -2, 4}, {3, 2, 6, 3}}, {1}},
};

bool refused(const OverflowCase& c, std::size_t i) {
    return std::find(c.refused.begin(), c.refused.end(), int(i)) != c.refused.end();
}

// A caller pops whatever it pushed, without knowing whether the push was refused. The pop must
// therefore recognise a refused level and use it up without touching the screen, or later pops
// would restore the wrong windows.
TEST(WindowStack, RefusedPushesRestoreNothingAndKeepTheStackBalanced) {
    for (const OverflowCase& c : kOverflowCases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.fillPattern();
        // A sentinel behind the buffer's last word.
        constexpr uint32_t kBehind = (uint32_t(memory::kWindowStackSegment) << 4) + 2 * 4001;
        // Buffer words count from 1 and word w lies at byte 2 * w, so byte 8002 is the first one
        // past word 4000. An off-by-one in the size check of the exact-fit case would overwrite
        // these marks.
        for (uint32_t i = 0; i < 64; ++i) b.pc.machine.setRaw8(kBehind + i, 0xA5);

        std::vector<Screen> before;  // the screen before push i
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            const Push& p = c.pushes[i];
            before.push_back(b.screen());
            // The frame has no shadow and so stays inside the saved rectangle. Neighbouring levels
            // get different attributes, from 0x10 to 0x70, so that restoring the wrong level is
            // seen.
            SaveWindow(b.tk, p.col, p.row, p.width, p.height);
            // What a refused push's window draws cannot come back; the others' can.
            if (!refused(c, i)) DrawFrame(b.tk, p.col, p.row, p.width, p.height, int16_t(0x10 + 0x10 * (i % 7)), 0);
        }
        // Pops in reverse order with the same rectangles as the pushes. The index is tested before
        // it is lowered, so the unsigned counter runs down to 0 without wrapping.
        for (std::size_t i = c.pushes.size(); i-- > 0;) {
            const Push& p = c.pushes[i];
            const Screen now = b.screen();
            RestoreWindow(b.tk, p.col, p.row, p.width, p.height);
            // For a refused level the screen is compared with the moment just before the pop; for
            // the others, with the copy taken before the matching push.
            if (refused(c, i)) {
                EXPECT_EQ(b.screen(), now) << "pop " << i << " restored something";
            } else {
                EXPECT_EQ(b.screen(), before[i]) << "pop " << i;
            }
        }
        EXPECT_EQ(b.tk.Windows.Pointer, 1);
        // RefusedDepth must return to 0 along with Pointer, or a later pop would be taken for the
        // partner of a refused push.
        EXPECT_EQ(b.tk.Windows.RefusedDepth, 0);
        for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(b.pc.machine.raw8(kBehind + i), 0xA5) << i;
        // The stack works as new afterwards.
        const Screen clean = b.screen();
        // A full-screen window needs 2000 words and so checks that the earlier pops gave their
        // space back.
        SaveWindow(b.tk, 1, 1, 79, 24);
        DrawFrame(b.tk, 1, 1, 80, 25, 0x70, 0);
        RestoreWindow(b.tk, 1, 1, 79, 24);
        EXPECT_EQ(b.screen(), clean);
    }
}

// Pointer must not fall below 1, since the next push takes its place in the buffer from the
// current level.
TEST(WindowStack, APopWithNothingOpenDoesNothing) {
    Bench b;
    b.fillPattern();
    const Screen original = b.screen();
    RestoreWindow(b.tk, 1, 1, 79, 24);
    EXPECT_EQ(b.screen(), original);
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

// ---- frames and desktop -------------------------------------------------------

TEST(Frame, ShadowKinds) {
    // Shadow kind 0 draws none, kind 1 draws the right and the bottom part, kind 2 the right part
    // only.
    struct Case {
        int16_t shadow;
        bool right, bottom;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.shadow);
        Bench b;
        b.fillPattern();
        const Screen original = b.screen();
        DrawFrame(b.tk, 10, 5, 20, 6, 0x1E, c.shadow);  // columns 10..29, rows 5..10
        // A cell holds the attribute in its high byte and the CP437 character in its low byte. The
        // corners and edges are the double-line characters, and 0x1E20 is a blank inside the
        // frame, which shows that the frame also clears its interior.
        EXPECT_EQ(b.cell(5, 10), 0x1E00 | 201);
        EXPECT_EQ(b.cell(5, 29), 0x1E00 | 187);
        EXPECT_EQ(b.cell(10, 10), 0x1E00 | 200);
        EXPECT_EQ(b.cell(10, 29), 0x1E00 | 188);
        EXPECT_EQ(b.cell(5, 11), 0x1E00 | 205);
        EXPECT_EQ(b.cell(7, 10), 0x1E00 | 186);
        EXPECT_EQ(b.cell(7, 15), 0x1E20);
        // The scan goes beyond the frame and its shadow on all four sides, so a stray write next
        // to them is caught as well.
        for (int row = 4; row <= 12; ++row) {
            for (int col = 8; col <= 32; ++col) {
                const bool inside = row >= 5 && row <= 10 && col >= 10 && col <= 29;
                // The shadow is shifted one row down and two columns right: its right part starts
                // at row 6, not 5, and its bottom part at column 12, not 10.
                const bool rightShadow = c.right && row >= 6 && row <= 10 && (col == 30 || col == 31);
                const bool bottomShadow = c.bottom && row == 11 && col >= 12 && col <= 31;
                if (inside) continue;
                const uint16_t was = cellOf(original, row, col);
                if (rightShadow || bottomShadow) {
                    // attribute ColourPalette(8), the character stays
                    EXPECT_EQ(b.cell(row, col), (was & 0xFF) | 0x0800) << row << "," << col;
                } else {
                    EXPECT_EQ(b.cell(row, col), was) << row << "," << col;
                }
            }
        }
    }
}

TEST(Desktop, RowsAreShadedBetweenTwoBars) {
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        Bench b;
        b.fillPattern();
        // The flag has to be set before ApplyColourScheme, which builds the palette from it. The
        // bars use palette entry 3, which is 3 in colour and 7 on a monochrome screen, hence
        // 0x0300 or 0x0700 below.
        b.planes.Device.MonochromeFlag = mono ? 1 : 0;
        int16_t keep = 0;
        ApplyColourScheme(b.tk, keep);
        const Screen original = b.screen();
        ClearDesktopRows(b.tk, 2, 25);
        const uint16_t bar = uint16_t((mono ? 0x0700 : 0x0300) | 179);
        for (int row = 2; row <= 25; ++row) {
            EXPECT_EQ(b.cell(row, 1), bar) << row;
            EXPECT_EQ(b.cell(row, 80), bar) << row;
            for (int col = 2; col <= 79; ++col) ASSERT_EQ(b.cell(row, col), 0x0700 | 177) << row << "," << col;
        }
        // Row 1 lies outside the range 2..25, whose ends are both included, and must keep its
        // cells.
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(b.cell(1, col), cellOf(original, 1, col));
    }
}

// ---- colour scheme -----------------------------------------------------------------

TEST(ColourScheme, MarkerWordSwitchesWithinItsPair) {
    // The marker has two pairs, 0x0202/0x0303 and 0x0404/0x0505, where the first of each means
    // colour and the second monochrome. The scheme moves only within the pair it finds, so mono 1
    // turns 0x0404 into 0x0505; words outside the pairs, such as 0x0203, stay as they are.
    struct Case {
        int16_t mono;
        uint16_t before, after;
    };
    const Case cases[] = {
        {0, 0x0202, 0x0202}, {0, 0x0303, 0x0202}, {0, 0x0404, 0x0404}, {0, 0x0505, 0x0404},
        {1, 0x0202, 0x0303}, {1, 0x0303, 0x0303}, {1, 0x0404, 0x0505}, {1, 0x0505, 0x0505},
        {0, 0x0000, 0x0000}, {1, 0x0000, 0x0000}, {1, 0x0203, 0x0203}, {0, 0x0305, 0x0305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mono " << c.mono << " marker " << std::hex << c.before);
        Bench b;
        b.setMarker(c.before);
        b.planes.Device.MonochromeFlag = c.mono;
        int16_t keep = 0;
        ApplyColourScheme(b.tk, keep);
        EXPECT_EQ(b.marker(), c.after);
    }
}

// The second state shares the run time, and so the machine's memory, but has its own plane
// records. The mode can therefore reach it only through the marker word.
TEST(ColourScheme, TheNextStartReadsTheModeFromTheMarker) {
    Bench b;
    b.setMarker(0x0404);
    EXPECT_EQ(DetectMonochromeFlag(b.tk), 0x0404);
    EXPECT_EQ(b.planes.Device.MonochromeFlag, 0);
    b.planes.Device.MonochromeFlag = 1;
    int16_t keep = 0;
    ApplyColourScheme(b.tk, keep);
    PlaneRecords nextPlanes;
    ToolkitState next(b.rt, nextPlanes);
    EXPECT_EQ(DetectMonochromeFlag(next), 0x0505);
    EXPECT_EQ(nextPlanes.Device.MonochromeFlag, 1);
}

TEST(ColourScheme, DetectionReadsTheMarkerAndNeverWritesIt) {
    struct Case {
        uint16_t marker;
        int16_t flag;
    };
    for (const Case c : {Case{0x0202, 0}, Case{0x0303, 1}, Case{0x0404, 0}, Case{0x0505, 1}, Case{0x0000, 0},
                         Case{0x0302, 0}}) {
        SCOPED_TRACE(c.marker);
        Bench b;
        b.setMarker(c.marker);
        // Starts with the opposite flag, so a detection that leaves the flag alone fails in each
        // case. A word outside the known pairs, such as 0x0302, counts as colour.
        b.planes.Device.MonochromeFlag = int16_t(1 - c.flag);
        EXPECT_EQ(uint16_t(DetectMonochromeFlag(b.tk)), c.marker);
        EXPECT_EQ(b.planes.Device.MonochromeFlag, c.flag);
        EXPECT_EQ(b.marker(), c.marker);
    }
}

// A keep of 1 preserves the colour slots only on a colour screen; monochrome replaces them
// regardless. In each case keep comes back as 0, so the request holds for one call.
TEST(ColourScheme, PaletteMenuAttributesAndSlotDefaults) {
    struct Case {
        int16_t mono, keep;
        bool slotsKept;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "mono " << c.mono << " keep " << c.keep);
        Bench b;
        b.planes.Device.MonochromeFlag = c.mono;
        // Zero is none of the defaults for slots 1..7, so it tells kept slots from freshly set
        // ones.
        b.tk.Colours.UiColour.fill(0);  // as with no settings file
        int16_t keep = c.keep;
        ApplyColourScheme(b.tk, keep);
        EXPECT_EQ(keep, 0);
        for (int i = 0; i < 16; ++i) {
            // In monochrome, entry 0 stays black and 15 stays bright white, while everything
            // between becomes 7: entry 4, for example, gives 7.
            const int want = c.mono == 0 ? i : (i == 0 ? 0 : i == 15 ? 15 : 7);
            EXPECT_EQ(b.tk.Colours.ColourPalette[std::size_t(i)], want) << i;
        }
        const std::array<int16_t, 5> menu =
            c.mono ? std::array<int16_t, 5>{0x70, 7, 7, 7, 7} : std::array<int16_t, 5>{0x30, 0x78, 0x4F, 0x34, 0x4F};
        EXPECT_EQ(b.tk.Colours.MenuAttributes, menu);
        const std::array<int16_t, 8> slots =
            c.slotsKept ? std::array<int16_t, 8>{}
            : c.mono    ? std::array<int16_t, 8>{0, 7, 7, 7, 7, 7, 7, 7}
                        : std::array<int16_t, 8>{0, 2, 6, 3, 5, 1, 4, 4};
        for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(b.tk.Colours.UiColour[i], slots[i]) << i;
    }
}

TEST(ColourScheme, TheMouseTextCursorInverts) {
    Bench b;
    Bench reference;
    machine::SetMouseTextCursor(reference.tk.Low, -2, -2);
    // Begins with other masks than the expected ones, so the test passes only if ApplyColourScheme
    // sets the cursor itself.
    machine::SetMouseTextCursor(b.tk.Low, 7, 1);
    int16_t keep = 0;
    ApplyColourScheme(b.tk, keep);
    EXPECT_EQ(b.pc.mouse.screenMask(), reference.pc.mouse.screenMask());
    EXPECT_EQ(b.pc.mouse.cursorMask(), reference.pc.mouse.cursorMask());
}

// The flag keeps the toolkit's own scheme from writing the marker, and a hook replaces that scheme
// altogether. Both ways must leave the marker alone and still clear keep.
TEST(ColourScheme, APhLikeProfileLeavesTheMarkerAlone) {
    ProgramProfile quiet;
    quiet.WritesColourMarker = false;
    ProgramProfile hooked;
    int hookCalls = 0;
    hooked.WritesColourMarker = false;
    hooked.ApplyColourScheme = [&hookCalls](ToolkitState& tk, int16_t& keep) {
        ++hookCalls;
        tk.Colours.MenuAttributes = {127, 7, 15, 7, 112};
        keep = 0;
    };
    for (const ProgramProfile* profile : {&quiet, &hooked}) {
        for (const uint16_t marker : {uint16_t(0x0202), uint16_t(0x0505)}) {
            Bench b(*profile);
            b.setMarker(marker);
            // The flag contradicts the marker on purpose: with writing allowed, 0x0202 would
            // become 0x0303 and 0x0505 would become 0x0404, so an unwanted write is visible.
            b.planes.Device.MonochromeFlag = marker == 0x0202 ? 1 : 0;
            int16_t keep = 1;
            ApplyColourScheme(b.tk, keep);
            EXPECT_EQ(b.marker(), marker);
            EXPECT_EQ(keep, 0);
        }
    }
    // Once for each of the two markers, and only with the profile that has the hook.
    EXPECT_EQ(hookCalls, 2);
}

// ---- message boxes ------------------------------------------------------------------

TEST(MessageBox, OddWidthIsPlacedByHalfTheWidthRoundedDown) {
    Bench b;
    b.fillPattern();
    const Screen original = b.screen();
    // Message lines count from 1, and entry 0 is not shown. The box is the longest line plus 4
    // wide and the line count plus 2 high; its column is 40 - 11 / 2 = 35 and its row 24 - 4 = 20.
    b.tk.Messages.MessageLines[1] = " Hallo ";       // 7 characters: W = 11
    b.tk.Messages.MessageLines[2] = " x ";
    b.script("q");
    std::string key;
    int16_t attribute = 0x4F;
    ShowMessageBox(b.tk, 2, key, attribute);
    EXPECT_EQ(key, "q");
    EXPECT_EQ(attribute, 0x4F);
    // The copy was taken just before the script typed its key. By now the box itself is gone, as
    // the comparison of the live screen with the original shows further down.
    const Screen& s = b.shown();
    // W = 11, H = 4: columns 35..45, rows 20..23.
    EXPECT_EQ(cellOf(s, 20, 35), 0x4F00 | 201);
    EXPECT_EQ(cellOf(s, 23, 45), 0x4F00 | 188);
    EXPECT_EQ(cellOf(s, 20, 34), cellOf(original, 20, 34));
    EXPECT_EQ(textOf(s, 21, 37, 7), " Hallo ");
    EXPECT_EQ(attributeOf(s, 21, 37), 0x4F);
    EXPECT_EQ(textOf(s, 22, 37, 3), " x ");
    // shadow: columns 46..47 of rows 21..24, row 24 from column 37
    for (int row = 21; row <= 24; ++row) {
        for (int col : {46, 47}) {
            EXPECT_EQ(cellOf(s, row, col), (cellOf(original, row, col) & 0xFF) | 0x0800) << row << "," << col;
        }
    }
    EXPECT_EQ(attributeOf(s, 24, 37), 0x08);
    EXPECT_EQ(attributeOf(s, 24, 45), 0x08);
    // The cells just left of the bottom shadow and just above the right one must be unchanged,
    // which fixes where the shadow begins.
    EXPECT_EQ(cellOf(s, 24, 36), cellOf(original, 24, 36));
    EXPECT_EQ(cellOf(s, 20, 46), cellOf(original, 20, 46));
    EXPECT_EQ(b.screen(), original);
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

TEST(MessageBox, ReturnsTheKeyThatClosedIt) {
    struct Case {
        const char* script;
        std::string key;
    };
    // A key without a character is reported by its scan code alone: Up is 0x48, the letter H. A
    // mouse click counts as Enter.
    for (const Case& c : {Case{"a", "a"}, Case{"{Enter}", "\r"}, Case{"{Esc}", "\x1B"}, Case{"{Up}", "H"},
                          Case{"{wait 3}{click 3,3}", "\r"}}) {
        SCOPED_TRACE(c.script);
        Bench b;
        b.tk.Messages.MessageLines[1] = "Text";
        b.script(c.script);
        std::string key;
        int16_t attribute = 0x40;
        // The machine halts when a routine goes on waiting after the script has run out. Catching
        // that here reports the one case and lets the others run.
        try {
            ShowMessageBox(b.tk, 1, key, attribute);
        } catch (const platform::MachineHalt& h) {
            ADD_FAILURE() << "halt " << h.exitCode;
        }
        EXPECT_EQ(key, c.key);
    }
}

TEST(MessageBox, ALineCountBeyondTheMessageLinesShowsTen) {
    Bench b;
    // Fills all 11 entries, 0 included, so that a box starting at the wrong index would show Zeile
    // 0.
    for (std::size_t i = 0; i < b.tk.Messages.MessageLines.size(); ++i) {
        b.tk.Messages.MessageLines[i] = "Zeile " + std::to_string(i);
    }
    b.script("{wait 3}a");
    std::string key;
    int16_t attribute = 0x40;
    // The array ends at index 10, so a count of 15 has to be cut to ten before any line is read.
    ShowMessageBox(b.tk, 15, key, attribute);
    // ten lines of up to 8 characters: H = 12, row 12; W = 12, column 34
    EXPECT_EQ(textOf(b.shown(), 13, 36, 7), "Zeile 1");
    EXPECT_EQ(textOf(b.shown(), 22, 36, 8), "Zeile 10");
    EXPECT_EQ(cellOf(b.shown(), 12, 34), 0x4000 | 201);
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

TEST(MessageBox, MonochromeLinesInBlackOnGrey) {
    Bench b;
    b.planes.Device.MonochromeFlag = 1;
    b.tk.Messages.MessageLines[1] = "Text";
    b.script("a");
    std::string key;
    int16_t attribute = 0x4F;
    ShowMessageBox(b.tk, 1, key, attribute);
    // The attribute is passed by reference: on a monochrome screen the caller's 0x4F is replaced
    // by 0x70.
    EXPECT_EQ(attribute, 0x70);
    // W = 8, H = 3: column 36, row 21; the line at row 22, column 38.
    EXPECT_EQ(textOf(b.shown(), 22, 38, 4), "Text");
    EXPECT_EQ(attributeOf(b.shown(), 22, 38), 0x70);
}

TEST(MessageBox, WaitsForAKeyEvenWithoutSound) {
    Bench b;
    b.planes.Device.BeepEnabled = 0;
    b.tk.Messages.MessageLines[1] = "Text";
    b.script("");
    std::string key;
    int16_t attribute = 0x40;
    // With an empty script no key can come, so the halt proves that the box was waiting. A box
    // that returned at once would throw nothing.
    EXPECT_THROW(ShowMessageBox(b.tk, 1, key, attribute), platform::MachineHalt);
    EXPECT_TRUE(b.pc.speaker.log().empty());
}

TEST(InfoWindow, TwoLineFeedsInARowLeaveAnEmptyRow) {
    Bench b;
    b.fillPattern();
    const Screen original = b.screen();
    b.script("{wait 1}x");
    std::string key;
    // The window covers columns 10..49 and rows 3..12. Its title is on row 4, the rule on row 5,
    // and the text starts on row 6, where each line feed moves down one row: ab on 6, nothing on
    // 7, cd on 8, ef on 9.
    ShowInfoWindow(b.tk, 10, 3, 40, 10, 3, 1, "Titel", "ab\n\ncd\nef", key);
    EXPECT_EQ(key, "x");
    const Screen& s = b.shown();
    EXPECT_EQ(textOf(s, 4, 13, 5), "Titel");
    EXPECT_EQ(attributeOf(s, 4, 13), 0x03);
    // One tee, 38 dashes and one tee make up the window's full width of 40, so the rule joins both
    // side edges.
    const std::string rule = std::string(1, char(199)) + std::string(38, char(196)) + char(182);
    EXPECT_EQ(b.tk.Messages.DialogStrings[2], rule);
    EXPECT_EQ(textOf(s, 5, 10, 40), rule);
    EXPECT_EQ(attributeOf(s, 5, 10), 0x30);
    EXPECT_EQ(textOf(s, 6, 12, 2), "ab");
    EXPECT_EQ(attributeOf(s, 6, 12), 0x30);
    // The empty row must be blank across the whole interior, not left with the pattern that was
    // there before.
    EXPECT_EQ(textOf(s, 7, 11, 38), std::string(38, ' '));
    EXPECT_EQ(textOf(s, 8, 12, 2), "cd");
    EXPECT_EQ(textOf(s, 9, 12, 2), "ef");
    // The key prompt: one line of 32 characters, W = 36, columns 22..57, rows 21..23.
    EXPECT_EQ(textOf(s, 22, 24, 32), cp(" Bitte Drücken Sie eine Taste ! "_cp));
    EXPECT_EQ(attributeOf(s, 22, 24), 0x57);
    // The prompt is taken away, the window itself stays for its caller.
    EXPECT_EQ(textOf(b.screen(), 6, 12, 2), "ab");
    // This cell belongs to the prompt but lies outside the window, so it must show the pattern
    // again.
    EXPECT_EQ(cellOf(b.screen(), 22, 24), cellOf(original, 22, 24));
}

TEST(InfoWindow, MonochromePrompt) {
    Bench b;
    b.planes.Device.MonochromeFlag = 1;
    b.script("x");
    std::string key;
    ShowInfoWindow(b.tk, 10, 3, 40, 10, 7, 0, "T", "t", key);
    EXPECT_EQ(attributeOf(b.shown(), 22, 24), 0x70);
}

// ---- standard messages ---------------------------------------------------------------

struct StandardCase {
    const char* what;
    int which;  // 0 no data, 1 too few, 2 data will be replaced
    int16_t planeCount, plane;
    std::string line1, line2;
};

TEST(StandardMessages, LinesByPlaneCountAndPlane) {
    const std::vector<StandardCase> cases = {
        {"no data, four planes", 0, 4, 3, cp(" Es sind keine Daten im Speicher ! "_cp),
         cp("   Drücken Sie eine beliebige Taste!    "_cp)},
        {"no data, plane 1 of 2", 0, 2, 1, cp(" Es sind keine Daten im Speicher für Kanal 1 ! "_cp),
         cp("   Drücken Sie eine beliebige Taste!    "_cp)},
        {"no data, plane 2 of 2", 0, 2, 2, cp(" Es sind keine Daten im Speicher für Kanal 2 ! "_cp),
         cp("   Drücken Sie eine beliebige Taste!    "_cp)},
        {"too few, four planes", 1, 4, 1, cp(" Es sind zu wenig Daten im Speicher ! "_cp),
         cp(" Drücken Sie eine beliebige Taste! "_cp)},
        {"too few, plane 1 of 2", 1, 2, 1, cp(" Es sind zuwenig Daten im Speicher für Kanal 1 ! "_cp),
         cp(" Drücken Sie eine beliebige Taste! "_cp)},
        {"too few, plane 2 of 2", 1, 2, 2, cp(" Es sind zuwenig Daten im Speicher für Kanal 2 ! "_cp),
         cp(" Drücken Sie eine beliebige Taste! "_cp)},
        {"replace, one plane", 2, 1, 1, cp(" Achtung: Der Rechner (nicht die Festplatte) stellt nur Platz"_cp),
         cp(" für einen Datensatz zur Verfügung. Die von Ihnen angwählte  "_cp)},
        {"replace, two planes", 2, 2, 1, cp(" Achtung: Der Rechner (nicht die Festplatte) stellt nur Platz"_cp),
         cp(" für zwei Datensätze zur Verfügung. Die von Ihnen angwählte  "_cp)},
        {"replace, four planes", 2, 4, 1, cp(" Achtung: Der Rechner (nicht die Festplatte) stellt nur Platz"_cp),
         cp(" für vier Datensätze zur Verfügung. Die von Ihnen angwählte  "_cp)},
    };
    for (const StandardCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Replaces the four planes that the bench set up, since the wording depends on the plane
        // count and, with two planes, on the current plane.
        b.planes.dimension(c.planeCount, 351);
        b.planes.Limits.CurrentPlane = c.plane;
        // The wait keeps Esc back while the opening buzz sounds, so that the first screen recorded
        // already shows the box.
        b.script("{wait 20}{Esc}");
        std::string key;
        if (c.which == 0) ShowNoDataMessage(b.tk);
        if (c.which == 1) ShowTooFewDataMessage(b.tk);
        if (c.which == 2) WarnDataWillBeReplaced(b.tk, key);
        const int n = c.which == 2 ? 7 : 2;
        // The warning has seven lines but a case lists only two, so its longest line is given as
        // 61 instead of being measured.
        const std::size_t longest = c.which == 2 ? 61 : std::max(c.line1.size(), c.line2.size());
        const int w = int(longest) + 4;
        const int col = 40 - w / 2;
        // For the first case the longer line has 40 characters: w = 44, column 40 - 22 = 18, row
        // 24 - 4 = 20, and the text begins at row 21, column 20. The warning gives w = 65, column
        // 8 and row 15.
        const int row = 24 - (n + 2);
        const Screen& s = b.shown();
        EXPECT_EQ(textOf(s, row + 1, col + 2, c.line1.size()), c.line1);
        EXPECT_EQ(textOf(s, row + 2, col + 2, c.line2.size()), c.line2);
        EXPECT_EQ(attributeOf(s, row + 1, col + 2), 0x40);
        if (c.which == 2) {
            EXPECT_EQ(key, "\x1B");
            EXPECT_EQ(textOf(s, row + 6, col + 2, 61), std::string(61, ' '));
            EXPECT_EQ(textOf(s, row + 7, col + 2, 61),
                      cp(" Eine beliebige Taste löscht den noch aktuellen Datensatz !! "_cp));
        }
        // the buzz first, then the box's click
        const auto& tones = b.pc.speaker.log();
        // Stops the test on a wrong count, because the lines below index both tones.
        ASSERT_EQ(tones.size(), 2u);
        EXPECT_NEAR(tones[0].frequencyHz, 60, 1);
        EXPECT_NEAR(tones[1].frequencyHz, 880, 9);
    }
}

// ---- help pages ------------------------------------------------------------------------

TEST(HelpWindow, FrameTitleRuleAndLines) {
    Bench b;
    b.fillPattern();
    const Screen original = b.screen();
    b.script("x");
    // The layout lists the rectangle to save, then the frame's column, row, width and height, then
    // the title's column. The frame spans columns 6..75 and rows 3..23. Each text line brings its
    // own column, and the lines follow one another from row 6.
    ShowHelpWindow(b.tk, HelpPageLayout{6, 2, 73, 24, 6, 3, 70, 21, 11}, " Titel ",
                   {{8, "erste Zeile"}, {8, ""}, {10, "dritte"}});
    const Screen& s = b.shown();
    EXPECT_EQ(cellOf(s, 3, 6), 0x3000 | 201);
    EXPECT_EQ(cellOf(s, 23, 75), 0x3000 | 188);
    EXPECT_EQ(textOf(s, 4, 11, 7), " Titel ");
    EXPECT_EQ(attributeOf(s, 4, 11), 0x03);
    EXPECT_EQ(textOf(s, 5, 6, 70), std::string(1, char(199)) + std::string(68, char(196)) + char(182));
    EXPECT_EQ(textOf(s, 6, 8, 11), "erste Zeile");
    EXPECT_EQ(attributeOf(s, 6, 8), 0x30);
    // An empty help line still takes up a row and clears it from column 7 to 74.
    EXPECT_EQ(textOf(s, 7, 7, 68), std::string(68, ' '));
    EXPECT_EQ(textOf(s, 8, 10, 6), "dritte");
    EXPECT_EQ(attributeOf(s, 24, 8), 0x08);  // the shadow on row 24
    EXPECT_EQ(b.screen(), original);
}

// ---- sound signals ----------------------------------------------------------------------

TEST(SoundSignal, ClickAndBuzzByBeepSettingAndProfile) {
    // These hooks differ from the toolkit's own sounds in one point: the click asks BeepEnabled
    // itself, while the error buzz ignores it. So the buzz is expected even with the beep off.
    ProgramProfile ph;
    ph.SoundClick = [](ToolkitState& tk) {
        if (tk.device().BeepEnabled == 1) machine::PlayTone(tk.Low, 880, 1);
    };
    ph.SoundError = [](ToolkitState& tk) { machine::PlayTone(tk.Low, 60, 8); };
    struct Case {
        const char* what;
        const ProgramProfile* profile;
        int16_t beep, kind;
        double frequency;  // 0: silent
        int ticks;
    };
    const Case cases[] = {
        {"click, beep on", &MeasurementProfile(), 1, 0, 880, 1},
        {"buzz, beep on", &MeasurementProfile(), 1, 1, 60, 8},
        {"click, beep off", &MeasurementProfile(), 0, 0, 0, 0},
        {"buzz, beep off", &MeasurementProfile(), 0, 1, 0, 0},
        {"other kind", &MeasurementProfile(), 1, 2, 0, 0},
        {"pH click, beep on", &ph, 1, 0, 880, 1},
        {"pH buzz, beep on", &ph, 1, 1, 60, 8},
        {"pH click, beep off", &ph, 0, 0, 0, 0},
        {"pH buzz, beep off", &ph, 0, 1, 60, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(*c.profile);
        b.planes.Device.BeepEnabled = c.beep;
        SoundSignal(b.tk, c.kind);
        const auto& tones = b.pc.speaker.log();
        if (c.frequency == 0) {
            EXPECT_TRUE(tones.empty());
            continue;
        }
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_NEAR(tones[0].frequencyHz, c.frequency, c.frequency / 100);
        const double tickUs = 1e6 / platform::Machine::kTicksPerSecond;
        const double us = double(tones[0].endUs - tones[0].startUs);
        // A tone can begin part way through a clock tick, so one of 8 ticks may last anything
        // above 7 and up to 8. The extra microsecond allows for rounding.
        EXPECT_GT(us, (c.ticks - 1) * tickUs);
        EXPECT_LE(us, c.ticks * tickUs + 1);
    }
}

}  // namespace
}  // namespace toolkit
