// An option set as the load dialog reads it: the input is the one option
// file of the data folder, for the four-plane edition (".op4") or the
// two-plane one (".op2", chosen by an odd length), chosen in the list and
// loaded. A set that is refused leaves every plane and the presets as they
// were; one read whole empties the planes and makes plane 1 current, and
// the set saved again is a file that loads (unless a quoted text of the
// file holds what an item cannot carry).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/dialog_bench.hpp"
#include "fuzz/fuzz_support.hpp"
#include "toolkit/file_dialogs.hpp"

namespace {

bool same(const toolkit::PlaneOptions& a, const toolkit::PlaneOptions& b) {
    return a.QuantityIndex == b.QuantityIndex && a.QuantitySymbol == b.QuantitySymbol &&
           a.FileExtension == b.FileExtension && a.UnitText == b.UnitText && a.RangeMinimum == b.RangeMinimum &&
           a.RangeMaximum == b.RangeMaximum && a.ConverterName == b.ConverterName && a.ChannelName == b.ChannelName &&
           a.Channel == b.Channel && a.DeviceType == b.DeviceType && a.BaudRate == b.BaudRate && a.Port == b.Port &&
           a.CalibrationFactor == b.CalibrationFactor && a.CalibrationOffset == b.CalibrationOffset &&
           a.ChannelRecordIndex == b.ChannelRecordIndex;
}

bool same(const toolkit::SeriesPresets& a, const toolkit::SeriesPresets& b) {
    return a.DisplayMode == b.DisplayMode && a.OverlayMode == b.OverlayMode && a.JoinWithLines == b.JoinWithLines &&
           a.XMode == b.XMode && a.XQuantity == b.XQuantity && a.TimeInterval == b.TimeInterval &&
           a.VolumeInterval == b.VolumeInterval && a.StartWavelength == b.StartWavelength &&
           a.WavelengthStep == b.WavelengthStep && a.XYMode == b.XYMode;
}

bool samePlanes(const toolkit::PlaneRecords& a, const toolkit::PlaneRecords& b) {
    for (int p = 1; p <= a.Limits.PlaneCount; ++p)
        if (!fuzz::sameData(a.DataSets[std::size_t(p)], b.DataSets[std::size_t(p)]) ||
            !same(a.Options[std::size_t(p)], b.Options[std::size_t(p)]))
            return false;
    return same(a.Presets, b.Presets) && a.OptionsFileName == b.OptionsFileName &&
           a.Limits.CurrentPlane == b.Limits.CurrentPlane;
}

using Outcome = fuzz::DialogBench::Outcome;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Folder folder("options");
    const bool twoPlanes = size % 2 == 1;
    fuzz::writeFile(folder.path() / (twoPlanes ? "FUZZ.OP2" : "FUZZ.OP4"), fuzz::bytesOf(data, size));

    fuzz::DialogBench b(folder.path(), twoPlanes ? 2 : 4, twoPlanes ? 451 : 351);
    b.planes.Limits.CurrentPlane = 2;
    for (auto& d : b.planes.DataSets) d.PairCount = 0;  // no warning about data in a plane
    const toolkit::PlaneRecords before = b.planes;
    const auto load = [&b] {
        int16_t mode = 13;
        std::string name;
        toolkit::ChooseAndLoadFile(b.tk, mode, name);
    };
    const Outcome loaded = b.run(fuzz::loadKeys(), load);
    if (loaded == Outcome::Refused) {
        fuzz::require(samePlanes(b.planes, before), "a refused option set leaves the planes and presets as they were");
        return 0;
    }
    if (loaded != Outcome::Done || samePlanes(b.planes, before)) return 0;
    fuzz::require(b.planes.Limits.CurrentPlane == 1, "a loaded option set makes plane 1 current");
    for (int p = 1; p <= b.planes.Limits.PlaneCount; ++p)
        fuzz::require(b.planes.DataSets[std::size_t(p)].PairCount == 0, "a loaded option set empties the planes");

    for (int p = 1; p <= b.planes.Limits.PlaneCount; ++p) {
        const toolkit::PlaneDataSet& d = b.planes.DataSets[std::size_t(p)];
        const toolkit::PlaneOptions& o = b.planes.Options[std::size_t(p)];
        for (const std::string& text : d.PlaneTexts)
            if (!fuzz::writableAsOneItem(text)) return 0;
        for (const std::string* text : {&d.DataFileName, &o.QuantitySymbol, &o.FileExtension, &o.UnitText,
                                        &o.ConverterName, &o.ChannelName})
            if (!fuzz::writableAsOneItem(*text)) return 0;
    }

    const Outcome saved = b.run(fuzz::saveKeys(), [&b] {
        int16_t mode = 14;
        toolkit::SaveFile(b.tk, mode);
    });
    if (saved != Outcome::Done) return 0;
    fuzz::require(b.run(fuzz::loadKeys(), load) != Outcome::Refused, "an option set the program saved loads again");
    return 0;
}
