/*
 * Runs the dialogs in which the user picks a stored file to load or delete, or types a name to
 * save under. The mode number steers both entry points: it picks the extension, the wording and
 * the routine that moves the data. Loading collects the matching names, sorts them, offers them in
 * a list and hands the choice to a helper; saving asks until a name is usable and then writes. The
 * state object carries the message lines, the list selection, the current plane and the
 * unsaved-data flag between the steps.
 */
#include "toolkit/file_dialogs.hpp"

#include <algorithm>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/data_file_format.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/option_file_format.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kExitKeys = std::string(1, char(27)) + std::string(1, char(13));

// The extension of the mode's files: the plane's data files, the
// adapter's pictures, the option sets of the edition.
std::string extensionFor(ToolkitState& tk, int16_t mode) {
    // The plane count is part of the extension: with 4 planes the option sets end in op4, so a
    // program set up for another count does not list them.
    if (mode == 13 || mode == 14) return "op" + std::to_string(tk.Planes.Limits.PlaneCount);
    // The option modes 13 and 14 have left above, so of the modes the dialogs accept, 5, 6 and 7
    // arrive here; 1, 2 and 3 fall through to the plane's own extension.
    if (mode > 3) {
        switch (tk.Planes.Device.AdapterType) {
        case 1: return "pic";
        case 2: return "pih";
        default: return "pie";
        }
    }
    return StripBlanks(tk.Planes.currentOptions().FileExtension);
}

// Today's date as dd.mm.yyyy (the run time gives mm-dd-yyyy).
std::string todaysDate(ToolkitState& tk) {
    // The day is cut from offset 3, the month from offset 0 and the year from offset 6, which
    // relies on two-digit fields with one separator between them.
    const std::string d = tk.Rt.date();
    return d.substr(3, 2) + "." + d.substr(0, 2) + "." + d.substr(6, 4);
}

void showNoFiles(ToolkitState& tk, int16_t mode) {
    auto& lines = tk.Messages.MessageLines;
    if (mode == 5 || mode == 7) {
        lines[1] = " Keine Graphik gefunden  !!";
        lines[2] = std::string(26, ' ');
    } else if (mode == 13) {
        lines[1] = " Keine OPT-Datei gefunden  !!";
        lines[2] = std::string(26, ' ');
    } else {
        lines[1] = " " + tk.Planes.currentOptions().QuantitySymbol + " - Datei konnte ";
        lines[2] = " nicht gefunden werden !! ";
    }
    lines[3] = std::string(" Drücken Sie eine beliebige Taste! "_cp);
    // The key pressed is dropped; the message just has to be acknowledged.
    std::string key;
    ShowMessage(tk, 3, int16_t(MenuSlotColour(tk) * 16), key);
}

// ---- loading ------------------------------------------------------------------

int16_t loadDataFile(ToolkitState& tk, const std::string& fileName, const std::string& baseName) {
    PlaneRecords& planes = tk.Planes;
    // The read comes first because it may raise an error: the file name, the unsaved flag and the
    // axis flag below then keep their old values.
    const int16_t count = ReadDataFile(tk.Rt.files, fileName, planes.Limits.MaxPairIndex, planes.current());
    planes.current().DataFileName = baseName;
    planes.UnsavedData = 0;
    // Frame may be null, in which case there is no flag to reset.
    if (planes.Frame) planes.Frame->SpecialAxesDefined = 0;
    return count;
}

void loadOptionsFile(ToolkitState& tk, const std::string& fileName, const std::string& optionsName) {
    PlaneRecords& planes = tk.Planes;
    ReadOptionFile(tk.Rt.files, fileName, todaysDate(tk), planes);
    planes.OptionsFileName = optionsName;
    // The option file covers all planes, so work starts again at the first one.
    planes.Limits.CurrentPlane = 1;
    // Every plane is empty now: nothing is left unsaved.
    planes.UnsavedData = 0;
}

void loadPicture(ToolkitState& tk, const std::string& name) {
    PlaneRecords& planes = tk.Planes;
    SaveTextScreen(tk);
    // The text screen saved above has to come back on both ways out. On an error it is restored
    // here and the error is passed on to the caller.
    try {
        LoadScreenImage(tk, 2, planes.CurrentDrive, name);
        planes.Pages.ScratchText = " S.:" + platform::numberText(planes.Pages.CurrentGraphPage);
        planes.Pages.PrintRow = 1;
        planes.Pages.PrintColumn = 74;
        ShowPageLabel(tk);
        WaitAnyKey(tk);
        int16_t store = 1;
        // The picture goes to the RAM disk drive under a blank name. savePicture loads from the
        // same drive and name, so the two calls must agree.
        SaveScreenImage(tk, store, planes.RamDiskDrive, " ");
    } catch (...) {
        RestoreTextScreen(tk);
        throw;
    }
    RestoreTextScreen(tk);
}

