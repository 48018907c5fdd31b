// The selection list: the first window, keys and their bounds, the scroll
// bar and its thumb, mouse clicks and the thumb drag, the check mark and
// the row handed back, column lines, the frame, title and hint texts in
// colour and monochrome, the saved screen, the F1 page (the toolkit's and
// a program's own), the data-pair lines and their column header. A
// headless machine with the scripted clock; cells are checked in video
// memory.
#include "toolkit/selection_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/pc/cp437.hpp"
#include "platform/host/key_script.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/tests/toolkit_bench.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;

using namespace toolkit::bench;

// A cell is one 16-bit word: the character code lies in the low byte and the attribute in the high
// byte, so 0x30B3 splits into character 0xB3 and attribute 0x30.
uint8_t charOf(const Screen& s, int row, int col) { return uint8_t(cellOf(s, row, col) & 0xFF); }
uint8_t attrOf(const Screen& s, int row, int col) { return uint8_t(cellOf(s, row, col) >> 8); }
// Every cell of the run of text in one attribute.
bool allAttr(const Screen& s, int row, int col, int count, uint8_t attribute) {
    // Stops at the first cell that differs and does not say which one it was, so callers that loop
    // over lines add the line or row to the message. A count of 0 passes.
    for (int i = 0; i < count; ++i)
        if (attrOf(s, row, col + i) != attribute) return false;
    return true;
}
// Makes a std::string of a CP437 literal without converting a byte, so that it can be joined by +
// with single codes such as char(24) and compared with textOf.
std::string cp(std::string_view s) { return std::string(s); }

// Equal screens, or where the first difference lies.
testing::AssertionResult sameScreen(const Screen& a, const Screen& b) {
    // A screen is a run of byte pairs, character then attribute, so the step is 2; i + 1 in the
    // bound keeps an odd tail from being read past its end. Byte 1660 is cell 830, reported as row
    // 11, column 31.
    for (std::size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
            const std::size_t cell = i / 2;
            return testing::AssertionFailure() << "cell row " << cell / 80 + 1 << " column " << cell % 80 + 1
                                               << ": " << std::hex << (a[i] | a[i + 1] << 8) << " vs "
                                               << (b[i] | b[i + 1] << 8);
        }
    }
    // The sizes are compared last, so that a difference within the common part is reported with
    // its place first.
    if (a.size() != b.size()) return testing::AssertionFailure() << "sizes differ";
    return testing::AssertionSuccess();
}

// The list of the tests: title at row 5, column 10, frame 30 wide, 5 rows.
struct ListCall {
    // rows is the height of the line area and shown the number of item lines in it. shown may be
    // the smaller one: with 8 and 5, three rows below the last line stay free of items.
    int16_t row = 5, col = 10, width = 30, rows = 5, shown = 5, count = 10;
    int16_t columnLines = 0, itemWidth = 20;
    std::string title = " Auswahl ";
    // selection and header go in and come back. selection returns the chosen item, or count after
    // Esc; header asks for a column header on entry and returns the screen row of the chosen line,
    // but keeps its value after Esc.
    int16_t selection = 1, colour = 3, header = 0, shadow = 0, save = 0;

    // The frame begins two columns left of col and is width wide, so its right border lies in col
    // - 2 + width - 1; with the defaults 10 + 30 - 3 = 37. The bar replaces that border.
    int scrollColumn() const { return col + width - 3; }
    int lineRow(int line) const { return row + 1 + line; }  // line 1..shown
};

std::string itemText(int i) {
    // The number is padded to two digits, which gives 12 characters for items 1 to 99. The tests
    // rely on this when they read or check 12 cells of a line.
    std::string n = std::to_string(i);
    if (n.size() < 2) n.insert(0, "0");
    return " Punkt " + n + "   ";
}

// One machine with one list on it. A test fills a ListCall, run() plays the keys, and the result
// is read from the ListCall, from the screens recorded on the way (seen) or from the final screen
// (settled).
struct Bench : ToolkitBench {
    explicit Bench(const ProgramProfile& profile = MeasurementProfile()) : ToolkitBench("list", profile) {
        resetMouse();
        tk.Mouse.MouseAvailable = 1;
        // The pointer waits in the bottom-right corner, away from the list.
        machine::MoveMouseTo(tk.Low, 79 * 8, 24 * 8);
    }

    // Counted from 1 like the list's items; element 0 is only a filler. A test that wants its own
    // texts fills this before run(), which supplies the standard ones just when it finds the
    // vector empty.
    std::vector<std::string> items;

    // Hides the base's script() and fixes its second argument, so run() and the tests that call it
    // directly work with the same setting.
    void script(const std::string& keys) { ToolkitBench::script(keys, true); }
    // Runs the list with the script; false when it still waited at the end.
    bool run(ListCall& c, const std::string& keys) {
        // The size is count + 1 because of the unused element 0. Texts from an earlier run on the
        // same bench are kept, so a later run with a larger count would need its own.
        if (items.empty()) {
            items.assign(std::size_t(c.count) + 1, std::string());
            for (int i = 1; i <= c.count; ++i) items[std::size_t(i)] = itemText(i);
        }
        script(keys);
        // Only the halt of the machine counts as still waiting; any other exception goes on to the
        // test and fails it.
        try {
            // The fields of c are passed themselves, not copies made here, so what the list writes
            // to selection and header is found in c afterwards.
            SelectFromList(tk, c.row, c.col, c.width, c.rows, c.shown, c.count, c.columnLines, c.itemWidth, c.title,
                           c.selection, c.colour, items, c.header, c.shadow, c.save);
        } catch (const platform::MachineHalt&) {
            return false;
        }
        return true;
    }
    // Screen 0 is the list before the first key, screen n the one after n keys. at() throws when
    // the list took fewer steps than the test expects.
    const Screen& seen(std::size_t step = 0) const { return recorder->screens.at(step); }
    // The screen without the mouse pointer.
    Screen settled() {
        while (pc.mouse.showCount() >= 0) machine::HideMouse(tk.Low);
        // The driver counts shows and hides, and the pointer is visible from 0 upwards. One hide
        // may therefore not be enough; the screen is read only once the count is below 0, and the
        // pointer stays hidden afterwards.
        return screen();
    }
};

