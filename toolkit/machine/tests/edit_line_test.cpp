// The one-line field editor: key and click scripts against the edited
// text and the outputs, the field on the screen during and after the
// edit, cursor shapes, mouse cell units, the active page, and fields that
// run off the page. Time is the scripted clock's.
#include "toolkit/machine/edit_line.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/bda.hpp"
#include "platform/host/key_script.hpp"
#include "platform/devices/pc.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace toolkit::machine {
namespace {

using platform::AdapterKind;
using platform::Machine;

// Rows and columns are 1-based, as on the editor's interface, so a five-character field that
// starts here covers columns 10 to 14 of row 5. The cursor columns in the tables below follow from
// that.
constexpr int16_t kRow = 5;
constexpr int16_t kColumn = 10;
// The two attributes must differ, because the screen tests tell the field during the edit from the
// field after it by this byte alone.
constexpr int16_t kNormal = 0x1E;
constexpr int16_t kEdit = 0x4F;
constexpr uint16_t kTwoLines = 0x0607;  // overwrite on entry
constexpr uint16_t kFiveLines = 0x0307;  // insert on entry

// What the screen showed each time the script acted: frame i is the
// screen as the user saw it before step i.
struct Frame {
    // Each word is one text cell: attribute in the high byte, character in the low byte, the
    // layout that word() builds.
    std::vector<uint16_t> cells;  // the watched cells
    uint16_t cursorShape = 0;     // start line high, end line low
    // Tests compare these with kRow - 1 and a column minus 1, since the rest of the bench counts
    // from 1.
    uint8_t cursorRow = 0, cursorColumn = 0;  // 0-based, active page
    int showCount = 0;
};

// Wraps the script player as the machine's idle agent and records the screen at every step the
// player takes. It holds a reference to the player, so the player must outlive it.
class Watcher : public platform::IdleAgent {
public:
    Watcher(platform::ScriptPlayer& player, std::function<Frame()> look) : player_(player), look_(std::move(look)) {}
    bool onIdle(Machine& m, platform::PollKind kind) override {
        // The look has to come before the player runs, because the player changes the machine. The
        // frame is kept only if the player acted, so frame numbers match script steps and idle
        // polls without a step leave no trace.
        Frame f = look_();
        const bool acted = player_.onIdle(m, kind);
        if (acted) frames.push_back(std::move(f));
        return acted;
    }
    std::optional<uint64_t> nextDeadline(const Machine& m) const override { return player_.nextDeadline(m); }
    bool finished() const override { return player_.finished(); }
    std::vector<Frame> frames;

private:
    platform::ScriptPlayer& player_;
    std::function<Frame()> look_;
};

// Collects what EditLine hands back through its reference parameters. The -1 defaults are not
// results a table row expects, so an output left unwritten shows up as a mismatch.
struct Outcome {
    std::string text;
    int16_t length = -1, exitCode = -1, row = kRow, column = kColumn, cursorColumn = -1;
    bool ended = false;  // false: the editor still waited when the script ran out
};

struct Bench {
    explicit Bench(AdapterKind kind = AdapterKind::Ega, bool mouse = true)
        : pc{platform::PcConfig{.adapter = kind, .mouse = mouse}} {
        // The mouse driver is reset once before any test code runs. The status is not looked at; a
        // bench without a mouse skips the call and leaves the driver untouched.
        if (mouse) {
            int16_t status = 0;
            ResetMouse(lib, status);
        }
    }
    platform::Pc pc;
    LowLevelLibrary lib{pc.machine};
    std::optional<platform::ScriptPlayer> player;
    std::optional<Watcher> watcher;
    // Cells watched in every frame: (row, column, count) on the active page.
    int watchRow = kRow, watchColumn = kColumn, watchCount = 0;

    Machine& m() { return pc.machine; }
    // Monochrome adapters keep their text memory at B000:0, the others at B800:0, so one test body
    // can check both kinds.
    uint32_t textBase() const { return pc.video.profile().monochrome ? 0xB0000 : 0xB8000; }
    int columns() { return m().raw16(platform::bda::kColumns); }
    // Read from the BIOS data area on every call, so addresses follow a page or mode change made
    // in the middle of a test.
    uint32_t pageBase() { return uint32_t(m().raw8(platform::bda::kActivePage)) * m().raw16(platform::bda::kPageSize); }
    // Takes a 1-based row and column and does no range check. With 80 columns on page 0, row 5
    // column 10 gives (4 * 80 + 9) * 2 = 658, thus 0xB8292 on a colour adapter; with 40 columns
    // the offset is 338.
    uint32_t at(int row, int column) {
        return textBase() + pageBase() + uint32_t(((row - 1) * columns() + (column - 1)) * 2);
    }
    uint16_t cell(int row, int column) { return m().raw16(at(row, column)); }
    // Columns past the end of a row run on into the next one, because at() is linear. A count of
    // 2000 from (1, 1) therefore reads a whole 80 x 25 page, and a count of 0 gives an empty list.
    std::vector<uint16_t> cells(int row, int column, int count) {
        std::vector<uint16_t> v;
        for (int i = 0; i < count; ++i) v.push_back(cell(row, column + i));
        return v;
    }
    platform::Regs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
        platform::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        m().interrupt(0x10, r);
        return r;
    }
    // Asks the BIOS (function 3, page in BH), which returns the shape in CX, start line in CH and
    // end line in CL.
    uint16_t cursorShape() { return int10(0x0300, uint16_t(m().raw8(platform::bda::kActivePage) << 8)).cx; }

