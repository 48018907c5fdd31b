/*
 * Records a series of readings for up to four planes, shown either as large digits or as a growing
 * graph. A loop reads the planes into a shared array of latest readings, looks for a key, and
 * stores a point when the space bar is pressed or the schedule says one is due. Before "s" is
 * pressed the readings are only previewed; starting clears the pair counts, sets the first x and,
 * for timed series, the clock. Storing writes one x and one reading per plane under a common
 * index, and drawing follows from the same values. Esc ends the loop, and the closing step then
 * restores the screen and closes the ports.
 */
#include "measure/series_recording.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "measure/large_digits.hpp"
#include "measure/plane_frames.hpp"
#include "measure/plane_reading.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

// ---- the parts of a recording ---------------------------------------------------

SeriesSchedule::Step SeriesSchedule::check(float seconds) {
    // Works on whole multiples of the interval, with lastIndex_ as the multiple that was last due.
    // A negative index means no check has been made yet, and the first one is due whatever the
    // time.
    Step step;
    if (lastIndex_ < 0) {
        lastIndex_ = 0;
        step.Due = true;
        return step;
    }
    const double interval = double(interval_);
    // With a zero, negative or NaN interval, the first point is the only one.
    if (!(interval > 0.0)) return step;
    const double s = double(seconds);
    // The comparison is strict: with an interval of 10 s, nothing is due at exactly 10.0 s, but at
    // 10.05 s the point for 10 is.
    if (!(s > double(lastIndex_ + 1) * interval)) return step;
    // The largest m with last + m x interval still below the seconds.
    double guess = std::ceil(s / interval) - 1.0 - double(lastIndex_);
    // The guess is limited before it becomes an integer, and the two loops then correct what
    // rounding in the division may have shifted. Example: interval 10, last index 2, 47 s:
    // ceil(4.7) - 1 - 2 gives m = 2, since 40 lies below 47 and 50 does not.
    int64_t m = int64_t(std::clamp(guess, 1.0, 1e15));
    while (m > 1 && !(double(lastIndex_ + m) * interval < s)) --m;
    while (double(lastIndex_ + m + 1) * interval < s) ++m;
    lastIndex_ += m;
    step.Due = true;
    // Two or more intervals passed since the last point. The ones in between are skipped and not
    // made up for: in the example above, 30 is lost and the point counts as 40.
    step.TooSmall = m >= 2;
    return step;
}

// Multiplied afresh from the index, so the times do not gather rounding errors over a long series.
// Read it after a check that was due.
float SeriesSchedule::last() const { return float(double(lastIndex_) * double(interval_)); }

bool StoreSeriesPoint(toolkit::PlaneRecords& planes, float x, const std::array<float, 5>& readings) {
    // readings has five entries with index 0 unused, which leaves room for four planes.
    const int planeCount = std::min<int>(planes.Limits.PlaneCount, 4);
    toolkit::PlaneDataSet& first = planes.DataSets[1];
    // Plane 1's count sets the index for all the planes, so the pairs at one index belong to the
    // same moment.
    const int n = first.PairCount + 1;
    if (n > planes.Limits.MaxPairIndex) {
        // When the series is full nothing is stored, and a count above the limit is brought back
        // to it.
        first.PairCount = planes.Limits.MaxPairIndex;
        return false;
    }
    for (int p = 1; p <= planeCount; ++p) {
        toolkit::PlaneDataSet& d = planes.DataSets[std::size_t(p)];
        // Points start at index 1, so the vectors need at least n + 1 entries.
        if (std::size_t(n) >= d.XValues.size() || std::size_t(n) >= d.YValues.size()) return false;
        d.PairCount = int16_t(n);
        d.XValues[std::size_t(n)] = x;
        d.YValues[std::size_t(n)] = readings[std::size_t(p)];
    }
    return true;
}

// In the default rounding mode an exact half goes to the even neighbour: 0.125 becomes 12.5, then
// 12, and returns 0.12.
float RoundToHundredths(float x) { return float(std::nearbyint(double(x) * 100.0) / 100.0); }

