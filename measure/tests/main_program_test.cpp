// The program as the user meets it: the start-up with and without a
// settings file and with a damaged one, on each adapter; every menu item
// reaching its command (or error 39); the pull-down reopening after a
// command; the error trap; the exit and the restart. Headless, with key
// and mouse scripts on the scripted clock.
#include "measure/main_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "measure/catalogue.hpp"
#include "measure/menus.hpp"
#include "measure/tests/session.hpp"
#include "platform/basic/runtime_error.hpp"
#include "platform/host/render.hpp"
#include "toolkit/graph_pages.hpp"

namespace measure {
namespace {

using namespace measure::support;

// A text-mode attribute byte: the low four bits are the foreground and bits 4 to 6 the background,
// so 0x4F is bright white (15) on red (4).
constexpr uint8_t kHighlight = 0x4F;

// Splits the settings fixture at each CR LF and drops the line ends. Text after the last CR LF is
// not returned, so the final line of the fixture must be terminated too.
std::vector<std::string> fixtureLines() {
    const std::string bytes = fixture("zavdat.dat");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(bytes.substr(start, p - start));
    return lines;
}

// The fixture with some lines replaced, and cut after `keep` lines.
std::string settings(std::map<int, std::string> replaced = {}, int keep = 274) {
    // Keys of `replaced` count lines from 1, hence the n - 1 into the vector. Neither the keys nor
    // `keep` are range-checked, so a key must lie between 1 and the fixture's line count, and
    // `keep` must not exceed that count. Replacement texts carry no line end, as CR LF is added
    // when the lines are joined again.
    auto lines = fixtureLines();
    for (auto& [n, text] : replaced) lines[std::size_t(n - 1)] = text;
    std::string s;
    for (int i = 0; i < keep; ++i) s += lines[std::size_t(i)] + "\r\n";
    return s;
}

// The "Messen" pull-down open with item `item` highlighted.
void expectMessenOpen(const Cells& c, int item) {
    EXPECT_EQ(c.text(1, 4, 6), "Messen");
    EXPECT_EQ(c.text(3, 4, 26), "Meßebene Wählen (auch:TAB)");
    EXPECT_EQ(c.text(13, 4, 24), "Halbautomatische Eichung");
    // Item 1 stands in screen row 3, so item n is looked up in row n + 2. Column 5 lies inside the
    // item's text, which starts in column 4. On failure the whole screen is printed.
    EXPECT_EQ(c.attr(item + 2, 5), kHighlight) << c.all();
}

// Whether text in the attribute can be read: its foreground differs from
// its background.
bool readable(uint8_t attribute) { return (attribute & 0x0F) != ((attribute >> 4) & 0x07); }

// The colours of the screen's pixels in a block of text cells.
std::set<uint32_t> coloursOf(const platform::Pc& pc, int top, int left, int bottom, int right) {
    // Works on the rendered picture, not on the cell attributes, because a palette change alters
    // what is seen while the attributes stay as they were.
    const platform::Frame f = platform::renderScreen(pc);
    const platform::TextView v = pc.video.textView();
    std::set<uint32_t> colours;
    for (int y = (top - 1) * v.cellHeight; y < bottom * v.cellHeight; ++y)
        for (int x = (left - 1) * v.cellWidth; x < right * v.cellWidth; ++x) colours.insert(f.at(x, y));
    return colours;
}

// ---- start-up -------------------------------------------------------------------

TEST(StartUp, WithoutSettingsFileReportsItThenOpensMessen) {
    Session s;
    // The dump is taken while the box still waits for its Enter. ScriptUsedUp means that the keys
    // ran out with the program still running, which is the normal ending for a test that then
    // looks at the open menu.
    EXPECT_EQ(s.start("{dump missing}{Enter}"), Ending::ScriptUsedUp);
    const Cells& m = s.dump("missing");
    const int row = m.rowOf(" Datei 'zavdat.dat' ist nicht zu finden!");
    ASSERT_GT(row, 0);
    const int col = m.colOf(row, " Datei");
    EXPECT_EQ(m.attr(row, col), 0x70);
    const Cells c = s.screen();
    expectMessenOpen(c, 1);
    EXPECT_EQ(c.text(25, 1, 30), " Wahl der Ebene (Kanal im Rech");
    EXPECT_EQ(c.text(1, 1, 2), "M1");
    EXPECT_EQ(c.text(1, 79, 2), " U");

    MeasureState& st = s.state();
    // The padded texts are compared with their trailing blanks, so a default that is trimmed or
    // given another width fails here.
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st.data(p).PlaneTexts[3], "Spannung    ");
        EXPECT_EQ(st.data(p).PlaneTexts[4], "mV          ");
        EXPECT_EQ(st.data(p).PlaneTexts[12], "01.01.2026  ");
        EXPECT_EQ(st.data(p).XDecimals, 2);
        EXPECT_EQ(st.data(p).YDecimals, 2);
        EXPECT_EQ(st.data(p).DataFileName, "DATEI   ");
        EXPECT_EQ(st.data(p).PairCount, 0);
        EXPECT_EQ(st.data(p).PlaneName, "M" + std::to_string(p));
        // Plane 4 alone starts with a calibration factor other than 0.
        EXPECT_FLOAT_EQ(st.options(p).CalibrationFactor, p == 4 ? 0.014f : 0.0f);
    }
    EXPECT_EQ(st.data(1).PlaneTexts[10], "100          ");
    EXPECT_FLOAT_EQ(st.data(1).XAxisMaximum, 290.0f);
    EXPECT_FLOAT_EQ(st.data(3).XAxisMaximum, 0.0f);
    // The colour slots have their defaults, as no file gave others.
    const int16_t slots[8] = {0, 2, 6, 3, 5, 1, 4, 4};
    // Slots count from 1, so the first element of the table is only a filler and is not compared.
    for (int slot = 1; slot <= 7; ++slot) EXPECT_EQ(st.uiColour(slot), slots[slot]) << slot;
    EXPECT_EQ(st.DashLine, std::string(37, '-'));
    EXPECT_EQ(st.device().AdapterType, 1);
    EXPECT_EQ(st.Planes.CurrentDrive, "C");
    EXPECT_EQ(st.Planes.RamDiskDrive, "D");
    EXPECT_EQ(st.Tk.Mouse.MouseAvailable, 1);
}

