// Reading pairs off the graph and moving y values, on CGA (one pixel a
// logical unit): plane 1 in its quadrant frame (left 64, bottom 91, 25
// units an x division, 7.5 a y division), its points on the current
// page. A watcher plays the keys and mouse steps and keeps, at each
// {dump NAME}, the lit pixels of the graphics screen (or the text cells
// when the text screen is up). The clock is the scripted one.
#include "measure/value_correction.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure/plane_frames.hpp"
#include "measure/tests/graph_bench.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/windows.hpp"

namespace measure {
namespace {

using support::Cells;
using support::GraphBench;
using support::Pixel;
using support::Pixels;

constexpr int kCell = 8;          // CGA character cell
constexpr int kStatusTop = 182;   // the status area of the bottom rows
constexpr int kReadoutLeft = 480; // the read-out of the top rows, from column 61
constexpr uint64_t kScriptTickUs = 54'925;  // a tick of the script's {wait N}

// Plays a script; at {dump NAME} keeps the screen. {dump midnight}
// instead moves the time of day so that midnight comes two ticks of the
// script ({wait 2}) later.
class Watcher : public platform::IdleAgent {
public:
    Watcher(GraphBench& b, const std::string& script) : b_(b) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        EXPECT_TRUE(steps.has_value()) << error;
        player_.emplace(b.session.pc(), steps ? std::move(*steps) : std::vector<platform::ScriptStep>{},
                        [this](const std::string& name) { keep(name); });
    }
    bool onIdle(platform::Machine& m, platform::PollKind kind) override { return player_->onIdle(m, kind); }
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override {
        return player_->nextDeadline(m);
    }
    bool finished() const override { return player_->finished(); }

    std::map<std::string, Pixels> pixels;
    std::map<std::string, Cells> cells;

private:
    void keep(const std::string& name) {
        platform::Pc& pc = b_.session.pc();
        if (name == "midnight") {
            const uint64_t twoTicks = 2 * kScriptTickUs;
            pc.machine.clock().setStart(platform::Clock::kDayUs - twoTicks - pc.machine.nowUs(), {});
            return;
        }
        if (pc.video.textMode()) {
            cells[name] = support::look(pc);
        } else {
            pixels[name] = b_.lit();
        }
    }
    GraphBench& b_;
    std::optional<platform::ScriptPlayer> player_;
};

struct Correction {
    GraphBench b;
    Pixels page;  // the prepared page, as the command finds it
    std::unique_ptr<Watcher> watch;

    // Plane 1 with the pairs in its quadrant frame, x 0..xMax, y 0..100,
    // the frame and the points on page 2, which is current.
    explicit Correction(const std::vector<std::pair<float, float>>& pairs, const std::string& xMax = "10",
                        platform::AdapterKind adapter = platform::AdapterKind::Cga)
        : b(adapter) {
        MeasureState& st = b.st;
        b.setPairs(1, pairs);
        b.setRanges(1, "0", xMax, "0", "100");
        st.data(1).PlaneTexts[11] = toolkit::PadRight("Probe A", 12);
        st.data(1).PlaneTexts[12] = toolkit::PadRight("01.02.2026", 12);
        st.Planes.Pages.CurrentGraphPage = 2;
        toolkit::SaveTextScreen(st.Tk);
        DrawPlaneFrames(st, 8);
        DrawPlaneFrames(st, 7);
        toolkit::PlotCurrentPlaneData(st.Tk, st.Plot, 5);
        page = b.lit();
        int16_t store = 1;
        toolkit::SaveScreenImage(st.Tk, store, st.Planes.RamDiskDrive, " ");
        toolkit::RestoreTextScreen(st.Tk);
        b.session.pc().speaker.clearLog();
    }

    void useMouse() {
        int16_t status = 0;
        toolkit::machine::ResetMouse(b.st.Tk.Low, status);
        b.st.Tk.Mouse.MouseAvailable = 1;
    }

    // Runs the command with the script; false when it still waited at the end.
    bool run(const std::string& script) {
        watch = std::make_unique<Watcher>(b, script);
        b.session.pc().machine.setIdleAgent(watch.get());
        return b.session.runUntilIdle([&] { ShowAndCorrectValues(b.st); });
    }
    const Pixels& kept(const std::string& name) {
        static const Pixels none;
        auto it = watch->pixels.find(name);
        if (it == watch->pixels.end()) {
            ADD_FAILURE() << "no screen kept as " << name;
            return none;
        }
        return it->second;
    }