// The top item shown, read from the first line.
int topItem(const Screen& s, const ListCall& c) {
    // Works for the standard texts in a list without column lines, where a line starts in col. It
    // gives 0 when the first line matches no item, for instance when the box is gone.
    for (int i = 1; i <= c.count; ++i)
        if (textOf(s, c.lineRow(1), c.col, 12) == itemText(i)) return i;
    return 0;
}
int thumbRow(const Screen& s, const ListCall& c) {
    // Searches between the two arrows, rows 7 to 11 with the defaults. 0 means no thumb and -1
    // more than one, so a thumb left behind at its old place fails the comparison with a row.
    int found = 0;
    for (int r = c.row + 2; r <= c.row + c.rows + 1; ++r)
        if (charOf(s, r, c.scrollColumn()) == 4) found = found ? -1 : r;
    return found;
}

// ---- the first window and the keys ------------------------------------------

struct WindowCase {
    int16_t count, shown, selection;
    int top, current;
};

// A selection among the first shown items leaves the window at item 1; a later one goes to the top
// line, but the top stops at count - shown + 1. With 20 items and 5 lines, 8 gives top 8 and 18
// gives top 16. Selections outside the list are clipped: 99 of 10 becomes 10, and 0 becomes 1.
TEST(SelectionListWindow, FirstWindowFromTheSelection) {
    const std::vector<WindowCase> cases = {
        {10, 5, 1, 1, 1},    {10, 5, 5, 1, 5},     {10, 5, 6, 6, 6},    {20, 5, 6, 6, 6},
        {20, 5, 8, 8, 8},    {20, 5, 18, 16, 18},  {20, 5, 20, 16, 20},  // the last window, not the item on top
        {10, 5, 99, 6, 10},  {10, 5, 0, 1, 1},     {5, 5, 5, 1, 5},
    };
    for (const WindowCase& w : cases) {
        SCOPED_TRACE(testing::Message() << "count " << w.count << " shown " << w.shown << " selection " << w.selection);
        Bench b;
        ListCall c;
        c.count = w.count;
        c.shown = w.shown;
        c.selection = w.selection;
        ASSERT_TRUE(b.run(c, "{Esc}"));
        const Screen& s = b.seen();
        EXPECT_EQ(topItem(s, c), w.top);
        for (int i = 1; i <= c.shown; ++i) {
            const bool current = w.top + i - 1 == w.current;
            EXPECT_EQ(textOf(s, c.lineRow(i), c.col, 12), itemText(w.top + i - 1));
            // The highlight is the normal attribute with its halves exchanged: 0x30 is black on
            // cyan, 0x03 cyan on black.
            EXPECT_TRUE(allAttr(s, c.lineRow(i), c.col, 12, current ? 0x03 : 0x30)) << "line " << i;
        }
        EXPECT_EQ(c.selection, w.count);  // Esc: the last item
    }
}

// enter tells how the script ends, since Enter and Esc hand back different things: Enter the
// current item and its row, Esc the last item and no row.
struct KeyCase {
    int16_t start;
    const char* keys;
    int16_t chosen;
    int top;  // first item shown at the end
    bool enter;
};

TEST(SelectionListKeys, MovesBoundsAndTheChoice) {
    const std::vector<KeyCase> cases = {
        {1, "{Down}{Down}{Enter}", 3, 1, true},
        {1, "{Up}{Enter}", 1, 1, true},
        {5, "{Down}{Enter}", 6, 2, true},
        {7, "{Up}{Up}{Enter}", 5, 5, true},
        {1, "{PgDn}{Enter}", 5, 1, true},
        {1, "{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", 10, 6, true},  // stops at the last item
        {10, "{PgUp}{PgUp}{PgUp}{Enter}", 1, 1, true},        // stops at item 1
        {3, "{PgUp}{Enter}", 1, 1, true},
        {1, "{End}{Enter}", 10, 6, true},
        {1, "O{Enter}", 10, 6, true},
        {8, "{Home}{Enter}", 1, 1, true},
        {8, "G{Enter}", 1, 1, true},
        {3, "HPIQgo{Enter}", 3, 1, true},  // plain letters are no arrow keys
        {3, "{F2}{Left}{Right}{Tab}{Enter}", 3, 1, true},
        {3, "{Esc}", 10, 1, false},
        {3, "{Down}{End}{Esc}", 10, 6, false},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.start << ": " << k.keys);
        Bench b;
        ListCall c;
        c.selection = k.start;
        ASSERT_TRUE(b.run(c, k.keys));
        EXPECT_EQ(c.selection, k.chosen);
        // The final screen still holds the box because save is 0 here, so the window can be read
        // after the list has returned.
        const Screen s = b.settled();
        EXPECT_EQ(topItem(s, c), k.top);
        if (k.enter) {
            const int row = c.lineRow(k.chosen - k.top + 1);
            EXPECT_EQ(c.header, row);
            // 251 is the check mark in code page 437. It goes two columns before the text, which
            // in a list without column lines is the frame's left border.
            EXPECT_EQ(charOf(s, row, c.col - 2), 251);
        } else {
            EXPECT_EQ(c.header, 0);  // Esc leaves the header argument alone
        }
    }
}