TEST(StartUp, EachPlaneTakesTheFirstRecordOfTheSettingsFile) {
    Session s;
    s.putFile("zavdat.dat", settings());
    EXPECT_EQ(s.start(""), Ending::ScriptUsedUp);
    expectMessenOpen(s.screen(), 1);
    EXPECT_FALSE(s.screen().shows("zavdat.dat"));
    MeasureState& st = s.state();
    // The four planes are expected to hold the same values, those of record 1, and not the record
    // with their own number. CurrentChannelRecord is 1 for the same reason.
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st.options(p).QuantityIndex, 1);
        EXPECT_EQ(st.options(p).UnitText, " V");
        EXPECT_FLOAT_EQ(st.options(p).RangeMaximum, 10.0f);
        EXPECT_EQ(st.options(p).ChannelName, "Kanal 1");
        EXPECT_EQ(st.data(p).PlaneTexts[3], "Spannung    ");
    }
    EXPECT_EQ(st.CurrentChannelRecord, 1);
    EXPECT_EQ(st.plane(), 1);
    EXPECT_EQ(st.uiColour(2), 6);
    EXPECT_EQ(st.device().BeepEnabled, 1);
}

TEST(StartUp, ASettingsFileThatEndsEarlyIsReportedAndTheMenusAreWhole) {
    Session s;
    // Cutting the file after 100 of its 274 lines makes the read fail part of the way through.
    // What was read up to there is kept: record 1 is complete, while record 7 was not reached. The
    // menu texts must be there although the read failed.
    s.putFile("zavdat.dat", settings({}, 100));
    EXPECT_EQ(s.start("{dump damaged}{Enter}"), Ending::ScriptUsedUp);
    EXPECT_TRUE(s.dump("damaged").shows(" Datei 'zavdat.dat' ist fehlerhaft!"));
    const Cells c = s.screen();
    expectMessenOpen(c, 1);
    EXPECT_EQ(c.text(1, 67, 8), "F1=Hilfe");
    MeasureState& st = s.state();
    EXPECT_EQ(st.Menus.MenuText(18, 3), "Graphikoptionen");
    EXPECT_EQ(st.Menus.MenuText(7, 4), "Version");
    EXPECT_EQ(st.options(2).QuantityIndex, 1);     // record 1 was read whole
    EXPECT_EQ(st.Channels[7].ChannelName, "");     // beyond the end
}

TEST(StartUp, TheDetectedAdapterIsTakenAsTheProgramKnowsIt) {
    // Several adapters share a number: CGA and MDA are 1, Hercules is 2, and EGA with either
    // monitor and VGA are 3. Other tests here rely on 3 standing for the adapters that need a RAM
    // disk.
    const std::pair<platform::AdapterKind, int16_t> cases[] = {
        {platform::AdapterKind::Cga, 1},      {platform::AdapterKind::Mda, 1},
        {platform::AdapterKind::Hercules, 2}, {platform::AdapterKind::Ega, 3},
        {platform::AdapterKind::EgaMono, 3},  {platform::AdapterKind::Vga, 3},
    };
    for (auto [kind, type] : cases) {
        SCOPED_TRACE(int(kind));
        Session s(SessionConfig{.adapter = kind});
        // The missing-file box, then on EGA and VGA the RAM-disk question (Esc).
        s.start("{Enter}{Esc}");
        EXPECT_EQ(s.state().device().AdapterType, type);
        if (type == 2) {
            EXPECT_EQ(s.state().device().MonochromeFlag, 1);
        }
        // The lowest usable pixel line follows the adapter's graphics height: 197 stays within the
        // 200 lines of CGA graphics, and 347 is the last of the 348 lines of Hercules, which also
        // fits the 350 lines of EGA.
        EXPECT_EQ(s.state().Plot.Limits.BottomClamp, type == 1 ? 197 : 347);
    }
}

