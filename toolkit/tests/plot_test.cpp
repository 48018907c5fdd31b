// The plot primitives on CGA, Hercules and EGA: a headless machine with
// the scripted clock; pixels are read back from the graph page, the
// dialogs from the text screen, the buzz from the speaker's log.
#include "toolkit/plot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/pc/cp437.hpp"
#include "platform/devices/font.hpp"
#include "platform/host/key_script.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/basic/runtime_error.hpp"
#include "platform/host/screen_dump.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::AdapterKind;
using platform::operator""_cp;

// The process id keeps parallel test processes apart and the atomic counter keeps benches within
// one process apart: in process 4711 the first two folders end in 4711-0 and 4711-1. The folder
// exists on return, and the caller has to remove it.
fs::path freshFolder() {
    static std::atomic<int> serial{0};
    const fs::path dir =
        fs::temp_directory_path() / ("zav-plot-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    return dir;
}

// The data folder is the bench's own temporary one, so page files of one test can't reach another.
// The RAM disk is switched on because Bench takes the last drive letter of the running DOS as
// RamDiskDrive.
platform::RuntimeConfig configFor(const fs::path& dir) {
    platform::RuntimeConfig cfg;
    cfg.dataDir = dir.string();
    cfg.ramDisk = true;
    return cfg;
}

// These numbers go both into planes.Device.AdapterType and into plot.setForAdapter, so the two
// records agree on the adapter. A kind without a case of its own counts as EGA, as it does in
// nameOf.
int16_t adapterTypeOf(AdapterKind k) {
    switch (k) {
    case AdapterKind::Cga: return 1;
    case AdapterKind::Hercules: return 2;
    default: return 3;
    }
}

// The name marks the failing adapter in the test traces and also becomes part of the PNG file name
// in PlotScreens, so two adapters must not share one.
const char* nameOf(AdapterKind k) {
    switch (k) {
    case AdapterKind::Cga: return "cga";
    case AdapterKind::Hercules: return "hercules";
    default: return "ega";
    }
}

const std::vector<AdapterKind> kAdapters = {AdapterKind::Cga, AdapterKind::Hercules, AdapterKind::Ega};

using Pixel = std::pair<int, int>;

struct Bench {
    // AdapterType has to be stored before setForAdapter, which gets it as its argument. UiColour
    // is filled with 3 throughout, so a test that sets a single slot to another value can tell
    // from the attribute on screen which slot was used.
    explicit Bench(AdapterKind kind)
        : pc(platform::PcConfig{.adapter = kind, .mouse = true}), dir(freshFolder()), rt(pc, configFor(dir)),
          tk(rt, planes) {
        planes.dimension(4, 351);
        planes.Device.AdapterType = adapterTypeOf(kind);
        planes.Device.BeepEnabled = 1;
        planes.CurrentDrive = "C";
        planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        plot.setForAdapter(planes.Device.AdapterType);
        plot.dimension(4);
        tk.Colours.UiColour.fill(3);
    }
    // The machine holds a bare pointer to the script player, and members are destroyed in reverse
    // order, the player before pc. The agent is therefore detached first. remove_all gets an error
    // code so that a folder that can't be deleted doesn't throw out of the destructor.
    ~Bench() {
        pc.machine.setIdleAgent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The order of these members matters, because C++ initialises them as declared and not as
    // listed in the constructor: rt is built from pc and dir, and tk is given rt and planes.
    // Moving one of them below its user would hand over an object that isn't constructed yet.
    platform::Pc pc;
    fs::path dir;
    platform::Runtime rt;
    PlaneRecords planes;
    ToolkitState tk;
    PlotRecords plot;
    std::optional<platform::ScriptPlayer> player;
    std::vector<std::string> dumps;  // the text screen at each {dump} of the script

    // Parses a key script and lets the machine run it as its idle agent, so keys arrive while the
    // code under test waits. The old agent is detached before emplace destroys the old player. A
    // script that doesn't parse fails the test but returns only from play, leaving no agent
    // attached. The dump name is ignored: dumps are told apart by their order, which runs on
    // across several calls.
    void play(const std::string& script) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        ASSERT_TRUE(steps) << error;
        pc.machine.setIdleAgent(nullptr);
        player.emplace(pc, *steps, [this](const std::string&) { dumps.push_back(platform::textScreenDump(pc)); });
        pc.machine.setIdleAgent(&*player);
    }
    // True as well when no script was ever played, so it proves something only after play.
    bool scriptDone() const { return !player || player->finished(); }

    platform::Graphics& g() { return rt.graphics; }
    int colourAt(int x, int y) const { return rt.graphics.point(x, y); }
    // The set pixels within r of (px, py), relative to it.
    std::set<Pixel> litAround(int px, int py, int r = 4) const {
        std::set<Pixel> out;
        // With the default r of 4 this scans 9 by 9 pixels. The markers reach at most 2 pixels
        // from their centre, so a stray pixel somewhat further out still ends up in the set and
        // fails the comparison.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (colourAt(px + dx, py + dy) > 0) out.insert({dx, dy});
        return out;
    }
    // Counts over the whole graph page, which lets a test show that nothing was drawn besides the
    // pixels it names. A pixel left in a background colour above 0 counts as lit too.
    int litPixels() const {
        int n = 0;
        for (int y = 0; y < rt.graphics.height(); ++y)
            for (int x = 0; x < rt.graphics.width(); ++x) n += colourAt(x, y) > 0 ? 1 : 0;
        return n;
    }
    // The colour a plot draws in: the plane's on EGA, the one foreground elsewhere.
    int drawColour() const { return pc.video.kind() == AdapterKind::Ega ? 14 : 1; }

    int buzzes() const {
        int n = 0;
        // A tone within 1 Hz of 60 Hz is one buzz, and other tones are passed over. The log grows
        // from the bench's start or the last clearLog, so a test with several cases on one bench
        // has to clear it in between.
        for (const platform::Tone& t : pc.speaker.log()) n += std::fabs(t.frequencyHz - 60.0) < 1.0 ? 1 : 0;
        return n;
    }
    // This and the next two helpers are fixed to plane 1. A test that changes CurrentPlane must
    // address the other plane's records itself.
    PlaneStyle& style() { return planes.Styles[1]; }
    PlaneDataSet& data() { return planes.DataSets[1]; }
    PlaneFrame& frame() { return plot.Frame.Planes[1]; }

    // The records are used from index 1, so the first pair lands in element 1 and three pairs fill
    // 1 to 3. Elements above PairCount keep what they held before.
    void setPairs(const std::vector<std::pair<float, float>>& pairs) {
        data().PairCount = int16_t(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            data().XValues[i + 1] = pairs[i].first;
            data().YValues[i + 1] = pairs[i].second;
        }
    }
    // A frame of ten units a division on both axes, from (0, 0) at the
    // logical point (50, 91).
    void standardFrame() {
        // After the origin come minimum, division and maximum of x, then the same of y. A pair (X,
        // Y) lies at x = 50 + X / 10 * 50 and y = 91 - Y / 10 * 7.5, so y shrinks as values rise:
        // (20, 40) gives 50 + 100 = 150 and 91 - 30 = 61.
        frame() = PlaneFrame{50, 91, 0.0f, 10.0f, 100.0f, 0.0f, 10.0f, 100.0f};
        plot.Frame.DivisionWidth = 50;
        plot.Frame.DivisionHeight = 7.5f;
    }
    void dataTexts() {
        // The texts are blank-padded to 12 characters, the width in which the dialog shows and
        // stores them. Elements 1 and 2 are the name and unit in the question, 7 is the axis
        // minimum that an answer is compared with, and 8 is the maximum that an answer replaces.
        auto& t = data().PlaneTexts;
        t[1] = "Volumen     ";
        t[2] = "   ml       ";
        t[7] = "0           ";
        t[8] = "100         ";
    }
};

// ---- clamping ----------------------------------------------------------------------------

TEST(PlotClamp, PositionsAreHeldInsideTheGraphAreaWithABuzzPerCorrection) {
    // A coordinate: an offset from 0, or from the adapter's limit
    // (RightClamp for x, BottomClamp for y).
    struct At {
        bool fromLimit;
        int offset;
    };
    struct Case {
        At x, y, wantX, wantY;
        int buzzes;
    };
    const At right0{true, 0}, bottom0{true, 0};
    const std::vector<Case> cases = {
        {right0, bottom0, right0, bottom0, 0},                            // exactly on the limits
        {{true, 1}, bottom0, right0, bottom0, 1},                         // one beyond on the right
        {right0, {true, 1}, right0, bottom0, 1},                          // one beyond at the bottom
        {{true, 1}, {true, 1}, right0, bottom0, 2},                       // both
        {{false, 2}, {false, 2}, {false, 2}, {false, 2}, 0},              // exactly on the top-left limits
        {{false, 1}, {false, 2}, {false, 2}, {false, 2}, 1},              // one left of them
        {{false, 2}, {false, 1}, {false, 2}, {false, 2}, 1},              // one above them
        {{false, -32768}, {false, -32768}, {false, 2}, {false, 2}, 2},    // far away
        {{false, 40}, {true, 500}, {false, 40}, bottom0, 1},              // far below only
    };
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k);
        const int right = b.plot.Limits.RightClamp, bottom = b.plot.Limits.BottomClamp;
        // Turns an offset into a coordinate for the adapter at hand. With the EGA limit of 637 on
        // the right, {true, 1} becomes 638 and must come back as 637, while {false, 40} stays 40
        // on every adapter.
        const auto resolve = [](At a, int limit) { return a.fromLimit ? limit + a.offset : a.offset; };
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(i);
            // All cases of an adapter share one bench, so the buzzes of the previous case have to
            // go before the next are counted.
            b.pc.speaker.clearLog();
            int16_t px = int16_t(resolve(c.x, right));
            int16_t py = int16_t(resolve(c.y, bottom));
            // Starting from 7 shows that ClipToGraphArea writes this argument itself. It is 0
            // afterwards even when the position was corrected, so a caller can't use it to detect
            // a correction.
            int16_t clipped = 7;
            ClipToGraphArea(b.tk, b.plot, px, py, clipped);
            EXPECT_EQ(px, resolve(c.wantX, right));
            EXPECT_EQ(py, resolve(c.wantY, bottom));
            EXPECT_EQ(clipped, 0);
            EXPECT_EQ(b.buzzes(), c.buzzes);
        }
    }
}

