// "Individuelle graphische Ausgabe": an axis window of the current
// plane's own (x and y from minimum to maximum in ten divisions each,
// axis texts, title, date), edited in a form and drawn as the wide
// single-plane frame on the current graph page; and the zoom ("Lupe"),
// a rubber rectangle dragged over the page with the mouse, that gives
// such a window.
//
// The form's window starts from the range of the plane's pairs; once a
// window was defined (the form closed with "j" or Esc) and a mouse is
// present, the user may take it from the zoom instead. While the window
// is in force SpecialAxesActive is 1.
#pragma once

#include <cstdint>

#include "measure/measure_state.hpp"

namespace measure {

// mode in: 1 draws the frame, shows it until a key and returns to the
// text screen; 2 leaves the frame on the graphics screen for the points.
// mode out: 9 when the user left the form with Esc (nothing drawn).
// Without pairs on the current plane only the no-data message is shown.
void EditSpecialAxes(MeasureState& st, int16_t& mode);

// The zoom over the current graph page: the left button drags the
// top-left corner, the right button the bottom-right one, the arrow keys
// widen the rectangle by 5 pixels, Enter takes it. The rectangle stays
// right of the frame's left edge, below pixel row 4, above the text
// area's bottom and left of the right clamp. The results are the
// rectangle's edges in the current plane's data units; an edge pair that
// gives one value has its maximum raised by 1. Sets the wide frame's
// geometry (left 110, bottom 170) on plane 1 and on the current plane.
void SelectZoomRectangle(MeasureState& st, float& yMinimum, float& yMaximum, float& xMinimum, float& xMaximum);

}  // namespace measure
