/*
 * Carries the installation settings between the program's state and a text file of one item a
 * line. LoadSettingsFile and SaveSettingsFile work on MeasureState; between it and the file stands
 * a SettingsValues, filled by valuesOf and put back by takeValues. The items carry no names, so
 * ReadSettingsItems and WriteSettingsItems must go through the same fields in the same order. A
 * read error becomes the result false, and what was read before it still counts. DefaultSettings
 * builds a complete set without a file, which WriteDefaultSettingsFile stores where none exists
 * yet.
 */
#include "measure/settings_file.hpp"

#include <string>

#include "platform/pc/cp437.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

// value when it lies in first..last, else fallback.
int16_t checked(int16_t value, int first, int last, int16_t fallback) {
    // The item has already been read when its range is tested, so a rejected one still uses up its
    // line and the items after it stay in step. Both ends belong to the range: for 0..15, 15
    // passes and 16 gives the fallback.
    return value >= first && value <= last ? value : fallback;
}

using toolkit::kItemEndCrLf;

// The slots' defaults of the colour scheme (palette entries 2, 6, 3, 5, 1, 4, 4).
constexpr int16_t kDefaultUiColour[8] = {0, 2, 6, 3, 5, 1, 4, 4};

// The box that asks the user of a Hercules card to change the file.
void showHerculesNotice(MeasureState& st) {
    static const char* const lines[] = {
        " ╠═════════════════════════════════════════════════════════════╣",
        " ║                                                             ║",
        " ║  Sie haben die Datei: 'instat.dat' noch nicht auf ihre      ║",
        " ║                                                             ║",
        " ║  Hercules-Karte umgestellt!  - Macht kaum etwas  -          ║",
        " ║                                                             ║",
        " ║  Bitte rufen Sie den Unterpunkt Bildschirm/Drucker/Maus auf ║",
        " ║  und speichern Sie nach der Änderung die Daten!  - Taste!   ║",
        " ╠═════════════════════════════════════════════════════════════╣",
    };
    platform::Console& con = st.Rt.console;
    con.cls();
    int row = 5;
    for (const char* line : lines) {
        con.locate(row++, 10);
        con.print(platform::utf8ToCp437(line));
    }
    std::string key;
    int16_t extended = 0;
    toolkit::WaitForKey(st.Tk, key, extended);
}

}  // namespace

// The count is 7 device items, 7 colours, 12 style items, the mouse mode, 5 reserved and 22 x 11
// channel items: 7 + 7 + 12 + 1 + 5 + 242 = 274. An item added here needs the same place in
// WriteSettingsItems, or the items after it land in the wrong fields. A field is assigned only
// after its item has been read, so the field at which an error strikes keeps its old value.
void ReadSettingsItems(toolkit::ItemReader& in, SettingsValues& values) {
    toolkit::DeviceSettings& d = values.Device;
    d.AdapterType = checked(in.integer(), 1, 3, d.AdapterType);
    d.MonochromeFlag = in.integer();
    d.RamDiskDriveNumber = checked(in.integer(), 0, 26, 0);
    d.PrinterPort = in.integer();
    d.PrinterType = in.integer();
    d.HardcopyPatternOption = in.integer();
    d.BeepEnabled = in.integer();
    for (std::size_t slot = 1; slot <= 7; ++slot)
        values.UiColour[slot] = checked(in.integer(), 0, 15, kDefaultUiColour[slot]);
    for (int p = 1; p <= 4; ++p) {
        toolkit::PlaneStyle& s = values.Styles[std::size_t(p)];
        // The fallback works item by item: a marker shape out of range gives the plane its default
        // marker, while the two colours from the file stay.
        const toolkit::PlaneStyle fallback = DefaultPlaneStyle(p);
        s.EgaForeground = checked(in.integer(), 0, 15, fallback.EgaForeground);
        s.PointMarkerShape = checked(in.integer(), 0, 4, fallback.PointMarkerShape);
        s.EgaBackground = checked(in.integer(), 0, 15, fallback.EgaBackground);
    }
    d.MouseMenuMode = in.integer();
    // Read and dropped, because the channel records start only after the reserved items.
    for (int k = 0; k < 5; ++k) (void)in.integer();
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        ChannelRecord& c = values.Channels[r];
        c.QuantityIndex = in.integer();
        c.DeviceType = in.integer();
        c.ConverterName = in.text();
        c.Port = in.integer();
        c.BaudIndex = in.integer();
        c.RangeIndex = in.integer();
        c.UnitColumn = in.integer();
        c.Channel = in.integer();
        c.ChannelName = in.text();
        c.CalibrationFactor = in.single();
        c.CalibrationOffset = in.single();
    }
}

