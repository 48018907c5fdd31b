// DOS routines on the virtual PC's DOS: drives A: (floppy, no disk),
// C: (a host folder), D: (a write-protected host folder), E: (RAM disk).
#include "toolkit/machine/dos_routines.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.hpp"
#include "platform/pc/machine.hpp"
#include "platform/devices/pc.hpp"

namespace toolkit::machine {
namespace {

namespace fs = std::filesystem;
using platform::FarPtr;
using platform::Machine;
using platform::Regs;

// mkdtemp overwrites the six X characters in place, so it needs the string's own writable buffer,
// and the string then holds the real folder name. On failure the result is an empty path, which
// SetUp turns into a fatal failure.
fs::path makeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zav-dosr-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// The stream is a temporary, so it is closed, and its one byte written, before the function
// returns. The file is then complete when DOS looks at it.
void touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

// Sits in vector 21h in front of DOS: notes each service asked for and
// may answer a service itself (answer returns true) instead of DOS.
class Int21Spy {
public:
    using Answer = std::function<bool(Machine&, Regs&)>;
    // The handler notes the service before it offers the call to the answer, so asked() also sees
    // services the answer handled itself. INT 21h calls made inside an answer pass through this
    // handler again. An answer must therefore return false for the services it calls itself, or it
    // would recurse.
    explicit Int21Spy(Machine& m, Answer answer = {}) : answer_(std::move(answer)) {
        hook_ = m.hookVector(0x21, [this](Machine& mm, Regs& r) {
            services.push_back(r.ah());
            if (answer_ && answer_(mm, r)) return;
            mm.callFar(hook_.previous(), r);
        });
    }
    // The hooked handler captures this, so a copy would leave it pointing at the wrong object.
    Int21Spy(const Int21Spy&) = delete;
    Int21Spy& operator=(const Int21Spy&) = delete;

    bool asked(uint8_t ah) const {
        for (uint8_t s : services)
            if (s == ah) return true;
        return false;
    }
    // Only the layer's own bookkeeping: vectors, version, transfer area.
    bool onlyBookkeeping() const {
        // In order: set vector, get vector, version, set transfer area, get transfer area. Any
        // other service means the routine really asked DOS for something.
        for (uint8_t s : services)
            if (s != 0x25 && s != 0x35 && s != 0x30 && s != 0x1A && s != 0x2F) return false;
        return true;
    }
    std::vector<uint8_t> services;

private:
    Answer answer_;
    // Declared last, so it is destroyed first, while answer_ and services, which its handler uses,
    // are still alive.
    platform::VectorHook hook_;
};

// The order of the members matters: dos and lib are built on pc.machine and hold on to it, so pc
// must come before them and is destroyed after them. Each test gets fresh folders, a fresh machine
// and a fresh library, so deletions and directory changes do not carry over.
class DosRoutinesTest : public ::testing::Test {
protected:
    fs::path c = makeTempFolder();
    fs::path d = makeTempFolder();
    platform::Pc pc;
    platform::Dos dos{pc.machine};
    LowLevelLibrary lib{pc.machine};
    // What stands in for the system's prompt: a handler that counts.
    FarPtr prompt;
    // Counts from the start of the test and is never set back, so a check for 0 covers every call
    // made so far.
    int promptCalls = 0;

    // The tree built here fixes the counts the tests expect: three files with 8.3 names and two
    // folders in the root of C:, one file and one folder in SUB1, and one file in SUB2, whose only
    // folder has a long name. An ASSERT that fails here keeps the test body from running.
    void SetUp() override {
        ASSERT_FALSE(c.empty());
        ASSERT_FALSE(d.empty());
        touch(c / "ALPHA.TXT");
        touch(c / "beta.dat");
        touch(c / "GAMMA");
        touch(c / "not an 8.3 name.txt");
        fs::create_directories(c / "SUB1" / "DEEP");
        fs::create_directories(c / "SUB2");
        fs::create_directories(c / "SUB2" / "a folder with a long name");
        touch(c / "SUB1" / "NOTE.TXT");
        touch(c / "SUB2" / "ONLY.TXT");
        touch(d / "LOCKED.TXT");

        platform::DriveConfig cc;
        cc.letter = 'C';
        cc.root = c;
        // The odd 100 bytes do not fill a cluster of 64 KiB, so DOS must report 3 clusters, 196608
        // bytes, and not 196708.
        cc.freeBytesLimit = 3 * 65536 + 100;
        dos.addDrive(cc);
        platform::DriveConfig dd;
        dd.letter = 'D';
        dd.root = d;
        dd.readOnly = true;
        dos.addDrive(dd);
        // The RAM disk takes the next letter after C and D, so it must be added after them. The
        // drive tests count on E being the last drive.
        ASSERT_EQ(dos.addRamDisk(), 'E');
        dos.install();

        prompt = pc.machine.registerHandler([this](Machine&, Regs& r) {
            ++promptCalls;
            // AL = 3 tells DOS to fail the call, so a critical error that does get here ends the
            // call instead of retrying it for ever.
            r.setAl(3);
        });
        // This is the address the layer routines must find in the vector and put back when they
        // leave.
        pc.machine.setVector(0x24, prompt);
    }
    void TearDown() override {
        fs::remove_all(c);
        fs::remove_all(d);
    }

