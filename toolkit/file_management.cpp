/*
 * Serves the menu commands around files: listing the directory, changing path and drive, deleting,
 * and the question before the program ends. The path dialog is a loop in which the chosen entry
 * becomes a path, the next turn applies it through the machine routines, and the list is rebuilt
 * from what they report back. Deleting borrows the load dialog to obtain a name and then adds the
 * extensions itself. The dialogs share the state object's message lines, list selection and mouse
 * position, so these must be filled or read right next to the call they belong to.
 */
#include "toolkit/file_management.hpp"

#include <algorithm>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/file_dialogs.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
// Built from the two constants above, which must stay before it: objects in one source file are
// initialised in the order they are written.
const std::string kExitKeys = kEsc + kEnter;

constexpr int16_t kNameWidth = 12;

// Changes a to z alone; umlauts and other codes pass through untouched.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// The names of the files (or subdirectories) that match the pattern,
// 12 characters each, in elements 1..count.
std::vector<std::string> nameArray(const std::string& pattern, int16_t count) {
    // One element more than the count, because element 0 holds the pattern. A negative count is
    // taken as 0.
    std::vector<std::string> names(std::size_t(std::max<int16_t>(count, 0)) + 1, std::string(kNameWidth, ' '));
    names[0] = pattern;
    return names;
}

// ---- access path -----------------------------------------------------------------

// The file pattern of a path: its part after the last "\" (or after the
// drive), trailing blanks removed; "*.*" when there is none.
std::string patternOf(const std::string& path) {
    // The last backslash wins over the colon: "C:\DATA\*.pic" and "A:*.pic" both give "*.pic", and
    // an empty path gives "*.*".
    std::size_t from = 0;
    const std::size_t slash = path.rfind('\\');
    const std::size_t colon = path.find(':');
    if (slash != std::string::npos) {
        from = slash + 1;
    } else if (colon != std::string::npos) {
        from = colon + 1;
    }
    std::string pattern = path.substr(from);
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    return pattern.empty() ? "*.*" : pattern;
}

// The directory part of a path: from after the drive up to its last
// "\", upper case, without that "\" unless it is the root; empty when
// the path has no "\".
std::string directoryOf(const std::string& path) {
    // For "c:\data\*.*" the part from offset 2 to the last backslash is "\data\", which becomes
    // "\DATA". For "c:\*.*" the single backslash stays, since it names the root.
    const std::size_t colon = path.find(':');
    const std::size_t from = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos || slash < from) return {};
    std::string dir = upper(path.substr(from, slash - from + 1));
    if (dir.size() > 1) dir.pop_back();
    return dir;
}

// The list title of a path: the path, or for a long one its drive part,
// ".." and its last part.
std::string pathTitle(const std::string& path) {
    // With more than 12 characters the middle is left out: "C:\MESS\TEST\*.*" becomes "C:..\*.*".
    // A long path without a backslash has no middle to drop and is returned whole.
    if (path.size() <= 12) return path;
    const std::size_t first = path.find('\\');
    const std::size_t last = path.rfind('\\');
    if (first == std::string::npos) return path;
    return path.substr(0, first) + ".." + path.substr(last);
}

// Waits until the drive answers (true) or the user gives up with Esc.
bool driveAnswers(ToolkitState& tk, const std::string& letter) {
    // Each key other than Esc leads to another probe of the drive, so the user can insert a disk
    // and try again.
    for (;;) {
        if (machine::IsDriveReady(tk.Low, letter) != 0) return true;
        auto& lines = tk.Messages.MessageLines;
        lines[1] = "   !!!   Fehler  !!!   Bitte   ";
        lines[2] = " beheben und irgendeine Taste  ";
        lines[3] = std::string(" oder  [Esc] -Taste drücken !  "_cp);
        std::string key;
        ShowMessage(tk, 3, int16_t(PaletteColour(tk, 4) * 16), key);
        if (key == kEsc) return false;
    }
}

}  // namespace

// ---- name sort ----------------------------------------------------------------------

void ShellSortFileNames(std::vector<std::string>& names, int16_t first, int16_t last) {
    if (names.empty()) return;
    // The bounds are held to the vector, so a last index beyond its end sorts up to the last
    // element.
    const int lo = std::max<int>(first, 0);
    const int hi = std::min<int>(last, int(names.size()) - 1);
    const int count = hi - lo + 1;
    if (count < 2) return;
    // The gap is halved each time: 10 names are sorted with gaps 5, 2 and 1. The final gap of 1 is
    // a plain insertion sort and settles the order; the wider ones before it shorten the moves.
    for (int gap = count / 2; gap > 0; gap /= 2) {
        // Moves the name at i back in steps of gap while the name before it is greater. The bound
        // is tested first, so no element below lo is read.
        for (int i = lo + gap; i <= hi; ++i) {
            // Equal names need no exchange.
            for (int j = i; j - gap >= lo && names[std::size_t(j)] < names[std::size_t(j - gap)]; j -= gap)
                std::swap(names[std::size_t(j)], names[std::size_t(j - gap)]);
        }
    }
}

