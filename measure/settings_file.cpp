#include "measure/settings_file.hpp"

#include <cmath>
#include <limits>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

constexpr int kFileNumber = 1;
// The error a number item too large for its field raises.
constexpr int kOverflow = 6;

// Items of the settings file one after the other.
class ItemReader {
public:
    ItemReader(platform::RuntimeFiles& files, int number) : files_(files), number_(number) {}
    int16_t integer() { return platform::cint(files_.readNumber(number_)); }
    float single() {
        const double v = files_.readNumber(number_);
        if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) throw platform::RuntimeError(kOverflow);
        return float(v);
    }
    std::string text() { return files_.readText(number_); }

private:
    platform::RuntimeFiles& files_;
    int number_;
};

// value when it lies in first..last, else fallback.
int16_t checked(int16_t value, int first, int last, int16_t fallback) {
    return value >= first && value <= last ? value : fallback;
}

const std::string kCrLf = "\r\n";

// The slots' defaults of the colour scheme (palette entries 2, 6, 3, 5, 1, 4, 4).
constexpr int16_t kDefaultUiColour[8] = {0, 2, 6, 3, 5, 1, 4, 4};

void readAll(MeasureState& st, ItemReader& in) {
    toolkit::DeviceSettings& d = st.device();
    const int16_t adapter = in.integer();
    d.AdapterType = checked(adapter, 1, 3, d.AdapterType);
    d.MonochromeFlag = in.integer();
    d.RamDiskDriveNumber = checked(in.integer(), 0, 26, 0);
    d.PrinterPort = in.integer();
    d.PrinterType = in.integer();
    d.HardcopyPatternOption = in.integer();
    d.BeepEnabled = in.integer();
    for (int slot = 1; slot <= 7; ++slot) st.uiColour(slot) = checked(in.integer(), 0, 15, kDefaultUiColour[slot]);
    for (int p = 1; p <= 4; ++p) {
        toolkit::PlaneStyle& s = st.Planes.Styles[std::size_t(p)];
        const toolkit::PlaneStyle fallback = DefaultPlaneStyle(p);
        s.EgaForeground = checked(in.integer(), 0, 15, fallback.EgaForeground);
        s.PointMarkerShape = checked(in.integer(), 0, 4, fallback.PointMarkerShape);
        s.EgaBackground = checked(in.integer(), 0, 15, fallback.EgaBackground);
    }
    d.MouseMenuMode = in.integer();
    for (int k = 0; k < 5; ++k) (void)in.integer();
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        ChannelRecord& c = st.Channels[r];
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

bool LoadSettingsFile(MeasureState& st) {
    platform::RuntimeFiles& files = st.Rt.files;
    for (int slot = 1; slot <= 7; ++slot) st.uiColour(slot) = kDefaultUiColour[slot];
    files.open(st.Context.SettingsFilePath, platform::FileMode::Input, kFileNumber);
    bool whole = true;
    try {
        ItemReader in(files, kFileNumber);
        readAll(st, in);
    } catch (const platform::RuntimeError&) {
        whole = false;
    }
    files.close(kFileNumber);

    if (toolkit::machine::DetectAdapter(st.Tk.Low) == 2 && st.device().AdapterType != 2) {
        showHerculesNotice(st);
        st.device().AdapterType = 2;
        st.device().MonochromeFlag = 1;
    }
    return whole;
}

void SaveSettingsFile(MeasureState& st) {
    platform::RuntimeFiles& files = st.Rt.files;
    const toolkit::DeviceSettings& d = st.device();
    files.open(st.Context.SettingsFilePath, platform::FileMode::Output, kFileNumber);
    auto integer = [&](int16_t v) { files.writeText(kFileNumber, platform::printForm(v), kCrLf); };
    auto single = [&](float v) { files.writeText(kFileNumber, platform::printForm(v), kCrLf); };
    auto text = [&](const std::string& v) { files.writeText(kFileNumber, v, kCrLf); };
    integer(d.AdapterType);
    integer(d.MonochromeFlag);
    integer(d.RamDiskDriveNumber);
    integer(d.PrinterPort);
    integer(d.PrinterType);
    integer(d.HardcopyPatternOption);
    integer(d.BeepEnabled);
    for (int slot = 1; slot <= 7; ++slot) integer(st.uiColour(slot));
    for (int p = 1; p <= 4; ++p) {
        const toolkit::PlaneStyle& s = st.Planes.Styles[std::size_t(p)];
        integer(s.EgaForeground);
        integer(s.PointMarkerShape);
        integer(s.EgaBackground);
    }
    integer(d.MouseMenuMode);
    for (int k = 0; k < 5; ++k) integer(0);
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        const ChannelRecord& c = st.Channels[r];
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
    files.close(kFileNumber);
}

}  // namespace measure
