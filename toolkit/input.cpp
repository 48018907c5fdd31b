/*
 * Turns keys and mouse clicks into one kind of input and builds the edit field, the input dialog
 * and the j / n / Esc question on it, with helpers for numbers, text and time. A left click stands
 * for Enter, and a right press quickly followed by a left one stands for Esc. InputDialog saves
 * the screen under its window, draws it, hands the entry to EditField and restores the screen;
 * EditField changes the caller's text only when it accepts the entry. The routines share the state
 * in tk: clicks leave their position in tk.Mouse, FormatNumber works on the slots in tk.Numbers,
 * and switches in tk.Profile change the behaviour per program.
 */
#include "toolkit/input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/machine/edit_line.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/machine/value_helpers.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));

// 1 573 040 ticks, that is 86 400 s at 18.2065 ticks a second. ElapsedSeconds needs it because the
// tick count starts again at midnight.
constexpr int32_t kTicksPerDay = 0x1800B0;
constexpr double kTicksPerSecond = 18.2065;

// Button status of the left (1) or right (2) button, with the press count
// and the position of the last press; MouseButtons follows the status.
struct Press {
    int16_t status = 0, count = 0, x = 0, y = 0;
};
Press queryButton(ToolkitState& tk, int16_t button) {
    Press p;
    machine::GetMousePressInfo(tk.Low, button, p.status, p.count, p.x, p.y);
    tk.Mouse.MouseButtons = p.status;
    return p;
}

// The 8 stands in while no cell height is set, so that dividing a mouse position by it never
// divides by zero.
int16_t cellHeight(const ToolkitState& tk) { return tk.Mouse.MouseCellHeight > 0 ? tk.Mouse.MouseCellHeight : 8; }

// The error buzz of a refused entry.
void refusedEntryBuzz(ToolkitState& tk) {
    // The profile's own SoundError is used only together with EditFieldAlwaysBuzzes; without that
    // switch the signal goes through SoundSignal.
    if (!tk.Profile.EditFieldAlwaysBuzzes) {
        SoundSignal(tk, 1);
    } else if (tk.Profile.SoundError) {
        tk.Profile.SoundError(tk);
    } else {
        machine::PlayTone(tk.Low, 60, 8);
    }
}

}  // namespace

// ---- keys and clicks ---------------------------------------------------------------

void ReadKeyOrClick(ToolkitState& tk, std::string& key) {
    // A profile routine replaces the whole reading, clicks included, so it must deliver Enter and
    // Esc for the mouse itself.
    if (tk.Profile.ReadKeyOrClick) {
        tk.Profile.ReadKeyOrClick(tk, key);
        return;
    }
    // Does not wait: key comes back empty when there is neither a key nor a click, and callers
    // loop on that. A click overrides a key read in the same pass.
    key = tk.Rt.console.inkey();
    Press p = queryButton(tk, 1);
    // Only the right button is down: give the user 5 ticks, about 0.27 s, to change over to the
    // left one, which makes it Esc.
    if (p.status == 2) {
        machine::WaitTicks(tk.Low, 5);
        p = queryButton(tk, 1);
        if (p.status == 1) {
            key = kEsc;
            machine::WaitTicks(tk.Low, 18);
            machine::FlushKeyboard(tk.Low);
            // The status is read afresh after the long wait; the old value 1 would make the next
            // test turn the Esc into Enter.
            p = queryButton(tk, 1);
        }
    }
    if (p.status == 1) {
        key = kEnter;
        machine::WaitTicks(tk.Low, 4);
        machine::FlushKeyboard(tk.Low);
    }
}

// Waits until there is input. A two-character key is an extended one: key then holds its second
// character and extended is 1, so a cursor key and a letter with the same character can be told
// apart.
void WaitForKey(ToolkitState& tk, std::string& key, int16_t& extended) {
    key.clear();
    while (key.empty()) ReadKeyOrClick(tk, key);
    if (key.size() == 2) {
        extended = 1;
        key = key.substr(1, 1);
    } else {
        extended = 0;
    }
}

