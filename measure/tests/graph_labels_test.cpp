// "Beschriften der Graphik" on CGA and EGA (8 x 8 cells on both): the
// stored page after a labelling against the page before, pixel by pixel
// with its colours. The page carries a graph where the letters go: a
// line along row 115 and a filled box over the left edge around the
// cursor's start row.
#include "measure/graph_labels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/tests/graph_bench.hpp"
#include "platform/devices/font.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using platform::AdapterKind;
using support::GraphBench;

// The help window waits for its key first.
const std::string kPastHelp = "{wait 9}{Enter}";

std::string times(int n, const std::string& key) {
    std::string s;
    for (int k = 0; k < n; ++k) s += key;
    return s;
}

// Every pixel of the screen with its colour.
struct Page {
    int width = 0;
    std::vector<uint8_t> px;
    uint8_t& at(int x, int y) { return px[std::size_t(y * width + x)]; }
    friend bool operator==(const Page&, const Page&) = default;
};
// Where two pages differ, for a failure's message.
std::string differences(const Page& a, const Page& b) {
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) {
        if (a.px[i] == b.px[i]) continue;
        if (++n <= 12)
            out += " (" + std::to_string(int(i) % a.width) + "," + std::to_string(int(i) / a.width) + "): " +
                   std::to_string(a.px[i]) + " not " + std::to_string(b.px[i]);
    }
    return std::to_string(n) + " pixels differ" + out;
}

struct Bench : GraphBench {
    explicit Bench(AdapterKind kind) : GraphBench(kind) {
        showStoredPage();
        platform::Graphics& g = st.Rt.graphics;
        g.line(0, 115, g.width() - 1, 115, -1);
        g.box(0, 100, 40, 130, -1, true);
        int16_t mode = 1;
        toolkit::SaveScreenImage(st.Tk, mode, st.Planes.RamDiskDrive, " ");
        before = page();
        toolkit::RestoreTextScreen(st.Tk);
    }
    Page before;

    Page page() {
        const platform::Graphics& g = st.Rt.graphics;
        Page p{g.width(), {}};
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) p.px.push_back(uint8_t(g.point(x, y)));
        return p;
    }
    Page stored() {
        showStoredPage();
        return page();
    }

    // The letter as the labelling puts it: its glyph in the foreground,
    // by exclusive-or.
    void xorLetter(Page& p, char letter, int x, int y) {
        platform::Graphics& g = st.Rt.graphics;
        const platform::Font& font = platform::consoleFont(g.cellHeight());
        for (int r = 0; r < g.cellHeight(); ++r)
            for (int b = 0; b < 8; ++b)
                if ((font.row(uint8_t(letter), r) >> (7 - b)) & 1) p.at(x + b, y + r) ^= uint8_t(g.foreground());
    }
    void clearCell(Page& p, int x, int y) {
        for (int r = 0; r < st.Plot.Limits.CharHeight; ++r)
            for (int b = 0; b < st.Plot.Limits.CharWidth; ++b) p.at(x + b, y + r) = 0;
    }

    void label(const std::string& keys) {
        ASSERT_TRUE(run(kPastHelp + keys, [&] { LabelGraphPage(st); })) << "still labelling";
        EXPECT_EQ(st.Rt.graphics.mode(), 0) << "not back on the text screen";
    }
};

const std::vector<AdapterKind> kAdapters = {AdapterKind::Cga, AdapterKind::Ega};

