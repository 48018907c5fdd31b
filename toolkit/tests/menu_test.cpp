// The menu bar and the pull-down engine: key and mouse scripts against the
// chosen menu and item, and the bar, the pull-down, its shadow and the
// help line as cells in video memory; the Alt keys and bar selection, the
// plane indicator and the Tab key, the F1 page, and the pH program's forms
// through a profile made here. A headless machine with the scripted clock.
#include "toolkit/menu.hpp"
#include "toolkit/tests/toolkit_bench.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/pc/cp437.hpp"
#include "platform/host/key_script.hpp"
#include "platform/devices/keyboard.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/basic/runtime.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;

// Start of colour text memory. A cell is two bytes, read as one word: the character in the low
// byte, the attribute in the high byte.
constexpr uint32_t kTextBase = 0xB8000;
// Menu attributes, all different so that every role can be told apart.
constexpr uint8_t kNormal = 0x30, kDisabled = 0x38, kHigh = 0x4F, kHot = 0x34, kHotHigh = 0x4E;
// Dark grey on black, unlike the menu attributes above, so a shadow cell can be told from a menu
// cell by its attribute alone.
constexpr uint8_t kShadow = 0x08;

// In CP437 each character is one byte, so the length of a converted string is its width in
// columns. The padding and the expected rows below depend on that.
std::string cp(const std::string& utf8) { return platform::utf8ToCp437(utf8); }

// ---- the screen -------------------------------------------------------------

struct Cells {
    std::vector<uint16_t> words;  // rows 1..25 of page 0, 80 columns
    // Row and column count from 1, as in the menu code: row 1, column 1 is word 0, and row 25,
    // column 80 is word 24 * 80 + 79 = 1999. Values outside 1..25 and 1..80 are not allowed.
    uint16_t word(int row, int col) const { return words[std::size_t((row - 1) * 80 + col - 1)]; }
    uint8_t ch(int row, int col) const { return uint8_t(word(row, col) & 0xFF); }
    uint8_t attr(int row, int col) const { return uint8_t(word(row, col) >> 8); }
    std::string text(int row, int col, int count) const {
        std::string s;
        for (int c = col; c < col + count; ++c) s += char(ch(row, c));
        return s;
    }
    // The attribute when every cell of the piece has the same one, else -1.
    int attrs(int row, int first, int last) const {
        // An attribute lies in 0..255, so -1 cannot be mistaken for one, and a mixed piece fails
        // against every expected colour.
        const int a = attr(row, first);
        for (int c = first; c <= last; ++c)
            if (attr(row, c) != a) return -1;
        return a;
    }
};

// Copies the 2000 cells out of video memory, so a snapshot stays as it was while the menu goes on
// drawing.
Cells look(const platform::Pc& pc) {
    Cells c;
    for (int i = 0; i < 80 * 25; ++i) c.words.push_back(pc.machine.raw16(kTextBase + uint32_t(2 * i)));
    return c;
}

// ---- the test menus -----------------------------------------------------------

struct Entry {
    Entry(std::string t, int h = 0, int l = 0, std::string hl = {})
        : text(std::move(t)), hot(h), low(l), help(std::move(hl)) {}
    std::string text;  // UTF-8
    int hot = 0;       // 0-based position of the hot letter
    // Kept as a number because it goes into the low byte of the item code: 1 marks a disabled
    // item, 30 moves the title ?Hilfe to the right.
    int low = 0;       // disabled (items) or extra blanks in front (titles)
    std::string help;  // UTF-8; padded to 80 columns
};

// Title first, then the items. Titles start in columns 4, 11, 23, 32 and
// 69 (30 extra blanks in front of the last one).
const std::vector<std::vector<Entry>>& testEntries() {
    // A title starts two columns after the end of the one before: Datei at 4 is 5 long, so
    // Bearbeiten is at 11, then 23, 32, and 39 + 30 = 69 for the last. Changing a title or the
    // order of items moves the rows and columns the tests name.
    static const std::vector<std::vector<Entry>> menus = {
        {{"Datei", 0},
         {"Laden", 0, 0, " Lädt eine Datei in den Rechner"},
         {"Speichern", 0, 0, " Speichert die Daten im Rechner auf der Diskette"},
         {"-"},
         {"Liste zeigen", 0, 0, " Zeigt alle Dateien des Laufwerks"},
         {"Drucken", 0, 1, " Druckt die Tabelle"},
         {"-"},
         {"Ende", 0, 0, " Beendet das Programm"}},
        {{"Bearbeiten", 0},
         {"-"},
         {"Kopieren", 0},
         {"Einfügen", 0},
         {"-"},
         {"-"},
         {"Suchen", 0},
         {"Suchen und Ersetzen", 11},
         {"Alles markieren", 6},
         {"Rückgängig", 0},
         {"Wiederholen", 0},
         {"Einstellungen", 0, 1},
         {"Zeilenumbruch", 0}},
        {{"Ansicht", 0}, {"1:1 Größe", 0}, {"2:1 Größe", 0}, {"Zoom", 0}},
        {{"Start", 0}},
        {{"?Hilfe", 0, 30}, {"Bedienung der Menüs und der Tastatur", 0}, {"Version", 0}},
    };
    return menus;
}

MenuTables testMenus() {
    const auto& entries = testEntries();
    // One column of the tables per menu; row 0 takes the title and the rows after it take the
    // items.
    MenuTables t(int(entries.size()));
    for (std::size_t m = 0; m < entries.size(); ++m) {
        for (std::size_t i = 0; i < entries[m].size(); ++i) {
            const Entry& e = entries[m][i];
            t.MenuText(int(i), int(m)) = cp(e.text);
            // Packs both values into one word: the hot position in the high byte, low in the low
            // byte. "Suchen und Ersetzen" has its hot letter at 11, so the code is 11 * 256 + 0 =
            // 2816.
            t.MenuItemCode(int(i), int(m)) = int16_t(e.hot * 256 + e.low);
            if (e.text == "-") continue;  // separators have no help line
            std::string help = cp(e.help.empty() ? " Hilfe zu " + e.text : e.help);
            // The padding must follow the conversion: an umlaut takes two bytes in UTF-8 and one
            // in CP437, so a line padded earlier would come out shorter than 80 columns.
            help.resize(80, ' ');
            t.MenuHelpLine(int(i), int(m)) = help;
        }
    }
    return t;
}

// Builds the text by the same steps as testMenus, for comparison with row 25. It is not meant for
// separators, for which the tables get no help line.
std::string helpLine(int menu, int item) {
    const Entry& e = testEntries()[std::size_t(menu)][std::size_t(item)];
    std::string help = cp(e.help.empty() ? " Hilfe zu " + e.text : e.help);
    help.resize(80, ' ');
    return help;
}

// ---- the bench ------------------------------------------------------------------

using bench::configFor;

// The pH program's forms: no plane indicator, the bar row saved and
// restored, no Tab, its own F1 page (counted here).
ProgramProfile phLikeProfile(int* helpCalls) {
    ProgramProfile p;
    p.PlaneIndicatorOnBar = false;
    p.MenuSavesBarRow = true;
    p.MenuTabAndF3 = false;
    // The profile keeps the pointer, so the counter must outlive the bench. The tests declare it
    // before the Bench for that reason.
    p.ShowMainMenuHelp = [helpCalls](ToolkitState&) { ++*helpCalls; };
    return p;
}

