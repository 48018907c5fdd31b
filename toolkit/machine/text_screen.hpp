// Direct-video text output: characters and attributes written straight
// into the text screen's video memory, box frames, blanked and recoloured
// rectangles, saved and restored rectangles, the video state and the
// detection of the display adapter.
//
// Rows and columns are 1-based. An argument documented as a byte is read
// as its low byte only. Attribute FFh means "keep the attribute" for
// PrintAtRowCol, DrawBoxFrame and ClearRect: only characters are written.
//
// FastPrint and CopyScreenBlock address page 0 with 160-byte rows and
// choose B000h or B800h from the equipment word at each call. The
// rectangle routines SetRectAttribute, SaveRect and RestoreRect address
// the active display page; all others page 0 of lib.Video.VideoSegment,
// with rows of 2 x the BIOS column count. No routine ever touches memory
// outside the 32 KiB from its video segment's start: whatever piece of a
// text or rectangle falls outside is left out.
//
// Screen buffers (CopyScreenBlock, SaveRect, RestoreRect) hold the cells
// as words, row after row, with no gaps; the caller sizes them.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

// Adapter codes of DetectAdapter (the others: 6, 8, 9, 10, 11 for the
// rarer combinations of display code, CRT controller and EGA switches).
inline constexpr int16_t kAdapterMda = 1;
inline constexpr int16_t kAdapterHercules = 2;
inline constexpr int16_t kAdapterCga = 3;
inline constexpr int16_t kAdapterEgaMono = 4;
inline constexpr int16_t kAdapterEgaColour = 5;
inline constexpr int16_t kAdapterVgaColour = 7;

// Writes the text with the attribute (byte) at (row, column) on page 0;
// interrupts off for the whole text, and on a colour setting of the
// equipment word every character waits for a horizontal retrace.
void FastPrint(LowLevelLibrary& lib, int16_t column, int16_t row, const std::string& text, int16_t attribute);

// Writes the text at (row, column) on page 0; a text longer than the rest
// of the row goes on at the start of the next. Attribute (byte) FFh keeps
// the attributes.
void PrintAtRowCol(LowLevelLibrary& lib, const std::string& text, int16_t row, int16_t column, int16_t attribute);

// Frame on the four edges of the rectangle, interior untouched. Style
// (byte): 1 single, 2 double, 3 double horizontal and single vertical,
// 4 single horizontal and double vertical, any other value that
// character everywhere. Sets lib.Video.FrameCharacters.
void DrawBoxFrame(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                  int16_t attribute);

// Blanks every cell of the rectangle. top, bottom, right, attribute: bytes.
void ClearRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute);

// Rewrites the attribute byte of every cell of the rectangle on the
// visible page. top, bottom, right, attribute: bytes.
void SetRectAttribute(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      int16_t attribute);

// Copies the rectangle of the visible page into the buffer at
// bufferSegment:bufferOffset, and back. bottom, right: bytes.
void SaveRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t bufferSegment,
              uint16_t bufferOffset);
void RestoreRect(LowLevelLibrary& lib, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 uint16_t bufferSegment, uint16_t bufferOffset);

// Copies width x height cells from (row, column) of page 0 into the
// buffer (direction, a byte, 0) or from the buffer to the screen (any
// other direction). No retrace waits; interrupts off during the copy.
void CopyScreenBlock(LowLevelLibrary& lib, int16_t column, int16_t row, int16_t width, int16_t height,
                     uint16_t bufferSegment, uint16_t bufferOffset, int16_t direction);

// Video mode, active page, page size in bytes, rows and columns. Rows are
// 25 on a monochrome CRT controller or without an EGA BIOS, else the BIOS
// row count.
void GetVideoInfo(LowLevelLibrary& lib, int16_t& mode, int16_t& page, int16_t& pageSize, int16_t& rows,
                  int16_t& columns);

// Fills lib.Video on the first call and returns the adapter code; later
// calls return the code without touching the hardware.
int16_t DetectAdapter(LowLevelLibrary& lib);

// ---- the library's own video accesses -------------------------------------
// For the field editor and the routines above. Offsets are bytes from
// lib.Video.VideoSegment:0 (page offset included); each access waits for
// a horizontal retrace when lib.Video.SnowWaitPort is non-zero. An access
// outside the 32 KiB window reads 0 and writes nothing. They expect the
// adapter to be detected already.

uint8_t VideoReadByte(LowLevelLibrary& lib, int32_t offset);
uint16_t VideoReadWord(LowLevelLibrary& lib, int32_t offset);
void VideoWriteByte(LowLevelLibrary& lib, int32_t offset, uint8_t value);
void VideoWriteWord(LowLevelLibrary& lib, int32_t offset, uint16_t value);
// count words with one value from offset on; none when count <= 0.
void VideoFillWords(LowLevelLibrary& lib, int32_t offset, uint16_t value, int count);
// count words between video memory and a buffer; none when count <= 0.
void VideoCopyWordsOut(LowLevelLibrary& lib, int32_t offset, uint16_t bufferSegment, uint16_t bufferOffset,
                       int count);
void VideoCopyWordsIn(LowLevelLibrary& lib, uint16_t bufferSegment, uint16_t bufferOffset, int32_t offset,
                      int count);

}  // namespace toolkit::machine
