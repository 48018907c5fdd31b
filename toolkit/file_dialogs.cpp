#include "toolkit/file_dialogs.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

constexpr int kOverflow = 6;
constexpr int kBadFileNumber = 52;

const std::string kEsc(1, char(27));
const std::string kExitKeys = std::string(1, char(27)) + std::string(1, char(13));
// Line ends of the formats.
constexpr std::string_view kCr = "\r";
constexpr std::string_view kCrLf = "\r\n";

constexpr int16_t kTextCount = 16;
constexpr int16_t kTextWidth = 12;

int16_t uiColour(const ToolkitState& tk, int slot) {
    slot = std::clamp<int>(slot, 0, int(tk.Colours.UiColour.size()) - 1);
    return tk.Colours.UiColour[std::size_t(slot)];
}
int16_t slotColour(const ToolkitState& tk) { return uiColour(tk, tk.Colours.CurrentMenuSlot); }
int16_t palette(const ToolkitState& tk, int index) { return tk.Colours.ColourPalette[std::size_t(index)]; }

std::string withoutBlanks(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

bool isBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// Text at the cursor position in the console's colours.
void printAt(ToolkitState& tk, int row, int col, const std::string& text) {
    tk.Rt.console.locate(row, col);
    tk.Rt.console.print(text);
}

// The extension of the mode's files: the plane's data files, the
// adapter's pictures, the option sets of the edition.
std::string extensionFor(ToolkitState& tk, int16_t mode) {
    if (mode == 13 || mode == 14) return "op" + std::to_string(tk.Planes.Limits.PlaneCount);
    if (mode > 3) {
        switch (tk.Planes.Device.AdapterType) {
        case 1: return "pic";
        case 2: return "pih";
        default: return "pie";
        }
    }
    return withoutBlanks(tk.Planes.currentOptions().FileExtension);
}

// Ascending by plain text comparison, each pair compared and exchanged.
void sortNames(std::vector<std::string>& names, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
        for (std::size_t j = i + 1; j <= last; ++j)
            if (names[j] < names[i]) std::swap(names[i], names[j]);
}

// Today's date as dd.mm.yyyy (the run time gives mm-dd-yyyy).
std::string todaysDate(ToolkitState& tk) {
    const std::string d = tk.Rt.date();
    return d.substr(3, 2) + "." + d.substr(0, 2) + "." + d.substr(6, 4);
}

int freeFileNumber(ToolkitState& tk) {
    for (int n = 1; n <= 255; ++n)
        if (!tk.Rt.files.isOpen(n)) return n;
    throw platform::RuntimeError(kBadFileNumber);
}

// An open file that is closed however the reading or writing ends. A
// file whose writing failed is thrown away by its close; the old file stays.
class OpenedFile {
public:
    OpenedFile(ToolkitState& tk, const std::string& path, platform::FileMode mode)
        : files_(tk.Rt.files), number_(freeFileNumber(tk)) {
        files_.open(path, mode, number_);
    }
    ~OpenedFile() {
        if (!files_.isOpen(number_)) return;
        try {
            files_.close(number_);
        } catch (const platform::RuntimeError&) {
            // The error that is already on its way is the one to report.
        }
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    void close() { files_.close(number_); }

    std::string text() { return files_.readText(number_); }
    float single() {
        const double v = files_.readNumber(number_);
        if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX)) throw platform::RuntimeError(kOverflow);
        return static_cast<float>(v);
    }
    int16_t integer() { return platform::cint(files_.readNumber(number_)); }
    bool atEnd() { return files_.eof(number_); }

    void text(const std::string& t, std::string_view end) { files_.writeText(number_, t, end); }
    template <class T>
    void number(T value, std::string_view end) {
        files_.writeText(number_, platform::printForm(value), end);
    }

private:
    platform::RuntimeFiles& files_;
    int number_;
};

