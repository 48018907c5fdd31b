// Key input with the mouse buttons for Enter and Esc, the edit field and
// its endings, the input dialog, the j/n/Esc question, the edit fields'
// help page and the value routines. A headless machine with the scripted
// clock; a pH-like profile made here shows the differences of that form.
#include "toolkit/input.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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
#include "toolkit/tests/toolkit_bench.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;

const std::string kEsc(1, char(27));

using namespace toolkit::bench;

// The monochrome flag has to be set before ApplyColourScheme runs, as the colours expected below
// differ with it. A test that wants another beep setting or other messages changes them after
// construction.
struct Bench : ToolkitBench {
    explicit Bench(const ProgramProfile& profile = MeasurementProfile(), bool mono = false)
        : ToolkitBench("input", profile) {
        planes.Device.MonochromeFlag = mono ? 1 : 0;
        resetMouse();
        int16_t keep = 0;
        ApplyColourScheme(tk, keep);
        tk.Colours.CurrentMenuSlot = 2;  // UiColour 6 (brown) on colour screens
    }
    // at() throws when the run recorded fewer screens, so a script that ended early fails the test
    // instead of reading past the end.
    const Screen& shown(std::size_t i = 0) const { return recorder->screens.at(i); }
    // Counts the 60 Hz error tones since the bench was made. The speaker's timer divides 1193182
    // Hz by a whole number, so a logged tone is seldom exactly the one asked for and the
    // comparison needs a margin.
    int buzzes() const {
        int n = 0;
        for (const platform::Tone& t : pc.speaker.log()) n += std::fabs(t.frequencyHz - 60) < 1 ? 1 : 0;
        return n;
    }
    // The same for the 880 Hz click: a divisor of 1355 gives about 880.6 Hz, well within the
    // margin of 9.
    int clicks() const {
        int n = 0;
        for (const platform::Tone& t : pc.speaker.log()) n += std::fabs(t.frequencyHz - 880) < 9 ? 1 : 0;
        return n;
    }
};

// The _cp literal has done the conversion to the PC's character set; this makes an owned string of
// it that can stand in a list beside plain strings.
std::string cp(std::string_view s) { return std::string(s); }

// The pH program's form, as its frame binds it.
ProgramProfile phLikeProfile() {
    // Fields not set here keep the defaults of ProgramProfile. The two sound hooks use the pitches
    // that clicks() and buzzes() look for, so the counters work with either form.
    ProgramProfile p;
    p.FormatNumberKeepsBlank = true;
    p.FormatNumberMaxDecimals = 5;
    p.EditFieldTabExit = false;
    p.EditFieldAlwaysBuzzes = true;
    p.AskYesNoPhColours = true;
    p.WritesColourMarker = false;
    // The click obeys the beep switch, but the error tone below does not. That difference lets the
    // case with the beep off still expect one buzz.
    p.SoundClick = [](ToolkitState& tk) {
        if (tk.device().BeepEnabled == 1) machine::PlayTone(tk.Low, 880, 1);
    };
    p.SoundError = [](ToolkitState& tk) { machine::PlayTone(tk.Low, 60, 8); };
    return p;
}

// ---- key or click ---------------------------------------------------------------

