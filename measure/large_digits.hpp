// The large display: block digits of half-block characters, seven text
// rows high, in two sizes (the big set for the x value in the top box,
// the medium set for the readings of the four plane cells), the unit
// letters beside each cell's number and the screen that holds them.
//
// Rows and columns are the screen's, 1-based. A plane cell has its origin
// at row 10 (planes 1, 2) or 18 (planes 3, 4) and column 0 (planes 1, 3)
// or 40 (planes 2, 4); its places are counted from that column.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "measure/measure_state.hpp"

namespace measure {

// Glyph codes: 0 blank, 1..10 the digits 0..9, 11 minus, 12 erases the
// minus, 13 the letter E (big set only).
inline constexpr int16_t kGlyphBlank = 0;
inline constexpr int16_t kGlyphMinus = 11;
inline constexpr int16_t kGlyphMinusEraser = 12;
inline constexpr int16_t kGlyphLetterE = 13;

// One glyph: its seven rows (CP437) drawn at row + k; an empty row is not
// drawn. Shift moves the whole glyph left or right of the given column.
struct Glyph {
    std::array<std::string_view, 7> Rows;
    int16_t Shift = 0;
};

// Codes 0..13, 8 columns wide.
extern const std::array<Glyph, 14> kBigGlyphs;
// Codes 0..12, 5 columns wide.
extern const std::array<Glyph, 13> kMediumGlyphs;

// Glyph code outside the set: nothing is drawn.
void DrawBigGlyph(MeasureState& st, int16_t code, int16_t row, int16_t column);
void DrawMediumGlyph(MeasureState& st, int16_t code, int16_t row, int16_t column);

// Clears the screen in the open menu's colour on black and draws the
// frame, each plane's unit letters and decimal point (none for quantity
// 9), and, unless mode is 1 (the live display), the x unit of the series
// presets. 0 is the recording's mode.
void DrawLargeDisplayScreen(MeasureState& st, int16_t mode);

// CurrentReading of the current plane, in medium glyphs, in the cell at
// (row, column). The spare argument is not used.
void DrawLargeNumber(MeasureState& st, int16_t row, int16_t column, int16_t spare);

}  // namespace measure
