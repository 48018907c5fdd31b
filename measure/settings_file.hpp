// The settings file "zavdat.dat": the installation of the measurement
// program in 274 items of one line each (CR LF): adapter, monochrome
// flag, RAM-disk drive, printer, beep, colour slots 1..7, the planes'
// EGA colours and point markers, the menu mouse mode, five reserved items
// and the 22 records of the channel catalogue.
//
// The file lives where the program found it at its start
// (MeasureState::Context.SettingsFilePath).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "measure/measure_state.hpp"
#include "platform/basic/files.hpp"
#include "platform/devices/video.hpp"
#include "toolkit/item_files.hpp"

namespace measure {

inline constexpr const char* kSettingsFileName = "zavdat.dat";
inline constexpr int kSettingsFileItems = 274;

// What the file holds.
struct SettingsValues {
    toolkit::DeviceSettings Device;
    std::array<int16_t, 8> UiColour{};              // slots 1..7
    std::array<toolkit::PlaneStyle, 5> Styles{};    // planes 1..4
    ChannelTable Channels;
};

// Reads the items one after the other into values. A colour, a style,
// the RAM-disk number or the adapter out of its range is not taken: the
// adapter keeps the value it had, a colour slot and a plane's style take
// their start-up defaults, the RAM-disk number 0. A record with an index
// outside its table is kept as it is and counts as not in use
// (RecordInUse). An item that cannot be read, or the end of the file,
// raises the run time's error; the items read before it are in values.
void ReadSettingsItems(toolkit::ItemReader& in, SettingsValues& values);
void WriteSettingsItems(toolkit::ItemWriter& out, const SettingsValues& values);

// The file at path into values, item by item: false when it ends early or
// holds an item that cannot be read (the items not read keep what values
// held). Raises the run time's error when the file cannot be opened.
bool ReadSettingsFile(platform::RuntimeFiles& files, std::string_view path, SettingsValues& values);
// The old file is replaced only when the new one was written whole.
void WriteSettingsFile(platform::RuntimeFiles& files, std::string_view path, const SettingsValues& values);

// Reads the file into the device settings, UiColour(1..7), the planes'
// styles and the catalogue (through ReadSettingsFile), then checks the
// adapter (a Hercules card that the file does not name is shown once and
// then used). Returns false when the file ended early or held an item
// that cannot be read.
bool LoadSettingsFile(MeasureState& st);

// Writes the file from the same fields.
void SaveSettingsFile(MeasureState& st);

// The settings of a fresh installation: the display card given, the RAM
// disk on drive ramDiskDriveNumber (1 = A:), the standard colours and
// point markers, and a catalogue of one record for each quantity 1..14 on
// the simulated signal (device type 10, "Simulation", channel and
// "Signal N" by quantity, factor and offset spreading the signal's counts
// over the record's range); records 15..22 not in use.
SettingsValues DefaultSettings(platform::AdapterKind adapter, int16_t ramDiskDriveNumber);

// Writes the default settings file into the root of drive C: for the
// machine's adapter, with the RAM disk as the system's last drive. A
// settings file there already (its name in any case of letters) is left
// as it is: the result is false and nothing is written. Write errors are
// the run time's.
bool WriteDefaultSettingsFile(platform::Runtime& rt);

}  // namespace measure