TEST(ReadKeyOrClick, OnePoll) {
    // An extended key is a zero byte followed by its scan code, so those strings need an explicit
    // length; a plain literal would end at the zero. The expected buttons are a bit mask, 1 for
    // left and 2 for right.
    struct Case {
        const char* what;
        std::string stuffed;
        int heldButton;  // -1 none, 0 left, 1 right
        std::string key;
        int16_t buttons;
    };
    const Case cases[] = {
        {"nothing: empty at once", "", -1, "", 0},
        {"a key", "a", -1, "a", 0},
        {"an extended key", std::string("\0H", 2), -1, std::string("\0H", 2), 0},
        {"the left button replaces the key and empties the buffer", "ab", 0, "\r", 1},
        {"the right button alone gives nothing", "", 1, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        machine::StuffKeyboard(b.tk.Low, c.stuffed);
        if (c.heldButton >= 0) b.pc.mouse.hostButton(c.heldButton, true);
        // The old text shows that the call sets key even when there is nothing to report.
        std::string key = "old";
        ReadKeyOrClick(b.tk, key);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(b.tk.Mouse.MouseButtons, c.buttons);
        // The keys typed before the click must be gone, or they would be read after the Enter that
        // the click stands for.
        if (c.heldButton == 0) {
            EXPECT_EQ(machine::CountKeysWaiting(b.tk.Low), 0);
        }
    }
}

// For an extended key the result is the scan code alone, so Up and a typed capital H give the same
// text and only the flag tells them apart. The Esc gesture is right, then left; holding the left
// button too long afterwards turns it into Enter.
TEST(WaitForKey, KeysClicksAndTheEscGesture) {
    struct Case {
        const char* what;
        const char* script;
        std::string key;
        int16_t extended;
    };
    const Case cases[] = {
        {"a character", "a", "a", 0},
        {"an extended key gives its scan code", "{F1}", ";", 1},
        {"Up", "{Up}", "H", 1},
        {"a left click", "{click 5,5}", "\r", 0},
        {"right, then left held", "{press right}{wait 2}{release right}{press left}{wait 8}{release left}", kEsc, 0},
        {"left still held after the gesture turns it into Enter",
         "{press right}{wait 2}{release right}{press left}{wait 30}{release left}", "\r", 0},
        {"a right click alone is no key", "{rclick 5,5}{wait 10}x", "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.script(c.script);
        std::string key;
        // 7 is neither of the two valid results, so a flag that is not set would be seen.
        // WaitForKey always has to write 0 or 1 here, unlike ReadKeyCode.
        int16_t extended = 7;
        WaitForKey(b.tk, key, extended);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(extended, c.extended);
    }
}

TEST(ReadKeyOrClick, TheProfileHookReplacesTheToolkitForm) {
    ProgramProfile p;
    int calls = 0;
    // The hook returns nothing twice and then Z, so WaitForKey has to go on polling through it.
    // The stuffed key stays in the buffer, which proves that the toolkit's own reading was not
    // used.
    p.ReadKeyOrClick = [&calls](ToolkitState&, std::string& key) { key = ++calls < 3 ? "" : "Z"; };
    Bench b(p);
    machine::StuffKeyboard(b.tk.Low, "a");
    std::string key;
    int16_t extended = 0;
    WaitForKey(b.tk, key, extended);
    EXPECT_EQ(key, "Z");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(machine::CountKeysWaiting(b.tk.Low), 1);
}

TEST(ReadKeyCode, LastCharacterAndTheExtendedFlag) {
    struct Case {
        std::string stuffed, key;
        int16_t extended;
    };
    // The flag is written for an extended key only; a plain key or an empty buffer leaves the 7
    // from before. Callers therefore clear it themselves before the call.
    for (const Case& c : {Case{std::string("\0M", 2), "M", 1}, Case{"a", "a", 7}, Case{"", "", 7}}) {
        SCOPED_TRACE(c.key);
        Bench b;
        machine::StuffKeyboard(b.tk.Low, c.stuffed);
        std::string key = "old";
        int16_t extended = 7;
        ReadKeyCode(b.tk, key, extended);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(extended, c.extended);
    }
}

TEST(WaitAnyKey, ClicksAndDropsWaitingKeys) {
    Bench b;
    // These two keys wait before the call and must not end it. Since the script has to be used up,
    // only the q pressed later does.
    machine::StuffKeyboard(b.tk.Low, "zz");
    b.script("q");
    WaitAnyKey(b.tk);
    EXPECT_TRUE(b.recorder->finished());
    EXPECT_EQ(machine::CountKeysWaiting(b.tk.Low), 0);
    EXPECT_EQ(b.clicks(), 1);
}

// ---- edit field ---------------------------------------------------------------------

constexpr int16_t kCol = 10, kRow = 5;

// The defaults describe the usual case, a field of eight cells with "abc" in it. exitKeys "HP" are
// the scan codes of Up and Down. A mouse cell of 0,0 means that no click ended the edit.
// Designated initialisers must follow this order of fields.
struct EditCase {
    const char* what;
    const char* script;
    std::string wantText, wantExit;
    int wantBuzzes = 0;
    int16_t mouseRow = 0, mouseCol = 0;
    std::string exitKeys = "HP";
    std::string text = "abc";
    int16_t length = 8;
    bool ph = false;
    int16_t beep = 1;
};

// Typing starts in overwrite mode on the first cell, so x turns "abc" into "xbc". Esc and listed
// exit keys give back the old text; unlisted ones store the edit and return an empty exit key. A
// refused edit starts again from the old text: after the comma is rejected, {End}d gives "abcd".
// The table uses kEsc, which is built first because it stands earlier in the file.
const std::vector<EditCase> kEditCases = {
    {.what = "Enter stores the edit", .script = "{End}de{Enter}", .wantText = "abcde", .wantExit = "\r"},
    {.what = "Esc leaves the text", .script = "xy{Esc}", .wantText = "abc", .wantExit = kEsc},
    {.what = "a listed exit key leaves the text, even edited", .script = "xy{Up}", .wantText = "abc",
     .wantExit = "H"},
    {.what = "Down listed", .script = "x{Down}", .wantText = "abc", .wantExit = "P"},
    {.what = "an exit key not listed stores the edit", .script = "x{Up}", .wantText = "xbc", .wantExit = "",
     .exitKeys = "P"},
    {.what = "a character that is not allowed buzzes and edits again", .script = "{End},{Enter}{End}d{Enter}",
     .wantText = "abcd", .wantExit = "\r", .wantBuzzes = 1},
    {.what = "an empty field cannot be confirmed", .script = "{Alt+C}{Enter}{Enter}", .wantText = "abc",
     .wantExit = "\r", .wantBuzzes = 1},
    {.what = "Tab as a listed exit key", .script = "x{Tab}", .wantText = "abc", .wantExit = "\t",
     .exitKeys = std::string("HP\t")},
    {.what = "Tab not listed stores the edit", .script = "x{Tab}", .wantText = "xbc", .wantExit = ""},
    {.what = "pH form: no Tab exit", .script = "x{Tab}", .wantText = "xbc", .wantExit = "",
     .exitKeys = std::string("HP\t"), .ph = true},
    {.what = "right then left within 0.2 s is Esc", .script = "x{rclick 20,20}{click 20,20}", .wantText = "abc",
     .wantExit = kEsc, .mouseRow = 20, .mouseCol = 20},
    {.what = "a left click later than 0.2 s after the right one edits again",
     .script = "x{rclick 20,20}{wait 10}{click 20,20}{Enter}", .wantText = "abc", .wantExit = "\r"},
    {.what = "a right click alone goes on with the edit", .script = "x{rclick 20,20}{wait 10}{Enter}",
     .wantText = "xbc", .wantExit = "\r"},
    {.what = "a left click outside the field stores the edit and holds the cell", .script = "{End}d{click 20,30}",
     .wantText = "abcd", .wantExit = "\r", .mouseRow = 20, .mouseCol = 30},
    {.what = "F1 shows the help page, then a fresh edit", .script = "x{F1}{wait 2}z{Enter}", .wantText = "abc",
     .wantExit = "\r"},
    {.what = "a one-character field returns Enter whatever ended it", .script = "{Up}", .wantText = "a",
     .wantExit = "\r", .text = "a", .length = 1},
    {.what = "a character typed into a one-character field", .script = "b", .wantText = "b", .wantExit = "\r",
     .text = "a", .length = 1},
    {.what = "beep off: the refusal is silent", .script = "{End},{Enter}{Esc}", .wantText = "abc",
     .wantExit = kEsc, .wantBuzzes = 0, .beep = 0},
    {.what = "pH form, beep off: the refusal always buzzes", .script = "{End},{Enter}{Esc}", .wantText = "abc",
     .wantExit = kEsc, .wantBuzzes = 1, .ph = true, .beep = 0},
    {.what = "a text longer than the field is cut to it", .script = "{Enter}", .wantText = "abcdefgh",
     .wantExit = "\r", .text = "abcdefghij"},
};

TEST(EditField, Endings) {
    const ProgramProfile ph = phLikeProfile();
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.what);
        Bench b(c.ph ? ph : MeasurementProfile());
        b.planes.Device.BeepEnabled = c.beep;
        // The user starts once the field is shown.
        b.script(std::string("{wait 3}") + c.script);
        std::string text = c.text;
        // A value no ending returns, so an exit key left unset cannot pass for the empty one.
        std::string exitKey = "old";
        // The machine halts by an exception when the script has run out and the field still waits.
        // Catching it here reports the case and lets the rest of the table run.
        try {
            EditField(b.tk, text, kCol, kRow, c.length, b.tk.Input.AllowedInputChars, c.exitKeys, exitKey);
        } catch (const platform::MachineHalt&) {
            ADD_FAILURE() << "still waiting when the script ran out";
        }
        EXPECT_EQ(text, c.wantText);
        EXPECT_EQ(exitKey, c.wantExit);
        EXPECT_EQ(b.buzzes(), c.wantBuzzes);
        EXPECT_EQ(b.tk.Mouse.MouseRow, c.mouseRow);
        EXPECT_EQ(b.tk.Mouse.MouseColumn, c.mouseCol);
        // Unused script would mean that the field ended sooner than the case describes, even if
        // text and exit key happen to fit.
        EXPECT_EQ(b.recorder->remaining(), 0u);
    }
}

