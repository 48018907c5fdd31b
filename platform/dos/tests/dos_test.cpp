// DOS on host folders: 8.3 names without regard to case, confinement to
// the drive's folder, devices, drives that are missing or not ready, the
// critical-error interrupt, searches and the DTA, free space.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Uses two host folders: root becomes C:, and outside becomes D: and stands for what a path on C:
// must not reach. The process ID in their names keeps test processes that run side by side apart.
// dos is declared after pc because it keeps a reference to pc.machine; members go in reverse
// order, so its hooks are released while the machine still exists.
class DosTest : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("zav-dos-" + std::to_string(::getpid()));
    fs::path outside = fs::temp_directory_path() / ("zav-out-" + std::to_string(::getpid()));
    Pc pc;
    Dos dos{pc.machine};

    // addDrive makes C: the current drive, and the tests use relative paths on that basis.
    // longname.text has a four-letter extension and the two links lead outside, so DOS must not
    // show any of the three.
    void SetUp() override {
        fs::create_directories(root / "Sub" / "deeper");
        fs::create_directories(outside);
        touch(root / "Instdat.dat", "x");
        touch(root / "bild1.pie", "12345");
        touch(root / "bild2.PIE", "1");
        touch(root / "longname.text", "");
        touch(root / "Sub" / "werte.pha", "");
        touch(outside / "secret.txt", "s");
        fs::create_symlink(outside / "secret.txt", root / "link.txt");
        fs::create_directory_symlink(outside, root / "out");
        DriveConfig c;
        c.letter = 'C';
        c.root = root;
        dos.addDrive(c);
        DriveConfig d;
        d.letter = 'D';
        d.root = outside;
        d.notReady = true;
        dos.addDrive(d);
        dos.install();
    }
    void TearDown() override {
        fs::remove_all(root);
        fs::remove_all(outside);
    }
    static void touch(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

    // Puts a text into memory at 3000:0000 (ASCIIZ) for a DOS call.
    void putString(const std::string& s, uint16_t off = 0) {
        for (std::size_t i = 0; i <= s.size(); ++i)
            pc.machine.setRaw8(Machine::lin(0x3000, uint16_t(off + i)), i < s.size() ? uint8_t(s[i]) : 0);
    }
    // Runs one INT 21h with DS = 3000h. A non-empty text is put at 3000:0000 and forces DX to 0;
    // without text DX is passed on, which is the form for calls that take a drive number.
    Regs call(uint16_t ax, const std::string& text = {}, uint16_t cx = 0, uint16_t dx = 0) {
        Regs r;
        r.ax = ax;
        r.cx = cx;
        r.dx = dx;
        r.ds = 0x3000;
        if (!text.empty()) {
            putString(text);
            r.dx = 0;
        }
        pc.machine.interrupt(0x21, r);
        return r;
    }
    // Reads from the DTA at 3000:0100, so it depends on find having set that address first.
    std::string dtaName() {
        std::string s;
        for (int i = 0; i < 13; ++i) {
            const uint8_t c = pc.machine.raw8(Machine::lin(0x3000, uint16_t(0x100 + 0x1E + i)));
            if (!c) break;
            s.push_back(char(c));
        }
        return s;
    }
    // Walks a whole search: the first match comes from call 4Eh, the others from 4Fh until carry
    // is set. The DTA lies at offset 0x100, clear of the pattern at offset 0. The code that ended
    // the walk stays in lastFindError.
    std::vector<std::string> find(const std::string& pattern, uint16_t attr) {
        Regs dta;
        dta.ax = 0x1A00;
        dta.ds = 0x3000;
        dta.dx = 0x100;
        pc.machine.interrupt(0x21, dta);
        std::vector<std::string> names;
        Regs r = call(0x4E00, pattern, attr);
        while (!r.cf) {
            names.push_back(dtaName());
            r = call(0x4F00);
        }
        lastFindError = r.ax;
        return names;
    }
    uint16_t lastFindError = 0;
};

