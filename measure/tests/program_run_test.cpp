// The program started as the user starts it: its command line through
// the run time's runner, headless with a key script, the screen written
// to a file at the end.
#include <gtest/gtest.h>

#include "measure/main_program.hpp"
#include "measure/tests/session.hpp"
#include "platform/host/runner.hpp"

namespace measure {
namespace {

using namespace measure::support;

struct CommandLine {
    fs::path dir = freshFolder("run");
    fs::path data = dir / "data";
    fs::path dump = dir / "screen.txt";
    CommandLine() { fs::create_directories(data); }
    ~CommandLine() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int start(const std::string& keys, const std::string& adapter = "cga", const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"zavolek4", "--display", "headless", "--adapter",      adapter,
                                         "--data",   data.string(), "--keys",  keys, "--screen-dump", dump.string()};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return platform::runProgram(int(argv.size()), argv.data(), {"ZAVOLEK4", "zavolek", "", ""},
                                    [](platform::Runtime& rt, const platform::ProgramOptions&) {
                                        return RunMeasurementProgram(rt, FourPlaneEdition());
                                    });
    }
    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        std::string text = readFile(dump);
        std::size_t start = 0;
        for (std::size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
            rows.push_back(text.substr(start, p - start));
        return rows;
    }
};

TEST(ProgramRun, OnAnEmptyFolderTheMenuBarAndMessenAreOpen) {
    CommandLine r;
    EXPECT_EQ(r.start("{wait 18}{Enter}{wait 18}"), 0);
    const auto rows = r.screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "M1 Messen       Datei     Tabelle     Graphik                     F1=Hilfe     U");
    EXPECT_EQ(rows[2].rfind("││ Meßebene Wählen (auch:TAB)   │", 0), 0u);
    EXPECT_NE(rows[12].find("Halbautomatische Eichung"), std::string::npos);
    EXPECT_EQ(rows[24].substr(0, 38), " Wahl der Ebene (Kanal im Rechner) zum");
    EXPECT_FALSE(fs::exists(r.data / "zavdat.dat"));  // the program itself installs nothing
}

bool shows(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

TEST(ProgramRun, AltAndAHotLetterRightAfterTheStartChooseTheItem) {
    CommandLine r;
    writeFile(r.data / "zavdat.dat", fixture("zavdat.dat"));
    EXPECT_EQ(r.start("{wait 18}{Alt+B}{wait 18}"), 0);
    EXPECT_TRUE(shows(r.screen(), " Wahl der Meßgröße "));
}

TEST(ProgramRun, OnEgaWithoutSettingsFileEnterTakesTheOfferedRamDisk) {
    CommandLine r;
    // The missing-file box, then the RAM-disk question.
    EXPECT_EQ(r.start("{wait 5}{Enter}{wait 5}{Enter}{wait 18}", "ega"), 0);
    const auto rows = r.screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(0, 9), "M1 Messen");
    EXPECT_NE(rows[12].find("Halbautomatische Eichung"), std::string::npos);
}

TEST(ProgramRun, ARamDiskThatDoesNotAnswerIsReportedAsNotReady) {
    CommandLine r;
    const fs::path d = r.dir / "d";
    fs::create_directories(d);
    // EGA; the settings file names D: for the RAM disk (E: is the machine's).
    std::string settings = fixture("zavdat.dat");
    ASSERT_EQ(settings.substr(10, 3), " 4 ");
    settings.replace(0, 3, " 3 ");
    writeFile(r.data / "zavdat.dat", settings);
    EXPECT_EQ(r.start("{wait 5}{Enter}{wait 5}{dump " + (r.dir / "box.txt").string() + "}{Enter}", "ega",
                      {"--drive", "D=" + d.string(), "--not-ready", "D"}),
              0);
    const std::string box = readFile(r.dir / "box.txt");
    EXPECT_NE(box.find("Laufwerk nicht bereit"), std::string::npos) << box;
    EXPECT_EQ(box.find("Nicht genügend Platz"), std::string::npos);
    // The program has ended: no menu was drawn.
    EXPECT_FALSE(shows(r.screen(), "Messen"));
}

TEST(ProgramRun, TheExitQuestionEndsTheRun) {
    CommandLine r;
    writeFile(r.data / "zavdat.dat", fixture("zavdat.dat"));
    EXPECT_EQ(r.start("{Right}{wait 9}{click 17,17}{wait 9}j"), 0);
    for (const std::string& row : r.screen()) EXPECT_EQ(row, std::string(80, ' '));
}

// ---- measuring -------------------------------------------------------------------