// No SoundError hook is set and the beep is off, so the tone has to come from the toolkit itself,
// on the strength of EditFieldAlwaysBuzzes alone.
TEST(EditField, ThePhFormWithoutAHookStillBuzzes) {
    ProgramProfile p;
    p.EditFieldAlwaysBuzzes = true;
    Bench b(p);
    b.planes.Device.BeepEnabled = 0;
    b.script("{End},{Enter}{Esc}");
    std::string text = "abc", exitKey;
    EditField(b.tk, text, kCol, kRow, 8, b.tk.Input.AllowedInputChars, "", exitKey);
    EXPECT_EQ(b.buzzes(), 1);
}

TEST(EditField, FieldShownInTheEditAttributeThenTheSlotColour) {
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        Bench b(MeasurementProfile(), mono);
        b.script("{wait 5}x{Enter}");
        std::string text = "abc", exitKey;
        EditField(b.tk, text, kCol, kRow, 4, b.tk.Input.AllowedInputChars, "", exitKey);
        // The recorded screen shows the field during the edit, with "abc" filled up to four cells.
        // The attribute is checked on that last blank, so the whole field must be coloured and not
        // just the text. b.screen() is the state after the edit, in the colour of slot 2.
        EXPECT_EQ(textOf(b.shown(), kRow, kCol, 4), "abc ");
        EXPECT_EQ(attributeOf(b.shown(), kRow, kCol + 3), mono ? 0x0F : 0x4F);
        EXPECT_EQ(attributeOf(b.screen(), kRow, kCol + 3), mono ? 0x07 : 0x06);
        EXPECT_EQ(text, "xbc");
    }
}

