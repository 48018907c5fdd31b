// The text screen as text: what a scripted run leaves behind to compare.
#pragma once

#include <string>

#include "platform/devices/pc.hpp"

namespace platform {

// The visible text page as UTF-8: every row with all its columns
// (trailing blanks kept), each followed by '\n'. Empty in a graphics mode.
std::string textScreenDump(const Pc& pc);

}  // namespace platform