TEST_F(DosTest, NamesMatchWithoutCaseAndOnlyEightThreeNamesExist) {
    ResolvedPath rp;
    ASSERT_EQ(dos.resolve("instdat.dat", rp), 0);
    EXPECT_TRUE(rp.exists);
    EXPECT_EQ(rp.host, root / "Instdat.dat");
    EXPECT_EQ(rp.dosPath, "\\INSTDAT.DAT");
    ASSERT_EQ(dos.resolve("C:\\SUB\\Werte.PHA", rp), 0);
    EXPECT_TRUE(rp.exists);
    ASSERT_EQ(dos.resolve("BILD1   .PIE  ", rp), 0);  // a padded name
    EXPECT_TRUE(rp.exists);
    EXPECT_EQ(find("Bild*.*", 0x27), (std::vector<std::string>{"BILD1.PIE", "BILD2.PIE"}));
    // 0x27 lacks bit 0x10, so SUB is left out. With the bit set it appears, but "." and ".." show
    // only inside a folder.
    EXPECT_EQ(find("*.*", 0x27), (std::vector<std::string>{"BILD1.PIE", "BILD2.PIE", "INSTDAT.DAT"}));
    EXPECT_EQ(find("*.*", 0x10), (std::vector<std::string>{"BILD1.PIE", "BILD2.PIE", "INSTDAT.DAT", "SUB"}));
    EXPECT_EQ(find("sub\\*.*", 0x13), (std::vector<std::string>{".", "..", "DEEPER", "WERTE.PHA"}));
    // Size and attribute in the DTA.
    find("bild1.pie", 0x27);
    EXPECT_EQ(pc.machine.raw32(Machine::lin(0x3000, 0x100 + 0x1A)), 5u);
    EXPECT_EQ(pc.machine.raw8(Machine::lin(0x3000, 0x100 + 0x15)) & 0x10, 0);
}

TEST_F(DosTest, SearchesEndWithTwoForNoMatchAndEighteenAtTheEnd) {
    // 2 comes from findFirst with an empty list, 18 from findNext after the last match, and 3 from
    // resolve, since "nope" is a missing folder on the way.
    EXPECT_TRUE(find("*.xyz", 0x27).empty());
    EXPECT_EQ(lastFindError, 2);
    EXPECT_EQ(find("bild1.pie", 0x27).size(), 1u);
    EXPECT_EQ(lastFindError, 18);
    EXPECT_TRUE(find("nope\\*.*", 0x27).empty());
    EXPECT_EQ(lastFindError, 3);
}

TEST_F(DosTest, PathsStayInsideTheDrive) {
    ResolvedPath rp;
    // The current directory is the root, so the first ".." already fails; "sub\..\..\x" fails at
    // its second, after SUB has been taken off.
    EXPECT_EQ(dos.resolve("..\\..\\x", rp), dos_error::kPathNotFound);
    EXPECT_EQ(dos.resolve("C:\\..\\Instdat.dat", rp), dos_error::kPathNotFound);
    EXPECT_EQ(dos.resolve("sub\\..\\..\\x", rp), dos_error::kPathNotFound);
    ASSERT_EQ(dos.resolve("sub\\deeper\\..\\..\\instdat.dat", rp), 0);
    EXPECT_TRUE(rp.exists);
    // A host path is a path on the drive: nothing there.
    for (const std::string& p : {outside.string() + "/secret.txt", std::string("/etc/passwd")}) {
        const int e = dos.resolve(p, rp);
        // Both an error and a path that does not exist are accepted; a path that resolves must
        // still begin with root.
        EXPECT_TRUE(e != 0 || !rp.exists) << p;
        if (e == 0) {
            EXPECT_EQ(rp.host.string().rfind(root.string(), 0), 0u);
        }
    }
    // Links out do not exist, as files or as folders.
    ASSERT_EQ(dos.resolve("link.txt", rp), 0);
    // The name is valid 8.3, so resolve returns 0 as for a new file. Used as a folder on the way,
    // a link gives a missing path instead.
    EXPECT_FALSE(rp.exists);
    EXPECT_EQ(dos.resolve("out\\secret.txt", rp), dos_error::kPathNotFound);
    EXPECT_TRUE(find("*.txt", 0x37).empty());
    // A wildcard delete is refused, the files stay.
    const Regs del = call(0x4100, "*.*");
    EXPECT_TRUE(del.cf);
    EXPECT_TRUE(fs::exists(root / "bild1.pie"));
    EXPECT_FALSE(call(0x4100, "bild2.pie").cf);
    EXPECT_FALSE(fs::exists(root / "bild2.PIE"));
}

