/*
 * Draws markers, lines, bars and text on the graphics screen, plots a plane's measured pairs into
 * its frame, and paints the large unit display on the text screen. Callers give logical
 * coordinates; the drawing functions multiply them by plot.Scale to get pixels and, on request,
 * pull them into plot.Limits. PlotCurrentPlaneData brings these together: it asks for the axis
 * maximum, converts each pair to logical coordinates through the plane's frame and hands it to
 * PlotPointMarker. The plane is the one in Limits.CurrentPlane, and lines, bars and the cursor
 * take their points from the shared plot.Line, which some of them overwrite.
 */
#include "toolkit/plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));

// Bit masks along the line: 0xCCCC is 1100 repeated, two pixels drawn and two left out; 0xFFFF
// draws every pixel.
constexpr uint16_t kDashedStyle = 0xCCCC;
constexpr uint16_t kSolidStyle = 0xFFFF;
// The markers reach up to 2 pixels from their centre, so a centre held at 2 keeps the whole marker
// on the screen at the left and top.
constexpr int16_t kLeftClamp = 2;
constexpr int16_t kTopClamp = 2;

// CINT of a pixel position, held at the ends of the 16-bit range first so
// that a far point cannot overflow. A position that is not a number
// stands at 0.
int16_t toPixel(double value) {
    // Has to come before the clamp, which would pass a NaN through, since its comparisons with one
    // are false.
    if (std::isnan(value)) return 0;
    return platform::cint(std::clamp(value, double(std::numeric_limits<int16_t>::min()),
                                     double(std::numeric_limits<int16_t>::max())));
}

// A logical coordinate times the adapter's scale, in single precision as
// the program computes it.
int16_t scaled(float logical, float scale) { return toPixel(double(logical * scale)); }

// A number read from a text, as a single (beyond its range: infinite).
float toSingle(double value) {
    constexpr double kMax = double(std::numeric_limits<float>::max());
    // The range is tested first because converting a double beyond the range of float is undefined
    // in C++. A NaN fails both tests and stays a NaN.
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return float(value);
}

// The EGA draws in the plane's colours; CGA and Hercules have one
// foreground. Any adapter code but 1 and 2 runs the EGA's graphics mode.
bool egaColours(const ToolkitState& tk) {
    return tk.Planes.Device.AdapterType != 1 && tk.Planes.Device.AdapterType != 2;
}

PlaneStyle currentStyle(const ToolkitState& tk) {
    const int plane = tk.Planes.Limits.CurrentPlane;
    // A plane without a style gets the default one: colours 0 and shape 0, which PlotPointMarker
    // draws as a dot.
    if (plane < 0 || std::size_t(plane) >= tk.Planes.Styles.size()) return PlaneStyle{};
    return tk.Planes.Styles[std::size_t(plane)];
}

const PlaneFrame* currentFrame(const ToolkitState& tk, const PlotRecords& plot) {
    const int plane = tk.Planes.Limits.CurrentPlane;
    // Null when the plane has no frame; callers must test for it. The pointer leads into plot and
    // is good only as long as Frame.Planes is not resized.
    if (plane < 0 || std::size_t(plane) >= plot.Frame.Planes.size()) return nullptr;
    return &plot.Frame.Planes[std::size_t(plane)];
}

// Pairs 1..PairCount that the arrays really hold.
int pairsHeld(const PlaneDataSet& d) {
    // Element 0 is not a pair, hence the - 1: arrays of 352 elements hold 351 pairs, so a
    // PairCount of 400 yields 351. Empty arrays give -1 here, which the next line raises to 0.
    const int held = int(std::min(d.XValues.size(), d.YValues.size())) - 1;
    return std::clamp<int>(d.PairCount, 0, std::max(held, 0));
}

}  // namespace

// ---- points, lines, cursor --------------------------------------------------------------