TEST(PlotClamp, WithoutSignalTonesThePositionIsStillHeld) {
    Bench b(AdapterKind::Ega);
    // The flag silences the tone but not the correction: 900 still becomes 637 and -5 still
    // becomes 2. The whole log is checked here, so a tone of any other pitch would fail as well.
    b.planes.Device.BeepEnabled = 0;
    int16_t px = 900, py = -5, clipped = 1;
    ClipToGraphArea(b.tk, b.plot, px, py, clipped);
    EXPECT_EQ(px, 637);
    EXPECT_EQ(py, 2);
    EXPECT_TRUE(b.pc.speaker.log().empty());
}

TEST(PlotClamp, AMarkerOnTheLimitIsQuietAndOneBeyondIsMovedBack) {
    Bench b(AdapterKind::Ega);
    EnterGraphicsMode(b.tk);
    b.style().PointMarkerShape = 1;
    // 200 logical units are 348 EGA rows: y 199.43 lands on row 347.
    PlotPointMarker(b.tk, b.plot, 637.0f, 199.43f, 0, 1);
    EXPECT_EQ(b.colourAt(637, 347), 14);
    EXPECT_TRUE(b.pc.speaker.log().empty());
    // The last two arguments are the erase flag and the clip flag. With clipping on, x 638 is
    // pulled back to 637 with one buzz, and y 100 * 1.74 = 174 is left alone.
    PlotPointMarker(b.tk, b.plot, 638.0f, 100.0f, 0, 1);
    EXPECT_EQ(b.colourAt(637, 174), 14);
    EXPECT_EQ(b.colourAt(638, 174), 0);
    EXPECT_EQ(b.buzzes(), 1);
}

TEST(PlotClamp, AFarPointIsClampedInsteadOfOverflowing) {
    Bench b(AdapterKind::Hercules);
    EnterGraphicsMode(b.tk);
    b.style().PointMarkerShape = 1;
    // Neither value fits a 16-bit integer, so they have to be limited before they are converted.
    // The marker ends in the top right corner of the permitted area, at (717, 2), with one buzz
    // for each coordinate.
    EXPECT_NO_THROW(PlotPointMarker(b.tk, b.plot, 1e9f, -1e30f, 0, 1));
    EXPECT_EQ(b.colourAt(717, 2), 1);
    EXPECT_EQ(b.buzzes(), 2);
    EXPECT_NO_THROW(PlotPointMarker(b.tk, b.plot, -1e9f, 1e30f, 0, 0));  // off screen, not drawn
    // The one pixel is from the clipped call above. The unclipped call neither draws nor raises an
    // error.
    EXPECT_EQ(b.litPixels(), 1);
}

// ---- markers ------------------------------------------------------------------------------

// The logical point (100, 50) on each adapter: Hercules scales x by 1.125
// (112.5 rounds to the even 112) and y by 1.74, as the EGA does.
Pixel markerPixel(AdapterKind k) {
    switch (k) {
    case AdapterKind::Cga: return {100, 50};
    case AdapterKind::Hercules: return {112, 87};
    default: return {100, 87};
    }
}