    // Service 2Fh returns the current transfer area in ES:BX. DOS has only one such area at a
    // time, so a routine that sets its own for a search must put the caller's back.
    FarPtr transferArea() {
        Regs r;
        r.ax = 0x2F00;
        pc.machine.interrupt(0x21, r);
        return FarPtr{r.es, r.bx};
    }
    // Service 1Ah takes the address in DS:DX, not in ES:BX as 2Fh returns it.
    void setTransferArea(FarPtr p) {
        Regs r;
        r.ax = 0x1A00;
        r.ds = p.seg;
        r.dx = p.off;
        pc.machine.interrupt(0x21, r);
    }
    // The layer is gone: the system's prompt is back in vector 24h and was
    // never asked, the caller's transfer area is back.
    void expectLayerLeft(FarPtr callersArea) {
        EXPECT_EQ(pc.machine.getVector(0x24), prompt);
        EXPECT_EQ(promptCalls, 0);
        EXPECT_EQ(transferArea(), callersArea);
    }
};

// One call of a routine, its result as text.
struct RoutineCase {
    std::string name;
    // Brings routines of different result types into one table: numbers go through asText, and
    // routines without a result give an empty text and are judged by the error number alone.
    std::function<std::string(LowLevelLibrary&)> call;
    std::string result;
    int16_t number;
};

// The 64-bit parameter takes both the 16-bit truth values, where -1 stays "-1", and the byte
// counts of a drive.
std::string asText(int64_t v) { return std::to_string(v); }

// Fills a name with blanks to the 12 characters of an 8.3 name with its dot: "ALPHA.TXT" has 9 and
// gets 3. The name must not be longer than 12, since the unsigned difference would wrap round and
// the string constructor would throw.
std::string padded(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

// ---- the critical-error layer ---------------------------------------------

TEST_F(DosRoutinesTest, EmptyFloppyIsNotReadyWithoutThePrompt) {
    EXPECT_EQ(IsDriveReady(lib, "A"), 0);
    EXPECT_EQ(lib.DosErrorNumber, 71);
    EXPECT_EQ(DosCallFailed(lib), -1);
    expectLayerLeft(transferArea());
    // A drive that answers must also clear the 71 left by the call before it, since DosCallFailed
    // goes by the number of the latest call.
    EXPECT_EQ(IsDriveReady(lib, "c:"), -1);
    EXPECT_EQ(lib.DosErrorNumber, 0);
    EXPECT_EQ(DosCallFailed(lib), 0);
}

// Every layer routine on the empty floppy drive: its failure result, the
// number of "not ready", the prompt never asked, vector 24h and the
// transfer area as they were.
TEST_F(DosRoutinesTest, CriticalErrorEndsEveryLayerRoutineWithItsFailureResult) {
    const std::vector<RoutineCase> cases = {
        {"ChangeDirectory", [](LowLevelLibrary& l) { ChangeDirectory(l, "A:\\X"); return std::string(); }, "", 71},
        {"GetCurrentDirectory", [](LowLevelLibrary& l) { return GetCurrentDirectory(l, "a"); }, "", 71},
        {"IsDriveReady", [](LowLevelLibrary& l) { return asText(IsDriveReady(l, "A:")); }, "0", 71},
        {"GetFreeDiskBytes", [](LowLevelLibrary& l) { return asText(int64_t(GetFreeDiskBytes(l, "A"))); }, "0", 71},
        {"FileExists", [](LowLevelLibrary& l) { return asText(FileExists(l, "A:\\*.*")); }, "0", 71},
        {"CountMatchingFiles", [](LowLevelLibrary& l) { return asText(CountMatchingFiles(l, "A:*.*")); }, "0", 71},
        {"CountSubdirectories", [](LowLevelLibrary& l) { return asText(CountSubdirectories(l, "A:\\*.*")); }, "0",
         71},
        {"ReadSubdirectoryNames",
         [](LowLevelLibrary& l) {
             // Element 0 is the pattern and element 1 the place for the first name. Returning
             // element 1 shows that a failed search leaves the caller's blanks as they were.
             std::vector<std::string> names = {"A:\\*.*", padded("")};
             ReadSubdirectoryNames(l, names);
             return names[1];
         },
         padded(""), 71},
        {"ReadFileNames",
         [](LowLevelLibrary& l) {
             std::vector<std::string> names = {"A:\\*.*", padded("")};
             ReadFileNames(l, names);
             return names[1];
         },
         padded(""), 71},
        {"KillFile", [](LowLevelLibrary& l) { KillFile(l, "A:\\X.TXT"); return std::string(); }, "", 71},
    };
    // A recognisable address set before the calls, so a routine that left its own transfer area
    // behind would show up in expectLayerLeft.
    const FarPtr callers{0x1234, 0x0010};
    setTransferArea(callers);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Cleared before each routine, or the 71 of the one before would hide a routine that
        // records nothing.
        lib.DosErrorNumber = 0;
        EXPECT_EQ(tc.call(lib), tc.result);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
        expectLayerLeft(callers);
    }
}

// "Neustart" builds the library anew. The first library's critical-error
// handler goes with it: its address, as a program saw it in vector 24h
// during a layer routine, leads nowhere, and a program that puts it back
// and meets a drive that is not ready reaches no handler of the old state.
TEST_F(DosRoutinesTest, ALibraryBuiltAnewLeavesNoHandlerOfTheOldOne) {
    Machine& m = pc.machine;
    FarPtr firstHandler;
    auto first = std::make_unique<LowLevelLibrary>(m);
    {
        // The spy lives only in this block, so it no longer sits in vector 21h when the first
        // library is destroyed and the second one is tried.
        Int21Spy spy(m, [&](Machine&, Regs& r) {
            // AX = 2524h is "set vector 24h", with the new address in DS:DX. A layer routine does
            // this twice, first for its own handler and then to put the prompt back, so only the
            // first address is kept.
            if (r.ax == 0x2524 && firstHandler.isNull()) firstHandler = FarPtr{r.ds, r.dx};
            return false;
        });
        EXPECT_EQ(IsDriveReady(*first, "A"), 0);
    }
    EXPECT_EQ(first->DosErrorNumber, 71);
    // Without this check the EXPECT_FALSE after the reset would prove nothing, as an address that
    // was never registered would pass it too.
    ASSERT_TRUE(m.hasHandler(firstHandler));
    first.reset();
    EXPECT_FALSE(m.hasHandler(firstHandler));

    auto second = std::make_unique<LowLevelLibrary>(m);
    EXPECT_EQ(IsDriveReady(*second, "A"), 0);
    EXPECT_EQ(second->DosErrorNumber, 71);
    expectLayerLeft(transferArea());

    // Plays the program that saved the old address and puts it back after the library was rebuilt.
    m.setVector(0x24, firstHandler);
    // The vector must still lead to a registered handler, as the DOS call below raises a critical
    // error that goes through it.
    EXPECT_TRUE(m.hasHandler(m.getVector(0x24)));
    Regs r;
    r.ax = 0x4700;  // the current directory of A:, outside any layer routine
    r.setDl(1);
    r.ds = kDosBufferSegment;
    r.si = 0x0080;
    // Called directly, not through a layer routine, so there is no failure exit to jump to. The
    // call has to come back here with carry set, the second library's number still 71 and the
    // prompt unasked.
    m.interrupt(0x21, r);
    EXPECT_TRUE(r.cf);
    EXPECT_EQ(second->DosErrorNumber, 71);
    EXPECT_EQ(promptCalls, 0);
}

// A DOS that raises the critical error with a chosen code on 47h, with a
// chosen version and extended error.
struct CriticalCase {
    // What the raised error carries in DI. The high byte is noise: 0207h must give the same number
    // as 7.
    uint16_t di;
    uint8_t dosMajor;
    // What service 59h answers. 32 and 33 override the number of the DI code, while another value
    // such as 21 leaves it: code 2 gives 71 with 21, but 86 with 32.
    uint16_t extendedError;
    int16_t number;
};

TEST_F(DosRoutinesTest, CriticalErrorCodesAndExtendedErrorsGiveTheirNumbers) {
    const std::vector<CriticalCase> cases = {
        {0, 5, 0, 70},    {1, 5, 0, 68},    {2, 5, 21, 71},   {3, 5, 0, 57},     {6, 5, 0, 57},
        {7, 5, 0, 72},    {8, 5, 0, 57},    {9, 5, 0, 27},    {10, 5, 0, 25},    {11, 5, 0, 57},
        {12, 5, 0, 57},   {13, 5, 0, 127},  {0x40, 5, 0, 127}, {0xFF, 5, 0, 127},
        {0x0107, 5, 0, 72},  // only the low byte of DI is the code
        {0x0207, 5, 0, 72},
        // DOS 3 and later: sharing and lock violations come from the extended error.
        {2, 5, 32, 86},   {2, 5, 33, 85},   {2, 3, 32, 86},   {12, 3, 33, 85},
        // Before DOS 3 there is no extended error to ask.
        {2, 2, 32, 71},   {12, 2, 33, 57},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "DI " << tc.di << " DOS " << int(tc.dosMajor) << " ext "
                                        << tc.extendedError);
        bool interruptsOn = false;
        // Stays empty if service 47h is never asked for, so the comparison with 0 below also fails
        // when the critical error was not raised at all.
        std::optional<uint8_t> answer;
        Int21Spy spy(pc.machine, [&](Machine& m, Regs& r) {
            switch (r.ah()) {
            case 0x30:
                // The major version goes in AL; AH, the minor version, stays 0.
                r.ax = uint16_t(tc.dosMajor);
                return true;
            case 0x59:
                r.ax = tc.extendedError;
                return true;
            // Here the spy plays DOS in the middle of a call: it raises INT 24h itself, notes how
            // the handler came back, and then fails the service.
            case 0x47: {
                Regs e;
                // AL = 2 names drive C:, counted from A: as 0. Bit 7 of AH is clear, which marks a
                // disk error.
                e.ax = 0x3802;
                e.di = tc.di;
                // Interrupts are turned off first, so finding them on afterwards shows that the
                // handler's return enabled them. The sti that follows restores them for the rest
                // of the test, whatever the handler did.
                m.cli();
                m.interrupt(0x24, e);
                interruptsOn = m.interruptsEnabled();
                m.sti();
                answer = e.al();
                // The failed call hands back 83, yet none of the cases expects 83: the number
                // recorded by the handler must win over the one in AX.
                r.ax = 83;
                r.cf = true;
                return true;
            }
            default:
                return false;
            }
        });
        EXPECT_EQ(IsDriveReady(lib, "C"), 0);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
        EXPECT_TRUE(interruptsOn);
        EXPECT_EQ(answer, std::optional<uint8_t>(0));  // ignore
        // Service 59h must be asked for from DOS 3 on, and must not be on an older DOS.
        EXPECT_EQ(spy.asked(0x59), tc.dosMajor >= 3);
        expectLayerLeft(transferArea());
    }
}

TEST_F(DosRoutinesTest, WriteProtectedDiskGivesSeventy) {
    // DOS meets the write protection as a critical error, so the number is the 70 of code 0 in the
    // table above and not one for a missing file.
    KillFile(lib, "D:\\LOCKED.TXT");
    EXPECT_EQ(lib.DosErrorNumber, 70);
    EXPECT_TRUE(fs::exists(d / "LOCKED.TXT"));
    expectLayerLeft(transferArea());
}

// An empty path text or one longer than 64 characters never reaches DOS.
TEST_F(DosRoutinesTest, BadPathTextsAreRefusedWithoutAskingDos) {
    // Three characters of "C:\" and 62 letters make 65, one more than is accepted.
    const std::string longPath = "C:\\" + std::string(62, 'A');  // 65 characters
    ASSERT_EQ(longPath.size(), 65u);
    for (const std::string& path : {std::string(), longPath}) {
        // Only routines that take a path are listed. Those that take a drive accept an empty text,
        // as GetCurrentDirectory does for the current drive. The table is built inside the loop
        // because its lambdas refer to the current path.
        const std::vector<RoutineCase> cases = {
            {"ChangeDirectory", [&](LowLevelLibrary& l) { ChangeDirectory(l, path); return std::string(); }, "", 64},
            {"FileExists", [&](LowLevelLibrary& l) { return asText(FileExists(l, path)); }, "0", 64},
            {"CountMatchingFiles", [&](LowLevelLibrary& l) { return asText(CountMatchingFiles(l, path)); }, "0", 64},
            {"CountSubdirectories", [&](LowLevelLibrary& l) { return asText(CountSubdirectories(l, path)); }, "0",
             64},
            {"ReadSubdirectoryNames",
             [&](LowLevelLibrary& l) {
                 std::vector<std::string> names = {path, padded("")};
                 ReadSubdirectoryNames(l, names);
                 return names[1];
             },
             padded(""), 64},
            {"ReadFileNames",
             [&](LowLevelLibrary& l) {
                 std::vector<std::string> names = {path, padded("")};
                 ReadFileNames(l, names);
                 return names[1];
             },
             padded(""), 64},
            {"KillFile", [&](LowLevelLibrary& l) { KillFile(l, path); return std::string(); }, "", 64},
        };
        for (const auto& tc : cases) {
            SCOPED_TRACE(tc.name + " with a path of " + std::to_string(path.size()));
            // A new spy for each routine, so the services noted belong to that one call.
            Int21Spy spy(pc.machine);
            EXPECT_EQ(tc.call(lib), tc.result);
            EXPECT_EQ(lib.DosErrorNumber, tc.number);
            EXPECT_EQ(DosCallFailed(lib), -1);
            EXPECT_TRUE(spy.onlyBookkeeping());
            expectLayerLeft(transferArea());
        }
    }
}

TEST_F(DosRoutinesTest, ReadersWithoutPatternElementAreRefused) {
    // With no elements there is not even a pattern to read, and both readers must notice this
    // before touching element 0. They report it as 64, like an unusable path.
    std::vector<std::string> none;
    ReadFileNames(lib, none);
    EXPECT_EQ(lib.DosErrorNumber, 64);
    ReadSubdirectoryNames(lib, none);
    EXPECT_EQ(lib.DosErrorNumber, 64);
    EXPECT_TRUE(none.empty());
}

// ---- directories ----------------------------------------------------------

TEST_F(DosRoutinesTest, SixtyFourCharactersStillReachDos) {
    // The longest path accepted: 3 + 61 = 64 characters. The number 76 comes from DOS itself,
    // which shows that the length check let the path through.
    const std::string path = "C:\\" + std::string(61, 'A');
    ASSERT_EQ(path.size(), 64u);
    Int21Spy spy(pc.machine);
    ChangeDirectory(lib, path);
    EXPECT_TRUE(spy.asked(0x3B));
    EXPECT_EQ(lib.DosErrorNumber, 76);  // no such folder
}

TEST_F(DosRoutinesTest, ChangeAndReadCurrentDirectory) {
    struct Step {
        std::string change;  // empty: no change
        std::string drive;
        std::string directory;
        int16_t number;
    };
    // The steps build on each other: "DEEP" is relative to the SUB1 chosen one step earlier, and
    // the two failing changes must leave \SUB1\DEEP in place.
    const std::vector<Step> steps = {
        {"", "C", "\\", 0},
        {"", "", "\\", 0},
        {"C:\\SUB1", "c", "\\SUB1", 0},
        {"DEEP", "C:", "\\SUB1\\DEEP", 0},
        {"", "E", "\\", 0},        // each drive has its own
        {"C:\\NOWHERE", "C", "\\SUB1\\DEEP", 76},
        {"C:\\ALPHA.TXT", "C", "\\SUB1\\DEEP", 76},
        {"C:\\", "", "\\", 0},
        {"", "Q", "", 77},         // no such drive
        {"", "1", "", 77},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.change + " / " + s.drive);
        if (!s.change.empty()) {
            // 99 is a number no step expects, so a routine that succeeds without clearing
            // DosErrorNumber is caught. The other tests use it in the same way.
            lib.DosErrorNumber = 99;
            ChangeDirectory(lib, s.change);
            EXPECT_EQ(lib.DosErrorNumber, s.number);
        }
        lib.DosErrorNumber = 99;
        EXPECT_EQ(GetCurrentDirectory(lib, s.drive), s.directory);
        // The step's number belongs to the change when there is one, and only otherwise to the
        // reading of the directory.
        if (s.change.empty()) {
            EXPECT_EQ(lib.DosErrorNumber, s.number);
        }
    }
}

