// The settings file "zavdat.dat": the installation of the measurement
// program in 274 items of one line each (CR LF): adapter, monochrome
// flag, RAM-disk drive, printer, beep, colour slots 1..7, the planes'
// EGA colours and point markers, the menu mouse mode, five reserved items
// and the 22 records of the channel catalogue.
//
// The file lives where the program found it at its start
// (MeasureState::Context.SettingsFilePath).
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

inline constexpr const char* kSettingsFileName = "zavdat.dat";
inline constexpr int kSettingsFileItems = 274;

// Reads the file into the device settings, UiColour(1..7), the planes'
// styles and the catalogue, then checks the adapter (a Hercules card that
// the file does not name is shown once and then used). The file is read
// item by item: when it ends early or an item cannot be read, the items
// not read keep their defaults and the result is false. A colour, a
// style, the RAM-disk number or the adapter out of its range takes its
// default; a record with an index outside its table counts as not in use
// (RecordInUse). Raises the run time's error when the file cannot be
// opened.
bool LoadSettingsFile(MeasureState& st);

// Writes the file from the same fields; the old file is replaced only
// when the new one was written whole.
void SaveSettingsFile(MeasureState& st);

}  // namespace measure
