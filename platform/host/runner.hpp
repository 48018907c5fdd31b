// Runs a program on a PC built from its command line: the window or the
// headless front end, the clock, the adapter, the key script, and the
// screen dumps at the end of the run.
#pragma once

#include <functional>
#include <string>

#include "platform/host/options.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"

namespace platform {

using ProgramBody = std::function<int(Runtime& rt, const ProgramOptions& options)>;

// Returns the process exit code: the program's own, 0 when a scripted
// run ended after its script, 2 for bad options or a bad script.
int runProgram(int argc, const char* const* argv, const std::string& name, const ProgramBody& body,
               const std::function<void(CLI::App&)>& extraOptions = {});

// Writes the text screen as UTF-8 (one line a row); false on failure.
bool writeScreenDump(Pc& pc, const std::string& path);
bool writeScreenshot(Pc& pc, const std::string& path);

}  // namespace platform
