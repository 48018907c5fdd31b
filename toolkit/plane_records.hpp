// The records of the measurement program that toolkit routines read: the
// edition's limits, the planes' data sets and options, the device
// settings. The program's state owns them; the toolkit holds a reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

struct EditionLimits {
    int16_t PlaneCount = 4;      // 4 in ZAVOLEK4, 2 in ZAVOLEK2
    int16_t MaxPairIndex = 351;  // 351 / 451
    int16_t CurrentPlane = 1;    // the plane every command works on
};

struct PlaneDataSet {
    int16_t PairCount = 0;
    std::vector<float> XValues;  // 0..MaxPairIndex; pairs numbered from 1
    std::vector<float> YValues;
    std::array<std::string, 24> PlaneTexts{};  // each kept 12 characters wide
    int16_t XDecimals = 2;
    int16_t YDecimals = 2;
    std::string DataFileName = "DATEI   ";
    std::string PlaneName;  // "M1".."M4"
    float XAxisMaximum = 0.0f;
    float YAxisMaximum = 0.0f;
};

struct PlaneOptions {
    int16_t QuantityIndex = 4;
    std::string QuantitySymbol = " U";
    std::string FileExtension = "spa";
    std::string UnitText = "mV";
    float RangeMinimum = 0.0f;
    float RangeMaximum = 0.0f;
    std::string ConverterName;
    std::string ChannelName;
    int16_t Channel = 0;
    int16_t DeviceType = 0;
    int16_t BaudRate = 0;
    int16_t Port = 0;
    float CalibrationFactor = 0.0f;
    float CalibrationOffset = 0.0f;
    int16_t ChannelRecordIndex = 0;
};

struct DeviceSettings {
    int16_t AdapterType = 3;  // 1 CGA, 2 Hercules, 3 EGA
    int16_t MonochromeFlag = 0;
    int16_t BeepEnabled = 1;
    int16_t MouseMenuMode = 0;
    int16_t PrinterPort = 1;
    int16_t PrinterType = 0;
    int16_t HardcopyPatternOption = 0;
    int16_t RamDiskDriveNumber = 0;
};

// Per-plane arrays are indexed by plane 1..PlaneCount; element 0 is not used.
struct PlaneRecords {
    EditionLimits Limits;
    std::vector<PlaneDataSet> DataSets;
    std::vector<PlaneOptions> Options;
    DeviceSettings Device;

    // Arrays for the edition's plane count and pair index.
    void dimension(int16_t planeCount, int16_t maxPairIndex) {
        Limits.PlaneCount = planeCount;
        Limits.MaxPairIndex = maxPairIndex;
        DataSets.assign(std::size_t(planeCount) + 1, PlaneDataSet{});
        for (auto& d : DataSets) {
            d.XValues.assign(std::size_t(maxPairIndex) + 1, 0.0f);
            d.YValues.assign(std::size_t(maxPairIndex) + 1, 0.0f);
        }
        Options.assign(std::size_t(planeCount) + 1, PlaneOptions{});
    }
    PlaneDataSet& current() { return DataSets[std::size_t(Limits.CurrentPlane)]; }
    PlaneOptions& currentOptions() { return Options[std::size_t(Limits.CurrentPlane)]; }
};

}  // namespace toolkit