// With count equal to shown the last window is also the first one: 5 - 5 + 1 = 1, so End moves the
// highlight only.
TEST(SelectionListKeys, EndWithAllItemsShownKeepsTheWindow) {
    Bench b;
    ListCall c;
    c.count = 5;
    c.shown = 5;
    ASSERT_TRUE(b.run(c, "{End}{Enter}"));
    EXPECT_EQ(c.selection, 5);
    EXPECT_EQ(topItem(b.settled(), c), 1);
    EXPECT_EQ(c.header, c.lineRow(5));
}

// Neither key ends the list, so the script runs out and run() reports the halt as false.
TEST(SelectionListKeys, WaitsWhileNothingEndsIt) {
    Bench b;
    ListCall c;
    EXPECT_FALSE(b.run(c, "{Down}{Down}"));
}

// The script is empty, so a list that waited for a key would halt the machine and fail the ASSERT.
// The pattern beneath makes a cell that was drawn show up in the comparison.
TEST(SelectionListKeys, AnEmptyListReturnsAtOnce) {
    Bench b;
    b.fillPattern();
    const Screen before = b.screen();
    ListCall c;
    c.count = 0;
    c.selection = 3;
    ASSERT_TRUE(b.run(c, ""));
    EXPECT_EQ(c.selection, 0);
    EXPECT_TRUE(sameScreen(b.screen(), before));
}

// ---- scroll bar -----------------------------------------------------------------

struct ThumbCase {
    int16_t count, shown, rows, current;
    int thumbLine;  // thumb row - title row - 1
};

// The thumb line is CINT(current x shown / count), but at least 1: item 1 of 40 gives 0.125,
// rounded to 0 and raised to 1. The last case has more rows than lines, so the track has to end
// before the lower arrow.
TEST(SelectionListScrollBar, ThumbTrackAndArrows) {
    const std::vector<ThumbCase> cases = {
        {10, 5, 5, 1, 1},  {10, 5, 5, 3, 2},  // 1.5 -> 2
        {10, 5, 5, 5, 2},                     // 2.5 -> 2, halves to even
        {10, 5, 5, 7, 4},                     // 3.5 -> 4
        {10, 5, 5, 10, 5}, {40, 5, 5, 1, 1},  // never above the track
        {3, 3, 3, 2, 2},   {10, 5, 8, 10, 5},
    };
    for (const ThumbCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "count " << t.count << " shown " << t.shown << " current " << t.current);
        Bench b;
        ListCall c;
        c.count = t.count;
        c.shown = t.shown;
        c.rows = t.rows;
        c.selection = t.current;
        ASSERT_TRUE(b.run(c, "{Esc}"));
        const Screen& s = b.seen();
        const int sc = c.scrollColumn();
        EXPECT_EQ(thumbRow(s, c), c.row + 1 + t.thumbLine);
        EXPECT_EQ(attrOf(s, c.row + 1 + t.thumbLine, sc), 0x03);
        EXPECT_EQ(charOf(s, c.row + 1, sc), 24);
        EXPECT_EQ(attrOf(s, c.row + 1, sc), 0x03);
        EXPECT_EQ(charOf(s, c.row + c.rows + 2, sc), 25);
        EXPECT_EQ(attrOf(s, c.row + c.rows + 2, sc), 0x03);
        for (int r = c.row + 2; r <= c.row + c.rows + 1; ++r) {
            if (r == c.row + 1 + t.thumbLine) continue;
            // The track is as long as the item lines. With rows 8 and shown 5 it covers rows 7 to
            // 11, and on rows 12 to 14 the frame's double line (186) is seen.
            const bool track = r <= c.row + c.shown + 1;
            EXPECT_EQ(charOf(s, r, sc), track ? 177 : 186) << "row " << r;
            EXPECT_EQ(attrOf(s, r, sc), 0x3F) << "row " << r;
        }
    }
}

TEST(SelectionListScrollBar, ThumbFollowsTheKeys) {
    Bench b;
    ListCall c;
    ASSERT_TRUE(b.run(c, "{Down}{Down}{End}{Esc}"));
    EXPECT_EQ(thumbRow(b.seen(0), c), c.row + 2);  // item 1
    EXPECT_EQ(thumbRow(b.seen(2), c), c.row + 3);  // item 3: 1.5 -> 2
    EXPECT_EQ(thumbRow(b.seen(3), c), c.row + 6);  // item 10
}

// ---- mouse ---------------------------------------------------------------------------

struct DragCase {
    int16_t rows, shown, count, start;
    int to;  // pointer row at the release, relative to the title row
    int16_t chosen;
};

TEST(SelectionListMouse, ThumbDrag) {
    const std::vector<DragCase> cases = {
        {5, 5, 10, 1, 6, 10},   // to the bottom row: CINT(5 x 10 / 5)
        {5, 5, 10, 1, 4, 6},    // CINT(3 x 10 / 5)
        {5, 5, 7, 1, 5, 6},     // CINT(4 x 7 / 5) = CINT(5.6)
        {8, 5, 10, 1, 9, 10},   // CINT(8 x 10 / 5) = 16, clipped to the count
        {5, 5, 10, 1, 12, 10},  // below the bottom row: the thumb stops there
        {5, 5, 10, 10, 2, 2},   // up from the last item
        {5, 5, 10, 10, -3, 2},  // above the track: the top row
    };
    for (const DragCase& d : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << d.rows << " count " << d.count << " to " << d.to);
        Bench b;
        ListCall c;
        c.rows = d.rows;
        c.shown = d.shown;
        c.count = d.count;
        c.selection = d.start;
        b.items.clear();
        const int sc = c.scrollColumn();
        const int thumb = c.row + 1 + std::max(1, int(std::nearbyint(double(d.start) * d.shown / d.count)));
        // The button is still down during the wait, which gives the list time to see the pointer
        // on its new row before the release. Enter then takes the item the drag has reached.
        const std::string keys = "{move " + std::to_string(thumb) + "," + std::to_string(sc) + "}{press left}{move " +
                                 std::to_string(c.row + d.to) + "," + std::to_string(sc) +
                                 "}{wait 2}{release left}{Enter}";
        ASSERT_TRUE(b.run(c, keys));
        EXPECT_EQ(c.selection, d.chosen);
        const Screen s = b.settled();
        // The window follows the item, and the thumb is drawn for it.
        EXPECT_EQ(charOf(s, c.header, c.col - 2), 251);
        EXPECT_EQ(textOf(s, c.header, c.col, 12), itemText(d.chosen));
        EXPECT_EQ(thumbRow(s, c), c.row + 1 + std::max(1, int(std::nearbyint(double(d.chosen) * d.shown / d.count))));
    }
}