// Does not wait and ignores the mouse. extended is only ever set to 1 here, so the caller must
// clear it before the call.
void ReadKeyCode(ToolkitState& tk, std::string& key, int16_t& extended) {
    const std::string read = tk.Rt.console.inkey();
    key = read.empty() ? std::string() : read.substr(read.size() - 1);
    if (read.size() == 2) extended = 1;
}

void WaitAnyKey(ToolkitState& tk) {
    SoundSignal(tk, 0);
    // Keys typed before the signal must not end the wait at once.
    machine::FlushKeyboard(tk.Low);
    std::string key;
    while (key.empty()) ReadKeyOrClick(tk, key);
}

// ---- edit field ----------------------------------------------------------------------

void EditField(ToolkitState& tk, std::string& text, int16_t col, int16_t row, int16_t length,
               const std::string& allowed, const std::string& exitKeys, std::string& exitKey) {
    // Esc and the exit keys leave text as it was. After a refused entry or the help page the edit
    // starts again from text, not from what was typed.
    exitKey.clear();
    if (length < 1) {
        // A field without a cell cannot take an entry.
        exitKey = kEsc;
        return;
    }
    const int16_t editAttribute = tk.monochrome() ? 0x0F : 0x4F;
    const int16_t normalAttribute = MenuSlotColour(tk);
    int16_t cursor = col;
    for (;;) {  // a fresh edit of the unchanged text
        machine::WaitTicks(tk.Low, 2);
        // The buffer has exactly length characters: with length 5, "12" becomes "12" and three
        // blanks, and a longer text loses its end.
        std::string buffer = PadRight(text.substr(0, std::size_t(length)), length);
        bool rightClick = false;
        float rightClickTime = 0.0f;
        int16_t returned = 0, code = 0;
        for (;;) {  // go on editing the buffer
            // Set again for each pass, because the last edit may have left the position of a click
            // here.
            tk.Mouse.MouseColumn = col;
            tk.Mouse.MouseRow = row;
            machine::ShowMouse(tk.Low);
            machine::EditLine(tk.Low, buffer, returned, code, 0, 0, normalAttribute, editAttribute, tk.Mouse.MouseRow,
                              tk.Mouse.MouseColumn, cursor);
            machine::HideMouse(tk.Low);
            // A right click does not end the entry: its time is noted and the same buffer is
            // edited further, so nothing typed is lost.
            if (code != machine::kEditExitRightClick) break;
            rightClickTime = tk.Rt.timer();
            rightClick = true;
            // Let time pass while the button is still held.
            machine::WaitTicks(tk.Low, 1);
        }
        // A left click within 0.2 s of the right one means Esc. A later one drops the buffer and
        // begins a fresh edit.
        if (code == machine::kEditExitLeftClick && rightClick) {
            if (tk.Rt.timer() < rightClickTime + 0.2f) {
                exitKey = kEsc;
                machine::WaitTicks(tk.Low, 9);
                return;
            }
            continue;
        }
        // Extended keys arrive as negative codes, as the search in exitKeys below also expects.
        // This one shows the key help and then starts the field over.
        if (code == -59) {
            ShowInputKeysHelp(tk);
            continue;
        }
        // Zero row and column tell the caller that a key ended the entry; after a left click they
        // keep its position.
        if (code != machine::kEditExitLeftClick) {
            tk.Mouse.MouseColumn = 0;
            tk.Mouse.MouseRow = 0;
        }
        if (code == 27) {
            exitKey = kEsc;
            return;
        }
        // With this profile switch Tab is treated like an extended key, so a char(9) in exitKeys
        // can match it.
        if (code == 9 && tk.Profile.EditFieldTabExit) code = -9;
        // Cuts the padding off again: returned is taken as the length of the entry, and the clamp
        // keeps a value outside 0..length from growing or breaking the buffer.
        buffer.resize(std::size_t(std::clamp<int16_t>(returned, 0, length)));
        // In a field of one cell whatever ends the edit counts as Enter, so exitKeys has no effect
        // there.
        if (length == 1 || code == 13 || code == machine::kEditExitLeftClick) {
            exitKey = kEnter;
        } else {
            // The character's code is compared with the negated key code: char(60) in exitKeys
            // matches code -60. The unsigned cast keeps characters above 127 from turning
            // negative.
            const auto found = std::find_if(exitKeys.begin(), exitKeys.end(),
                                            [code](char c) { return int(static_cast<unsigned char>(c)) == -code; });
            if (found != exitKeys.end()) {
                exitKey = std::string(1, *found);
                return;
            }
        }
        // The test for an empty buffer is needed because all_of is true for no characters. A blank
        // inside the entry is refused too unless allowed contains one.
        const bool accepted = !buffer.empty() && std::all_of(buffer.begin(), buffer.end(), [&allowed](char c) {
            return allowed.find(c) != std::string::npos;
        });
        if (!accepted) {
            refusedEntryBuzz(tk);
            continue;
        }
        text = buffer;
        return;
    }
}