struct Choice {
    // -1 is no menu and no item. It stays in the result when the call throws before it returns, so
    // a script that hangs shows up as such in the failure text.
    int16_t menu = -1, item = -1;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// Found by GoogleTest through the namespace of Choice; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const Choice& c, std::ostream* os) { *os << "(menu " << c.menu << ", item " << c.item << ")"; }

// A whole machine with the toolkit on top. The callbacks of the script player hold this object's
// address, so a Bench must stay where it was made and is used as a local variable.
struct Bench {
    explicit Bench(ProgramProfile p = {}, bool mouse = false)
        : profile(std::move(p)),
          pc{platform::PcConfig{.adapter = platform::AdapterKind::Ega, .mouse = mouse}},
          dir(bench::freshFolder("menu")),
          rt(pc, configFor(dir)),
          tk(rt, planes, profile),
          tables(testMenus()) {
        // Makes the records for four planes, which the loop below then fills; it has to come
        // before any of them is indexed.
        planes.dimension(4, 351);
        const char* symbols[] = {"", " U", " I", " T", " p"};
        for (int k = 1; k <= 4; ++k) {
            planes.DataSets[std::size_t(k)].PlaneName = "M" + std::to_string(k);
            planes.Options[std::size_t(k)].QuantitySymbol = symbols[k];
        }
        // The order is fixed: normal, disabled, highlighted, hot letter, hot letter in the
        // highlight.
        tk.Colours.MenuAttributes = {kNormal, kDisabled, kHigh, kHot, kHotHigh};
        const int16_t slots[] = {0, 2, 6, 3, 5, 1, 4, 4};
        // Slot s colours the title of menu s - 1 while it is open: Datei gets 2, Bearbeiten 6 and
        // ?Hilfe 1, the numbers the screen tests expect. The first entry of slots is a filler,
        // since the loop starts at 1.
        for (int s = 1; s <= 7; ++s) tk.Colours.UiColour[std::size_t(s)] = slots[s];
        if (mouse) {
            int16_t status = 0;
            // The reset reports -1 when a mouse driver answers. Both fields are set from it, so
            // the menu code sees the mouse as it would after a normal start.
            machine::ResetMouse(tk.Low, status);
            tk.Mouse.MouseDriverStatus = status;
            tk.Mouse.MouseAvailable = status == -1 ? 1 : 0;
        }
    }
    // The machine holds a plain pointer to the player, so it is taken away before any member goes.
    // The error code keeps a folder that can't be removed from throwing out of the destructor.
    ~Bench() {
        pc.machine.setIdleAgent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // {dump NAME} keeps the cells under NAME; {shot FILE} writes a PNG and
    // keeps the cells under FILE.
    void play(const std::string& script) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        // A bad script ends play here, with no player set up. As play returns void, the test
        // itself runs on with this failure recorded.
        ASSERT_TRUE(steps.has_value()) << error;
        // The two callbacks run in the middle of a menu call, at the point of the script where the
        // dump or shot stands. That is how a test sees a pull-down that is closed again when the
        // call returns.
        player.emplace(
            pc, *steps, [this](const std::string& name) { dumps[name] = look(pc); },
            [this](const std::string& file) {
                // The name is used as given, so a relative one lands in the working directory and
                // not in the bench's folder.
                std::string err;
                pngWritten = platform::writePng(file, platform::renderScreen(pc), &err);
                EXPECT_TRUE(pngWritten) << err;
                dumps[file] = look(pc);
            });
        // Play just sets the script up. The machine calls the player when it is idle, so the keys
        // arrive during the run or pass that follows, and one script can serve several of them.
        pc.machine.setIdleAgent(&*player);
    }

    Choice run(int16_t menu, int16_t item) {
        std::string key;
        // Menu and item go in as the place to open and come back as the choice, which is why the
        // parameters are changed and then returned.
        RunPullDownMenu(tk, tables, menu, item, key);
        return {menu, item};
    }

    // One pass of a main loop: keys until one opens a menu, then the
    // pull-down until a choice.
    Choice pass(int16_t item) {
        std::string key;
        for (;;) {
            // The check is made on every round, with an empty key too, because it also notices
            // clicks and the pressing and letting go of Alt, none of which arrive as a key.
            key = rt.console.inkey();
            int16_t menu = CheckMenuBarActivation(tk, key, tables);
            // -1 means that no menu was opened; 0 is already the first menu.
            if (menu >= 0) {
                RunPullDownMenu(tk, tables, menu, item, key);
                return {menu, item};
            }
        }
    }

    const Cells& dump(const std::string& name) {
        // Stands in for a missing dump, so that the test reports the failure and goes on with a
        // screen of zeros. It is static because a reference to it is returned.
        static const Cells none{std::vector<uint16_t>(80 * 25, 0)};
        auto it = dumps.find(name);
        EXPECT_NE(it, dumps.end()) << "no dump " << name;
        return it == dumps.end() ? none : it->second;
    }

    // Changes the shift state alone, with no key in the buffer, so that a test can step through
    // the bar selection call by call without a script.
    void setAlt(bool down) { pc.keyboard.setShiftKey(platform::shift::kAlt, down); }