TEST(SelectionListMouse, ADragLeavingTheBarDoesNotChooseTheLineUnderTheButton) {
    Bench b;
    ListCall c;  // thumb at row 7 for item 1
    // The pointer goes down the bar first and then sideways onto row 9 of the lines, with the
    // button held all the time. There it lies over item 3, which a fresh click would choose at
    // once.
    ASSERT_TRUE(b.run(c, "{move 7,37}{press left}{move 9,37}{wait 6}{move 9,15}{wait 6}{release left}{Enter}"));
    // The thumb ended on row 9: CINT(3 x 10 / 5) = 6; the line under the held button (item 3) is not chosen.
    EXPECT_EQ(c.selection, 6);
}

// Scripts without Enter expect the click itself to end the list; the others go on after it and
// need the key.
struct ClickCase {
    int16_t start;
    const char* keys;
    int16_t chosen;
    int header;  // 0: Esc, the header argument stays
};

TEST(SelectionListMouse, ClicksOnArrowsTrackLinesAndCloseBox) {
    // Title row 5, column 10: lines on rows 7..11, scroll bar in column 37.
    const std::vector<ClickCase> cases = {
        {3, "{click 6,37}{Enter}", 2, 8},    // up arrow
        {3, "{click 12,37}{Enter}", 4, 10},  // down arrow
        {1, "{click 10,37}{Enter}", 5, 11},  // track below the thumb: a page down
        {10, "{click 7,37}{Enter}", 6, 7},   // track above the thumb: a page up
        {1, "{click 9,15}", 3, 9},           // a line: chosen at once
        {7, "{click 10,11}", 9, 10},         // the window starts at item 6
        {3, "{click 9,36}", 3, 9},           // the last column before the bar
        {3, "{click 4,8}", 10, 0},           // the close box
        {3, "{click 5,9}", 10, 0},
        {3, "{click 4,10}{Enter}", 3, 9},   // the frame beside it: nothing
        {3, "{click 5,20}{Enter}", 3, 9},   // the title: nothing
        {3, "{click 20,70}{Enter}", 3, 9},  // outside the box: nothing
        {3, "{rclick 20,70}{click 20,70}", 10, 0},        // right then left: Esc
        {3, "{rclick 20,70}{wait 6}{click 10,15}", 4, 10},  // too late for Esc: the click chooses
    };
    for (const ClickCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.start << ": " << k.keys);
        Bench b;
        ListCall c;
        c.selection = k.start;
        ASSERT_TRUE(b.run(c, k.keys));
        EXPECT_EQ(c.selection, k.chosen);
        EXPECT_EQ(c.header, k.header);
    }
}

TEST(SelectionListMouse, AClickedLineIsMarkedAndTheOldHighlightGoesBack) {
    Bench b;
    ListCall c;
    c.selection = 3;
    ASSERT_TRUE(b.run(c, "{click 10,15}"));
    const Screen s = b.settled();
    EXPECT_EQ(c.selection, 4);
    EXPECT_TRUE(allAttr(s, 9, c.col, 12, 0x30));  // item 3, highlighted before
    EXPECT_EQ(charOf(s, 10, c.col - 2), 251);
    EXPECT_EQ(textOf(s, 10, c.col, 12), itemText(4));
    // 14 cells from the frame's border on: the check mark, a blank and the 12 characters of the
    // text.
    EXPECT_TRUE(allAttr(s, 10, c.col - 2, 14, 0x03));
}

// How many steps fit into the wait depends on the repeat timing, so only the limits are checked: a
// single step would give item 2, and item 10 would mean that the list ran to its end.
TEST(SelectionListMouse, HoldingAnArrowRepeats) {
    Bench b;
    ListCall c;
    ASSERT_TRUE(b.run(c, "{move 12,37}{press left}{wait 12}{release left}{Enter}"));
    EXPECT_GT(c.selection, 2);
    EXPECT_LT(c.selection, 10);
}

// The click lies on the line of item 3 and would end the list with 3. Since it is ignored, Down
// moves from item 1 to 2.
TEST(SelectionListMouse, WithoutADriverTheKeysStillWork) {
    Bench b;
    b.tk.Low.MousePresent = 0;
    ListCall c;
    ASSERT_TRUE(b.run(c, "{click 9,15}{Down}{Enter}"));
    EXPECT_EQ(c.selection, 2);
}

// ---- the choice and the layout ----------------------------------------------------

