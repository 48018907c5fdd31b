// Keyboard, mouse, timing and tone services of the machine-level
// library: the Alt state and the BIOS key ring (count, flush, fill), the
// mouse driver at INT 33h (silent while no driver answered the reset),
// timer ticks, short calibrated waits and the PC speaker.
//
// Truth values are -1 (true) and 0 (false). Every mouse routine except
// ResetMouse does nothing, and hands back zeros, while lib.MousePresent
// is 0.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

// ---- keyboard -------------------------------------------------------------

// -1 while an Alt key is held (bit 3 of the shift flags at 0040:0017).
int16_t IsAltKeyDown(LowLevelLibrary& lib);

// Drops every waiting key: head and tail := 001Eh, interrupts disabled.
void FlushKeyboard(LowLevelLibrary& lib);

// Number of key words waiting in the BIOS ring.
int16_t CountKeysWaiting(LowLevelLibrary& lib);

// Replaces the ring's contents by the keys of the text: a character other
// than 0 is that key (scan code 0); a 0 takes the next character as the
// scan code of an extended key (character 0). At most 15 keys are taken
// (the ring keeps one word free); a 0 at the very end is ignored. An
// empty text leaves the ring alone.
void StuffKeyboard(LowLevelLibrary& lib, const std::string& keys);

// ---- mouse ----------------------------------------------------------------

// Resets the driver (INT 33h service 0) when the vector's segment word at
// 0000:00CE is non-zero. status := the driver's AX (-1: driver and mouse),
// 0 with no vector; lib.MousePresent := its low byte.
void ResetMouse(LowLevelLibrary& lib, int16_t& status);

void ShowMouse(LowLevelLibrary& lib);
void HideMouse(LowLevelLibrary& lib);

// Position in driver coordinates; buttons: bit 0 left, 1 right, 2 middle.
void GetMouseState(LowLevelLibrary& lib, int16_t& x, int16_t& y, int16_t& buttons);

// Presses of one button (1 left, 2 right) since the last call: the
// current button status, the count and the position of the last press.
void GetMousePressInfo(LowLevelLibrary& lib, int16_t button, int16_t& status, int16_t& count, int16_t& x,
                       int16_t& y);

void MoveMouseTo(LowLevelLibrary& lib, int16_t x, int16_t y);

// Keeps the pointer inside a rectangle of text cells (1-based). A text
// column is 8 driver units wide in 80-column modes, else 16; a row is 8
// units high, but 7 on an EGA-class colour card showing more than 43 rows
// under a DOS whose major version is 10 or more (OS/2's DOS box; under
// DOS 5 the unit is always 8).
void SetMouseTextRange(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right);

// Software text pointer. foreground: -1 keep the cell's, -2 invert it,
// else that colour; background: -1 keep (blink bit included), -2 invert,
// else that colour (low three bits). The character under the pointer
// stays.
void SetMouseTextCursor(LowLevelLibrary& lib, int16_t foreground, int16_t background);

// ---- timing and tones -----------------------------------------------------

// The calibration count of BusyWait: loop passes in one timer tick.
// Counting passes of an empty loop means nothing on this machine (the
// count would overflow BusyWait's 16-bit quotient and a wait would spin
// the host), so the count is a fixed nominal one: 44 units of 1000
// passes, one unit being 1/44 of a tick. Returns at once.
inline constexpr int32_t kNominalLoopsPerTick = 44 * 1000;
int32_t MeasureCpuSpeed(LowLevelLibrary& lib);

// Waits for n changes of the tick counter's low byte: between n - 1 and
// n ticks. n <= 0 returns at once.
void WaitTicks(LowLevelLibrary& lib, int16_t n);

// Waits n units of 1/44 tick (about 1.25 ms each) of machine time,
// sleeping rather than spinning. The unit is the same whatever the
// calibration count says, since a unit was always c/44 loop passes of a
// loop that ran c passes a tick. n <= 0 returns at once.
void BusyWait(LowLevelLibrary& lib, int16_t n, int32_t loopsPerTick);

// The 32-bit BIOS tick counter at 0040:006C.
int32_t GetTickCount(LowLevelLibrary& lib);

// Sounds the speaker at the frequency (Hz) for the duration in ticks
// (WaitTicks). Below 37 Hz: no sound, no wait, no port touched.
void PlayTone(LowLevelLibrary& lib, int16_t frequency, int16_t durationTicks);

}  // namespace toolkit::machine
