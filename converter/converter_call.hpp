// One reading of a measuring device: the eleven arguments of
// ReadConverter, and what a device branch works with.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {
struct ToolkitState;
}

namespace converter {

struct ConverterState;

// The arguments of ReadConverter, all by reference: a branch may write
// each of them (most write only the value and the status text).
struct ReadingArguments {
    int16_t& Spare;
    int16_t& Channel;
    float& Value;
    std::string& StatusText;  // empty = good reading; never emptied here
    float& Range;             // written by the range-switch cards only
    int16_t& Port;            // I/O base, or serial port 1..4
    int16_t& BaudRate;
    int16_t& DeviceType;
    int16_t& Request;
    int16_t& TargetValue;
    int16_t& StepFlag;
};

// What a branch of the converter routine gets: the kept state, the
// toolkit (machine, run time, timing routines, the current plane), the
// caller's arguments and the working port (the port argument, or the
// fixed base address a branch puts there).
struct ConverterCall {
    ConverterState& State;
    toolkit::ToolkitState& Tk;
    ReadingArguments& Args;
    int16_t WorkPort = 0;
};

}  // namespace converter
