// "Halbautomatische Eichung": a new calibration factor and offset for the
// current plane from two live readings and the two true values the user
// types, stored in the plane and in the channel record applied to it
// last, and written to the settings file on request.
#pragma once

#include <cstdint>
#include <string>

#include "measure/measure_state.hpp"

namespace measure {

// The two-point fit: factor = (t2 - t1) / (r2 - r1), offset = t2 -
// factor x r2, in single precision.
struct CalibrationFit {
    float Factor = 0.0f;
    float Offset = 0.0f;
};
CalibrationFit FitTwoPoints(float raw1, float raw2, float true1, float true2);

// Why two points give no fit, checked in this order: equal raw readings,
// equal true values, then differences below 1E-10. Empty when they fit.
std::string TwoPointFault(float raw1, float raw2, float true1, float true2);

// The calibration of the current plane. Every way out repaints rows
// 2..24 and closes every plane's serial port; only Esc at the first
// question offers to save the settings file.
void CalibrateTwoPoint(MeasureState& st);

}  // namespace measure