void InputDialog(ToolkitState& tk, int16_t lineCount, const std::string& prompt, std::string& text, int16_t length,
                 const std::string& allowed, const std::string& exitKeys, std::string& exitKey, int16_t promptColour) {
    const auto& lines = tk.Messages.MessageLines;
    // A line count beyond the stored messages is cut down, so the loops below stay inside
    // MessageLines.
    const int16_t n = std::clamp<int16_t>(lineCount, 0, int16_t(lines.size()));
    std::size_t widest = prompt.size() + std::size_t(std::max<int16_t>(length, 0)) + 3;
    for (int16_t i = 0; i < n; ++i) widest = std::max(widest, lines[std::size_t(i)].size());
    // Prompt of 10 characters, length 5, no message lines: widest is 18, so h = 6, w = 22, col =
    // 29 and row = 14. Each message line makes the window one row higher and moves its top up, as
    // the bottom edge stays put.
    const int16_t h = int16_t(n + 6);
    const int16_t w = int16_t(widest + 4);
    const int16_t col = int16_t(40 - w / 2);
    const int16_t row = int16_t(20 - h);
    const int16_t paper = int16_t(MenuSlotColour(tk) * 16);
    const int16_t promptLength = int16_t(prompt.size());
    // The saved area is two columns and one row larger than the frame. RestoreWindow at the end
    // must be given the same rectangle.
    SaveWindow(tk, col, row, int16_t(w + 2), int16_t(h + 1));
    DrawFrame(tk, col, row, w, h, paper, 1);
    // The field's own frame starts one column after the blank behind the prompt; EditField then
    // gets the cell just inside it, one column right and one row down.
    DrawFrame(tk, int16_t(col + promptLength + 3), int16_t(row + 1), int16_t(length + 2), 3, paper, 0);
    machine::FastPrint(tk.Low, int16_t(col + 2), int16_t(row + 2), prompt, int16_t(promptColour * 16));
    const int16_t lineAttribute = tk.monochrome() ? int16_t(15) : int16_t(paper + 15);
    for (int16_t i = 0; i < n; ++i) {
        machine::FastPrint(tk.Low, int16_t(col + 2), int16_t(row + 4 + i), lines[std::size_t(i)], lineAttribute);
    }
    EditField(tk, text, int16_t(col + promptLength + 4), int16_t(row + 2), length, allowed, exitKeys, exitKey);
    RestoreWindow(tk, col, row, int16_t(w + 2), int16_t(h + 1));
}

// ---- the j / n / Esc question -----------------------------------------------------------

