// The records of the measurement program that toolkit routines read: the
// edition's limits, the planes' data sets and options, the device
// settings. The program's state owns them; the toolkit holds a reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/plot_records.hpp"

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

// How a plane is drawn: its colours on EGA and its point marker. The
// arrays hold planes 0..4 in both editions.
struct PlaneStyle {
    int16_t EgaForeground = 0;
    int16_t EgaBackground = 0;
    int16_t PointMarkerShape = 0;  // 1 dot, 2 cross, 3 circle, 4 triangle
};

// A block of 16-bit words in machine memory, word 1 at Segment:0000, where
// the machine-level block copies reach it. No words: not dimensioned yet.
struct MachineWordBuffer {
    uint16_t Segment = 0;
    uint16_t Words = 0;
};

// The graph pages 1 and 2 between graph commands, and the page label.
struct GraphPageStore {
    int16_t CurrentGraphPage = 1;  // the page the graph commands draw on
    // The memory copies of the pages on CGA and Hercules, dimensioned for
    // the adapter by DimensionGraphPages (toolkit/graph_pages.hpp). On EGA
    // they hold nothing: the pages are "bild1"/"bild2" on the RAM disk.
    MachineWordBuffer PageImage1;
    MachineWordBuffer PageImage2;
    std::array<float, 4> PageAxisMaximum{};  // by page: the x-axis maximum it was drawn with
    int16_t PrintRow = 0;                    // where ShowPageLabel prints ScratchText
    int16_t PrintColumn = 0;
    std::string ScratchText;                 // the page label, and a general text slot
};

// The presets of a measurement series, stored in the option files
// (XYMode excepted).
struct SeriesPresets {
    int16_t DisplayMode = 0;      // 0 large display, 1 graphs
    int16_t OverlayMode = 0;      // 0 one frame per plane, 1 one frame, 2 x-y recording (two planes)
    int16_t JoinWithLines = 0;    // 1 new points joined by lines, 0 point markers
    int16_t XMode = 2;            // 1 time, 2 key press, 3 motor step
    int16_t XQuantity = 0;        // 0 volume in ml, 1 wavelength in nm
    float TimeInterval = 10.0f;   // seconds between two timed points
    float VolumeInterval = 0.5f;  // x step per key press or motor step
    int16_t StartWavelength = 0;  // nm
    int16_t WavelengthStep = 0;   // nm
    int16_t XYMode = 0;           // two-plane edition: 1 = plane 1's reading is x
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
        // Styles of planes 0..4 in both editions.
        Styles.assign(5, PlaneStyle{});
        Styles[1] = PlaneStyle{14, 1, 2};
        Styles[2] = PlaneStyle{12, 1, 3};
    }
    PlaneDataSet& current() { return DataSets[std::size_t(Limits.CurrentPlane)]; }
    PlaneOptions& currentOptions() { return Options[std::size_t(Limits.CurrentPlane)]; }

    // Added for the screen modes and the graph-page store: the planes'
    // styles, the page store, and the drive letters of the user's files
    // and of the RAM disk.
    std::vector<PlaneStyle> Styles;  // 0..4, sized by dimension
    GraphPageStore Pages;
    std::string CurrentDrive = "C";  // letter of the user's drive; the start-up sets the current drive
    std::string RamDiskDrive;        // letter of the RAM disk (the system's last drive); set by the start-up

    // Added for the file dialogs: what the option files hold besides the
    // planes, the name of the last option file, the flag of data not yet
    // saved, and the program's plot frame.
    SeriesPresets Presets;
    std::string OptionsFileName;  // the last option file loaded or saved; default of the next save
    int16_t UnsavedData = 0;      // of MeasurementState: 1 after measuring, entering or changing data
    // The program's plot frame (its PlotRecords.Frame), set by the
    // start-up; loading a data file clears its SpecialAxesDefined. Null:
    // no frame to clear.
    PlotFrame* Frame = nullptr;
};

}  // namespace toolkit