    // Members are built in this order, and later ones use earlier ones: rt needs pc and dir, and
    // tk needs rt, planes and profile. Moving a line here would hand an unbuilt object to a
    // constructor.
    ProgramProfile profile;
    platform::Pc pc;
    fs::path dir;
    platform::Runtime rt;
    PlaneRecords planes;
    ToolkitState tk;
    MenuTables tables;
    // Empty until play has parsed a script. A second play puts a new player in the place of the
    // old one.
    std::optional<platform::ScriptPlayer> player;
    std::map<std::string, Cells> dumps;
    bool pngWritten = false;
};

std::string rule(int n) { return std::string(std::size_t(n), char(0xC4)); }

// A row of a pull-down of width w: frame, blank, text, blanks, frame.
std::string boxRow(const std::string& utf8, int w) {
    // The inner part is w + 2 columns and the frame adds two: "Laden" with w = 12 gives 16
    // columns, from 2 to 17 in the first pull-down.
    std::string inner = " " + cp(utf8);
    inner.resize(std::size_t(w + 2), ' ');
    return cp("│") + inner + cp("│");
}

// The whole of row 1, with the titles in their fixed columns. The right-hand text is placed by its
// length so that it ends in column 80: " T" starts at 81 - 2 = 79.
std::string barText(const std::string& left, const std::string& right) {
    std::string bar(80, ' ');
    auto put = [&](int col, const std::string& s) { bar.replace(std::size_t(col - 1), s.size(), s); };
    put(1, left);
    put(4, "Datei");
    put(11, "Bearbeiten");
    put(23, "Ansicht");
    put(32, "Start");
    put(69, "?Hilfe");
    put(81 - int(right.size()), right);
    return bar;
}

// ---- the bar --------------------------------------------------------------------

TEST(MenuBar, LaysOutTitlesWithGapsAndShowsThePlane) {
    Bench b;
    // Plane 3 was given the name M3 and the symbol T by the bench, so the two ends of the bar come
    // from different records of the same plane.
    b.planes.Limits.CurrentPlane = 3;
    DrawMenuBar(b.tk, b.tables);
    const Cells s = look(b.pc);
    EXPECT_EQ(s.text(1, 1, 80), barText("M3", " T"));
    // Columns 3 to 78 are the bar between the two ends of the plane indicator, which has its own
    // colour.
    EXPECT_EQ(s.attrs(1, 3, 78), kNormal);
    EXPECT_EQ(s.attrs(1, 1, 2), 23);
    EXPECT_EQ(s.attrs(1, 79, 80), 23);
    // No hot letter is shown on the plain bar.
    EXPECT_EQ(s.attr(1, 4), kNormal);
}

TEST(MenuBar, PhFormHasNoPlaneIndicator) {
    int calls = 0;
    // With this profile the ends of the bar stay blank and take the colour of the rest, so columns
    // 1 to 80 are one piece.
    Bench b(phLikeProfile(&calls));
    DrawMenuBar(b.tk, b.tables);
    const Cells s = look(b.pc);
    EXPECT_EQ(s.text(1, 1, 80), barText("", ""));
    EXPECT_EQ(s.attrs(1, 1, 80), kNormal);
}

TEST(MenuBar, AltCodesFollowTheKeyPositions) {
    // The codes belong to key positions, not to the letters' order: D is 32, M is 50, and the
    // digits have the Alt codes 120 to 129, with 0 last. A blank, an umlaut, a question mark or a
    // position behind the end of the title gives 0, no key.
    struct Case {
        const char* title;
        int hot;
        int code;
    } cases[] = {
        {"Messen", 0, 50},  {"Datei", 0, 32},    {"Tabelle", 0, 20}, {"Graphik", 0, 34}, {"F1=Hilfe", 0, 33},
        {"messen", 0, 50},  {"Qu", 0, 16},       {"Pos", 0, 25},     {"Am", 0, 30},      {"Lot", 0, 38},
        {"Zu", 0, 44},      {"F1=Hilfe", 1, 120}, {"x9", 1, 128},    {"x0", 1, 129},     {"?Hilfe", 0, 0},
        {"Ab", 5, 0},       {"x y", 1, 0},       {"Über", 0, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        // Two menus, with the title under test as the second, so that its code is looked up at an
        // index other than 0.
        b.tables = MenuTables(2);
        b.tables.MenuText(0, 0) = "Eins";
        b.tables.MenuText(0, 1) = cp(c.title);
        b.tables.MenuItemCode(0, 1) = int16_t(c.hot * 256);
        // Drawing the bar is what fills the table of Alt codes. A menu program has to draw it
        // before it checks for Alt keys.
        DrawMenuBar(b.tk, b.tables);
        ASSERT_EQ(b.tk.MenuEngine.MenuAltScanCodes.size(), 2u) << c.title;
        // The cast is needed for the codes from 128 on, which would be negative in a signed char.
        EXPECT_EQ(uint8_t(b.tk.MenuEngine.MenuAltScanCodes[1]), c.code) << c.title << " hot " << c.hot;
    }
}

TEST(MenuBar, PlaneIndicatorColoursAndName) {
    // 23 is 0x17, and 0x71 is the same pair of colours exchanged; planes 1 and 2 show one each.
    // The monochrome flag puts 15 in place of both. With a single plane the name is left out but
    // the symbol still appears.
    struct Case {
        int16_t mono, planeCount, plane;
        int attribute;
        const char* name;
        const char* symbol;
    } cases[] = {
        {0, 4, 1, 23, "M1", " U"},  {0, 4, 2, 0x71, "M2", " I"}, {0, 4, 4, 0x71, "M4", " p"},
        {1, 4, 3, 15, "M3", " T"},  {1, 4, 2, 15, "M2", " I"},   {0, 1, 1, 23, "  ", " U"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.planes.Device.MonochromeFlag = c.mono;
        b.planes.Limits.PlaneCount = c.planeCount;
        b.planes.Limits.CurrentPlane = c.plane;
        ShowPlaneIndicator(b.tk);
        const Cells s = look(b.pc);
        EXPECT_EQ(s.text(1, 79, 2), c.symbol) << "plane " << c.plane;
        EXPECT_EQ(s.attrs(1, 79, 80), c.attribute) << "plane " << c.plane << " mono " << c.mono;
        EXPECT_EQ(s.text(1, 1, 2), c.name) << "plane " << c.plane;
        // With one plane nothing is written at column 1, so the colour there is not the
        // indicator's.
        if (c.planeCount > 1) {
            EXPECT_EQ(s.attrs(1, 1, 2), c.attribute);
        }
    }
}

TEST(MenuBar, PlaneOutsideTheRecordsShowsNothing) {
    Bench b;
    // The bench has records for planes 1 to 4. Plane 9 must be caught before the name and the
    // symbol are looked up.
    b.planes.Limits.CurrentPlane = 9;
    ShowPlaneIndicator(b.tk);
    const Cells s = look(b.pc);
    EXPECT_EQ(s.text(1, 1, 2), "  ");
    EXPECT_EQ(s.text(1, 79, 2), "  ");
}

// ---- activation from the main loop ------------------------------------------------

TEST(MenuActivation, KeysAndClicksOpenMenus) {
    // In "{Alt}{Left}{Enter}{Enter}" the tap starts bar selection on Datei, Left wraps to ?Hilfe,
    // the first Enter opens it and the second takes item 1. Lines that start with something
    // ineffective end with {Alt+D}{Enter}, to prove that the loop still listens.
    struct Case {
        const char* script;
        Choice expected;
    } cases[] = {
        {"{Alt+D}{Enter}", {0, 1}},
        {"{Alt+S}{Enter}", {3, 1}},          // Start: a title without items
        {"{Alt+A}{Down}{Enter}", {2, 2}},
        {"{Alt}{Right}{Down}{Down}{Enter}", {1, 2}},
        {"{Alt}{Left}{Enter}{Enter}", {4, 1}},  // wraps to the last title
        {"{Alt}{Right}{Right}{Up}{Enter}", {2, 1}},
        {"{Alt}a{Enter}", {2, 1}},           // a hot letter, made upper case
        {"{Alt}?{Enter}", {4, 1}},           // a title without an Alt key
        {"{Alt}x{Alt+A}{Enter}", {2, 1}},    // no such title: bar selection ends
        {"{Alt}{Esc}{Alt+D}{Enter}", {0, 1}},
        {"{Alt+X}{wait 3}{Alt+D}{Enter}", {0, 1}},
        {"{click 1,12}{Down}{Enter}", {1, 2}},
        {"{click 1,9}{Enter}", {0, 1}},      // the blank after the title
        {"{click 1,22}{Down}{Enter}", {2, 2}},
        {"{click 1,75}{Enter}", {4, 1}},
        {"{click 1,50}{click 5,40}{Alt+D}{Enter}", {0, 1}},  // on no title, not on the bar
    };
    for (const Case& c : cases) {
        Bench b({}, true);
        DrawMenuBar(b.tk, b.tables);
        b.play(c.script);
        Choice got;
        // A script that opens no menu ends in an exception. It is caught here, so the remaining
        // scripts still run.
        EXPECT_NO_THROW(got = b.pass(1)) << c.script;
        EXPECT_EQ(got, c.expected) << c.script;
    }
}

TEST(MenuActivation, AltHeldShowsHotLettersAndTapStartsBarSelection) {
    Bench b;
    DrawMenuBar(b.tk, b.tables);
    std::string key;
    // The calls go one step at a time, because the function compares the state of Alt with that of
    // the call before. Pressed and let go between two calls, it would not be noticed here.
    b.setAlt(true);
    EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), -1);
    Cells s = look(b.pc);
    for (int col : {4, 11, 23, 32, 69}) EXPECT_EQ(s.attr(1, col), kHot) << "column " << col;
    EXPECT_EQ(s.attr(1, 5), kNormal);

    // Letting go with no key in between is the tap that starts bar selection. The highlight covers
    // the title and a blank on either side, columns 3 to 9 for Datei.
    b.setAlt(false);
    EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), -1);
    EXPECT_TRUE(key.empty());
    EXPECT_TRUE(b.tk.MenuEngine.BarSelectionMode);
    s = look(b.pc);
    EXPECT_EQ(s.attrs(1, 3, 3), kHigh);
    EXPECT_EQ(s.attr(1, 4), kHotHigh);
    EXPECT_EQ(s.attrs(1, 5, 9), kHigh);

    // An extended key is two characters, a zero byte and the scan code. The key is emptied when it
    // has been used, so the caller doesn't act on it a second time.
    key = std::string{'\0', char(77)};  // Right
    EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), -1);
    EXPECT_TRUE(key.empty());
    s = look(b.pc);
    EXPECT_EQ(s.attrs(1, 5, 9), kNormal);
    EXPECT_EQ(s.attr(1, 4), kHot);
    EXPECT_EQ(s.attr(1, 3), kNormal);
    EXPECT_EQ(s.attr(1, 11), kHotHigh);
    EXPECT_EQ(s.attrs(1, 12, 21), kHigh);

    // The result is the number of the marked title, 1 for Bearbeiten. Bar selection is over at
    // this point and the pull-down itself is left to the caller.
    key = "\r";
    EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), 1);
    EXPECT_FALSE(b.tk.MenuEngine.BarSelectionMode);
    EXPECT_EQ(look(b.pc).attrs(1, 3, 78), kNormal);  // the bar drawn afresh
}