TEST(StartUp, WithoutSettingsFileTheRamDiskQuestionCanBeReadAndTakesTheRamDisk) {
    Session s(SessionConfig{.adapter = platform::AdapterKind::Ega});
    // The missing-file box, then the question, answered with Enter.
    EXPECT_EQ(s.start("{Enter}{wait 5}{dump question}{Enter}"), Ending::ScriptUsedUp);
    const Cells& q = s.dump("question");
    const int row = q.rowOf("RAMDRIVE Laufwerk");
    ASSERT_GT(row, 0) << q.all();
    const int col = q.colOf(row, "RAMDRIVE");
    // The label is 17 characters long and each of them is tested, so a partly coloured label is
    // noticed too. The input field begins two columns after the label's end, at col + 19.
    for (int c = col; c < col + 17; ++c) EXPECT_TRUE(readable(q.attr(row, c))) << c;
    EXPECT_NE(q.attr(row, col), 0);
    const int lines = q.rowOf("Wirklich RAMDISK");
    EXPECT_TRUE(readable(q.attr(lines, q.colOf(lines, "Wirklich"))));
    // One row above the label and two columns to its left is a cell of the box's frame, which must
    // not be drawn in its own background colour either.
    EXPECT_TRUE(readable(q.attr(row - 1, col - 2))) << "the frame";
    // The field offers the RAM disk the machine has.
    EXPECT_EQ(q.text(row, col + 19, 1), "D") << q.row(row);

    const Cells c = s.screen();
    expectMessenOpen(c, 1);
    EXPECT_EQ(s.state().Planes.RamDiskDrive, "D");
    // The open menu's title in its slot colour, readable.
    EXPECT_EQ(c.attr(1, 4), s.state().uiColour(1));
    // The attribute equals the bare slot colour, so its background bits are 0. A slot left at 0
    // would give black on black and pass a mere comparison of the two, which is why the title is
    // also tested for being readable.
    EXPECT_TRUE(readable(c.attr(1, 4)));
}

TEST(StartUp, WithoutSettingsFileTheColourSlotsHaveTheScreensDefaults) {
    // The second value does two jobs: 0 says that the colour table applies, and any other number
    // is the colour expected in each of the seven slots, as 7 is on Hercules.
    const std::pair<platform::AdapterKind, int16_t> cases[] = {{platform::AdapterKind::Cga, 0},
                                                               {platform::AdapterKind::Hercules, 7}};
    for (auto [kind, mono] : cases) {
        SCOPED_TRACE(int(kind));
        Session s(SessionConfig{.adapter = kind});
        s.start("{Enter}");
        const int16_t colour[8] = {0, 2, 6, 3, 5, 1, 4, 4};
        for (int slot = 1; slot <= 7; ++slot) EXPECT_EQ(s.state().uiColour(slot), mono ? mono : colour[slot]) << slot;
    }
}

TEST(StartUp, OnEgaAndVgaTheDesktopStaysBlackBehindAGraphPagesBackground) {
    for (auto kind : {platform::AdapterKind::Ega, platform::AdapterKind::Vga}) {
        SCOPED_TRACE(int(kind));
        Session s(SessionConfig{.adapter = kind});
        s.putFile("zavdat.dat", settings({{1, " 3 "}, {3, " 4 "}}));  // plane 1 on blue
        s.start("");
        MeasureState& st = s.state();
        // The rest of the test has a meaning only if plane 1 really has a blue background. With a
        // black one, a desktop that wrongly took the plane's colour would look right.
        ASSERT_EQ(st.Planes.Styles[1].EgaBackground, 1);
        expectMessenOpen(s.screen(), 1);
        // Desktop cells right of the pull-down: grey shade on black.
        const std::set<uint32_t> desktop = {platform::egaColour(0x00), platform::egaColour(0x07)};
        // The sets must be equal, so one pixel of a third colour in the block is enough to fail,
        // and so is a block in which the grey shade is absent.
        EXPECT_EQ(coloursOf(s.pc(), 3, 50, 24, 79), desktop);
        // The pull-down's shadow: dark grey on black.
        const int shadowRow = 14;
        // Attribute 8 is dark grey on background 0. The background pixels of the shadow therefore
        // come from palette entry 0, the entry that a graph page's background would change.
        ASSERT_EQ(s.screen().attr(shadowRow, 34), 8);
        EXPECT_TRUE(coloursOf(s.pc(), shadowRow, 34, shadowRow, 35).contains(platform::egaColour(0x00)));

        // A graph page shown (on its blue) and left.
        toolkit::SaveTextScreen(st.Tk);
        toolkit::EnterGraphicsMode(st.Tk);
        // The graph page puts its blue into palette entry 0, from which text cells with background
        // 0 are also drawn. RestoreTextScreen has to set the entry back, or the whole desktop
        // would turn blue after a graph page.
        EXPECT_EQ(s.pc().video.palette()[0], 1);
        toolkit::RestoreTextScreen(st.Tk);
        EXPECT_EQ(coloursOf(s.pc(), 3, 50, 24, 79), desktop);
    }
}

TEST(StartUp, OnEgaTheRamDiskIsAskedForOnlyWhenTheFileNamesAnotherDrive) {
    {
        Session s(SessionConfig{.adapter = platform::AdapterKind::Ega});
        s.putFile("zavdat.dat", settings({{1, " 3 "}, {3, " 4 "}}));  // D:, the last drive
        s.start("");
        EXPECT_FALSE(s.screen().shows("RAMDISK"));
        expectMessenOpen(s.screen(), 1);
        EXPECT_EQ(s.state().Planes.RamDiskDrive, "D");
        // Drives are counted from 0 here, so 3 is D:, whereas the settings file writes 4 for the
        // same drive. The page file proves that the RAM disk was taken into use without a
        // question.
        EXPECT_TRUE(fs::exists(s.rt().dos.driveConfig(3)->root / "bild1.pie"));
    }
    {
        // One more drive makes E: the last one. The file still names D:, so the program asks, and
        // Enter accepts the D: that the file gave.
        Session s(SessionConfig{.adapter = platform::AdapterKind::Ega, .extraDrives = 1});
        s.putFile("zavdat.dat", settings({{1, " 3 "}, {3, " 4 "}}));  // D:, but E: is the last drive
        s.start("{dump question}{Enter}");
        const Cells& q = s.dump("question");
        EXPECT_TRUE(q.shows("Wirklich RAMDISK belegen auf Laufwerk"));
        EXPECT_TRUE(q.shows("RAMDRIVE Laufwerk"));
        EXPECT_TRUE(q.shows("Abbrechen:[ESC] / Bestätigen:[Enter]"));
        EXPECT_EQ(s.state().Planes.RamDiskDrive, "D");
        expectMessenOpen(s.screen(), 1);
    }
}

