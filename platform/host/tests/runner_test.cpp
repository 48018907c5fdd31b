// Whole runs of a small program through the runner, headless on the
// scripted clock, driven by key scripts: start, typing, the end of the
// script, the screen dump and the screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/basic/console.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/host/runner.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Puts a tiny echo program, or a lambda standing in for it, through runProgram with real argument
// lists and judges the run from outside. The fixture gives each test a private data directory, and
// run() fills in the arguments that stay the same. What a run did is read back from its exit code
// and from the dump, screenshot and printer files it left. The exit code tells who ended it: 7 is
// the echo program's Esc, 0 the used-up script, 1 or 2 a refused start.
const ProgramIdentity kIdentity{"ECHO", "zavolek-tests", "echoes what is typed", "0.1"};

// Echoes what is typed on row 1; Esc ends it with code 7.
int echoProgram(Runtime& rt, const ProgramOptions&) {
    Console& con = rt.console;
    con.color(7, 1);
    con.cls();
    con.print("Eingabe:");
    for (;;) {
        const std::string k = con.inkey();
        if (k.empty()) continue;
        if (k == "\x1b") return 7;
        if (k.size() == 1) {
            con.print(k);
        } else {
            // A two-byte key is a zero followed by the scan code, so the second byte is shown in
            // hex: F1 prints <3B>.
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02X>", static_cast<unsigned char>(k[1]));
            con.print(buf);
        }
    }
}

class Runner : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("zav-runner-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Puts the program name and data directory in front of the given options. The pointers in argv
    // point into the strings of args, so args must not change once they are collected.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"echo", "--data", (dir / "c").string()});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        return runProgram(int(argv.size()), argv.data(), kIdentity, echoProgram);
    }
    // A file that was never written reads as an empty string, so the comparison fails instead of
    // throwing.
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }
};

TEST_F(Runner, AHeadlessRunTypesItsScriptAndEndsWhenItIsUsedUp) {
    const fs::path dump = dir / "screen.txt";
    const fs::path shot = dir / "screen.png";
    // The echo program itself can only return 7, so 0 shows that the runner ended it when the keys
    // ran out.
    EXPECT_EQ(run({"--display", "headless", "--keys", "Größe{F1}{wait 5}x", "--screen-dump", dump.string(),
                   "--screenshot", shot.string()}),
              0);
    const std::string text = read(dump);
    std::string want = "Eingabe:Größe<3B>x";
    // 18 is the number of columns used, not bytes: 8 for "Eingabe:", 5 for "Größe", 4 for "<3B>"
    // and 1 for "x". In UTF-8 ö and ß take two bytes each.
    want += std::string(80 - 18, ' ');
    EXPECT_EQ(firstLine(text), want);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    const std::string png = read(shot);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Runner, TheProgramsOwnEndGivesItsExitCodeAndDumpsOnTheWay) {
    const fs::path mid = dir / "mid.txt";
    const fs::path end = dir / "end.txt";
    EXPECT_EQ(run({"--display", "headless", "--adapter", "cga", "--keys", "ab{dump " + mid.string() + "}c{Esc}",
                   "--screen-dump", end.string()}),
              7);
    // The dump step sits between b and c, so the row must hold 8 + 2 characters and no c yet.
    EXPECT_EQ(firstLine(read(mid)).substr(0, 10), "Eingabe:ab");
    // The twelfth character is a blank, so Esc ended the program without being echoed.
    EXPECT_EQ(firstLine(read(end)).substr(0, 12), "Eingabe:abc ");
}

TEST_F(Runner, ExitRoutinesRunAndTheDosEndCallIsSeenAtTheEnd) {
    std::vector<std::string> order;
    const ProgramBody body = [&](Runtime& rt, const ProgramOptions&) {
        Machine& m = rt.pc.machine;
        const FarPtr old = m.getVector(0x21);
        // This handler still runs after the body has returned, so old is captured by value, while
        // order belongs to the test and may be a reference. Passing each call on to old keeps the
        // DOS services working.
        m.setVector(0x21, m.registerHandler([&order, old](Machine& mm, Regs& r) {
            if (r.ah() == 0x4C) order.push_back("end call " + std::to_string(r.al()));
            mm.callFar(old, r);
        }));
        rt.addExitRoutine([&] { order.push_back("first added"); });
        rt.addExitRoutine([&] { order.push_back("last added"); });
        return 5;
    };
    const std::string data = (dir / "c").string();
    const char* argv[] = {"x", "--display", "headless", "--data", data.c_str()};
    EXPECT_EQ(runProgram(5, argv, kIdentity, body), 5);
    // Exit routines run last added first, and all of them before function 4Ch, which carries the
    // body's 5 in AL.
    EXPECT_EQ(order, (std::vector<std::string>{"last added", "first added", "end call 5"}));
}

TEST_F(Runner, DrivesAndPrintersComeFromTheOptions) {
    const fs::path d = dir / "d";
    fs::create_directories(d);
    const fs::path lpt = dir / "out.prn";
    const ProgramBody body = [&](Runtime& rt, const ProgramOptions&) {
        EXPECT_EQ(rt.dos.lastDriveLetter(), 'E');  // C:, D:, then the RAM disk
        // Drive numbers count from A: as 0, so D: is 3 and E: is 4.
        EXPECT_TRUE(rt.dos.driveConfig(4)->ramDisk);
        EXPECT_EQ(rt.dos.driveConfig(3)->root, fs::canonical(d));
        rt.lprint("gedruckt");
        return 0;
    };
    const std::string data = (dir / "c").string();
    const std::string drive = "D=" + d.string();
    const std::string printer = "1=" + lpt.string();
    const char* argv[] = {"x", "--display", "headless", "--data", data.c_str(), "--drive", drive.c_str(),
                          "--lpt", printer.c_str()};
    EXPECT_EQ(runProgram(9, argv, kIdentity, body), 0);
    EXPECT_EQ(read(lpt), "gedruckt");
    const char* wrong[] = {"x", "--display", "headless", "--data", data.c_str(), "--drive", "F=/tmp"};
    EXPECT_EQ(runProgram(7, wrong, kIdentity, body), 1);  // letters follow C: in order
}

TEST_F(Runner, ABadScriptOrOptionStopsBeforeTheProgram) {
    EXPECT_EQ(run({"--display", "headless", "--keys", "{Nope}"}), 2);
    EXPECT_EQ(run({"--display", "headless", "--clock", "sometimes"}), 2);
    EXPECT_EQ(run({"--display", "headless", "--script", (dir / "missing").string()}), 2);
}

TEST_F(Runner, AScriptFileIsTypedLikeInlineKeys) {
    const fs::path script = dir / "keys.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // run opens it.
    std::ofstream(script) << "ä\nb\n";
    const fs::path dump = dir / "d.txt";
    EXPECT_EQ(run({"--display", "headless", "--script", script.string(), "--screen-dump", dump.string()}), 0);
    // 11 bytes are 8 for the prompt, 2 for ä and 1 for b; both letters on one row show that line
    // ends in a script are not typed.
    EXPECT_EQ(firstLine(read(dump)).substr(0, 11), "Eingabe:äb");
}

}  // namespace
}  // namespace platform