void ClipToGraphArea(ToolkitState& tk, PlotRecords& plot, int16_t& px, int16_t& py, int16_t& clipped) {
    // Moves a point outside the area to the nearest edge instead of rejecting it. The axes are
    // handled separately, so a point that is off in both x and y sounds the signal twice and ends
    // in a corner.
    const GraphAreaLimits& l = plot.Limits;
    if (px < kLeftClamp) {
        px = kLeftClamp;
        SoundSignal(tk, 1);
    }
    if (py < kTopClamp) {
        py = kTopClamp;
        SoundSignal(tk, 1);
    }
    if (px > l.RightClamp) {
        px = l.RightClamp;
        SoundSignal(tk, 1);
    }
    if (py > l.BottomClamp) {
        py = l.BottomClamp;
        SoundSignal(tk, 1);
    }
    clipped = 0;
}

void PlotPointMarker(ToolkitState& tk, PlotRecords& plot, float x, float y, int16_t erase, int16_t clip) {
    int16_t px = scaled(x, plot.Scale.ScaleX);
    int16_t py = scaled(y, plot.Scale.ScaleY);
    // Clamping works on pixels, so it must follow the scaling. A point outside is still drawn, at
    // the edge.
    if (clip == 1) {
        int16_t clipped = 0;
        ClipToGraphArea(tk, plot, px, py, clipped);
    }
    const PlaneStyle style = currentStyle(tk);
    const bool ega = egaColours(tk);
    const bool erasing = erase == 1;
    // Makes the plane's foreground the current one, which colour -1 then refers to in the shapes
    // below.
    if (ega && !erasing) tk.Rt.console.color(style.EgaForeground, style.EgaBackground);
    platform::Graphics& g = tk.Rt.graphics;
    const int colour = erasing ? 0 : -1;  // -1: the foreground
    const int cx = px, cy = py;
    switch (style.PointMarkerShape) {
    case 2:  // cross
        g.line(cx - 2, cy + 1, cx + 2, cy - 1, colour);
        g.line(cx + 2, cy + 1, cx - 2, cy - 1, colour);
        break;
    case 3:  // circle
        g.circle(cx, cy, 2, colour);
        break;
    case 4:  // triangle
        g.line(cx - 2, cy + 1, cx + 2, cy + 1, colour);
        g.line(cx - 2, cy + 1, cx, cy - 1, colour);
        g.line(cx + 2, cy + 1, cx, cy - 1, colour);
        break;
    // Catches shape 1 and every other value too, such as the 0 that planes have until a style is
    // set.
    default:  // dot
        if (ega) {
            g.pset(cx, cy, erasing ? style.EgaBackground : style.EgaForeground);
        } else {
            g.pset(cx, cy, colour);
        }
        break;
    }
}

void DrawScaledLine(ToolkitState& tk, PlotRecords& plot, int16_t clip, int16_t dashed) {
    const LinePoints& p = plot.Line;
    const ScreenScale& s = plot.Scale;
    // Scales into locals, so plot.Line keeps its logical coordinates and the same line can be
    // drawn again.
    int16_t x1 = scaled(float(p.LineX1), s.ScaleX), y1 = scaled(float(p.LineY1), s.ScaleY);
    int16_t x2 = scaled(float(p.LineX2), s.ScaleX), y2 = scaled(float(p.LineY2), s.ScaleY);
    // Each end is moved on its own; the line is not cut at the border, so its slope can change
    // when an end lies outside.
    if (clip == 1) {
        int16_t clipped = 0;
        ClipToGraphArea(tk, plot, x1, y1, clipped);
        ClipToGraphArea(tk, plot, x2, y2, clipped);
    }
    tk.Rt.graphics.line(x1, y1, x2, y2, -1, dashed == 1 ? kDashedStyle : kSolidStyle);
}

void DrawClippedLine(ToolkitState& tk, PlotRecords& plot, float& x1, float& y1, float& x2, float& y2,
                     int16_t& suppress, int16_t& clamp) {
    // An end that is infinite or not a number has no place on the screen. Leaving before the clamp
    // also keeps such a line from sounding the signal.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const ScreenScale& s = plot.Scale;
    int16_t px1 = scaled(x1, s.ScaleX), py1 = scaled(y1, s.ScaleY);
    int16_t px2 = scaled(x2, s.ScaleX), py2 = scaled(y2, s.ScaleY);
    // Comes before the suppress test on purpose of order: a suppressed line still sounds the
    // signal for ends outside the area. Any value but 0 clamps here, while DrawScaledLine wants
    // exactly 1.
    if (clamp != 0) {
        int16_t clipped = 0;
        ClipToGraphArea(tk, plot, px1, py1, clipped);
        ClipToGraphArea(tk, plot, px2, py2, clipped);
    }
    if (suppress == 1) return;
    tk.Rt.graphics.line(px1, py1, px2, py2, -1, kSolidStyle);
}

