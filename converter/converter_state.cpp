/*
 * Binds the state to a borrowed serial library and loop count, and fills the port table with
 * planeCount + 1 zeros.
 */
#include "converter/converter_state.hpp"

namespace converter {

ConverterState::ConverterState(serial::SerialPortLibrary& serialLibrary, const int32_t& loopsPerTick,
                               int16_t planeCount)
    : Serial(serialLibrary), LoopsPerTick(loopsPerTick), OpenPortTable(std::size_t(planeCount) + 1, 0) {}

}  // namespace converter
