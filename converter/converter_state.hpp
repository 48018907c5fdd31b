// The kept state of the converter routine: what the readings keep from one
// call to the next for the whole program run, the per-plane table of the
// ports the routine has set up, and the program's serial library.
// "Neustart" builds a fresh one; the serial library outlives it.
#pragma once

#include <array>
#include <cstdint>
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
    int16_t CallCounter = 0;
    int16_t StartFlag = 0;
    bool TablesBuilt = false;     // the nibble and unit tables
    std::vector<int16_t> NibbleTable;
    std::vector<std::string> UnitTable;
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
    SerialReading Reply;

    int16_t& openPort(int16_t plane) { return OpenPortTable.at(std::size_t(plane)); }
};

}  // namespace converter
