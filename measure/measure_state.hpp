// The shared data of the measurement program: one aggregate that the
// start-up builds and owns until the program ends. It holds the planes
// (the toolkit's plane records), the plot geometry, the channel
// catalogue, the live reading, the menu tables, the shared slots and the
// toolkit's own state. "Neustart" throws the whole aggregate away and
// builds a new one.
//
// Both editions use the same records; they differ in the Edition they
// are built for (plane count, pair limit, plane names, rule length).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/converter_state.hpp"
#include "converter/serial/serial_library.hpp"

#include "platform/basic/runtime.hpp"
#include "toolkit/plane_records.hpp"
#include "toolkit/plot_records.hpp"
#include "toolkit/toolkit_state.hpp"

namespace measure {

// What sets the two editions apart.
struct Edition {
    std::string ProgramName;   // "ZAVOLEK4"
    int16_t PlaneCount = 4;    // also the digit of the option files' extension
    int16_t MaxPairIndex = 351;
    int16_t DashLength = 37;   // length of DashLine
};
// The four-plane edition.
Edition FourPlaneEdition();

// One record of the channel catalogue.
struct ChannelRecord {
    int16_t QuantityIndex = 0;  // 1..14; any other value: not in use
    int16_t DeviceType = 0;
    std::string ConverterName;
    int16_t Port = 0;
    int16_t BaudIndex = 0;   // 0..6 into BaudRateTexts
    int16_t RangeIndex = 0;  // 0..23 into the range table
    int16_t UnitColumn = 0;  // column of the quantity's row in the unit table
    int16_t Channel = 0;
    std::string ChannelName;
    float CalibrationFactor = 0.0f;
    float CalibrationOffset = 0.0f;
};

// Records 1..22 (element 0 and 23 unused).
struct ChannelTable {
    static constexpr int kRecords = 22;
    std::array<ChannelRecord, 24> Records{};
    ChannelRecord& operator[](int r) { return Records[std::size_t(r)]; }
    const ChannelRecord& operator[](int r) const { return Records[std::size_t(r)]; }
};

struct MeasurementState {
    float CurrentReading = 0.0f;
    float PreviousReading = 0.0f;
    std::string ConverterStatusText;
    int32_t LoopsPerTick = 0;
    // Per plane 1..4 (element 0 unused): the raw value its converter gave
    // last, handed to the next reading of that plane (a reading that fails
    // leaves it as it was).
    std::array<float, 5> LastRawValue{};
    // The calibration's last calibrated reading, for its stability test
    // from one call to the next.
    float CalibrationKeptReading = 0.0f;
    // UnsavedData lives with the plane records (toolkit::PlaneRecords),
    // where the file dialogs clear it.
};

// The start-up style of plane 1..4: yellow on blue with crosses, light
// red on blue with circles, then black on black without a marker.
toolkit::PlaneStyle DefaultPlaneStyle(int plane);

// Where the program found its settings file when it was started: it is
// read and written there, whatever directory is current later. Kept
// across restarts.
struct ProgramContext {
    std::string SettingsFilePath = "zavdat.dat";  // FindProgramContext: "C:\zavdat.dat"
};

// The main loop's own state.
struct MainLoopState {
    int16_t Menu = 0;   // menu chosen last
    int16_t Item = 1;   // item chosen last; the pull-down opens on it
    std::string Key;    // key read last; the pull-down's scratch key too
    // Set by the exit command.
    enum class Request { None, Exit, Restart };
    Request End = Request::None;
};

struct MeasureState {
    // With the program's serial library, which outlives restarts.
    MeasureState(platform::Runtime& rt, converter::serial::SerialPortLibrary& serial, const Edition& edition,
                 const ProgramContext& context = {});
    // With a serial library of its own (a state used alone).
    MeasureState(platform::Runtime& rt, const Edition& edition, const ProgramContext& context = {});
    MeasureState(const MeasureState&) = delete;
    MeasureState& operator=(const MeasureState&) = delete;

    platform::Runtime& Rt;
    Edition Ed;
    ProgramContext Context;

    // EditionLimits, PlaneDataSet, PlaneOptions, DeviceSettings, PlaneStyle,
    // GraphPageStore, SeriesPresets, CurrentDrive, RamDiskDrive,
    // OptionsFileName, UnsavedData, ScratchText (Pages.ScratchText).
    toolkit::PlaneRecords Planes;
    // ScreenScale, GraphAreaLimits, LinePoints, PlotFrame.
    toolkit::PlotRecords Plot;
    ChannelTable Channels;
    int16_t CurrentChannelRecord = 0;
    // Per plane 1..4 (element 0 unused): the record applied to it last; 0
    // until one is. The calibration stores a plane's fit there.
    std::array<int16_t, 5> PlaneChannelRecord{};
    MeasurementState Measurement;

    std::string DashLine;
    std::array<std::string, 8> BaudRateTexts{};  // 0..6 used

    toolkit::MenuTables Menus{5};
    MainLoopState Loop;
    // Set once the label cursor has read its first key; from then on it no
    // longer blinks. Never cleared.
    int16_t LabelCursorKeyRead = 0;

    // The toolkit's records; it refers to Planes, so it comes after them.
    toolkit::ToolkitState Tk;

    // Null when the program's serial library is used.
    std::unique_ptr<converter::serial::SerialPortLibrary> OwnSerial;
    // The converter routine's kept values and OpenPortTable; it refers to
    // the serial library and to Measurement.LoopsPerTick.
    converter::ConverterState Converter;

    // Short ways to the records of the current plane and to the shared slots.
    toolkit::EditionLimits& limits() { return Planes.Limits; }
    int16_t plane() const { return Planes.Limits.CurrentPlane; }
    toolkit::PlaneDataSet& data() { return Planes.current(); }
    toolkit::PlaneOptions& options() { return Planes.currentOptions(); }
    toolkit::PlaneDataSet& data(int p) { return Planes.DataSets[std::size_t(p)]; }
    toolkit::PlaneOptions& options(int p) { return Planes.Options[std::size_t(p)]; }
    toolkit::DeviceSettings& device() { return Planes.Device; }
    std::string& scratchText() { return Planes.Pages.ScratchText; }
    int16_t& uiColour(int slot) { return Tk.Colours.UiColour[std::size_t(slot)]; }
    int16_t& palette(int k) { return Tk.Colours.ColourPalette[std::size_t(k)]; }
    int16_t menuSlot() const { return Tk.Colours.CurrentMenuSlot; }
    int16_t& selectionIndex() { return Tk.Selection.SelectionIndex; }
    std::string& messageLine(int k) { return Tk.Messages.MessageLines[std::size_t(k)]; }
};

// Today's date as the planes keep it: dd.mm.yyyy, padded to 12.
std::string TodayAsPlaneDate(platform::Runtime& rt);

// The defaults of every record, in the order the start-up fills them:
// the edition's bounds, the arrays, the speed count, the planes' names,
// texts, options and axes, the presets, the styles and the baud texts.
// Leaves the current plane at 1. Touches no screen.
void FillDefaults(MeasureState& st);

}  // namespace measure