void AskYesNoEscape(ToolkitState& tk, int16_t col, int16_t row, std::string& key) {
    // A key passed in counts as already typed: "j", "n", Esc or Enter answers at once after
    // drawing. Pass an empty key to ask the user.
    static const std::array<std::string, 3> kAnswers = {"j", "n", kEsc};
    const bool phForm = tk.Profile.AskYesNoPhColours;
    const bool mono = tk.monochrome();
    if (phForm) SoundSignal(tk, 0);
    // A line is 25 characters: the left edge, then three times seven cells and a joint. Printed
    // from col - 1, it leaves the buttons their places at col, col + 8 and col + 16.
    const auto line = [](char left, char rule, char joint, char right) {
        std::string s(1, left);
        for (int b = 0; b < 3; ++b) {
            s.append(7, rule);
            s += b < 2 ? joint : right;
        }
        return s;
    };
    machine::PrintAtRowCol(tk.Low, line(char(194), char(196), char(194), char(194)), int16_t(row - 1),
                           int16_t(col - 1), 0xFF);
    machine::PrintAtRowCol(tk.Low, line(char(179), ' ', char(179), char(179)), row, int16_t(col - 1), 0xFF);
    machine::PrintAtRowCol(tk.Low, line(char(207), char(205), char(207), char(207)), int16_t(row + 1),
                           int16_t(col - 1), 0xFF);
    if (!phForm) SoundSignal(tk, 0);

    static const std::array<const char*, 3> kButtons = {" [ j ] ", " [ n ] ", " [Esc] "};
    // "j" is preset, so Enter without moving answers "j". The number less one is the index into
    // kAnswers and kButtons.
    int selection = 1;
    const int16_t slot = MenuSlotColour(tk);
    const auto paint = [&](bool first) {
        for (int b = 1; b <= 3; ++b) {
            int16_t attribute = 0;
            if (first && phForm) {
                // The pH program's first drawing: every button in the slot
                // colour, the preset one on the warning colour.
                if (b == selection) {
                    attribute = mono ? int16_t(7) : int16_t(slot + 16 * tk.Colours.ColourPalette[4]);
                } else {
                    attribute = mono ? int16_t(slot + 0x70) : slot;
                }
            } else if (b == selection) {
                attribute = mono ? int16_t(7) : int16_t(tk.Colours.ColourPalette[4] * 16);
            } else {
                attribute = mono ? int16_t(0x70) : slot;
            }
            machine::FastPrint(tk.Low, int16_t(col + 8 * (b - 1)), row, kButtons[std::size_t(b - 1)],
                               int16_t(attribute & 0xFF));
        }
    };
    paint(true);

    // What a key means: 0 ignored, 1 repainted and go on, 2 answered.
    const auto evaluate = [&](const std::string& k) {
        // Compares exactly, so a capital "J" or "N" is ignored. key is written only when the
        // result is 2.
        if (k == "j") {
            selection = 1;
        } else if (k == "n") {
            selection = 2;
        } else if (k == kEsc) {
            selection = 3;
        } else if (k == kEnter) {
            // the selected button's answer
        } else if (k == "M" || k == "K") {
            // "M" and "K" are the second characters of the right and left cursor keys. The
            // selection wraps round: right from 3 gives 3 % 3 + 1 = 1, left from 1 gives 2 % 3 + 1
            // = 3.
            selection = k == "M" ? selection % 3 + 1 : (selection + 1) % 3 + 1;
            paint(false);
            return 1;
        } else {
            return 0;
        }
        paint(false);
        key = kAnswers[std::size_t(selection - 1)];
        return 2;
    };

    if (!key.empty() && evaluate(key) == 2) return;
    bool rightPressed = false;
    float rightTime = 0.0f;
    for (;;) {
        const Press right = queryButton(tk, 2);
        // The press count also catches a right click that was pressed and released between two
        // passes.
        if (right.count > 0 || right.status == 2) {
            rightPressed = true;
            rightTime = tk.Rt.timer();
        }
        const Press left = queryButton(tk, 1);
        // Must come before the test of the click position, or the left half of the Esc click pair
        // could press the button under the pointer.
        if ((left.status & 1) != 0 && rightPressed && tk.Rt.timer() < rightTime + 0.2f) {
            evaluate(kEsc);
            machine::WaitTicks(tk.Low, 4);
            return;
        }
        if (left.count > 0) {
            // Pixels become cells counted from 1: x = 100 gives column 100 / 8 + 1 = 13.
            tk.Mouse.MouseRow = int16_t(left.y / cellHeight(tk) + 1);
            tk.Mouse.MouseColumn = int16_t(left.x / 8 + 1);
            const int offset = tk.Mouse.MouseColumn - col;
            // Buttons are seven cells wide and eight apart. Offset 9 is button 2; offset 7 is the
            // line between two buttons and hits nothing.
            if (tk.Mouse.MouseRow == row && offset >= 0 && offset < 24 && offset % 8 < 7) {
                const int button = offset / 8 + 1;
                if (button < 3) selection = button;
                evaluate(button < 3 ? kEnter : kEsc);
                machine::WaitTicks(tk.Low, 4);
                return;
            }
        }
        std::string typed;
        int16_t extended = 0;
        ReadKeyCode(tk, typed, extended);
        if (!typed.empty() && evaluate(typed) == 2) return;
    }
}