    Frame look() {
        Frame f;
        f.cells = cells(watchRow, watchColumn, watchCount);
        f.cursorShape = cursorShape();
        // The BIOS keeps one cursor position per page as two bytes, column first and row second,
        // hence the step of 2 and the order of the two reads.
        const uint32_t pos = platform::bda::kCursorPos + 2u * m().raw8(platform::bda::kActivePage);
        f.cursorColumn = m().raw8(pos);
        f.cursorRow = m().raw8(pos + 1);
        f.showCount = pc.mouse.showCount();
        return f;
    }
    // Parses the keys and installs the watcher as idle agent; call it before edit(). A parse error
    // fails the test but returns only from this function, leaving the machine without the new
    // agent.
    void script(const std::string& keys) {
        std::string error;
        auto steps = platform::parseKeyScript(keys, error);
        ASSERT_TRUE(steps) << keys << ": " << error;
        // The player must be in place before the watcher binds to it. Calling script() again on
        // the same bench would replace both and drop the recorded frames.
        player.emplace(pc, std::move(*steps));
        watcher.emplace(*player, [this] { return look(); });
        m().setIdleAgent(&*watcher);
    }
    // Valid only after script() has created the watcher; a test that installs its own agent must
    // not call this.
    const std::vector<Frame>& frames() const { return watcher->frames; }

    // Runs EditLine on copies and returns all in-out values together. The wanted cursor column
    // goes in through o.cursorColumn and is overwritten with the final one. Note the argument
    // order: the cursor comes second here but last in EditLine.
    Outcome edit(const std::string& text, int16_t cursorColumn, int16_t numbersOnly = 0, int16_t upperCase = 0,
                 int16_t row = kRow, int16_t column = kColumn) {
        Outcome o;
        o.text = text;
        o.row = row;
        o.column = column;
        o.cursorColumn = cursorColumn;
        // The machine throws MachineHalt when the editor waits for input and nothing more will
        // come. That is caught here, so ended stays false and the calling test decides whether
        // that is a failure.
        try {
            EditLine(lib, o.text, o.length, o.exitCode, numbersOnly, upperCase, kNormal, kEdit, o.row, o.column,
                     o.cursorColumn);
            o.ended = true;
        } catch (const platform::MachineHalt&) {
        }
        return o;
    }
};

// The cast to uint8_t keeps a character above 0x7F from sign-extending into the attribute byte:
// '\x84' would otherwise set all the upper bits. word('A', 0x1E) gives 0x1E41.
uint16_t word(char ch, int16_t attribute) { return uint16_t((attribute << 8) | uint8_t(ch)); }

std::vector<uint16_t> words(const std::string& text, int16_t attribute) {
    std::vector<uint16_t> v;
    for (char ch : text) v.push_back(word(ch, attribute));
    return v;
}

// ---- keys and clicks ------------------------------------------------------

struct KeyCase {
    const char* what;
    // Blanks at the end belong to the width: "ABC  " is a five-cell field whose expected length is
    // 3.
    std::string text;    // the field on entry; its size is the width
    int16_t cursor = 0;  // wanted cursor column on entry
    const char* script = "";
    std::string edited;
    // The length counts up to the last non-blank character, so "ABC X" has 5. Exit codes fall in
    // three groups: the character code for ordinary keys (Enter 13, a typed X 88), the negated
    // scan code for extended keys (Left -75, F1 -59), and 1000, 1001 or 1002 for the left, right
    // or middle button.
    int16_t length = 0, exitCode = 0, cursorColumn = 0;
    // Key exits leave the caller's field position alone, hence the defaults. Click exits return
    // the clicked cell here instead, so those rows must name it.
    int16_t row = kRow, column = kColumn;  // after the edit
    // Decides the starting mode by end line minus start line: 0x0407 (difference 3) is expected to
    // overwrite, 0x0307 (difference 4) to insert. The same shape must be back after the edit.
    uint16_t entryShape = kTwoLines;
    int16_t numbersOnly = 0, upperCase = 0;
    // Such rows are skipped on a PC without a mouse, where their clicks could not end the edit.
    bool mouse = false;  // needs the mouse
};

