// How a run ends, however it ends: a signal, an exception nothing handled,
// an end-of-run file that cannot be written, a window with no display;
// RAM disks that ended processes left behind; the options that stop
// before the run (--help, --version) and the one-letter --not-ready.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/runner.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Passes small program bodies to runProgram and checks what remains when the run is over: the exit
// code, the text on stderr, the RAM disk folder and the files in a scratch folder made for each
// test. A body notes down what it sees while the Runtime exists, and the test compares it
// afterwards. Runs that are ended by a signal or that touch the display libraries take place in a
// forked child, where a file, a pipe or the exit code has to carry the findings back. The option
// tests mostly call the parser directly, whose result is either a code to stop with or empty to go
// on.
const ProgramIdentity kIdentity{"ECHO", "zavolek-tests", "echoes what is typed", "0.1"};

int run(const std::vector<std::string>& args, const ProgramBody& body) {
    std::vector<const char*> argv{"echo"};
    // Stores pointers into the caller's strings, which stay in place until runProgram returns.
    for (const auto& a : args) argv.push_back(a.c_str());
    return runProgram(int(argv.size()), argv.data(), kIdentity, body);
}

// The RAM disk is the drive with the last letter; the subtraction turns it into an index, D into
// 3. Works while the run lasts, so bodies copy the path out.
fs::path ramDiskOf(Runtime& rt) { return rt.dos.driveConfig(rt.dos.lastDriveLetter() - 'A')->root; }

// A process id that was just in use and is not any more.
pid_t deadProcessId() {
    const pid_t pid = ::fork();
    // Leaves with _exit, so the copy of the test process runs no exit handlers and flushes no
    // inherited buffers.
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child has been waited for by now; until then it would still exist as a zombie and its id
    // would look alive.
    return pid;
}

// Sets or unsets environment variables for the life of the object.
class Environment {
public:
    void set(const char* name, const char* value) {
        // The old value must be noted before the change below overwrites it.
        remember(name);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        // Goes backwards so that the oldest value wins: with a variable at a, then set to b and to
        // c, the list holds a and b, and restoring b first and a last gives a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    void remember(const char* name) {
        const char* v = std::getenv(name);
        // Keeps a copy, since the pointer from getenv may not survive the next setenv; nullopt
        // marks a variable that was not set.
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
};

class RunEnd : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zav-run-end-" + std::to_string(::getpid()));
    // Lies below dir, so TearDown removes it too; SetUp creates dir alone.
    std::string data = (dir / "c").string();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// ------------------------------------------------------------ signals ----

TEST_F(RunEnd, ASignalEndsAHeadlessRealClockRunInOrder) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // The child has its own memory, so its exit routine proves itself by leaving a file.
        const fs::path marker = dir / ("exit-routine-" + std::to_string(sig));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const int rc = run({"--display", "headless", "--clock", "real", "--data", data},
                               [&](Runtime& rt, const ProgramOptions&) {
                                   rt.addExitRoutine([&] { std::ofstream(marker) << "ran"; });
                                   const std::string ramDisk = ramDiskOf(rt).string() + "\n";
                                   // Sent from inside the program body, so the parent does not
                                   // signal before the run is fully under way.
                                   [[maybe_unused]] auto n = ::write(ready[1], ramDisk.data(), ramDisk.size());
                                   // Has no way out of its own; the exit code checked below can
                                   // come from the signal alone.
                                   for (;;) rt.console.inkey();  // waits on the real clock until ended
                                   return 0;
                               });
            // The repeat of a pair that comes after the run has wound up
            // must not kill the process before it exits with the code.
            ::raise(sig);
            ::_exit(rc);
        }
        ::close(ready[1]);
        // The child tells where its RAM disk is once its program runs.
        std::string ramDisk;
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') ramDisk.push_back(c);
        ::close(ready[0]);
        // Empty if the child ended or stayed silent for 20 seconds before its program ran; the
        // checks below would then mean nothing.
        ASSERT_FALSE(ramDisk.empty());
        // Shows the folder was there, so that its absence at the end proves a removal.
        EXPECT_TRUE(fs::is_directory(ramDisk));
        // Twice, as timeout(1) or a shell's job control do: to the
        // process and to its group.
        ::kill(child, sig);
        ::kill(child, sig);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Asks without blocking and pauses 5 ms between tries, so a run that ignores the signal is
        // killed after 20 seconds and does not hang the tests.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                FAIL() << "the run did not end";
            }
            ::poll(nullptr, 0, 5);
        }
        // Tells an orderly exit from death by the signal itself, which would skip the exit
        // routines and leave the RAM disk.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        // The shell's convention: 143 for SIGTERM (15), 130 for SIGINT (2) and 129 for SIGHUP (1).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_FALSE(fs::exists(ramDisk));
        EXPECT_TRUE(fs::exists(marker));
    }
}