// A plane text as the files hold it: an empty or blank text becomes "-",
// in memory too.
const std::string& fileText(std::string& text) {
    if (isBlank(text)) text = "-";
    return text;
}

// The decimals a text gives, 0..7.
int16_t decimalsOf(const std::string& text) {
    return platform::cint(std::clamp(platform::val(text), 0.0, 7.0));
}

float axisMaximumOf(const std::string& text, float instead) {
    const double v = platform::val(text);
    if (v == 0.0) return instead;
    if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX)) throw platform::RuntimeError(kOverflow);
    return static_cast<float>(v);
}

// Texts 1..16 from the file, each padded to 12; the decimals and axis
// maxima they give.
void readPlaneTexts(OpenedFile& f, PlaneDataSet& d) {
    for (int16_t k = 1; k <= kTextCount; ++k) d.PlaneTexts[std::size_t(k)] = PadRight(f.text(), kTextWidth);
}
void takeValuesFromTexts(PlaneDataSet& d) {
    d.XDecimals = decimalsOf(d.PlaneTexts[15]);
    d.YDecimals = decimalsOf(d.PlaneTexts[16]);
    d.XAxisMaximum = axisMaximumOf(d.PlaneTexts[8], 250.0f);
    d.YAxisMaximum = axisMaximumOf(d.PlaneTexts[10], 15.0f);
}

// The last index of an array whose element 0 is not used (0 for none).
template <class T>
std::size_t lastIndex(const std::vector<T>& v) {
    return v.empty() ? 0 : v.size() - 1;
}

void ensurePairRoom(PlaneDataSet& d, int16_t maxPairIndex) {
    const std::size_t size = std::size_t(std::max<int16_t>(maxPairIndex, 0)) + 1;
    if (d.XValues.size() < size) d.XValues.resize(size, 0.0f);
    if (d.YValues.size() < size) d.YValues.resize(size, 0.0f);
}

void showBox(ToolkitState& tk, int16_t lines, int16_t attribute, std::string& key) {
    ShowMessageBox(tk, lines, key, attribute);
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
    std::string key;
    showBox(tk, 3, int16_t(slotColour(tk) * 16), key);
}

// ---- loading ------------------------------------------------------------------

int16_t loadDataFile(ToolkitState& tk, const std::string& fileName, const std::string& baseName) {
    PlaneRecords& planes = tk.Planes;
    const int16_t limit = planes.Limits.MaxPairIndex;
    PlaneDataSet d = planes.current();
    ensurePairRoom(d, limit);
    d.DataFileName = baseName;
    OpenedFile f(tk, fileName, platform::FileMode::Input);
    readPlaneTexts(f, d);
    takeValuesFromTexts(d);
    int16_t count = 0;
    while (!f.atEnd()) {
        const float x = f.single();
        const float y = f.single();
        // Pairs beyond the last index are read past; the file's first ones stay.
        if (count >= limit) continue;
        ++count;
        d.XValues[std::size_t(count)] = x;
        d.YValues[std::size_t(count)] = y;
    }
    f.close();
    d.PairCount = count;
    planes.current() = std::move(d);
    planes.UnsavedData = 0;
    if (planes.Frame) planes.Frame->SpecialAxesDefined = 0;
    return count;
}