TEST(EditField, AFieldWithoutACellCannotBeEdited) {
    Bench b;
    // With no script there is no key to end the field, so the call has to return Esc by itself
    // without waiting.
    b.script("");
    std::string text = "abc", exitKey;
    EditField(b.tk, text, kCol, kRow, 0, b.tk.Input.AllowedInputChars, "", exitKey);
    EXPECT_EQ(exitKey, kEsc);
    EXPECT_EQ(text, "abc");
}

// ---- help page -------------------------------------------------------------------------

TEST(InputKeysHelp, Texts) {
    Bench b;
    // A pattern in the cells behind the page makes the comparison at the end show a single cell
    // that was not restored.
    b.fillPattern();
    const Screen original = b.screen();
    b.script("x");
    ShowInputKeysHelp(b.tk);
    const Screen& s = b.shown();
    // A cell is a word with the attribute in the high byte and the character in the low one:
    // 0x3000 | 201 is the upper left corner of a double frame, black on cyan.
    EXPECT_EQ(cellOf(s, 3, 4), 0x3000 | 201);
    EXPECT_EQ(cellOf(s, 23, 75), 0x3000 | 188);
    const std::string title = " Bedeutung der Tasten bei normalen Text- und Zahleingaben ";
    EXPECT_EQ(textOf(s, 4, 12, title.size()), title);
    EXPECT_EQ(attributeOf(s, 4, 12), 0x03);
    EXPECT_EQ(textOf(s, 5, 4, 72), std::string(1, char(199)) + std::string(70, char(196)) + char(182));
    // The 17 entries stand on rows 6 to 22, just above the lower frame on row 23. Adding or
    // removing a line moves the frame. An empty entry is a row whose 70 inner cells must be blank.
    const std::vector<std::string> lines = {
        cp("Die Länge des unterlegten Feldes gibt die max. Eingabelänge an. "_cp),
        cp("[Insert]              Schaltet Einfüge-Modus ein (Der blin- "_cp),
        cp("                      kende Cursor ist dann größer) bzw. aus"_cp),
        "[Enter] bzw. [Esc]    beenden die Eingabe (Inhalt: wie sichtbar)",
        cp("[Del]                 Löscht Zeichen unter dem Cursor    "_cp),
        cp("[Backspace]           Löscht Zeichen links vom Cursor    "_cp),
        std::string("[") + char(26) + "] Cursor um eins nach rechts      [" + char(27) + "] Cursor um eins nach links ",
        "[Home] Cursor zum Eingabeanfang     [End] Cursor zum Eingabeende",
        cp("[Alt]+[c] Eingabe komplett löschen und Cursor zum Eingabeanfang"_cp),
        cp("[Alt]+[r] restauriert das den ursprünglichen Inhalt"_cp),
        "",
        "Mausbedienung: ",
        "Klick (linke Taste)    Im Eingabefeld: Cursor wird positioniert",
        cp("                      Außerhalb des Feldes: Wie Taste [Enter]"_cp),
        cp("Klick (außerhalb- kurz rechte, dann linke Taste): Wie Taste [Esc]"_cp),
        "",
        "[F2]                  Manchmal : Aufruf einer speziellen Hilfe",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = 6 + int(i);
        SCOPED_TRACE(row);
        if (lines[i].empty()) {
            EXPECT_EQ(textOf(s, row, 5, 70), std::string(70, ' '));
            continue;
        }
        EXPECT_EQ(textOf(s, row, 6, lines[i].size()), lines[i]);
        // The last line, about F2, is shown in bright white; the others are black on cyan.
        EXPECT_EQ(attributeOf(s, row, 6), i + 1 == lines.size() ? 0x3F : 0x30);
    }
    EXPECT_EQ(b.screen(), original);
}