// Five-cell rows span columns 10 to 14. A character accepted in column 14 ends the edit by itself,
// which is why those scripts have no {Enter}. In "a1e-+.Ez9,{Enter}" the letters a and z and the
// comma are refused, seven characters remain, and the cursor ends at 10 + 7 = 17. In the Alt+R
// row, Alt+C sends the cursor to 10, XY moves it to 12, and restoring the text leaves it there.
// Row order does not matter, as each row gets its own bench.
const std::vector<KeyCase> kKeyCases = {
    {.what = "End goes behind the last character", .text = "ABC  ", .cursor = 10, .script = "{End}{Enter}",
     .edited = "ABC  ", .length = 3, .exitCode = 13, .cursorColumn = 13},
    {.what = "End on a full field stays on the last cell", .text = "ABCDE", .cursor = 10, .script = "{End}{Enter}",
     .edited = "ABCDE", .length = 5, .exitCode = 13, .cursorColumn = 14},
    {.what = "End on a blank field goes to the first cell", .text = "     ", .cursor = 13, .script = "{End}{Enter}",
     .edited = "     ", .length = 0, .exitCode = 13, .cursorColumn = 10},
    {.what = "X typed into the last cell is stored and ends the edit", .text = "ABC  ", .cursor = 14,
     .script = "X", .edited = "ABC X", .length = 5, .exitCode = 88, .cursorColumn = 14},
    {.what = "typing overwrites and moves right", .text = "ABCDE", .cursor = 11, .script = "xy{Enter}",
     .edited = "AxyDE", .length = 5, .exitCode = 13, .cursorColumn = 13},
    {.what = "insert mode pushes the rest right, the last character is lost", .text = "ABCDE", .cursor = 10,
     .script = "X{Enter}", .edited = "XABCD", .length = 5, .exitCode = 13, .cursorColumn = 11,
     .entryShape = kFiveLines},
    {.what = "insert mode in the middle", .text = "ABCDE", .cursor = 12, .script = "X{Enter}", .edited = "ABXCD",
     .length = 5, .exitCode = 13, .cursorColumn = 13, .entryShape = kFiveLines},
    {.what = "insert mode in the last cell", .text = "ABCDE", .cursor = 14, .script = "X", .edited = "ABCDX",
     .length = 5, .exitCode = 88, .cursorColumn = 14, .entryShape = kFiveLines},
    {.what = "a cursor four lines high starts in overwrite mode", .text = "ABCDE", .cursor = 10,
     .script = "X{Enter}", .edited = "XBCDE", .length = 5, .exitCode = 13, .cursorColumn = 11,
     .entryShape = 0x0407},
    {.what = "Ins into insert mode and back", .text = "ABCDE", .cursor = 10, .script = "{Ins}X{Ins}Y{Enter}",
     .edited = "XYBCD", .length = 5, .exitCode = 13, .cursorColumn = 12},
    {.what = "Ins out of insert mode", .text = "ABCDE", .cursor = 10, .script = "{Ins}X{Enter}", .edited = "XBCDE",
     .length = 5, .exitCode = 13, .cursorColumn = 11, .entryShape = kFiveLines},
    {.what = "numbers only takes digits, signs, point and exponent letters", .text = "          ", .cursor = 10,
     .script = "a1e-+.Ez9,{Enter}", .edited = "1e-+.E9   ", .length = 7, .exitCode = 13, .cursorColumn = 17,
     .numbersOnly = 1},
    {.what = "numbers only: a letter in the last cell neither stores nor ends", .text = "12345", .cursor = 14,
     .script = "a{Enter}", .edited = "12345", .length = 5, .exitCode = 13, .cursorColumn = 14, .numbersOnly = 1},
    {.what = "upper case shows a-z as capitals, other letters as they are", .text = "ab\x84  ", .cursor = 13,
     .script = "x{Enter}", .edited = "AB\x84X ", .length = 4, .exitCode = 13, .cursorColumn = 14,
     .upperCase = 1},
    {.what = "upper case: the last cell ends with the stored capital", .text = "abcde", .cursor = 14,
     .script = "x", .edited = "ABCDX", .length = 5, .exitCode = 88, .cursorColumn = 14, .upperCase = 1},
    {.what = "Backspace in the middle deletes left of the cursor", .text = "ABCDE", .cursor = 12,
     .script = "{Bksp}{Enter}", .edited = "ACDE ", .length = 4, .exitCode = 13, .cursorColumn = 11},
    {.what = "Backspace in the first position ends with 8", .text = "ABCDE", .cursor = 10, .script = "{Bksp}",
     .edited = "ABCDE", .length = 5, .exitCode = 8, .cursorColumn = 10},
    {.what = "Del pulls the rest left", .text = "ABCDE", .cursor = 11, .script = "{Del}{Enter}", .edited = "ACDE ",
     .length = 4, .exitCode = 13, .cursorColumn = 11},
    {.what = "Del in the last cell blanks it", .text = "ABCDE", .cursor = 14, .script = "{Del}{Enter}",
     .edited = "ABCD ", .length = 4, .exitCode = 13, .cursorColumn = 14},
    {.what = "Home", .text = "ABCDE", .cursor = 14, .script = "{Home}X{Enter}", .edited = "XBCDE", .length = 5,
     .exitCode = 13, .cursorColumn = 11},
    {.what = "Alt+C blanks the field, cursor to the start", .text = "ABCDE", .cursor = 13,
     .script = "{Alt+C}Z{Enter}", .edited = "Z    ", .length = 1, .exitCode = 13, .cursorColumn = 11},
    {.what = "Alt+R brings back the caller's text, the cursor stays", .text = "ABCDE", .cursor = 10,
     .script = "{Alt+C}XY{Alt+R}{Enter}", .edited = "ABCDE", .length = 5, .exitCode = 13, .cursorColumn = 12},
    {.what = "Alt+R with upper case", .text = "abcde", .cursor = 10, .script = "XY{Alt+R}{Enter}",
     .edited = "ABCDE", .length = 5, .exitCode = 13, .cursorColumn = 12, .upperCase = 1},
    {.what = "Left at the first position", .text = "ABCDE", .cursor = 10, .script = "{Left}", .edited = "ABCDE",
     .length = 5, .exitCode = -75, .cursorColumn = 10},
    {.what = "Left inside", .text = "ABCDE", .cursor = 12, .script = "{Left}{Enter}", .edited = "ABCDE",
     .length = 5, .exitCode = 13, .cursorColumn = 11},
    {.what = "Right at the last position", .text = "ABCDE", .cursor = 14, .script = "{Right}", .edited = "ABCDE",
     .length = 5, .exitCode = -77, .cursorColumn = 14},
    {.what = "Right inside", .text = "ABCDE", .cursor = 10, .script = "{Right}{Enter}", .edited = "ABCDE",
     .length = 5, .exitCode = 13, .cursorColumn = 11},
    {.what = "Up", .text = "ABCDE", .cursor = 11, .script = "{Up}", .edited = "ABCDE", .length = 5,
     .exitCode = -72, .cursorColumn = 11},
    {.what = "F1", .text = "ABCDE", .cursor = 11, .script = "{F1}", .edited = "ABCDE", .length = 5,
     .exitCode = -59, .cursorColumn = 11},
    {.what = "Esc keeps the edit in the text", .text = "ABCDE", .cursor = 10, .script = "Q{Esc}",
     .edited = "QBCDE", .length = 5, .exitCode = 27, .cursorColumn = 11},
    {.what = "Tab", .text = "ABCDE", .cursor = 12, .script = "{Tab}", .edited = "ABCDE", .length = 5,
     .exitCode = 9, .cursorColumn = 12},
    {.what = "Ctrl+A ends with 1", .text = "ABCDE", .cursor = 12, .script = "{Ctrl+A}", .edited = "ABCDE",
     .length = 5, .exitCode = 1, .cursorColumn = 12},
    {.what = "a wanted column right of the field is clamped to its last cell", .text = "ABCDE", .cursor = 40,
     .script = "X", .edited = "ABCDX", .length = 5, .exitCode = 88, .cursorColumn = 14},
    {.what = "a wanted column left of the field is clamped to its first cell", .text = "ABCDE", .cursor = 1,
     .script = "{Bksp}", .edited = "ABCDE", .length = 5, .exitCode = 8, .cursorColumn = 10},
    {.what = "a one-cell field", .text = " ", .cursor = 10, .script = "7", .edited = "7", .length = 1,
     .exitCode = 55, .cursorColumn = 10},

    {.what = "right click anywhere", .text = "ABCDE", .cursor = 12, .script = "{rclick 20,40}", .edited = "ABCDE",
     .length = 5, .exitCode = 1001, .cursorColumn = 12, .row = 20, .column = 40, .mouse = true},
    {.what = "right click on the field", .text = "ABCDE", .cursor = 12, .script = "{rclick 5,11}",
     .edited = "ABCDE", .length = 5, .exitCode = 1001, .cursorColumn = 12, .row = 5, .column = 11, .mouse = true},
    {.what = "middle button", .text = "ABCDE", .cursor = 12, .script = "{move 7,3}{press middle}",
     .edited = "ABCDE", .length = 5, .exitCode = 1002, .cursorColumn = 12, .row = 7, .column = 3, .mouse = true},
    {.what = "left click outside", .text = "ABCDE", .cursor = 12, .script = "{click 6,12}", .edited = "ABCDE",
     .length = 5, .exitCode = 1000, .cursorColumn = 12, .row = 6, .column = 12, .mouse = true},
    {.what = "left click on the field's row behind it", .text = "ABCDE", .cursor = 12, .script = "{click 5,15}",
     .edited = "ABCDE", .length = 5, .exitCode = 1000, .cursorColumn = 12, .row = 5, .column = 15,
     .mouse = true},
    {.what = "left click on the field's row before it", .text = "ABCDE", .cursor = 12, .script = "{click 5,9}",
     .edited = "ABCDE", .length = 5, .exitCode = 1000, .cursorColumn = 12, .row = 5, .column = 9, .mouse = true},
    {.what = "left click inside moves the cursor", .text = "ABCDE", .cursor = 10, .script = "{click 5,13}{Enter}",
     .edited = "ABCDE", .length = 5, .exitCode = 13, .cursorColumn = 13, .mouse = true},
    {.what = "typing after a click inside", .text = "ABCDE", .cursor = 10, .script = "{click 5,12}X{Enter}",
     .edited = "ABXDE", .length = 5, .exitCode = 13, .cursorColumn = 13, .mouse = true},
    {.what = "a click exit keeps what was typed", .text = "ABCDE", .cursor = 10, .script = "XY{click 20,1}",
     .edited = "XYCDE", .length = 5, .exitCode = 1000, .cursorColumn = 12, .row = 20, .column = 1,
     .mouse = true},
};