// Breaks x into large glyphs with their columns: five integer digits for a time, otherwise three
// digits and one decimal. The sign is dropped.
XGlyphs SeriesXGlyphs(float x, int16_t xMode) {
    XGlyphs g;
    const double value = std::fabs(double(x));
    const bool time = xMode == 1;
    const int places = time ? 5 : 3;
    static constexpr std::array<int16_t, 5> kTimeColumns{6, 17, 28, 39, 50};
    // The wider gap between 28 and 46 leaves room for the decimal mark that start() prints at
    // column 38.
    static constexpr std::array<int16_t, 4> kStepColumns{6, 17, 28, 46};
    // The integer part as the text of the number shows it: the time to one
    // decimal, a volume or wavelength to two (of which one is shown).
    double whole = 0.0;
    int tenth = 0;
    if (time) {
        // Rounding to a tenth comes before cutting, so 59.96 s shows 60 while 59.94 s shows 59.
        whole = std::floor(std::nearbyint(value * 10.0) / 10.0);
    } else {
        const double hundredths = std::nearbyint(value * 100.0);
        whole = std::floor(hundredths / 100.0);
        // The second decimal takes part in the rounding but is cut from the display: 12.96 shows
        // 12.9, while 12.996 becomes 13.00 and shows 13.0.
        tenth = int(std::fmod(std::floor(hundredths / 10.0), 10.0));
    }
    // Infinity and NaN count as too wide as well, which keeps them away from the integer
    // conversion. With three places, 999 fits and 1000 does not.
    const bool tooWide = !std::isfinite(whole) || whole >= std::pow(10.0, places);
    int64_t digits = tooWide ? 0 : int64_t(whole);
    std::array<int16_t, 5> codes{};
    for (int k = places - 1; k >= 0; --k) {
        // Filled from the right: leading zeros stay blank, but the last place shows a digit even
        // for 0. The code of a digit is the digit plus 1, so 42 gives two blanks fewer than its
        // places and ends in codes 5 and 3.
        const bool shown = k == places - 1 || digits > 0;
        codes[std::size_t(k)] = shown ? int16_t(digits % 10 + 1) : kGlyphBlank;
        digits /= 10;
    }
    if (tooWide) {
        // A value that does not fit appears as a single letter E in the first place.
        codes.fill(kGlyphBlank);
        codes[0] = kGlyphLetterE;
    }
    if (time) {
        for (int k = 0; k < 5; ++k) g.Glyph[std::size_t(k)] = {codes[std::size_t(k)], kTimeColumns[std::size_t(k)]};
        g.Count = 5;
    } else {
        for (int k = 0; k < 3; ++k) g.Glyph[std::size_t(k)] = {codes[std::size_t(k)], kStepColumns[std::size_t(k)]};
        g.Glyph[3] = {tooWide ? kGlyphBlank : int16_t(tenth + 1), kStepColumns[3]};
        g.Count = 4;
    }
    return g;
}

// Returns the screen row for a plane's live marker, or nothing if the plane has no frame or the
// result is not finite. clamped tells the caller that the reading lies beyond the area and the
// marker stands at its edge.
std::optional<int16_t> LiveMarkerRow(const toolkit::PlotRecords& plot, int plane, float reading, bool& clamped) {
    clamped = false;
    const auto& frames = plot.Frame.Planes;
    // The lower edge comes from plane 1 for odd planes and plane 2 for even ones; minimum and
    // division come from the plane itself.
    const int base = plane % 2 == 1 ? 1 : 2;
    if (plane < 1 || std::size_t(plane) >= frames.size() || std::size_t(base) >= frames.size()) return std::nullopt;
    const toolkit::PlaneFrame& f = frames[std::size_t(plane)];
    // With a bottom of 180, minimum 0, division 10 and a division height of 20, a reading of 50
    // gives 180 - 5 * 20 = 80 before scaling.
    const float logical =
        float(frames[std::size_t(base)].FrameBottom) - (reading - f.YMinimum) / f.YDivision * plot.Frame.DivisionHeight;
    const double pixel = double(logical * plot.Scale.ScaleY);
    // A YDivision of 0 ends here, as it yields infinity or NaN.
    if (!std::isfinite(pixel)) return std::nullopt;
    // Held in the 16-bit range before it is rounded, then into the area.
    int16_t row = platform::cint(std::clamp(pixel, double(std::numeric_limits<int16_t>::min()),
                                            double(std::numeric_limits<int16_t>::max())));
    // The row is the marker's upper edge, so its height of one character is kept free above the
    // bottom limit.
    const int16_t lowest = int16_t(plot.Limits.BottomClamp - plot.Limits.CharHeight - 1);
    if (row < 2) {
        row = 2;
        clamped = true;
    }
    if (row > lowest) {
        row = lowest;
        clamped = true;
    }
    return row;
}