// ---- input dialog ----------------------------------------------------------------------

TEST(InputDialog, PlacementAndTexts) {
    // For "Wert:" and length 8, W = max(5 + 8 + 3, 11) + 4 = 20 and the column is 40 - 10 = 30.
    // For "Wert", W is 19 and the halving rounds down, so 40 - 9 = 31. With no prompt the message
    // lines decide: 11 + 4 = 15 and 40 - 7 = 33.
    struct Case {
        std::string prompt;
        int16_t length;
        int16_t col;  // 40 - INT(W / 2)
        int16_t width;
    };
    // lines of 11 characters; W = max(prompt + length + 3, 11) + 4
    for (const Case& c : {Case{"Wert:", 8, 30, 20}, Case{"Wert", 8, 31, 19}, Case{"", 4, 33, 15}}) {
        SCOPED_TRACE(c.prompt);
        Bench b;
        b.fillPattern();
        const Screen original = b.screen();
        b.tk.Messages.MessageLines[0] = "erste Zeile";
        b.tk.Messages.MessageLines[1] = "zweite";
        b.tk.Messages.MessageLines[2] = "dritte";  // not shown: two lines
        b.script("{wait 5}{End}x{Enter}");
        std::string text = "ab", exitKey;
        InputDialog(b.tk, 2, c.prompt, text, c.length, b.tk.Input.AllowedInputChars, "", exitKey, 4);
        EXPECT_EQ(text, "abx");
        EXPECT_EQ(exitKey, "\r");
        const Screen& s = b.shown();
        // The height is the number of lines plus 6. For "Wert:" the field's frame runs from column
        // 38 to 47 with the eight cells 39 to 46 inside, and the window ends at column 49.
        const int col = c.col, row = 12, p = int(c.prompt.size());  // H = 8: row 20 - 8
        EXPECT_EQ(cellOf(s, row, col), 0x6000 | 201);
        EXPECT_EQ(cellOf(s, row + 7, col + c.width - 1), 0x6000 | 188);
        // The cell just left of the window must keep its pattern, so the window may not be drawn
        // too wide on that side.
        EXPECT_EQ(cellOf(s, row, col - 1), cellOf(original, row, col - 1));
        // the field box and the field
        EXPECT_EQ(cellOf(s, row + 1, col + p + 3), 0x6000 | 201);
        EXPECT_EQ(cellOf(s, row + 3, col + p + 3 + c.length + 1), 0x6000 | 188);
        EXPECT_EQ(textOf(s, row + 2, col + p + 4, 2), "ab");
        EXPECT_EQ(attributeOf(s, row + 2, col + p + 4), 0x4F);
        // An empty prompt has no cell whose text or colour could be checked.
        if (p > 0) {
            EXPECT_EQ(textOf(s, row + 2, col + 2, c.prompt.size()), c.prompt);
            EXPECT_EQ(attributeOf(s, row + 2, col + 2), 0x40);
        }
        EXPECT_EQ(textOf(s, row + 4, col + 2, 11), "erste Zeile");
        EXPECT_EQ(attributeOf(s, row + 4, col + 2), 0x6F);
        EXPECT_EQ(textOf(s, row + 5, col + 2, 6), "zweite");
        // The third message is set but lies beyond the count of 2, so its row in the window stays
        // blank.
        EXPECT_EQ(textOf(s, row + 6, col + 2, 6), std::string(6, ' '));
        // shadow on the right and below
        EXPECT_EQ(attributeOf(s, row + 1, col + c.width), 0x08);
        EXPECT_EQ(attributeOf(s, row + 8, col + 2), 0x08);
        EXPECT_EQ(b.screen(), original);
    }
}

TEST(InputDialog, MonochromeLinesInWhite) {
    Bench b(MeasurementProfile(), true);
    b.tk.Messages.MessageLines[0] = "erste Zeile";
    b.script("{Esc}");
    std::string text = "ab", exitKey;
    InputDialog(b.tk, 1, "Wert:", text, 8, b.tk.Input.AllowedInputChars, "", exitKey, 7);
    // W = 20, H = 7: column 30, row 13; the line on row 17.
    EXPECT_EQ(textOf(b.shown(), 17, 32, 11), "erste Zeile");
    EXPECT_EQ(attributeOf(b.shown(), 17, 32), 0x0F);
    EXPECT_EQ(exitKey, kEsc);
    EXPECT_EQ(text, "ab");
}