// ---- saving -----------------------------------------------------------------------

// The current graph page as the user's picture, without its page label.
void savePicture(ToolkitState& tk, const std::string& baseName) {
    PlaneRecords& planes = tk.Planes;
    // Goes in as 2 and is read again after SaveScreenImage, where 3 leads to the message about
    // lacking disk space.
    int16_t result = 2;
    SaveTextScreen(tk);
    try {
        LoadScreenImage(tk, 1, planes.RamDiskDrive, " ");
        // Six blanks at row 1, column 74 overwrite the place where loadPicture prints its page
        // label. This has to happen before the screen is saved to the user's file.
        planes.Pages.ScratchText = std::string(6, ' ');
        planes.Pages.PrintRow = 1;
        planes.Pages.PrintColumn = 74;
        ShowPageLabel(tk);
        SaveScreenImage(tk, result, planes.CurrentDrive, baseName);
    } catch (...) {
        RestoreTextScreen(tk);
        throw;
    }
    RestoreTextScreen(tk);
    // The message waits until the text screen is back, since it is part of the text dialogs.
    if (result == 3) {
        tk.Messages.MessageLines[1] = std::string("Nicht genügend Platz auf der DISKETTE"_cp);
        tk.Messages.MessageLines[2] = std::string("Bitte eine Taste drücken"_cp);
        std::string key;
        ShowMessage(tk, 2, int16_t(PaletteColour(tk, 4) * 16 + 7), key);
    }
}

// The plane header of the data dialogs: text, the plane number in white
// on the warning colour, "<-  ".
void showPlaneHeader(ToolkitState& tk, int row, int col, const std::string& text, int16_t colour) {
    platform::Console& con = tk.Rt.console;
    LocateAndPrint(tk, row, col, text);
    con.color(15, PaletteColour(tk, 4));
    con.print(platform::numberText(tk.Planes.Limits.CurrentPlane) + " ");
    // The number was printed in the warning colours, so the dialog colour is set again for the
    // arrow and whatever is printed next.
    con.color(colour, 0);
    con.print("<-  ");
}

// The name typed for the file: trailing blanks dropped; a blank inside
// it, or no name at all, refuses it.
bool acceptableName(const std::string& typed) {
    // Works on a copy, so the caller's text keeps its trailing blanks: "AB  " passes, "A B" is
    // refused, and a field of blanks is refused because nothing remains.
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return !name.empty() && name.find(' ') == std::string::npos;
}

}  // namespace

// ---- the load dialog -------------------------------------------------------------------