// The settings file of the live checks: record 1, the only one in use, is
// pH on the simulated signal, factor .014 and offset 2.5 (3.5 at the
// signal's first level), so every plane reads it at the start.
struct MeasuringRun : CommandLine {
    MeasuringRun() { writeFile(data / "zavdat.dat", fixture("zavdat_live.dat")); }
    std::vector<std::string> rowsOf(const std::string& name) const {
        std::vector<std::string> rows;
        const std::string text = readFile(dir / name);
        std::size_t start = 0;
        for (std::size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1)
            rows.push_back(text.substr(start, p - start));
        return rows;
    }
    std::string dumpTo(const std::string& name) const { return "{dump " + (dir / name).string() + "}"; }
};

// Characters count columns 1..80 of a UTF-8 row.
std::string columns(const std::string& row, int first, int count) {
    const std::string cp = platform::utf8ToCp437(row);
    return platform::cp437ToUtf8(cp.substr(std::size_t(first - 1), std::size_t(count)));
}

TEST(ProgramRun, TheLiveDisplayShowsEveryPlaneInBlockDigits) {
    MeasuringRun r;
    ASSERT_EQ(r.start("{wait 18}G{wait 3s}" + r.dumpTo("live.txt") + "{Esc}{wait 18}"), 0);
    const auto rows = r.rowsOf("live.txt");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_NE(rows[8].find(" Ende mit [ESC]"), std::string::npos) << rows[8];
    // 3.50: the 3 in medium glyphs in every cell.
    for (const int top : {10, 18})
        for (const int col : {9, 49}) {
            SCOPED_TRACE(std::to_string(top) + "," + std::to_string(col));
            EXPECT_EQ(columns(rows[std::size_t(top - 1)], col, 5), "▄███▄");
            EXPECT_EQ(columns(rows[std::size_t(top + 5)], col, 5), "▀███▀");
        }
    // Esc has brought the menu back.
    EXPECT_TRUE(shows(r.screen(), "Messen"));
}

TEST(ProgramRun, ACalibrationOfTwoPointsIsSavedOnRequest) {
    MeasuringRun r;
    const std::string before = readFile(r.data / "zavdat.dat");
    ASSERT_EQ(r.start("{wait 18}H{wait 18}j{wait 2s}" + r.dumpTo("cal.txt") +
                      "{Enter}{wait 9}{Alt+C}1{Enter}{wait 6s}{Enter}{wait 9}{Alt+C}2{Enter}{wait 18}j{wait 18}"
                      "{Esc}{wait 18}{Alt+C}j{Enter}{wait 18}"),
              0);
    const auto cal = r.rowsOf("cal.txt");
    ASSERT_EQ(cal.size(), 25u);
    EXPECT_NE(cal[14].find("Messung 1"), std::string::npos) << cal[14];
    const float shown = std::stof(columns(cal[14], 23, 15));
    EXPECT_NEAR(shown, 3.5f, 0.06f);
    EXPECT_EQ(columns(cal[14], 39, 2), "pH");

    const std::string after = readFile(r.data / "zavdat.dat");
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            out.push_back(text.substr(start, p - start));
        return out;
    };
    const auto old = lines(before), now = lines(after);
    ASSERT_EQ(now.size(), 274u);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i == 41 || i == 42) continue;
        EXPECT_EQ(now[i], old[i]) << "line " << i + 1;
    }
    const float f = std::stof(now[41]), o = std::stof(now[42]);
    // The two points were taken at the signal's first level and after its
    // twentieth reading.
    EXPECT_NEAR((1 - o) / f, 71.4f, 4.0f);
    EXPECT_NEAR((2 - o) / f, 92.9f, 4.0f);
}

// A plane loaded from a file, its value table printed on LPT1 (a file
// here), and the version box: the bytes the printer gets, exactly.
TEST(ProgramRun, TheValueTableOfALoadedPlaneIsPrintedAndTheVersionBoxShown) {
    CommandLine r;
    writeFile(r.data / "zavdat.dat", fixture("zavdat_print.dat"));
    writeFile(r.data / "TAB.spa", fixture("TAB.spa"));
    const fs::path printed = r.dir / "lpt1.prn";
    ASSERT_EQ(r.start("{wait 18}{Right}{wait 9}{click 3,17}{wait 9}{Home}{Enter}{wait 9}{Enter}{wait 9}{Esc}{wait 9}"
                      "{Esc}{wait 9}{Esc}{wait 9}{Enter}{wait 9}{Right}{wait 9}{click 4,30}{wait 9}{Enter}{wait 2s}"
                      "{Right}{wait 9}{Right}{wait 9}v{wait 9}",
                      "cga", {"--lpt", "1=" + printed.string()}),
              0);
    EXPECT_EQ(readFile(printed), fixture("table_print.prn"));
    const auto rows = r.screen();
    EXPECT_TRUE(shows(rows, " Sie benutzen das Programm ZAVOLEK IV- Version:"));
    EXPECT_TRUE(shows(rows, "  5.00"));
    EXPECT_TRUE(shows(rows, "15.02.1995"));
}

}  // namespace
}  // namespace measure