// ---- drives ---------------------------------------------------------------

TEST_F(DosRoutinesTest, SelectDrive) {
    struct Case {
        std::string drive;
        char current;
        int16_t number;
    };
    const std::vector<Case> cases = {
        {"D", 'D', 0}, {"d:", 'D', 0}, {"E:\\X", 'E', 0}, {"A", 'A', 0},  // selecting A: reads no disk
        {"C", 'C', 0}, {"Q", 'C', 77}, {"z:", 'C', 77},   {"1", 'C', 77}, {"", 'C', 82},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.drive);
        // Every case starts from C:, so a refused drive such as "Q" must leave C: current and not
        // the drive of the case before.
        SelectDrive(lib, "C");
        lib.DosErrorNumber = 99;
        SelectDrive(lib, tc.drive);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
        EXPECT_EQ(GetCurrentDriveLetter(lib), tc.current);
        EXPECT_EQ(promptCalls, 0);
    }
}

// The search goes up from the current drive and stops at the first letter that does not exist.
// From C: it passes D: and E: and fails at F:, so the answer is E. From A: it fails at once at B:,
// although C: to E: exist.
TEST_F(DosRoutinesTest, LastDriveLetterProbesUpwardAndRestoresTheDrive) {
    struct Case {
        std::string start;
        char last;
    };
    const std::vector<Case> cases = {
        {"C", 'E'},
        {"D", 'E'},
        {"E", 'E'},
        {"A", 'A'},  // B: does not exist: the probe ends there
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.start);
        SelectDrive(lib, tc.start);
        lib.DosErrorNumber = 99;
        EXPECT_EQ(GetLastDriveLetter(lib), tc.last);
        // The failed attempt that ends the search is expected and must not be left behind as an
        // error.
        EXPECT_EQ(lib.DosErrorNumber, 0);
        EXPECT_EQ(GetCurrentDriveLetter(lib), tc.start[0]);
    }
    EXPECT_EQ(promptCalls, 0);
}