TEST(InputDialog, ALineCountBeyondTheMessageLinesShowsThemAll) {
    // Every line gets its own number, so the first and the last row tell whether the count of 20
    // was cut to the lines that exist.
    Bench b;
    for (std::size_t i = 0; i < b.tk.Messages.MessageLines.size(); ++i) {
        b.tk.Messages.MessageLines[i] = "Zeile " + std::to_string(i);
    }
    b.script("{wait 5}{Esc}");
    std::string text = "ab", exitKey;
    InputDialog(b.tk, 20, "Wert:", text, 8, b.tk.Input.AllowedInputChars, "", exitKey, 4);
    // eleven lines: H = 17, row 3; W = 20, column 30
    EXPECT_EQ(textOf(b.shown(), 7, 32, 7), "Zeile 0");
    EXPECT_EQ(textOf(b.shown(), 17, 32, 8), "Zeile 10");
    EXPECT_EQ(cellOf(b.shown(), 19, 30), 0x6000 | 200);
    EXPECT_EQ(b.tk.Windows.Pointer, 1);
}

// ---- the j / n / Esc question -------------------------------------------------------------

constexpr int16_t kAskCol = 30, kAskRow = 10;

// passed is the key given to the call, as if it had been pressed already; an empty one makes the
// question wait for the script. answer is what the call leaves in the same variable.
struct AskCase {
    const char* what;
    std::string passed;
    const char* script;
    std::string answer;
};

// The buttons cover columns 30 to 36, 38 to 44 and 46 to 52; 37 and 45 hold the separators, so a
// click there is ignored. The arrow keys arrive as the letters M and K, and typed capitals
// therefore move too. Two moves left from j go over Esc to n, as the choice wraps.
TEST(AskYesNoEscape, KeysAndClicks) {
    const AskCase cases[] = {
        {"j passed in", "j", "", "j"},
        {"n passed in", "n", "", "n"},
        {"Esc passed in", kEsc, "", kEsc},
        {"Enter passed in takes the preset button", "\r", "", "j"},
        {"Right then Enter", "", "{Right}{Enter}", "n"},
        {"Left wraps to Esc", "", "{Left}{Enter}", kEsc},
        {"capital M moves like Right", "", "MM{Enter}", kEsc},
        {"capital K moves like Left", "", "KK{Enter}", "n"},
        {"Right wraps to j", "", "{Right}{Right}{Right}{Enter}", "j"},
        {"other keys are ignored", "", "xJ{Enter}", "j"},
        {"an ignored key passed in, then polling", "x", "n", "n"},
        {"M passed in moves, then polling", "M", "{Enter}", "n"},
        {"a click on button 1", "", "{click 10,36}", "j"},
        {"a click on button 2", "", "{click 10,38}", "n"},
        {"a click on button 3", "", "{click 10,52}", kEsc},
        {"a click between buttons is ignored", "", "{click 10,37}{Right}{Enter}", "n"},
        {"a click off the button row is ignored", "", "{click 11,38}{Right}{Enter}", "n"},
        {"right then left within 0.2 s", "", "{rclick 20,20}{click 20,20}", kEsc},
        {"a left click long after the right one is a plain click", "", "{rclick 20,20}{wait 10}{click 10,44}", "n"},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.script(c.script);
        std::string key = c.passed;
        AskYesNoEscape(b.tk, kAskCol, kAskRow, key);
        EXPECT_EQ(key, c.answer);
        EXPECT_TRUE(b.recorder->finished());
        // the answer's button is shown selected
        const int selected = key == "j" ? 0 : key == "n" ? 1 : 2;
        const Screen s = b.screen();
        for (int button = 0; button < 3; ++button) {
            EXPECT_EQ(attributeOf(s, kAskRow, kAskCol + 8 * button), button == selected ? 0x40 : 0x06) << button;
        }
    }
}

TEST(AskYesNoEscape, AClickBeforeAnyMenuSetTheCellHeight) {
    Bench b;
    // The mouse reports pixels, and the row comes from dividing by this height: row 10 starts at
    // pixel 72, and 72 / 8 + 1 = 10. Without the replacement value the division would be by zero.
    b.tk.Mouse.MouseCellHeight = 0;  // never set: taken as 8 pixels
    b.script("{click 10,38}");
    std::string key;
    AskYesNoEscape(b.tk, kAskCol, kAskRow, key);
    EXPECT_EQ(key, "n");
    EXPECT_EQ(b.tk.Mouse.MouseRow, kAskRow);
}

