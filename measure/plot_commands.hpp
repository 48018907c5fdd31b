// Two "Graphik" commands that add the current plane's data set to the
// current graph page, in the plane's frame as the last frame command
// left it in PlotFrame.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// "Punkte Verbinden": a line through the pairs in their stored order,
// each end clamped to the screen with the error buzz. With the special
// axes in force a pair outside XMinimum..XMaximum is not joined to, but
// the next line starts from its place. Esc ends the drawing early. The
// page is stored and shown until a key; the plane's XAxisMaximum becomes
// that of the current page.
void ConnectPoints(MeasureState& st);

// "Differenzen": for each pair inside the axis window a bar standing on
// FrameBottom - 6 whose height shows |y(i) - y(i-1)|, the largest
// difference two y divisions high. A bar reaches from the previous
// bar's right edge to its own pair's x; the first bar drawn is one pixel
// wide at its own x. No difference, no bars; the page is stored and
// shown until a key either way.
void DrawDifferenceBars(MeasureState& st);

}  // namespace measure
