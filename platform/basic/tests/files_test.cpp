// The run time's files on DOS drives: item reading, the bytes written, a
// full disk and the error trap's close, which ends of a file put it in
// place, its permissions, a close that fails; devices; the printers and
// music.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/basic/runtime.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh run time whose drive C: is a real folder, so a test can prepare and
// inspect files on the host while the code under test goes through DOS names. LPT1 goes to a plain
// file and LPT2 to a command.
class Files : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("zav-files-" + std::to_string(::getpid()));
    Pc pc;
    RuntimeConfig cfg;
    // Held by pointer so that a test can end the run and start another. It stands after pc because
    // the run time keeps a reference to it and must go first.
    std::unique_ptr<Runtime> rt;

    void SetUp() override {
        fs::create_directories(dir / "c");
        cfg.dataDir = (dir / "c").string();
        cfg.lpt[0] = (dir / "lpt1.prn").string();
        // The leading bar makes the sink a command instead of a file name. The single quotes keep
        // the redirection as one argument for sh.
        cfg.lpt[1] = "|sh -c 'cat > " + (dir / "job.txt").string() + "'";
        rt = std::make_unique<Runtime>(pc, cfg);
    }
    void TearDown() override {
        // The run time goes first, since its destructor still discards open files and ends print
        // jobs that use this folder.
        rt.reset();
        fs::remove_all(dir);
    }
    // Writes straight to the host folder, past DOS, so the name may be long or hold a slash.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / "c" / name, std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, not as a failure.
    std::string get(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // Returns 0 when nothing was raised. An exception of another type is not caught and fails the
    // test.
    int errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    }
};

TEST_F(Files, ItemsAreReadAsTheFormatsWriteThem) {
    // The items end in a CR, a comma, a CR LF pair or the end of the file. The quoted "a,b" keeps
    // its comma, and the blank between its closing quote and the next comma belongs to no item.
    put("items.dat", "  Zeit   \r 12.5 \r-3,abc,\"a,b\" ,7\r\n last\r\n.5\r 42");
    RuntimeFiles& f = rt->files;
    f.open("ITEMS.DAT", FileMode::Input, 1);
    EXPECT_EQ(f.readText(1), "Zeit   ");  // trailing blanks stay, leading ones go
    EXPECT_DOUBLE_EQ(f.readNumber(1), 12.5);
    EXPECT_DOUBLE_EQ(f.readNumber(1), -3);
    EXPECT_EQ(f.readText(1), "abc");
    EXPECT_EQ(f.readText(1), "a,b");
    EXPECT_DOUBLE_EQ(f.readNumber(1), 7);
    EXPECT_EQ(f.readText(1), "last");  // LF after CR skipped
    EXPECT_DOUBLE_EQ(f.readNumber(1), 0.5);
    EXPECT_FALSE(f.eof(1));
    EXPECT_DOUBLE_EQ(f.readNumber(1), 42);  // no line end after the last item
    EXPECT_TRUE(f.eof(1));
    EXPECT_EQ(errorOf([&] { f.readNumber(1); }), 62);
    EXPECT_EQ(errorOf([&] { f.readText(1); }), 62);
    f.close(1);
}

TEST_F(Files, AnEmptyTextItemAndATrailingCr) {
    // Twelve blanks before a CR are one empty item, not something to skip. The CR after x ends
    // that item and starts no further one, so the file is at its end.
    put("e.dat", "            \rx\r");
    RuntimeFiles& f = rt->files;
    f.open("e.dat", FileMode::Input, 2);
    EXPECT_EQ(f.readText(2), "");
    EXPECT_EQ(f.readText(2), "x");
    EXPECT_TRUE(f.eof(2));
}

TEST_F(Files, WrittenBytesAreExactlyTheItemsAndTheirLineEnds) {
    RuntimeFiles& f = rt->files;
    f.open("out.dat", FileMode::Output, 1);
    f.writeText(1, "Zeit", "\r");
    f.writeText(1, printForm(0.5f), "\r");
    // A positive number gets a blank where the minus would stand and both get a trailing blank: "
    // .5 " but "-1234.5 ".
    f.writeText(1, printForm(-1234.5f), "\r\n");
    f.close(1);
    EXPECT_EQ(get(dir / "c" / "out.dat"), "Zeit\r .5 \r-1234.5 \r\n");
    f.open("out.dat", FileMode::Append, 1);
    f.writeText(1, "mehr", "\r\n");
    f.close(1);
    EXPECT_EQ(get(dir / "c" / "out.dat"), "Zeit\r .5 \r-1234.5 \r\nmehr\r\n");
}

