// The graph-page commands: showing, switching, alternating and printing
// the two pages of the page store, on CGA (pages in memory) and EGA
// (pages on the RAM disk, alternated in the two video pages). Each stored
// page carries a white block of its own, so the rendered screen tells
// which graph page is shown; a watcher notes it whenever the program
// waits. The clock is the scripted one.
#include "measure/graph_page_commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "measure/tests/session.hpp"
#include "platform/host/render.hpp"
#include "platform/pc/bda.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using platform::AdapterKind;
using support::Session;
using support::SessionConfig;

constexpr int kMarkTop = 60;
// Where the block of graph page p lies.
constexpr int markLeft(int page) { return 100 * page; }
constexpr uint32_t kWhite = 0xFFFFFF;

// Which graph page a rendered screen shows: 1 or 2 by its block, 0 when
// neither or both are there (the text screen, an empty picture).
int shownPage(const platform::Pc& pc) {
    if (pc.video.textMode()) return 0;
    const platform::Frame f = platform::renderScreen(pc);
    const bool one = f.at(markLeft(1) + 4, kMarkTop + 4) == kWhite;
    const bool two = f.at(markLeft(2) + 4, kMarkTop + 4) == kWhite;
    return one == two ? 0 : (one ? 1 : 2);
}

// Plays a key script and notes, whenever the program waits with a changed
// screen, which graph page is shown, from which tick on. A command still
// running ten minutes of machine time after the start is stopped (the
// run then counts as not returned), so a fault cannot wait for ever.
class PageWatch : public platform::IdleAgent {
public:
    struct Seen {
        int page;
        uint32_t tick;
        uint64_t us;
    };

    PageWatch(platform::Pc& pc, const std::string& script)
        : pc_(pc), stopAtUs_(pc.machine.nowUs() + 600'000'000) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        EXPECT_TRUE(steps.has_value()) << error;
        player_.emplace(pc, steps ? std::move(*steps) : std::vector<platform::ScriptStep>{});
    }
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        if (m.nowUs() > stopAtUs_) throw platform::MachineHalt::scriptDone();
        if (m.videoGeneration() != generation_) {
            generation_ = m.videoGeneration();
            const int page = shownPage(pc_);
            if (seen.empty() || seen.back().page != page)
                seen.push_back({page, m.raw32(platform::bda::kTicks), m.nowUs()});
        }
        return player_->onIdle(m, kind);
    }
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override {
        return player_->nextDeadline(m);
    }
    bool finished() const override { return player_->finished(); }

    std::vector<int> pages() const {
        std::vector<int> p;
        for (const Seen& s : seen) p.push_back(s.page);
        return p;
    }

    std::vector<Seen> seen;

private:
    platform::Pc& pc_;
    std::optional<platform::ScriptPlayer> player_;
    uint64_t generation_ = ~uint64_t(0);
    uint64_t stopAtUs_;
};

int16_t adapterTypeOf(AdapterKind k) { return k == AdapterKind::Cga ? 1 : 3; }

// The program's state after its start-up: both pages stored, each with its
// block, page 1 current, a menu line on the text screen.
class Pages {
public:
    explicit Pages(AdapterKind kind) : s(SessionConfig{.adapter = kind}), st(s.newState()) {
        FillDefaults(st);
        st.Planes.Limits.CurrentPlane = 1;
        st.device().AdapterType = adapterTypeOf(kind);
        st.device().PrinterPort = 1;
        st.Planes.CurrentDrive = "C";
        st.Planes.RamDiskDrive = std::string(1, s.rt().dos.lastDriveLetter());
        int16_t mouse = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, mouse);
        toolkit::DimensionGraphPages(st.Tk);
        toolkit::StoreBothGraphPages(st.Tk);
        s.rt().console.locate(1, 1);
        s.rt().console.print("Graphik-Menue");
        for (int16_t page = 1; page <= 2; ++page)
            drawOnPage(page, [&](platform::Graphics& g) {
                g.box(markLeft(page), kMarkTop, markLeft(page) + 40, kMarkTop + 20, 15, true);
            });
        st.Planes.Pages.CurrentGraphPage = 1;
    }

    // Draws on a stored page, which stays current, as a drawing command does.
    template <class Draw>
    void drawOnPage(int16_t page, Draw draw) {
        toolkit::SaveTextScreen(st.Tk);
        st.Planes.Pages.CurrentGraphPage = page;
        toolkit::LoadScreenImage(st.Tk, 1, st.Planes.RamDiskDrive, " ");
        draw(s.rt().graphics);
        int16_t mode = 1;
        toolkit::SaveScreenImage(st.Tk, mode, st.Planes.RamDiskDrive, " ");
        toolkit::RestoreTextScreen(st.Tk);
    }
    ~Pages() { s.pc().machine.setIdleAgent(nullptr); }

    // Runs the command with the keys; true when it returned (rather than
    // waiting on when the keys were used up).
    template <class Fn>
    bool run(const std::string& script, Fn command) {
        watch.emplace(s.pc(), script);
        s.pc().machine.setIdleAgent(&*watch);
        return s.runUntilIdle([&] { command(st); });
    }
    bool menuBack() { return s.screen().text(1, 1, 13) == "Graphik-Menue" && s.pc().video.textMode(); }

    Session s;
    MeasureState& st;
    std::optional<PageWatch> watch;
};

