// The kept state of the converter routine: what the readings keep from one
// call to the next for the whole program run, the per-plane table of the
// ports the routine has set up, and the program's serial library.
// "Neustart" builds a fresh one; the serial library outlives it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/serial/serial_library.hpp"
#include "converter/serial_steps.hpp"

namespace converter {

// Position and step of the simulated signal, and its call counter; one
// set shared by every device type that reads it.
struct SimulatedSignalState {
    float X = 0.0f;
    float D = 0.0f;
    int16_t Counter = 0;
};

// The five-digit BCD display with sign: its digits D(1..5) (element 0
// unused) and sign, as the last reading left them.
struct SignedBcdDisplayState {
    std::array<int16_t, 6> Digits{};
    int16_t Sign = 1;
};

// The working values of the serial, IEEE and direct-UART device types.
struct SerialDeviceState {
    std::array<int16_t, 2> LastChannelBytes{};  // two-channel display instrument
    float ZeroPoint = 0.0f;                     // converter with calibration
    float Gain = 1.0f;
    int16_t LastChannel = 0;      // the last channel selected (calibrated converter, direct UART)
    int16_t BusInitialised = 0;   // the IEEE-488 interface was set up
    float BusReferenceTime = 0.0f;     // IEEE-488: start of the time-outs, seconds of the day
    int16_t LineInstrumentChannel = 0; // direct UART with text lines: the channel of the last reading
    int16_t CallCounter = 0;
    int16_t StartFlag = 0;
    bool TablesBuilt = false;     // the nibble and unit tables
    std::vector<int16_t> NibbleTable;
    std::vector<std::string> UnitTable;
};

// The kept values of the serial instruments with a command and reply
// protocol (the group and the types with flows of their own).
struct SerialInstrumentState {
    // Per device type: the measuring command when it is not the profile's
    // (a set-up that was refused sends its failed command until the port
    // is opened again).
    std::array<std::optional<std::string>, 85> Command;
    int16_t ScanningReadings = 0;  // readings of the scanning photometer, counted up to 6
    bool SelfSendingStarted = false;  // the instrument that sends by itself gave its first value
    // Two-channel display: the channel bytes of displays 1 and 2, and the
    // pair sent last (none yet).
    std::array<int16_t, 2> DisplayChannelBytes{2, 2};
    std::optional<std::array<int16_t, 2>> DisplayPairSent;
    // Calibrated converter: zero point, gain and the channel selected.
    float Zero = 0.0f;
    float Gain = 1.0f;
    int16_t ConverterChannel = 0;
};

// The working texts of one serial reading.
struct SerialReading {
    std::string ReplyText;
    std::string ReplyChar;
    SerialInstrumentProfile Profile;
};

struct ConverterState {
    // planeCount: entries 1..planeCount of OpenPortTable. loopsPerTick is
    // the program's calibration of BusyWait, read at each reading.
    ConverterState(serial::SerialPortLibrary& serialLibrary, const int32_t& loopsPerTick, int16_t planeCount);
    ConverterState(const ConverterState&) = delete;
    ConverterState& operator=(const ConverterState&) = delete;

    // The program's serial library: one per program run.
    serial::SerialPortLibrary& Serial;
    const int32_t& LoopsPerTick;

    // Per plane (element 0 unused): the device type whose port or
    // interface has been set up for that plane; 0 = none.
    std::vector<int16_t> OpenPortTable;

    SimulatedSignalState Signal;
    SignedBcdDisplayState SignedDisplay;
    SerialDeviceState SerialDevices;
    SerialInstrumentState SerialInstruments;
    SerialReading Reply;

    int16_t& openPort(int16_t plane) { return OpenPortTable.at(std::size_t(plane)); }
};

}  // namespace converter
