// Screenshots: a frame as a PNG file (8-bit RGB).
#pragma once

#include <string>

#include "platform/host/render.hpp"

namespace platform {

// Writes the frame beside path (path + ".tmp") and renames it into place,
// so a failed write never leaves a half-written file at path. On failure
// returns false and, when error is given, says why there.
bool writePng(const std::string& path, const Frame& frame, std::string* error = nullptr);

}  // namespace platform
