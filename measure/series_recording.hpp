// "Messreihe Aufnehmen": a series of value pairs on all four planes at
// once. Every plane is read over and over; when a point is due, the x of
// the series and each plane's latest reading become the next pair of
// every plane. x is the time since the start ("s"), or a volume or
// wavelength that moves on by a fixed step at each press of the space bar
// or at each step of a motor-driven device (plane 1's, which the
// converter routine moves). The large display shows the readings in
// block digits, the graph plots them into the planes' frames. Esc ends
// the series; every plane's serial port is closed then and OpenPortTable
// cleared, so that the next reading sets the ports up again.
//
// Timing: a point is due when the seconds since the start (ElapsedSeconds)
// pass the last due time plus the interval. A series that falls behind
// skips the times it missed: the due time moves on by the largest number
// of intervals that keeps it below the elapsed seconds, so t stays a
// multiple of the interval and lags less than one interval; skipping two
// or more shows "Intervall zu klein" with the error buzz. The first point
// is t = 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "measure/measure_state.hpp"

namespace measure {

// DisplayMode 0: the readings in block digits.
void RecordSeriesLargeDisplay(MeasureState& st);
// DisplayMode 1: the readings plotted into the frames of the graph page;
// the text screen is saved first and comes back at the end, the graph
// page is stored.
void RecordSeriesGraph(MeasureState& st);

// ---- the parts of a recording ---------------------------------------------------

// The due times of a timed series, in seconds since the start.
class SeriesSchedule {
public:
    explicit SeriesSchedule(float interval) : interval_(interval) {}
    struct Step {
        bool Due = false;
        bool TooSmall = false;  // two or more intervals went by since the last point
    };
    // One look at the clock. The first look always gives the point t = 0;
    // after it a point is due once seconds > last + interval.
    Step check(float seconds);
    // The time of the last due point (t of the point just due); before
    // the first point -interval.
    float last() const;
    float interval() const { return interval_; }

private:
    float interval_;
    int64_t lastIndex_ = -1;  // last = lastIndex_ x interval
};

// The next pair of every plane 1..PlaneCount: x and the plane's reading
// (readings indexed by plane). When the planes are full nothing is stored
// and PairCount stays MaxPairIndex: false.
bool StoreSeriesPoint(toolkit::PlaneRecords& planes, float x, const std::array<float, 5>& readings);

// A volume or wavelength as the large display stores it: to two decimals.
float RoundToHundredths(float x);

// One block glyph of the x value in the top box of the large display.
struct XGlyph {
    int16_t Code = 0;    // as DrawBigGlyph takes it
    int16_t Column = 0;  // row 2
};
// A time (XMode 1): whole seconds in five places, columns 6, 17, 28, 39,
// 50. A volume or wavelength (XMode 2, 3): three integer places and one
// decimal at 6, 17, 28 and 46 (the point stands between). Leading places
// are blank, the units place shows 0 at least. An x with more integer
// digits than places shows the letter E in the first place and blanks in
// the others.
struct XGlyphs {
    std::array<XGlyph, 5> Glyph{};
    int16_t Count = 0;
};
XGlyphs SeriesXGlyphs(float x, int16_t xMode);

// The pixel row of a plane's live marker for a reading, in the frame of
// the plot records (planes 1 and 3 stand on FrameBottom(1), 2 and 4 on
// FrameBottom(2)): held between 2 and BottomClamp - CharHeight - 1, and
// clamped true when it had to be. No row for a reading without a place
// (a frame without a y division).
std::optional<int16_t> LiveMarkerRow(const toolkit::PlotRecords& plot, int plane, float reading, bool& clamped);

}  // namespace measure