void loadOptionsFile(ToolkitState& tk, const std::string& fileName, const std::string& optionsName,
                     const std::string& baseName) {
    PlaneRecords& planes = tk.Planes;
    const int16_t planeCount = planes.Limits.PlaneCount;
    std::vector<PlaneDataSet> dataSets = planes.DataSets;
    std::vector<PlaneOptions> options = planes.Options;
    const std::size_t needed = std::size_t(std::max<int16_t>(planeCount, 0)) + 1;
    if (dataSets.size() < needed) dataSets.resize(needed);
    if (options.size() < needed) options.resize(needed);
    const int16_t current = planes.Limits.CurrentPlane;
    if (current >= 0 && std::size_t(current) < dataSets.size()) dataSets[std::size_t(current)].DataFileName = baseName;
    SeriesPresets presets = planes.Presets;
    const std::string date = PadRight(todaysDate(tk), kTextWidth);

    OpenedFile f(tk, fileName, platform::FileMode::Input);
    for (int16_t p = 1; p <= planeCount; ++p) {
        PlaneDataSet& d = dataSets[std::size_t(p)];
        PlaneOptions& o = options[std::size_t(p)];
        d.DataFileName = f.text();
        readPlaneTexts(f, d);
        d.PlaneTexts[12] = date;
        takeValuesFromTexts(d);
        d.PairCount = 0;
        o.QuantityIndex = f.integer();
        // The symbol's leading blank does not survive the file.
        o.QuantitySymbol = f.text();
        if (o.QuantitySymbol.size() < 2) o.QuantitySymbol.insert(0, 2 - o.QuantitySymbol.size(), ' ');
        o.FileExtension = f.text();
        o.RangeMaximum = f.single();
        o.RangeMinimum = f.single();
        o.UnitText = f.text();
        o.ConverterName = f.text();
        o.ChannelName = f.text();
        o.Channel = f.integer();
        o.DeviceType = f.integer();
        o.BaudRate = f.integer();
        o.Port = f.integer();
        o.CalibrationFactor = f.single();
        o.CalibrationOffset = f.single();
        o.ChannelRecordIndex = f.integer();
    }
    presets.XMode = f.integer();
    presets.XQuantity = f.integer();
    const int16_t display = f.integer();
    presets.OverlayMode = int16_t(display / 10);
    presets.DisplayMode = int16_t(display % 10);
    presets.JoinWithLines = f.integer();
    presets.TimeInterval = f.single();
    presets.StartWavelength = f.integer();
    presets.WavelengthStep = f.integer();
    presets.VolumeInterval = f.single();
    f.close();

    planes.DataSets = std::move(dataSets);
    planes.Options = std::move(options);
    planes.Presets = presets;
    planes.OptionsFileName = optionsName;
    planes.Limits.CurrentPlane = 1;
    // Every plane is empty now: nothing is left unsaved.
    planes.UnsavedData = 0;
}

void loadPicture(ToolkitState& tk, const std::string& name) {
    PlaneRecords& planes = tk.Planes;
    SaveTextScreen(tk);
    try {
        LoadScreenImage(tk, 2, planes.CurrentDrive, name);
        planes.Pages.ScratchText = " S.:" + platform::numberText(planes.Pages.CurrentGraphPage);
        planes.Pages.PrintRow = 1;
        planes.Pages.PrintColumn = 74;
        ShowPageLabel(tk);
        WaitAnyKey(tk);
        int16_t store = 1;
        SaveScreenImage(tk, store, planes.RamDiskDrive, " ");
    } catch (...) {
        RestoreTextScreen(tk);
        throw;
    }
    RestoreTextScreen(tk);
}

// ---- saving -----------------------------------------------------------------------

void writeDataFile(ToolkitState& tk, const std::string& fileName) {
    PlaneDataSet& d = tk.Planes.current();
    OpenedFile f(tk, fileName, platform::FileMode::Output);
    for (int16_t k = 1; k <= kTextCount; ++k) f.text(fileText(d.PlaneTexts[std::size_t(k)]), kCr);
    const std::size_t pairs =
        std::min({std::size_t(std::max<int16_t>(d.PairCount, 0)), lastIndex(d.XValues), lastIndex(d.YValues)});
    for (std::size_t i = 1; i <= pairs; ++i) {
        f.number(d.XValues[i], kCr);
        f.number(d.YValues[i], kCr);
    }
    f.close();
}