TEST_F(DosRoutinesTest, FreeDiskBytesOfThePlatformsDrives) {
    struct Case {
        std::string drive;
        uint64_t bytes;
        int16_t number;
    };
    // The 196708 bytes allowed on C: hold 3 whole clusters of 65536. The empty text means the
    // current drive, here C:. An existing drive without a disk gives 71, a letter without a drive
    // 77.
    const std::vector<Case> cases = {
        {"C", 3 * 65536, 0},  // 64 KiB clusters: 128 sectors x 512 bytes
        {"", 3 * 65536, 0},
        {"A", 0, 71},
        {"Q", 0, 77},
        {"?", 0, 77},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.drive);
        lib.DosErrorNumber = 99;
        EXPECT_EQ(GetFreeDiskBytes(lib, tc.drive), tc.bytes);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
    }
}

TEST_F(DosRoutinesTest, FreeDiskBytesNeverOverflow) {
    struct Case {
        uint16_t sectorsPerCluster, freeClusters, bytesPerSector;
        uint64_t bytes;
    };
    // The three 16-bit factors must be widened to 64 bits before the first multiplication. 128 x
    // 512 is already 65536, which is 0 in 16 bits, and 64 x 65535 x 4096 does not fit in 32.
    const std::vector<Case> cases = {
        {128, 65535, 512, 4294901760ULL},  // beyond a signed 32-bit number
        {64, 65535, 4096, 17179607040ULL},  // beyond 32 bits
        {128, 1, 512, 65536},               // the cluster size alone is 17 bits
        {1, 0, 512, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.bytes);
        Int21Spy spy(pc.machine, [&](Machine&, Regs& r) {
            if (r.ah() != 0x36) return false;
            r.ax = tc.sectorsPerCluster;
            r.bx = tc.freeClusters;
            r.cx = tc.bytesPerSector;
            // The total number of clusters, which must not enter the result.
            r.dx = 0xFFFF;
            return true;
        });
        EXPECT_EQ(GetFreeDiskBytes(lib, "C"), tc.bytes);
        EXPECT_EQ(lib.DosErrorNumber, 0);
    }
}