void WriteSettingsItems(toolkit::ItemWriter& out, const SettingsValues& values) {
    const toolkit::DeviceSettings& d = values.Device;
    auto integer = [&](int16_t v) { out.integer(v, kItemEndCrLf); };
    auto single = [&](float v) { out.single(v, kItemEndCrLf); };
    auto text = [&](const std::string& v) { out.text(v, kItemEndCrLf); };
    integer(d.AdapterType);
    integer(d.MonochromeFlag);
    integer(d.RamDiskDriveNumber);
    integer(d.PrinterPort);
    integer(d.PrinterType);
    integer(d.HardcopyPatternOption);
    integer(d.BeepEnabled);
    for (std::size_t slot = 1; slot <= 7; ++slot) integer(values.UiColour[slot]);
    for (std::size_t p = 1; p <= 4; ++p) {
        const toolkit::PlaneStyle& s = values.Styles[p];
        integer(s.EgaForeground);
        integer(s.PointMarkerShape);
        integer(s.EgaBackground);
    }
    integer(d.MouseMenuMode);
    // Zeros hold the five reserved places. Whatever a file had there does not survive a save,
    // since the reader drops it.
    for (int k = 0; k < 5; ++k) integer(0);
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        const ChannelRecord& c = values.Channels[r];
        integer(c.QuantityIndex);
        integer(c.DeviceType);
        text(c.ConverterName);
        integer(c.Port);
        integer(c.BaudIndex);
        integer(c.RangeIndex);
        integer(c.UnitColumn);
        integer(c.Channel);
        text(c.ChannelName);
        single(c.CalibrationFactor);
        single(c.CalibrationOffset);
    }
}

bool ReadSettingsFile(platform::RuntimeFiles& files, std::string_view path, SettingsValues& values) {
    // Opened outside the try block, so a file that cannot be opened raises its error to the caller
    // instead of giving false.
    toolkit::ItemFile file(files, path, platform::FileMode::Input);
    toolkit::ItemReader in = file.reader();
    bool whole = true;
    try {
        ReadSettingsItems(in, values);
    } catch (const platform::RuntimeError&) {
        // With an error at item 20, items 1 to 19 are already in values and the caller goes on
        // with them.
        whole = false;
    }
    file.close();
    return whole;
}

void WriteSettingsFile(platform::RuntimeFiles& files, std::string_view path, const SettingsValues& values) {
    toolkit::ItemFile file(files, path, platform::FileMode::Output);
    toolkit::ItemWriter out = file.writer();
    WriteSettingsItems(out, values);
    file.close();
}

namespace {

// The fields of the state that the file holds.
SettingsValues valuesOf(MeasureState& st) {
    SettingsValues v;
    v.Device = st.device();
    for (int slot = 1; slot <= 7; ++slot) v.UiColour[std::size_t(slot)] = st.uiColour(slot);
    for (std::size_t p = 1; p <= 4 && p < st.Planes.Styles.size(); ++p) v.Styles[p] = st.Planes.Styles[p];
    v.Channels = st.Channels;
    return v;
}

// The counterpart of valuesOf: a setting added to one belongs in the other too, or it is lost on
// loading or on saving.
void takeValues(MeasureState& st, const SettingsValues& v) {
    st.device() = v.Device;
    for (int slot = 1; slot <= 7; ++slot) st.uiColour(slot) = v.UiColour[std::size_t(slot)];
    for (std::size_t p = 1; p <= 4 && p < st.Planes.Styles.size(); ++p) st.Planes.Styles[p] = v.Styles[p];
    st.Channels = v.Channels;
}

}  // namespace

bool LoadSettingsFile(MeasureState& st) {
    // The colours are reset before valuesOf copies the state, so a file that ends before its
    // colour items leaves the defaults and not the colours in use until now. The other fields
    // start from their present values.
    for (int slot = 1; slot <= 7; ++slot) st.uiColour(slot) = kDefaultUiColour[slot];
    SettingsValues values = valuesOf(st);
    const bool whole = ReadSettingsFile(st.Rt.files, st.Context.SettingsFilePath, values);
    takeValues(st, values);

    // The card found outranks the file, but only the state is changed here. The notice therefore
    // comes again at the next load on this card until the settings have been saved.
    if (toolkit::machine::DetectAdapter(st.Tk.Low) == 2 && st.device().AdapterType != 2) {
        showHerculesNotice(st);
        st.device().AdapterType = 2;
        st.device().MonochromeFlag = 1;
    }
    return whole;
}

void SaveSettingsFile(MeasureState& st) { WriteSettingsFile(st.Rt.files, st.Context.SettingsFilePath, valuesOf(st)); }

// ---- a fresh installation ---------------------------------------------------------------