TEST_F(DosTest, DeviceNamesAreDevices) {
    // The names cover a trailing colon, lower case, an extension and a folder in front. LPT4 is
    // not in the device table and stays an ordinary name.
    for (const auto& [name, dev] : std::vector<std::pair<std::string, DosDevice>>{
             {"LPT1:", DosDevice::Lpt1}, {"lpt3", DosDevice::Lpt3}, {"PRN", DosDevice::Prn},
             {"nul.txt", DosDevice::Nul}, {"C:\\SUB\\CON", DosDevice::Con}, {"LPT4", DosDevice::None}}) {
        ResolvedPath rp;
        dos.resolve(name, rp);
        EXPECT_EQ(rp.device, dev) << name;
    }
}

TEST_F(DosTest, BadNamesAreMarked) {
    ResolvedPath rp;
    // 11 characters before the dot, and below a blank inside the name: both are last components,
    // so badName is set. A bad folder on the way gives 3 and leaves badName false.
    EXPECT_EQ(dos.resolve("toolongname.dat", rp), dos_error::kFileNotFound);
    EXPECT_TRUE(rp.badName);
    EXPECT_EQ(dos.resolve("a b.dat", rp), dos_error::kFileNotFound);
    EXPECT_TRUE(rp.badName);
    EXPECT_EQ(dos.resolve("bad*dir\\x.dat", rp), dos_error::kPathNotFound);
}

TEST_F(DosTest, DrivesMissingAndNotReady) {
    EXPECT_EQ(call(0x1900).al(), 2);  // C:
    // A letter with no drive: selecting it leaves the current drive.
    call(0x0E00, {}, 0, 0x0010);  // Q:
    EXPECT_EQ(call(0x1900).al(), 2);
    // Call 47h counts drives from 1, so 17 is Q: here, while call 0Eh above counts from 0 and
    // takes 16.
    Regs cwd = call(0x4700, {}, 0, 0x0011);
    EXPECT_TRUE(cwd.cf);
    EXPECT_EQ(cwd.ax, dos_error::kInvalidDrive);
    EXPECT_EQ(call(0x3600, {}, 0, 0x0011).ax, 0xFFFF);
    // A drive that is not ready raises the critical error through INT 24h.
    int calls = 0;
    uint16_t seenAx = 0, seenDi = 0;
    const FarPtr runtimeHandler = pc.machine.getVector(0x24);
    // The handler captures locals by reference, so the old vector has to be back before the test
    // ends. AL = 0 is not the retry answer 1, hence one call per access.
    pc.machine.setVector(0x24, pc.machine.registerHandler([&](Machine&, Regs& r) {
        ++calls;
        seenAx = r.ax;
        seenDi = r.di;
        r.setAl(0);  // ignore
    }));
    for (uint8_t drive : {uint8_t(1), uint8_t(4)}) {  // A: (no disk) and D: (marked not ready)
        calls = 0;
        Regs r = call(0x4700, {}, 0, drive);
        EXPECT_TRUE(r.cf);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seenAx & 0xFF, drive - 1);
        EXPECT_EQ(seenDi, critical::kNotReady);
        // 19 + 2 = 21: the failed call itself returned 83, but fail leaves the extended error at
        // the cause.
        EXPECT_EQ(call(0x5900).ax, dos_error::kNotReady);
    }
    pc.machine.setVector(0x24, runtimeHandler);
    // Selecting the empty floppy drive touches no disk and works.
    call(0x0E00, {}, 0, 0);
    EXPECT_EQ(call(0x1900).al(), 0);
}