TEST(AskYesNoEscape, RulesAndButtons) {
    Bench b;
    b.fillPattern();
    // A passed j answers at once, so the screen shows the first drawing with no script needed. The
    // rules stand one row above and below the buttons and start one column to their left, at 29.
    std::string key = "j";
    AskYesNoEscape(b.tk, kAskCol, kAskRow, key);
    const Screen s = b.screen();
    EXPECT_EQ(textOf(s, 9, 29, 25), cp("┬───────┬───────┬───────┬"_cp));
    EXPECT_EQ(textOf(s, 11, 29, 25), cp("╧═══════╧═══════╧═══════╧"_cp));
    EXPECT_EQ(textOf(s, 10, 29, 25), cp("│ [ j ] │ [ n ] │ [Esc] │"_cp));
    EXPECT_EQ(b.clicks(), 1);
}

// The pH form differs in its first drawing only: 0x46 for the selected button in colour, 0x77 for
// the others in monochrome. After one move both forms use the same colours, which is why two
// recorded screens are compared.
TEST(AskYesNoEscape, FirstDrawingByForm) {
    struct Case {
        const char* what;
        bool ph, mono;
        std::array<uint8_t, 3> first, afterRight;
    };
    const Case cases[] = {
        {"toolkit, colour", false, false, {0x40, 0x06, 0x06}, {0x06, 0x40, 0x06}},
        {"toolkit, monochrome", false, true, {0x07, 0x70, 0x70}, {0x70, 0x07, 0x70}},
        {"pH, colour", true, false, {0x46, 0x06, 0x06}, {0x06, 0x40, 0x06}},
        {"pH, monochrome", true, true, {0x07, 0x77, 0x77}, {0x70, 0x07, 0x70}},
    };
    const ProgramProfile ph = phLikeProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.ph ? ph : MeasurementProfile(), c.mono);
        b.script("{wait 3}{Right}{Esc}");
        std::string key;
        AskYesNoEscape(b.tk, kAskCol, kAskRow, key);
        for (int button = 0; button < 3; ++button) {
            EXPECT_EQ(attributeOf(b.shown(0), kAskRow, kAskCol + 8 * button), c.first[std::size_t(button)]) << button;
            EXPECT_EQ(attributeOf(b.shown(1), kAskRow, kAskCol + 8 * button), c.afterRight[std::size_t(button)])
                << button;
        }
    }
}

TEST(AskYesNoEscape, ThePhFormClicksBeforeDrawing) {
    for (const bool phForm : {false, true}) {
        SCOPED_TRACE(phForm);
        ProgramProfile p;
        p.AskYesNoPhColours = phForm;
        // The profile must exist before the bench, but its hook has to look at the bench's screen.
        // The pointer closes that circle; it is set before AskYesNoEscape runs, the first call
        // here that may click.
        Bench* bench = nullptr;
        bool drawnAtClick = false;
        p.SoundClick = [&](ToolkitState&) {
            // The byte offset of the character on row 9, column 29: (8 x 80 + 28) x 2 = 1336.
            // Character 194 there is the left end of the upper rule, so finding it means that
            // drawing came before the click.
            drawnAtClick = (bench->screen()[std::size_t(((9 - 1) * 80 + 29 - 1) * 2)] & 0xFF) == 194;
        };
        Bench b(p);
        bench = &b;
        std::string key = "j";
        AskYesNoEscape(b.tk, kAskCol, kAskRow, key);
        EXPECT_EQ(drawnAtClick, !phForm);
    }
}

// ---- value routines --------------------------------------------------------------------------