    // The top-left pixel of what differs from the prepared page on the
    // graph (the read-out and the status area left out): the arrow's tip.
    Pixel arrowTip(const std::string& name) {
        const Pixels& now = kept(name);
        std::optional<Pixel> tip;
        const auto consider = [&](const Pixel& p) {
            const auto [x, y] = p;
            if (y >= kStatusTop || (y < 2 * kCell && x >= kReadoutLeft)) return;
            if (!tip || y < tip->second || (y == tip->second && x < tip->first)) tip = Pixel{x, y};
        };
        for (const Pixel& p : now)
            if (!page.count(p)) consider(p);
        for (const Pixel& p : page)
            if (!now.count(p)) consider(p);
        return tip.value_or(Pixel{-1, -1});
    }

    // The lit pixels of count cells from (row, col).
    static Pixels cellsOf(const Pixels& screen, int row, int col, int count) {
        Pixels out;
        for (const Pixel& p : screen) {
            const auto [x, y] = p;
            if (y >= (row - 1) * kCell && y < row * kCell && x >= (col - 1) * kCell && x < (col - 1 + count) * kCell)
                out.insert(p);
        }
        return out;
    }
    // What the text printed at (row, col) lights, on an empty page (after the run).
    Pixels printed(int row, int col, const std::string& text) {
        toolkit::EnterGraphicsMode(b.st.Tk);
        toolkit::LocateAndPrint(b.st.Tk, row, col, text);
        return cellsOf(b.lit(), row, col, int(text.size()));
    }
    // What the plane's marker at the logical point lights on an empty page.
    Pixels markerAt(float x, float y) {
        toolkit::EnterGraphicsMode(b.st.Tk);
        toolkit::PlotPointMarker(b.st.Tk, b.st.Plot, x, y, 0, 0);
        return b.lit();
    }
    // The graph band (rows 3..23) of a screen.
    static Pixels graph(const Pixels& screen) {
        Pixels out;
        for (const Pixel& p : screen)
            if (p.second >= 2 * kCell && p.second < kStatusTop) out.insert(p);
        return out;
    }
};

std::vector<std::pair<float, float>> ascending(std::vector<float> ys) {
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 0; i < ys.size(); ++i) out.push_back({float(i + 1), ys[i]});
    return out;
}

// The help window, taken away with a key.
const std::string kPastHelp = "{wait 5}{Enter}{wait 9}";

TEST(ShowAndCorrectValues, KeysChooseAPairMoveItsYAndEnterStoresIt) {
    const auto pairs = ascending({10, 20, 40, 50, 60, 70});
    Correction c(pairs);
    ASSERT_TRUE(c.run(kPastHelp + "{Right}{Right}{Enter}{wait 20}{dump start}{Up}{Up}{Up}{wait 5}{dump moved}"
                                  "{Enter}{wait 20}{Esc}"));
    // Pair 3 (x 3, y 40) lies on logical x 139, row 91 - 40 / 10 x 7.5 = 61.
    EXPECT_EQ(c.arrowTip("start"), (Pixel{139, 61}));
    EXPECT_EQ(c.arrowTip("moved"), (Pixel{139, 58}));
    const Pixels& moved = c.kept("moved");
    EXPECT_EQ(Correction::cellsOf(moved, 2, 71, 9), c.printed(2, 71, " 44"));
    EXPECT_EQ(Correction::cellsOf(moved, 1, 71, 9), c.printed(1, 71, " 3"));
    EXPECT_EQ(Correction::cellsOf(moved, 2, 64, 4), c.printed(2, 64, " 3"));

    MeasureState& st = c.b.st;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(st.data(1).YValues[std::size_t(i)], i == 3 ? 44.0f : pairs[std::size_t(i - 1)].second) << i;
    EXPECT_EQ(st.Planes.UnsavedData, 1);

    // The stored page: the marker at its new place and nothing else
    // changed on the graph; the label, title and date at their places.
    st.Planes.Pages.CurrentGraphPage = 2;
    const Pixels stored = c.b.storedPage();
    auto movedPairs = pairs;
    movedPairs[2].second = 44;
    Correction reference(movedPairs);
    // The old marker was erased in the background colour, grid dots under it too.
    Pixels expected = Correction::graph(reference.page);
    for (const Pixel& p : reference.markerAt(139, 61)) expected.erase(p);
    EXPECT_TRUE(Correction::graph(stored) == expected);
    EXPECT_EQ(Correction::cellsOf(stored, 1, 61, 20), c.printed(1, 61, std::string(13, ' ') + " S.: 2"));
    EXPECT_EQ(Correction::cellsOf(stored, 2, 49, 29), c.printed(2, 49, "Probe A" + std::string(10, ' ') + "01.02.2026"));
}