TEST_F(Files, AFullDiskLeavesTheOldFileWhole) {
    put("keep.dat", "the old contents");
    // Drive numbers count from A as 0, so 2 is C:. The changed settings are handed back under the
    // same letter.
    DriveConfig d = *rt->dos.driveConfig(2);
    d.freeBytesLimit = 10;
    rt->dos.addDrive(d);
    RuntimeFiles& f = rt->files;
    f.open("keep.dat", FileMode::Output, 1);
    f.write(1, "0123456789");
    // The first ten bytes use up the limit exactly, so the eleventh is the one that fails.
    EXPECT_EQ(errorOf([&] { f.write(1, "x"); }), 61);
    f.closeAll(true);  // the error trap
    EXPECT_EQ(get(dir / "c" / "keep.dat"), "the old contents");
    // One entry means that the unfinished output left no second file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "c"), fs::directory_iterator()), 1);
}

TEST_F(Files, TheErrorTrapKeepsOldFilesOfAnyOutputItCloses) {
    put("half.dat", "old");
    RuntimeFiles& f = rt->files;
    f.open("half.dat", FileMode::Output, 3);
    f.write(3, "new but not all");
    f.closeAll(true);
    EXPECT_EQ(get(dir / "c" / "half.dat"), "old");
}

// The names in the data folder, to see that no half-written file stays.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each case opens whole.dat for output, writes to it and then ends the file in another way. The
// flag says whether the new bytes may replace the old ones afterwards.
TEST_F(Files, OnlyTheProgramsOwnCloseOfTheWholeFilePutsItInPlace) {
    struct Case {
        const char* end;
        std::function<void()> finish;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"CLOSE #n", [this] { rt->files.close(1); }, true},
        {"CLOSE", [this] { rt->files.closeAll(); }, true},
        {"the error trap", [this] { rt->files.closeAll(true); }, false},
        {"the end of the run",
         [this] {
             // The reset has to come first: assigning alone would build the second run time while
             // the first still had its file open.
             rt.reset();
             rt = std::make_unique<Runtime>(pc, cfg);
         },
         false},
        {"the run time's files going",
         [this] {
             // A second DOS and file set on the same machine, with its own C: on the same folder.
             // Destroying it must drop half.dat's new bytes without touching the file that the
             // main run time has open.
             Dos dos(pc.machine);
             DriveConfig c = *rt->dos.driveConfig(2);
             dos.addDrive(c);
             auto files = std::make_unique<RuntimeFiles>(pc.machine, dos);
             files->open("half.dat", FileMode::Output, 2);
             files->write(2, "new but not all");
             files.reset();
             rt->files.close(1);  // the file of the program's own stays whole
         },
         true},
        {"a close while a halt unwinds the routine",
         [this] {
             try {
                 // The destructor closes the file while the exception is still on its way to the
                 // handler, as a routine's own clean-up would. Such a close must not count as the
                 // program finishing its file.
                 struct Guard {
                     RuntimeFiles& f;
                     ~Guard() { f.close(1); }
                 } guard{rt->files};
                 throw MachineHalt::windowClosed();
             } catch (const MachineHalt&) {
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        // Both files are written anew for each case, since an earlier case may have replaced
        // whole.dat.
        put("whole.dat", "old");
        put("half.dat", "old");
        rt->files.open("whole.dat", FileMode::Output, 1);
        rt->files.write(1, "new");
        c.finish();
        EXPECT_EQ(get(dir / "c" / "whole.dat"), c.replaced ? "new" : "old");
        EXPECT_EQ(get(dir / "c" / "half.dat"), "old");
        // An exact list of names also catches a leftover working file, which the content checks
        // would miss.
        EXPECT_EQ(namesIn(dir / "c"), (std::vector<std::string>{"half.dat", "whole.dat"}));
    }
}

TEST_F(Files, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    struct Case {
        const char* name;
        std::optional<fs::perms> old;  // none: a new file
        mode_t umask;
        fs::perms want;
    };
    using P = fs::perms;
    // The umasks are chosen to tell the two rules apart. A new file under 077 would get 0600, so
    // shared.dat staying 0664 shows that the old mode was carried over; new2.dat gets 0666 without
    // the bits of 027, which is 0640.
    const std::vector<Case> cases = {
        {"shared.dat", P(0664), 077, P(0664)},
        {"private.dat", P(0600), 022, P(0600)},
        {"script.dat", P(0755), 022, P(0755)},
        {"new1.dat", std::nullopt, 022, P(0644)},
        {"new2.dat", std::nullopt, 027, P(0640)},
        {"new3.dat", std::nullopt, 0, P(0666)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / "c" / c.name;
        if (c.old) {
            put(c.name, "old");
            fs::permissions(p, *c.old);
        }
        // The umask belongs to the whole process, so the old one is put back after each case.
        const mode_t saved = ::umask(c.umask);
        // For the new files only the first pass creates; the append then finds an existing file
        // and must leave its mode alone.
        for (const FileMode mode : {FileMode::Output, FileMode::Append}) {
            rt->files.open(c.name, mode, 1);
            rt->files.write(1, "new");
            rt->files.close(1);
            EXPECT_EQ(fs::status(p).permissions() & P::mask, c.want);
        }
        ::umask(saved);
    }
}

TEST_F(Files, ACloseThatCannotPutTheFileInPlaceRaisesTheWriteError) {
    // What stands at the name by the close cannot be replaced: a folder
    // with a file in it (a folder made read-only would not stop root).
    for (const bool allAtOnce : {false, true}) {
        SCOPED_TRACE(allAtOnce ? "CLOSE" : "CLOSE #n");
        // The pass before left a folder named data.dat, which would be in the way of the plain
        // file.
        fs::remove_all(dir / "c");
        fs::create_directories(dir / "c");
        put("data.dat", "old");
        rt->files.open("data.dat", FileMode::Output, 1);
        rt->files.write(1, "new");
        fs::remove(dir / "c" / "data.dat");
        fs::create_directories(dir / "c" / "data.dat");
        put("data.dat/inner.dat", "old bytes");
        EXPECT_EQ(errorOf([&] { allAtOnce ? rt->files.closeAll() : rt->files.close(1); }), 61);
        // The number is free again although the close failed, so the program can go on using it.
        EXPECT_FALSE(rt->files.isOpen(1));
        EXPECT_EQ(get(dir / "c" / "data.dat" / "inner.dat"), "old bytes");
        EXPECT_EQ(namesIn(dir / "c"), std::vector<std::string>{"data.dat"});  // the new bytes are gone
    }
}

TEST_F(Files, OpenErrorsHaveTheirNumbers) {
    RuntimeFiles& f = rt->files;
    struct Case {
        const char* path;
        FileMode mode;
        int error;
    };
    // Q: is no drive at all (68), while A: is known but has no disk ready (71). The parent of the
    // root does not exist, which counts as a missing path (76).
    for (const Case& c : {Case{"missing.dat", FileMode::Input, 53}, Case{"nodir\\x.dat", FileMode::Output, 76},
                          Case{"much too long.dat", FileMode::Output, 64}, Case{"Q:\\x.dat", FileMode::Input, 68},
                          Case{"A:\\x.dat", FileMode::Input, 71}, Case{"..\\x.dat", FileMode::Output, 76}}) {
        EXPECT_EQ(errorOf([&] { f.open(c.path, c.mode, 1); }), c.error) << c.path;
    }
    f.open("x.dat", FileMode::Output, 1);
    // The number is what clashes here, not the name: 1 is still open for x.dat. Below, 0 is no
    // valid file number, and reading from a file open for output is a bad mode.
    EXPECT_EQ(errorOf([&] { f.open("y.dat", FileMode::Output, 1); }), 55);
    EXPECT_EQ(errorOf([&] { f.open("y.dat", FileMode::Output, 0); }), 52);
    EXPECT_EQ(errorOf([&] { f.readText(1); }), 54);
    f.close(1);
    // KILL does not expand wildcards: x.dat is there, yet the pattern finds nothing and deletes
    // nothing.
    EXPECT_EQ(errorOf([&] { f.kill("*.*"); }), 53);
    EXPECT_TRUE(fs::exists(dir / "c" / "x.dat"));
    // The upper-case name has to find the lower-case file on the host.
    f.kill("X.DAT");
    EXPECT_FALSE(fs::exists(dir / "c" / "x.dat"));
    EXPECT_EQ(errorOf([&] { f.kill("x.dat"); }), 53);
}

TEST_F(Files, PrinterDevicesAndTheLinePrinter) {
    RuntimeFiles& f = rt->files;
    // The device and LPRINT share port 1, so both texts land in one sink in the order they were
    // sent.
    f.open("LPT1:", FileMode::Output, 4);
    f.write(4, "Tabelle\r\n");
    f.close(4);
    rt->lprint("Zeile\r\n");
    EXPECT_EQ(get(dir / "lpt1.prn"), "Tabelle\r\nZeile\r\n");
    rt->printers.setState(1, PrinterState::PaperOut);
    EXPECT_EQ(errorOf([&] { rt->lprint("x"); }), 27);
    rt->printers.setState(1, PrinterState::OffLine);
    EXPECT_EQ(errorOf([&] { rt->lprint("x"); }), 25);
    // A print command gets the job on its standard input, no shell between.
    rt->printTo(2, "job for the command");
    // Ending the job closes the command's input, which is what lets cat finish; job.txt is read
    // only after that.
    rt->printers.endJob(2);
    EXPECT_EQ(get(dir / "job.txt"), "job for the command");
}

TEST_F(Files, BiosPrinterStatusAndTheMissingFourthPort) {
    Regs r;
    // Function 2 in AH asks for the status; DX counts the ports from 0, so 0 is LPT1.
    r.ax = 0x0200;
    r.dx = 0;
    pc.machine.interrupt(0x17, r);
    // The mask sets the not-busy bit and clears the acknowledge bit, so neither can decide the
    // result. What remains must be 90h: selected, with no paper, I/O or time-out bit.
    EXPECT_EQ((r.ah() | 0x80) & 0xBF, 0x90);
    // Function 0 prints the character in AL, here 41h, an "A".
    r.ax = 0x0041;
    pc.machine.interrupt(0x17, r);
    EXPECT_EQ(rt->printers.sent(1), "A");
    r.ax = 0x0200;
    r.dx = 3;  // LPT4: no printer
    pc.machine.interrupt(0x17, r);
    EXPECT_NE((r.ah() | 0x80) & 0xBF, 0x90);
    // The BIOS data area holds the port addresses as words from 40:08 on, so the fourth is at
    // 40:0E, and zero there means no such port.
    EXPECT_EQ(pc.machine.peek16(0x40, 0x0E), 0);
    EXPECT_EQ(pc.machine.peek16(0x40, 0x08), 0x378);
}

TEST_F(Files, TheListingShowsFoldersNamesAndFreeBytes) {
    put("a.dat", "1");
    put("Long file name.txt", "hidden from DOS");
    fs::create_directories(dir / "c" / "sub");
    const auto lines = rt->files.listing("*.*");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "C:\\");
    // The name is padded to eight places before the dot. The file with the long name takes no
    // place in the row, so SUB follows directly.
    EXPECT_EQ(lines[1], "A       .DAT      SUB         <DIR> ");
    EXPECT_NE(lines.back().find(" Bytes free"), std::string::npos);
    EXPECT_EQ(errorOf([&] { rt->files.listing("*.xyz"); }), 53);
}

TEST(PrintCommand, SplitsArgumentsWithoutAShell) {
    // Quotes and backslashes only group characters. The semicolon is an ordinary one, so ";rm" is
    // a plain argument and starts no second command.
    EXPECT_EQ(Printers::splitCommand("lpr -P 'Lab Printer' a\\ b \"c d\" ;rm"),
              (std::vector<std::string>{"lpr", "-P", "Lab Printer", "a b", "c d", ";rm"}));
}

TEST(Music, NotesSoundForTheirLengthsOnTheSpeaker) {
    Pc pc;
    MusicPlayer m(pc.machine);
    const uint64_t t0 = pc.machine.nowUs();
    m.play("L32GEC");
    const auto& log = pc.speaker.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NEAR(log[0].frequencyHz, 784.0, 1.0);  // G of octave 4
    EXPECT_NEAR(log[1].frequencyHz, 659.3, 1.0);
    EXPECT_NEAR(log[2].frequencyHz, 523.3, 1.0);
    // A 32nd note at tempo 120 lasts 62.5 ms; 7/8 of it sounds.
    EXPECT_NEAR(double(log[0].endUs - log[0].startUs), 54687.5, 2.0);
    // The clock moves by the full note lengths, 187.5 ms for three notes, so the silent eighth at
    // the end of each note counts as well.
    EXPECT_NEAR(double(pc.machine.nowUs() - t0), 3 * 62500.0, 5.0);
    EXPECT_EQ(pc.speaker.currentFrequency(), 0.0);
    try {
        // A length of 99 is out of range and must raise error 5; the line after it is reached only
        // if nothing was thrown.
        m.play("L99");
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

}  // namespace
}  // namespace platform