TEST_F(DosRoutinesTest, DosVersion) {
    lib.DosErrorNumber = 99;
    // The result is major x 100 + minor, so 500 is DOS 5.0.
    EXPECT_EQ(GetDosVersion(lib), 500);
    EXPECT_EQ(lib.DosErrorNumber, 0);
    Int21Spy spy(pc.machine, [](Machine&, Regs& r) {
        if (r.ah() != 0x30) return false;
        // AL holds the major version 3 and AH the minor version 1Eh, which is 30: 3 x 100 + 30 =
        // 330.
        r.ax = 0x1E03;  // 3.30
        return true;
    });
    EXPECT_EQ(GetDosVersion(lib), 330);
}

// ---- searches -------------------------------------------------------------

TEST_F(DosRoutinesTest, FileExists) {
    struct Case {
        std::string pattern;
        int16_t found;
        int16_t number;
    };
    // A missing file, a pattern without a match and a folder all give 0 with the number 0. A
    // missing folder in the path also gives 0 but sets 76, so a caller needs the number to tell
    // the two apart.
    const std::vector<Case> cases = {
        {"C:\\ALPHA.TXT", -1, 0},
        {"c:\\alpha.txt", -1, 0},
        {"C:\\*.DAT", -1, 0},
        {"C:\\SUB1\\NOTE.TXT", -1, 0},
        {"C:\\MISSING.TXT", 0, 0},  // not found is no error
        {"C:\\*.XYZ", 0, 0},
        {"Q:\\ALPHA.TXT", 0, 0},    // DOS answers 18 for this: not found too
        {"C:\\SUB1", 0, 0},         // a folder is no file
        {"C:\\NOWHERE\\X.TXT", 0, 76},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.pattern);
        lib.DosErrorNumber = 99;
        EXPECT_EQ(FileExists(lib, tc.pattern), tc.found);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
    }
}