TEST(ShowAndCorrectValues, FewerThanFivePairsGetTheMessageAndNothingElse) {
    Correction c(ascending({10, 20, 40, 50}));
    ASSERT_TRUE(c.run("{wait 18}{dump message}{Enter}"));
    ASSERT_EQ(c.watch->cells.count("message"), 1u);
    EXPECT_TRUE(c.watch->cells["message"].shows(" Es sind zu wenig Daten im Speicher ! "));
    EXPECT_TRUE(c.watch->pixels.empty());
    EXPECT_EQ(c.b.st.Planes.UnsavedData, 0);
}

struct BoundCase {
    const char* what;
    std::string keys;  // after the help window, up to the confirming Enter
    int pair;          // the pair that changes
    float y;           // its new value
    int buzzes;
};

TEST(ShowAndCorrectValues, TheIndexAndThePointerRowStopAtTheirBoundsWithTheBuzz) {
    std::string toPair95;
    for (int k = 0; k < 9; ++k) toPair95 += "{Ctrl+Right}";
    toPair95 += "{Right}{Right}{Right}{Right}";
    std::string up40, down40;
    for (int k = 0; k < 40; ++k) up40 += "{Up}", down40 += "{Down}";
    // y 50 lies on row 91 - 37.5, held to 54 (halves to even); row 53 is
    // 38 x 10 / 7.5 above 0. Rows 16 and 91 are those of 100 and 0.
    const float oneUp = 38.0f * 10.0f / 7.5f;
    const BoundCase cases[] = {
        {"Ctrl+Right from pair 95 of 100", toPair95 + "{Ctrl+Right}{Enter}{wait 20}{Up}", 100, oneUp, 1},
        {"Left from pair 1", "{Left}{Enter}{wait 20}{Up}", 1, oneUp, 1},
        {"Ctrl+Left from pair 5", "{Right}{Right}{Right}{Right}{Ctrl+Left}{Enter}{wait 20}{Up}", 1, oneUp, 1},
        {"Up past the y maximum", "{Enter}{wait 20}" + up40, 1, 100.0f, 2},
        {"Down past the y minimum", "{Enter}{wait 20}" + down40, 1, 0.0f, 3},
    };
    for (const BoundCase& bc : cases) {
        SCOPED_TRACE(bc.what);
        Correction c(ascending(std::vector<float>(100, 50.0f)), "100");
        ASSERT_TRUE(c.run(kPastHelp + bc.keys + "{Enter}{wait 20}{Esc}"));
        const auto& y = c.b.st.data(1).YValues;
        for (int i = 1; i <= 100; ++i) EXPECT_EQ(y[std::size_t(i)], i == bc.pair ? bc.y : 50.0f) << i;
        EXPECT_EQ(c.b.buzzes(), bc.buzzes);
    }
}

TEST(ShowAndCorrectValues, EscInPhaseOneKeepsThePairAndTheCorrectionsBefore) {
    const auto pairs = ascending({10, 20, 40, 50, 60});
    Correction c(pairs);
    ASSERT_TRUE(c.run(kPastHelp + "{Enter}{wait 20}{Up}{Up}{Enter}{wait 20}{Right}{Enter}{wait 20}{Up}{Up}{Esc}"));
    const auto& y = c.b.st.data(1).YValues;
    EXPECT_NE(y[1], 10.0f);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(y[std::size_t(i)], pairs[std::size_t(i - 1)].second) << i;
    EXPECT_EQ(c.b.st.Planes.UnsavedData, 1);
    EXPECT_TRUE(c.b.session.pc().video.textMode());
}