TEST(StartUp, ARamDiskWithoutRoomEndsTheProgram) {
    Session s(SessionConfig{.adapter = platform::AdapterKind::Ega});
    s.putFile("zavdat.dat", settings({{1, " 3 "}, {3, " 6 "}}));  // F:, which is no drive
    // The first Enter answers the RAM-disk question and the second closes the message. The
    // start-up then ends by itself, so the result is StartUpEnded and the main menu is not
    // reached.
    EXPECT_EQ(s.start("{Enter}{wait 9}{dump full}{Enter}"), Ending::StartUpEnded);
    const Cells& f = s.dump("full");
    EXPECT_TRUE(f.shows("Nicht genügend Platz auf der RAMDRIVE/DISK"));
    EXPECT_TRUE(f.shows("Bitte erst das Handbuch (Inhalt01) lesen !!"));
    const int row = f.rowOf("Nicht genügend");
    EXPECT_EQ(f.attr(row, f.colOf(row, "Nicht")), 0x47);
}

TEST(StartUp, TwoPagesOnTheRamDiskSkipTheRoomTest) {
    for (bool pagesThere : {false, true}) {
        SCOPED_TRACE(pagesThere);
        Session s(SessionConfig{.adapter = platform::AdapterKind::Ega});
        // A full last drive after the RAM disk: E:, with room for 1000 bytes.
        const fs::path e = s.driveFolder('e');
        fs::create_directories(e);
        // The two page files hold a single byte each, so it is their presence that counts and not
        // their size or content.
        if (pagesThere) {
            writeFile(e / "BILD1.PIE", "x");
            writeFile(e / "BILD2.PIE", "x");
        }
        platform::DriveConfig full;
        full.letter = 'E';
        full.root = e;
        full.freeBytesLimit = 1000;
        // The drive has to be added before the start, as the program looks for its drives then.
        // Its limit of 1000 free bytes is too small for the pages, so without the two files the
        // room test must fail.
        s.rt().dos.addDrive(full);
        s.putFile("zavdat.dat", settings({{1, " 3 "}, {3, " 5 "}}));
        const Ending ending = s.start("{Enter}{Enter}{Enter}{Enter}");
        // One comparison covers both passes: without the pages the start-up must end, and with
        // them any other ending is accepted. The spare Enters only keep the boxes from waiting in
        // either pass.
        EXPECT_EQ(ending == Ending::StartUpEnded, !pagesThere);
    }
}

// ---- the dispatch ------------------------------------------------------------------

struct ItemCase {
    // Menus count from 0 (Messen) to 4 (F1=Hilfe), items from 1. Separators take a number as well,
    // which is why the table below has gaps, such as item 2 of menu 0.
    int16_t menu, item;
    const char* shows;  // what the command puts on the screen first
};
// The command shows a graph page (the screen is in a graphics mode).
constexpr const char* kGraphics = "";

// The expected texts belong to a program that has just started with the settings fixture. No
// measured data are in memory, so many commands answer with that message, which is enough to show
// that they were reached. A new menu item needs a row here and an entry in the dispatch table.
const ItemCase kItems[] = {
    {0, 1, " Messebenenwahl "},
    {0, 3, " Keine OPT-Datei gefunden  !!"},
    {0, 5, " Wahl der Meßgröße "},
    {0, 6, " Einstellung der Parameter für "},
    {0, 8, " Start mit: [S] "},
    {0, 10, " Ende mit [ESC]"},
    {0, 11, "Wenn Sie wirklich eichen wollen, tippen Sie"},
    {1, 1, " - Datei konnte "},
    {1, 2, " Es sind keine Daten im Speicher ! "},
    {1, 3, " - Datei konnte "},
    {1, 5, " Keine Graphik gefunden  !!"},
    {1, 6, "Unter welchem Namen speichern?"},
    {1, 7, " Keine Graphik gefunden  !!"},
    {1, 9, "Das aktuelle Verzeichnis enthält"},
    {1, 10, "Derzeitiger Pfad : "},
    {1, 11, " Aktuelles Laufwerk "},
    {1, 13, "Unter welchem Namen speichern?"},
    {1, 15, "Programm wirklich beenden (j/n/s) ?"},
    {2, 1, " Es sind keine Daten im Speicher ! "},
    {2, 2, " Es sind keine Daten im Speicher ! "},
    {2, 4, " Es sind keine Daten im Speicher ! "},
    {2, 6, "  Korrigieren der Bezeichnungen  "},
    {3, 1, " Messebenenwahl "},
    {3, 2, kGraphics},
    {3, 3, kGraphics},
    {3, 4, kGraphics},
    {3, 6, " Es sind keine Daten im Speicher ! "},
    {3, 7, " Es sind keine Daten im Speicher ! "},
    {3, 8, " Es sind keine Daten im Speicher ! "},
    {3, 9, " Es sind keine Daten im Speicher ! "},
    {3, 10, " Es sind zu wenig Daten im Speicher ! "},
    {3, 11, " Es sind zu wenig Daten im Speicher ! "},
    {3, 13, " Es sind keine Daten im Speicher ! "},
    {3, 14, " Es sind keine Daten im Speicher ! "},
    {3, 15, " Es sind zu wenig Daten im Speicher ! "},
    {3, 16, "   Einige Hinweise zur Beschriftung der Graphik :"},
    {3, 17, "PrintScreen (Drucken)"},  // printed; the pull-down is open again
    {3, 18, " Form der Datenpunkte "},
    {4, 1, " Bedienungshinweise zum Haupt- Menü- (Auswahl-) System "},
    {4, 3, " Bedeutung der Tasten bei normalen Text- und Zahleingaben "},
    {4, 5, "   Bedienungshinweise zum einfachen Aussuch - System   "},
    {4, 7, " Sie benutzen das Programm ZAVOLEK IV- Version:"},
};

