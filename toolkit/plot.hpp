// The plot primitives shared by the graph commands and the recording:
// one data point with the plane's marker, clamping a pixel position into
// the drawable area, a solid or dashed line between the two shared end
// points, a line between two logical points and a filled bar (shared
// with the recording and the pH graphs), the graphics cursor, text at any
// pixel position, the question for the x-axis maximum, and all points of
// the current plane onto the current graph page.
//
// The program draws in a logical space of 640 x 200 units; a logical
// point (x, y) lies at the pixel (CINT(x * ScaleX), CINT(y * ScaleY)).
// A data pair (X, Y) of the current plane lies at the logical point
//   x = (X - XMinimum) * DivisionWidth / XDivision + FrameLeft
//   y = FrameBottom - (Y - YMinimum) / YDivision * DivisionHeight.
// Pixel positions beyond the 16-bit range are held at its ends, so a far
// point is clamped to the border instead of overflowing.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/plot_records.hpp"
#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// One point at the logical (x, y) in the current plane's marker (1 dot,
// 2 cross, 3 circle, 4 triangle; any other value a dot). erase = 1 draws
// it in the background colour; clip = 1 clamps it into the graph area.
void PlotPointMarker(ToolkitState& tk, PlotRecords& plot, float x, float y, int16_t erase, int16_t clip);

// px below 2 becomes 2, py below 2 becomes 2, px above RightClamp becomes
// RightClamp, py above BottomClamp becomes BottomClamp; each correction
// sounds the error buzz. clipped is always set to 0.
void ClipToGraphArea(ToolkitState& tk, PlotRecords& plot, int16_t& px, int16_t& py, int16_t& clipped);

// The line (LineX1, LineY1)-(LineX2, LineY2) in the foreground; the end
// points stay logical. clip = 1 clamps both ends; dashed = 1 draws with
// the style mask CCCCh.
void DrawScaledLine(ToolkitState& tk, PlotRecords& plot, int16_t clip, int16_t dashed);

// LineX1 and LineY1 are scaled to pixels in place, and the pixel there is
// set, which leaves the graphics cursor at that point.
void MoveGraphicsCursor(ToolkitState& tk, PlotRecords& plot);

// The text with its first cell's top-left corner at the pixel of the
// logical (x, y), not bound to the character grid. Each character is
// printed in the text cell at row 1, column 1, copied from there and put
// at its place; the cell at row 1, column 1 is blank afterwards. A
// character whose cell would reach past the screen is left out.
void DrawGraphicsText(ToolkitState& tk, PlotRecords& plot, int16_t x, int16_t y, const std::string& text);

// Asks for the right end of the current plane's x axis until it lies
// above the x minimum (PlaneTexts 7). key: char(13) when a maximum was
// taken (XAxisMaximum, PlaneTexts 8 and PageAxisMaximum of both pages),
// char(27) when the user cancelled (nothing changed).
void AskAxisMaximum(ToolkitState& tk, std::string& key);

// All pairs of the current plane onto the current graph page. mode 1:
// the command "Punkte Zeichnen" (the axis question, the page from the
// store, a key at the end and the text screen back); 2: the page is
// already on screen; 4: inside a frame command (no wait at the end);
// 5: the points only. With special axes in force the axis question is
// not asked and pairs outside XMinimum..XMaximum are skipped. Esc during
// the plotting ends it early.
void PlotCurrentPlaneData(ToolkitState& tk, PlotRecords& plot, int16_t mode);

// The line between the logical points (x1, y1) and (x2, y2), solid, in
// the drawing colour. Each end is scaled to its pixel (held at the 16-bit
// range first); clamp non-zero holds x1, y1, x2, y2 in that order inside
// the graph area with the error buzz for each correction. suppress 1
// stops after the clamping: nothing is drawn, the buzzes still sound. An
// end that is not a finite number has no place: nothing is drawn and
// nothing sounds. The arguments are not changed.
void DrawClippedLine(ToolkitState& tk, PlotRecords& plot, float& x1, float& y1, float& x2, float& y2,
                     int16_t& suppress, int16_t& clamp);

// A filled rectangle in the drawing colour with the corners (LineX1,
// LineY1) and (LineX2, LineY2), given in logical units; they are left in
// LinePoints as pixels.
void FillBar(ToolkitState& tk, PlotRecords& plot);

// Kept in the library, called by no program.

// The whole text screen as a large display of the current plane's unit
// (UnitText): a double frame with separators on rows 11 and 21, the unit
// in block letters in the middle band and a scale line in the bottom
// band, numbered with the plane's measuring range when it has one. A
// unit not among the program's units gets no letters.
void DrawLargeUnitDisplay(ToolkitState& tk);

// INT(|a|).
float AbsIntegerPart(float a);
// |a| - INT(|a|) + 1 + 2^-20, the fraction of |a| lifted just above 1.
float AbsFractionPlusOne(float a);

}  // namespace toolkit