void writeOptionsFile(ToolkitState& tk, const std::string& fileName) {
    PlaneRecords& planes = tk.Planes;
    const int16_t planeCount = int16_t(std::min({std::size_t(std::max<int16_t>(planes.Limits.PlaneCount, 0)),
                                                 lastIndex(planes.DataSets), lastIndex(planes.Options)}));
    OpenedFile f(tk, fileName, platform::FileMode::Output);
    for (int16_t p = 1; p <= planeCount; ++p) {
        planes.Limits.CurrentPlane = p;
        PlaneDataSet& d = planes.DataSets[std::size_t(p)];
        const PlaneOptions& o = planes.Options[std::size_t(p)];
        f.text(d.DataFileName, kCrLf);
        for (int16_t k = 1; k <= kTextCount; ++k) f.text(fileText(d.PlaneTexts[std::size_t(k)]), kCr);
        f.number(o.QuantityIndex, kCrLf);
        f.text(o.QuantitySymbol, kCrLf);
        f.text(o.FileExtension, kCrLf);
        f.number(o.RangeMaximum, kCrLf);
        f.number(o.RangeMinimum, kCrLf);
        f.text(o.UnitText, kCrLf);
        f.text(o.ConverterName, kCrLf);
        f.text(o.ChannelName, kCrLf);
        f.number(o.Channel, kCrLf);
        f.number(o.DeviceType, kCrLf);
        f.number(o.BaudRate, kCrLf);
        f.number(o.Port, kCrLf);
        f.number(o.CalibrationFactor, kCrLf);
        f.number(o.CalibrationOffset, kCrLf);
        f.number(o.ChannelRecordIndex, kCrLf);
    }
    const SeriesPresets& s = planes.Presets;
    f.number(s.XMode, kCrLf);
    f.number(s.XQuantity, kCrLf);
    f.number(int32_t(10 * s.OverlayMode + s.DisplayMode), kCrLf);
    f.number(s.JoinWithLines, kCrLf);
    f.number(s.TimeInterval, kCrLf);
    f.number(s.StartWavelength, kCrLf);
    f.number(s.WavelengthStep, kCrLf);
    f.number(s.VolumeInterval, kCrLf);
    f.close();
}

// The current graph page as the user's picture, without its page label.
void savePicture(ToolkitState& tk, const std::string& baseName) {
    PlaneRecords& planes = tk.Planes;
    int16_t result = 2;
    SaveTextScreen(tk);
    try {
        LoadScreenImage(tk, 1, planes.RamDiskDrive, " ");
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
    if (result == 3) {
        tk.Messages.MessageLines[1] = std::string("Nicht genügend Platz auf der DISKETTE"_cp);
        tk.Messages.MessageLines[2] = std::string("Bitte eine Taste drücken"_cp);
        std::string key;
        showBox(tk, 2, int16_t(palette(tk, 4) * 16 + 7), key);
    }
}

// The plane header of the data dialogs: text, the plane number in white
// on the warning colour, "<-  ".
void showPlaneHeader(ToolkitState& tk, int row, int col, const std::string& text, int16_t colour) {
    platform::Console& con = tk.Rt.console;
    printAt(tk, row, col, text);
    con.color(15, palette(tk, 4));
    con.print(platform::numberText(tk.Planes.Limits.CurrentPlane) + " ");
    con.color(colour, 0);
    con.print("<-  ");
}

// The name typed for the file: trailing blanks dropped; a blank inside
// it, or no name at all, refuses it.
bool acceptableName(const std::string& typed) {
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return !name.empty() && name.find(' ') == std::string::npos;
}

}  // namespace

// ---- the load dialog -------------------------------------------------------------------