// ---- the edit fields' help page ----------------------------------------------------------

void ShowInputKeysHelp(ToolkitState& tk) {
    const HelpPageLayout layout{2, 2, 76, 23, 4, 3, 72, 21, 12};
    const int16_t white = int16_t(15 + tk.Colours.ColourPalette[3] * 16);
    const auto cp = [](std::string_view s) { return std::string(s); };
    // Printed, the codes 26 and 27 are arrows in the PC character set; here 27 is a picture and
    // not the Esc key.
    const std::string right(1, char(26));
    const std::string left(1, char(27));
    const std::vector<HelpLine> lines = {
        {6, cp("Die Länge des unterlegten Feldes gibt die max. Eingabelänge an. "_cp)},
        {6, cp("[Insert]              Schaltet Einfüge-Modus ein (Der blin- "_cp)},
        {6, cp("                      kende Cursor ist dann größer) bzw. aus"_cp)},
        {6, "[Enter] bzw. [Esc]    beenden die Eingabe (Inhalt: wie sichtbar)"},
        {6, cp("[Del]                 Löscht Zeichen unter dem Cursor    "_cp)},
        {6, cp("[Backspace]           Löscht Zeichen links vom Cursor    "_cp)},
        {6, "[" + right + "] Cursor um eins nach rechts      [" + left + "] Cursor um eins nach links "},
        {6, "[Home] Cursor zum Eingabeanfang     [End] Cursor zum Eingabeende"},
        {6, cp("[Alt]+[c] Eingabe komplett löschen und Cursor zum Eingabeanfang"_cp)},
        {6, cp("[Alt]+[r] restauriert das den ursprünglichen Inhalt"_cp)},
        {6, ""},
        {6, "Mausbedienung: "},
        {6, "Klick (linke Taste)    Im Eingabefeld: Cursor wird positioniert"},
        {6, cp("                      Außerhalb des Feldes: Wie Taste [Enter]"_cp)},
        {6, cp("Klick (außerhalb- kurz rechte, dann linke Taste): Wie Taste [Esc]"_cp)},
        {6, ""},
        {6, "[F2]                  Manchmal : Aufruf einer speziellen Hilfe", white},
    };
    ShowHelpPage(tk, layout, " Bedeutung der Tasten bei normalen Text- und Zahleingaben ", lines);
}

// ---- value routines ------------------------------------------------------------------------

void FormatNumber(ToolkitState& tk) {
    NumberFormatSlots& s = tk.Numbers;
    // The inner max keeps the upper bound from falling below 0, which clamp does not permit.
    const int d = std::clamp<int>(s.FormatDecimals, 0, std::max<int>(0, tk.Profile.FormatNumberMaxDecimals));
    const float v = s.FormatValue;
    // The power of ten is rounded to a tenth, to remove small errors of pow; for d = 2 it is 100.
    const float m = std::floor(std::pow(10.0f, float(d)) * 10.0f + 0.5f) / 10.0f;
    // Rounds to d decimals, halves upwards: 3.14159 with d = 2 gives floor(314.159 + 0.5) / 100 =
    // 3.14.
    const float r = std::floor(m * v + 0.5f) / m;
    const double x = platform::val(platform::numberText(r).substr(0, 8));
    // Counts the digits before the point, at least one: 9.5 gives 1 and 10 gives 2. The small
    // addend keeps a value just under a power of ten from getting one place too few.
    int k = 1;
    while (std::pow(10.0, k) <= std::fabs(x) + 1e-7) ++k;
    // Only a negative value gets a place for its sign: -12.3 with one decimal has the mask
    // "+##.#".
    std::string mask = x < 0 ? "+" : "";
    mask.append(std::size_t(k), '#');
    if (d > 0) mask += '.';
    mask.append(std::size_t(d), '#');
    std::string f = machine::FormatUsingMask(tk.Low, platform::numberText(x), mask);
    // A leading zero stays only before a point. A lone "0" becomes empty here and is put back
    // below, unless the profile wants zero shown as blank.
    if (!f.empty() && f[0] == '0' && (f.size() < 2 || f[1] != '.')) f.erase(0, 1);
    const std::string padded = std::string(8, ' ') + f;
    // Right-aligned in exactly 8 characters; a longer result loses characters on its left.
    s.FormattedNumber = padded.substr(padded.size() - 8);
    if (s.FormattedNumber == std::string(8, ' ') && !tk.Profile.FormatNumberKeepsBlank) s.FormattedNumber = "       0";
}