TEST_F(DosTest, EachDriveKeepsItsCurrentDirectory) {
    EXPECT_FALSE(call(0x3B00, "sub\\deeper").cf);
    // Built by hand because call does not set SI, where the answer goes.
    Regs r;
    r.ax = 0x4700;
    r.dx = 0;
    r.ds = 0x3000;
    r.si = 0x200;
    pc.machine.interrupt(0x21, r);
    std::string cwd;
    for (int i = 0; pc.machine.raw8(Machine::lin(0x3000, uint16_t(0x200 + i))); ++i)
        cwd.push_back(char(pc.machine.raw8(Machine::lin(0x3000, uint16_t(0x200 + i)))));
    EXPECT_EQ(cwd, "SUB\\DEEPER");
    ResolvedPath rp;
    ASSERT_EQ(dos.resolve("..\\werte.pha", rp), 0);
    EXPECT_TRUE(rp.exists);
    EXPECT_TRUE(call(0x3B00, "nowhere").cf);
    EXPECT_TRUE(call(0x3B00, "instdat.dat").cf);
    EXPECT_FALSE(call(0x3B00, "\\").cf);
}

TEST_F(DosTest, FreeSpaceFitsTheSixteenBitFields) {
    DriveConfig e;
    e.letter = 'E';
    e.root = root;
    e.freeBytesLimit = 200000;
    dos.addDrive(e);
    const Regs r = call(0x3600, {}, 0, 5);
    EXPECT_FALSE(r.cf);
    // The clusters follow the disk's size; the free count is what the
    // limit leaves, to the cluster.
    const uint64_t cluster = uint64_t(r.ax) * r.cx;
    // Together the two checks mean the limit rounded down to clusters. With 4096-byte clusters BX
    // is 48: 196608 bytes fit, and one cluster more, 200704, does not.
    EXPECT_LE(uint64_t(r.bx) * cluster, 200000u);
    EXPECT_GT(uint64_t(r.bx) * cluster + cluster, 200000u);
    const Regs c = call(0x3600, {}, 0, 3);
    EXPECT_LE(c.ax, 128);
    EXPECT_EQ(c.cx, 512);
}

TEST(DosRamDisk, IsTheLastDriveEmptyAndGoneAfterwards) {
    Pc pc;
    fs::path where;
    {
        Dos dos(pc.machine);
        DriveConfig c;
        c.letter = 'C';
        c.root = fs::temp_directory_path();
        dos.addDrive(c);
        const char letter = dos.addRamDisk();
        EXPECT_EQ(letter, 'D');
        EXPECT_EQ(dos.lastDriveLetter(), 'D');
        where = dos.driveConfig(3)->root;
        EXPECT_TRUE(fs::is_empty(where));
        EXPECT_GE(dos.freeBytes(3), 1000000u);
    }
    // The inner block has ended, so the destructor has removed the folder; its path was copied out
    // beforehand.
    EXPECT_FALSE(fs::exists(where));
}

TEST(DosNames, WildcardsAndHostNames) {
    EXPECT_TRUE(Dos::matches("*.*", "BILD1.PIE"));
    EXPECT_TRUE(Dos::matches("BILD?.PI?", "BILD1.PIE"));
    EXPECT_TRUE(Dos::matches("*.PHA", "X.PHA"));
    EXPECT_FALSE(Dos::matches("*.PHA", "X.PH"));
    EXPECT_TRUE(Dos::matches("*", "NOEXT"));
    EXPECT_FALSE(Dos::matches("*", "WITH.EXT"));
    EXPECT_TRUE(Dos::matches("B*", "BILD"));
    EXPECT_EQ(Dos::dosNameOf("ärger.txt"), std::optional<std::string>("\x8E" "RGER.TXT"));
    // Refused in turn for two dots, nothing before the dot, nine characters, and a plus sign,
    // which is not in the allowed set.
    EXPECT_FALSE(Dos::dosNameOf("a.tar.gz"));
    EXPECT_FALSE(Dos::dosNameOf(".hidden"));
    EXPECT_FALSE(Dos::dosNameOf("ninechars.x"));
    EXPECT_FALSE(Dos::dosNameOf("a+b.txt"));
}

}  // namespace
}  // namespace platform