TEST(FormatNumber, EightCharacterTexts) {
    // Halves round upwards: 0.5 gives 1, -0.5 gives 0 and -12.25 with one decimal gives -12.2.
    // Negative decimals count as 0, and the pH form uses at most 5. A longer text keeps its last
    // eight characters, so 123456.0000 becomes 456.0000. The pH form shows a zero without decimals
    // as blanks.
    struct Case {
        float value;
        int16_t decimals;
        bool ph;
        std::string text;
    };
    const Case cases[] = {
        {0.0f, 0, false, "       0"},
        {0.0f, 0, true, "        "},
        {0.0f, 2, false, "    0.00"},
        {0.0f, 2, true, "    0.00"},
        {-0.5f, 1, false, "    -0.5"},
        {-0.5f, 0, false, "       0"},
        {-0.5f, 0, true, "        "},
        {0.5f, 0, false, "       1"},
        {9.995f, 2, false, "   10.00"},
        {0.25f, 2, false, "    0.25"},
        {-12.25f, 1, false, "   -12.2"},
        {1234.567f, 3, false, "1234.560"},
        {123456.0f, 4, false, "456.0000"},
        {1e7f, 0, false, "10000000"},
        {1.234567f, 5, true, " 1.23457"},
        {1.234567f, 7, true, " 1.23457"},
        {42.0f, -3, false, "      42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << (c.ph ? " (pH)" : ""));
        const ProgramProfile ph = phLikeProfile();
        Bench b(c.ph ? ph : MeasurementProfile());
        // Value, decimals and result pass through tk.Numbers and not through arguments, so a
        // caller must set both fields before each call and fetch the text before the next one.
        b.tk.Numbers.FormatValue = c.value;
        b.tk.Numbers.FormatDecimals = c.decimals;
        FormatNumber(b.tk);
        EXPECT_EQ(b.tk.Numbers.FormattedNumber, c.text);
    }
}

// The width is a minimum: a longer text is not cut, and a negative width adds nothing.
TEST(PadRight, Widths) {
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("", 3), "   ");
    EXPECT_EQ(PadRight("abc", 3), "abc");
    EXPECT_EQ(PadRight("abcd", 2), "abcd");
    EXPECT_EQ(PadRight("ab", -1), "ab");
}

// A day has 0x1800B0 = 1573040 ticks. If the count now is below the start, midnight has passed and
// the start is moved back by a day: 1573000 becomes -40, and 10 - (-40) gives 50 ticks. The
// caller's variable keeps the moved start, so later calls go on from it correctly.
TEST(ElapsedSeconds, TicksAndTheMidnightWrap) {
    struct Case {
        int32_t start, now, startAfter;
        double ticks;
    };
    for (const Case c : {Case{100, 282, 100, 182}, Case{1573000, 10, 1573000 - 0x1800B0, 50}, Case{7, 7, 7, 0}}) {
        SCOPED_TRACE(c.start);
        Bench b;
        machine::GetTickCount(b.tk.Low);
        b.pc.machine.setRaw32(platform::bda::kTicks, uint32_t(c.now));
        int32_t start = c.start;
        float seconds = -1;
        ElapsedSeconds(b.tk, start, seconds);
        EXPECT_EQ(start, c.startAfter);
        // 182 ticks at 18.2065 per second come to about 9.996 seconds; the tolerance allows for
        // single precision.
        EXPECT_NEAR(seconds, c.ticks / 18.2065, 1e-4);
    }
}

TEST(GermanCase, UpperAndLower) {
    // ß and the digit have no counterpart in the other case and must come through both functions
    // unchanged.
    const std::string mixed = cp("aZäÖüß1"_cp);
    EXPECT_EQ(UpperCaseGerman(mixed), cp("AZÄÖÜß1"_cp));
    EXPECT_EQ(LowerCaseGerman(mixed), cp("azäöüß1"_cp));
}

// The old low byte is dropped and the new one added by its size without sign, so -5 gives 05. A
// value above 255 is not masked and carries over: 0x7F00 + 0x1FF = 0x80FF, a negative int16_t. The
// result comes back both as the return value and in the argument.
TEST(SetLowByte, KeepsTheHighByte) {
    struct Case {
        int16_t value, low, result;
    };
    for (const Case c : {Case{0x1234, 0x56, 0x1256}, Case{0x12FF, -5, 0x1205}, Case{0x00AB, 0, 0},
                         Case{0x7F00, 0x1FF, int16_t(0x80FF)}}) {
        int16_t v = c.value;
        EXPECT_EQ(SetLowByte(v, c.low), c.result);
        EXPECT_EQ(v, c.result);
    }
}

TEST(ReadMouseClick, ClickAndEscGesture) {
    struct Case {
        const char* what;
        int held;  // button held when the call starts: -1, 0 left, 1 right
        const char* script;
        int16_t result, row, col;
    };
    const Case cases[] = {
        {"nothing", -1, "", 0, -1, -1},
        {"a left button", 0, "", 1, 10, 30},
        {"right, then left", 1, "{release right}{press left}{wait 5}{release left}", 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Mouse positions are pixels counted from 0, at 8 pixels to a cell, so this is row 10,
        // column 30 counted from 1.
        b.pc.mouse.hostMoveTo(29 * 8, 9 * 8);
        if (c.held >= 0) b.pc.mouse.hostButton(c.held, true);
        b.script(c.script);
        // Row and column are written for a plain click only; with no button or after the Esc
        // gesture they keep the -1, so callers must look at the result first.
        int16_t result = -1, row = -1, col = -1;
        ReadMouseClick(b.tk, result, row, col);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
}

}  // namespace
}  // namespace toolkit
