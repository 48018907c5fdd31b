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
    int start(const std::string& keys, const std::string& adapter = "cga") {
        const std::vector<std::string> args = {"zavolek4", "--display", "headless", "--adapter",      adapter,
                                               "--data",   data.string(), "--keys",  keys, "--screen-dump", dump.string()};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return platform::runProgram(int(argv.size()), argv.data(), "ZAVOLEK4",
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

TEST(ProgramRun, TheExitQuestionEndsTheRun) {
    CommandLine r;
    writeFile(r.data / "zavdat.dat", fixture("zavdat.dat"));
    EXPECT_EQ(r.start("{Right}{wait 9}{click 17,17}{wait 9}j"), 0);
    for (const std::string& row : r.screen()) EXPECT_EQ(row, std::string(80, ' '));
}

}  // namespace
}  // namespace measure