// Columns where the pull-downs' items start.
constexpr int kItemColumn[kMenuCount] = {5, 18, 28, 40, 68};

// Keys that open menu m (from the open "Messen") and click its item.
std::string chooseByMouse(int16_t menu, int16_t item) {
    // The pull-down must be open before it can be clicked, so the keys first move right once per
    // menu. Item 15 of menu 1 gives "{Right}{click 17,18}": row 15 + 2 and the column where that
    // menu's items start.
    std::string keys;
    for (int k = 0; k < menu; ++k) keys += "{Right}";
    return keys + "{click " + std::to_string(item + 2) + "," + std::to_string(kItemColumn[menu]) + "}";
}

class MenuItem : public ::testing::TestWithParam<ItemCase> {};

// Each row of the table runs in a session of its own, so a command that changes the drive, the
// plane or the screen cannot disturb the next one.
TEST_P(MenuItem, ReachesItsCommandOrErrorThirtyNine) {
    const ItemCase& c = GetParam();
    Session s;
    s.putFile("zavdat.dat", settings());
    s.start(chooseByMouse(c.menu, c.item));
    const Cells screen = s.screen();
    // The byte at 0x0449 of the BIOS data area holds the current video mode, and mode 3 is colour
    // text with 80 columns. A command that draws a graph page is recognised by having left that
    // mode, since it puts no text into the cells to search for.
    const uint8_t videoMode = s.pc().machine.raw8(0x0449);
    if (std::string(c.shows).empty())
        EXPECT_NE(videoMode, 3);
    else
        EXPECT_TRUE(screen.shows(c.shows)) << screen.all();
    EXPECT_EQ(s.state().Menus.CurrentMenuItem, c.item);
    // The menu slot counts from 1 while the table counts menus from 0, so Messen (0) is slot 1.
    EXPECT_EQ(s.state().Tk.Colours.CurrentMenuSlot, c.menu + 1);
    if (std::string(c.shows).starts_with("Fehler")) {
        const int row = screen.rowOf(c.shows);
        EXPECT_EQ(screen.attr(row, screen.colOf(row, "Fehler")), 0x47);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryItem, MenuItem, ::testing::ValuesIn(kItems),
                         [](const ::testing::TestParamInfo<ItemCase>& p) {
                             // GoogleTest requires names that are unique and made of letters,
                             // digits and underscores, so the numbers are joined without a comma,
                             // as in Menu0Item11.
                             return "Menu" + std::to_string(p.param.menu) + "Item" + std::to_string(p.param.item);
                         });

TEST(MainLoop, EveryItemThatIsNoSeparatorIsTried) {
    toolkit::MenuTables tables;
    FillMenuTables(tables);
    std::size_t items = 0;
    for (int m = 0; m < kMenuCount; ++m)
        for (int i = 1; i <= 20 && !tables.MenuText(i, m).empty(); ++i) {
            // A separator is an item whose text is a single dash. It uses up an item number but
            // has no command, so it is skipped, whereas the first item without text ends the menu.
            if (tables.MenuText(i, m) == "-") continue;
            ++items;
            const bool listed = std::any_of(std::begin(kItems), std::end(kItems),
                                            [&](const ItemCase& c) { return c.menu == m && c.item == i; });
            EXPECT_TRUE(listed) << m << "," << i;
            const bool dispatched = std::any_of(DispatchTable().begin(), DispatchTable().end(),
                                                [&](const DispatchEntry& e) { return e.Menu == m && e.Item == i; });
            EXPECT_TRUE(dispatched) << m << "," << i << " runs no command";
        }
    // Each item was found in the table above, so an equal count also rules out rows listed twice
    // and rows for items that the menus no longer have.
    EXPECT_EQ(items, std::size(kItems));
}

TEST(MainLoop, SeparatorsAndUnknownItemsRaiseErrorThirtyNine) {
    Session s;
    MeasureState& st = s.newState();
    FillDefaults(st);
    // Besides separators, the list has a menu number past the last one (5) and item 0, the
    // position of the menu's title.
    const std::pair<int16_t, int16_t> cases[] = {{0, 2}, {1, 4}, {1, 14}, {2, 3}, {3, 5}, {3, 12}, {4, 2}, {5, 1}, {0, 0}};
    for (auto [menu, item] : cases) {
        try {
            // Dispatch has to leave by the exception. If it returns, the next statement reports
            // the pair as a failure.
            Dispatch(st, menu, item);
            ADD_FAILURE() << menu << "," << item;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), 39);
        }
    }
}