// Offsets are relative to the marker's centre and both bounds are inclusive. An empty set passes,
// so the shape checks also name pixels that must be lit.
bool inBox(const std::set<Pixel>& lit, int w, int h) {
    for (const Pixel& p : lit)
        if (std::abs(p.first) > w || std::abs(p.second) > h) return false;
    return true;
}

TEST(PlotMarkers, EachShapeStandsOnItsPixelOnEveryAdapter) {
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k);
        EnterGraphicsMode(b.tk);
        const auto [px, py] = markerPixel(k);
        for (int s : {1, 2, 3, 4, 0}) {
            const int16_t shape = int16_t(s);
            SCOPED_TRACE(shape);
            // Without clearing, pixels of the previous shape would still be inside the scanned box
            // and the hollow centres and outlines couldn't be judged.
            b.tk.Rt.graphics.cls();
            b.style().PointMarkerShape = shape;
            PlotPointMarker(b.tk, b.plot, 100.0f, 50.0f, 0, 0);
            const std::set<Pixel> lit = b.litAround(px, py);
            // litAround only separates zero from above zero. This loop adds that each lit pixel
            // has the drawing colour and not, say, the background colour.
            for (const Pixel& p : lit) EXPECT_EQ(b.colourAt(px + p.first, py + p.second), b.drawColour());
            switch (shape) {
            case 2:  // cross: both diagonals through the centre
                for (Pixel p : {Pixel{-2, 1}, Pixel{2, -1}, Pixel{2, 1}, Pixel{-2, -1}, Pixel{0, 0}})
                    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
                EXPECT_TRUE(inBox(lit, 2, 1));
                break;
            case 3:  // circle of radius 2, hollow
                EXPECT_TRUE(lit.count({-2, 0}));
                EXPECT_TRUE(lit.count({2, 0}));
                EXPECT_FALSE(lit.count({0, 0}));
                EXPECT_TRUE(inBox(lit, 2, 2));
                break;
            case 4:  // triangle: base below, apex above, hollow
                for (int dx = -2; dx <= 2; ++dx) EXPECT_TRUE(lit.count({dx, 1})) << dx;
                EXPECT_TRUE(lit.count({0, -1}));
                EXPECT_FALSE(lit.count({0, 0}));
                EXPECT_TRUE(inBox(lit, 2, 1));
                break;
            default:  // a dot, also for a shape without a marker of its own
                EXPECT_EQ(lit, (std::set<Pixel>{{0, 0}}));
                break;
            }
        }
    }
}

TEST(PlotMarkers, ErasingTakesTheMarkerAwayAndAnEgaDotLeavesTheBackground) {
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k);
        EnterGraphicsMode(b.tk);
        const auto [px, py] = markerPixel(k);
        // The page isn't cleared between shapes, so their order counts. On EGA the erased dot
        // leaves its centre pixel in colour 1, and the cross that follows covers that pixel and
        // takes it away when erased. With a hollow shape directly after the dot, the leftover
        // centre would appear in its result.
        for (int s : {1, 2, 3, 4}) {
            const int16_t shape = int16_t(s);
            SCOPED_TRACE(shape);
            b.style().PointMarkerShape = shape;
            PlotPointMarker(b.tk, b.plot, 100.0f, 50.0f, 0, 0);
            PlotPointMarker(b.tk, b.plot, 100.0f, 50.0f, 1, 0);
            std::set<Pixel> want;
            // On EGA the dot is erased by setting it to the plane's background colour, which is 1
            // here and so counts as lit. On the other adapters, and for the other shapes, the
            // pixels go back to 0.
            if (shape == 1 && k == AdapterKind::Ega) want = {{0, 0}};
            EXPECT_EQ(b.litAround(px, py), want);
            if (!want.empty()) {
                EXPECT_EQ(b.colourAt(px, py), 1);  // EgaBackground of plane 1
            }
        }
    }
}

TEST(PlotMarkers, EgaDrawsInTheCurrentPlanesColours) {
    Bench b(AdapterKind::Ega);
    EnterGraphicsMode(b.tk);
    // CurrentPlane chooses the style record, so plane 2's foreground 12 and background 1 must show
    // up and not the colours of plane 1. The checks on foreground() and background() show that the
    // colours stay selected after the marker is drawn.
    b.planes.Limits.CurrentPlane = 2;
    b.planes.Styles[2] = PlaneStyle{12, 1, 2};
    PlotPointMarker(b.tk, b.plot, 100.0f, 50.0f, 0, 0);
    EXPECT_EQ(b.colourAt(100, 87), 12);
    EXPECT_EQ(b.g().foreground(), 12);
    EXPECT_EQ(b.g().background(), 1);
}

// ---- lines and the graphics cursor --------------------------------------------------------

TEST(PlotLines, ADashedLineFollowsTheMaskCCCCh) {
    Bench b(AdapterKind::Cga);
    EnterGraphicsMode(b.tk);
    // The order is x1, x2, y1, y2, so this is the line from (10, 20) to (41, 20), 32 pixels long.
    // That covers the 16-bit mask twice. The last two arguments of DrawScaledLine are the clip
    // flag and the dash flag.
    b.plot.Line = LinePoints{10, 41, 20, 20};
    DrawScaledLine(b.tk, b.plot, 0, 1);
    // CCCCh is 1100 repeated, two pixels on and two off. For i = 0 and 1, i / 2 is 0 and the pixel
    // is lit; for 2 and 3 it is 1 and the pixel is dark; at 4 the pattern starts again.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b.colourAt(10 + i, 20) == 1, (i / 2) % 2 == 0) << i;
    b.plot.Line = LinePoints{10, 41, 30, 30};
    DrawScaledLine(b.tk, b.plot, 0, 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b.colourAt(10 + i, 30), 1) << i;
    EXPECT_EQ(b.colourAt(42, 30), 0);
}