// ------------------------------------------------ stale RAM-disk folders ----

TEST_F(RunEnd, OnlyRamDisksOfEndedProcessesOfOursAreRemoved) {
    const std::string dead = std::to_string(deadProcessId());
    // The parent is sure to be running and is not this process, so it stands for another program's
    // live RAM disk.
    const std::string live = std::to_string(::getppid());
    const fs::path base = dir / "shm";
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    // Seen through the link in the list; if the clean-up followed links, this file would be lost.
    std::ofstream(outside / "keep") << "x";
    struct Case {
        std::string name;
        enum { Folder, File, Link } kind;
        bool removed;
    };
    // A name counts when it is the prefix, a process id and six more characters; "toolong" has
    // seven. Even then it must be a real folder whose process has ended, which leaves one of the
    // nine.
    const std::vector<Case> cases = {
        {"zav-ramdisk-" + dead + "-a1b2c3", Case::Folder, true},
        {"zav-ramdisk-" + live + "-a1b2c3", Case::Folder, false},          // its process still runs
        {"zav-ramdisk-" + std::to_string(::getpid()) + "-d4e5f6", Case::Folder, false},  // this one's own
        {"zav-ramdisk-" + dead + "-file01", Case::File, false},            // not a folder
        {"zav-ramdisk-" + dead + "-link01", Case::Link, false},            // a link, not a folder of ours
        {"zav-ramdisk-" + dead, Case::Folder, false},                      // no such name of ours
        {"zav-ramdisk-" + dead + "-toolong", Case::Folder, false},
        {"zav-ramdisk-abc-a1b2c3", Case::Folder, false},
        {"other-" + dead + "-a1b2c3", Case::Folder, false},
    };
    fs::create_directories(base);
    for (const Case& c : cases) {
        const fs::path p = base / c.name;
        if (c.kind == Case::Folder) {
            // The folders have content, so removing one has to take the whole tree.
            fs::create_directories(p / "sub");
            std::ofstream(p / "sub" / "FILE.DAT") << "data";
        } else if (c.kind == Case::File) {
            std::ofstream(p) << "data";
        } else {
            fs::create_directory_symlink(outside, p);
        }
    }
    EXPECT_EQ(Dos::removeStaleRamDisks(base), 1);
    // symlink_status looks at the link itself, where a plain exists would answer for the folder it
    // points to.
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(base / c.name)), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST_F(RunEnd, TheNextStartRemovesTheRamDiskAnEndedRunLeft) {
    // Placed in the real base folder, because here the start of a run has to find it without being
    // told where to look.
    const fs::path stale = Dos::ramDiskBase() / ("zav-ramdisk-" + std::to_string(deadProcessId()) + "-x1y2z3");
    fs::create_directories(stale);
    std::ofstream(stale / "MESS.DAT") << "left behind";
    fs::path ours;
    EXPECT_EQ(run({"--display", "headless", "--data", data},
                  [&](Runtime& rt, const ProgramOptions&) {
                      ours = ramDiskOf(rt);
                      return 0;
                  }),
              0);
    EXPECT_FALSE(fs::exists(stale));
    // A search that may match at position 0 only, in other words a test of the prefix: the folder
    // carries the id of the running process.
    EXPECT_EQ(ours.filename().string().rfind("zav-ramdisk-" + std::to_string(::getpid()) + "-", 0), 0u) << ours;
    EXPECT_FALSE(fs::exists(ours));
}

// ------------------------------------------------- what nothing handled ----