struct PcKind {
    AdapterKind kind;
    bool mouse;
};

class EditLineKeyTable : public ::testing::TestWithParam<PcKind> {};

// Runs the whole table on one adapter. A new bench per row keeps mode, cursor shape and mouse
// state from leaking into the next row.
TEST_P(EditLineKeyTable, ScriptGivesTextLengthExitAndCursor) {
    const PcKind pcKind = GetParam();
    for (const KeyCase& c : kKeyCases) {
        if (c.mouse && !pcKind.mouse) continue;
        SCOPED_TRACE(c.what);
        Bench b(pcKind.kind, pcKind.mouse);
        // Has to happen before the edit, because the editor picks insert or overwrite mode from
        // the shape it finds on entry.
        b.int10(0x0100, 0, c.entryShape);
        b.script(c.script);
        const Outcome o = b.edit(c.text, c.cursor, c.numbersOnly, c.upperCase);
        // Without an end the outputs mean nothing, so the test stops here; the remaining rows for
        // this adapter are then not run either.
        ASSERT_TRUE(o.ended) << "the edit did not end";
        EXPECT_EQ(o.text, c.edited);
        EXPECT_EQ(o.length, c.length);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.cursorColumn, c.cursorColumn);
        EXPECT_EQ(o.row, c.row);
        EXPECT_EQ(o.column, c.column);
        EXPECT_EQ(b.cursorShape(), c.entryShape) << "entry cursor shape restored";
    }
}