TEST(PlotLines, EndsAreScaledAndClampedButTheSharedPointsStayLogical) {
    struct Case {
        AdapterKind kind;
        int16_t clip;
        LinePoints line;
        Pixel from, to;  // the pixels of the ends
        Pixel beyond;    // a pixel just past the far end, not drawn
        int buzzes;
    };
    // Each end is scaled and then, if clipping is on, held inside the limits. Row 1: 100 * 1.125 =
    // 112.5 gives 112 and 10 * 1.74 = 17.4 gives 17. Row 3: x 700 is held at 637, one buzz. Row 4:
    // x and y of the first end rise from 0 to 2 and y 300 falls to 197, three buzzes.
    const std::vector<Case> cases = {
        {AdapterKind::Hercules, 0, {0, 100, 10, 10}, {0, 17}, {112, 17}, {113, 17}, 0},
        {AdapterKind::Ega, 0, {100, 100, 0, 50}, {100, 0}, {100, 87}, {100, 88}, 0},
        {AdapterKind::Ega, 1, {10, 700, 20, 20}, {10, 35}, {637, 35}, {638, 35}, 1},
        {AdapterKind::Cga, 1, {0, 300, 0, 300}, {2, 2}, {300, 197}, {301, 197}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        b.plot.Line = c.line;
        DrawScaledLine(b.tk, b.plot, c.clip, 0);
        EXPECT_EQ(b.colourAt(c.from.first, c.from.second), b.drawColour());
        EXPECT_EQ(b.colourAt(c.to.first, c.to.second), b.drawColour());
        EXPECT_EQ(b.colourAt(c.beyond.first, c.beyond.second), 0);
        EXPECT_EQ(b.buzzes(), c.buzzes);
        // The shared record must still hold logical values, as a second draw from the same points
        // would otherwise scale them twice. MoveGraphicsCursor behaves differently and overwrites
        // the first end.
        EXPECT_EQ(b.plot.Line.LineX1, c.line.LineX1);
        EXPECT_EQ(b.plot.Line.LineX2, c.line.LineX2);
        EXPECT_EQ(b.plot.Line.LineY1, c.line.LineY1);
        EXPECT_EQ(b.plot.Line.LineY2, c.line.LineY2);
    }
}

TEST(PlotCursor, TheFirstEndPointBecomesPixelsInPlaceEachTime) {
    struct Case {
        AdapterKind kind;
        Pixel once, twice;
    };
    // The second call takes the pixels of the first for logical values and scales again. Hercules:
    // 112 * 1.125 = 126 and 87 * 1.74 = 151.38, so 151. EGA scales only y, and CGA has factor 1 on
    // both axes and stays where it is. Code that moves the cursor has to set the points anew
    // before each call.
    const std::vector<Case> cases = {
        {AdapterKind::Cga, {100, 50}, {100, 50}},
        {AdapterKind::Hercules, {112, 87}, {126, 151}},
        {AdapterKind::Ega, {100, 87}, {100, 151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        b.plot.Line = LinePoints{100, 300, 50, 60};
        MoveGraphicsCursor(b.tk, b.plot);
        EXPECT_EQ(Pixel(b.plot.Line.LineX1, b.plot.Line.LineY1), c.once);
        EXPECT_EQ(b.colourAt(c.once.first, c.once.second), b.drawColour());
        MoveGraphicsCursor(b.tk, b.plot);
        EXPECT_EQ(Pixel(b.plot.Line.LineX1, b.plot.Line.LineY1), c.twice);
        EXPECT_EQ(b.colourAt(c.twice.first, c.twice.second), b.drawColour());
        EXPECT_EQ(b.plot.Line.LineX2, 300);
        EXPECT_EQ(b.plot.Line.LineY2, 60);
    }
}

TEST(PlotCursor, AFarCursorIsHeldAtTheIntegerRange) {
    Bench b(AdapterKind::Hercules);
    EnterGraphicsMode(b.tk);
    // The first end is (32000, -32000). On Hercules it scales to 36000 and -55680, both outside 16
    // bits, and each is held at the nearest end of the range instead of wrapping to the other
    // sign.
    b.plot.Line = LinePoints{32000, 0, -32000, 0};
    EXPECT_NO_THROW(MoveGraphicsCursor(b.tk, b.plot));
    EXPECT_EQ(b.plot.Line.LineX1, 32767);
    EXPECT_EQ(b.plot.Line.LineY1, -32768);
}

// ---- text at a pixel ----------------------------------------------------------------------

// Every pixel of the cell at (x, y) is the glyph of ch in the colour.
void expectGlyphAt(Bench& b, int x, int y, char ch, int colour) {
    const platform::Font& font = platform::consoleFont(b.plot.Limits.CharHeight);
    for (int row = 0; row < b.plot.Limits.CharHeight; ++row) {
        for (int col = 0; col < b.plot.Limits.CharWidth; ++col) {
            // Bit 7 of a font row is the leftmost pixel. A Hercules cell is 9 wide but the row has
            // only 8 bits, so column 8 must be blank. The test col < 8 stands first, which keeps
            // the shift count from going negative.
            const bool on = col < 8 && ((font.row(uint8_t(ch), row) >> (7 - col)) & 1);
            ASSERT_EQ(b.colourAt(x + col, y + row), on ? colour : 0)
                << "'" << ch << "' at " << x << "," << y << " pixel " << col << "," << row;
        }
    }
}

// All four bounds are inclusive. The assertion leaves this helper at the first lit pixel, so a
// misplaced text gives one message and not hundreds.
void expectBlank(Bench& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) ASSERT_EQ(b.colourAt(x, y), 0) << x << "," << y;
}

// The pixels a text sets when printed on the character grid.
int litPixelsOfGridText(AdapterKind kind, const std::string& text) {
    // A second bench of the same kind prints the text through the console, which gives the
    // expected number of pixels without disturbing the page under test.
    Bench ref(kind);
    EnterGraphicsMode(ref.tk);
    ref.tk.Rt.console.locate(1, 1);
    ref.tk.Rt.console.print(text);
    return ref.litPixels();
}

TEST(PlotText, TextOffTheCharacterGridLandsOnExactlyItsPixel) {
    struct Case {
        AdapterKind kind;
        Pixel at;  // the pixel of the logical (101, 50)
    };
    // The column 101 is chosen to miss the character grid: 101 = 12 * 8 + 5 on CGA and EGA, and
    // 101 * 1.125 = 113.6 gives 114 = 12 * 9 + 6 on Hercules.
    for (const Case& c : {Case{AdapterKind::Cga, {101, 50}}, Case{AdapterKind::Hercules, {114, 87}},
                          Case{AdapterKind::Ega, {101, 87}}}) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        DrawGraphicsText(b.tk, b.plot, 101, 50, "Ab");
        const int w = b.plot.Limits.CharWidth, h = b.plot.Limits.CharHeight;
        expectGlyphAt(b, c.at.first, c.at.second, 'A', b.drawColour());
        expectGlyphAt(b, c.at.first + w, c.at.second, 'b', b.drawColour());
        expectBlank(b, 0, 0, w - 1, h - 1);  // the work cell is blank again
        EXPECT_EQ(b.litPixels(), litPixelsOfGridText(c.kind, "Ab"));  // nothing else is left
    }
}

TEST(PlotText, CharactersPastTheEdgeAreLeftOutWithoutAnError) {
    struct Case {
        AdapterKind kind;
        int16_t x, y;
        int firstPixelX, fitting;
    };
    // CGA and EGA: 610 + 3 x 8 = 634, the fourth cell would end at 641.
    // Hercules: 620 logical are pixel 697.5, rounded to 698; 698 + 2 x 9
    // = 716, the third cell would end at 724.
    const std::vector<Case> cases = {
        {AdapterKind::Cga, 610, 20, 610, 3},
        {AdapterKind::Ega, 610, 20, 610, 3},
        {AdapterKind::Hercules, 620, 20, 698, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        const int w = b.plot.Limits.CharWidth, h = b.plot.Limits.CharHeight;
        // The logical row 20 is 20 * 1.74 = 34.8, so pixel row 35, on EGA and Hercules. CGA
        // doesn't scale.
        const int py = c.kind == AdapterKind::Cga ? 20 : 35;
        EXPECT_NO_THROW(DrawGraphicsText(b.tk, b.plot, c.x, c.y, "ABCDEF"));
        for (int i = 0; i < c.fitting; ++i) expectGlyphAt(b, c.firstPixelX + i * w, py, char('A' + i), b.drawColour());
        expectBlank(b, c.firstPixelX + c.fitting * w, py, b.g().width() - 1, py + h - 1);
        // A text whose cells reach below the screen is left out whole.
        EXPECT_NO_THROW(DrawGraphicsText(b.tk, b.plot, 10, 199, "AB"));
        // The logical row 199 leaves less than a character height below it on each adapter. The
        // two cells start at x 10 or 11 and would end before column 40, so this strip along the
        // bottom would show any part of them.
        expectBlank(b, 0, b.g().height() - h, 40, b.g().height() - 1);
    }
}

// ---- the x-axis maximum ------------------------------------------------------------------

TEST(AxisMaximum, TheLargestXIsOfferedAndTheAnswerGoesToEveryPlace) {
    Bench b(AdapterKind::Ega);
    b.dataTexts();
    // The largest x is neither first nor last, so taking either end of the list as the offer would
    // fail.
    b.setPairs({{1.5f, 1}, {12.5f, 2}, {7, 3}});
    // The dump is taken before Enter is sent, while the question is still on the text screen.
    b.play("{wait 4}{dump asked}{Enter}");
    std::string key;
    AskAxisMaximum(b.tk, key);
    ASSERT_EQ(b.dumps.size(), 1u);
    const std::string& screen = b.dumps[0];
    EXPECT_NE(screen.find(" Für Graphik: Max. Skalenwert (x-Achse)  "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Abbrechen:[ESC] oder Bestätigen:[Enter] "), std::string::npos);
    EXPECT_NE(screen.find(" Größe: Volumen       in     ml          "), std::string::npos);
    EXPECT_NE(screen.find("12.5        "), std::string::npos);
    EXPECT_EQ(key, "\r");
    EXPECT_FLOAT_EQ(b.data().XAxisMaximum, 12.5f);
    EXPECT_EQ(b.data().PlaneTexts[8], "12.5        ");
    // The answer goes into the axis maximum, into its text and into the entries of both graph
    // pages. If one of them were missed, a page could later be scaled with an outdated maximum.
    EXPECT_FLOAT_EQ(b.planes.Pages.PageAxisMaximum[1], 12.5f);
    EXPECT_FLOAT_EQ(b.planes.Pages.PageAxisMaximum[2], 12.5f);
    EXPECT_TRUE(b.scriptDone());
}

TEST(AxisMaximum, WithoutAPositiveXTheOfferIsZero) {
    Bench b(AdapterKind::Ega);
    b.dataTexts();
    // The minimum has to lie below 0 here, since a maximum not above the minimum is refused and
    // the offered 0 would be asked again. The old maximum of 290 below shows that the 0 was really
    // written.
    b.data().PlaneTexts[7] = "-10         ";
    b.setPairs({{-4, 1}, {-2, 2}});
    b.data().XAxisMaximum = 290.0f;
    b.play("{Enter}");
    std::string key;
    AskAxisMaximum(b.tk, key);
    EXPECT_EQ(b.data().XAxisMaximum, 0.0f);
    EXPECT_EQ(b.data().PlaneTexts[8], "0           ");
}

TEST(AxisMaximum, EscapeChangesNothing) {
    Bench b(AdapterKind::Ega);
    b.dataTexts();
    b.setPairs({{12.5f, 1}});
    b.data().XAxisMaximum = 290.0f;
    // All the places an answer would reach are filled beforehand, so a partial write before the
    // Escape is noticed would show.
    b.planes.Pages.PageAxisMaximum = {0, 290.0f, 290.0f, 0};
    b.play("{Esc}");
    std::string key;
    AskAxisMaximum(b.tk, key);
    EXPECT_EQ(key, std::string(1, char(27)));
    EXPECT_EQ(b.data().XAxisMaximum, 290.0f);
    EXPECT_EQ(b.data().PlaneTexts[8], "100         ");
    EXPECT_EQ(b.planes.Pages.PageAxisMaximum[1], 290.0f);
    EXPECT_EQ(b.planes.Pages.PageAxisMaximum[2], 290.0f);
}

TEST(AxisMaximum, AMaximumNotAboveTheMinimumIsAskedAgain) {
    struct Case {
        const char* minimum;
        const char* typed;
        bool taken;
    };
    // Equality counts as not above, hence 5 against 5 is refused and 5.01 taken. The 0.1 row
    // guards against mixing precisions: 0.1 as a single is about 0.1000000015, which would pass as
    // greater than 0.1 as a double.
    const std::vector<Case> cases = {
        {"5           ", "5", false},   {"5           ", "4.9", false}, {"5           ", "-7", false},
        {"5           ", "5.01", true}, {"0.1         ", "0.1", false}, {"-3          ", "-2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " / " << c.typed);
        Bench b(AdapterKind::Ega);
        b.dataTexts();
        b.data().PlaneTexts[7] = c.minimum;
        b.setPairs({{12.5f, 1}});
        // A refused maximum brings the question back with the offer again;
        // then 20 is taken.
        b.play(std::string("{Alt+C}") + c.typed + "{Enter}{wait 12}{dump again}{Alt+C}20{Enter}");
        std::string key;
        // When the first answer is accepted, the function returns and the rest of the script isn't
        // reached. The list of dumps then stays empty, which is the proof that no second question
        // came.
        if (c.taken) {
            AskAxisMaximum(b.tk, key);
            EXPECT_TRUE(b.dumps.empty());  // not asked again
            EXPECT_FLOAT_EQ(b.data().XAxisMaximum, float(platform::val(c.typed)));
            EXPECT_EQ(b.buzzes(), 0);
            continue;
        }
        AskAxisMaximum(b.tk, key);
        ASSERT_EQ(b.dumps.size(), 1u);
        EXPECT_NE(b.dumps[0].find("Skalenwert"), std::string::npos);
        EXPECT_NE(b.dumps[0].find("12.5        "), std::string::npos);
        // The refusal is signalled by exactly one buzz, and the accepted 20 adds none.
        EXPECT_EQ(b.buzzes(), 1);
        EXPECT_EQ(b.data().XAxisMaximum, 20.0f);
        EXPECT_EQ(b.data().PlaneTexts[8], "20          ");
        EXPECT_EQ(b.planes.Pages.PageAxisMaximum[1], 20.0f);
        EXPECT_EQ(b.planes.Pages.PageAxisMaximum[2], 20.0f);
    }
}

// ---- all points of the plane --------------------------------------------------------------

// Pairs of the standard frame and their EGA pixels:
// (10, 20) -> logical (100, 76) -> (100, 132); (20, 40) -> (150, 61) -> (150, 106);
// (30, 0) -> (200, 91) -> (200, 158).
const std::vector<std::pair<float, float>> kPairs = {{10, 20}, {20, 40}, {30, 0}};
// The entries match kPairs by position. EGA leaves x as it is and scales y: 76 * 1.74 = 132.24, 61
// * 1.74 = 106.14 and 91 * 1.74 = 158.34, rounded to 132, 106 and 158.
const std::vector<Pixel> kEgaPixels = {{100, 132}, {150, 106}, {200, 158}};

TEST(PlotPlaneData, PlotOnlyPutsEachPairOnItsPixel) {
    struct Case {
        AdapterKind kind;
        std::vector<Pixel> pixels;
    };
    // The Hercules columns are 100 * 1.125 = 112.5, rounded to the even 112, then 168.75 to 169
    // and 225 exactly. Its rows equal those of the EGA.
    const std::vector<Case> cases = {
        {AdapterKind::Ega, kEgaPixels},
        {AdapterKind::Cga, {{100, 76}, {150, 61}, {200, 91}}},
        {AdapterKind::Hercules, {{112, 132}, {169, 106}, {225, 158}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        b.standardFrame();
        b.style().PointMarkerShape = 1;
        b.setPairs(kPairs);
        PlotCurrentPlaneData(b.tk, b.plot, 5);  // no script: neither question nor wait may come
        for (const Pixel& p : c.pixels) EXPECT_EQ(b.colourAt(p.first, p.second), b.drawColour());
        EXPECT_EQ(b.litPixels(), 3);
    }
}

TEST(PlotPlaneData, TheModesAskStoreAndWaitAsTheirCallersNeed) {
    // One row of the table describes one mode with special axes off or on. Special axes suppress
    // only the question for the maximum; loading, storing and waiting depend on the mode alone.
    // Mode 5 does none of these and just plots.
    struct Case {
        int16_t mode;
        int16_t special;
        bool asks, loadsPage, storesPage, waits;
    };
    const std::vector<Case> cases = {
        {1, 0, true, true, true, true},    {1, 1, false, true, true, true},  {2, 0, true, false, true, true},
        {2, 1, false, false, true, true},  {4, 0, true, false, true, false}, {4, 1, false, false, true, false},
        {5, 0, false, false, false, false}, {5, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " special " << c.special);
        Bench b(AdapterKind::Ega);
        b.dataTexts();
        b.standardFrame();
        b.style().PointMarkerShape = 1;
        b.setPairs(kPairs);
        b.plot.Frame.SpecialAxesActive = c.special;
        b.data().XAxisMaximum = 290.0f;
        // Both pages are stored before plotting, so loading page 1 at the end works in the modes
        // that don't store. Points found in it then can only come from a store made by the call
        // under test.
        StoreBothGraphPages(b.tk);
        machine::FastPrint(b.tk.Low, 10, 5, "Textschirm", 0x1E);
        if (!c.loadsPage) EnterGraphicsMode(b.tk);  // the caller has the page on screen
        // The key for the end waits until the plotting is over (keys typed
        // while it runs are read by it and then flushed).
        b.play(std::string(c.asks ? "{Enter}" : "") + (c.waits ? "{wait 30}{Enter}" : ""));
        try {
            PlotCurrentPlaneData(b.tk, b.plot, c.mode);
        } catch (const platform::MachineHalt& h) {
            FAIL() << "halt " << h.exitCode;
        } catch (const platform::RuntimeError& e) {
            FAIL() << "error " << e.what();
        }
        EXPECT_TRUE(b.scriptDone());
        // Where the question comes, Enter accepts the offered largest x of kPairs, 30. Otherwise
        // the 290 set above must survive.
        EXPECT_FLOAT_EQ(b.data().XAxisMaximum, c.asks ? 30.0f : 290.0f);
        // Screen mode 0 is text and 9 is the EGA graphics mode. A mode that waits for a key
        // returns to text afterwards, and the others leave the graph on screen for their caller.
        EXPECT_EQ(b.g().mode(), c.waits ? 0 : 9);
        if (c.waits && c.loadsPage) {
            // Text memory has two bytes a cell, character then attribute. FastPrint was given
            // column 10 and row 5, which from zero is 4 * 80 + 9 = 329 cells in.
            EXPECT_EQ(b.pc.machine.raw()[0xB8000 + (4 * 80 + 9) * 2], 'T');  // the text screen is back
            EXPECT_EQ(b.pc.machine.raw()[0xB8000 + (4 * 80 + 9) * 2 + 1], 0x1E);
        }
        // This has to come before LoadScreenImage, which replaces the page on screen with the
        // stored one.
        if (!c.waits) {
            for (const Pixel& p : kEgaPixels) EXPECT_EQ(b.colourAt(p.first, p.second), 14);
        }
        // The page in the store holds the points exactly when it was stored.
        LoadScreenImage(b.tk, 1, b.planes.RamDiskDrive, " ");
        for (const Pixel& p : kEgaPixels) EXPECT_EQ(b.colourAt(p.first, p.second) == 14, c.storesPage);
    }
}

TEST(PlotPlaneData, SpecialAxesSkipPairsOutsideTheirXRange) {
    Bench b(AdapterKind::Ega);
    EnterGraphicsMode(b.tk);
    b.standardFrame();
    b.frame().XMinimum = 15.0f;
    b.frame().XMaximum = 25.0f;
    b.style().PointMarkerShape = 1;
    b.plot.Frame.SpecialAxesActive = 1;
    // Logical x = (X - 15) * 5 + 50.
    b.setPairs({{10, 20}, {15, 0}, {20, 40}, {25, 20}, {30, 0}});
    PlotCurrentPlaneData(b.tk, b.plot, 4);  // no script: the question must not come
    // Both limits of the range are included: X 15 falls on x 50 and X 25 on (25 - 15) * 5 + 50 =
    // 100, and both are drawn. The pairs just outside, 10 and 30, are skipped and not clamped to
    // the edge.
    for (const Pixel& p : {Pixel{50, 158}, Pixel{75, 106}, Pixel{100, 132}}) EXPECT_EQ(b.colourAt(p.first, p.second), 14);
    EXPECT_EQ(b.litPixels(), 3);  // (10, 20) at (25, 132) and (30, 0) at (125, 158) are left out
}

TEST(PlotPlaneData, EscapeEndsThePlottingEarly) {
    Bench b(AdapterKind::Ega);
    EnterGraphicsMode(b.tk);
    b.standardFrame();
    b.style().PointMarkerShape = 1;
    b.setPairs(kPairs);
    // The key is already waiting when plotting begins. One point still appears, so the keyboard is
    // looked at after a pair is drawn and not before the first one.
    machine::StuffKeyboard(b.tk.Low, std::string(1, char(27)));
    PlotCurrentPlaneData(b.tk, b.plot, 5);
    EXPECT_EQ(b.colourAt(100, 132), 14);
    EXPECT_EQ(b.litPixels(), 1);
}

TEST(PlotPlaneData, WithoutPairsTheNoDataMessageComesAndNothingElse) {
    Bench b(AdapterKind::Ega);
    b.dataTexts();
    b.standardFrame();
    b.data().XAxisMaximum = 290.0f;
    // No pairs are set, so the message is the only thing that takes a key. Had the question for
    // the maximum come too, the script would have no answer left for it. The unchanged 290 and
    // screen mode 0 show that neither the question nor the graph page was reached.
    b.play("{wait 12}{dump message}{Enter}");
    PlotCurrentPlaneData(b.tk, b.plot, 1);
    ASSERT_EQ(b.dumps.size(), 1u);
    EXPECT_NE(b.dumps[0].find(" Es sind keine Daten im Speicher ! "), std::string::npos) << b.dumps[0];
    EXPECT_TRUE(b.scriptDone());
    EXPECT_EQ(b.data().XAxisMaximum, 290.0f);
    EXPECT_EQ(b.g().mode(), 0);
}

TEST(PlotPlaneData, AnAxisWithoutDivisionPlacesNothing) {
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis == 0 ? "x" : "y");
        Bench b(AdapterKind::Ega);
        EnterGraphicsMode(b.tk);
        // A position is the distance from the minimum divided by the units per division, so with 0
        // it has no value. One bad axis is enough to leave out all pairs, and they aren't clamped
        // either, since that would buzz.
        b.standardFrame();
        (axis == 0 ? b.frame().XDivision : b.frame().YDivision) = 0.0f;
        b.setPairs(kPairs);
        EXPECT_NO_THROW(PlotCurrentPlaneData(b.tk, b.plot, 5));
        EXPECT_EQ(b.litPixels(), 0);
        EXPECT_EQ(b.buzzes(), 0);
    }
}

TEST(PlotPlaneData, AFarPairIsClampedToTheBorder) {
    Bench b(AdapterKind::Ega);
    EnterGraphicsMode(b.tk);
    b.standardFrame();
    b.style().PointMarkerShape = 1;
    // The plane plot has clipping on: the point lies far below the page and is held on the last
    // permitted row, 347. Only y is corrected, hence one buzz.
    b.setPairs({{10, -1e30f}});
    PlotCurrentPlaneData(b.tk, b.plot, 5);
    EXPECT_EQ(b.colourAt(100, 347), 14);
    EXPECT_EQ(b.buzzes(), 1);
}

// ---- screenshots --------------------------------------------------------------------------

TEST(PlotScreens, AFramedPageWithMarkersALineAndText) {
    // The pictures go into the current working directory and stay there after the run, to be
    // looked at by eye. The checks themselves cover only a corner pixel and a file that isn't
    // empty.
    const fs::path folder = fs::current_path() / "plot_screens";
    fs::create_directories(folder);
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k);
        EnterGraphicsMode(b.tk);
        // The four edges are joined end to end in x1, x2, y1, y2 order and lie inside the limits,
        // so clipping moves none of them and the corner at (10, 10) can be checked below.
        for (const LinePoints& edge : {LinePoints{10, 630, 10, 10}, LinePoints{630, 630, 10, 190},
                                       LinePoints{630, 10, 190, 190}, LinePoints{10, 10, 190, 10}}) {
            b.plot.Line = edge;
            DrawScaledLine(b.tk, b.plot, 1, 0);
        }
        b.plot.Line = LinePoints{20, 620, 100, 60};
        DrawScaledLine(b.tk, b.plot, 1, 1);
        // One row of eight for each shape. The last marker of shape 4 is at x 60 + 490 = 550 and y
        // 30 + 120 + 28 = 178, still within the logical page.
        for (int shape = 1; shape <= 4; ++shape) {
            b.style().PointMarkerShape = int16_t(shape);
            for (int i = 0; i < 8; ++i)
                PlotPointMarker(b.tk, b.plot, float(60 + 70 * i), float(30 + 30 * shape + 4 * i), 0, 1);
        }
        DrawGraphicsText(b.tk, b.plot, 203, 23, "Messung 1: Spannung in mV");
        DrawGraphicsText(b.tk, b.plot, 600, 170, "Rand");
        const Pixel corner = k == AdapterKind::Hercules ? Pixel{11, 17} : (k == AdapterKind::Cga ? Pixel{10, 10} : Pixel{10, 17});
        EXPECT_EQ(b.colourAt(corner.first, corner.second), b.drawColour());
        const std::string path = (folder / (std::string("plot_") + nameOf(k) + ".png")).string();
        std::string error;
        ASSERT_TRUE(platform::writePng(path, platform::renderScreen(b.pc), &error)) << error;
        EXPECT_GT(fs::file_size(path), 0u);
    }
}

// ---- the large unit display ---------------------------------------------------------------

struct Cell {
    uint8_t ch, attribute;
};
Cell cellAt(const Bench& b, int row, int col) {
    // Rows and columns count from 1 as on the screen, 80 cells of two bytes to a row. Cell (11,
    // 40) is at offset (10 * 80 + 39) * 2 = 1678.
    const uint8_t* p = b.pc.machine.raw() + 0xB8000 + ((row - 1) * 80 + (col - 1)) * 2;
    return {p[0], p[1]};
}
int blocksIn(const Bench& b, int firstRow, int lastRow) {
    int n = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = 1; c <= 80; ++c) n += cellAt(b, r, c).ch == 219 ? 1 : 0;
    return n;
}
// The string counts from 0 while screen columns count from 1, so column 5 is element 4.
std::string rowText(const Bench& b, int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += char(cellAt(b, row, c).ch);
    return s;
}

TEST(LargeUnitDisplay, TheFrameCoversTheScreenWithTwoSeparators) {
    Bench b(AdapterKind::Ega);
    b.tk.Colours.CurrentMenuSlot = 2;
    // Only slot 2 holds 11 and the others hold 3 from the bench, so attribute 11 on the frame
    // proves that the colour comes from the current menu slot.
    b.tk.Colours.UiColour[2] = 11;
    DrawLargeUnitDisplay(b.tk);
    struct Corner {
        int row, col;
        uint8_t ch;
    };
    // The double-line characters of code page 437: corners 201, 187, 200 and 188, side junctions
    // 204 and 185, edges 186 and 205. The junctions in rows 11 and 21 divide the screen into three
    // bands, rows 2 to 10, 12 to 20 and 22 to 24.
    for (const Corner& c : {Corner{1, 1, 201}, Corner{1, 80, 187}, Corner{11, 1, 204}, Corner{11, 80, 185},
                            Corner{21, 1, 204}, Corner{21, 80, 185}, Corner{25, 1, 200}, Corner{25, 80, 188},
                            Corner{2, 1, 186}, Corner{15, 80, 186}, Corner{24, 1, 186}, Corner{11, 40, 205}}) {
        EXPECT_EQ(cellAt(b, c.row, c.col).ch, c.ch) << c.row << "," << c.col;
        EXPECT_EQ(cellAt(b, c.row, c.col).attribute, 11) << c.row << "," << c.col;
    }
}

TEST(LargeUnitDisplay, EveryUnitOfTheProgramFitsTheMiddleBand) {
    // The suffix turns the source text into code page 437, so that Ω, µ and ° are the single bytes
    // the program compares and displays.
    const std::vector<std::string_view> units = {"pH"_cp, " V"_cp,    "mV"_cp,     " A"_cp,    "mA"_cp,   "µA"_cp, " Ω"_cp,
                                            "kΩ"_cp, "MΩ"_cp,    "mS"_cp,     "µS"_cp,    "°C"_cp,   " K"_cp, " %"_cp,
                                            " g"_cp, " s"_cp,    "mol/l"_cp,  "mmol/l"_cp, "lg(c)"_cp, "mg/l"_cp, "g/l"_cp};
    std::set<std::string> pictures;
    for (std::string_view unit : units) {
        SCOPED_TRACE(std::string(unit));
        Bench b(AdapterKind::Ega);
        b.planes.Options[1].UnitText = std::string(unit);
        DrawLargeUnitDisplay(b.tk);
        EXPECT_GT(blocksIn(b, 12, 20), 0);
        EXPECT_EQ(blocksIn(b, 2, 10), 0);
        EXPECT_EQ(blocksIn(b, 22, 24), 0);
        std::string picture;
        // The nine rows of the middle band together form the picture of a unit. Equal pictures
        // fall together in the set, so its size shows whether two units share one. The edge cells
        // are checked to see that wide units don't overwrite the frame.
        for (int r = 12; r <= 20; ++r) {
            EXPECT_EQ(cellAt(b, r, 1).ch, 186);
            EXPECT_EQ(cellAt(b, r, 80).ch, 186);
            picture += rowText(b, r);
        }
        pictures.insert(picture);
    }
    EXPECT_EQ(pictures.size(), units.size());  // no two units look alike
}

TEST(LargeUnitDisplay, UnitsAreKnownWithoutTheirBlanksAndOthersGetNoLetters) {
    Bench a(AdapterKind::Ega), b(AdapterKind::Ega), c(AdapterKind::Ega);
    a.planes.Options[1].UnitText = " V";
    b.planes.Options[1].UnitText = "V  ";
    // This unit isn't in the program's list. It must give no blocks anywhere, yet the frame is
    // still drawn, as the junction at row 21 shows.
    c.planes.Options[1].UnitText = "kx";
    for (Bench* x : {&a, &b, &c}) DrawLargeUnitDisplay(x->tk);
    for (int r = 12; r <= 20; ++r) EXPECT_EQ(rowText(a, r), rowText(b, r)) << r;
    EXPECT_EQ(blocksIn(c, 1, 25), 0);
    EXPECT_EQ(cellAt(c, 21, 1).ch, 204);
}

TEST(LargeUnitDisplay, TheScaleIsNumberedWithTheMeasuringRange) {
    Bench b(AdapterKind::Ega);
    b.planes.Options[1].RangeMinimum = -1000.0f;
    b.planes.Options[1].RangeMaximum = 1000.0f;
    DrawLargeUnitDisplay(b.tk);
    const std::string ticks = rowText(b, 22);
    // The casts are needed because char may be signed: 192 would then read as -64 and never
    // compare equal.
    EXPECT_EQ(uint8_t(ticks[4]), 192);   // column 5
    EXPECT_EQ(uint8_t(ticks[74]), 217);  // column 75
    EXPECT_EQ(uint8_t(ticks[39]), 193);  // the middle tick, column 40
    const std::string labels = rowText(b, 23);
    // The numbers line up with the ticks. The minimum starts at column 5, the middle of the range,
    // 0, stands at column 40 = (5 + 75) / 2, and the maximum fills columns 72 to 75 so that it
    // ends under the last tick.
    EXPECT_EQ(labels.substr(4, 5), "-1000");
    EXPECT_EQ(labels.substr(39, 1), "0");
    EXPECT_EQ(labels.substr(71, 4), "1000");

    Bench none(AdapterKind::Ega);  // no range: no numbers
    DrawLargeUnitDisplay(none.tk);
    // The substring leaves out the frame characters in columns 1 and 80.
    EXPECT_EQ(rowText(none, 23).substr(1, 78), std::string(78, ' '));
}

// ---- number helpers -----------------------------------------------------------------------

TEST(PlotNumberHelpers, IntegerPartAndLiftedFractionOfTheMagnitude) {
    struct Case {
        float a, integer, fraction;
    };
    // The sign is dropped before splitting: -2.5 gives 2 and 0.5 + 1.000001. A whole number still
    // has the fraction 1.000001, so the result is never below 1, whatever the argument in this
    // table.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 1.000001f},     {7.0f, 7.0f, 1.000001f},   {3.75f, 3.0f, 1.750001f},
        {-2.5f, 2.0f, 1.500001f},    {-0.25f, 0.0f, 1.250001f}, {12345.5f, 12345.0f, 1.500001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(AbsIntegerPart(c.a), c.integer);
        EXPECT_FLOAT_EQ(AbsFractionPlusOne(c.a), c.fraction);
    }
    // Singles just above 1 are 2^-23 apart, about 0.000000119. The nearest to 1.000001 is 8 steps
    // up, which is 1 + 2^-20. The exact comparison notices a calculation that ends one step off,
    // which EXPECT_FLOAT_EQ would let pass.
    EXPECT_EQ(AbsFractionPlusOne(0.0f), 1.0f + 0x1p-20f);  // the single nearest to 1.000001
}

}  // namespace
}  // namespace toolkit