void FillBar(ToolkitState& tk, PlotRecords& plot) {
    LinePoints& p = plot.Line;
    const ScreenScale& s = plot.Scale;
    // The pixel positions replace the logical ones in plot.Line, so the caller must set all four
    // values again before the next call. With a scale of 0.5, an x of 100 becomes 50, and a second
    // call would make it 25.
    p.LineX1 = scaled(float(p.LineX1), s.ScaleX);
    p.LineX2 = scaled(float(p.LineX2), s.ScaleX);
    p.LineY1 = scaled(float(p.LineY1), s.ScaleY);
    p.LineY2 = scaled(float(p.LineY2), s.ScaleY);
    tk.Rt.graphics.box(p.LineX1, p.LineY1, p.LineX2, p.LineY2, -1, true);
}

void MoveGraphicsCursor(ToolkitState& tk, PlotRecords& plot) {
    LinePoints& p = plot.Line;
    // As in FillBar, the first point in plot.Line holds pixels afterwards; LineX2 and LineY2 are
    // left alone.
    p.LineX1 = scaled(float(p.LineX1), plot.Scale.ScaleX);
    p.LineY1 = scaled(float(p.LineY1), plot.Scale.ScaleY);
    tk.Rt.graphics.pset(p.LineX1, p.LineY1, egaColours(tk) ? currentStyle(tk).EgaForeground : -1);
}

// ---- text at a pixel --------------------------------------------------------------------

void DrawGraphicsText(ToolkitState& tk, PlotRecords& plot, int16_t x, int16_t y, const std::string& text) {
    const int px = scaled(float(x), plot.Scale.ScaleX);
    const int py = scaled(float(y), plot.Scale.ScaleY);
    platform::Graphics& g = tk.Rt.graphics;
    platform::Console& con = tk.Rt.console;
    const int cellWidth = plot.Limits.CharWidth, cellHeight = plot.Limits.CharHeight;
    // A cell that the screen cannot hold cannot be copied.
    if (cellWidth < 1 || cellHeight < 1 || cellWidth > g.width() || cellHeight > g.height()) return;
    // A row that does not fit whole drops the entire text. Columns are tested per character, so a
    // text may lose its start or its end: on 640 pixels with 8-pixel cells, a text from x = 600
    // shows its first five characters.
    const bool rowFits = py >= 0 && py + cellHeight <= g.height();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long left = long(px) + long(i) * cellWidth;
        if (!rowFits || left < 0 || left + cellWidth > g.width()) continue;
        // The console prints only in text cells, so each character is printed in the top left
        // cell, picked up from there as an image and put down at the wanted pixel. What that cell
        // held before is lost.
        con.locate(1, 1);
        con.print(std::string_view(&text[i], 1));
        const platform::Graphics::Image cell = g.get(0, 0, cellWidth - 1, cellHeight - 1);
        con.locate(1, 1);
        con.print(" ");
        g.put(int(left), py, cell, platform::PutAction::Pset);
        // Blanks the corner again, because the copy may have overlapped it; text placed there does
        // not stay.
        con.locate(1, 1);
        con.print(" ");
    }
}

// ---- the x-axis maximum -----------------------------------------------------------------