TEST(MenuActivation, ReleaseOfAlt) {
    // Only the clean tap, with no key held, passed or waiting, starts bar selection. In two cases
    // the caller gets an Esc as key: after a key pressed with Alt, and after a tap that ends the
    // selection.
    struct Case {
        const char* name;
        bool barMode;       // bar selection is on before
        bool keyWithAlt;    // a key came while Alt was held
        std::string keyAtRelease;
        bool keyWaiting;    // a key waits in the buffer
        bool barModeAfter;
        std::string keyAfter;
    } cases[] = {
        {"clean tap", false, false, "", false, true, ""},
        {"key with Alt", false, true, "", false, false, "\x1b"},
        {"key at release", false, false, "q", false, false, "q"},
        {"key waiting", false, false, "", true, false, ""},
        {"tap in bar selection", true, false, "", false, false, "\x1b"},
    };
    for (const Case& c : cases) {
        Bench b;
        DrawMenuBar(b.tk, b.tables);
        std::string key;
        // Gets into bar selection the normal way, by a first tap, so that the second tap below is
        // the one under test.
        if (c.barMode) {
            b.setAlt(true);
            CheckMenuBarActivation(b.tk, key, b.tables);
            b.setAlt(false);
            CheckMenuBarActivation(b.tk, key, b.tables);
            ASSERT_TRUE(b.tk.MenuEngine.BarSelectionMode) << c.name;
        }
        b.setAlt(true);
        // This call makes the press known; without it the release that follows would have nothing
        // to end.
        CheckMenuBarActivation(b.tk, key, b.tables);
        if (c.keyWithAlt) {
            // 45 is the scan code of X. It matches no title, so the result is -1, but it still
            // spoils the tap.
            key = std::string{'\0', char(45)};  // Alt+X: no title has X
            EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), -1) << c.name;
        }
        b.setAlt(false);
        // The key lies in the buffer and is not handed over, so the function has to look there
        // itself. Key stays empty in that case.
        if (c.keyWaiting) machine::StuffKeyboard(b.tk.Low, "z");
        key = c.keyAtRelease;
        EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), -1) << c.name;
        EXPECT_EQ(b.tk.MenuEngine.BarSelectionMode, c.barModeAfter) << c.name;
        EXPECT_EQ(key, c.keyAfter) << c.name;
        const Cells s = look(b.pc);
        EXPECT_EQ(s.attr(1, 4), c.barModeAfter ? kHotHigh : kNormal) << c.name;
        // In bar selection the other titles keep their hot letters.
        EXPECT_EQ(s.attr(1, 11), c.barModeAfter ? kHot : kNormal) << c.name;
    }
}

TEST(MenuActivation, KeysInBarSelection) {
    const std::string right{'\0', char(77)}, left{'\0', char(75)}, up{'\0', char(72)}, down{'\0', char(80)},
        del{'\0', char(83)}, home{'\0', char(71)};
    // A key that is not emptied is left for the main loop: Esc, Tab, Del and x end the selection
    // and are passed on. Home is passed on too but leaves the selection running. In the pH form
    // Tab behaves like Home.
    struct Case {
        bool ph;
        std::string key;
        int result;
        bool barModeAfter;
        bool keyEmptied;
        int highlighted;  // after, while bar selection goes on
    } cases[] = {
        {false, "\r", 0, false, true, 0},  {false, up, 0, false, true, 0},      {false, down, 0, false, true, 0},
        {false, "\t", -1, false, false, 0}, {true, "\t", -1, true, false, 0},    {false, "\x1b", -1, false, false, 0},
        {false, del, -1, false, false, 0}, {false, "b", 1, false, false, 0},     {false, "S", 3, false, false, 0},
        {false, "?", 4, false, false, 0},  {false, "x", -1, false, false, 0},    {false, right, -1, true, true, 1},
        {false, left, -1, true, true, 4},  {false, home, -1, true, false, 0},
    };
    for (const Case& c : cases) {
        int calls = 0;
        Bench b(c.ph ? phLikeProfile(&calls) : ProgramProfile{});
        DrawMenuBar(b.tk, b.tables);
        std::string key;
        b.setAlt(true);
        CheckMenuBarActivation(b.tk, key, b.tables);
        b.setAlt(false);
        CheckMenuBarActivation(b.tk, key, b.tables);
        ASSERT_TRUE(b.tk.MenuEngine.BarSelectionMode);
        key = c.key;
        // For the failure text: extended keys appear as negative scan codes, so Right is -77, and
        // the others as their character codes.
        const int code = key.size() == 2 ? -uint8_t(key[1]) : uint8_t(key[0]);
        EXPECT_EQ(CheckMenuBarActivation(b.tk, key, b.tables), c.result) << "key " << code << " ph " << c.ph;
        EXPECT_EQ(b.tk.MenuEngine.BarSelectionMode, c.barModeAfter) << "key " << code << " ph " << c.ph;
        EXPECT_EQ(key.empty(), c.keyEmptied) << "key " << code;
        if (c.barModeAfter) {
            // Right goes from title 0 to 1, Left wraps from 0 to 4.
            EXPECT_EQ(b.tk.MenuEngine.HighlightedTitle, c.highlighted) << "key " << code;
        } else {
            EXPECT_EQ(look(b.pc).attr(1, 4), kNormal) << "key " << code << ": the bar is drawn afresh";
        }
    }
}

// ---- the pull-down: keys -----------------------------------------------------------