void ChooseAndLoadFile(ToolkitState& tk, int16_t& mode, std::string& name) {
    PlaneRecords& planes = tk.Planes;
    platform::Console& con = tk.Rt.console;
    name.clear();
    if (mode != 1 && mode != 3 && mode != 5 && mode != 7 && mode != 13) return;
    if (mode == 1 && planes.current().PairCount > 0) {
        std::string key;
        WarnDataWillBeReplaced(tk, key);
        if (key == kEsc) return;
    }
    const std::string extension = extensionFor(tk, mode);
    const int16_t listColour = uiColour(tk, 2);
    ClearDesktopRows(tk, 2, 24);
    con.color(listColour, 0);
    if (mode == 1 && planes.Limits.PlaneCount >= 2 && planes.Limits.PlaneCount <= 4)
        showPlaneHeader(tk, 3, 15, std::string("Laden einer Datei in Meßebene ->"_cp), listColour);
    printAt(tk, 10, 5, " Moment Bitte! ");

    const std::string pattern = "*." + extension;
    const int16_t n = std::min<int16_t>(machine::CountMatchingFiles(tk.Low, pattern), 32766);
    if (n <= 0) {
        showNoFiles(tk, mode);
        ClearDesktopRows(tk, 2, 24);
        return;
    }
    std::vector<std::string> names(std::size_t(n) + 1, std::string(12, ' '));
    names[0] = pattern;
    machine::ReadFileNames(tk.Low, names);
    sortNames(names, 1, std::size_t(n));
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
    if (selection < 1 || selection >= count) {
        if (mode != 3 && mode != 7) ClearDesktopRows(tk, 2, 24);
        return;
    }

    const std::string baseName = items[std::size_t(selection)];
    if (mode == 3 || mode == 7) {
        planes.current().DataFileName = baseName;
        name = baseName;
        return;
    }
    name = baseName + "." + extension;
    const std::string fileName = withoutBlanks(baseName) + "." + extension;
    auto& lines = tk.Messages.MessageLines;
    std::string key;
    if (mode == 5) {
        planes.current().DataFileName = baseName;
        loadPicture(tk, withoutBlanks(baseName));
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
        showBox(tk, 3, int16_t(slotColour(tk) * 16), key);
    } else if (mode == 13) {
        loadOptionsFile(tk, fileName, name, baseName);
        lines[1] = "Optionen wurden eingeladen.";
        lines[2] = std::string(26, ' ');
        lines[3] = std::string(" Drücken Sie eine beliebige Taste! "_cp);
        showBox(tk, 3, int16_t(slotColour(tk) * 16), key);
    }
    ClearDesktopRows(tk, 2, 24);
}

// ---- the save dialog --------------------------------------------------------------------

void SaveFile(ToolkitState& tk, int16_t& mode) {
    PlaneRecords& planes = tk.Planes;
    platform::Console& con = tk.Rt.console;
    if (mode != 2 && mode != 6 && mode != 14) return;
    ClearDesktopRows(tk, 2, 24);
    if (mode == 2 && planes.current().PairCount <= 0) {
        ShowNoDataMessage(tk);
        return;
    }
    const int16_t colour = slotColour(tk);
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
        printAt(tk, 3, 10, heading);
        // The listing from row 5 down to the last desktop row.
        const std::vector<std::string> listing = tk.Rt.files.listing(pattern);
        int row = 5;
        for (const std::string& line : listing) {
            if (row > 24) break;
            printAt(tk, row++, 1, line.substr(0, 79));
        }
    }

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
        if (acceptableName(typed)) break;
        SoundSignal(tk, 1);
    }
    if (mode == 14) {
        planes.OptionsFileName = typed;
    } else {
        planes.current().DataFileName = typed;
    }
    const std::string baseName = withoutBlanks(typed.substr(0, std::min<std::size_t>(typed.find('.'), 8)));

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
        showBox(tk, 3, int16_t(palette(tk, 4) * 16), key);
        if (key == kEsc) {
            ClearDesktopRows(tk, 2, 24);
            return;
        }
    }
    if (mode == 2) {
        writeDataFile(tk, fileName);
        planes.UnsavedData = 0;
    } else if (mode == 14) {
        writeOptionsFile(tk, fileName);
        planes.Limits.CurrentPlane = 1;
    }
    ClearDesktopRows(tk, 2, 24);
}

}  // namespace toolkit