namespace {

// A catalogue record on the simulated signal: quantity, range index, unit
// column, and the factor and offset that spread the signal's 71..929
// counts over the range.
struct SimulatedRecord {
    int16_t quantity, range, unit;
    float factor, offset;
};
// A count times the factor plus the offset gives the value. With 0.02 and -10, count 71 becomes
// -8.58 and 929 becomes 8.58, evenly about zero; with 0.1 and 0 the same counts run from 7.1 to
// 92.9.
constexpr SimulatedRecord kSimulatedRecords[] = {
    {1, 14, 1, 0.02f, -10.0f}, {2, 8, 2, 0.1f, 0.0f},    {3, 8, 1, 0.1f, 0.0f},      {4, 6, 1, 0.02f, 0.0f},
    {5, 2, 1, 0.002f, 0.0f},   {6, 8, 1, 0.1f, 0.0f},    {7, 9, 1, 0.2f, 0.0f},      {8, 5, 1, 0.014f, 0.0f},
    {9, 8, 1, 0.1f, 0.0f},     {10, 8, 1, 0.1f, 0.0f},   {11, 1, 1, 0.001f, 0.0f},   {12, 14, 1, 0.02f, -10.0f},
    {13, 8, 1, 0.1f, 0.0f},    {14, 10, 1, 0.5f, 0.0f},
};
constexpr int16_t kSimulatedSignal = 10;  // the device type of the simulated signal

}  // namespace

SettingsValues DefaultSettings(platform::AdapterKind adapter, int16_t ramDiskDriveNumber) {
    SettingsValues v;
    toolkit::DeviceSettings& d = v.Device;
    // AdapterType alone does not tell colour from monochrome (1 covers CGA and MDA, 3 covers EGA
    // and VGA), so each case sets both fields.
    switch (adapter) {
    case platform::AdapterKind::Cga: d.AdapterType = 1, d.MonochromeFlag = 0; break;
    case platform::AdapterKind::Mda: d.AdapterType = 1, d.MonochromeFlag = 1; break;
    case platform::AdapterKind::Hercules: d.AdapterType = 2, d.MonochromeFlag = 1; break;
    case platform::AdapterKind::EgaMono: d.AdapterType = 3, d.MonochromeFlag = 1; break;
    case platform::AdapterKind::Ega:
    case platform::AdapterKind::Vga: d.AdapterType = 3, d.MonochromeFlag = 0; break;
    }
    d.RamDiskDriveNumber = ramDiskDriveNumber;
    d.PrinterPort = 1;
    d.PrinterType = 1;
    d.HardcopyPatternOption = 0;
    d.BeepEnabled = 1;
    d.MouseMenuMode = 0;
    for (std::size_t slot = 1; slot <= 7; ++slot) v.UiColour[slot] = kDefaultUiColour[slot];
    v.Styles[1] = toolkit::PlaneStyle{.EgaForeground = 14, .EgaBackground = 1, .PointMarkerShape = 2};
    v.Styles[2] = toolkit::PlaneStyle{.EgaForeground = 12, .EgaBackground = 1, .PointMarkerShape = 3};
    v.Styles[3] = toolkit::PlaneStyle{.EgaForeground = 10, .EgaBackground = 1, .PointMarkerShape = 4};
    v.Styles[4] = toolkit::PlaneStyle{.EgaForeground = 11, .EgaBackground = 1, .PointMarkerShape = 1};
    // Records count from 1: the 14 rows of the table fill records 1 to 14, and the rest stay as
    // ChannelTable creates them.
    int r = 1;
    for (const SimulatedRecord& s : kSimulatedRecords) {
        ChannelRecord& c = v.Channels[r++];
        c.QuantityIndex = s.quantity;
        c.DeviceType = kSimulatedSignal;
        c.ConverterName = "Simulation";
        c.RangeIndex = s.range;
        c.UnitColumn = s.unit;
        c.Channel = s.quantity;
        c.ChannelName = "Signal " + std::to_string(s.quantity);
        c.CalibrationFactor = s.factor;
        c.CalibrationOffset = s.offset;
    }
    return v;
}

bool WriteDefaultSettingsFile(platform::Runtime& rt) {
    const std::string path = std::string("C:\\") + kSettingsFileName;
    // Tested before the file is opened for output, so that an installation the user has already
    // set up is not replaced by the defaults.
    if (rt.files.exists(path)) return false;
    // A counts as 1, so a last drive D gives 'D' - 'A' + 1 = 4. The letters A to Z give 1 to 26,
    // which ReadSettingsItems accepts.
    const int16_t ramDisk = int16_t(rt.dos.lastDriveLetter() - 'A' + 1);
    WriteSettingsFile(rt.files, path, DefaultSettings(rt.pc.video.kind(), ramDisk));
    return true;
}

}  // namespace measure