TEST(PullDownKeys, MovesAndChoices) {
    // A move skips one separator at most. In Bearbeiten items 4 and 5 are both separators: Down
    // from 3 passes 4 and stops on 5, where Enter does nothing, and the next Down reaches 6. A
    // shared letter is searched from the item after the current one: e from item 8 meets 11, which
    // is disabled, and goes round to 3.
    struct Case {
        const char* name;
        int16_t menu;
        const char* script;
        Choice expected;
    } cases[] = {
        {"Enter on item 1", 0, "{Enter}", {0, 1}},
        {"Down from the last item", 0, "{End}{Down}{Enter}", {0, 1}},
        {"Up from the first item", 0, "{Up}{Enter}", {0, 7}},
        {"Down skips a separator", 0, "{Down}{Down}{Enter}", {0, 4}},
        {"Up skips a separator", 0, "{End}{Up}{Up}{Enter}", {0, 4}},
        {"Enter on a disabled item is dropped", 0, "{End}{Up}{Enter}{Up}{Enter}", {0, 4}},
        {"Home and End", 0, "{End}{Home}{Down}{Enter}", {0, 2}},
        {"Down after the last skips a separator at item 1", 1, "{End}{Down}{Enter}", {1, 2}},
        {"Up from item 2 passes the separator at item 1", 1, "{Down}{Up}{Enter}", {1, 12}},
        {"one separator per key", 1, "{Down}{Down}{Down}{Enter}{Down}{Enter}", {1, 6}},
        {"Left wraps to the last menu", 0, "{Left}{Enter}", {4, 1}},
        {"Right opens with item 1", 0, "{Down}{Right}{Right}{Down}{Enter}", {2, 2}},
        {"Right wraps to the first menu", 4, "{Right}{Down}{Enter}", {0, 2}},
        {"a menu without items returns item 1", 0, "{Left}{Left}{Enter}", {3, 1}},
        {"Esc does not close the menu", 0, "{Esc}{Down}{Enter}", {0, 2}},
        {"hot letter chosen at once", 0, "l", {0, 4}},
        {"hot letter in upper case", 0, "L", {0, 4}},
        {"hot letter wraps to item 1", 0, "{End}l", {0, 1}},
        {"hot letter of a disabled item", 0, "d{Enter}", {0, 1}},
        {"letter no item has", 0, "x{Down}{Enter}", {0, 2}},
        {"shared hot letter: the next one", 1, "{Down}{Down}e", {1, 7}},
        {"shared hot letter wraps to item 1 on", 1, "{End}e", {1, 3}},
        {"shared hot letter skips a disabled item", 1, "{End}{Up}{Up}{Up}{Up}e", {1, 3}},
        {"lower-case hot letter", 1, "M", {1, 8}},
        {"the minus sign is no hot letter", 1, "-{Down}{Enter}", {1, 2}},
        {"Alt+letter looks in the open pull-down", 0, "{Alt+S}", {0, 2}},
        {"Alt+letter of an item", 0, "{Alt+L}", {0, 4}},
        {"Alt+digit", 2, "{Alt+2}", {2, 2}},
        {"digit", 2, "2", {2, 2}},
        {"only match is the current item", 2, "{Alt+1}", {2, 1}},
        {"F3 is ignored", 0, "{F3}{Enter}", {0, 1}},
        {"Tab keeps the menu open", 0, "{Tab}{Enter}", {0, 1}},
    };
    for (const Case& c : cases) {
        // A new bench for each script, because the menu engine remembers the last menu and would
        // carry it over.
        Bench b;
        b.play(c.script);
        Choice got;
        EXPECT_NO_THROW(got = b.run(c.menu, 1)) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(PullDownKeys, EscAloneLeavesTheMenuWaiting) {
    Bench b;
    // When the script is used up and the menu still waits for input, the machine halts with an
    // exception. The throw is thus the proof that Esc closed nothing.
    b.play("{Esc}{Esc}");
    EXPECT_THROW(b.run(0, 1), platform::MachineHalt);
}

TEST(PullDownKeys, EnterOnASeparatorIsDropped) {
    Bench b;
    b.play("{Enter}");  // Bearbeiten opens on item 1, a separator
    EXPECT_THROW(b.run(1, 1), platform::MachineHalt);
}

TEST(PullDownKeys, ReopeningKeepsTheItemOfTheSameMenuOnly) {
    Bench b;
    DrawMenuBar(b.tk, b.tables);
    // One script for three passes. The first goes from item 1 to 2 and over the separator to 4;
    // the dump falls into the second, when Datei is open again; Alt+A belongs to the third.
    b.play("{Alt+D}{Down}{Down}{Enter}{dump reopened}{Enter}{Alt+A}{Enter}");
    const Choice first = b.pass(1);
    EXPECT_EQ(first, (Choice{0, 4}));
    // The main loop puts the menu's Alt key into the buffer after the command.
    machine::StuffKeyboard(b.tk.Low, std::string{'\0', b.tk.MenuEngine.MenuAltScanCodes[0]});
    EXPECT_EQ(b.pass(first.item), first);
    const Cells s = b.dump("reopened");
    // Item n stands in row n + 2, so item 4 is in row 6.
    EXPECT_EQ(s.attr(6, 3), kHigh);  // item 4 highlighted
    EXPECT_EQ(s.attr(6, 4), kHotHigh);
    EXPECT_EQ(s.attrs(6, 5, 16), kHigh);
    EXPECT_EQ(s.attr(3, 3), kNormal);
    EXPECT_EQ(s.text(25, 1, 80), helpLine(0, 4));
    // Another menu starts at item 1 whatever the item passed in.
    EXPECT_EQ(b.pass(first.item), (Choice{2, 1}));
}

TEST(PullDownKeys, ItemPassedInIsKeptOnlyWhenItExists) {
    // The item counts when the menu is the one opened last and the number lies in 1 to 7 for
    // Datei. 0 and 12 fall outside, and with previous menu 1 even the valid 4 gives way to item 1.
    struct Case {
        int16_t previousMenu, menu, item;
        Choice expected;
    } cases[] = {
        {0, 0, 7, {0, 7}}, {0, 0, 0, {0, 1}}, {0, 0, 12, {0, 1}}, {1, 0, 4, {0, 1}},
        {3, 3, 5, {3, 5}},  // a menu without items returns the item passed in
    };
    for (const Case& c : cases) {
        Bench b;
        // Set by hand to stand for an earlier choice, so that no first pass is needed.
        b.tk.MenuEngine.PreviousMenu = c.previousMenu;
        b.play("{Enter}");
        EXPECT_EQ(b.run(c.menu, c.item), c.expected) << "menu " << c.menu << " item " << c.item;
    }
}

// ---- the pull-down: what it draws -------------------------------------------------

TEST(PullDownScreen, BoxItemsShadowAndHelpLine) {
    Bench b;
    // The third Down goes from item 4 to the disabled item 5 for the second dump. Up then returns
    // to 4, since Enter on item 5 would be dropped.
    b.play("{dump open}{Down}{Down}{Down}{dump disabled}{Up}{Enter}");
    EXPECT_EQ(b.run(0, 1), (Choice{0, 4}));
    Cells s = b.dump("open");
    // The title in the menu's colour slot, the joints below it.
    EXPECT_EQ(s.attrs(1, 3, 9), 2);
    EXPECT_EQ(s.attr(1, 10), kNormal);
    // The longest item, "Liste zeigen", has 12 characters, which makes the box 16 columns wide,
    // from 2 to 17. The joints sit in columns 3 and 9, under the ends of the title's zone.
    EXPECT_EQ(s.text(2, 2, 16), cp("┌┴") + rule(5) + cp("┴") + rule(7) + cp("┐"));
    EXPECT_EQ(s.text(3, 2, 16), boxRow("Laden", 12));
    EXPECT_EQ(s.text(5, 2, 16), cp("├") + rule(14) + cp("┤"));
    EXPECT_EQ(s.text(7, 2, 16), boxRow("Drucken", 12));
    // Seven items fill rows 3 to 9, so the lower frame is in row 10 and the shadow in row 11.
    EXPECT_EQ(s.text(10, 2, 16), cp("└") + rule(14) + cp("┘"));
    // Item 1 highlighted with its hot letter; item 2's hot letter; the
    // disabled item without one.
    EXPECT_EQ(s.attr(3, 4), kHotHigh);
    EXPECT_EQ(s.attrs(3, 5, 16), kHigh);
    EXPECT_EQ(s.attr(3, 3), kHigh);
    EXPECT_EQ(s.attr(4, 4), kHot);
    EXPECT_EQ(s.attrs(4, 5, 16), kNormal);
    // The disabled colour covers the text alone; the blank in front of it stays normal.
    EXPECT_EQ(s.attrs(7, 4, 10), kDisabled);
    EXPECT_EQ(s.attr(7, 3), kNormal);
    // Shadow: right two columns from row 3, bottom row from column L + 1.
    for (int r = 3; r <= 11; ++r) EXPECT_EQ(s.attrs(r, 18, 19), kShadow) << "row " << r;
    EXPECT_EQ(s.attrs(11, 4, 17), kShadow);
    // The shadow is shifted to the right and down, so the cell below the left end of the box and
    // the cell beside its top row must be left alone.
    EXPECT_NE(s.attr(11, 3), kShadow);
    EXPECT_NE(s.attr(2, 18), kShadow);
    EXPECT_EQ(s.text(25, 1, 80), helpLine(0, 1));
    EXPECT_EQ(s.attrs(25, 1, 80), kNormal);

    // A disabled item can be highlighted; row 25 keeps the last help line.
    s = b.dump("disabled");
    EXPECT_EQ(s.attrs(7, 3, 16), kHigh);
    EXPECT_EQ(s.attr(6, 3), kNormal);
    EXPECT_EQ(s.attr(6, 4), kHot);
    EXPECT_EQ(s.attrs(6, 5, 16), kNormal);
    // Drucken has a help text of its own, but a disabled item doesn't show it: the line of item 4
    // stays.
    EXPECT_EQ(s.text(25, 1, 80), helpLine(0, 4));
}

TEST(PullDownScreen, SeparatorLineKeepsItsColours) {
    Bench b;
    b.play("{dump onSeparator}{Down}{dump left}{Enter}");
    EXPECT_EQ(b.run(1, 1), (Choice{1, 2}));  // Bearbeiten opens on item 1, a separator
    // Columns 10 to 30 are the line between the two joints in the frame. Leaving the separator
    // must repaint this piece in the normal colour, not in the item colours with a hot letter.
    EXPECT_EQ(b.dump("onSeparator").attrs(3, 10, 30), kHigh);
    const Cells s = b.dump("left");
    EXPECT_EQ(s.text(3, 9, 23), cp("├") + rule(21) + cp("┤"));
    EXPECT_EQ(s.attrs(3, 9, 31), kNormal);
}

// The item text is 36 characters wide and the box therefore 40. Starting at column 67 it would end
// in 106, so it is shifted to columns 41 to 80, while the joints stay under the title.
TEST(PullDownScreen, WidePullDownAtTheRightEdge) {
    Bench b;
    b.play("{dump open}{Enter}");
    b.run(4, 1);
    const Cells s = b.dump("open");
    // Moved left so that its right border lies in column 80.
    EXPECT_EQ(s.ch(2, 41), 0xDA);  // ┌
    EXPECT_EQ(s.ch(2, 80), 0xBF);  // ┐
    EXPECT_EQ(s.ch(2, 68), 0xC1);  // ┴ under both ends of the title zone
    EXPECT_EQ(s.ch(2, 75), 0xC1);
    EXPECT_EQ(s.text(3, 41, 40), boxRow("Bedienung der Menüs und der Tastatur", 36));
    EXPECT_EQ(s.text(5, 41, 40), cp("└") + rule(38) + cp("┘"));
    // No right-hand shadow; the bottom one is still drawn.
    EXPECT_EQ(s.attr(3, 80), kNormal);
    // The lower shadow starts two columns in from the left border and stops at the edge of the
    // screen; it must not run on into the next row.
    EXPECT_EQ(s.attrs(6, 43, 80), kShadow);
    EXPECT_NE(s.attr(6, 42), kShadow);
    EXPECT_EQ(s.attrs(1, 68, 75), 1);  // UiColour(5)
}

TEST(PullDownScreen, BorderInColumn79LeavesOutTheRightShadow) {
    Bench b;
    // Two columns are needed for the right-hand shadow, and just column 80 is left.
    b.tables.MenuText(1, 4) = "Versionen";  // L = 68, W = 9: the border in column 79
    b.play("{dump open}{Enter}");
    b.run(4, 1);
    const Cells s = b.dump("open");
    EXPECT_EQ(s.ch(2, 67), 0xDA);
    EXPECT_EQ(s.ch(2, 79), 0xBF);
    for (int r = 2; r <= 6; ++r) EXPECT_NE(s.attr(r, 80), kShadow) << "row " << r;
    EXPECT_EQ(s.attrs(6, 69, 79), kShadow);
}

TEST(PullDownScreen, ScreenUnderThePullDownComesBack) {
    Bench b;
    // A screen full of different cells.
    for (int r = 2; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c)
            b.pc.machine.setRaw16(kTextBase + uint32_t(((r - 1) * 80 + c - 1) * 2),
                                  uint16_t(((r * 7 + c) & 0x7F) << 8 | ('A' + (r + c) % 26)));
    // Taken before any menu call, as the picture that has to come back. Rows 1 and 25 are not
    // compared, because the bar and the help line change on purpose.
    const Cells before = look(b.pc);
    // Four times Right leads from menu 1 over 2, 3 and 4 to 0, then Left to 4 and Right to 0
    // again. Each step closes one pull-down and opens the next, the wide one at the right edge
    // twice.
    b.play("{Right}{Right}{Right}{Right}{Left}{Right}{Enter}");  // round the bar and back
    EXPECT_EQ(b.run(1, 1), (Choice{0, 1}));
    const Cells after = look(b.pc);
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(after.text(r, 1, 80), before.text(r, 1, 80)) << "row " << r;
    for (int r = 2; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(after.attr(r, c), before.attr(r, c)) << "row " << r << " col " << c;
    // The chosen menu's title stays highlighted.
    EXPECT_EQ(after.attrs(1, 3, 9), 2);
    EXPECT_EQ(after.attrs(1, 10, 21), kNormal);
}

// ---- the mouse ---------------------------------------------------------------------

TEST(PullDownMouse, ClicksAndDrags) {
    // A click chooses an item at once. On a disabled item it moves the highlight there without
    // choosing: from item 5, Down passes the separator and Enter takes 7. A drag let go on no item
    // keeps the last highlight, so the Enter that follows takes item 2.
    struct Case {
        const char* name;
        int16_t menu;
        const char* script;
        Choice expected;
    } cases[] = {
        {"click on an item", 0, "{click 4,5}", {0, 2}},
        {"click on the item's border column", 0, "{click 9,16}", {0, 7}},
        {"click on a disabled item", 0, "{click 7,5}{Down}{Enter}", {0, 7}},
        {"click on a separator", 0, "{click 5,5}{Enter}", {0, 1}},
        {"click on the box frame", 0, "{click 4,2}{Enter}", {0, 1}},
        {"click outside", 0, "{click 20,60}{Enter}", {0, 1}},
        {"click on another title", 0, "{click 1,25}{Down}{Enter}", {2, 2}},
        {"click on a title without items", 0, "{click 1,33}", {3, 1}},
        {"drag and release", 0, "{press left}{move 4,5}{wait 2}{move 9,6}{release left}", {0, 7}},
        {"drag over the bar into another pull-down", 0,
         "{press left}{move 1,24}{wait 2}{move 4,25}{release left}", {2, 2}},
        {"drag released outside", 0, "{press left}{move 4,5}{wait 2}{move 20,60}{release left}{Enter}", {0, 2}},
        {"drag released on the bar", 0, "{press left}{move 4,5}{wait 2}{move 1,5}{release left}{Enter}", {0, 2}},
        {"drag released on a disabled item", 0, "{press left}{move 4,5}{wait 2}{move 7,5}{release left}{Up}{Enter}",
         {0, 4}},
        {"drag released on a separator", 0, "{press left}{move 4,5}{wait 2}{move 5,5}{release left}{Down}{Enter}",
         {0, 4}},
        {"right button", 0, "{rclick 4,5}{Enter}", {0, 1}},
    };
    for (const Case& c : cases) {
        // The second argument resets the mouse driver and marks the mouse as available; with the
        // default the menu would see no mouse.
        Bench b({}, true);
        b.play(c.script);
        Choice got;
        EXPECT_NO_THROW(got = b.run(c.menu, 1)) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// A button held since before the call, its press already counted
// elsewhere, the pointer not moved: only the menu mouse mode follows it.
TEST(PullDownMouse, MenuMouseModeFollowsAHeldButton) {
    struct Case {
        int16_t mode;
        Choice expected;
    } cases[] = {{0, {0, 1}}, {1, {0, 2}}};
    for (const Case& c : cases) {
        Bench b({}, true);
        b.planes.Device.MouseMenuMode = c.mode;
        // Turns column 5, row 4 into the mouse's own units, which count from 0. That cell lies on
        // item 2 of Datei.
        b.pc.mouse.hostMoveTo((5 - 1) * b.pc.mouse.cellUnitX(), (4 - 1) * b.pc.mouse.cellUnitY());
        b.pc.mouse.hostButton(0, true);
        int16_t status = 0, count = 0, x = 0, y = 0;
        // Asking for the presses also sets their count back, so the menu finds no new press
        // although the button is down.
        machine::GetMousePressInfo(b.tk.Low, 1, status, count, x, y);
        // The same cell as the pointer's, so that the menu sees no movement either. Mode 0 then
        // ignores the button and Enter takes item 1; mode 1 gives item 2.
        b.tk.MenuEngine.LastMouseRow = 4;
        b.tk.MenuEngine.LastMouseColumn = 5;
        b.play("{wait 2}{release left}{Enter}");
        EXPECT_EQ(b.run(0, 1), c.expected) << "mode " << c.mode;
    }
}

TEST(PullDownMouse, DragMovesTheHighlight) {
    Bench b({}, true);
    // Rows 4, 7 and 5 are items 2, 5 and the separator 3. The highlight ends on item 5, and Up and
    // Enter give item 4.
    b.play("{press left}{move 4,5}{wait 2}{dump on2}{move 7,5}{wait 2}{dump on5}{move 5,5}{wait 2}{dump sep}"
           "{move 20,60}{release left}{Up}{Enter}");
    EXPECT_EQ(b.run(0, 1), (Choice{0, 4}));
    // The check begins at column 7, past the hot letter in column 4 and the pointer's cell in
    // column 5.
    EXPECT_EQ(b.dump("on2").attrs(4, 7, 16), kHigh);
    EXPECT_EQ(b.dump("on2").text(25, 1, 80), helpLine(0, 2));
    EXPECT_EQ(b.dump("on5").attrs(7, 7, 16), kHigh);
    EXPECT_EQ(b.dump("on5").attrs(4, 7, 16), kNormal);
    // On a separator the highlight stays where it was.
    EXPECT_EQ(b.dump("sep").attrs(7, 7, 16), kHigh);
}

// ---- Tab, F1 and the pH forms -------------------------------------------------------

TEST(PullDownPlanes, TabSwitchesThePlaneInTheMeasurementProgramOnly) {
    // Tab goes round within the number of planes in use: with four, four Tabs lead from 1 over 2,
    // 3 and 4 back to 1. With one plane, or in the pH form, it changes nothing.
    struct Case {
        bool ph;
        int16_t planeCount;
        const char* script;
        int16_t plane;
        const char* name;  // on the bar at column 1 afterwards
    } cases[] = {
        {false, 4, "{Tab}{Enter}", 2, "M2"},
        {false, 4, "{Tab}{Tab}{Tab}{Tab}{Enter}", 1, "M1"},
        {false, 2, "{Tab}{Enter}", 2, "M2"},
        {false, 2, "{Tab}{Tab}{Enter}", 1, "M1"},
        {false, 1, "{Tab}{Enter}", 1, "  "},
        {true, 4, "{Tab}{Enter}", 1, "  "},
    };
    for (const Case& c : cases) {
        int calls = 0;
        Bench b(c.ph ? phLikeProfile(&calls) : ProgramProfile{});
        b.planes.Limits.PlaneCount = c.planeCount;
        DrawMenuBar(b.tk, b.tables);
        b.play(c.script);
        // Item 1 in every case: Tab changes the plane without moving the highlight or closing the
        // pull-down.
        EXPECT_EQ(b.run(0, 1), (Choice{0, 1}));
        EXPECT_EQ(b.planes.Limits.CurrentPlane, c.plane) << c.script << " planes " << c.planeCount;
        const Cells s = look(b.pc);
        EXPECT_EQ(s.text(1, 1, 2), c.name) << c.script;
        const char* symbols[] = {"", " U", " I", " T", " p"};
        EXPECT_EQ(s.text(1, 79, 2), c.ph ? "  " : symbols[c.plane]) << c.script;
    }
}

TEST(PullDownHelp, F1ShowsTheMenuHelpPage) {
    Bench b;
    // Item 2 is highlighted before F1, so that the dump after Esc can show that the highlight came
    // back and not just the box.
    b.play("{Down}{F1}{dump help}{Esc}{dump after}{Enter}");
    EXPECT_EQ(b.run(0, 1), (Choice{0, 2}));
    const Cells s = b.dump("help");
    EXPECT_EQ(s.text(4, 11, 55), cp(" Bedienungshinweise zum Haupt- Menü- (Auswahl-) System "));
    // The bytes 0x18, 0x19, 0x1A and 0x1B are the arrows up, down, right and left in the PC
    // character set. They must pass through the conversion unchanged.
    const std::vector<std::string> lines = {
        "Die obere Zeile mit ihren Begriffen ist das sogenannte Hauptmenü.",
        "Man kann einen Wahlbegriff dieser waagerechten Leiste anzuwählen:",
        "     a) mit den sogenannten CURSOR- Tasten: \x1a oder \x1b",
        "     b) durch Hinbewegen einer Maus und 'Anklicken' der linken   ",
        "        Maustaste. ",
        "",
        "Jeweils unter einem Oberbegriff erscheinen senkrecht die eigent- ",
        "lichen Auswahlbegriffe. Diese kann man anwählen : ",
        "     a) mit den  CURSOR- Tasten: \x18 oder \x19",
        "",
        "Aktiviert wird ein Menüpunkt (Auswahlbegriff): ",
        "     a) durch Tippen der ENTER - Taste",
        "     b) durch Tippen des entsprechend unterlegten Buchstabens   ",
        "     c) durch Hinbewegen mit der Maus und 'Anklicken' der linken   ",
        "        Maustaste. ",
        "",
        "Die unterste Bildschirmzeile enthält eine Kurzerläuterung  ",
    };
    // Seventeen lines fill rows 6 to 22 inside the frame. Padding to 66 columns also proves that
    // nothing of the pull-down shows through behind a short line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string want = cp(lines[i]);
        want.resize(66, ' ');
        EXPECT_EQ(s.text(int(6 + i), 8, 66), want) << "row " << 6 + i;
    }
    EXPECT_EQ(s.ch(3, 6), 0xC9);   // ╔ at column 6, row 3
    EXPECT_EQ(s.ch(23, 75), 0xBC); // ╝ at column 75, row 23
    EXPECT_EQ(s.ch(5, 6), 0xC7);   // ╟ the rule
    EXPECT_EQ(s.attr(6, 8), 0x30); // black on ColourPalette(3)
    // Afterwards the open pull-down is back as it was.
    const Cells a = b.dump("after");
    EXPECT_EQ(a.text(4, 2, 16), cp("│ Speichern    │"));
    EXPECT_EQ(a.attr(4, 3), kHigh);
    EXPECT_EQ(a.attr(4, 4), kHotHigh);
    EXPECT_EQ(a.ch(12, 40), ' ');
}

TEST(PullDownHelp, PhFormCallsItsOwnHelpPage) {
    int calls = 0;
    Bench b(phLikeProfile(&calls));
    DrawMenuBar(b.tk, b.tables);
    // The second F1 needs a menu that is still open after the first, and Enter must still find
    // item 1.
    b.play("{F1}{F1}{Enter}");
    EXPECT_EQ(b.run(0, 1), (Choice{0, 1}));
    EXPECT_EQ(calls, 2);
}

TEST(PullDownPh, BarRowIsSavedOnceAndRestored) {
    struct Case {
        bool ph;
        bool markKept;  // a mark put on row 1 before the first call
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        int calls = 0;
        Bench b(c.ph ? phLikeProfile(&calls) : ProgramProfile{});
        DrawMenuBar(b.tk, b.tables);
        // Column 9 is the blank behind Datei, part of the zone that is painted when the menu
        // opens. The odd colour shows whether a cell was brought back or painted anew.
        machine::FastPrint(b.tk.Low, 9, 1, "#", 0x1E);  // in the zone of Datei
        b.play("{dump first}{Right}{dump second}{Down}{Enter}");
        EXPECT_EQ(b.run(0, 1), (Choice{1, 2}));
        // The mark tells the two forms apart: one recolours the zone and keeps its characters, the
        // other writes the title with its blanks over it.
        EXPECT_EQ(b.dump("first").ch(1, 9) == '#', c.markKept) << "ph " << c.ph;
        // Datei closed: the pH form brings back the saved row, mark and
        // colour included; the measurement program's paints the zone.
        const Cells second = b.dump("second");
        EXPECT_EQ(second.ch(1, 9) == '#', c.markKept) << "ph " << c.ph;
        EXPECT_EQ(second.attr(1, 9), c.markKept ? 0x1E : kNormal) << "ph " << c.ph;
        EXPECT_EQ(second.attrs(1, 3, 8), kNormal) << "ph " << c.ph;
        // Bearbeiten is open in the second dump, so its zone from 10 to 21 has the colour of slot
        // 2.
        EXPECT_EQ(second.attrs(1, 10, 21), 6) << "ph " << c.ph;  // UiColour(2)
        // The row saved at the first call comes back at the next: a mark
        // made since goes, as it goes in the measurement program.
        machine::FastPrint(b.tk.Low, 60, 1, "%", 0x1E);
        // A new script on the same bench: what the first call saved has to be still there for the
        // second.
        b.play("{Enter}");
        EXPECT_EQ(b.run(0, 1), (Choice{0, 1}));
        const Cells third = look(b.pc);
        EXPECT_NE(third.ch(1, 60), '%') << "ph " << c.ph;
        EXPECT_EQ(third.ch(1, 9) == '#', c.markKept) << "ph " << c.ph;
        // Bearbeiten was left highlighted by the first call. The second opens Datei and must put
        // this zone back to normal.
        EXPECT_EQ(third.attrs(1, 10, 21), kNormal) << "ph " << c.ph;
    }
}

// ---- a dialog over the open pull-down --------------------------------------------------

TEST(PullDownScreenshot, InputDialogOverTheOpenPullDown) {
    ProgramProfile p;
    std::string typed = "";
    // Uses the F1 hook to open a dialog while the pull-down waits. The text is written through a
    // reference, so it is declared before the bench that keeps the profile.
    p.ShowMainMenuHelp = [&typed](ToolkitState& tk) {
        std::string exitKey;
        InputDialog(tk, 0, " Dateiname ", typed, 8, tk.Input.AllowedInputChars, "", exitKey, 3);
    };
    Bench b(p);
    // Slot 2 holds colour 6, and the dialog uses it as background: 6 * 16 = 0x60, the frame colour
    // checked below.
    b.tk.Colours.CurrentMenuSlot = 2;
    DrawMenuBar(b.tk, b.tables);
    const std::string png = "menu_with_dialog.png";
    // Two Downs lead from the separator at item 1 to item 3. The first Enter ends the dialog and
    // the second, back in the pull-down, takes the item.
    b.play("{Down}{Down}{F1}{wait 3}DATEN{shot " + png + "}{Enter}{Enter}");
    EXPECT_EQ(b.run(1, 1), (Choice{1, 3}));
    EXPECT_EQ(typed, "DATEN");
    EXPECT_TRUE(b.pngWritten);
    // The picture is in the working directory, so it remains when the bench removes its folder.
    EXPECT_TRUE(fs::exists(png));
    const Cells s = b.dump(png);
    // The pull-down of Bearbeiten, item 3 highlighted, the disabled item 11.
    EXPECT_EQ(s.text(5, 9, 11), cp("│ Einfügen "));
    EXPECT_EQ(s.attr(5, 11), kHotHigh);
    EXPECT_EQ(s.attrs(5, 12, 30), kHigh);
    EXPECT_EQ(s.text(13, 11, 13), "Einstellungen");
    // A disabled item keeps its colour although the highlight is elsewhere and a dialog is open
    // just below it.
    EXPECT_EQ(s.attrs(13, 11, 23), kDisabled);
    // The dialog over it: frame from column 27, row 14, in UiColour(2) x 16.
    EXPECT_EQ(s.ch(14, 27), 0xC9);
    EXPECT_EQ(s.attr(14, 27), 0x60);
    EXPECT_EQ(s.text(16, 29, 11), " Dateiname ");
    EXPECT_EQ(s.attrs(16, 29, 39), 0x30);
    // The field is 8 characters wide, the length given to the dialog, and the unused rest is
    // blank.
    EXPECT_EQ(s.text(16, 42, 8), "DATEN   ");
    // The pull-down's rows above the dialog are untouched.
    EXPECT_EQ(s.ch(13, 31), 0xB3);  // │ right border
}

}  // namespace
}  // namespace toolkit
