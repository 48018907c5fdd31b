// The run time a program takes its services from: the console, DOS with
// its drives, the sequential files, the printers, music and random
// numbers, and the list of routines to run when the program ends.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/console.hpp"
#include "platform/dos/dos.hpp"
#include "platform/basic/files.hpp"
#include "platform/basic/graphics.hpp"
#include "platform/basic/music.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/devices/pc.hpp"
#include "platform/devices/printers.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {

struct RuntimeConfig {
    std::string dataDir;                 // drive C: (must be given)
    std::vector<std::string> drives;     // "X=DIR", letters after C: in order
    std::vector<char> notReady;          // drives that exist but do not answer
    std::array<std::string, 3> lpt;      // LPT1..LPT3 sinks; empty: the print folder
    std::string printFolder;             // where lptN.prn go; empty: nowhere (tests)
    bool ramDisk = true;
};

class Runtime {
public:
    // Sets up the drives (C:, further drives, the RAM disk), DOS and the
    // printers. A folder that cannot be used raises std::runtime_error
    // with a clear text.
    Runtime(Pc& pc, const RuntimeConfig& cfg);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Pc& pc;
    Dos dos;
    Console console;
    RuntimeFiles files;
    Graphics graphics;
    Printers printers;
    MusicPlayer music;
    RandomNumbers random;

    // Bytes to a printer port; a printer that is not ready raises its
    // run-time error (24, 25 or 27).
    void printTo(int port, std::string_view bytes) {
        if (const int err = printers.print(port, bytes)) throw RuntimeError(err);
    }
    // LPRINT: the line printer is LPT1.
    void lprint(std::string_view bytes) { printTo(1, bytes); }
    std::string date() const { return dateText(pc.machine.clock()); }
    float timer() const { return timerSeconds(pc.machine.clock()); }
    // BSAVE and BLOAD of video memory.
    void bsave(std::string_view path, uint16_t segment, uint16_t offset, uint16_t length) {
        graphics.bsave(files, path, segment, offset, length);
    }
    void bload(std::string_view path, int segment = -1, int offset = -1) { graphics.bload(files, path, segment, offset); }

    // Routines run once, last added first, when the program ends (the
    // serial library restores the UARTs and vectors here).
    void addExitRoutine(std::function<void()> f) { exitRoutines_.push_back(std::move(f)); }
    void runExitRoutines();

private:
    std::vector<std::function<void()>> exitRoutines_;
};

}  // namespace platform