TEST(LabelGraphPage, LettersGoOntoThePageByExclusiveOrAndBackspaceClearsTheCell) {
    // The cursor starts at (112, 112), one cell right of x 104.
    struct Op {
        char letter;  // 0: the cell cleared
        int x, y;
    };
    struct Case {
        const char* what;
        std::string keys;
        std::vector<Op> ops;
        int buzzes;
    };
    const std::vector<Case> cases = {
        {"letters side by side, each over the graph", "AB{Esc}", {{'A', 112, 112}, {'B', 120, 112}}, 0},
        {"the same letter again at its place takes it away", "A{Left}A{Esc}", {}, 0},
        {"Esc in the key help closes only the help", "{F1}{wait 9}{Esc}A{Esc}", {{'A', 112, 112}}, 0},
        {"Backspace at x 0 stays there and clears the cell, graph and all", times(14, "{Left}") + "{Bksp}A{Esc}",
         {{0, 0, 112}, {'A', 0, 112}}, 1},
        {"Enter, Tab and unknown keys write nothing", "{Enter}{Tab}{F5}A{Esc}", {{'A', 112, 112}}, 0},
    };
    for (AdapterKind kind : kAdapters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == AdapterKind::Cga ? " (CGA)" : " (EGA)"));
            Bench b(kind);
            b.label(c.keys);
            const Page after = b.stored();
            Page expected = b.before;
            for (const Op& op : c.ops) {
                if (op.letter == 0) {
                    b.clearCell(expected, op.x, op.y);
                } else {
                    b.xorLetter(expected, op.letter, op.x, op.y);
                }
            }
            EXPECT_EQ(differences(after, expected), "0 pixels differ");
            EXPECT_EQ(b.buzzes(), c.buzzes);
        }
    }
}

TEST(LabelGraphPage, ALetterPastTheRightEdgeGoesOnAtXOneACellLowerDownToTheLastTextRow) {
    // 64 cells right: x 624; A there, then three cells up from where the
    // cursor went and B, clear of the key hint (whose strip comes back at
    // the end, over anything written on it).
    struct Case {
        AdapterKind kind;
        std::string down;  // from y 112
        int y, nextY;
    };
    const std::vector<Case> cases = {
        {AdapterKind::Cga, times(10, "{Down}"), 192, 192},
        {AdapterKind::Ega, times(23, "{Down}") + "{Alt+T}", 300, 308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Bench b(c.kind);
        b.label(times(64, "{Right}") + c.down + "A{Up}{Up}{Up}B{Esc}");
        const Page after = b.stored();
        Page expected = b.before;
        b.xorLetter(expected, 'A', 624, c.y);
        b.xorLetter(expected, 'B', 1, c.nextY - 24);
        EXPECT_EQ(differences(after, expected), "0 pixels differ");
        EXPECT_EQ(b.buzzes(), 0);
    }
}

TEST(LabelGraphPage, TheCursorIsHeldInsideTheTextAreaWithTheBuzz) {
    // From (112, 112): up past row 0, then a click far right and low, then
    // one pixel further right and down. The click comes while the cursor
    // reads keys (not inside its wait of a tick), with no key waiting: the
    // click flushes the keys typed meanwhile.
    Bench b(AdapterKind::Cga);
    int16_t status = 0;
    toolkit::machine::ResetMouse(b.st.Tk.Low, status);
    ASSERT_EQ(status, -1);
    b.st.Tk.Mouse.MouseAvailable = 1;
    b.label(times(15, "{Up}") + "A{Enter}{wait 9}{movepx 639,199}{press left}{wait 3}{release left}" +
            "{wait 9}{Ctrl+Right}{Ctrl+PgDn}B{Esc}");
    const Page after = b.stored();
    Page expected = b.before;
    b.xorLetter(expected, 'A', 112, 0);
    b.xorLetter(expected, 'B', 632, 192);
    EXPECT_EQ(differences(after, expected), "0 pixels differ");
    // Up: one at row 0; the click: x and y; Ctrl: x and y again.
    EXPECT_EQ(b.buzzes(), 5);
}

TEST(LabelGraphPage, TheHelpWindowComesFirstAndTheKeyHintGoesAtTheEnd) {
    Bench b(AdapterKind::Ega);
    ASSERT_TRUE(b.run("{wait 9}{dump help}{Enter}{Esc}", [&] { LabelGraphPage(b.st); }));
    const support::Cells& help = b.session.dump("help");
    EXPECT_EQ(help.rowOf(" Einige Hinweise zur Beschriftung der Graphik : "), 4);
    EXPECT_TRUE(help.shows("Ende der Beschriftung mit Taste [Esc]!"));
    EXPECT_TRUE(help.shows("wie üblich mit den Cursortasten über den Bildschirm bewegt wer- "));
    EXPECT_EQ(differences(b.stored(), b.before), "0 pixels differ");
}

}  // namespace
}  // namespace measure