// Never shortens: a text already as long as width, or a width of 0 or less, comes back unchanged.
std::string PadRight(const std::string& text, int16_t width) {
    std::string padded = text;
    if (width > 0 && padded.size() < std::size_t(width)) padded.resize(std::size_t(width), ' ');
    return padded;
}

// Removes spaces only, not tabs; a text of nothing but blanks becomes empty.
std::string StripBlanks(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    return std::string(text.substr(a, b - a));
}

void ElapsedSeconds(ToolkitState& tk, int32_t& start, float& seconds) {
    const int32_t now = machine::GetTickCount(tk.Low);
    // Past midnight the count is smaller than start. Start 1573000 and now 60: start becomes -40,
    // so 100 ticks or about 5.5 s have passed. The change stays in the caller's variable, so later
    // calls go on from it.
    if (start > now) start -= kTicksPerDay;
    seconds = float(double(now - start) / kTicksPerSecond);
}

// ---- routines no program calls -----------------------------------------------------------

std::string UpperCaseGerman(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The umlauts lie above 127 and would be negative in a signed char, so the comparisons
        // need the unsigned value. Other characters, such as the sharp s, stay as they are.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z') c = char(u - 32);
        else if (u == 132) c = char(142);  // ä
        else if (u == 148) c = char(153);  // ö
        else if (u == 129) c = char(154);  // ü
    }
    return out;
}

std::string LowerCaseGerman(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') c = char(u + 32);
        else if (u == 142) c = char(132);  // Ä
        else if (u == 153) c = char(148);  // Ö
        else if (u == 154) c = char(129);  // Ü
    }
    return out;
}

int16_t SetLowByte(int16_t& value, int16_t low) {
    // The division drops the low byte: 4660 (0x1234) with low 5 gives 4608 + 5 = 4613 (0x1205).
    // The sign of low is ignored.
    const int32_t high = (int32_t(value) / 256) * 256;
    value = int16_t(uint16_t(high + std::abs(int32_t(low))));
    return value;
}

void ReadMouseClick(ToolkitState& tk, int16_t& result, int16_t& row, int16_t& col) {
    // Asks once and does not wait for a click. result is 0 for none, 1 for a left click and 2 for
    // right then left, the click that elsewhere means Esc; row and col are written only for 1.
    result = 0;
    Press p = queryButton(tk, 1);
    bool rightHeld = false;
    float rightTime = 0.0f;
    if ((p.status & 2) != 0) {
        rightHeld = true;
        rightTime = tk.Rt.timer();
    }
    // The tick between the two queries gives a user holding the right button time to add the left
    // one.
    machine::WaitTicks(tk.Low, 1);
    p = queryButton(tk, 1);
    if ((p.status & 1) == 0) return;
    if (rightHeld && tk.Rt.timer() <= rightTime + 0.2f) {
        machine::WaitTicks(tk.Low, 1);
        result = 2;
        return;
    }
    machine::WaitTicks(tk.Low, 3);
    row = int16_t(p.y / cellHeight(tk) + 1);
    col = int16_t(p.x / 8 + 1);
    tk.Mouse.MouseRow = row;
    tk.Mouse.MouseColumn = col;
    result = 1;
}

}  // namespace toolkit