TEST(MainLoop, TheMenusAreFilledAsTheProgramShowsThem) {
    toolkit::MenuTables t;
    FillMenuTables(t);
    // The tables take the item first and the menu second, the reverse of Dispatch. Item 0 is the
    // title.
    EXPECT_EQ(t.MenuText(0, 3), "Graphik                  ");
    EXPECT_EQ(t.MenuItemCode(0, 4), 1);
    // The upper byte of the code is the position of the hot letter, counted from 0. In "Meßebene
    // Wählen" the W stands at position 9, and that is the letter Alt+W uses.
    EXPECT_EQ(t.MenuItemCode(1, 0), 9 * 256);
    EXPECT_EQ(t.MenuItemCode(13, 1), 12 * 256);
    EXPECT_EQ(t.MenuText(5, 1), "Graphik Laden ");
    EXPECT_EQ(t.MenuHelpLine(3, 0), cp(" Laden eines Satzes von Voreinstellungen für alle Meßebenen zur Meßwertaufnahme"));
    EXPECT_EQ(t.MenuHelpLine(9, 1).size(), 77u);
    EXPECT_TRUE(t.MenuText(12, 0).empty());
    // Every hot letter lies inside its text.
    for (int m = 0; m < kMenuCount; ++m)
        for (int i = 0; i <= 20; ++i)
            if (!t.MenuText(i, m).empty()) {
                EXPECT_LT(t.MenuItemCode(i, m) / 256, int(t.MenuText(i, m).size()));
            }
}

TEST(MainLoop, TheTitlesStandWhereTheProgramPutsThem) {
    Session s;
    s.putFile("zavdat.dat", settings());
    s.start("");
    const Cells c = s.screen();
    EXPECT_EQ(c.text(1, 4, 6), "Messen");
    EXPECT_EQ(c.text(1, 17, 5), "Datei");
    EXPECT_EQ(c.text(1, 27, 7), "Tabelle");
    EXPECT_EQ(c.text(1, 39, 7), "Graphik");
    EXPECT_EQ(c.text(1, 67, 8), "F1=Hilfe");
    // These are the keyboard scan codes of M, D, T, G and F, the first letters of the five titles
    // in their order on the screen.
    EXPECT_EQ(s.state().Tk.MenuEngine.MenuAltScanCodes, std::string({char(50), char(32), char(20), char(34), char(33)}));
}

TEST(MainLoop, ThePullDownReopensOnTheItemJustUsed) {
    Session s;
    s.putFile("zavdat.dat", settings());
    // "Eingaben" of the help menu, its page closed with a key.
    s.start(chooseByMouse(4, 3) + "{Enter}");
    const Cells c = s.screen();
    EXPECT_EQ(c.text(5, 67, 8), "Eingaben");
    EXPECT_EQ(c.attr(5, 67), kHighlight);
    // Item 1 is where a pull-down opens at first. That it is not highlighted shows that the used
    // item was remembered.
    EXPECT_NE(c.attr(3, 67), kHighlight);
}

TEST(MainLoop, AfterMessgroesseBereichMessenOpensOnItemOne) {
    Session s;
    s.putFile("zavdat.dat", settings());
    // This item is an exception to the rule that the pull-down reopens on the item just used: item
    // 5 was chosen, yet item 1 is highlighted afterwards.
    s.start(chooseByMouse(0, 5) + "{Esc}");
    expectMessenOpen(s.screen(), 1);
    EXPECT_EQ(s.state().Loop.Item, 1);
}

// Every menu item runs a command now; the trap is shown the error a
// command raised, with "Tabelle" open as the loop left it.
TEST(MainLoop, AfterARunTimeErrorMessenOpens) {
    Session s;
    s.putFile("zavdat.dat", settings());
    s.start("{Right}{Right}{wait 9}");
    MeasureState& st = s.state();
    s.keys("{wait 9}{dump box}{Enter}{wait 18}");
    // The handler shows its box and waits for the Enter of the new script, and the main loop is
    // then entered again with the same state. Tabelle was open before, so finding Messen shows
    // that the handler chose the menu and that it was not simply left open.
    s.runUntilIdle([&] {
        HandleRuntimeError(st, 39);
        RunMainLoop(st);
    });
    EXPECT_TRUE(s.dump("box").shows("Fehler Nummer 39 aufgetreten"));
    expectMessenOpen(s.screen(), 1);
    EXPECT_FALSE(s.screen().shows("Fehler"));
}

TEST(MainLoop, AltAndAHotLetterChooseTheItemOfTheOpenMenu) {
    struct Case {
        const char* keys;  // from the open "Messen"
        int16_t menu, item;
        const char* shows;
    };
    // A hot letter counts only within the open menu: Alt+A runs item 1 in Tabelle but item 5 in
    // the help menu. {Left} from Messen wraps round to the last menu, number 4.
    const Case cases[] = {
        {"{Alt+B}", 0, 5, " Wahl der Meßgröße "},
        {"{Alt+W}", 0, 1, " Messebenenwahl "},
        {"{Alt+L}", 0, 3, " Keine OPT-Datei gefunden  !!"},
        {"{Alt+H}", 0, 11, "Wenn Sie wirklich eichen wollen, tippen Sie"},
        {"{Right}{Alt+I}", 1, 9, "Das aktuelle Verzeichnis enthält"},
        {"{Right}{Right}{Alt+A}", 2, 1, " Es sind keine Daten im Speicher ! "},
        {"{Left}{Alt+A}", 4, 5, "   Bedienungshinweise zum einfachen Aussuch - System   "},
    };
    // At once, and after the menu has waited a while for a key.
    for (const char* before : {"", "{wait 18}", "{wait 3}"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(before) + c.keys);
            Session s;
            s.putFile("zavdat.dat", settings());
            s.start(std::string(before) + c.keys + "{wait 9}");
            EXPECT_TRUE(s.screen().shows(c.shows)) << s.screen().all();
            EXPECT_EQ(s.state().Loop.Menu, c.menu);
            EXPECT_EQ(s.state().Menus.CurrentMenuItem, c.item);
        }
    }
}