TEST_F(DosRoutinesTest, CountMatchingFilesAndSubdirectories) {
    struct Case {
        std::string pattern;
        // Files and folders have separate numbers because the two counters judge the same DOS
        // answer differently, as the case of drive Q: shows.
        int16_t files, filesNumber;
        int16_t folders, foldersNumber;
    };
    const std::vector<Case> cases = {
        // Files only: folders and names that are not 8.3 do not count.
        {"C:\\*.*", 3, 0, 2, 0},
        {"C:\\*.TXT", 1, 0, 0, 0},
        {"C:\\SUB*", 0, 0, 2, 0},
        // "." and ".." are there below the root, and are no subdirectories.
        {"C:\\SUB1\\*.*", 1, 0, 1, 0},
        {"C:\\SUB2\\*.*", 1, 0, 0, 0},
        {"C:\\NOPE.*", 0, 0, 0, 0},
        {"E:\\*.*", 0, 0, 0, 0},  // the empty RAM disk
        {"C:\\NOWHERE\\*.*", 0, 76, 0, 76},
        {"Q:\\*.*", 0, 0, 0, 53},  // 18 on the first search: quiet only when counting files
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.pattern);
        lib.DosErrorNumber = 99;
        EXPECT_EQ(CountMatchingFiles(lib, tc.pattern), tc.files);
        EXPECT_EQ(lib.DosErrorNumber, tc.filesNumber);
        // Set again between the two calls, or the number of the file count could pass for that of
        // the folder count.
        lib.DosErrorNumber = 99;
        EXPECT_EQ(CountSubdirectories(lib, tc.pattern), tc.folders);
        EXPECT_EQ(lib.DosErrorNumber, tc.foldersNumber);
    }
}