INSTANTIATE_TEST_SUITE_P(EditLine, EditLineKeyTable,
                         ::testing::Values(PcKind{AdapterKind::Ega, true}, PcKind{AdapterKind::Cga, true},
                                           PcKind{AdapterKind::Mda, true}, PcKind{AdapterKind::Hercules, true},
                                           PcKind{AdapterKind::Vga, true}, PcKind{AdapterKind::Ega, false}),
                         [](const ::testing::TestParamInfo<PcKind>& p) {
                             // Test names may hold only letters, digits and underscores, so
                             // hyphens in the adapter name are replaced. Names must also be
                             // unique, and Ega occurs twice in the list, hence the suffix for the
                             // run without a mouse.
                             std::string name(platform::adapterProfile(p.param.kind).name);
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name + (p.param.mouse ? "" : "_no_mouse");
                         });

// Shows that ended really can be false, which the ended checks in the other tests rely on. Two
// characters in a five-cell field do not reach the last cell, so nothing but more input could
// finish the edit.
TEST(EditLineKeys, ScriptRunningOutLeavesTheEditorWaiting) {
    Bench b;
    b.script("AB");
    const Outcome o = b.edit("     ", 10);
    EXPECT_FALSE(o.ended);
}

TEST(EditLineKeys, EmptyTextReturnsAtOnceAndLeavesTheOutputs) {
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        Bench b(AdapterKind::Ega, mouse);
        // Raises the driver's show counter from -1 to 0. Without a mouse it stays at -1, which is
        // why the check at the end expects two different values.
        ShowMouse(b.lib);
        b.int10(0x0100, 0, 0x0B0C);
        const auto before = b.cells(1, 1, 80 * 25);
        std::string text;
        // Arbitrary marks that a normal edit of this field would not produce, so any write to an
        // output is noticed.
        int16_t length = 77, exitCode = 66, row = kRow, column = kColumn, cursor = 12;
        // No script: a wait for input would end the run.
        EXPECT_NO_THROW(EditLine(b.lib, text, length, exitCode, 0, 0, kNormal, kEdit, row, column, cursor));
        EXPECT_EQ(text, "");
        EXPECT_EQ(length, 77);
        EXPECT_EQ(exitCode, 66);
        EXPECT_EQ(cursor, 12);
        EXPECT_EQ(row, kRow);
        EXPECT_EQ(column, kColumn);
        EXPECT_EQ(b.cursorShape(), 0x0B0C);
        EXPECT_EQ(b.pc.mouse.showCount(), mouse ? 0 : -1);
        EXPECT_EQ(b.cells(1, 1, 80 * 25), before);
    }
}

// ---- the field on the screen ------------------------------------------------