void ChooseAndLoadFile(ToolkitState& tk, int16_t& mode, std::string& name) {
    PlaneRecords& planes = tk.Planes;
    platform::Console& con = tk.Rt.console;
    // Cleared before the first return, so an empty name tells the caller that nothing was chosen.
    // DeleteFile relies on this.
    name.clear();
    if (mode != 1 && mode != 3 && mode != 5 && mode != 7 && mode != 13) return;
    // The question is asked just when the plane holds pairs that loading would replace; Esc leaves
    // the plane as it is.
    if (mode == 1 && planes.current().PairCount > 0) {
        std::string key;
        WarnDataWillBeReplaced(tk, key);
        if (key == kEsc) return;
    }
    const std::string extension = extensionFor(tk, mode);
    const int16_t listColour = UiColourOf(tk, 2);
    ClearDesktopRows(tk, 2, 24);
    con.color(listColour, 0);
    if (mode == 1 && planes.Limits.PlaneCount >= 2 && planes.Limits.PlaneCount <= 4)
        showPlaneHeader(tk, 3, 15, std::string("Laden einer Datei in Meßebene ->"_cp), listColour);
    LocateAndPrint(tk, 10, 5, " Moment Bitte! ");

    const std::string pattern = "*." + extension;
    // Held to 32766 because the list has one more entry than there are files, and n + 1 must still
    // fit into int16_t.
    const int16_t n = std::min<int16_t>(machine::CountMatchingFiles(tk.Low, pattern), 32766);
    if (n <= 0) {
        showNoFiles(tk, mode);
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    // Element 0 carries the search pattern and elements 1..n are preset to 12 blanks, enough for
    // an 8.3 name with its dot.
    std::vector<std::string> names(std::size_t(n) + 1, std::string(12, ' '));
    names[0] = pattern;
    machine::ReadFileNames(tk.Low, names);
    // Sorting begins at 1 so that the pattern in element 0 stays out of the names.
    SortNames(names, 1, std::size_t(n));
    // Two elements more than names: the idle element 0 and the closing entry that leads back. Each
    // name loses its extension and is filled to 8 characters, so "AB.pic" becomes "AB" and six
    // blanks.
    std::vector<std::string> items(std::size_t(n) + 2);
    for (std::size_t i = 1; i <= std::size_t(n); ++i)
        items[i] = PadRight(names[i].substr(0, std::min<std::size_t>(names[i].find('.'), 8)), 8);
    items[std::size_t(n) + 1] = std::string("-Zurück-"_cp);

    const std::string& symbol = planes.currentOptions().QuantitySymbol;
    std::string title;
    switch (mode) {
    case 1: title = " Laden von " + symbol + " -Dateien "; break;
    case 3: title = std::string("Löschen von "_cp) + symbol + " -Dateien"; break;
    case 5: title = " Laden von Graphiken "; break;
    case 7: title = std::string("Löschen von Graphiken"_cp); break;
    default: title = " Laden von Optionen  "; break;
    }
    const int16_t count = int16_t(n + 1);
    const int16_t shown = std::min<int16_t>(13, count);
    int16_t& selection = tk.Selection.SelectionIndex;
    selection = 1;
    int16_t header = 0;
    SelectFromList(tk, 5, 5, 26, shown, shown, count, 1, 8, title, selection, listColour, items, header, 1, 0);
    // The last entry is the way back: with 3 files count is 4, so 1..3 are files, and 4 or a value
    // below 1 ends the dialog without a choice.
    if (selection < 1 || selection >= count) {
        // For the delete modes DeleteFile clears the rows itself once it sees the empty name.
        if (mode != 3 && mode != 7) ClearDesktopRows(tk, 2, 24);
        return;
    }

    const std::string baseName = items[std::size_t(selection)];
    // The delete modes end here with the bare base name; DeleteFile asks for confirmation and adds
    // the extension.
    if (mode == 3 || mode == 7) {
        planes.current().DataFileName = baseName;
        name = baseName;
        return;
    }
    // This name keeps the blanks that fill the base to 8 characters, while fileName drops them for
    // the disk. As OptionsFileName the padded form lets SaveFile recover the base name from its
    // first 8 characters.
    name = baseName + "." + extension;
    const std::string fileName = StripBlanks(baseName) + "." + extension;
    auto& lines = tk.Messages.MessageLines;
    std::string key;
    if (mode == 5) {
        planes.current().DataFileName = baseName;
        loadPicture(tk, StripBlanks(baseName));
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    if (mode == 1) {
        const int16_t pairs = loadDataFile(tk, fileName, baseName);
        std::string countText = platform::numberText(pairs);
        if (pairs > 10) countText.insert(0, " ");
        if (pairs > 100) countText.insert(0, " ");
        lines[1] = " Datei '" + fileName + "' mit ";
        lines[2] = countText + " Wertepaaren wurde eingeladen.";
        lines[3] = std::string(" Drücken Sie eine beliebige Taste! "_cp);
        ShowMessage(tk, 3, int16_t(MenuSlotColour(tk) * 16), key);
    } else if (mode == 13) {
        loadOptionsFile(tk, fileName, name);
        lines[1] = "Optionen wurden eingeladen.";
        lines[2] = std::string(26, ' ');
        lines[3] = std::string(" Drücken Sie eine beliebige Taste! "_cp);
        ShowMessage(tk, 3, int16_t(MenuSlotColour(tk) * 16), key);
    }
    ClearDesktopRows(tk, 2, 24);
}

// ---- the save dialog --------------------------------------------------------------------

void SaveFile(ToolkitState& tk, int16_t& mode) {
    PlaneRecords& planes = tk.Planes;
    platform::Console& con = tk.Rt.console;
    if (mode != 2 && mode != 6 && mode != 14) return;
    ClearDesktopRows(tk, 2, 24);
    // Without pairs there is nothing to write, so the dialog ends before a name is asked for.
    if (mode == 2 && planes.current().PairCount <= 0) {
        ShowNoDataMessage(tk);
        return;
    }
    const int16_t colour = MenuSlotColour(tk);
    con.color(colour, 0);
    const std::string extension = extensionFor(tk, mode);
    const std::string pattern = "*." + extension;
    if (machine::FileExists(tk.Low, pattern) != 0) {
        if (mode == 2 && planes.Limits.PlaneCount >= 2 && planes.Limits.PlaneCount <= 4)
            showPlaneHeader(tk, 2, 12, std::string("Speichern einer Datei aus Meßebene ->"_cp), colour);
        std::string heading;
        if (mode == 2) {
            heading = "Verzeichnis der bisher gespeicherten " + planes.currentOptions().QuantitySymbol + " -Dateien:";
        } else if (mode == 6) {
            heading = "Verzeichnis der bisher gespeicherten Graphiken:";
        } else {
            heading = "Verzeichnis der bisher gespeicherten Optionen:";
        }
        LocateAndPrint(tk, 3, 10, heading);
        // The listing from row 5 down to the last desktop row.
        const std::vector<std::string> listing = tk.Rt.files.listing(pattern);
        int row = 5;
        for (const std::string& line : listing) {
            // Rows 5 to 24 hold 20 lines; further files are not shown. Each line is cut to 79
            // characters.
            if (row > 24) break;
            LocateAndPrint(tk, row++, 1, line.substr(0, 79));
        }
    }

    // The field opens with the name last used, so Enter alone saves under it again.
    std::string typed = mode == 14 ? planes.OptionsFileName.substr(0, 8) : planes.current().DataFileName;
    for (;;) {
        tk.Messages.MessageLines[0] = std::string("Abbrechen [ESC] oder Bestätigen [Enter]"_cp);
        std::string exitKey;
        InputDialog(tk, 1, "Unter welchem Namen speichern?", typed, 8,
                    "yxcvbnm-asdfghjklqwertzuiop1234567890YXCVBNMASDFGHJKLQWERTZUIOP ", kExitKeys, exitKey, colour);
        if (exitKey == kEsc) {
            ClearDesktopRows(tk, 2, 24);
            return;
        }
        // A refused name sounds the signal and the question is put again; Esc has already left the
        // loop above.
        if (acceptableName(typed)) break;
        SoundSignal(tk, 1);
    }
    if (mode == 14) {
        planes.OptionsFileName = typed;
    } else {
        planes.current().DataFileName = typed;
    }
    // The base name ends at the first dot or after 8 characters, whichever comes first; without a
    // dot find gives npos and the limit of 8 applies.
    const std::string baseName = StripBlanks(typed.substr(0, std::min<std::size_t>(typed.find('.'), 8)));

    // Pictures leave here: savePicture takes the base name without extension, and the question
    // about an existing file below concerns modes 2 and 14.
    if (mode == 6) {
        savePicture(tk, baseName);
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    const std::string fileName = baseName + "." + extension;
    if (machine::FileExists(tk.Low, fileName) != 0) {
        auto& lines = tk.Messages.MessageLines;
        lines[1] = " Achtung: Datei existiert bereits!";
        lines[2] = " Nicht Speichern mit Taste:  'Esc'";
        lines[3] = " Weiter mit beliebiger Taste!";
        std::string key;
        ShowMessage(tk, 3, int16_t(PaletteColour(tk, 4) * 16), key);
        if (key == kEsc) {
            ClearDesktopRows(tk, 2, 24);
            return;
        }
    }
    if (mode == 2) {
        // The unsaved flag is cleared after the write has returned; if the write raises an error,
        // the data still count as unsaved.
        WriteDataFile(tk.Rt.files, fileName, planes.current());
        planes.UnsavedData = 0;
    } else if (mode == 14) {
        WriteOptionFile(tk.Rt.files, fileName, planes);
        planes.Limits.CurrentPlane = 1;
    }
    ClearDesktopRows(tk, 2, 24);
}

// ---- the name sort ----------------------------------------------------------------------

void SortNames(std::vector<std::string>& names, std::size_t first, std::size_t last) {
    // The upper bound is held to the last element. An empty vector gives 0, and then neither loop
    // runs.
    last = std::min(last, names.empty() ? 0 : names.size() - 1);
    // After each turn of i the smallest remaining name stands at i. From C, A, B the first turn
    // gives A, C, B and the second A, B, C.
    for (std::size_t i = first; i < last; ++i)
        for (std::size_t j = i + 1; j <= last; ++j)
            if (names[j] < names[i]) std::swap(names[i], names[j]);
}

}  // namespace toolkit
