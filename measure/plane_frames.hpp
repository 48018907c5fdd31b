// The coordinate frames of the measurement graphs, drawn in the logical
// 640 x 200 plot space. Each frame sets the planes' geometry in PlotFrame
// (FrameLeft, FrameBottom, DivisionWidth, DivisionHeight) that the point,
// line and bar routines use afterwards:
//   four frames, one a plane:    planes 1, 2 left at 64, planes 3, 4 right
//                                at 384; planes 1, 3 on 91, planes 2, 4 on
//                                172; 25 units an x division, 7.5 a y one
//   the wide multi-scale frame:  all planes at 128 on 170; 38 and 15
//   the wide single frame:       the axis at 110 on the plane's FrameBottom
//                                (the caller sets them); 50 and 15
// With the two multi-plane frames every plane takes its axis ranges from
// its texts 7..10, a division being a tenth of the range cut to three
// decimals. Drawing a four-frame or multi-scale frame switches the
// special axes off.
#pragma once

#include <cstdint>

#include "measure/measure_state.hpp"

namespace measure {

// mode 5 "Nur Grundbeschriftung": a fresh page with the title, date and x
// labels, stored; 6 "Koordinatens. u. Punkte": the current plane's frame
// and points added to the current page, stored. Both need pairs on the
// current plane and ask for the x-axis maximum first (Esc leaves), then
// show the page until a key and return to the text screen. For the
// recording: 7 the current plane's frame on the screen as it is, 8 the
// base labels on a fresh graphics screen, neither stored.
void DrawPlaneFrames(MeasureState& st, int16_t mode);

// "Koord-s. u. Punkte Typ IV": one frame with plane 1's x axis and the y
// scales of all planes. mode 6 (menu) needs pairs on planes 1 and 2,
// asks for plane 1's x-axis maximum and gives it to every plane, draws
// the points of every plane holding pairs, stores the page and shows it
// until a key. mode 1 (recording) draws the frame only and returns.
// CurrentPlane is the same afterwards.
void DrawMultiScaleGraph(MeasureState& st, int16_t mode);

// The wide single-plane frame with its labels for CurrentPlane on a
// fresh graphics screen, from the plane's PlotFrame as the caller set it
// (the page label is the caller's). The argument is not used.
void DrawFullFrame(MeasureState& st, int16_t spare);

}  // namespace measure