void AskAxisMaximum(ToolkitState& tk, std::string& key) {
    PlaneDataSet& d = tk.Planes.current();
    const float minimum = toSingle(platform::val(d.PlaneTexts[7]));
    for (;;) {
        // The suggestion is worked out anew on each pass, so a refused entry is replaced by the
        // largest x value. Starting from 0, it is 0 when all x values are negative.
        float largest = 0.0f;
        const int pairs = pairsHeld(d);
        for (int i = 1; i <= pairs; ++i) largest = std::max(largest, d.XValues[std::size_t(i)]);
        std::string text = platform::numberText(largest).substr(1);  // without the sign position

        tk.Messages.MessageLines[0] = " Für Graphik: Max. Skalenwert (x-Achse)  "_cp;
        tk.Messages.MessageLines[1] = " Abbrechen:[ESC] oder Bestätigen:[Enter] "_cp;
        const std::string prompt = std::string(" Größe: "_cp) + d.PlaneTexts[1] + "  in  " + d.PlaneTexts[2] + "   ";
        std::string exitKey;
        InputDialog(tk, 2, prompt, text, 12, "-0123456789.", kEsc + kEnter, exitKey, MenuSlotColour(tk));
        // Leaves before anything is stored, so the old maximum stays; the caller recognises the
        // cancel by key.
        if (exitKey == kEsc) {
            key = kEsc;
            return;
        }
        const float maximum = toSingle(platform::val(text));
        // Must be strictly greater: with a minimum of 0, an entry of 0 is refused.
        if (maximum > minimum) {
            // The number, its text and the values of both graph pages are set together so that
            // they agree.
            d.XAxisMaximum = maximum;
            d.PlaneTexts[8] = PadRight(text, 12);
            tk.Planes.Pages.PageAxisMaximum[1] = maximum;
            tk.Planes.Pages.PageAxisMaximum[2] = maximum;
            key = exitKey;
            return;
        }
        // Not above the minimum: refused, and asked again.
        SoundSignal(tk, 1);
    }
}

// ---- all points of the plane ------------------------------------------------------------

void PlotCurrentPlaneData(ToolkitState& tk, PlotRecords& plot, int16_t mode) {
    PlaneDataSet& d = tk.Planes.current();
    if (d.PairCount < 1) {
        ShowNoDataMessage(tk);
        return;
    }
    const bool special = plot.Frame.SpecialAxesActive == 1;
    // Mode 5 only draws the points: no question, no loading, no storing. Modes 2 and 4 ask but
    // draw on the screen as it stands. Mode 4 also returns without waiting for a key, while mode 2
    // restores a text screen that was not saved here.
    if (mode != 5) {
        if (!special) {
            std::string key;
            AskAxisMaximum(tk, key);
            if (key == kEsc) return;
        }
        if (mode != 2 && mode != 4) {
            SaveTextScreen(tk);
            LoadScreenImage(tk, 1, tk.Planes.RamDiskDrive, " ");
        }
    }

    // A frame without a division width on an axis has no scale: nothing
    // of the plane can be placed on it.
    const PlaneFrame* frame = currentFrame(tk, plot);
    if (frame && frame->XDivision != 0.0f && frame->YDivision != 0.0f) {
        const float divisionWidth = float(plot.Frame.DivisionWidth);
        const float divisionHeight = plot.Frame.DivisionHeight;
        const int pairs = pairsHeld(d);
        for (int i = 1; i <= pairs; ++i) {
            const float X = d.XValues[std::size_t(i)];
            const float Y = d.YValues[std::size_t(i)];
            // With special axes, pairs outside the x range are left out. Otherwise they go on to
            // PlotPointMarker, whose clamp puts them at the edge with a signal. A y value outside
            // is clamped in both cases.
            if (!(special && (X < frame->XMinimum || X > frame->XMaximum))) {
                // Distance from the minimum in divisions, times the width of one. With XMinimum
                // 10, XDivision 10, DivisionWidth 50 and FrameLeft 40, X = 30 gives 20 * 50 / 10 +
                // 40 = 140. For y the distance is subtracted from FrameBottom, since screen rows
                // count downwards.
                const float x = (X - frame->XMinimum) * divisionWidth / frame->XDivision + float(frame->FrameLeft);
                const float y = float(frame->FrameBottom) - (Y - frame->YMinimum) / frame->YDivision * divisionHeight;
                if (!std::isnan(x) && !std::isnan(y)) PlotPointMarker(tk, plot, x, y, 0, 1);
            }
            // Esc ends only the loop: the points drawn so far are still stored below. Any other
            // key pressed meanwhile is read here and dropped.
            if (tk.Rt.console.inkey() == kEsc) break;
        }
    }

    if (mode != 5) {
        int16_t store = 1;
        SaveScreenImage(tk, store, tk.Planes.RamDiskDrive, " ");
        if (mode != 4) {
            WaitAnyKey(tk);
            RestoreTextScreen(tk);
        }
    }
}