TEST(SelectionListChoice, EnterPutsTheCheckMarkInFrontOfTheLine) {
    struct Case {
        int16_t columnLines, width, itemWidth;
        // Where the item text starts. Without column lines this is col itself.
        int lineColumn;
    };
    // Column lines: L = CINT(C - 4 + (W - item width) / 2), lines from L + 2.
    for (const Case& k : std::vector<Case>{{0, 30, 20, 10}, {1, 30, 12, 17}, {1, 31, 12, 18}, {1, 29, 12, 16}}) {
        SCOPED_TRACE(testing::Message() << "lines " << k.columnLines << " width " << k.width);
        Bench b;
        ListCall c;
        c.columnLines = k.columnLines;
        c.width = k.width;
        c.itemWidth = k.itemWidth;
        c.selection = 2;
        ASSERT_TRUE(b.run(c, "{Down}{Enter}"));
        const Screen s = b.settled();
        EXPECT_EQ(c.selection, 3);
        EXPECT_EQ(c.header, 9);
        EXPECT_EQ(textOf(b.seen(), 7, k.lineColumn, 12), itemText(1));
        // With column lines the mark falls on L, in place of the left column line: 17 - 2 = 15.
        EXPECT_EQ(textOf(s, 9, k.lineColumn - 2, 14), std::string(1, char(251)) + " " + itemText(3));
        EXPECT_TRUE(allAttr(s, 9, k.lineColumn - 2, 14, 0x03));
        // Item 2 was highlighted at the start and has to be normal again after the Down.
        EXPECT_TRUE(allAttr(s, 8, k.lineColumn, 12, 0x30));
    }
}

TEST(SelectionListLayout, ColumnLinesAroundTheItemColumn) {
    struct Case {
        int16_t width, itemWidth, rows, shown;
        int left;
    };
    for (const Case& k : std::vector<Case>{{30, 12, 5, 5, 15}, {31, 12, 5, 5, 16}, {29, 12, 5, 5, 14},
                                           {26, 8, 7, 5, 15}}) {
        SCOPED_TRACE(testing::Message() << "width " << k.width << " item width " << k.itemWidth);
        Bench b;
        ListCall c;
        c.columnLines = 1;
        c.width = k.width;
        c.itemWidth = k.itemWidth;
        c.rows = k.rows;
        c.shown = k.shown;
        ASSERT_TRUE(b.run(c, "{Down}{Esc}"));
        const Screen& s = b.seen(1);
        // The right line stands itemWidth + 3 after the left one, which leaves a blank on either
        // side of the text: lines in 15 and 30, text in 17 to 28.
        for (int col : {k.left, k.left + k.itemWidth + 3}) {
            EXPECT_EQ(textOf(s, 6, col, 1), cp("┬"_cp)) << "column " << col;
            for (int r = 7; r <= 6 + k.shown; ++r) EXPECT_EQ(textOf(s, r, col, 1), cp("│"_cp)) << "row " << r;
            // The lower end follows the last item line, not the last row: with 7 rows and 5 lines
            // it is still on row 12.
            EXPECT_EQ(textOf(s, 7 + k.shown, col, 1), cp("┴"_cp));
            EXPECT_EQ(attrOf(s, 7 + k.shown, col), 0x3F);
        }
        // Only 8 characters are compared, because the last case has an item width of 8.
        EXPECT_EQ(textOf(s, 8, k.left + 2, 8), itemText(2).substr(0, 8));
        EXPECT_EQ(attrOf(s, 8, k.left + 2), 0x03);
        EXPECT_EQ(attrOf(s, 8, k.left + 1), 0x3F);  // the highlight stays inside the lines: the frame's blank
    }
}

TEST(SelectionListLayout, FrameTitleAndHintsInColourAndMonochrome) {
    struct Case {
        bool mono;
        // In monochrome the colour argument has no effect on the expected values: 7 is normal, 15
        // bright and 0x70 reversed text.
        uint8_t frame, normal, mark, title, hints;
    };
    for (const Case& k : std::vector<Case>{{false, 0x3F, 0x30, 0x03, 0x03, 0x3F}, {true, 15, 7, 0x70, 0x70, 15}}) {
        SCOPED_TRACE(k.mono ? "monochrome" : "colour");
        Bench b;
        b.planes.Device.MonochromeFlag = k.mono ? 1 : 0;
        ListCall c;
        c.selection = 2;
        ASSERT_TRUE(b.run(c, "{Esc}"));
        const Screen& s = b.seen();
        // Frame rows 4..15, columns 8..37.
        EXPECT_EQ(textOf(s, 4, 8, 2), cp("╔╤"_cp));
        EXPECT_EQ(textOf(s, 5, 8, 2), cp("╟┘"_cp));
        EXPECT_EQ(textOf(s, 4, 37, 1), cp("╗"_cp));
        EXPECT_EQ(textOf(s, 15, 8, 1), cp("╚"_cp));
        EXPECT_EQ(textOf(s, 15, 37, 1), cp("╝"_cp));
        EXPECT_EQ(textOf(s, 13, 8, 1), cp("║"_cp));
        EXPECT_TRUE(allAttr(s, 4, 8, 30, k.frame));
        EXPECT_TRUE(allAttr(s, 5, 8, 2, k.frame));
        for (int r : {6, 12}) {
            // The rules end in column 36, one before the border, because the arrows of the scroll
            // bar take column 37 on both rows.
            EXPECT_EQ(textOf(s, r, 8, 29), cp("╟"_cp) + std::string(28, char(196))) << "rule " << r;
            EXPECT_TRUE(allAttr(s, r, 8, 29, k.frame));
        }
        EXPECT_EQ(textOf(s, 5, 10, 9), " Auswahl ");
        EXPECT_TRUE(allAttr(s, 5, 10, 9, k.title));
        // 24 and 25 are the up and down arrows of code page 437, written as numbers because they
        // are control codes in a string. Each umlaut is one byte here, so 21 bytes are 21 cells.
        EXPECT_EQ(textOf(s, 13, 10, 21), cp("Wählen:  ["_cp) + char(24) + char(25) + "], [Bild]");
        EXPECT_TRUE(allAttr(s, 13, 10, 21, k.hints));
        EXPECT_EQ(textOf(s, 14, 10, 21), cp("Bestätigen:   [Enter]"_cp));
        EXPECT_TRUE(allAttr(s, 14, 10, 21, k.hints));
        EXPECT_TRUE(allAttr(s, 7, 10, 27, k.normal));
        EXPECT_TRUE(allAttr(s, 8, 10, 12, k.mark));
        EXPECT_TRUE(allAttr(s, 8, 22, 15, k.normal));  // the highlight covers the text only
        EXPECT_EQ(attrOf(s, 6, 37), k.mark);
        EXPECT_EQ(attrOf(s, 12, 37), k.mark);
        EXPECT_EQ(attrOf(s, thumbRow(s, c), 37), k.mark);
        // The short click on opening.
        ASSERT_EQ(b.pc.speaker.log().size(), 1u);
        // The speaker's timer divides a fixed clock by a whole number, so 880 Hz is met only
        // nearly; hence the tolerance.
        EXPECT_NEAR(b.pc.speaker.log()[0].frequencyHz, 880.0, 5.0);
    }
}