TEST_F(RunEnd, AnExceptionThatEscapesTheProgramEndsTheRunWithCodeSeventy) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string said;
    };
    // One case for each way an exception can arrive: the runtime's own class, a standard one whose
    // text names the paths, and an int, which has no text and is reported as unknown.
    const std::vector<Case> cases = {
        {"run-time error", [] { throw RuntimeError(61); }, "run-time error 61"},
        {"file system", [] { fs::rename("/nonexistent/a", "/nonexistent/b"); }, "/nonexistent/a"},
        {"not an exception class", [] { throw 42; }, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path ramDisk;
        bool exitRoutineRan = false;
        ::testing::internal::CaptureStderr();
        const int rc = run({"--display", "headless", "--data", data}, [&](Runtime& rt, const ProgramOptions&) {
            // Noted before the throw, since the Runtime is out of reach once run has returned.
            ramDisk = ramDiskOf(rt);
            rt.addExitRoutine([&] { exitRoutineRan = true; });
            c.raise();
            return 0;
        });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 70);
        EXPECT_EQ(err.rfind("ECHO: internal failure: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        // Exactly one line, so the failure is neither reported twice nor spread over several
        // lines.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The exception must not skip the normal winding up: exit routines run and the RAM disk
        // goes.
        EXPECT_TRUE(exitRoutineRan);
        EXPECT_FALSE(ramDisk.empty());
        EXPECT_FALSE(fs::exists(ramDisk));
    }
}

TEST_F(RunEnd, AFailingExitRoutineDoesNotKeepTheOthersFromRunning) {
    std::vector<int> ran;
    ::testing::internal::CaptureStderr();
    const int rc = run({"--display", "headless", "--data", data}, [&](Runtime& rt, const ProgramOptions&) {
        rt.addExitRoutine([&] { ran.push_back(1); });
        rt.addExitRoutine([&] {
            ran.push_back(2);
            throw RuntimeError(57);
        });
        rt.addExitRoutine([&] { ran.push_back(3); });
        return 0;
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The body returned 0; the failure in the exit routine alone turns the code into 70.
    EXPECT_EQ(rc, 70);
    // Routines run in reverse order of registration, and 1 still gets its turn after 2 has thrown.
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    EXPECT_NE(err.find("run-time error 57"), std::string::npos) << err;
}

// ------------------------------------------------------ end-of-run files ----

TEST_F(RunEnd, AnEndOfRunFileThatCannotBeWrittenFailsTheRun) {
    const std::string nowhere = (dir / "no-such-folder" / "out").string();
    struct Case {
        std::string option;
        int programsCode;
        int want;
    };
    // A failed write turns 0 into 1, but a program that already ended with 5 keeps its own code.
    for (const Case& c : {Case{"--screen-dump", 0, 1}, Case{"--screenshot", 0, 1}, Case{"--screenshot", 5, 5}}) {
        SCOPED_TRACE(c.option + " " + std::to_string(c.programsCode));
        ::testing::internal::CaptureStderr();
        const int rc = run({"--display", "headless", "--data", data, c.option, nowhere},
                           [&](Runtime&, const ProgramOptions&) { return c.programsCode; });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.want);
        EXPECT_EQ(err.rfind("ECHO: cannot write " + nowhere, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The counterpart: with a folder that exists, the same option leaves the code at 0 and the
    // file in place.
    const fs::path dump = dir / "screen.txt";
    EXPECT_EQ(run({"--display", "headless", "--data", data, "--screen-dump", dump.string()},
                  [](Runtime&, const ProgramOptions&) { return 0; }),
              0);
    EXPECT_TRUE(fs::exists(dump));
}

// ------------------------------------------------------------- window ----

// Runs f in a child process; its exit code and what it wrote on stderr.
// (A child keeps what the display libraries set up and leave behind when
// they probe for a display out of this test process.)
std::pair<int, std::string> inChild(const std::function<int()>& f) {
    int err[2];
    if (::pipe(err) != 0) return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        ::close(err[1]);
        ::_exit(f());
    }
    ::close(err[1]);
    std::string text;
    char buf[256];
    // Reads to the end before waiting for the child: a child with more text than the pipe holds
    // would block, and both would wait for each other. The end comes only because the parent
    // closed its own writing side first.
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and is reported as -1, which no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST_F(RunEnd, AWindowWithNoDisplayIsRefusedUnlessTheUserAskedForOne) {
    const auto [rc, err] = inChild([&] {
        ::unsetenv("SDL_VIDEODRIVER");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // Changes in the child's copy of memory, so the result travels in the exit code: 99 if the
        // body ran, otherwise the code of the run.
        bool ran = false;
        const int code = run({"--data", data}, [&](Runtime&, const ProgramOptions&) {
            ran = true;
            return 0;
        });
        return ran ? 99 : code;
    });
    EXPECT_EQ(rc, 2);
    // One line of ours (the display libraries may say more of their own).
    const auto at = err.find("ECHO: no display");
    // Must stop here if the text is missing, because substr with npos as its start would throw.
    ASSERT_NE(at, std::string::npos) << err;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    EXPECT_NE(line.find("use --display headless"), std::string::npos) << err;
    // Searches on from just after the first match, so a second message of the program's own would
    // be found.
    EXPECT_EQ(err.find("ECHO:", at + 1), std::string::npos) << err;

    // Asked for, the offscreen display is taken. In a child too: what the
    // display libraries leave allocated stays out of this process's leak
    // check.
    const auto [askedRc, askedErr] = inChild([&] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer keeps the GL drivers out of the test.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        bool ran = false;
        const int code = run({"--data", data}, [&](Runtime&, const ProgramOptions&) {
            ran = true;
            return 0;
        });
        // 98 if the body was not reached, so that 0 means both that it ran and that the run ended
        // well.
        return ran ? code : 98;
    });
    EXPECT_EQ(askedRc, 0) << askedErr;
}

// ------------------------------------------ options that stop at once ----

TEST_F(RunEnd, HelpShowsTheDataFolderTheScriptSyntaxAndTheExitCodes) {
    Environment env;
    // Fixes the base of the default data folder, so the path the help text must show is known in
    // advance.
    env.set("XDG_DATA_HOME", dir.c_str());
    ProgramOptions o;
    const char* argv[] = {"echo", "--help"};
    ::testing::internal::CaptureStdout();
    // 0 is the code to stop with and not a sign to go on; that would be an empty result.
    EXPECT_EQ(parseProgramOptions(2, argv, kIdentity, o), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("ECHO: echoes what is typed", 0), 0u) << out;
    for (const std::string& want :
         {(dir / "zavolek-tests" / "data").string(), std::string("README.md"), std::string("runs until it is"),
          std::string("  70 "), std::string("128+N"), std::string("  2      bad options")})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

TEST_F(RunEnd, VersionNamesTheProgram) {
    ProgramOptions o;
    const char* argv[] = {"echo", "--version"};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(parseProgramOptions(2, argv, kIdentity, o), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ECHO 0.1\n");
}

TEST_F(RunEnd, NotReadyTakesOneDriveLetter) {
    struct Case {
        const char* value;
        std::optional<int> stop;
    };
    // One ASCII letter in either case is accepted. The colon form, a digit, an empty value and ä,
    // which is two bytes in UTF-8, all stop with 2.
    for (const Case& c : {Case{"c", std::nullopt}, Case{"Z", std::nullopt}, Case{"cd", 2}, Case{"1", 2},
                          Case{"", 2}, Case{"C:", 2}, Case{"ä", 2}}) {
        SCOPED_TRACE(c.value);
        ProgramOptions o;
        const char* argv[] = {"echo", "--not-ready", c.value};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(parseProgramOptions(3, argv, kIdentity, o), c.stop);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.stop) {
            EXPECT_NE(err.find("drive letter"), std::string::npos) << err;
        } else {
            // The letter is kept as typed: "c" is not turned into a capital here.
            EXPECT_EQ(o.notReady, std::vector<std::string>{c.value});
        }
    }
    // The letter given is a drive that does not answer.
    int error = 0;
    EXPECT_EQ(run({"--display", "headless", "--data", data, "--not-ready", "c"},
                  [&](Runtime& rt, const ProgramOptions&) {
                      // Caught inside the body, since an error that escaped would end the run with
                      // 70 instead of 0.
                      try {
                          rt.files.open("C:\\X.DAT", FileMode::Output, 1);
                      } catch (const RuntimeError& e) {
                          error = e.number();
                      }
                      return 0;
                  }),
              0);
    // 71 is the BASIC error for a disk that is not ready.
    EXPECT_EQ(error, 71);
}

}  // namespace
}  // namespace platform
