// "Beschriften der Graphik": free text written onto the current graph
// page with a cursor one character cell in size. Letters go onto the page
// by exclusive-or, so the same letter typed again at the same place takes
// it away and leaves the graph as it was; Backspace clears the cell
// under the cursor, graph included.
#pragma once

#include <cstdint>
#include <string>

#include "measure/measure_state.hpp"
#include "platform/basic/graphics.hpp"

namespace measure {

// The labelling command (mode 14): a help window, then the current page
// with the cursor one cell right of pixel (104, 112) and "Hilfe= F1" in a
// box at the bottom left, until Esc. A letter written at or past
// TextAreaWidth moves the cursor to x 1 one cell lower, at most down to
// TextAreaHeight. At the end the key hint goes, the page is stored and
// the text screen comes back.
void LabelGraphPage(MeasureState& st);

// Moves the cursor at pixel (x, y) by keys and left clicks until a key
// that writes something comes, and returns it in key: a printable
// character, " " for Backspace (backspace then 1, x one cell to the left)
// or Esc (at once, the position as it was). The arrows move by a cell,
// Ctrl with the arrows or PgUp/PgDn by a pixel, Alt+H and Alt+T by half a
// cell up and down; a left click takes the cursor to the clicked pixel;
// F1 shows the key help until a key. Other keys are dropped. The cursor
// blinks until the first key the state's program has given here, and is
// shown steadily after that. Leaving lowX..highX x lowY..highY sets the
// position to the bound with the error buzz. The cursor image is put at
// (x, y) by exclusive-or; on return it is off the page.
void MoveTextCursor(MeasureState& st, int16_t lowX, int16_t highX, int16_t lowY, int16_t highY, int16_t& x, int16_t& y,
                    std::string& key, int16_t& backspace, int16_t mode, const platform::Graphics::Image& cursorImage);

}  // namespace measure