TEST(SelectionListLayout, ShorterItemsLeaveNoRestOfLongerOnes) {
    Bench b;
    ListCall c;
    // Element 0 is the unused one. End moves the window to top 2, so the short second item is
    // drawn on the row that held the 25 characters of the first.
    b.items = {"", " ein sehr langer Eintrag ", " kurz", " x", " y", " z", " w"};
    c.count = 6;
    c.shown = 5;
    ASSERT_TRUE(b.run(c, "{End}{Esc}"));
    const Screen& s = b.seen(1);
    // 5 characters and 22 blanks make the 27 cells from the text column to the one before the bar.
    EXPECT_EQ(textOf(s, 7, 10, 27), " kurz" + std::string(22, ' '));
    EXPECT_TRUE(allAttr(s, 7, 10, 27, 0x30));
}

TEST(SelectionListSave, SaveOneRestoresTheScreenExactly) {
    for (int16_t shadow : std::vector<int16_t>{0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "shadow " << shadow);
        Bench b;
        b.fillPattern();
        const Screen before = b.screen();
        ListCall c;
        c.save = 1;
        c.shadow = shadow;
        ASSERT_TRUE(b.run(c, "{Down}{Enter}"));
        EXPECT_EQ(c.selection, 2);
        // The row comes back even though the box is no longer on the screen.
        EXPECT_EQ(c.header, 8);
        EXPECT_FALSE(sameScreen(b.seen(), before));
        if (shadow != 0) {
            // Column 38 is the first one right of the frame. Attribute 8 is dark grey on black.
            EXPECT_EQ(attrOf(b.seen(), 10, 38), 8);  // the shadow lay on the screen
        }
        EXPECT_TRUE(sameScreen(b.settled(), before));
        // The same value as after a list without save, so the saved screen no longer takes up a
        // place.
        EXPECT_EQ(b.tk.Windows.Pointer, 1);
    }
}

