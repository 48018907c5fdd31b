// The settings file of a fresh installation, written by the program
// itself (--write-default-settings): the bytes the start script used to
// write, for the adapter and drives given; an existing file in any case
// of letters is left alone; and the file reads back whole with every
// quantity in the catalogue.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include "measure/catalogue.hpp"
#include "measure/settings_file.hpp"
#include "measure/tests/session.hpp"

// Starts the built program as a separate process and compares the settings file it leaves behind
// with stored fixtures. runProgram supplies the exit code, and Folder provides a temporary
// installation with the matching arguments. The last test starts no process: it loads a fixture
// into a fresh state and checks the values read. POSIX leaves the declaration of environ to the
// program, and runProgram filters it to build the child's environment.
extern char** environ;

namespace measure {
namespace {

using namespace measure::support;

// The program run with the arguments (in an environment without the
// variables named in `unset`); its exit code (-1 when it did not end normally).
int runProgram(std::vector<std::string> args, const std::vector<std::string>& unset = {}) {
    args.insert(args.begin(), ZAVOLEK4_PROGRAM);
    // These pointers refer to the strings in args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        // The match is anchored at the start and includes the equals sign, so unsetting DISPLAY
        // does not remove WAYLAND_DISPLAY.
        for (const std::string& name : unset) keep = keep && entry.rfind(name + "=", 0) != 0;
        if (keep) env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, ZAVOLEK4_PROGRAM, nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit code and counts as -1, as does a failed start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Folder {
    fs::path dir = freshFolder("install");
    ~Folder() {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> args(const std::vector<std::string>& more) const {
        // The display option must stay the first two entries, because WritingTheFileNeedsNoDisplay
        // cuts them off by position.
        std::vector<std::string> a = {"--display", "headless", "--write-default-settings", "--data", (dir / "c").string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST(DefaultSettings, TheProgramWritesTheStartScriptsFileForItsAdapterAndDrives) {
    struct Case {
        std::vector<std::string> options;
        const char* fixture;
    };
    const std::vector<Case> cases = {
        {{}, "zavdat_ega.dat"},
        {{"--adapter", "cga"}, "zavdat_cga.dat"},
        {{"--adapter", "hercules", "--drive", "D=d", "--drive", "E=e"}, "zavdat_hercules_two_drives.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Folder f;
        for (const char* d : {"c", "d", "e"}) fs::create_directories(f.dir / d);
        std::vector<std::string> options = c.options;
        // Turns a drive such as "D=d" into "D=" plus the full path of folder d. "cga" is also
        // three characters long but has no equals sign in second place, so it stays.
        for (std::string& o : options)
            if (o.size() == 3 && o[1] == '=') o = o.substr(0, 2) + (f.dir / o.substr(2)).string();
        ASSERT_EQ(runProgram(f.args(options)), 0);
        EXPECT_EQ(readFile(f.dir / "c" / "zavdat.dat"), fixture(c.fixture));
        EXPECT_TRUE(fs::is_empty(f.dir / "d"));
    }
}

TEST(DefaultSettings, WritingTheFileNeedsNoDisplay) {
    Folder f;
    fs::create_directories(f.dir / "c");
    std::vector<std::string> args = f.args({});
    args.erase(args.begin(), args.begin() + 2);  // no --display headless
    // With the option and the display variables gone, exit code 0 shows the file is written
    // without a display.
    ASSERT_EQ(runProgram(args, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}), 0);
    EXPECT_EQ(readFile(f.dir / "c" / "zavdat.dat"), fixture("zavdat_ega.dat"));
}

TEST(DefaultSettings, AnExistingSettingsFileInAnyCaseIsLeftAlone) {
    for (const char* name : {"zavdat.dat", "ZAVDAT.DAT", "ZavDat.Dat"}) {
        SCOPED_TRACE(name);
        Folder f;
        fs::create_directories(f.dir / "c");
        writeFile(f.dir / "c" / name, "mine\r\n");
        EXPECT_EQ(runProgram(f.args({"--adapter", "cga"})), 1);
        EXPECT_EQ(readFile(f.dir / "c" / name), "mine\r\n");
        // One entry in the folder means no second file was created under a different spelling,
        // which file systems that distinguish case would allow.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.dir / "c"), fs::directory_iterator()), 1);
    }
}

TEST(DefaultSettings, ReadBackWholeWithOneRecordInUseForEachQuantity) {
    Session s;
    s.putFile("zavdat.dat", fixture("zavdat_ega.dat"));
    MeasureState& st = s.newState();
    FillDefaults(st);
    ASSERT_TRUE(LoadSettingsFile(st));
    EXPECT_EQ(st.device().AdapterType, 3);
    EXPECT_EQ(st.device().RamDiskDriveNumber, 4);
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        SCOPED_TRACE(r);
        // Records 1 to 14 carry the quantity of their own number; any record after them must not
        // count as in use.
        EXPECT_EQ(RecordInUse(st.Channels[r]), r <= 14);
        if (r <= 14) {
            EXPECT_EQ(st.Channels[r].QuantityIndex, r);
        }
    }
    EXPECT_FLOAT_EQ(st.Channels[8].CalibrationFactor, 0.014f);
    EXPECT_FLOAT_EQ(st.Channels[12].CalibrationOffset, -10.0f);
}

}  // namespace
}  // namespace measure
