// Screen modes, the text-screen copy and the graph-page store.
//
// The programs work in the 80 x 25 text screen and switch to the
// adapter's graphics mode to draw: CGA 640 x 200 (run-time mode 2),
// Hercules 720 x 348 (mode 3), EGA 640 x 350 in 16 colours with 43 text
// rows (mode 9). While a graph is shown the text screen waits in
// SavedTextScreen. The graph pages 1 and 2 live between commands in the
// page store: in machine memory on CGA and Hercules, as pictures
// "bild1"/"bild2" on the RAM disk on EGA. The same picture format serves
// the user's picture files.
//
// The adapter is the one DeviceSettings.AdapterType names: 1 CGA,
// 2 Hercules, any other value EGA.
//
// GraphPageImage: one memory-image file per picture (on EGA one per bit
// plane), FDh, then the words segment, offset 0 and length L (little
// endian), then L bytes of video memory from segment:0:
//   CGA       name.pic                          B800h  16384
//   Hercules  name.pih                          B000h  32768
//   EGA       name.pie .GRN .RED .INT (planes   A000h  28000 each
//             0, 1, 2, 3)
//
// Failures: a picture that is missing, damaged or not of this format
// ends the command with the run time's error (platform::RuntimeError:
// 53 no file, 54 no picture of this adapter, and the drive errors); a
// picture is checked whole (on EGA all four files) before any byte of
// it reaches the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// Where the text-screen copy and the page images lie in machine memory.
inline constexpr uint16_t kSavedTextScreenSegment = 0x5800;  // 2000 words: text page 0
inline constexpr uint16_t kSavedTextScreenWords = 2000;
inline constexpr uint16_t kPageImage1Segment = 0x7000;  // up to 16240 words (Hercules)
inline constexpr uint16_t kPageImage2Segment = 0x8000;

// Words of a page in the page store: CGA both banks whole (8192 words,
// so the last scan lines survive a page change), Hercules 203 rows of 80
// words, EGA none (the pages are files).
inline constexpr uint16_t kCgaPageWords = 8192;
inline constexpr uint16_t kHerculesPageWords = 203 * 80;

// The picture format of an adapter.
struct GraphPageImage {
    uint16_t Segment = 0;
    uint16_t Length = 0;  // bytes of each file
    int Files = 1;
    std::array<const char*, 4> Extensions{};  // ".pic"; ".pih"; ".pie" ".GRN" ".RED" ".INT"
};
GraphPageImage GraphPageImageFor(int16_t adapterType);

// Places PageImage1 and PageImage2 for the adapter and fills them with
// zero (empty pages); on EGA they get no words. The start-up calls it
// once the adapter is known; the page store also does it for itself when
// it finds a page image too small for the adapter.
void DimensionGraphPages(ToolkitState& tk);

// The adapter's graphics mode; on EGA with 43 text rows, the current
// plane's EgaForeground on EgaBackground and a cleared screen. A program
// whose profile has its own EnterGraphicsMode gets that one instead.
void EnterGraphicsMode(ToolkitState& tk);

// Columns 1..80 of rows 1..25 of text page 0 into SavedTextScreen, and
// back: RestoreTextScreen returns to text mode 0 on page 0, sets 25 rows
// (unless the profile says not to) and puts the words back.
void SaveTextScreen(ToolkitState& tk);
void RestoreTextScreen(ToolkitState& tk);

// mode 1: the screen becomes the current graph page of the store; mode 2:
// it is saved as the user picture CurrentDrive:name. For a user picture
// the drive given must have room (17 000 bytes for CGA, 33 000 for
// Hercules, 256 000 for EGA); else mode becomes 3 and nothing is written.
// The page store on EGA writes drive:bild1 or drive:bild2. Any other mode
// does nothing.
void SaveScreenImage(ToolkitState& tk, int16_t& mode, const std::string& drive, const std::string& name);

// mode 1: the current graph page from the store onto the screen; mode 2:
// the user picture CurrentDrive:name. Switches to the graphics mode first.
// Any other mode does nothing.
void LoadScreenImage(ToolkitState& tk, int16_t mode, const std::string& drive, const std::string& name);

// Both pages become empty pages with their label " S.: 1" / " S.: 2" at
// row 1, column 74; the text screen is kept; CurrentGraphPage is 1 after.
void StoreBothGraphPages(ToolkitState& tk);

// ScratchText at row PrintRow, column PrintColumn, without a line end.
void ShowPageLabel(ToolkitState& tk);

}  // namespace toolkit