// ---- the large unit display -------------------------------------------------------------

namespace {

// Block letters 5 cells wide and 9 rows high: capitals and digits stand
// on row 6, descenders reach rows 7 and 8. Each cell is drawn two
// columns wide.
struct BlockLetter {
    char32_t letter;
    std::array<const char*, 9> rows;
};

// Every non-blank character used in kUnits needs an entry here, or its place in the display stays
// empty. Each row must be exactly 5 characters, because kLetterColumns counts on it, and the array
// size must grow with the entries.
constexpr std::array<BlockLetter, 22> kBlockLetters{{
    {U'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {U'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {U'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."}},
    {U'm', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".....", "....."}},
    {U'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {U'µ', {".....", ".....", "#...#", "#...#", "#...#", "#..##", "###.#", "#....", "#...."}},
    {U'Ω', {".###.", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "##.##", ".....", "....."}},
    {U'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", ".....", "....."}},
    {U'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", ".....", "....."}},
    {U'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."}},
    {U'°', {".##..", "#..#.", ".##..", ".....", ".....", ".....", ".....", ".....", "....."}},
    {U'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", ".....", "....."}},
    {U'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#", ".....", "....."}},
    {U'%', {"##..#", "##.#.", "...#.", "..#..", ".#...", ".#.##", "#..##", ".....", "....."}},
    {U'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {U's', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {U'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {U'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {U'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#....", ".....", "....."}},
    {U'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#.", ".....", "....."}},
    {U')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#...", ".....", "....."}},
    {U'c', {".....", ".....", ".####", "#....", "#....", "#....", ".####", ".....", "....."}},
}};

// The program's units (CP437 as UnitText holds them).
constexpr std::array<std::string_view, 21> kUnits = {
        "pH"_cp, " V"_cp, "mV"_cp,   " A"_cp,     "mA"_cp,    "µA"_cp,    " Ω"_cp,  "kΩ"_cp,   "MΩ"_cp,   "mS"_cp, "µS"_cp,
        "°C"_cp, " K"_cp, " %"_cp,   " g"_cp,     " s"_cp,    "mol/l"_cp, "mmol/l"_cp, "lg(c)"_cp, "mg/l"_cp, "g/l"_cp};

const BlockLetter* blockLetterFor(char c) {
    // The cast matters where char is signed: codes from 128 up, such as those of µ and Ω, would
    // otherwise be negative indices.
    const char32_t u = platform::kCp437ToUnicode[static_cast<unsigned char>(c)];
    for (const BlockLetter& b : kBlockLetters)
        if (b.letter == u) return &b;
    return nullptr;
}

constexpr int16_t kLetterColumns = 10;  // 5 cells, two columns each
constexpr int16_t kLetterGap = 2;
constexpr int16_t kLetterTopRow = 12;
constexpr int16_t kScaleRow = 22;
constexpr int16_t kScaleLeft = 5;
constexpr int16_t kScaleTicks = 11;
constexpr int16_t kScaleTickSpacing = 7;

}  // namespace

void DrawLargeUnitDisplay(ToolkitState& tk) {
    const int16_t attribute = int16_t(MenuSlotColour(tk) & 0x0F);  // on black
    const std::string top = char(201) + std::string(78, char(205)) + char(187);
    const std::string band = char(186) + std::string(78, ' ') + char(186);
    const std::string separator = char(204) + std::string(78, char(205)) + char(185);
    const std::string bottom = char(200) + std::string(78, char(205)) + char(188);
    // All 25 rows are written 80 columns wide, so nothing of the earlier screen remains and no
    // clearing is needed.
    for (int16_t row = 1; row <= 25; ++row) {
        const std::string* line = &band;
        if (row == 1) line = &top;
        else if (row == 11 || row == 21) line = &separator;
        else if (row == 25) line = &bottom;
        machine::FastPrint(tk.Low, 1, row, *line, attribute);
    }

    // The unit in block letters, centred in the middle band.
    const PlaneOptions& options = tk.Planes.currentOptions();
    // Blanks are stripped on both sides of the comparison, so " V" in UnitText matches the " V" of
    // the table as "V". A unit that is not listed leaves the middle band empty.
    const std::string unit = StripBlanks(options.UnitText);
    const bool known = !unit.empty() && std::any_of(kUnits.begin(), kUnits.end(), [&](std::string_view u) {
        return StripBlanks(u) == unit;
    });
    if (known) {
        // The last letter has no gap after it: "pH" takes 2 * 12 - 2 = 22 columns and starts at 2
        // + 56 / 2 = 30. Six letters, as in "mmol/l", take 70 of the 78 columns inside the border;
        // seven would need 82 and not fit.
        const int16_t width = int16_t(int16_t(unit.size()) * (kLetterColumns + kLetterGap) - kLetterGap);
        const int16_t left = int16_t(2 + (78 - width) / 2);
        for (std::size_t k = 0; k < unit.size(); ++k) {
            const BlockLetter* letter = blockLetterFor(unit[k]);
            if (!letter) continue;
            const int16_t column = int16_t(left + int16_t(k) * (kLetterColumns + kLetterGap));
            for (int16_t r = 0; r < 9; ++r) {
                std::string cells;
                // Each cell becomes two characters. The nine rows fill screen rows 12 to 20, just
                // between the separators on 11 and 21.
                for (const char* p = letter->rows[std::size_t(r)]; *p; ++p) cells.append(2, *p == '#' ? char(219) : ' ');
                machine::FastPrint(tk.Low, column, int16_t(kLetterTopRow + r), cells, attribute);
            }
        }
    }

    // The scale line: eleven ticks, numbered with the measuring range at
    // both ends and in the middle when the plane has a range.
    std::string ticks;
    // Ten gaps of 7 columns plus the last tick make 71 characters, from column 5 to 75. The corner
    // characters close the line at both ends.
    for (int16_t t = 0; t < kScaleTicks; ++t) {
        ticks += t == 0 ? char(192) : (t == kScaleTicks - 1 ? char(217) : char(193));
        if (t < kScaleTicks - 1) ticks.append(std::size_t(kScaleTickSpacing - 1), char(196));
    }
    machine::FastPrint(tk.Low, kScaleLeft, kScaleRow, ticks, attribute);
    // A plane whose limits are equal, as the defaults 0 and 0 are, gets the ticks without numbers.
    if (options.RangeMaximum > options.RangeMinimum) {
        const int16_t lastTick = int16_t(kScaleLeft + (kScaleTicks - 1) * kScaleTickSpacing);
        // Column 40, the sixth tick. It is a true middle only as long as kScaleTicks is odd.
        const int16_t middleTick = int16_t(kScaleLeft + (kScaleTicks - 1) / 2 * kScaleTickSpacing);
        const std::string low = StripBlanks(platform::numberText(options.RangeMinimum));
        const std::string mid =
            StripBlanks(platform::numberText((options.RangeMinimum + options.RangeMaximum) / 2.0f));
        const std::string high = StripBlanks(platform::numberText(options.RangeMaximum));
        machine::FastPrint(tk.Low, kScaleLeft, int16_t(kScaleRow + 1), low, attribute);
        machine::FastPrint(tk.Low, int16_t(middleTick - int16_t(mid.size()) / 2), int16_t(kScaleRow + 1), mid,
                           attribute);
        // Ends the number under the last tick: "100" starts at 75 + 1 - 3 = 73.
        machine::FastPrint(tk.Low, int16_t(lastTick + 1 - int16_t(high.size())), int16_t(kScaleRow + 1), high,
                           attribute);
    }
}

// ---- number helpers ---------------------------------------------------------------------

float AbsIntegerPart(float a) { return std::floor(std::fabs(a)); }

float AbsFractionPlusOne(float a) {
    // The addition of 2^-20 keeps the result above 1 even for whole numbers, and it is large
    // enough to survive in a float near 1. For -3.25 the result is 0.25 + 1 + 2^-20; the sign is
    // gone before the whole part is taken off.
    constexpr float kJustAboveOne = 1.0f + 0x1p-20f;
    const float magnitude = std::fabs(a);
    return magnitude - std::floor(magnitude) + kJustAboveOne;
}

}  // namespace toolkit
