// Linear addresses of the BIOS data area fields (segment 0040h).
#pragma once

#include <cstdint>

namespace platform::bda {

inline constexpr uint32_t kComBase = 0x400;        // 4 words: COM1..COM4
inline constexpr uint32_t kLptBase = 0x408;        // 3 words: LPT1..LPT3 (0040:000E is not a port)
inline constexpr uint32_t kColourMarker = 0x40E;   // word the programs use as a colour marker
inline constexpr uint32_t kEquipment = 0x410;
inline constexpr uint32_t kMemorySizeKb = 0x413;
inline constexpr uint32_t kShiftFlags = 0x417;
inline constexpr uint32_t kShiftFlags2 = 0x418;
inline constexpr uint32_t kKeyHead = 0x41A;
inline constexpr uint32_t kKeyTail = 0x41C;
inline constexpr uint32_t kKeyRing = 0x41E;        // 16 words, offsets 001Eh..003Dh
inline constexpr uint16_t kRingStart = 0x001E;
inline constexpr uint16_t kRingEnd = 0x003E;
inline constexpr uint32_t kVideoMode = 0x449;
inline constexpr uint32_t kColumns = 0x44A;
inline constexpr uint32_t kPageSize = 0x44C;
inline constexpr uint32_t kPageStart = 0x44E;
inline constexpr uint32_t kCursorPos = 0x450;      // 8 words: column, row per page
inline constexpr uint32_t kCursorShape = 0x460;    // end line, start line
inline constexpr uint32_t kActivePage = 0x462;
inline constexpr uint32_t kCrtcBase = 0x463;
inline constexpr uint32_t kModeControl = 0x465;
inline constexpr uint32_t kTicks = 0x46C;
inline constexpr uint32_t kMidnight = 0x470;
inline constexpr uint32_t kLptTimeout = 0x478;
inline constexpr uint32_t kComTimeout = 0x47C;
inline constexpr uint32_t kKeyBufStart = 0x480;
inline constexpr uint32_t kKeyBufEnd = 0x482;
inline constexpr uint32_t kRowsMinusOne = 0x484;
inline constexpr uint32_t kCharHeight = 0x485;
inline constexpr uint32_t kEgaMisc = 0x487;
inline constexpr uint32_t kEgaSwitches = 0x488;

inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace platform::bda
