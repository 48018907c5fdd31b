// Recording a series on all four planes: the due times and the catching
// up of a series that falls behind, the points stored and their x, the x
// in block digits, the live markers, the full data set, the space bar,
// the motor-driven wavelength, the closing of the ports, and the faults
// a recording has to survive (data on another plane, a silent instrument,
// a frame without divisions, a reading far off the scale).
#include "measure/series_recording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/serial/serial_ports.hpp"
#include "measure/tests/graph_bench.hpp"
#include "platform/devices/converter_cards.hpp"
#include "platform/devices/serial_group_instruments.hpp"
#include "platform/host/key_script.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using namespace measure::support;

constexpr double kTicksPerSecond = 18.2065;
constexpr uint16_t kCardBase = 0x300;

// ---- the parts ---------------------------------------------------------------------

TEST(SeriesSchedule, PointsFallDueOnMultiplesOfTheIntervalAndSkipWhatWasMissed) {
    struct Look {
        float seconds;
        bool due, tooSmall;
        float last;
    };
    struct Case {
        const char* what;
        float interval;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"on time", 10.0f, {{0.0f, true, false, 0}, {9.9f, false, false, 0}, {10.0f, false, false, 0},
                            {10.05f, true, false, 10}, {20.1f, true, false, 20}}},
        {"the first point is t = 0 however late", 10.0f, {{47.0f, true, false, 0}, {47.5f, true, true, 40}}},
        {"one interval missed", 10.0f, {{0.0f, true, false, 0}, {25.0f, true, true, 20}, {30.5f, true, false, 30}}},
        {"passes shorter than the interval", 1.0f,
         {{0.0f, true, false, 0}, {2.7f, true, true, 2}, {3.0f, false, false, 2}, {5.4f, true, true, 5}}},
        {"an exact multiple is not below the seconds", 1.0f, {{0.0f, true, false, 0}, {3.0f, true, true, 2}}},
        {"ten minutes of one pass", 1.0f, {{0.0f, true, false, 0}, {600.0f, true, true, 599}}},
        {"a hundredth", 0.01f, {{0.0f, true, false, 0}, {0.025f, true, true, 0.02f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesSchedule s(c.interval);
        EXPECT_FLOAT_EQ(s.last(), -c.interval);
        for (const Look& l : c.looks) {
            SCOPED_TRACE(l.seconds);
            const SeriesSchedule::Step step = s.check(l.seconds);
            EXPECT_EQ(step.Due, l.due);
            EXPECT_EQ(step.TooSmall, l.tooSmall);
            EXPECT_FLOAT_EQ(s.last(), l.last);
        }
    }
}

// The clock's seconds: ten-second points are due from the 183rd and the
// 365th tick after the start (not from the 181st and 361st).
TEST(SeriesSchedule, TheTickCountGivesTheDueTicks) {
    Session session;
    MeasureState& st = session.newState();
    FillDefaults(st);
    const auto dueAfter = [&](int ticks) {
        SeriesSchedule s(10.0f);
        s.check(0.0f);
        int32_t start = toolkit::machine::GetTickCount(st.Tk.Low) - ticks;
        float seconds = 0.0f;
        toolkit::ElapsedSeconds(st.Tk, start, seconds);
        int due = 0;
        while (s.check(seconds).Due) ++due;
        return std::pair(due, s.last());
    };
    EXPECT_EQ(dueAfter(181).first, 0);
    EXPECT_EQ(dueAfter(182).first, 0);
    EXPECT_EQ(dueAfter(183), std::pair(1, 10.0f));
    EXPECT_EQ(dueAfter(364), std::pair(1, 10.0f));
    EXPECT_EQ(dueAfter(365), std::pair(1, 20.0f));
}

TEST(SeriesXGlyphs, TheXShowsInItsPlacesOrAsE) {
    constexpr int16_t B = 0, E = 13;
    auto d = [](int digit) { return int16_t(digit + 1); };
    struct Case {
        float x;
        int16_t xMode;
        std::vector<int16_t> codes;
    };
    const Case cases[] = {
        {0.0f, 1, {B, B, B, B, d(0)}},
        {0.5f, 1, {B, B, B, B, d(0)}},
        {1.0f, 1, {B, B, B, B, d(1)}},
        {9.96f, 1, {B, B, B, d(1), d(0)}},
        {600.0f, 1, {B, B, d(6), d(0), d(0)}},
        {99999.0f, 1, {d(9), d(9), d(9), d(9), d(9)}},
        {100000.0f, 1, {E, B, B, B, B}},
        {0.0f, 2, {B, B, d(0), d(0)}},
        {0.5f, 2, {B, B, d(0), d(5)}},
        {12.25f, 2, {B, d(1), d(2), d(2)}},
        {400.0f, 3, {d(4), d(0), d(0), d(0)}},
        {999.94f, 3, {d(9), d(9), d(9), d(9)}},
        {999.996f, 3, {E, B, B, B}},
        {1000.0f, 3, {E, B, B, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in mode " << c.xMode);
        const XGlyphs g = SeriesXGlyphs(c.x, c.xMode);
        ASSERT_EQ(g.Count, int16_t(c.codes.size()));
        const std::vector<int16_t> columns =
            c.xMode == 1 ? std::vector<int16_t>{6, 17, 28, 39, 50} : std::vector<int16_t>{6, 17, 28, 46};
        for (int k = 0; k < g.Count; ++k) {
            EXPECT_EQ(g.Glyph[std::size_t(k)].Code, c.codes[std::size_t(k)]) << "place " << k + 1;
            EXPECT_EQ(g.Glyph[std::size_t(k)].Column, columns[std::size_t(k)]);
        }
    }
}

TEST(StoreSeriesPoint, EveryPlaneGetsTheSamePairUntilTheSetIsFull) {
    Session session;
    MeasureState& st = session.newState();
    FillDefaults(st);
    const std::array<float, 5> readings{0, 1.5f, 2.5f, 3.5f, 4.5f};
    st.data(3).PairCount = 40;  // what another plane held does not count
    for (int n = 1; n <= 351; ++n) ASSERT_TRUE(StoreSeriesPoint(st.Planes, float(n), readings));
    EXPECT_FALSE(StoreSeriesPoint(st.Planes, 352.0f, readings));
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(st.data(p).PairCount, 351);
        EXPECT_EQ(st.data(p).XValues[351], 351.0f);
        EXPECT_EQ(st.data(p).YValues[1], readings[std::size_t(p)]);
    }
    EXPECT_EQ(RoundToHundredths(0.1f + 0.2f), 0.3f);
    EXPECT_EQ(RoundToHundredths(409.996f), 410.0f);
}

TEST(LiveMarkerRow, TheRowIsHeldInTheAreaAndNeedsADivision) {
    struct Case {
        const char* what;
        int plane;
        float yDivision, reading;
        std::optional<int16_t> row;
        bool clamped;
    };
    // CGA: plane 1 (and 3) on 91, plane 2 (and 4) on 172, 7.5 units a division.
    const Case cases[] = {
        {"on the axis", 1, 1.0f, 0.0f, 91, false},
        {"plane 3 on plane 1's axis", 3, 1.0f, 4.0f, 61, false},
        {"plane 4 on plane 2's axis", 4, 2.0f, 4.0f, 157, false},
        {"below the area", 2, 1.0f, -10.0f, 188, true},
        {"lowest row", 2, 1.0f, -2.0f, 187, false},
        {"above the area", 1, 1.0f, 20.0f, 2, true},
        {"far above", 1, 1.0f, 1e6f, 2, true},
        {"far below", 1, 1.0f, -1e30f, 188, true},
        {"no division", 1, 0.0f, 3.0f, std::nullopt, false},
        {"no division, on the minimum", 1, 0.0f, 0.0f, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::PlotRecords plot;
        plot.dimension(4);
        plot.setForAdapter(1);
        plot.Frame.DivisionHeight = 7.5f;
        plot.Frame.Planes[std::size_t(c.plane)].YDivision = c.yDivision;
        bool clamped = false;
        EXPECT_EQ(LiveMarkerRow(plot, c.plane, c.reading, clamped), c.row);
        EXPECT_EQ(clamped, c.clamped);
    }
}

// ---- the recording ---------------------------------------------------------------

// Forwards to the key script and looks at the machine each time it waits:
// when the series started (the unsaved-data flag), when plane 1's pair
// count grew, and whatever the test wants to see in between.
class Watch : public platform::IdleAgent {
public:
    Watch(MeasureState& st, platform::IdleAgent& inner) : st_(st), inner_(inner) {}
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        const uint64_t now = m.nowUs();
        if (!startUs && st_.Planes.UnsavedData == 1) startUs = now;
        const int n = st_.data(1).PairCount;
        if (n > seen_) storedUs.resize(std::size_t(n), now);
        seen_ = n;
        if (look) look();
        return inner_.onIdle(m, kind);
    }
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override { return inner_.nextDeadline(m); }
    bool finished() const override { return inner_.finished(); }

    std::optional<uint64_t> startUs;
    std::vector<uint64_t> storedUs;  // pair k: the first wait after it was stored
    std::function<void()> look;

private:
    MeasureState& st_;
    platform::IdleAgent& inner_;
    int seen_ = 0;
};

struct RecordingBench : GraphBench {
    platform::TwelveBitConverterCard card{session.pc().machine, kCardBase};
    std::unique_ptr<platform::ScriptPlayer> player;
    std::unique_ptr<Watch> watch;
    std::function<void()> look;  // at each wait of the machine

    explicit RecordingBench(platform::AdapterKind kind = platform::AdapterKind::Cga) : GraphBench(kind) {
        for (int p = 1; p <= 4; ++p) {
            setRanges(p, "0", "100", "0", "10");
            st.options(p).CalibrationFactor = 0.001f;  // the simulated signal as 1..13
            st.options(p).RangeMaximum = 1000.0f;      // every reading is stable
        }
        st.Planes.RamDiskDrive = std::string(1, st.Rt.dos.lastDriveLetter());
        session.pc().machine.setScriptedTimeLimitUs(uint64_t(3600) * 1000000);
    }
    ~RecordingBench() { session.pc().machine.setIdleAgent(nullptr); }

    // Plane p reads the card's input p - 1: raw value x factor.
    void onCard(int p, int raw, float factor = 0.01f) {
        toolkit::PlaneOptions& o = st.options(p);
        o.DeviceType = 1;
        o.Port = int16_t(kCardBase);
        o.Channel = int16_t(p);
        o.CalibrationFactor = factor;
        o.CalibrationOffset = 0.0f;
        card.inputs()[std::size_t(p - 1)].set(raw);
    }
    // Plane p reads an instrument on COM1.
    void onSerial(int p, int16_t type, int16_t channel) {
        toolkit::PlaneOptions& o = st.options(p);
        o.DeviceType = type;
        o.Port = 1;
        o.BaudRate = 9600;
        o.Channel = channel;
        o.CalibrationFactor = 1.0f;
    }
    void presets(int16_t display, int16_t xMode, float interval) {
        toolkit::SeriesPresets& s = st.Planes.Presets;
        s.DisplayMode = display;
        s.XMode = xMode;
        s.TimeInterval = interval;
    }
    // Runs the recording of the display the presets name; false when it
    // still waited at the end of the keys.
    bool record(const std::string& keys) {
        std::string error;
        auto steps = platform::parseKeyScript(keys, error);
        EXPECT_TRUE(steps.has_value()) << error;
        if (!steps) return false;
        player = std::make_unique<platform::ScriptPlayer>(session.pc(), std::move(*steps));
        watch = std::make_unique<Watch>(st, *player);
        watch->look = look;
        session.pc().machine.setIdleAgent(watch.get());
        session.pc().speaker.clearLog();
        return session.runUntilIdle([&] {
            if (st.Planes.Presets.DisplayMode == 1) {
                RecordSeriesGraph(st);
            } else {
                RecordSeriesLargeDisplay(st);
            }
        });
    }
    std::vector<float> xs(int p) {
        std::vector<float> out;
        for (int i = 1; i <= st.data(p).PairCount; ++i) out.push_back(st.data(p).XValues[std::size_t(i)]);
        return out;
    }
    // Characters of text page 0 (CGA), without looking at the whole screen.
    std::string textAt(int row, int col, int count) {
        std::string s;
        for (int c = col; c < col + count; ++c)
            s += char(session.pc().machine.raw8(0xB8000 + uint32_t(((row - 1) * 80 + c - 1) * 2)));
        return s;
    }
    int clicks() {
        int n = 0;
        for (const platform::Tone& t : session.pc().speaker.log()) n += std::fabs(t.frequencyHz - 880.0) < 9.0 ? 1 : 0;
        return n;
    }
    // The cells of the text at (row, col) of the graphics screen are lit as
    // the text would light them on an empty screen.
    bool graphicsShows(int row, int col, const std::string& text) {
        platform::Graphics& g = st.Rt.graphics;
        const int w = g.cellWidth(), h = g.cellHeight();
        std::vector<int> seen;
        for (int y = (row - 1) * h; y < row * h; ++y)
            for (int x = (col - 1) * w; x < (col - 1 + int(text.size())) * w; ++x) seen.push_back(g.point(x, y) > 0);
        if (!reference_.count(text)) {
            // How the text looks: drawn on a spare PC of the same kind.
            platform::Pc pc(platform::PcConfig{.adapter = platform::AdapterKind::Cga});
            platform::RuntimeConfig rc;
            rc.dataDir = session.dataFolder().string();
            rc.ramDisk = false;
            platform::Runtime rt(pc, rc);
            rt.console.screen(2, 0, 0);
            rt.console.locate(row, col);
            rt.console.print(text);
            std::vector<int> ref;
            for (int y = (row - 1) * h; y < row * h; ++y)
                for (int x = (col - 1) * w; x < (col - 1 + int(text.size())) * w; ++x)
                    ref.push_back(rt.graphics.point(x, y) > 0);
            reference_[text] = ref;
        }
        return seen == reference_[text];
    }

private:
    std::map<std::string, std::vector<int>> reference_;
};

std::vector<float> multiples(float step, int n) {
    std::vector<float> out;
    for (int k = 0; k < n; ++k) out.push_back(float(k) * step);
    return out;
}

// Timed series: x is t on every plane, a multiple of the interval, and
// each point is stored in time: never before t, at most the interval and
// a pass after it ("Intervall zu klein" when the passes are slower than
// the interval).
TEST(RecordSeries, TimedPointsAreStoredInTimeOnEveryPlane) {
    struct Case {
        const char* what;
        int16_t display;
        float interval;
        bool fastDevice;
        int seconds;
        std::vector<float> firstXs;
        bool tooSmall;
        double lateSeconds;  // the longest a point may wait
    };
    const Case cases[] = {
        {"graph, 10 s", 1, 10.0f, false, 25, multiples(10, 3), false, 2.8},
        {"large display, 10 s", 0, 10.0f, false, 25, multiples(10, 3), false, 2.8},
        {"large display, 0.5 s on a card", 0, 0.5f, true, 3, multiples(0.5f, 3), false, 0.5 + 0.4},
        {"graph, 1 s", 1, 1.0f, false, 40, {0.0f}, true, 1.0 + 3.3},
        {"large display, 1 s", 0, 1.0f, false, 40, {0.0f}, true, 1.0 + 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBench b;
        b.presets(c.display, 1, c.interval);
        if (c.fastDevice)
            for (int p = 1; p <= 4; ++p) b.onCard(p, 100 * p);
        bool sawTooSmall = false;
        const bool graph = c.display == 1;
        b.look = [&] {
            sawTooSmall = sawTooSmall || (graph ? b.graphicsShows(11, 5, "Intervall zu klein")
                                                : b.textAt(9, 5, 18) == "Intervall zu klein");
        };
        ASSERT_TRUE(b.record("{wait 18}s{wait " + std::to_string(c.seconds) + "s}{Esc}"));
        const std::vector<float> xs = b.xs(1);
        ASSERT_GE(xs.size(), c.firstXs.size());
        for (std::size_t i = 0; i < c.firstXs.size(); ++i) EXPECT_EQ(xs[i], c.firstXs[i]) << "pair " << i + 1;
        for (int p = 2; p <= 4; ++p) EXPECT_EQ(b.xs(p), xs) << "plane " << p;
        ASSERT_TRUE(b.watch->startUs.has_value());
        ASSERT_EQ(b.watch->storedUs.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pair " << i + 1 << ", t = " << xs[i]);
            EXPECT_FLOAT_EQ(xs[i] / c.interval, std::round(xs[i] / c.interval));
            if (i > 0) {
                EXPECT_GT(xs[i], xs[i - 1]);
            }
            const double storedAt = double(b.watch->storedUs[i] - *b.watch->startUs) / 1e6;
            EXPECT_GE(storedAt, double(xs[i]) - 1.0 / kTicksPerSecond);
            EXPECT_LE(storedAt - double(xs[i]), c.lateSeconds);
        }
        EXPECT_GE(double(xs.back()), double(c.seconds) - double(c.interval) - c.lateSeconds);
        EXPECT_EQ(sawTooSmall, c.tooSmall);
        EXPECT_EQ(b.buzzes() > 0, c.tooSmall);
        if (!graph) {
            EXPECT_EQ(b.clicks(), int(xs.size()));
        }
        EXPECT_EQ(b.st.Planes.UnsavedData, 1);
    }
}

TEST(RecordSeries, AFullSetOnlyBuzzes) {
    RecordingBench b;
    b.presets(0, 2, 10.0f);
    for (int p = 1; p <= 4; ++p) b.onCard(p, 100 * p);
    std::string keys = "{wait 18}s{wait 6}";
    for (int i = 0; i < 352; ++i) keys += " {wait 9}";
    bool sawFull = false;
    b.look = [&] { sawFull = sawFull || b.textAt(9, 5, 19) == " 351 Werte erreicht"; };
    ASSERT_TRUE(b.record(keys + "{Esc}"));
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(b.st.data(p).PairCount, 351);
        EXPECT_FLOAT_EQ(b.st.data(p).XValues[351], 175.0f);
        EXPECT_FLOAT_EQ(b.st.data(p).YValues[351], float(p));
    }
    EXPECT_TRUE(sawFull);
    EXPECT_EQ(b.buzzes(), 1);
}

// The space bar: the volume steps from 0; the large display stores the
// volume to two decimals.
TEST(RecordSeries, TheSpaceBarStoresTheVolumeSteps) {
    using platform::AdapterKind;
    struct Case {
        int16_t display;
        float step;
        std::vector<float> xs;
        AdapterKind adapter = AdapterKind::Cga;
    };
    const Case cases[] = {
        {0, 0.5f, {0.0f, 0.5f, 1.0f}},
        {1, 0.5f, {0.0f, 0.5f, 1.0f}},
        {1, 0.5f, {0.0f, 0.5f, 1.0f}, AdapterKind::Ega},
        {0, 0.1f, {0.0f, 0.1f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << ", step " << c.step);
        RecordingBench b(c.adapter);
        b.presets(c.display, 2, 10.0f);
        b.st.Planes.Presets.VolumeInterval = c.step;
        std::string keys = "{wait 18}s{wait 9}";
        for (std::size_t i = 0; i < c.xs.size(); ++i) keys += " {wait 3s}";
        ASSERT_TRUE(b.record(keys + "{wait 5s}{Esc}"));
        for (int p = 1; p <= 4; ++p) EXPECT_EQ(b.xs(p), c.xs) << "plane " << p;
    }
}

// A wavelength scan: plane 1's monochromator is sent to the start, each
// point is taken there, then the instrument goes on by one step.
TEST(RecordSeries, TheMotorScansTheWavelengthsOfPlaneOne) {
    RecordingBench b;
    b.presets(1, 3, 5.0f);
    b.st.Planes.Presets.XQuantity = 1;
    b.st.Planes.Presets.StartWavelength = 400;
    b.st.Planes.Presets.WavelengthStep = 10;
    auto photometer = platform::makeSerialGroupInstrument(b.session.pc().machine, 33);
    photometer->setValue(1, 0.5);
    b.session.pc().com(1).connect(photometer.get());
    b.onSerial(1, 33, 1);
    for (int p = 2; p <= 4; ++p) b.onCard(p, 100 * p);
    ASSERT_TRUE(b.record("{wait 18}s{wait 30s}{Esc}"));
    b.session.pc().com(1).connect(nullptr);

    const std::vector<float> xs = b.xs(1);
    ASSERT_GE(xs.size(), 3u);
    EXPECT_EQ(std::vector<float>(xs.begin(), xs.begin() + 3), (std::vector<float>{400.0f, 410.0f, 420.0f}));
    for (int p = 2; p <= 4; ++p) EXPECT_EQ(b.xs(p), xs);
    EXPECT_FLOAT_EQ(b.st.data(1).YValues[1], 0.5f);
    std::vector<std::string> moves;
    const std::string heard = photometer->heardText();
    // Each move is sent until the instrument answers "OK" from there.
    for (std::size_t at = heard.find("GTO"); at != std::string::npos; at = heard.find("GTO", at + 1)) {
        const std::string move = heard.substr(at, heard.find('\n', at) - at);
        if (moves.empty() || moves.back() != move) moves.push_back(move);
    }
    std::vector<std::string> expected;
    for (std::size_t k = 0; k <= xs.size(); ++k) expected.push_back("GTO " + std::to_string(400 + 10 * k));
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(b.st.Planes.Presets.VolumeInterval, 10.0f);
    // The ports are closed and set up again at the next reading.
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(b.st.Converter.OpenPortTable[std::size_t(p)], 0);
    int16_t baud = 0, parity = 0, stop = 0, bits = 0, status = 0;
    converter::serial::GetLineSettings(b.st.Converter.Serial, 1, baud, parity, stop, bits, status);
    EXPECT_EQ(status, converter::serial::kPortNotOpen);
}

// The data of every plane is at stake: any plane with pairs brings the
// warning, and a series left before "s" keeps them all.
TEST(RecordSeries, DataOnAnyPlaneIsWarnedAboutAndKeptUntilTheStart) {
    struct Case {
        const char* what;
        int16_t display;
        std::vector<int> planesWithData;  // plane 1 is the current plane
        std::string keys;
        bool shown;  // the recording's screen came up
    };
    const Case cases[] = {
        {"Esc at the warning", 0, {3}, "{wait 18}{Esc}{wait 18}", false},
        {"large display, Esc before s", 0, {1, 3}, "{wait 18}x{wait 3s}{Esc}", true},
        {"graph, Esc before s", 1, {3}, "{wait 18}x{wait 3s}{Esc}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBench b;
        b.presets(c.display, 1, 1.0f);
        for (int p : c.planesWithData) b.setPairs(p, {{1, float(p)}, {3, 4}});
        bool warned = false, shown = false;
        b.look = [&] {
            const Cells s = look(b.session.pc());
            warned = warned || s.shows("Achtung: Der Rechner");
            shown = shown || b.st.Rt.graphics.mode() != 0 || s.shows(" Start mit: [S] ");
        };
        ASSERT_TRUE(b.record(c.keys));
        EXPECT_TRUE(warned);
        EXPECT_EQ(shown, c.shown);
        for (int p = 1; p <= 4; ++p) {
            const bool held = std::find(c.planesWithData.begin(), c.planesWithData.end(), p) != c.planesWithData.end();
            EXPECT_EQ(b.st.data(p).PairCount, held ? 2 : 0) << "plane " << p;
            if (held) {
                EXPECT_EQ(b.st.data(p).YValues[1], float(p)) << "plane " << p;
            }
        }
        EXPECT_EQ(b.st.Planes.UnsavedData, 0);
    }
}

// The live markers stand while the series waits for "s", and stay on the
// page once it started; a series never started takes them away.
TEST(RecordSeries, LiveMarkersStayOnlyOnAStartedPage) {
    Pixels page[2];
    for (int started = 0; started <= 1; ++started) {
        RecordingBench b;
        b.presets(1, 2, 1.0f);
        for (int p = 1; p <= 4; ++p) b.onCard(p, 500, 0.01f);  // 5.0: the middle of 0..10
        ASSERT_TRUE(b.record(started ? "{wait 18}s{wait 2s}{Esc}" : "{wait 18}x{wait 2s}{Esc}"));
        EXPECT_EQ(b.st.Rt.graphics.mode(), 0);
        page[started] = b.storedPage();
    }
    // Plane 1's marker: 14 x 8 pixels at x 74, its top on the row of 5.0
    // (53.5 to even).
    const Pixels band = rectangle(74, 0, 87, 100);
    const Pixels markers = added(page[0], page[1]);
    Pixels inBand;
    for (const Pixel& p : markers)
        if (band.count(p)) inBand.insert(p);
    EXPECT_FALSE(inBand.empty());
    for (const Pixel& p : inBand) {
        EXPECT_GE(p.second, 54);
        EXPECT_LT(p.second, 54 + 8);
    }
}

// A frame without an x division leaves the points without a place, a
// reading of a million lies far above every frame: the series records
// them and draws what has a place, clamped to the border.
TEST(RecordSeries, PointsWithoutAPlaceOrFarOffAreRecorded) {
    for (int16_t lines = 0; lines <= 1; ++lines) {
        SCOPED_TRACE(lines ? "lines" : "markers");
        RecordingBench b;
        b.presets(1, 1, 1.0f);
        b.st.Planes.Presets.JoinWithLines = lines;
        for (int p = 1; p <= 4; ++p) b.onCard(p, 1000, 1000.0f);
        b.setRanges(2, "0", "0.005", "0", "10");
        ASSERT_TRUE(b.record("{wait 18}s{wait 10s}{Esc}"));
        EXPECT_GE(b.st.data(1).PairCount, 3);
        EXPECT_EQ(b.st.data(2).YValues[1], 1e6f);
        EXPECT_EQ(b.st.Plot.Frame.Planes[2].XDivision, 0.0f);
        EXPECT_GT(b.buzzes(), 0);
        EXPECT_EQ(b.st.Rt.graphics.mode(), 0);
    }
}

// One instrument for every plane that falls silent: each reading times
// out, and Esc still ends the series.
TEST(RecordSeries, ASilentInstrumentForAllPlanesStillEndsOnEsc) {
    for (int16_t display : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(display);
        RecordingBench b;
        b.presets(display, 1, 1.0f);
        auto meter = platform::makeSerialGroupInstrument(b.session.pc().machine, 69);
        meter->setFault(platform::InstrumentFault::Silent);
        b.session.pc().com(1).connect(meter.get());
        for (int p = 1; p <= 4; ++p) b.onSerial(p, 69, 17);
        ASSERT_TRUE(b.record("{wait 18}s{wait 5s}{Esc}"));
        b.session.pc().com(1).connect(nullptr);
        EXPECT_LT(b.session.pc().machine.nowUs(), uint64_t(60) * 1000000);
        for (int p = 1; p <= 4; ++p) EXPECT_EQ(b.st.Converter.OpenPortTable[std::size_t(p)], 0);
    }
}

}  // namespace
}  // namespace measure
