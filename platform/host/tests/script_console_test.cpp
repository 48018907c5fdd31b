// Key scripts (parsing and playing into a waiting program), the run
// time's console and the option parser.
#include <gtest/gtest.h>

#include "platform/pc/bda.hpp"
#include "platform/basic/console.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/host/key_script.hpp"
#include "platform/host/options.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {
namespace {

using Kind = ScriptStep::Kind;

// Checks the parts a scripted run is built from, each on its own. Parsed scripts are compared with
// step lists made here, and a ScriptPlayer is set as a machine's idle agent and moves on while the
// test makes BIOS keyboard and mouse calls as a program would. The console is judged by the
// characters and attributes it leaves in video memory, and the option parser by its result and the
// fields it fills. A player must be set as idle agent before the first key is asked for, or
// nothing types.
ScriptStep step(Kind k, uint16_t key = 0, uint64_t us = 0, int a = 0, int b = 0, std::string file = {}) {
    ScriptStep s;
    s.kind = k;
    s.keyWord = key;
    s.waitUs = us;
    s.a = a;
    s.b = b;
    s.file = std::move(file);
    return s;
}

TEST(KeyScript, ParsesEveryKindOfStep) {
    std::string error;
    const auto steps = parseKeyScript(
        "aÄ{Enter}{Alt}{Alt+M}{Ctrl+C}{wait 18}{wait 2s}{click 3,4}{rclick 1,80}{move 25,1}"
        "{movepx 100,50}{press left}{release right}{dump out.txt}{shot s.png}{{\n",
        error);
    ASSERT_TRUE(steps) << error;
    // A key word has the scan code in its high byte and the CP437 character in its low byte:
    // 0x1E61 is scan 1Eh with "a", 0x288E is scan 28h with Ä. A bare wait counts timer ticks of
    // 54925 µs, so 18 become 988650 µs, while "2s" is 2000000 µs. A doubled brace types one brace,
    // and the newline at the end adds no step.
    const std::vector<ScriptStep> want = {
        step(Kind::Key, 0x1E61),          step(Kind::Key, 0x288E),
        step(Kind::Key, 0x1C0D),          step(Kind::AltTap),
        step(Kind::AltKey, 0x3200),       step(Kind::CtrlKey, 0x2E03),
        step(Kind::Wait, 0, 18 * 54925),  step(Kind::Wait, 0, 2000000),
        step(Kind::Click, 0, 0, 3, 4),    step(Kind::RightClick, 0, 0, 1, 80),
        step(Kind::Move, 0, 0, 25, 1),    step(Kind::MovePixels, 0, 0, 100, 50),
        step(Kind::Press, 0, 0, 0),       step(Kind::Release, 0, 0, 1),
        step(Kind::Dump, 0, 0, 0, 0, "out.txt"), step(Kind::Shot, 0, 0, 0, 0, "s.png"),
        step(Kind::Key, 0x1A7B),
    };
    EXPECT_EQ(*steps, want);
}

TEST(KeyScript, RefusesFaultsWithTheirPlace) {
    // One fault each: an unclosed brace, a wait without a number, a row below 1, an unknown
    // button, an unknown key name, a missing file name, and a character that CP437 does not have.
    for (const char* bad : {"{Enter", "{wait x}", "{click 0,1}", "{press thumb}", "{Hyper}", "{dump}", "€"}) {
        std::string error;
        EXPECT_FALSE(parseKeyScript(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// A script that does not parse is reported here and gives an empty list, so the caller is never
// handed an empty optional.
std::vector<ScriptStep> parse(const char* text) {
    std::string error;
    auto s = parseKeyScript(text, error);
    EXPECT_TRUE(s) << error;
    return s ? *s : std::vector<ScriptStep>{};
}

uint16_t readKey(Pc& pc) {
    Regs r;
    // AH=00h waits until a key is there and removes it; the player gets its turn during that wait.
    r.ax = 0x0000;
    pc.machine.interrupt(0x16, r);
    return r.ax;
}

TEST(ScriptPlayer, TypesIntoAKeyWaitAndWaitsAsTold) {
    Pc pc;
    ScriptPlayer player(pc, parse("x{wait 36}{Esc}"));
    pc.machine.setIdleAgent(&player);
    const uint64_t t0 = pc.machine.nowUs();
    EXPECT_EQ(readKey(pc), 0x2D78);
    EXPECT_EQ(readKey(pc), 0x011B);
    const uint64_t waited = pc.machine.nowUs() - t0;
    // The wait must last its full 36 ticks, 1977300 µs, and may run over by less than two, up to
    // 2087150 µs.
    EXPECT_GE(waited, 36u * 54925);
    EXPECT_LT(waited, 38u * 54925);
    EXPECT_TRUE(player.finished());
    // Nothing left: the next wait for input ends the run.
    EXPECT_THROW(readKey(pc), MachineHalt);
}

TEST(ScriptPlayer, KeysWaitUntilTheProgramHasTakenTheLastOne) {
    Pc pc;
    ScriptPlayer player(pc, parse("ab"));
    pc.machine.setIdleAgent(&player);
    // The program polls without reading: only one key may arrive.
    for (int i = 0; i < 50; ++i) {
        Regs r;
        // AH=01h only looks at the next key and leaves it in the buffer, so the b has to be held
        // back however often this is called.
        r.ax = 0x0100;
        pc.machine.interrupt(0x16, r);
    }
    EXPECT_EQ(pc.keyboard.ringCount(), 1);
    EXPECT_EQ(readKey(pc), 0x1E61);
    EXPECT_EQ(readKey(pc), 0x3062);
}

TEST(ScriptPlayer, AClickHoldsTheButtonForATickAndAnAltTapForTwo) {
    Pc pc;
    ScriptPlayer player(pc, parse("{click 5,10}{Alt}"));
    pc.machine.setIdleAgent(&player);
    Regs r;
    bool sawDown = false;
    // No key is ever read here: the mouse calls alone have to carry the player through the click
    // and the Alt tap.
    while (!player.finished()) {
        r.ax = 0x0003;
        pc.machine.interrupt(0x33, r);
        if (r.bx & 1) {
            sawDown = true;
            // Script positions are row and column from 1, the mouse driver reports pixels from 0
            // in cells of 8: row 5, column 10 gives x 72 and y 32.
            EXPECT_EQ(r.cx, 9 * 8);
            EXPECT_EQ(r.dx, 4 * 8);
        }
    }
    EXPECT_TRUE(sawDown);
    EXPECT_EQ(pc.mouse.buttons(), 0);
    // Bit 3 of the BIOS shift flags at 0040:0017 is Alt, which must be up again once the script is
    // done.
    EXPECT_EQ(pc.machine.peek8(0x40, 0x17) & 0x08, 0);
}

// A program that polls as the menu engine does: the shift flags, then a
// key without waiting. Each key it gets, with the flags it saw first.
std::vector<std::pair<uint16_t, uint8_t>> pollShiftThenKey(Pc& pc, ScriptPlayer& player) {
    std::vector<std::pair<uint16_t, uint8_t>> got;
    while (!player.finished()) {
        Regs f;
        f.ax = 0x0200;
        pc.machine.interrupt(0x16, f);
        Regs q;
        q.ax = 0x0100;
        pc.machine.interrupt(0x16, q);
        // The zero flag means no key is waiting. The next pass reads the flags afresh, so the
        // flags stored with a key were read just before that key was seen.
        if (q.zf) continue;
        got.emplace_back(readKey(pc), f.al());
    }
    return got;
}

TEST(ScriptPlayer, AltAndCtrlAreSeenHeldBeforeTheirKeyArrives) {
    struct Case {
        const char* script;
        uint16_t key;
        uint8_t flag;
    };
    // The flag is the bit in the BIOS shift state: 08h for Alt, 04h for Ctrl. The scripts with a
    // wait in front check the same order when the key does not come first.
    for (const Case& c : {Case{"{Alt+B}", 0x3000, 0x08}, Case{"{wait 18}{Alt+B}", 0x3000, 0x08},
                          Case{"{wait 5}{Ctrl+C}", 0x2E03, 0x04}}) {
        SCOPED_TRACE(c.script);
        Pc pc;
        ScriptPlayer player(pc, parse(c.script));
        pc.machine.setIdleAgent(&player);
        const auto got = pollShiftThenKey(pc, player);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, c.key);
        EXPECT_EQ(got[0].second & c.flag, c.flag);
        // Let go afterwards.
        EXPECT_EQ(pc.machine.peek8(0x40, 0x17) & c.flag, 0);
    }
}

// ---------------------------------------------------------- console ----

std::string rowText(Pc& pc, int row, int col, int len, uint32_t base = 0xB8000) {
    std::string s;
    // A cell is two bytes, character then attribute, and a row has 80 cells: row 3, column 5
    // starts at (2 * 80 + 4) * 2 = 328. The bytes are CP437, so callers compare with _cp strings.
    for (int c = 0; c < len; ++c) s += char(pc.machine.raw8(base + uint32_t(((row - 1) * 80 + col - 1 + c) * 2)));
    return s;
}

TEST(Console, PrintsAtTheCursorInTheColourAndScrollsAtTheEnd) {
    Pc pc;
    Console con(pc.machine);
    con.color(14, 1);
    con.locate(3, 5);
    con.print("Größe"_cp);
    EXPECT_EQ(rowText(pc, 3, 5, 5), std::string("Größe"_cp));
    // The attribute is the odd byte of the cell, with the background in the high half: 1 and 14
    // make 1Eh.
    EXPECT_EQ(pc.machine.raw8(0xB8000 + (2 * 80 + 4) * 2 + 1), 0x1E);
    EXPECT_EQ(con.csrlin(), 3);
    EXPECT_EQ(con.pos(), 10);
    // A full last row does not scroll; the next character does.
    con.locate(25, 80);
    con.print("X");
    EXPECT_EQ(rowText(pc, 3, 5, 1), "G");
    EXPECT_EQ(rowText(pc, 25, 80, 1), "X");
    // Only now does the screen move up: the G goes from row 3 to row 2, and Y lands at the start
    // of the fresh last row.
    con.print("Y");
    EXPECT_EQ(rowText(pc, 2, 5, 1), "G");
    EXPECT_EQ(rowText(pc, 25, 1, 1), "Y");
    EXPECT_THROW(con.locate(26, 1), RuntimeError);
}

TEST(Console, InkeyGivesNothingACharacterOrZeroAndScan) {
    Pc pc;
    Console con(pc.machine);
    EXPECT_EQ(con.inkey(), "");
    pc.keyboard.press(0x1E61);
    pc.keyboard.press(0x4800);
    EXPECT_EQ(con.inkey(), "a");
    // The length is given because the string starts with a zero byte, which would otherwise end it
    // at once; H is 48h, the scan code in 0x4800.
    EXPECT_EQ(con.inkey(), std::string("\0H", 2));
}

TEST(Console, PagesWidthAndCls) {
    Pc pc(PcConfig{AdapterKind::Ega});
    Console con(pc.machine);
    // Output goes to page 1 while page 0 stays on show, so the clear below must not be visible.
    con.screen(0, 1, 0);
    con.color(7, 4);
    con.cls();
    // Page 1 starts at 1000h, since the 4000 bytes of an 80 by 25 page are rounded up to 4096.
    // 0x4720 is a blank, 20h, with attribute 47h, colour 7 on 4.
    EXPECT_EQ(pc.machine.raw16(0xB8000 + 0x1000), 0x4720);
    EXPECT_EQ(pc.machine.raw16(0xB8000), 0x0720);  // the shown page is untouched
    con.width(80, 43);
    EXPECT_EQ(con.rows(), 43);
    con.width(80, 25);
    EXPECT_EQ(con.rows(), 25);
    EXPECT_THROW(con.screen(0, 8, 0), RuntimeError);

    Pc cga(PcConfig{AdapterKind::Cga});
    Console c2(cga.machine);
    // The limits depend on the adapter: the CGA has no 43-row text and pages 0 to 3 only, while
    // the EGA above refuses from page 8.
    EXPECT_THROW(c2.width(80, 43), RuntimeError);
    EXPECT_THROW(c2.screen(0, 4, 0), RuntimeError);
    c2.screen(0, 3, 3);
    EXPECT_EQ(cga.machine.raw8(bda::kActivePage), 3);
}

TEST(Console, CursorVisibilityUsesTheStartLineBit) {
    Pc pc;
    Console con(pc.machine);
    con.setCursorVisible(false);
    EXPECT_FALSE(pc.video.textView().cursorVisible);
    con.setCursorShape(0, 7);
    con.setCursorVisible(true);
    EXPECT_TRUE(pc.video.textView().cursorVisible);
    // The start line must come back as plain 0, with no trace of the bit that hid the cursor.
    EXPECT_EQ(pc.video.textView().cursorStart, 0);
}

// ---------------------------------------------------------- options ----

TEST(Options, DefaultsAndChoices) {
    const ProgramIdentity id{"zavolek4", "zavolek", "", ""};
    ProgramOptions o;
    const char* none[] = {"zavolek4"};
    // An empty result means the program may start; otherwise the value is the exit code, 2 for a
    // wrong option and 0 for --help.
    EXPECT_FALSE(parseProgramOptions(1, none, id, o));
    EXPECT_EQ(o.display, ProgramOptions::Display::Window);
    EXPECT_FALSE(o.scriptedClock);
    EXPECT_EQ(o.adapter, AdapterKind::Ega);

    ProgramOptions h;
    const char* args[] = {"zavolek4", "--display", "headless", "--adapter", "hercules", "--data", "/tmp/d",
                          "--drive", "D=/tmp/e", "--keys", "{Enter}", "--screen-dump", "o.txt", "--no-mouse"};
    EXPECT_FALSE(parseProgramOptions(int(std::size(args)), args, id, h));
    // No --clock was given: choosing the headless display turns the scripted clock on by itself,
    // which a window does not.
    EXPECT_TRUE(h.scriptedClock);
    EXPECT_EQ(h.adapter, AdapterKind::Hercules);
    EXPECT_EQ(h.dataDir, "/tmp/d");
    EXPECT_EQ(h.drives, std::vector<std::string>{"D=/tmp/e"});
    EXPECT_EQ(h.keys, "{Enter}");
    EXPECT_FALSE(h.mouse);

    ProgramOptions bad;
    const char* wrong[] = {"zavolek4", "--adapter", "tandy"};
    EXPECT_EQ(parseProgramOptions(3, wrong, id, bad), 2);
    const char* help[] = {"zavolek4", "--help"};
    EXPECT_EQ(parseProgramOptions(2, help, id, bad), 0);
}

}  // namespace
}  // namespace platform
