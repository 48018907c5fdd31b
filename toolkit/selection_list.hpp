// The selection list ("Aussuch - System"): a framed box with a title, a
// window of lines onto a longer list, a scroll bar on the right border,
// key hints, keyboard and mouse control and a check mark at the chosen
// line; the value-table editor's form of it with the data-pair lines and
// their column header; and its F1 page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// The list. row, col: the title's position (the frame starts one row
// above and two columns left of it); width: the frame's width; rows: the
// height of the line area; shown: the lines shown at a time (at most rows
// and count); count: the items; columnLines 1: two vertical lines around
// a centred item column itemWidth wide. selection: in the item
// highlighted first, out the item chosen (count for Esc). items: the
// texts 1..count (element 0 unused); while Selection.DataListMode is 1
// line i is FormatDataPairLine(i) instead. header: in 0 none or the kind
// of DrawDataListHeader to draw; out, after a choice by Enter or click,
// the screen row of the chosen line. shadow: as for DrawFrame. save 1:
// the screen under the box is saved and put back at the end.
void SelectFromList(ToolkitState& tk, int16_t row, int16_t col, int16_t width, int16_t rows, int16_t shown,
                    int16_t count, int16_t columnLines, int16_t itemWidth, const std::string& title,
                    int16_t& selection, int16_t colour, std::vector<std::string>& items, int16_t& header,
                    int16_t shadow, int16_t save);

// Line n of the value-table list for the current plane: number, x and y
// in 33 characters, or the "Zurück" line after the last pair.
void FormatDataPairLine(ToolkitState& tk, int16_t n, std::string& line);

// The column header of the value-table list at the list's column and row;
// kind 1 one y column, 2 two (plane 1 and plane 2); other kinds nothing.
void DrawDataListHeader(ToolkitState& tk, int16_t col, int16_t row, int16_t kind);

// The list's help page; waits for a key.
void ShowSelectionListHelp(ToolkitState& tk);

}  // namespace toolkit