TEST(EditLineScreen, EditAttributeWhileEditingNormalAttributeAfter) {
    for (AdapterKind kind : {AdapterKind::Ega, AdapterKind::Cga, AdapterKind::Mda}) {
        SCOPED_TRACE(std::string(platform::adapterProfile(kind).name));
        Bench b(kind);
        // Neighbours on both sides and on the rows around must stay.
        for (int r = kRow - 1; r <= kRow + 1; ++r)
            for (int c = 1; c <= 80; ++c) b.m().setRaw16(b.at(r, c), uint16_t(0x0700 + r * 7 + c));
        // Taken after the fill, whose values differ from cell to cell along a row, so even a shift
        // by one cell would be seen. The largest value added is 6 * 7 + 80 = 122, which fits the
        // character byte and leaves the attribute at 07.
        const auto rowAbove = b.cells(kRow - 1, 1, 80);
        const auto rowBelow = b.cells(kRow + 1, 1, 80);
        const uint16_t left = b.cell(kRow, kColumn - 1);
        // The field is four cells wide, columns 10 to 13, so column 14 is the first cell that must
        // not change.
        const uint16_t right = b.cell(kRow, kColumn + 4);

        b.watchCount = 4;
        // Four steps give four frames. {End} puts the cursor at column 12, x is stored there as X,
        // and Backspace removes it again. Frame 2 is the screen before Backspace and so shows the
        // X; frame 3 is the screen before Enter.
        b.script("{End}x{Bksp}{Enter}");
        const Outcome o = b.edit("ab  ", 10, 0, 1);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.text, "AB  ");
        ASSERT_EQ(b.frames().size(), 4u);
        // The capitals are already there before the first key, so the upper-case conversion
        // applies to the text on entry as well as to typed characters.
        EXPECT_EQ(b.frames()[0].cells, words("AB  ", kEdit));
        EXPECT_EQ(b.frames()[2].cells, words("ABX ", kEdit)) << "a typed character keeps the edit attribute";
        EXPECT_EQ(b.frames()[3].cells, words("AB  ", kEdit)) << "the blank pulled in by Backspace as well";
        EXPECT_EQ(b.cells(kRow, kColumn, 4), words("AB  ", kNormal));
        EXPECT_EQ(b.cell(kRow, kColumn - 1), left);
        EXPECT_EQ(b.cell(kRow, kColumn + 4), right);
        EXPECT_EQ(b.cells(kRow - 1, 1, 80), rowAbove);
        EXPECT_EQ(b.cells(kRow + 1, 1, 80), rowBelow);
    }
}

TEST(EditLineScreen, CursorShapeAndPlaceWhileEditing) {
    struct Case {
        AdapterKind kind;
        uint16_t entryShape;
        // The editor shows its own shape for the mode rather than the caller's: 0x0B0C on an EGA
        // has difference 1, starts in overwrite mode and becomes 0x0607. The MDA and Hercules rows
        // expect 0x0C0D and 0x060D instead, while the monochrome EGA uses the same pair as the
        // colour one.
        uint16_t first, afterIns;  // while editing: before and after one Ins
    };
    // Insert mode starts on a cursor of 4 scan lines or more.
    const std::vector<Case> cases = {
        {AdapterKind::Ega, 0x0607, 0x0607, 0x0307}, {AdapterKind::Ega, 0x0010, 0x0307, 0x0607},
        {AdapterKind::Ega, 0x0B0C, 0x0607, 0x0307}, {AdapterKind::Cga, 0x0307, 0x0307, 0x0607},
        {AdapterKind::Vga, 0x0D0E, 0x0607, 0x0307}, {AdapterKind::EgaMono, 0x0B0C, 0x0607, 0x0307},
        {AdapterKind::Mda, 0x0B0C, 0x0C0D, 0x060D}, {AdapterKind::Mda, 0x020D, 0x060D, 0x0C0D},
        {AdapterKind::Hercules, 0x0B0C, 0x0C0D, 0x060D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::adapterProfile(c.kind).name) + " entry " + std::to_string(c.entryShape));
        Bench b(c.kind);
        b.int10(0x0100, 0, c.entryShape);
        b.script("{Ins}{Right}{Enter}");
        const Outcome o = b.edit("ABCDE", 12);
        ASSERT_TRUE(o.ended);
        ASSERT_EQ(b.frames().size(), 3u);
        EXPECT_EQ(b.frames()[0].cursorShape, c.first);
        // Frame 1 was taken before {Right}, so it shows the effect of {Ins} only. Frame 2 comes
        // after {Right} and has the cursor one column on.
        EXPECT_EQ(b.frames()[1].cursorShape, c.afterIns);
        EXPECT_EQ(b.frames()[0].cursorRow, kRow - 1);
        EXPECT_EQ(b.frames()[0].cursorColumn, 12 - 1);
        EXPECT_EQ(b.frames()[2].cursorColumn, 13 - 1);
        EXPECT_EQ(b.cursorShape(), c.entryShape);
    }
}

TEST(EditLineScreen, FieldOnTheActivePage) {
    Bench b(AdapterKind::Ega, false);
    b.int10(0x0501);  // page 1 shown
    // A page takes 0x1000 bytes in 80 x 25 text mode, of which 4000 are visible cells. The address
    // is worked out here by hand so that the check further down does not depend on Bench::at().
    const uint32_t page1 = b.textBase() + 0x1000;
    std::vector<uint16_t> page0;
    // Page 0 is copied after the switch to page 1 and before the edit, so any difference later
    // comes from the editor.
    for (uint32_t a = 0; a < 4000; a += 2) page0.push_back(b.m().raw16(b.textBase() + a));
    b.watchCount = 5;
    b.script("Z{Enter}");
    const Outcome o = b.edit("ABCDE", 11);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, "AZCDE");
    ASSERT_FALSE(b.frames().empty());
    EXPECT_EQ(b.frames()[0].cells, words("ABCDE", kEdit));
    EXPECT_EQ(b.m().raw16(page1 + (kRow - 1) * 160 + (kColumn - 1) * 2), word('A', kNormal));
    EXPECT_EQ(b.frames()[0].cursorRow, kRow - 1) << "cursor on page 1";
    EXPECT_EQ(b.frames()[0].cursorColumn, 11 - 1);
    std::vector<uint16_t> after;
    for (uint32_t a = 0; a < 4000; a += 2) after.push_back(b.m().raw16(b.textBase() + a));
    EXPECT_EQ(after, page0) << "page 0 untouched";
}

