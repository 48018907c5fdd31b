// Reading pairs off the graph and moving single y values: the
// "Einblenden/Korrigieren" command of the "Graphik" menu, its two pointer
// trackers (an arrow driven by the keys, or the mouse) and the small
// question that chooses between them, which the zoom asks too.
//
// The command works on the current plane and on the current graph page
// as the last frame command left them in PlotFrame; it presumes that the
// x values ascend. A tracker runs in one of two phases: phase 0 chooses
// the pair (the index moves over the pairs), phase 1 sets the pair's new
// y value (the pointer row moves one logical unit at a time). The pointer
// row is a row of the logical 640 x 200 space; a row r stands for the y
// value (FrameBottom - r) x YDivision / DivisionHeight + YMinimum.
#pragma once

#include <cstdint>
#include <string>

#include "measure/measure_state.hpp"
#include "platform/basic/graphics.hpp"

namespace measure {

// The keyboard arrow: its picture, drawn and taken away with exclusive-or,
// and the pixel where it was put last (its tip, the top-left corner).
struct CorrectionArrow {
    platform::Graphics::Image Image;
    int16_t X = 0, Y = 0;
};

// The arrow for the adapter's character cell, made in the top-left corner
// of the screen, which is left as it was.
CorrectionArrow MakeCorrectionArrow(MeasureState& st);

// The two-button question over the cleared desktop: kind 0 "Festlegen
// der Lupe mit der Maus?" with the mouse instructions of the zoom, kind 1
// "Weiter mit Maus? (oder Cursor-T)". Waits (sleeping) for a left click
// on one of the buttons: answer 1 "ja" (the mouse pointer stays shown),
// 0 "nein" (the pointer is hidden). The box stays on the screen.
void AskMouseChoice(MeasureState& st, int16_t kind, int16_t& answer);

// "Einblenden/Korrigieren": with fewer than 5 pairs the too-few message
// and nothing else. Otherwise the mouse question (when a mouse is there),
// the help window, then on the current page: choose a pair, set its new
// y, Enter stores it (its marker moves, UnsavedData becomes 1), again and
// again until Esc. On leaving the page gets its label, title and date
// anew, goes back into the page store, and the text screen returns.
void ShowAndCorrectValues(MeasureState& st);

// The trackers. index, newY and pointerRow are in and out; the pointer
// row is held between the rows of yUpperLimit and yLowerLimit, with the
// error buzz at the bound; the index between lowestIndex and PairCount,
// with the error buzz at the bound. key comes back char(13) (confirm) or
// char(27) (cancel). arrowShown is 0 on return. The arrow serves only
// the key tracker.
void TrackValuesByKeys(MeasureState& st, int16_t& index, float& newY, int16_t& pointerRow, float yLowerLimit,
                       float yUpperLimit, int16_t& arrowShown, int16_t lowestIndex, std::string& key,
                       CorrectionArrow& arrow, int16_t phase);
// A left click confirms; a left click within 0.2 s of the right button
// being seen down cancels (the time of day taken round midnight).
void TrackValuesByMouse(MeasureState& st, int16_t& index, float& newY, int16_t& pointerRow, float yLowerLimit,
                        float yUpperLimit, int16_t& arrowShown, int16_t lowestIndex, std::string& key,
                        CorrectionArrow& arrow, int16_t phase);

}  // namespace measure