TEST(SelectionListSave, WithoutSaveTheBoxStays) {
    Bench b;
    ListCall c;
    ASSERT_TRUE(b.run(c, "{Enter}"));
    const Screen s = b.settled();
    EXPECT_EQ(charOf(s, 7, 8), 251);
    EXPECT_EQ(textOf(s, 4, 8, 2), cp("╔╤"_cp));
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

// ---- help page ----------------------------------------------------------------------

TEST(SelectionListHelp, F1ShowsThePageAndTheListComesBack) {
    Bench b;
    ListCall c;
    c.selection = 4;
    // Each key has its own receiver: F1 opens the page, Esc closes it and Enter chooses. An Esc
    // that reached the list would have returned item 10.
    ASSERT_TRUE(b.run(c, "{F1}{Esc}{Enter}"));
    EXPECT_EQ(c.selection, 4);  // the Esc closed the page, not the list
    const Screen& list = b.seen(0);
    const Screen& help = b.seen(1);
    EXPECT_EQ(textOf(help, 4, 11, 55), "   Bedienungshinweise zum einfachen Aussuch - System   ");
    EXPECT_TRUE(allAttr(help, 4, 11, 55, 0x03));
    EXPECT_EQ(textOf(help, 5, 6, 70), cp("╟"_cp) + std::string(68, char(196)) + cp("╢"_cp));
    EXPECT_EQ(textOf(help, 6, 8, 54), cp("Es erscheinen untereinander die zu wählenden Begriffe."_cp));
    EXPECT_TRUE(allAttr(help, 6, 8, 54, 0x30));
    EXPECT_EQ(textOf(help, 8, 8, 53),
              std::string("  a) mit den sogenannten CURSOR- Tasten: [") + char(24) + "] oder [" + char(25) + "]");
    EXPECT_EQ(textOf(help, 10, 8, 46), "  c) mit der  Taste: [Pos1] zum ersten Begriff");
    EXPECT_EQ(textOf(help, 15, 8, 48),
              cp("   3.Klicken auf '"_cp) + char(4) + cp("', gedrückt halten und ziehen"_cp));
    EXPECT_EQ(textOf(help, 22, 8, 60), "  c) durch Mausklick kurz hintereinander: rechts dann links ");
    // The scroll-bar signs in the quoted blanks of the mouse lines.
    EXPECT_EQ(textOf(help, 13, 64, 3), std::string("'") + char(24) + "'");
    EXPECT_EQ(textOf(help, 13, 72, 3), std::string("'") + char(25) + "'");
    EXPECT_EQ(textOf(help, 14, 68, 3), std::string("'") + char(4) + "'");
    EXPECT_EQ(textOf(help, 15, 25, 3), std::string("'") + char(4) + "'");
    // The middle cells of the quoted signs above. They have the attribute of the real arrows and
    // thumb, so that the reader recognises them.
    for (auto [r, col] : std::vector<std::pair<int, int>>{{13, 65}, {13, 73}, {14, 69}, {15, 26}})
        EXPECT_EQ(attrOf(help, r, col), 0x03) << r << "," << col;
    // The frame and its shadow.
    EXPECT_EQ(textOf(help, 3, 6, 1), cp("╔"_cp));
    EXPECT_EQ(textOf(help, 23, 6, 70), cp("╚"_cp) + std::string(68, char(205)) + cp("╝"_cp));
    EXPECT_EQ(attrOf(help, 10, 76), 8);
    // Closed again: the list as it was.
    EXPECT_TRUE(sameScreen(b.seen(2), list));
}

TEST(SelectionListHelp, AProgramsOwnPageReplacesTheToolkits) {
    int calls = 0;
    ProgramProfile profile;
    // The counter is captured by reference, so it is declared before the profile and the bench
    // that hold the function. The function returns at once, which leaves the following Down to the
    // list.
    profile.ShowSelectionListHelp = [&calls](ToolkitState&) { ++calls; };
    Bench b(profile);
    ListCall c;
    ASSERT_TRUE(b.run(c, "{F1}{Down}{Enter}"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.selection, 2);
    EXPECT_TRUE(sameScreen(b.seen(1), b.seen(0)));  // the toolkit's page never showed
}

TEST(SelectionListHelp, DirectCallWaitsForAKeyAndRestores) {
    Bench b;
    b.fillPattern();
    const Screen before = b.screen();
    b.script("{Enter}");
    // Called without run(), so nothing catches a halt: if the page waited for more than the one
    // key, the exception would fail the test.
    ShowSelectionListHelp(b.tk);
    EXPECT_EQ(textOf(b.seen(), 7, 8, 63), cp("Man kann einen Wahlbegriff dieser waagerechten Leiste anwählen:"_cp));
    EXPECT_TRUE(sameScreen(b.settled(), before));
}

// ---- data pairs ----------------------------------------------------------------------

struct PairCase {
    int16_t n;
    float x, y;
    int16_t xDecimals, yDecimals;
    const char* line;  // UTF-8
};

// A line has 33 cells: the number right-aligned in 6, then each value in 10 with the decimals of
// its axis, with column lines between them. A number after the last pair gives the back line.
TEST(SelectionListDataPairs, FormatDataPairLine) {
    const std::vector<PairCase> cases = {
        {1, 1.5f, -2.25f, 2, 2, "     1  │      1.50  │     -2.25 "},
        {12, 100.0f, 0.5f, 0, 3, "    12  │       100  │     0.500 "},
        {3, 0.0f, 12.0f, 0, 1, "     3  │         0  │      12.0 "},
        {4, 0.0f, 0.0f, 2, 2, "       -  -  Zurück  -  -        "},  // after the last pair
        {351, 0.0f, 0.0f, 2, 2, "       -  -  Zurück  -  -        "},
    };
    for (const PairCase& p : cases) {
        SCOPED_TRACE(testing::Message() << "pair " << p.n);
        Bench b;
        // Switched before current() is called, so that the values go into the plane that is
        // formatted, and that is not the first one.
        b.planes.Limits.CurrentPlane = 2;
        PlaneDataSet& d = b.planes.current();
        // With 3 pairs, pair 3 is the last that shows values and 4 the first that gives the back
        // line. Only the case of pair 12 needs more.
        d.PairCount = p.n == 12 ? 12 : 3;
        d.XDecimals = p.xDecimals;
        d.YDecimals = p.yDecimals;
        // Pair numbers beyond the arrays are passed to the formatter but not stored here, as that
        // would write past the end.
        if (p.n < int16_t(d.XValues.size())) {
            d.XValues[std::size_t(p.n)] = p.x;
            d.YValues[std::size_t(p.n)] = p.y;
        }
        std::string line;
        FormatDataPairLine(b.tk, p.n, line);
        EXPECT_EQ(line, platform::utf8ToCp437(p.line));
        // Counted after the conversion, where each character is one byte and so one cell; in UTF-8
        // a column line alone takes three.
        EXPECT_EQ(line.size(), 33u);
    }
}

TEST(SelectionListDataPairs, FormatDataPairLineBeyondTheArraysIsTheBackLine) {
    Bench b;
    PlaneDataSet& d = b.planes.current();
    // The pair count alone would let 400 through, so this shows that the size of the arrays is a
    // limit as well.
    d.PairCount = 900;  // more pairs than the arrays hold
    std::string line;
    FormatDataPairLine(b.tk, 400, line);
    EXPECT_EQ(line, cp("       -  -  Zurück  -  -        "_cp));
}

// A bench with three pairs, names and units for the column heads, and the list switched to data
// lines.
struct PairListBench : Bench {
    PairListBench() {
        // The header takes its colour from the current menu slot and not from the list's colour
        // argument: 5 here gives 0x5F for lines and 0x50 for texts, beside the 0x30 of the list.
        tk.Colours.CurrentMenuSlot = 4;
        tk.Colours.UiColour[4] = 5;
        PlaneDataSet& d = planes.current();
        d.PairCount = 3;
        // Pairs count from 1, so element 0 of both arrays is a filler.
        const float xs[] = {0, 1.0f, 2.0f, 3.0f}, ys[] = {0, 10.5f, -20.25f, 30.0f};
        for (std::size_t i = 1; i <= 3; ++i) {
            d.XValues[i] = xs[i];
            d.YValues[i] = ys[i];
        }
        // Texts 1 and 2 are name and unit of X, 3 and 4 those of Y. Each is padded to 12
        // characters, the width of a column between its lines.
        d.PlaneTexts[1] = "Zeit        ";
        d.PlaneTexts[2] = "s           ";
        d.PlaneTexts[3] = "Spannung    ";
        d.PlaneTexts[4] = "mV          ";
        // The second Y column takes its name and unit from data set 2, so these differ from the
        // ones above.
        planes.DataSets[2].PlaneTexts[3] = "Strom       ";
        planes.DataSets[2].PlaneTexts[4] = "mA          ";
        tk.Selection.DataListMode = 1;
    }
};

TEST(SelectionListDataPairs, TheValueTableListWithItsHeader) {
    PairListBench b;
    // As the value-table editor calls it: title row 6, column 5, 38 wide, pair count + 1 lines.
    ListCall c;
    c.row = 6;
    c.col = 5;
    c.width = 38;
    c.rows = 4;
    c.shown = 4;
    c.count = 4;
    c.itemWidth = 26;
    c.title = " Bearbeitung der Daten ";
    c.header = 1;
    c.shadow = 2;
    // Five texts, so run() does not fill in its own. None of them may appear, because in this mode
    // the lines are formatted from the pairs.
    b.items.assign(5, "nicht gezeigt");
    ASSERT_TRUE(b.run(c, "{Down}{Enter}"));
    EXPECT_EQ(c.selection, 2);
    EXPECT_EQ(c.header, 9);
    const Screen& s = b.seen();
    const uint8_t lines = 0x5F, texts = 0x50;
    // The pair lines and the back line.
    EXPECT_EQ(textOf(s, 8, 5, 33), platform::utf8ToCp437("     1  │      1.00  │     10.50 "));
    EXPECT_TRUE(allAttr(s, 8, 5, 33, 0x03));
    EXPECT_EQ(textOf(s, 9, 5, 33), platform::utf8ToCp437("     2  │      2.00  │    -20.25 "));
    EXPECT_TRUE(allAttr(s, 9, 5, 33, 0x30));
    EXPECT_EQ(textOf(s, 11, 5, 33), cp("       -  -  Zurück  -  -        "_cp));
    // The header (column 3, row 10): the column heads above the lines.
    EXPECT_EQ(textOf(s, 4, 13, 14), cp("┬────────────┬"_cp));
    EXPECT_EQ(textOf(s, 5, 3, 38), cp("╟┐    Nr. │Zeit        │Spannung     ║"_cp));
    // The units stand on the title row, so the title text handed to the list is overwritten.
    EXPECT_EQ(textOf(s, 6, 3, 36), cp("╟┘ "_cp) + std::string(7, ' ') + cp("│s           │mV          "_cp));
    EXPECT_EQ(textOf(s, 7, 13, 14), cp("┼────────────┼"_cp));
    EXPECT_EQ(textOf(s, 12, 13, 14), cp("┴────────────┴"_cp));
    EXPECT_EQ(textOf(s, 13, 3, 38),
              cp("║ Rollen:["_cp) + char(24) + char(25) + "],[Pos1],[Ende],[Bild" + char(24) + char(25) +
                  cp("] ║"_cp));
    EXPECT_EQ(textOf(s, 14, 3, 34), cp("║ Markieren: [Enter] - Ende: [Esc]"_cp));
    EXPECT_TRUE(allAttr(s, 13, 3, 38, lines));
    EXPECT_EQ(attrOf(s, 5, 13), lines);
    EXPECT_TRUE(allAttr(s, 5, 14, 12, texts));
    EXPECT_TRUE(allAttr(s, 6, 27, 12, texts));
    // Chosen: the check mark in front, on the frame's left border.
    const Screen after = b.settled();
    // 35 cells: the mark, a blank and the 33 of the pair line. Column 3 is col - 2, as in a plain
    // list.
    EXPECT_EQ(textOf(after, 9, 3, 35),
              std::string(1, char(251)) + " " + platform::utf8ToCp437("     2  │      2.00  │    -20.25 "));
}

// The column lines stand in 13, 26 and 39, each followed by 12 cells of text. The pattern beneath
// proves that the blanks are really written.
TEST(SelectionListDataPairs, HeaderWithTwoYColumns) {
    PairListBench b;
    b.fillPattern();
    DrawDataListHeader(b.tk, 3, 10, 2);
    const Screen s = b.settled();
    EXPECT_EQ(textOf(s, 12, 13, 27), cp("┴────────────┴────────────┴"_cp));
    EXPECT_EQ(textOf(s, 7, 13, 27), cp("┼────────────┼────────────┼"_cp));
    EXPECT_EQ(textOf(s, 4, 13, 14), cp("┬────────────┬"_cp));
    EXPECT_EQ(textOf(s, 5, 39, 13), cp("│Strom       "_cp));
    EXPECT_EQ(textOf(s, 6, 39, 13), cp("│mA          "_cp));
    EXPECT_EQ(textOf(s, 13, 40, 14), std::string(14, ' '));
    EXPECT_EQ(textOf(s, 14, 40, 14), std::string(14, ' '));
    // The 4 characters are centred in the 12 cells after a line: 14 + 4 = 18, and likewise 31 and
    // 44.
    EXPECT_EQ(textOf(s, 10, 18, 4), "X-M1");
    EXPECT_EQ(textOf(s, 10, 31, 4), "Y-M1");
    EXPECT_EQ(textOf(s, 10, 44, 4), "Y-M2");
}

// Only kinds 1 and 2 draw. 0 is what a plain list passes, and values outside the range are ignored
// rather than clipped.
TEST(SelectionListDataPairs, OtherHeaderKindsDrawNothing) {
    for (int16_t kind : std::vector<int16_t>{0, 3, -1}) {
        PairListBench b;
        b.fillPattern();
        const Screen before = b.screen();
        DrawDataListHeader(b.tk, 3, 10, kind);
        EXPECT_TRUE(sameScreen(b.settled(), before)) << "kind " << kind;
    }
}

}  // namespace
}  // namespace toolkit