const char* nameOf(AdapterKind k) { return k == AdapterKind::Cga ? "CGA" : "EGA"; }

TEST(GraphPageCommands, ShowAndSwitchShowTheCurrentPageAndTwoSwitchesReturn) {
    for (AdapterKind kind : {AdapterKind::Cga, AdapterKind::Ega}) {
        SCOPED_TRACE(nameOf(kind));
        Pages b(kind);
        struct Step {
            void (*command)(MeasureState&);
            int shown;
            int16_t currentAfter;
        };
        for (const Step& step : {Step{ShowGraphPage, 1, 1}, Step{SwitchGraphPage, 2, 2}, Step{ShowGraphPage, 2, 2},
                                 Step{SwitchGraphPage, 1, 1}}) {
            ASSERT_TRUE(b.run("{wait 5}x", step.command));
            EXPECT_EQ(b.watch->pages(), std::vector<int>{step.shown});
            EXPECT_EQ(b.st.Planes.Pages.CurrentGraphPage, step.currentAfter);
            EXPECT_TRUE(b.menuBack());
        }
    }
}

struct AlternationCase {
    AdapterKind adapter;
    std::string endKey;
    std::vector<int> shown;  // the pages in the order they were shown
};

TEST(AlternateGraphPages, ShowsThePagesInTurnEveryHalfSecondUntilAnotherKey) {
    const AlternationCase cases[] = {
        // EGA: graph page 2 in the shown video page first; the flips show 1, then 2.
        {AdapterKind::Ega, "q", {2, 1, 2, 1, 2}},
        {AdapterKind::Ega, "{Esc}", {2, 1, 2, 1, 2}},
        // The button is looked at once a pass, after the page of the pass
        // was loaded: held over one it ends the loop (after a short wait).
        {AdapterKind::Cga, "{press left}{wait 12}{release left}", {1, 2, 1, 2, 1, 2}},
        {AdapterKind::Cga, "{F1}", {1, 2, 1, 2, 1}},
    };
    for (const AlternationCase& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.adapter)) + " " + c.endKey);
        Pages b(c.adapter);
        b.st.Planes.Pages.CurrentGraphPage = 2;
        // 0.5 s a change: ten ticks (TIMER passes start + 0.5 in the tenth).
        ASSERT_TRUE(b.run("{wait 45}" + c.endKey, AlternateGraphPages));
        EXPECT_EQ(b.watch->pages(), c.shown);
        const auto& seen = b.watch->seen;
        for (std::size_t i = 1; i + 2 < seen.size(); ++i) EXPECT_EQ(seen[i + 1].tick - seen[i].tick, 10u) << i;
        EXPECT_EQ(b.st.Planes.Pages.CurrentGraphPage, 2);
        EXPECT_TRUE(b.menuBack());
    }
}

struct DelayCase {
    std::string keys;
    uint32_t ticksApart;  // between the last changes
};

TEST(AlternateGraphPages, TheDelayStopsAtFiveAndAtZeroSeconds) {
    const DelayCase cases[] = {
        // 0.5 + 95 x 0.05 would be 5.25 s (96 ticks); 5.0 s is 92 ticks.
        {std::string(95, '-') + "{wait 300}", 92},
        // 0.5 - 10 x 0.1 would be below 0: still one change a tick, never more.
        {std::string(10, '+') + "{wait 30}", 1},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.keys.substr(0, 3));
        Pages b(AdapterKind::Ega);
        ASSERT_TRUE(b.run(c.keys + "x", AlternateGraphPages));
        const auto& seen = b.watch->seen;
        ASSERT_GE(seen.size(), 6u);
        for (std::size_t i = seen.size() - 5; i + 2 < seen.size(); ++i) {
            EXPECT_EQ(seen[i + 1].tick - seen[i].tick, c.ticksApart) << i;
            EXPECT_NE(seen[i].page, seen[i + 1].page);
        }
        EXPECT_EQ(b.st.Planes.Pages.CurrentGraphPage, 1);
        EXPECT_TRUE(b.menuBack());
    }
}