// ---- the recording ----------------------------------------------------------------

namespace {

const std::string kEsc(1, char(27));
constexpr int16_t kWhite = 15;

enum class Display { Large, Graph };

// Adapter types 1 and 2 go without per-plane colours and also use the first row given to
// textRow(); other types use the second.
bool egaColours(const MeasureState& st) {
    const int16_t a = st.Planes.Device.AdapterType;
    return a != 1 && a != 2;
}

// Holds one recording from the warning to the closing of the ports. Arrays with five entries are
// indexed by plane number, with entry 0 unused.
class SeriesRecording {
public:
    SeriesRecording(MeasureState& st, Display display)
        : st_(st), tk_(st.Tk), display_(display), presets_(st.Planes.Presets), schedule_(presets_.TimeInterval) {}

    void run() {
        // Esc at the warning leaves before anything has been drawn or changed.
        if (!warned()) return;
        x_ = 0.0f;
        if (display_ == Display::Graph) {
            st_.Plot.Frame.SpecialAxesActive = 0;
            // The text screen must be saved before the graph replaces it, because finish() brings
            // it back.
            toolkit::SaveTextScreen(tk_);
            drawGraphScreen();
        } else {
            drawLargeScreen();
        }
        for (;;) {
            // Reading comes before the key test, so a point stored in this pass holds the values
            // just read.
            readPlanes();
            std::string key;
            toolkit::ReadKeyOrClick(tk_, key);
            if (key == kEsc) break;
            bool startedNow = false;
            if (!started_) {
                if (display_ == Display::Large) {
                    redrawReadings();
                } else {
                    moveMarkers();
                }
                if (key == "s") {
                    start();
                    startedNow = true;
                }
            } else if (key == " " && presets_.XMode == 2) {
                // Drops further key presses, so holding the space bar down does not queue up a run
                // of points.
                toolkit::machine::FlushKeyboard(tk_.Low);
                // x_ moves on before the point is stored here; a motor series stores first and
                // moves on afterwards.
                x_ += presets_.VolumeInterval;
                if (display_ == Display::Large) toolkit::SoundSignal(tk_, 0);
                storePoint(x_);
                if (display_ == Display::Large) showX(x_);
            }
            // The graph takes the first timed point in the pass of "s",
            // the large display and a series that first moved to its start
            // wavelength in the next pass.
            if (timing_ && !(startedNow && (display_ == Display::Large || movedToStart_))) timedStep();
        }
        finish();
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    Display display_;
    toolkit::SeriesPresets& presets_;
    SeriesSchedule schedule_;
    bool started_ = false;
    // True for time and motor series once started. It stays false for a key series, which has no
    // clock.
    bool timing_ = false;
    // Set for a motor wavelength series, whose first point waits for the next pass so that it uses
    // readings taken after the move.
    bool movedToStart_ = false;
    float x_ = 0.0f;
    int32_t startTick_ = 0;
    std::array<float, 5> latest_{};
    // The graph: the previous plot point of each plane, and the live
    // markers (the pointer's image and the row where it stands).
    std::array<float, 5> previousX_{}, previousY_{};
    std::array<platform::Graphics::Image, 5> pointer_{};
    // Empty while a plane has no marker on the screen. The row must be kept, since a marker is
    // erased by drawing it again at the same place.
    std::array<std::optional<int16_t>, 5> markerRow_{};

    int planeCount() const { return std::clamp<int>(st_.limits().PlaneCount, 1, 4); }
    bool wavelength() const { return presets_.XQuantity == 1; }
    // The large display is a two by two grid: planes 1 and 2 above, 3 and 4 below, odd planes on
    // the left. Plane 3 is at row 18, column 0.
    static int cellRow(int p) { return p <= 2 ? 10 : 18; }
    static int cellColumn(int p) { return p % 2 == 1 ? 0 : 40; }
    int16_t textRow(int16_t cga, int16_t ega) const { return egaColours(st_) ? ega : cga; }

    void setPlane(int p) { st_.limits().CurrentPlane = int16_t(p); }

    // Any plane that holds pairs is replaced: Esc at the warning leaves.
    bool warned() {
        for (int p = 1; p <= planeCount(); ++p) {
            // One warning covers all the planes. The counts are not cleared here but in start(),
            // so leaving before "s" keeps the old pairs.
            if (st_.data(p).PairCount > 0) {
                std::string key;
                toolkit::WarnDataWillBeReplaced(tk_, key);
                return key != kEsc;
            }
        }
        return true;
    }

    // ---- screens --------------------------------------------------------------

    void fastPrint(int col, int row, const std::string& text, int attribute) {
        toolkit::machine::FastPrint(tk_.Low, int16_t(col), int16_t(row), text, int16_t(attribute));
    }

    // A framed text on the large display's frame line: "╡" text "╞".
    void framedText(int col, int row, const std::string& text) {
        // The right end piece is placed by the byte count of the text, so the text must already
        // have one byte per column.
        const int frame = toolkit::MenuSlotColour(tk_);
        fastPrint(col, row, std::string("╡"_cp), frame);
        fastPrint(col + 1, row, text, kWhite);
        fastPrint(col + 1 + int(text.size()), row, std::string("╞"_cp), frame);
    }

    void drawLargeScreen() {
        DrawLargeDisplayScreen(st_, 0);
        framedText(24, 9, " Start mit: [S] ");
    }

    void graphText(int row, int col, const std::string& text) {
        if (egaColours(st_)) tk_.Rt.console.color(kWhite, st_.Planes.Styles[1].EgaBackground);
        toolkit::LocateAndPrint(tk_, row, col, text);
    }

    // The line goes one row and one column inside the corner at col. start() relies on this when
    // it overwrites the first box's text at column 3.
    void graphBox(int col, const std::string& line) {
        const int row = textRow(23, 41);
        const std::string rule(line.size(), "─"_cp[0]);
        graphText(row, col, std::string("┌"_cp) + rule + std::string("┐"_cp));
        graphText(row + 1, col, std::string("│"_cp) + line + std::string("│"_cp));
        graphText(row + 2, col, std::string("└"_cp) + rule + std::string("┘"_cp));
    }

    void drawGraphScreen() {
        // Drawing the planes changes the current plane, so it is put back below.
        const int16_t entryPlane = st_.plane();
        if (presets_.OverlayMode == 1) {
            DrawMultiScaleGraph(st_, 1);
        } else {
            DrawPlaneFrames(st_, 8);
            for (int p = 1; p <= planeCount(); ++p) {
                setPlane(p);
                if (egaColours(st_))
                    tk_.Rt.console.color(st_.Planes.Styles[std::size_t(p)].EgaForeground,
                                         st_.Planes.Styles[1].EgaBackground);
                DrawPlaneFrames(st_, 7);
            }
        }
        setPlane(entryPlane);
        graphBox(2, " Start mit:  [S] ");
        makePointers();
    }

    // The live marker: a small pointer drawn once at the top left, kept as
    // an image per plane (on EGA in the plane's colour), the corner as it was.
    void makePointers() {
        platform::Graphics& g = tk_.Rt.graphics;
        // A character width of 8 gives a marker 14 pixels wide. The three lines form a triangle
        // pointing right.
        const int w = 2 * st_.Plot.Limits.CharWidth - 2;
        const int h = st_.Plot.Limits.CharHeight;
        // Without usable sizes the images stay empty, and putMarker() then draws nothing.
        if (w < 2 || h < 2 || w > g.width() || h > g.height()) return;
        const platform::Graphics::Image corner = g.get(0, 0, w - 1, h - 1);
        for (int p = 1; p <= planeCount(); ++p) {
            // Puts the plain corner back first, so a plane's image does not contain the lines of
            // the previous one.
            g.put(0, 0, corner, platform::PutAction::Pset);
            const int colour = egaColours(st_) ? st_.Planes.Styles[std::size_t(p)].EgaForeground : -1;
            g.line(0, 0, w - 1, (h - 1) / 2, colour);
            g.line(w - 1, (h - 1) / 2, 0, h - 1, colour);
            g.line(0, h - 1, 0, 0, colour);
            pointer_[std::size_t(p)] = g.get(0, 0, w - 1, h - 1);
        }
        g.put(0, 0, corner, platform::PutAction::Pset);
    }

    int16_t markerColumn(int p) const {
        const toolkit::PlaneFrame& f = st_.Plot.Frame.Planes[std::size_t(p)];
        // Ten logical units inside the frame's left edge, scaled to pixels.
        return platform::cint(double(float(f.FrameLeft + 10) * st_.Plot.Scale.ScaleX));
    }

    void putMarker(int p, int16_t row) {
        const platform::Graphics::Image& image = pointer_[std::size_t(p)];
        if (image.pixels.empty()) return;
        platform::Graphics& g = tk_.Rt.graphics;
        const int col = markerColumn(p);
        // Drawing and erasing a marker use the same row and meet the same test, so a marker that
        // was not drawn is not erased by mistake either.
        if (col < 0 || col + image.width > g.width() || row + image.height > g.height()) return;
        // XOR restores the picture when the same image is put twice at the same place, so no
        // background needs saving.
        g.put(col, row, image, platform::PutAction::Xor);
    }

    void removeMarkers() {
        for (int p = 1; p <= planeCount(); ++p) {
            if (markerRow_[std::size_t(p)]) putMarker(p, *markerRow_[std::size_t(p)]);
            markerRow_[std::size_t(p)].reset();
        }
    }

    void moveMarkers() {
        // All the old markers go before new ones are drawn; markerRow_ then holds only what is on
        // the screen.
        removeMarkers();
        for (int p = 1; p <= planeCount(); ++p) {
            bool clamped = false;
            const std::optional<int16_t> row = LiveMarkerRow(st_.Plot, p, latest_[std::size_t(p)], clamped);
            // Sounds on each pass for as long as the reading stays outside the area.
            if (clamped) toolkit::SoundSignal(tk_, 1);
            if (!row) continue;
            putMarker(p, *row);
            markerRow_[std::size_t(p)] = row;
        }
    }

    void showX(float x) {
        const XGlyphs g = SeriesXGlyphs(x, presets_.XMode);
        for (int k = 0; k < g.Count; ++k) DrawBigGlyph(st_, g.Glyph[std::size_t(k)].Code, 2, g.Glyph[std::size_t(k)].Column);
    }

    void redrawReadings() {
        const int16_t plane = st_.plane();
        // DrawLargeNumber() is given no value or plane, so both are lent to it through the shared
        // state and restored afterwards.
        const float reading = st_.Measurement.CurrentReading;
        for (int p = 1; p <= planeCount(); ++p) {
            setPlane(p);
            st_.Measurement.CurrentReading = latest_[std::size_t(p)];
            DrawLargeNumber(st_, int16_t(cellRow(p)), int16_t(cellColumn(p)), 0);
        }
        st_.Measurement.CurrentReading = reading;
        setPlane(plane);
    }

    // ---- readings --------------------------------------------------------------

    // One reading of the current plane with the stepping arguments given.
    void measure(int p, int16_t request, int16_t target, int16_t stepFlag) {
        // p only chooses the screen position, for example column 42 and row 17 for plane 4. The
        // plane measured is the current one, so callers set it first.
        int16_t column = int16_t(cellColumn(p) + 2);
        int16_t row = int16_t(cellRow(p) - 1);
        int16_t error = 0, spare = 0;
        MeasurePlaneValue(st_, column, row, error, request, target, stepFlag, spare);
    }

    bool oneInstrumentForAll() {
        const toolkit::PlaneOptions& o = st_.options();
        return o.DeviceType == 69 && o.Channel == 17;
    }

    void readPlanes() {
        if (oneInstrumentForAll()) {
            readNamedPlanes();
            return;
        }
        for (int p = 1; p <= planeCount(); ++p) {
            setPlane(p);
            // Each plane is read twice and only the second reading is kept; on the graph a clock
            // tick passes in between.
            measure(p, 0, 0, 0);
            if (display_ == Display::Graph) toolkit::machine::WaitTicks(tk_.Low, 1);
            measure(p, 0, 0, 0);
            latest_[std::size_t(p)] = st_.Measurement.CurrentReading;
            if (display_ == Display::Large) DrawLargeNumber(st_, int16_t(cellRow(p)), int16_t(cellColumn(p)), 0);
        }
    }

    // One instrument answers for every plane and names the plane of each
    // reading: read until the plane changed four times, a status came or a
    // key waits.
    void readNamedPlanes() {
        // Counts changes and not readings, so repeated values from one plane do not use up the
        // round. Coming from plane 4, the sequence 1, 2, 3, 4 makes four changes and ends it.
        int changes = 0;
        int16_t plane = st_.plane();
        do {
            measure(std::clamp<int>(st_.plane(), 1, 4), 0, 0, 0);
            const int p = std::clamp<int>(st_.plane(), 1, planeCount());
            latest_[std::size_t(p)] = st_.Measurement.CurrentReading;
            if (display_ == Display::Large) {
                fastPrint(1, 1, platform::numberText(p), toolkit::MenuSlotColour(tk_));
                DrawLargeNumber(st_, int16_t(cellRow(p)), int16_t(cellColumn(p)), 0);
            }
            if (p != plane) {
                ++changes;
                plane = int16_t(p);
            }
            if (!st_.Measurement.ConverterStatusText.empty()) break;
            // A waiting key ends the round early, so Esc or the space bar is answered without
            // waiting for the remaining planes.
            if (toolkit::machine::CountKeysWaiting(tk_.Low) > 0) break;
        } while (changes < 4);
    }

    // A motor request to plane 1's device.
    void moveDevice(int16_t target, int16_t stepFlag) {
        // The request goes out under plane 1, and the caller's plane is current again afterwards.
        // The reading that comes back counts as plane 1's latest.
        const int16_t plane = st_.plane();
        setPlane(1);
        measure(1, 1, target, stepFlag);
        latest_[1] = st_.Measurement.CurrentReading;
        setPlane(plane);
    }

    // ---- the series ------------------------------------------------------------

    void start() {
        started_ = true;
        st_.Planes.UnsavedData = 1;
        // The old pairs are given up only here. A count of 0 also tells plotPoint() that no
        // earlier point exists to join to.
        for (int p = 1; p <= planeCount(); ++p) st_.data(p).PairCount = 0;
        const bool stepped = presets_.XMode == 2 || presets_.XMode == 3;
        if (display_ == Display::Large) {
            // As long as the text it replaces (16 characters), so the end pieces of the frame
            // still fit.
            fastPrint(25, 9, " Ende mit [ESC] ", kWhite);
            if (presets_.XMode == 2) {
                framedText(26, 1, " Messwert mit [Leertaste] ");
                framedText(56, 1, " Ende mit: [ESC] ");
            }
            if (stepped) fastPrint(38, 8, std::string("████"_cp), 7);
        } else {
            graphText(textRow(23, 41) + 1, 3, " Ende mit: [ESC]");
            if (presets_.XMode == 2) graphBox(22, " Messwert mit Leertaste ");
        }
        if (presets_.XMode == 2) {
            if (wavelength()) {
                // VolumeInterval serves as the step for either quantity, so the wavelength step is
                // copied into it before it is used.
                presets_.VolumeInterval = float(presets_.WavelengthStep);
                x_ = float(presets_.StartWavelength);
            } else {
                // The space bar adds the interval before storing, so a volume series begins at 0:
                // -0.5 + 0.5.
                x_ = -presets_.VolumeInterval;
            }
            return;
        }
        timing_ = true;
        // A fresh schedule makes the first check due at once, with time 0.
        schedule_ = SeriesSchedule(presets_.TimeInterval);
        // A wavelength x: the device goes to the start wavelength first, in
        // a time series too (which then records at that wavelength).
        if (wavelength()) {
            presets_.VolumeInterval = float(presets_.WavelengthStep);
            x_ = float(presets_.StartWavelength);
            // Flag 0 goes with this move to the start; the moves from point to point in
            // timedStep() pass 1.
            moveDevice(presets_.StartWavelength, 0);
            movedToStart_ = presets_.XMode == 3;
        }
        if (display_ == Display::Large) showX(presets_.XMode == 3 ? x_ : 0.0f);
        // Taken last, so the time spent driving to the start wavelength and drawing does not count
        // towards the series.
        startTick_ = toolkit::machine::GetTickCount(tk_.Low);
    }

    void timedStep() {
        float seconds = 0.0f;
        toolkit::ElapsedSeconds(tk_, startTick_, seconds);
        const SeriesSchedule::Step step = schedule_.check(seconds);
        // The warning does not stop anything: the current point is still recorded below.
        if (step.TooSmall) {
            if (display_ == Display::Large) {
                fastPrint(5, 9, "Intervall zu klein", kWhite);
            } else {
                graphText(11, 5, "Intervall zu klein");
            }
            toolkit::SoundSignal(tk_, 1);
        }
        if (!step.Due) return;
        if (display_ == Display::Large) toolkit::SoundSignal(tk_, 0);
        if (presets_.XMode == 1) {
            // The stored time is the scheduled multiple and not the measured one: a point taken at
            // 10.05 s with an interval of 10 s is stored as 10.
            const float t = schedule_.last();
            storePoint(t);
            if (display_ == Display::Large) showX(t);
            return;
        }
        // Stores at the present position, then sends the device on, which gives it the rest of the
        // interval to arrive. From 400 with a step of 10, the point is stored at 400 and the move
        // goes to 410.
        storePoint(x_);
        x_ += presets_.VolumeInterval;
        if (display_ == Display::Large) showX(x_);
        // Limited to 16 bits before rounding. A wavelength move is given the next absolute value,
        // a volume move the constant 1.
        const double next = std::clamp(double(x_), -32768.0, 32767.0);
        moveDevice(wavelength() ? platform::cint(next) : int16_t(1), 1);
    }

    void storePoint(float x) {
        const bool timed = presets_.XMode == 1;
        // x_ grows by repeated addition and gathers small float errors; rounding removes them from
        // the stored steps. Scheduled times and the graph keep x as it is.
        const float stored = display_ == Display::Large && !timed ? RoundToHundredths(x) : x;
        // When the series is full the loop goes on until Esc, and each further attempt signals
        // again without changing the pairs.
        if (!StoreSeriesPoint(st_.Planes, stored, latest_)) {
            toolkit::SoundSignal(tk_, 1);
            if (display_ == Display::Large)
                fastPrint(5, 9, platform::numberText(st_.limits().MaxPairIndex) + " Werte erreicht", kWhite);
            return;
        }
        if (display_ == Display::Large) {
            toolkit::machine::WaitTicks(tk_.Low, 3);
        } else {
            plotPoint(stored);
        }
    }

    void plotPoint(float x) {
        const int16_t plane = st_.plane();
        // Already includes the point just stored, so 1 means the first one.
        const int n = st_.data(1).PairCount;
        for (int p = 1; p <= planeCount(); ++p) {
            setPlane(p);
            const toolkit::PlaneFrame& f = st_.Plot.Frame.Planes[std::size_t(p)];
            // With minimum 0, a division of 20 that is 50 wide and a left edge at 30, x = 100
            // lands at 100 * 50 / 20 + 30 = 280.
            float px = (x - f.XMinimum) * float(st_.Plot.Frame.DivisionWidth) / f.XDivision + float(f.FrameLeft);
            float py = float(f.FrameBottom) -
                       (latest_[std::size_t(p)] - f.YMinimum) / f.YDivision * st_.Plot.Frame.DivisionHeight;
            if (presets_.JoinWithLines == 1) {
                // The first point only sets the start of the line; drawing begins with the second.
                if (n > 1) {
                    if (egaColours(st_))
                        tk_.Rt.console.color(st_.Planes.Styles[std::size_t(p)].EgaForeground,
                                             st_.Planes.Styles[std::size_t(p)].EgaBackground);
                    int16_t suppress = 0, clamp = 1;
                    toolkit::DrawClippedLine(tk_, st_.Plot, previousX_[std::size_t(p)], previousY_[std::size_t(p)], px,
                                             py, suppress, clamp);
                }
            } else if (std::isfinite(px) && std::isfinite(py)) {
                toolkit::PlotPointMarker(tk_, st_.Plot, px, py, 0, 1);
            }
            previousX_[std::size_t(p)] = px;
            previousY_[std::size_t(p)] = py;
        }
        setPlane(plane);
    }

    void finish() {
        if (display_ == Display::Graph) {
            // Once a series has started, the markers stay where they last stood and are part of
            // the saved picture.
            if (!started_) removeMarkers();
            int16_t mode = 1;
            // The picture must be saved before the text screen comes back and replaces it.
            toolkit::SaveScreenImage(tk_, mode, st_.Planes.RamDiskDrive, " ");
            toolkit::RestoreTextScreen(tk_);
            toolkit::ClearDesktopRows(tk_, 2, 24);
        } else {
            toolkit::ClearDesktopRows(tk_, 2, 25);
        }
        ClosePlanePorts(st_);
        // Reading leaves the current plane wherever the last round ended, so the large display
        // returns to plane 1.
        if (display_ == Display::Large) setPlane(1);
    }
};

}  // namespace

// Schedule, position and markers belong to the temporary object, so one recording does not carry
// them into the next.
void RecordSeriesLargeDisplay(MeasureState& st) { SeriesRecording(st, Display::Large).run(); }

void RecordSeriesGraph(MeasureState& st) { SeriesRecording(st, Display::Graph).run(); }

}  // namespace measure
