// Instrument models on the serial ports from the command line:
// --list-instruments, --com N=sim:NAME for a known and an unknown name, and
// a headless run with the echo model on COM1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/basic/console.hpp"
#include "platform/devices/instrument_catalogue.hpp"
#include "platform/host/runner.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

const ProgramIdentity kIdentity{"SIMCOM", "zavolek-tests", "instrument models on the serial ports", "0"};

class InstrumentOption : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zav-simcom-" + std::to_string(::getpid()));
    bool bodyRan = false;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    int run(std::vector<std::string> args, const ProgramBody& body = {}) {
        args.insert(args.begin(), {"simcom", "--display", "headless", "--data", dir.string()});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        const ProgramBody noted = [&](Runtime& rt, const ProgramOptions& o) {
            bodyRan = true;
            return body ? body(rt, o) : 0;
        };
        return runProgram(int(argv.size()), argv.data(), kIdentity, noted);
    }
};

TEST_F(InstrumentOption, ListInstrumentsNamesEachModelOnALineAndExits) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--list-instruments"}), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(bodyRan);
    for (const char* name : {"echo", "silent", "counter"})
        EXPECT_NE(out.find(std::string("  ") + name + " "), std::string::npos) << name << " in\n" << out;
    EXPECT_EQ(size_t(std::count(out.begin(), out.end(), '\n')), instrumentModels().size()) << out;
}

TEST_F(InstrumentOption, AnUnknownModelExitsTwoWithTheList) {
    for (const char* com : {"1=sim:none", "1=sim:", "2=sim:ECHO"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run({"--com", com}), 2) << com;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bodyRan) << com;
        EXPECT_NE(err.find(com), std::string::npos) << err;
        for (const char* name : {"echo", "silent", "counter"})
            EXPECT_NE(err.find(std::string("  ") + name + " "), std::string::npos) << name << " in\n" << err;
    }
}

// As `zavolek4 --display headless --adapter cga --data DIR --com 1=sim:echo
// --keys '{wait 18}'` on an empty DIR: the program sends on COM1, gets it
// back, then waits for keys until the script is used up.
TEST_F(InstrumentOption, EchoOnCom1AnswersAndTheRunEndsQuietly) {
    std::string heard;
    const ProgramBody body = [&heard](Runtime& rt, const ProgramOptions&) -> int {
        Machine& m = rt.pc.machine;
        m.out(0x3FB, 0x03);  // 8N1 at the power-on 9600 baud
        for (const char c : std::string("hi\r")) {
            while (!(m.in(0x3FD) & lsr::kThrEmpty)) m.poll(PollKind::Device);
            m.out(0x3F8, uint8_t(c));
        }
        while (heard.size() < 3 && m.nowUs() < 1000000) {
            if (m.in(0x3FD) & lsr::kDataReady)
                heard += char(m.in(0x3F8));
            else
                m.poll(PollKind::Device);
        }
        for (;;) rt.console.inkey();
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--adapter", "cga", "--com", "1=sim:echo", "--keys", "{wait 18}"}, body), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(bodyRan);
    EXPECT_EQ(heard, "hi\r");
}

}  // namespace
}  // namespace platform
