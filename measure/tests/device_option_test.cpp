// Measuring device models plugged in on the command line (--device): the
// program starts with a good one and refuses a bad one with exit code 2
// before it starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "measure/tests/session.hpp"

extern char** environ;

namespace measure {
namespace {

using namespace measure::support;

// The program run headless on an empty data folder with its settings file
// written first; its exit code (-1 when it did not end normally).
int runWithDevices(const std::vector<std::string>& devices) {
    const fs::path dir = freshFolder("devices");
    const std::string data = (dir / "c").string();
    auto run = [](std::vector<std::string> args) {
        args.insert(args.begin(), ZAVOLEK4_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, ZAVOLEK4_PROGRAM, &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (rc != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    int rc = run({"--display", "headless", "--adapter", "cga", "--write-default-settings", "--data", data});
    if (rc == 0) {
        std::vector<std::string> args = {"--display", "headless", "--adapter", "cga", "--data", data, "--keys", "{wait 18}"};
        for (const std::string& d : devices) {
            args.push_back("--device");
            args.push_back(d);
        }
        rc = run(args);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}

TEST(DeviceOptionOfTheProgram, AGoodModelStartsTheProgramAndABadOneStopsItAtOnce) {
    struct Case {
        std::vector<std::string> devices;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"3@888=100"}, 0},
        {{"3@378h=100"}, 0},
        {{"5@888=123", "31=1"}, 0},
        {{"31@300h=1"}, 2},             // a fixed address takes no port
        {{"3=100"}, 2},                 // the plane's port must be given
        {{"22@888=1"}, 2},              // no port device for the type
        {{"3@3F8h=1"}, 2},              // COM1's UART holds the port
        {{"3@888=1", "5@888=123"}, 2},  // two models on 378h
        {{"3@888=300"}, 2},             // beyond the code range
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& d : c.devices) what += d + " ";
        SCOPED_TRACE(what);
        EXPECT_EQ(runWithDevices(c.devices), c.exitCode);
    }
}

}  // namespace
}  // namespace measure