struct NamesCase {
    std::string title;
    std::vector<std::string> names;  // names[0]: the search pattern
    // The whole array afterwards, the pattern included, so a write to an element that should stay
    // untouched is noticed.
    std::vector<std::string> after;
    int16_t number;
};

TEST_F(DosRoutinesTest, ReadFileNames) {
    const std::string blank = padded("");
    // An element must hold at least 12 characters: 11 are refused with 83, and of 15 the last 3
    // survive. Names stored before a short element stay. "keep me too" has only 11 characters but
    // does no harm, since the names run out before it is reached.
    const std::vector<NamesCase> cases = {
        {"as many elements as names",
         {"C:\\*.*", blank, blank, blank},
         {"C:\\*.*", padded("ALPHA.TXT"), padded("BETA.DAT"), padded("GAMMA")},
         0},
        {"an element too short stops the reading",
         {"C:\\*.*", blank, std::string(8, ' '), blank},
         {"C:\\*.*", padded("ALPHA.TXT"), std::string(8, ' '), blank},
         83},
        {"the first element too short",
         {"C:\\*.*", std::string(11, '-'), blank},
         {"C:\\*.*", std::string(11, '-'), blank},
         83},
        {"the array ends before the names",
         {"C:\\*.*", blank, blank},
         {"C:\\*.*", padded("ALPHA.TXT"), padded("BETA.DAT")},
         0},
        {"a longer element keeps its tail",
         {"C:\\*.TXT", std::string(15, '#')},
         {"C:\\*.TXT", padded("ALPHA.TXT") + "###"},
         0},
        {"elements past the names stay",
         {"C:\\SUB1\\*.*", blank, "keep me too"},
         {"C:\\SUB1\\*.*", padded("NOTE.TXT"), "keep me too"},
         0},
        {"no name", {"C:\\*.XYZ", blank}, {"C:\\*.XYZ", blank}, 53},
        {"no such folder", {"C:\\NOWHERE\\*.*", blank}, {"C:\\NOWHERE\\*.*", blank}, 76},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.title);
        // A copy, because the reader writes the names into the array it is given.
        std::vector<std::string> names = tc.names;
        lib.DosErrorNumber = 99;
        ReadFileNames(lib, names);
        EXPECT_EQ(names, tc.after);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
    }
}

