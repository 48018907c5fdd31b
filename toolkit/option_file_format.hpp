// The option set of all planes ("name.op" + the digit of PlaneCount). For
// each plane p = 1..PlaneCount: its DataFileName (CR LF), its 16 texts (CR
// alone; an empty or blank one as "-") and its 15 options (CR LF each):
// QuantityIndex, QuantitySymbol, FileExtension, RangeMaximum,
// RangeMinimum, UnitText, ConverterName, ChannelName, Channel,
// DeviceType, BaudRate, Port, CalibrationFactor, CalibrationOffset,
// ChannelRecordIndex. Then the series presets (CR LF each): XMode,
// XQuantity, 10 x OverlayMode + DisplayMode, JoinWithLines, TimeInterval,
// StartWavelength, WavelengthStep, VolumeInterval. XYMode is not part of
// the set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic/files.hpp"
#include "toolkit/item_files.hpp"
#include "toolkit/plane_records.hpp"

namespace toolkit {

// One plane's part: DataFileName, the 16 texts (padded to 12; text 12
// becomes date, padded to 12), the decimals and axis maxima the texts
// give, no pairs (PairCount 0), then the 15 options. An item that cannot
// be read raises the run time's error; the records are then partly changed.
void ReadPlaneOptionItems(ItemReader& in, const std::string& date, PlaneDataSet& data, PlaneOptions& options);
// Blank texts become "-" in data too.
void WritePlaneOptionItems(ItemWriter& out, PlaneDataSet& data, const PlaneOptions& options);
// The presets after the planes (OverlayMode := value div 10, DisplayMode
// := value mod 10).
void ReadPresetItems(ItemReader& in, SeriesPresets& presets);
void WritePresetItems(ItemWriter& out, const SeriesPresets& presets);

// The file at path into the planes' data sets, options and presets, which
// are replaced only when the file was read whole (everything else in
// planes stays). date: today as dd.mm.yyyy. Errors (no such file, an
// early end, an item that cannot be read) are the run time's; the planes
// are then as they were.
void ReadOptionFile(platform::RuntimeFiles& files, std::string_view path, const std::string& date,
                    PlaneRecords& planes);
// The option set of the planes to the file; blank texts become "-" in the
// planes too. CurrentPlane runs through the planes as they are written
// and is left at the last one.
void WriteOptionFile(platform::RuntimeFiles& files, std::string_view path, PlaneRecords& planes);

}  // namespace toolkit
