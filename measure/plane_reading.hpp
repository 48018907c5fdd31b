// One reading of the current plane: its converter read through the
// converter routine, the plane's calibration applied, and in the large
// display a busy mark, the repetition of unstable readings and the
// converter's status on the text screen. Every measured value of the
// program comes through here.
#pragma once

#include <cstdint>

#include "measure/measure_state.hpp"

namespace measure {

// One call of the converter routine for the current plane with the
// stepping arguments given, as the single reading and the calibration
// make it: the status text emptied first, the plane's own last raw value
// handed in, the plane's device type, baud rate, port and channel written
// back afterwards. CurrentReading := factor x raw + offset of the plane
// the reading belongs to (the current plane after the call: an instrument
// that answers for all planes names it). Returns the raw value.
float ReadCurrentPlane(MeasureState& st, int16_t& request, int16_t& target, int16_t& stepFlag);

// The reading of the current plane into CurrentReading (calibrated) and
// ConverterStatusText. Column and row place the busy mark and the status
// on the text screen; request, target and stepFlag go to the converter
// routine unchanged (motor and wavelength series; all other callers pass
// 0). errorFlag := 1 when a status text was shown, else 0.
//
// In the graphs (DisplayMode 1) nothing is printed and errorFlag stays 0.
// In the large display a reading that differs from PreviousReading by
// more than RangeMaximum/50 shows " Schwankung " and is taken again; a
// tolerance of 0 or below takes every reading. A key that waits stops
// the repetition: it is left for the caller, and errorFlag := 1.
// The spare argument is not used.
void MeasurePlaneValue(MeasureState& st, int16_t& column, int16_t& row, int16_t& errorFlag, int16_t& request,
                       int16_t& target, int16_t& stepFlag, int16_t& spare);

// Closes the serial port of every plane (status ignored: a port that is
// not open, or a plane on a port-I/O device, answers with an error) and
// clears OpenPortTable, so that the next reading sets every port up
// again.
void ClosePlanePorts(MeasureState& st);

}  // namespace measure