TEST(ShowAndCorrectValues, APairOutsideTheFrameHoldsTheArrowInsideThePage) {
    struct Case {
        const char* what;
        std::pair<float, float> far;
        Pixel tip;
    };
    const Case cases[] = {
        // x 30 lies on logical x 64 + 750: the arrow (13 x 8) stops at 627.
        {"beyond the x maximum", {30.0f, 50.0f}, {627, 54}},
        // y 500 lies 375 units above the frame's foot: row 0.
        {"above the y maximum", {3.0f, 500.0f}, {139, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto pairs = ascending({10, 20, 40, 50, 60});
        pairs[2] = k.far;
        Correction c(pairs);
        EXPECT_NO_THROW(EXPECT_TRUE(c.run(kPastHelp + "{Right}{Right}{wait 5}{dump far}{Esc}")));
        EXPECT_EQ(c.arrowTip("far"), k.tip);
    }
}

TEST(ShowAndCorrectValues, TheMouseOverDescendingXChoosesPairOneAndItsRowIsHeldInTheFrame) {
    struct Case {
        int pointerY;
        float y;
        int buzzes;
    };
    // Row 58 stands for 44; rows 16 and 91 are those of 100 and 0.
    const Case cases[] = {{58, 44.0f, 0}, {5, 100.0f, 1}, {150, 0.0f, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pointerY);
        std::vector<std::pair<float, float>> pairs;
        for (int i = 1; i <= 6; ++i) pairs.push_back({float(11 - i), 10.0f * float(i)});
        Correction c(pairs);
        c.useMouse();
        // "ja", the help window, a click in phase 0 over the middle of the
        // frame, then a click in phase 1 with the pointer on the row given
        // (after the buzz, which takes 8 ticks).
        ASSERT_TRUE(c.run("{wait 5}{click 7,30}{wait 9}{Enter}{wait 9}{movepx 200,70}{wait 4}{press left}{wait 3}"
                          "{release left}{wait 20}{movepx 200," +
                          std::to_string(k.pointerY) + "}{wait 12}{press left}{wait 3}{release left}{wait 20}{Esc}"));
        const auto& y = c.b.st.data(1).YValues;
        EXPECT_EQ(y[1], k.y);
        for (int i = 2; i <= 6; ++i) EXPECT_EQ(y[std::size_t(i)], pairs[std::size_t(i - 1)].second) << i;
        EXPECT_EQ(c.b.buzzes(), k.buzzes);
    }
}

TEST(ShowAndCorrectValues, OnTheEgaTheStatusRowsLieAtRows42And43AndTheValueIsStored) {
    Correction c(ascending({10, 20, 40, 50, 60, 70}), "10", platform::AdapterKind::Ega);
    EXPECT_NO_THROW(EXPECT_TRUE(c.run(kPastHelp + "{Right}{Right}{Enter}{wait 20}{Up}{Up}{Up}{Enter}{wait 20}{Esc}")));
    EXPECT_EQ(c.b.st.data(1).YValues[3], 44.0f);
    EXPECT_EQ(c.b.st.Planes.UnsavedData, 1);
    EXPECT_TRUE(c.b.session.pc().video.textMode());
}

struct ClickCase {
    const char* what;
    bool right;        // a right click first
    int gapTicks;      // from the right button's release to the left press
    bool overMidnight; // midnight falls just before the left press
    bool confirms;
};

TEST(ShowAndCorrectValues, ALeftClickSoonAfterARightClickCancelsElseItConfirms) {
    const ClickCase cases[] = {
        {"0.1 s after a right click", true, 0, false, false},
        {"0.3 s after a right click", true, 6, false, true},
        {"0.1 s after a right click, across midnight", true, 0, true, false},
        {"0.3 s after a right click, across midnight", true, 6, true, true},
        {"no right click, just after midnight", false, 0, true, true},
    };
    for (const ClickCase& k : cases) {
        SCOPED_TRACE(k.what);
        Correction c(ascending({10, 20, 40, 50, 60}));
        c.useMouse();
        // Midnight, when it comes, comes as the right button is let go.
        std::string clicks = k.overMidnight ? "{dump midnight}" : "";
        if (k.right) {
            clicks += "{press right}{wait 2}{release right}";
            if (k.gapTicks > 0) clicks += "{wait " + std::to_string(k.gapTicks) + "}";
        } else {
            clicks += "{wait 2}";
        }
        clicks += "{press left}{wait 3}{release left}{wait 20}";
        // Phase 0 takes pair 1 (pointer left of x 1), phase 1 ends by the clicks.
        ASSERT_TRUE(c.run("{wait 5}{click 7,30}{wait 9}{Enter}{wait 9}{movepx 70,70}{wait 4}{press left}{wait 3}"
                          "{release left}{wait 20}{movepx 70,58}{wait 4}" +
                          clicks + "{Esc}"));
        EXPECT_EQ(c.b.st.data(1).YValues[1], k.confirms ? 44.0f : 10.0f);
        EXPECT_EQ(c.b.st.Planes.UnsavedData, k.confirms ? 1 : 0);
    }
}

}  // namespace
}  // namespace measure