TEST(MainLoop, TabInTheMenuTakesTheNextPlane) {
    Session s;
    s.putFile("zavdat.dat", settings());
    s.start("{Tab}{Tab}");
    EXPECT_EQ(s.state().plane(), 3);
    EXPECT_EQ(s.screen().text(1, 1, 2), "M3");
}

TEST(ErrorTrap, TextsOfTheirOwnAndTheNumberOtherwise) {
    // The numbers are those of BASIC run-time errors. The first five have a text of their own, and
    // the other three show the general text with the number put in.
    const std::pair<int, const char*> cases[] = {
        {68, "Dieses Laufwerk existiert nicht"},
        {76, "Dieses Verzeichnis existiert nicht"},
        {53, "Diese Datei existiert nicht im aktuellen Verzeichnis"},
        {5, "Nicht erlaubte Funktion - evtl. Probleme mit der Graphik-Karte"},
        {71, "Laufwerk nicht bereit"},
        {39, "Fehler Nummer 39 aufgetreten"},
        {62, "Fehler Nummer 62 aufgetreten"},
        {6, "Fehler Nummer 6 aufgetreten"},
    };
    for (auto [number, text] : cases) EXPECT_EQ(ErrorMessageText(number), text);
}

TEST(ErrorTrap, ADriveThatIsNotReadyInsideACommandGoesBackToMessen) {
    Session s;
    s.putFile("zavdat.dat", settings());
    // The data drive becomes A: (no disk), then an option set is saved there.
    s.start(chooseByMouse(1, 11) + "a{wait 9}{click 15,18}{wait 9}{Alt+C}test{Enter}{wait 9}{dump error}{Enter}");
    // The dump is taken with the error box open, before the last Enter. The click in row 15 was on
    // item 13, the saving of the option set, so the error arises deep inside a command that has
    // windows open.
    const Cells& e = s.dump("error");
    EXPECT_TRUE(e.shows("Laufwerk nicht bereit")) << e.all();
    expectMessenOpen(s.screen(), 1);
    // The error leaves the command halfway, so its windows must be given up and file 1 must be
    // closed, or the next command would start on top of them.
    EXPECT_EQ(s.state().Tk.Windows.Pointer, 1);
    EXPECT_FALSE(s.rt().files.isOpen(1));
}

// ---- exit and restart ---------------------------------------------------------------

TEST(Exit, JEndsTheProgram) {
    Session s;
    s.putFile("zavdat.dat", settings());
    EXPECT_EQ(s.start(chooseByMouse(1, 15) + "j"), Ending::Exit);
}

TEST(Exit, AnyOtherAnswerReopensDatei) {
    for (const char* answer : {"n", "{Esc}"}) {
        Session s;
        s.putFile("zavdat.dat", settings());
        EXPECT_EQ(s.start(chooseByMouse(1, 15) + answer), Ending::ScriptUsedUp) << answer;
        const Cells c = s.screen();
        // Programm Beenden is item 15, so it stands in row 17. The pull-down comes back with it
        // highlighted, just as after any other command.
        EXPECT_EQ(c.text(17, 17, 16), "Programm Beenden");
        EXPECT_EQ(c.attr(17, 17), kHighlight);
    }
}

TEST(Exit, SRestartsWithFreshState) {
    Session s;
    s.putFile("zavdat.dat", settings());
    // Plane 3 chosen and its quantity changed, then "s".
    EXPECT_EQ(s.start("{Tab}{Tab}" + chooseByMouse(0, 5) + "{Down}{Enter}{Enter}" + chooseByMouse(1, 15) + "s"),
              Ending::Restart);
    // After Ending::Restart the state is still that of the finished run, with plane 3 and quantity
    // 2. This proves that the keys took effect, so that the values checked after the second start
    // really are fresh.
    EXPECT_EQ(s.state().plane(), 3);
    EXPECT_EQ(s.state().options(3).QuantityIndex, 2);

    // The program starts again from its first step.
    s.rt().files.closeAll();
    // The second start uses the same session and the same settings file. Plane 1 and quantity 1
    // can therefore come only from a state that was built again.
    EXPECT_EQ(s.start(""), Ending::ScriptUsedUp);
    EXPECT_EQ(s.state().plane(), 1);
    EXPECT_EQ(s.state().options(3).QuantityIndex, 1);
    EXPECT_EQ(s.screen().text(1, 1, 2), "M1");
    expectMessenOpen(s.screen(), 1);
}

TEST(Exit, TheProgramRestartsItselfOnS) {
    Session s;
    s.putFile("zavdat.dat", settings());
    // One script serves both runs: "s" ends the first, the dump is taken in the second, and "j"
    // ends that one. The return value starts at -1, so the 0 expected below shows that the program
    // did return.
    s.keys(chooseByMouse(1, 15) + "s{wait 9}{dump again}" + chooseByMouse(1, 15) + "j");
    int rc = -1;
    EXPECT_TRUE(s.runUntilIdle([&] { rc = RunMeasurementProgram(s.rt(), FourPlaneEdition()); }));
    EXPECT_EQ(rc, 0);
    expectMessenOpen(s.dump("again"), 1);
}

