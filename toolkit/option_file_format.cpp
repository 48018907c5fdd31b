/*
 * Turns the planes' option sets and the series presets into a flat run of file items and back. No
 * item carries a name, so its position alone tells what it is: each write function must emit the
 * items in the order in which its read counterpart takes them. The file functions run the plane
 * part once for each plane from 1 up, then the preset part once. Reading fills copies that replace
 * the records at the end, while writing works on the planes' own records and can change them.
 */
#include "toolkit/option_file_format.hpp"

#include <algorithm>

#include "toolkit/data_file_format.hpp"
#include "toolkit/input.hpp"

namespace toolkit {

namespace {

// The last index of an array whose element 0 is not used (0 for none).
template <class T>
std::size_t lastIndex(const std::vector<T>& v) {
    return v.empty() ? 0 : v.size() - 1;
}

}  // namespace

void ReadPlaneOptionItems(ItemReader& in, const std::string& date, PlaneDataSet& data, PlaneOptions& options) {
    data.DataFileName = in.text();
    ReadPlaneTexts(in, data);
    // The date replaces the text just read from the file, so this has to follow ReadPlaneTexts.
    data.PlaneTexts[12] = PadRight(date, kPlaneTextWidth);
    TakeValuesFromPlaneTexts(data);
    data.PairCount = 0;
    PlaneOptions& o = options;
    o.QuantityIndex = in.integer();
    // The symbol's leading blank does not survive the file.
    o.QuantitySymbol = in.text();
    // Padded on the left to two characters: "U" becomes " U" again, an empty item becomes two
    // blanks, "pH" stays as it is.
    if (o.QuantitySymbol.size() < 2) o.QuantitySymbol.insert(0, 2 - o.QuantitySymbol.size(), ' ');
    o.FileExtension = in.text();
    o.RangeMaximum = in.single();
    o.RangeMinimum = in.single();
    o.UnitText = in.text();
    o.ConverterName = in.text();
    o.ChannelName = in.text();
    o.Channel = in.integer();
    o.DeviceType = in.integer();
    o.BaudRate = in.integer();
    o.Port = in.integer();
    o.CalibrationFactor = in.single();
    o.CalibrationOffset = in.single();
    o.ChannelRecordIndex = in.integer();
}

void WritePlaneOptionItems(ItemWriter& out, PlaneDataSet& data, const PlaneOptions& options) {
    const PlaneOptions& o = options;
    out.text(data.DataFileName, kItemEndCrLf);
    WritePlaneTexts(out, data);
    out.integer(o.QuantityIndex, kItemEndCrLf);
    out.text(o.QuantitySymbol, kItemEndCrLf);
    out.text(o.FileExtension, kItemEndCrLf);
    out.single(o.RangeMaximum, kItemEndCrLf);
    out.single(o.RangeMinimum, kItemEndCrLf);
    out.text(o.UnitText, kItemEndCrLf);
    out.text(o.ConverterName, kItemEndCrLf);
    out.text(o.ChannelName, kItemEndCrLf);
    out.integer(o.Channel, kItemEndCrLf);
    out.integer(o.DeviceType, kItemEndCrLf);
    out.integer(o.BaudRate, kItemEndCrLf);
    out.integer(o.Port, kItemEndCrLf);
    out.single(o.CalibrationFactor, kItemEndCrLf);
    out.single(o.CalibrationOffset, kItemEndCrLf);
    out.integer(o.ChannelRecordIndex, kItemEndCrLf);
}

void ReadPresetItems(ItemReader& in, SeriesPresets& presets) {
    presets.XMode = in.integer();
    presets.XQuantity = in.integer();
    const int16_t display = in.integer();
    presets.OverlayMode = int16_t(display / 10);
    presets.DisplayMode = int16_t(display % 10);
    presets.JoinWithLines = in.integer();
    presets.TimeInterval = in.single();
    presets.StartWavelength = in.integer();
    presets.WavelengthStep = in.integer();
    presets.VolumeInterval = in.single();
}

void WritePresetItems(ItemWriter& out, const SeriesPresets& presets) {
    out.integer(presets.XMode, kItemEndCrLf);
    out.integer(presets.XQuantity, kItemEndCrLf);
    // Two modes share one item: OverlayMode 2 and DisplayMode 1 give 21. ReadPresetItems can split
    // it again only while DisplayMode stays within 0..9 and OverlayMode is not negative.
    out.integer(10 * int32_t(presets.OverlayMode) + presets.DisplayMode, kItemEndCrLf);
    out.integer(presets.JoinWithLines, kItemEndCrLf);
    out.single(presets.TimeInterval, kItemEndCrLf);
    out.integer(presets.StartWavelength, kItemEndCrLf);
    out.integer(presets.WavelengthStep, kItemEndCrLf);
    out.single(presets.VolumeInterval, kItemEndCrLf);
}

void ReadOptionFile(platform::RuntimeFiles& files, std::string_view path, const std::string& date,
                    PlaneRecords& planes) {
    const int16_t planeCount = planes.Limits.PlaneCount;
    // Element 0 needs room too: four planes take 5 elements. A negative count is treated as 0, and
    // then only the presets are read.
    const std::size_t needed = std::size_t(std::max<int16_t>(planeCount, 0)) + 1;
    // The copies start from the current records, so what the file does not hold, such as XValues
    // and YValues, is carried over. An error on the way spoils only the copies.
    std::vector<PlaneDataSet> dataSets = planes.DataSets;
    std::vector<PlaneOptions> options = planes.Options;
    if (dataSets.size() < needed) dataSets.resize(needed);
    if (options.size() < needed) options.resize(needed);
    SeriesPresets presets = planes.Presets;

    ItemFile file(files, path, platform::FileMode::Input);
    ItemReader in = file.reader();
    for (int16_t p = 1; p <= planeCount; ++p)
        ReadPlaneOptionItems(in, date, dataSets[std::size_t(p)], options[std::size_t(p)]);
    ReadPresetItems(in, presets);
    file.close();

    // Reached only when the last item was read and the file closed without an error.
    planes.DataSets = std::move(dataSets);
    planes.Options = std::move(options);
    planes.Presets = presets;
}

void WriteOptionFile(platform::RuntimeFiles& files, std::string_view path, PlaneRecords& planes) {
    // The smallest of the three bounds keeps the indices below valid: with PlaneCount 4 but only 3
    // elements in Options, planes 1 and 2 are written.
    const int16_t planeCount = int16_t(std::min({std::size_t(std::max<int16_t>(planes.Limits.PlaneCount, 0)),
                                                 lastIndex(planes.DataSets), lastIndex(planes.Options)}));
    ItemFile file(files, path, platform::FileMode::Output);
    ItemWriter out = file.writer();
    for (int16_t p = 1; p <= planeCount; ++p) {
        planes.Limits.CurrentPlane = p;
        WritePlaneOptionItems(out, planes.DataSets[std::size_t(p)], planes.Options[std::size_t(p)]);
    }
    WritePresetItems(out, planes.Presets);
    file.close();
}

}  // namespace toolkit
