// Where the toolkit keeps the buffers that machine-level routines address
// by segment and offset (screen rectangles, saved pages): conventional
// memory above the programs' own data, below video memory.
#pragma once

#include <cstdint>

namespace toolkit::memory {

inline constexpr uint16_t kWindowStackSegment = 0x5000;  // 4001 words
inline constexpr uint16_t kMenuSaveSegment = 0x5400;     // the screen under a pull-down: 20 x 80 + 320 words
inline constexpr uint16_t kMenuBarSegment = 0x5600;      // the saved menu-bar row (80 words)
inline constexpr uint16_t kListSaveSegment = 0x5700;     // scratch of the selection list
inline constexpr uint16_t kDosBufferSegment = 0x6000;    // the DOS routines' path, folder and search buffers

}  // namespace toolkit::memory
