// Runs a program on a PC built from its command line: the window or the
// headless front end, the clock, the adapter, the key script, and the
// screen dumps at the end of the run.
#pragma once

#include <functional>
#include <string>

#include "platform/host/options.hpp"
#include "platform/host/program_identity.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"

namespace platform {

using ProgramBody = std::function<int(Runtime& rt, const ProgramOptions& options)>;

// Returns the process exit code (see exit_code and MachineHalt): the
// program's own; 0 when a scripted run ended after its script; 1 when a
// drive folder or the window cannot be set up, or a screen dump or
// screenshot cannot be written; 2 for bad options, a bad script or no
// display; 70 when an exception escaped the program; 128+N when signal N
// ended the run. However the run ends, the run time's exit routines run,
// files still being written are thrown away and the RAM disk is removed.
int runProgram(int argc, const char* const* argv, const ProgramIdentity& program, const ProgramBody& body,
               const ExtraOptions& extraOptions = {});

// Writes the text screen as UTF-8 (one line a row), or a PNG of the
// screen; false on failure, with the reason in error when given.
bool writeScreenDump(Pc& pc, const std::string& path, std::string* error = nullptr);
bool writeScreenshot(Pc& pc, const std::string& path, std::string* error = nullptr);

}  // namespace platform