// ---- a whole series, as the user records it ---------------------------------------

// Presets: four graphs, time, 5 s, 60 s; a minute's series on the pH record
// of the simulated signal; plane 1 saved; its page shown.
TEST(MainLoop, AMinutesSeriesIsRecordedSavedAndShownOnItsPage) {
    Session s(SessionConfig{.mouse = false});
    s.putFile("zavdat.dat", fixture("zavdat_live.dat"));
    s.start("{wait 18}V{wait 9}{Down}{Enter}{wait 9}{Up}{Enter}{wait 9}n{wait 9}{Alt+C}5{Enter}{wait 9}"
            "{Alt+C}60{Enter}{wait 9}j{wait 9}j{wait 18}M{wait 3s}s{wait 63s}{Esc}{wait 18}{Right}t{wait 9}"
            "{Alt+C}REIHE{Enter}{wait 9}{Esc}{wait 9}{Esc}{wait 9}{Esc}{wait 18}{Right}{Right}A{wait 18}");
    const toolkit::PlaneDataSet& d = s.state().data(1);
    // Pairs at 0, 5, ... 60 s make 60 / 5 + 1 = 13, and one more or less is allowed for the timing
    // of the script. The upper limit also keeps the loop below within a known range.
    ASSERT_GE(d.PairCount, 12);
    ASSERT_LE(d.PairCount, 14);
    // Pairs are stored from index 1, and the first is at time 0, so pair 13 is at 60 s. The exact
    // comparison is possible because multiples of 5 this small have no rounding error as floats.
    for (int i = 1; i <= d.PairCount; ++i) EXPECT_EQ(d.XValues[std::size_t(i)], 5.0f * float(i - 1));
    EXPECT_NEAR(d.YValues[1], 3.5f, 0.1f);
    // The simulated signal rises during the minute. A series that stored its first reading again
    // and again would fail here.
    EXPECT_GT(d.YValues[std::size_t(d.PairCount)], d.YValues[1] + 1.0f);
    EXPECT_TRUE(fs::exists(s.dataFolder() / "REIHE.pha"));
    // The page on the screen: plane 1's cross at each pair in its frame.
    const platform::Frame shown = platform::renderScreen(s.pc());
    // The pixel positions below hold for a page 640 pixels wide, so another screen mode must stop
    // the test before they are used.
    ASSERT_EQ(shown.width, 640);
    for (int i = 1; i <= d.PairCount; ++i) {
        const float x = d.XValues[std::size_t(i)], y = d.YValues[std::size_t(i)];
        const int px = int(std::lround(64 + 25 * x / 6)), py = int(std::lround(91 - 7.5 * y / 1.4));
        EXPECT_NE(shown.at(px, py), 0u) << "pair " << i << " at " << px << "," << py;
    }
}

// "SpezialKoordi. u. Punkte" plots the plane's points into the frame the
// form drew; "Nur SpezialKoordinatensystem" draws the frame alone.
TEST(MainLoop, SpecialAxesWithPointsPlotsThePlanesPairs) {
    for (const int16_t item : {int16_t(13), int16_t(14)}) {
        SCOPED_TRACE(item);
        Session s(SessionConfig{.mouse = false});
        s.putFile("zavdat.dat", settings());
        s.start("{wait 9}");
        MeasureState& st = s.state();
        toolkit::PlaneDataSet& d = st.data(1);
        d.PairCount = 3;
        const float xs[] = {1.0f, 1.7f, 3.0f}, ys[] = {1.0f, 2.3f, 3.0f};
        for (std::size_t i = 0; i < 3; ++i) {
            // Index 0 of the value arrays is not used, so the pairs go to 1, 2 and 3.
            d.XValues[i + 1] = xs[i];
            d.YValues[i + 1] = ys[i];
        }
        s.keys("{wait 9}j{wait 18}");
        s.runUntilIdle([&] { Dispatch(st, 3, item); });
        // The frame spans the pairs: x 1..3 and y 1..3 in ten divisions.
        const toolkit::PlaneFrame& f = st.Plot.Frame.Planes[1];
        ASSERT_FLOAT_EQ(f.XMinimum, 1.0f);
        ASSERT_FLOAT_EQ(f.YMinimum, 1.0f);
        // The middle pair is looked for because it lies between the divisions. With a division of
        // 0.2, x = 1.7 is 3.5 divisions from the left, at column 3.5 * 50 + 110 = 285, and y = 2.3
        // is 6.5 divisions up. The other two pairs stand on the corners of the frame, where its
        // own lines could light the pixel.
        const int px = int(std::lround((1.7 - f.XMinimum) * 50 / f.XDivision + 110));
        const int py = int(std::lround(170 - (2.3 - f.YMinimum) / f.YDivision * 15));
        const platform::Frame shown = platform::renderScreen(s.pc());
        // Item 14 must light the pixel and item 13 must leave it dark. The second half shows that
        // the frame itself does not touch this spot, so the lit pixel comes from the plotted
        // point.
        if (item == 14)
            EXPECT_NE(shown.at(px, py), 0u) << px << "," << py;
        else
            EXPECT_EQ(shown.at(px, py), 0u) << px << "," << py;
    }
}

}  // namespace
}  // namespace measure