TEST(EditLineScreen, FortyColumnRowsAndMouseCells) {
    struct Case {
        const char* script;
        // A click inside the field only moves the cursor and leaves row and column alone; the
        // other two cases report the clicked cell and keep the cursor at 10.
        int16_t exitCode, row, column, cursorColumn;
    };
    const std::vector<Case> cases = {
        {"{click 5,12}{Enter}", 13, kRow, kColumn, 12},
        {"{click 6,30}", 1000, 6, 30, 10},
        {"{rclick 20,39}", 1001, 20, 39, 10},
    };
    for (AdapterKind kind : {AdapterKind::Cga, AdapterKind::Ega}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(platform::adapterProfile(kind).name) + " " + c.script);
            Bench b(kind);
            b.int10(0x0001);  // 40 x 25 colour text
            ASSERT_EQ(b.columns(), 40);
            b.watchCount = 5;
            b.script(c.script);
            const Outcome o = b.edit("ABCDE", 10);
            ASSERT_TRUE(o.ended);
            EXPECT_EQ(o.exitCode, c.exitCode);
            EXPECT_EQ(o.row, c.row);
            EXPECT_EQ(o.column, c.column);
            EXPECT_EQ(o.cursorColumn, c.cursorColumn);
            ASSERT_FALSE(b.frames().empty());
            // The watched cells are addressed with 40 columns, offset (4 * 40 + 9) * 2 = 338. An
            // editor that assumed 160-byte rows would have written to offset 658 and missed them.
            EXPECT_EQ(b.frames()[0].cells, words("ABCDE", kEdit)) << "rows of 80 bytes";
        }
    }
}

TEST(EditLineScreen, MouseRowsOfSevenUnitsOnlyUnderDosTenOnMoreThan43Rows) {
    struct Case {
        const char* what;
        AdapterKind kind;
        int dosMajor;  // 0: no DOS answers
        // With 8 units per row, 308 / 8 = 38 gives row 39; with 7 units, 308 / 7 = 44 gives row
        // 45. Just the case with both DOS 10 and 50 rows expects the second.
        int16_t row;   // the row the editor reports for driver y = 308
    };
    const std::vector<Case> cases = {
        {"VGA 50 rows, DOS 10", AdapterKind::Vga, 10, 45},
        {"VGA 50 rows, DOS 5", AdapterKind::Vga, 5, 39},
        {"VGA 50 rows, no DOS", AdapterKind::Vga, 0, 39},
        {"EGA 43 rows, DOS 10", AdapterKind::Ega, 10, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.kind);
        b.int10(0x1112);  // 8x8 font: 43 or 50 rows
        if (c.dosMajor != 0) {
            const auto major = uint8_t(c.dosMajor);
            // Stands in for DOS by answering function 30h, get version, with the major number in
            // AL and a minor number of 0 in AH. Other functions return with the registers
            // unchanged. In the case without DOS the vector is left as it was.
            b.m().setVector(0x21, b.m().registerHandler([major](Machine&, platform::Regs& r) {
                if (r.ah() == 0x30) r.ax = major;
            }));
        }
        int16_t status = 0;
        // The reset in the bench's constructor ran with 25 rows, so it must be repeated after the
        // font change and before the pointer is moved to y = 308.
        ResetMouse(b.lib, status);  // the driver's ranges for the new row count
        b.script("{movepx 160,308}{press left}");
        const Outcome o = b.edit("ABCDE", 10);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.exitCode, 1000);
        EXPECT_EQ(o.row, c.row);
        // Columns keep 8 units in all cases: 160 / 8 = 20, thus column 21.
        EXPECT_EQ(o.column, 21);
    }
}

TEST(EditLineScreen, PointerShownWhileWaitingAndAsBeforeAfterwards) {
    Bench b;
    ShowMouse(b.lib);
    b.watchCount = 5;
    // The pointer sits on the field while keys are typed.
    b.script("{move 5,11}xy{Enter}");
    const Outcome o = b.edit("ABCDE", 10);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.text, "xyCDE");
    // A hide for each repaint must be matched by a show before the next wait; one missing or extra
    // call would move the counter away from 0.
    for (const Frame& f : b.frames()) EXPECT_EQ(f.showCount, 0) << "pointer shown while waiting";
    EXPECT_EQ(b.pc.mouse.showCount(), 0);
    // The text-mode pointer alters the cell it covers, and it still sits on column 11 of the
    // field. It must be hidden before the cells are compared.
    HideMouse(b.lib);
    EXPECT_EQ(b.cells(kRow, kColumn, 5), words("xyCDE", kNormal));
}