TEST_F(DosRoutinesTest, ReadSubdirectoryNames) {
    const std::string blank = padded("");
    // Unlike the counters, the reader reports 53 when it stores nothing, even if the pattern
    // matched files or the two dot entries. A single stored folder is enough for 0.
    const std::vector<NamesCase> cases = {
        {"two folders", {"C:\\*.*", blank, blank}, {"C:\\*.*", padded("SUB1"), padded("SUB2")}, 0},
        {"without . and ..", {"C:\\SUB1\\*.*", blank, blank}, {"C:\\SUB1\\*.*", padded("DEEP"), blank}, 0},
        {"the array ends before the names", {"C:\\*.*", blank}, {"C:\\*.*", padded("SUB1")}, 0},
        {"an element too short", {"C:\\*.*", "SUB"}, {"C:\\*.*", "SUB"}, 83},
        {"only files and . and ..", {"C:\\SUB2\\*.*", blank}, {"C:\\SUB2\\*.*", blank}, 53},
        {"no match at all", {"C:\\X*.*", blank}, {"C:\\X*.*", blank}, 53},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.title);
        std::vector<std::string> names = tc.names;
        lib.DosErrorNumber = 99;
        ReadSubdirectoryNames(lib, names);
        EXPECT_EQ(names, tc.after);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
    }
}

// The name field of the transfer area holds 13 bytes; a name there that
// fills it without an ending zero still gives 12 characters.
TEST_F(DosRoutinesTest, NamesAreCutToTwelveCharacters) {
    Int21Spy spy(pc.machine, [](Machine& m, Regs& r) {
        // Find next answers 18, no more files, so the search ends after the one made-up entry and
        // the number must still be 0.
        if (r.ah() == 0x4F) {
            r.ax = 18;
            r.cf = true;
            return true;
        }
        if (r.ah() != 0x4E) return false;
        Regs area;
        // The layer searches with its own transfer area, so the answer asks DOS where it is now.
        // This nested call comes back through the spy, and the answer returns false for 2Fh, so
        // DOS replies.
        area.ax = 0x2F00;
        m.interrupt(0x21, area);
        // Offset 15h is the attribute byte. 20h marks an ordinary file, so ReadFileNames does not
        // skip the entry as a folder.
        m.poke8(area.es, uint16_t(area.bx + 0x15), 0x20);
        // Writes A to M, 13 letters, over the whole name field at offset 1Eh, including the place
        // of the ending zero. The reader must stop after L by itself.
        for (uint16_t i = 0; i < 13; ++i) m.poke8(area.es, uint16_t(area.bx + 0x1E + i), uint8_t('A' + i));
        r.ax = 0;
        r.cf = false;
        return true;
    });
    std::vector<std::string> names = {"C:\\*.*", padded("")};
    ReadFileNames(lib, names);
    EXPECT_EQ(names[1], "ABCDEFGHIJKL");
    EXPECT_EQ(lib.DosErrorNumber, 0);
}

// ---- deleting -------------------------------------------------------------

TEST_F(DosRoutinesTest, KillFile) {
    struct Case {
        std::string pattern;
        int16_t number;
    };
    // The cases run in order on the same folder: the second ALPHA.TXT gives 53 only because the
    // first one deleted it.
    const std::vector<Case> cases = {
        {"C:\\ALPHA.TXT", 0},
        {"C:\\ALPHA.TXT", 53},  // gone now
        {"C:\\MISSING.TXT", 53},
        {"c:\\sub1\\note.txt", 0},
        {"C:\\*.DAT", 53},      // no wildcards
        {"C:\\SUB2", 75},       // no folders
        {"C:\\NOWHERE\\X", 76},
        {"Q:\\X", 77},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.pattern);
        lib.DosErrorNumber = 99;
        KillFile(lib, tc.pattern);
        EXPECT_EQ(lib.DosErrorNumber, tc.number);
    }
    // Checked on the host's side, so a routine that only reported success would fail here.
    // beta.dat and SUB2 must have survived the wildcard and the folder case.
    EXPECT_FALSE(fs::exists(c / "ALPHA.TXT"));
    EXPECT_FALSE(fs::exists(c / "SUB1" / "NOTE.TXT"));
    EXPECT_TRUE(fs::exists(c / "beta.dat"));
    EXPECT_TRUE(fs::is_directory(c / "SUB2"));
}

}  // namespace
}  // namespace toolkit::machine
