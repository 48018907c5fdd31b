// State of the machine-level routines: the video state of the text
// screen routines, the mouse flag, the DOS error layer. One record for
// the whole program; every routine takes it first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/machine.hpp"

namespace toolkit::machine {

struct VideoState {
    uint16_t VideoSegment = 0;  // 0 until DetectAdapter has run
    uint16_t AdapterCode = 0;   // 0 until detected
    uint16_t SnowWaitPort = 0;  // 3DAh on a CGA, else 0
    // horizontal, vertical, top-left, top-right, bottom-left, bottom-right
    std::array<uint8_t, 6> FrameCharacters{};
};

// The critical-error layer of the DOS routines. While a layer routine
// runs, vector 24h points at the layer's handler, which records the error
// number and sets CriticalErrorFlag instead of asking the user.
struct DosLayerState {
    platform::FarPtr SavedCriticalVector{};  // vector 24h as the layer found it
    // A layer routine is running: a critical error abandons it at its
    // failure exit. Without one, the DOS call returns with carry set.
    bool Continuation = false;
    uint8_t DosMajorVersion = 0;
    bool CriticalErrorFlag = false;
    // The layer's handler, registered on the machine at the first layer
    // entry. It refers to the library that owns this state and is
    // unregistered with it, so a library built anew ("Neustart") leaves no
    // handler behind that refers to the old one.
    platform::HandlerToken Handler;
};

struct LowLevelLibrary {
    explicit LowLevelLibrary(platform::Machine& pc) : Pc(pc) {}
    // The layer's handler refers to this record: it stays where it is.
    LowLevelLibrary(const LowLevelLibrary&) = delete;
    LowLevelLibrary& operator=(const LowLevelLibrary&) = delete;
    platform::Machine& Pc;
    VideoState Video;
    uint8_t MousePresent = 0;     // FFh after a successful ResetMouse
    int16_t DosErrorNumber = 0;
    DosLayerState DosLayer;
    // The library's one result buffer of IntToBinaryText and FormatUsingMask.
    std::string SharedText;
};

}  // namespace toolkit::machine