// Two buttons at once are no click: left and right go down together,
// then both come up and Enter is typed.
class ChordThenEnter : public platform::IdleAgent {
public:
    // Drives the mouse and keyboard directly, one step per idle call.
    explicit ChordThenEnter(platform::Pc& pc) : pc_(pc) {}
    bool onIdle(Machine&, platform::PollKind) override {
        switch (step_++) {
        case 0:
            // Pixel (240, 120) is column 31, row 16, outside the field, so a lone left press there
            // would end the edit with 1000. Both buttons change within one idle call, so the
            // editor cannot poll in between and see only one of them down.
            pc_.mouse.hostMoveTo(8 * 30, 8 * 15);
            pc_.mouse.hostButton(0, true);
            pc_.mouse.hostButton(1, true);
            return true;
        case 1:
            pc_.mouse.hostButton(0, false);
            pc_.mouse.hostButton(1, false);
            return true;
        // Scan code 1C with character 0D is Enter. It is the only way this edit can end with 13.
        case 2: pc_.keyboard.press(0x1C0D); return true;
        default: return false;
        }
    }
    std::optional<uint64_t> nextDeadline(const Machine&) const override { return std::nullopt; }
    bool finished() const override { return step_ > 2; }

private:
    platform::Pc& pc_;
    int step_ = 0;
};

TEST(EditLineScreen, TwoButtonsAtOnceAreNoClick) {
    Bench b;
    // Takes the place of Bench::script(), so this test has no watcher and no frames.
    ChordThenEnter agent(b.pc);
    b.m().setIdleAgent(&agent);
    const Outcome o = b.edit("ABCDE", 12);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.exitCode, 13);
    EXPECT_EQ(o.row, kRow);
    EXPECT_EQ(o.column, kColumn);
}

TEST(EditLineScreen, SnowFreeAccessOnCga) {
    // Every cell the editor writes waits for a retrace on a CGA: at least
    // two status reads each (end of the last retrace, start of the next).
    for (AdapterKind kind : {AdapterKind::Cga, AdapterKind::Ega}) {
        SCOPED_TRACE(std::string(platform::adapterProfile(kind).name));
        Bench b(kind, false);
        // Runs before the counter is read below, so status reads made by the detection itself do
        // not count.
        DetectAdapter(b.lib);
        b.script("{Enter}");
        const uint64_t before = b.pc.video.statusReads();
        const Outcome o = b.edit(std::string(20, 'A'), 10);
        ASSERT_TRUE(o.ended);
        const uint64_t reads = b.pc.video.statusReads() - before;
        if (kind == AdapterKind::Cga) {
            // Two passes over 20 cells with two reads each make at least 80. It is a lower bound,
            // since the number of polls spent waiting for a retrace varies.
            EXPECT_GE(reads, 2u * 2u * 20u);  // shown, then repainted
        } else {
            EXPECT_EQ(reads, 0u);
        }
    }
}

// ---- fields that leave the page ---------------------------------------------

TEST(EditLineScreen, FieldPastThePageIsCutButEditedWhole) {
    struct Case {
        const char* what;
        // Row 26 starts at offset 4000, still inside the 4096-byte page but below the last visible
        // row. Row 250 starts at 249 * 160 = 39840, beyond the 32 KB that colour text memory
        // offers.
        int16_t row, column;
        int shownCells;  // on the page's last row
    };
    const std::vector<Case> cases = {
        {"from the last row's column 78", 25, 78, 3},
        {"below the last row", 26, 1, 0},
        {"far below the video memory", 250, 1, 0},
        {"row 0", 0, 5, 0},
    };
    for (AdapterKind kind : {AdapterKind::Ega, AdapterKind::Cga, AdapterKind::Mda}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(platform::adapterProfile(kind).name) + " " + c.what);
            Bench b(kind, false);
            std::vector<uint8_t> before;
            // Copies the full 128 KB video window, which covers both the monochrome and the colour
            // text address. This copy then becomes the expected picture.
            for (uint32_t a = 0xA0000; a < 0xC0000; ++a) before.push_back(b.m().raw8(a));
            // Three times {Right} moves from A to D, X and Y replace D and E, and the cursor stops
            // on F, the last cell, at column + 5. Y is not typed into the last cell, so Enter is
            // still needed. From column 78 the cursor column ends at 83, off the page.
            b.script("{Right}{Right}{Right}XY{Enter}");
            const Outcome o = b.edit("ABCDEF", c.column, 0, 0, c.row, c.column);
            ASSERT_TRUE(o.ended);
            EXPECT_EQ(o.text, "ABCXYF");
            EXPECT_EQ(o.length, 6);
            EXPECT_EQ(o.exitCode, 13);
            EXPECT_EQ(o.cursorColumn, c.column + 5);
            for (int i = 0; i < c.shownCells; ++i) {
                // Reached only for cells on the page; at() would give a meaningless address for
                // row 0.
                const uint32_t a = b.at(c.row, c.column + i);
                EXPECT_EQ(b.m().raw16(a), word("ABCXYF"[i], kNormal)) << i;
                // Patches the expected picture with the cells that may change, character at the
                // even address and attribute after it. Whatever else differs in the comparison
                // below is a stray write.
                before[a - 0xA0000] = uint8_t("ABCXYF"[i]);
                before[a + 1 - 0xA0000] = uint8_t(kNormal);
            }
            std::vector<uint8_t> after;
            for (uint32_t a = 0xA0000; a < 0xC0000; ++a) after.push_back(b.m().raw8(a));
            EXPECT_TRUE(after == before) << "memory outside the shown cells changed";
        }
    }
}

}  // namespace
}  // namespace toolkit::machine