TEST(AlternateGraphPages, APauseThatRunsOverMidnightEndsAtMidnight) {
    Pages b(AdapterKind::Ega);
    platform::Machine& m = b.s.pc().machine;
    m.setScriptedTimeLimitUs(60'000'000);  // a wait for the next day fails fast
    m.clock().setStart(platform::Clock::kDayUs - 300'000 - m.nowUs(), {});
    const uint64_t start = m.nowUs();
    ASSERT_TRUE(b.run("{wait 20}x", AlternateGraphPages));
    const auto& seen = b.watch->seen;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].page, 1);
    EXPECT_LT(seen[1].us - start, 400'000u);  // at midnight, not at 0.5 s into the new day
}

// ---- printing --------------------------------------------------------------------------------

struct PrintCase {
    int16_t printerType, patternOption;
    std::string start;      // the printer's first bytes
    bool blueIsBlack;       // a colour-1 pixel prints black (else grey)
};

TEST(PrintGraphPage, PrintsTheCurrentPageInTheFormTheSettingsGiveThenAFormFeed) {
    const std::string esc = "\x1B";
    const PrintCase cases[] = {
        {1, 2, esc + "3\x18\r\n" + esc + "K\x5E\x01", true},
        {1, 0, esc + "3\x18\r\n" + esc + "K\x5E\x01", false},
        {0, 2, esc + "3\x18\r\n" + esc + "K\x5E\x01", true},
        {3, 2, esc + "*t150R" + esc + "*r1A" + esc + "*b80W", true},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.printerType) + ", option " + std::to_string(c.patternOption));
        Pages b(AdapterKind::Ega);
        // A blue line across the top of page 2, which is current.
        b.drawOnPage(2, [](platform::Graphics& g) { g.line(0, 0, 639, 0, 1); });
        b.st.device().PrinterType = c.printerType;
        b.st.device().HardcopyPatternOption = c.patternOption;
        b.s.pc().speaker.clearLog();

        ASSERT_TRUE(b.run("", PrintGraphPage));
        const std::string& sent = b.s.rt().printers.sent(1);
        EXPECT_EQ(sent.substr(0, c.start.size()), c.start);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), '\x0C');
        if (c.start.find("K") != std::string::npos) {
            // 80 lines of CR LF ESC K and 350 bytes, the bottom scan line first.
            ASSERT_EQ(sent.size(), 3u + 80u * 356u + 1u);
            auto byteAt = [&](int x, int y) { return uint8_t(sent[std::size_t(3 + x / 8 * 356 + 6 + 349 - y)]); };
            const uint8_t top = byteAt(0, 0);  // the blue line
            const uint8_t block = byteAt(markLeft(2) + 8, kMarkTop + 4);
            EXPECT_EQ(top == 0xFF, c.blueIsBlack) << int(top);
            EXPECT_NE(top, 0x00);
            EXPECT_EQ(block, 0xFF);
        } else {
            const std::string end = esc + "*rB\x0C";
            EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
        }
        EXPECT_TRUE(b.s.pc().speaker.log().empty());
        EXPECT_EQ(b.st.Planes.Pages.CurrentGraphPage, 2);
        EXPECT_TRUE(b.menuBack());
    }
}

struct FailedPrintCase {
    int16_t port;
    platform::PrinterState state;  // of LPT1
};

TEST(PrintGraphPage, AFailedPrintPlaysGECAndSendsNoFormFeed) {
    const FailedPrintCase cases[] = {
        {1, platform::PrinterState::OffLine},
        {1, platform::PrinterState::PaperOut},
        {0, platform::PrinterState::Ready},  // no settings file
        {4, platform::PrinterState::Ready},  // there is no LPT4
    };
    for (const FailedPrintCase& c : cases) {
        SCOPED_TRACE("LPT" + std::to_string(c.port));
        Pages b(AdapterKind::Cga);
        b.st.device().PrinterPort = c.port;
        b.st.device().PrinterType = 1;
        b.s.rt().printers.setState(1, c.state);
        b.s.pc().speaker.clearLog();

        ASSERT_TRUE(b.run("", PrintGraphPage));
        for (int port = 1; port <= 3; ++port)
            EXPECT_EQ(b.s.rt().printers.sent(port).find('\x0C'), std::string::npos) << "LPT" << port;
        if (c.port != 1) {
            EXPECT_TRUE(b.s.rt().printers.sent(1).empty());
        }
        const std::vector<double> notes = {784.0, 659.3, 523.3};  // G, E, C of the fourth octave
        const auto& tones = b.s.pc().speaker.log();
        ASSERT_EQ(tones.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_NEAR(tones[i].frequencyHz, notes[i], 2.0) << i;
        EXPECT_EQ(b.st.device().PrinterPort, c.port);
        EXPECT_TRUE(b.menuBack());
    }
}

}  // namespace
}  // namespace measure