// ---- directory listing ------------------------------------------------------------------

void ShowDirectoryListing(ToolkitState& tk) {
    platform::Console& con = tk.Rt.console;
    con.color(0, UiColourOf(tk, 2));
    // Multiplying by 16 puts the colour into the background half of the text attribute and leaves
    // the foreground black.
    const int16_t attribute = int16_t(MenuSlotColour(tk) * 16);
    const std::string pattern = "*.*";
    const int16_t n = machine::CountMatchingFiles(tk.Low, pattern);
    std::string key;
    if (n <= 0) {
        tk.Messages.MessageLines[1] = " Keine Datei gefunden  !!";
        ShowMessage(tk, 1, attribute, key);
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    std::vector<std::string> names = nameArray(pattern, n);
    machine::ReadFileNames(tk.Low, names);
    SortNames(names, 1, std::size_t(n));
    const std::string count = platform::numberText(n);
    LocateAndPrint(tk, 3, 8, std::string("         Das aktuelle Verzeichnis enthält "_cp) + count + " Dateien        ");
    constexpr int kRows = 15, kColumns = 4;
    // One page shows 60 names, so the pages start at 1, 61, 121 and so on.
    for (int start = 1; start <= n; start += kRows * kColumns) {
        for (int r = 0; r < kRows; ++r) {
            // Names run across the rows: on the page that starts at 61, the third row holds 69 to
            // 72.
            const int firstOfRow = start + r * kColumns;
            // The rows of a later page that hold no name are blanked, so
            // that no name of the page before stays.
            if (firstOfRow > n && start == 1) break;
            std::string line;
            for (int c = 0; c < kColumns && firstOfRow + c <= n; ++c)
                line += "   " + names[std::size_t(firstOfRow + c)];
            // Four names of 3 + 12 characters make 60, so padding to 62 lets each row cover the
            // one shown there before.
            machine::FastPrint(tk.Low, 8, int16_t(5 + r), PadRight(line, 62), attribute);
        }
        tk.Messages.MessageLines[1] = std::string("Drücken Sie eine beliebige Taste"_cp);
        ShowMessage(tk, 1, attribute, key);
    }
    ClearDesktopRows(tk, 2, 24);
}

// ---- access path ------------------------------------------------------------------------

void ChangeAccessPath(ToolkitState& tk) {
    platform::Console& con = tk.Rt.console;
    const int16_t colour = MenuSlotColour(tk);
    con.color(colour, 0);
    std::string path;
    // The last drive is probed from the current one; once a drive without
    // a disk is current the probe ends there, so the dialog keeps the
    // highest letter it has found.
    char last = 'A';
    // One turn applies the path from the last choice, reads back drive and directory, shows the
    // list and forms the next path. In the first turn path is empty, so nothing is changed and the
    // current place is shown.
    for (;;) {
        last = std::max(last, char(machine::GetLastDriveLetter(tk.Low)));
        const std::size_t colon = path.find(':');
        if (colon != std::string::npos && colon > 0) machine::SelectDrive(tk.Low, upper(path.substr(colon - 1, 1)));
        // Asked anew instead of using the letter just selected, so the list describes the drive
        // that is really current.
        const char current = char(machine::GetCurrentDriveLetter(tk.Low));
        const std::string drive = std::string(1, current) + ":";

        std::string dir = directoryOf(path);
        bool changed = false;
        // The entry ".." arrives here as "..\" plus the pattern. It is handled apart from named
        // directories because it is relative and cannot be compared with the current directory.
        if (path.find("..") != std::string::npos && dir != "\\") {
            machine::ChangeDirectory(tk.Low, "..");
            changed = true;
            dir.clear();
        } else if (!dir.empty() && dir != machine::GetCurrentDirectory(tk.Low, "")) {
            machine::ChangeDirectory(tk.Low, dir);
            changed = true;
        }
        // The failure state is looked at just after a directory change was tried, so a turn
        // without one shows no error.
        if (changed && machine::DosCallFailed(tk.Low) != 0) {
            // Keys typed ahead are dropped, otherwise one of them would dismiss the error at once.
            machine::FlushKeyboard(tk.Low);
            LocateAndPrint(tk, 15, 10, dir + " Fehler!  ");
            std::string key;
            int16_t extended = 0;
            WaitForKey(tk, key, extended);
        }

        std::string currentDir = machine::GetCurrentDirectory(tk.Low, "");
        // The root is kept as an empty string: the path then reads "C:\*.*" without a doubled
        // backslash, and no ".." entry is offered.
        if (currentDir == "\\") currentDir.clear();
        // Taken from the old path before that is overwritten, which carries the pattern from turn
        // to turn.
        const std::string pattern = patternOf(path);
        path = drive + currentDir + "\\" + pattern;

        std::vector<std::string> items(1);  // element 0 is not used
        if (!currentDir.empty()) items.push_back(PadRight("..", kNameWidth));
        const std::string search = drive + currentDir + "\\*.*";
        const int16_t subdirectories = machine::CountSubdirectories(tk.Low, search);
        if (subdirectories > 0) {
            std::vector<std::string> names = nameArray(search, subdirectories);
            machine::ReadSubdirectoryNames(tk.Low, names);
            ShellSortFileNames(names, 1, subdirectories);
            // Element 0 of names is the search pattern and is left out of the list.
            items.insert(items.end(), names.begin() + 1, names.end());
        }
        for (char letter = 'A'; letter <= last; ++letter)
            if (letter != current) items.push_back(PadRight("[-" + std::string(1, letter) + "-]", kNameWidth));
        // Has to remain the last entry, because the check after the selection takes the highest
        // index as the way back.
        items.push_back(PadRight(std::string("-  Zurück -"_cp), kNameWidth));

        ClearDesktopRows(tk, 2, 24);
        con.color(colour, 0);
        LocateAndPrint(tk, 3, 3, "Derzeitiger Pfad : ");
        con.color(0, colour);
        con.print(path);
        con.color(colour, 0);

        const int16_t count = int16_t(items.size() - 1);
        const int16_t shown = std::min<int16_t>(12, count);
        int16_t& selection = tk.Selection.SelectionIndex;
        selection = 1;
        int16_t header = 0;
        SelectFromList(tk, 6, 6, 26, shown, shown, count, 1, 12, pathTitle(path), selection, colour, items, header,
                       1, 1);
        if (selection < 1 || selection >= count) {
            ClearDesktopRows(tk, 2, 24);
            return;
        }
        const std::string item = StripBlanks(items[std::size_t(selection)]);
        // Drive entries look like "[-C-]": five characters with the letter at offset 2.
        if (item.size() == 5 && item.rfind("[-", 0) == 0) {
            const std::string letter = item.substr(2, 1);
            if (driveAnswers(tk, letter)) {
                // No backslash follows the colon, so directoryOf finds no directory in the next
                // turn and the drive keeps the one it has.
                path = letter + ":" + pattern;
            } else {
                // After Esc the drive is selected here and the path emptied; the next turn then
                // selects no drive, changes no directory and falls back to "*.*".
                machine::SelectDrive(tk.Low, letter);
                path.clear();
            }
            continue;
        }
        // The path is relative to the current directory: the entry DATA gives "DATA\*.*", from
        // which the next turn takes DATA.
        path = item + "\\" + pattern;
    }
}

// ---- data drive ---------------------------------------------------------------------------

void ChangeDrive(ToolkitState& tk) {
    PlaneRecords& planes = tk.Planes;
    const std::string letters = "ABCDEFGHIJK";
    // The RAM disk drive is the last letter allowed: with D the field accepts ABCD and abcd. If it
    // is empty or not among the letters, A to K remain.
    std::size_t end = letters.size();
    if (!planes.RamDiskDrive.empty()) {
        const std::size_t at = letters.find(upper(planes.RamDiskDrive.substr(0, 1)));
        if (at != std::string::npos) end = at + 1;
    }
    const std::string allowed = letters.substr(0, end) + lower(letters.substr(0, end));
    tk.Messages.MessageLines[0] = std::string("Abbrechen:[ESC] / Bestätigen:[Enter]"_cp);
    std::string letter = planes.CurrentDrive;
    std::string exitKey;
    InputDialog(tk, 1, " Aktuelles Laufwerk ", letter, 1, allowed, kExitKeys, exitKey, UiColourOf(tk, 2));
    if (exitKey != kEnter || letter.empty()) return;
    letter = upper(letter.substr(0, 1));
    machine::SelectDrive(tk.Low, letter);
    // The result is tested before CurrentDrive is set, so the stored letter is one that could be
    // selected.
    if (machine::DosCallFailed(tk.Low) != 0) {
        // No such drive: the data drive stays the one it was.
        SoundSignal(tk, 1);
        return;
    }
    planes.CurrentDrive = letter;
}

// ---- delete ----------------------------------------------------------------------------------

void DeleteFile(ToolkitState& tk, int16_t& mode) {
    if (mode != 3 && mode != 7) return;
    std::string name;
    ChooseAndLoadFile(tk, mode, name);
    // Empty when the list was left without a choice or no file matched.
    if (name.empty()) {
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    tk.Messages.MessageLines[0] = std::string(" Bestätigen:[Enter]"_cp);
    // Preset to no, so Enter alone deletes nothing; it takes a typed j confirmed with Enter.
    std::string answer = "n";
    std::string exitKey;
    InputDialog(tk, 1, "Sind Sie sicher (j/n) ?", answer, 1, "jn", kExitKeys, exitKey, MenuSlotColour(tk));
    if (exitKey == kEnter && answer == "j") {
        const std::string base = StripBlanks(name);
        if (mode == 3) {
            // The extension has to match the one extensionFor used for the list, or a different
            // file than the chosen one would be addressed.
            machine::KillFile(tk.Low, base + "." + StripBlanks(tk.Planes.currentOptions().FileExtension));
        } else {
            switch (tk.Planes.Device.AdapterType) {
            case 1: machine::KillFile(tk.Low, base + ".pic"); break;
            case 2: machine::KillFile(tk.Low, base + ".pih"); break;
            default:
                // With these adapters the list shows the .pie files, but three more files of the
                // same base name belong to the picture and are deleted along with it.
                for (const char* extension : {".pie", ".grn", ".red", ".int"})
                    machine::KillFile(tk.Low, base + extension);
                break;
            }
        }
    }
    ClearDesktopRows(tk, 2, 24);
}

// ---- exit question ---------------------------------------------------------------------------

void ConfirmProgramExit(ToolkitState& tk, std::string& answer) {
    PlaneRecords& planes = tk.Planes;
    const bool mono = tk.monochrome();
    if (planes.UnsavedData == 1) {
        // Both values leave the lower half of the attribute 0, so the warning is black on a
        // coloured or bright ground.
        const int16_t warning = mono ? int16_t(0xF0) : int16_t(PaletteColour(tk, 4) * 16);
        DrawFrame(tk, 5, 4, 71, 4, warning, 1);
        const std::string first(" Sie haben Daten gemessen, eingegeben oder geändert. Wenn Sie das "_cp);
        machine::FastPrint(tk.Low, 7, 5, first, warning);
        machine::FastPrint(tk.Low, 7, 6, " Programm beenden ohne die Daten zu speichern, gehen sie verloren!", warning);
    }
    // Preset to no, so Enter alone keeps the program running.
    answer = "n";
    tk.Messages.MessageLines[0] = " Beenden    [ j ]   -   Neustart:  [ s ]   ";
    tk.Messages.MessageLines[1] = std::string("                        Bestätigen:[Enter] "_cp);
    std::string exitKey;
    InputDialog(tk, 2, "Programm wirklich beenden (j/n/s) ?", answer, 1, "jns", kExitKeys, exitKey,
                mono ? int16_t(15) : MenuSlotColour(tk));
    if (answer == "J") answer = "j";
    if (answer == "S") answer = "s";
    // A click on a button of the first line answers with it; a click on
    // "[Enter]" (or anywhere else) confirms what the field holds.
    if (exitKey == kEnter && tk.Mouse.MouseRow == 16) {
        if (tk.Mouse.MouseColumn >= 31 && tk.Mouse.MouseColumn <= 35) answer = "j";
        if (tk.Mouse.MouseColumn >= 54 && tk.Mouse.MouseColumn <= 58) answer = "s";
    }
    // The restart answer s leaves here as well as n; the caller reads it from answer, and the
    // temporary pictures stay on the RAM disk.
    if (answer != "j") {
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    platform::Console& con = tk.Rt.console;
    con.color(7, 0);
    con.cls();
    const int16_t adapter = planes.Device.AdapterType;
    // For adapters 1 and 2 nothing is deleted. The names begin with the colon, so RamDiskDrive
    // must hold the bare letter.
    if (adapter != 1 && adapter != 2) {
        for (const char* file : {":BILD1.Int", ":BILD1.pie", ":BILD1.grn", ":BILD1.red", ":BILD2.Int", ":BILD2.pie",
                                 ":BILD2.grn", ":BILD2.red"})
            machine::KillFile(tk.Low, planes.RamDiskDrive + file);
    }
    con.cls();
    con.color(7, 0);
    answer = "j";
}

}  // namespace toolkit
