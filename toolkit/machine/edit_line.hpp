// The one-line field editor: a text field edited in place in video
// memory, with cursor keys, insert and overwrite, delete, clear and
// restore keys, an optional numbers-only filter and upper-case
// conversion; a mouse click may end the edit.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

// Exit codes of EditLine besides the typed characters (1..255) and minus
// the scan code of an extended key.
inline constexpr int16_t kEditExitBackspace = 8;
inline constexpr int16_t kEditExitLeft = -75;
inline constexpr int16_t kEditExitRight = -77;
inline constexpr int16_t kEditExitLeftClick = 1000;
inline constexpr int16_t kEditExitRightClick = 1001;
inline constexpr int16_t kEditExitMiddleClick = 1002;

// Edits text in place: the field is text.size() cells from (row, column)
// (1-based) on the active display page, shown in editAttribute while
// editing and repainted in normalAttribute on exit. The text keeps its
// size; length := position of the last non-blank character (0 when
// blank); exitCode := what ended the edit:
//   8                Backspace in the first position
//   1..31            that control character (Enter 13, Esc 27, Tab 9, ...)
//   32..255          that character typed into the last position (stored)
//   -75, -77         Left in the first position, Right in the last
//   -scan code       any other extended key (-72 Up, -59 F1, ...)
//   1000             left button outside the field
//   1001, 1002       right, middle button anywhere
// After a mouse exit row and column hold the clicked cell (1-based).
// cursorColumn: the wanted cursor column on entry (absolute, clamped to
// the field), the cursor column on exit.
//
// numbersOnly, upperCase (bytes): non-zero is on. With numbers only just
// the digits, "-", "+", ".", "E" and "e" are taken; with upper case the
// letters a-z are shown and stored as capitals (the code of a character
// that ends the edit is the stored one). Insert mode starts on when the
// entry cursor is 4 or more scan lines high; Ins toggles it. Attributes,
// row and column are read as bytes.
//
// An empty text returns at once and leaves every output as it was. Cells
// that fall outside the page's rows are not shown (they are still edited
// and copied back). The entry cursor shape is restored on exit; the mouse
// pointer is hidden while the field is written and shown while the
// editor waits.
void EditLine(LowLevelLibrary& lib, std::string& text, int16_t& length, int16_t& exitCode, int16_t numbersOnly,
              int16_t upperCase, int16_t normalAttribute, int16_t editAttribute, int16_t& row, int16_t& column,
              int16_t& cursorColumn);

}  // namespace toolkit::machine
