// Screen modes, the text-screen copy, the picture files and the graph-page
// store on CGA, Hercules and EGA. A headless machine with the scripted
// clock; video memory and the EGA planes are checked byte for byte.
#include "toolkit/graph_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/pc/bda.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/basic/runtime_error.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::AdapterKind;

// The process id keeps two test runs apart and the counter keeps two benches of one run apart, so
// no test meets the files of another. The counter is atomic, so the names stay distinct even if
// folders are made from several threads.
fs::path freshFolder(const std::string& what) {
    static std::atomic<int> serial{0};
    const fs::path dir = fs::temp_directory_path() /
                         ("zav-graph-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    return dir;
}

platform::RuntimeConfig configFor(const fs::path& dir, bool ramDisk) {
    platform::RuntimeConfig cfg;
    cfg.dataDir = dir.string();
    cfg.ramDisk = ramDisk;
    return cfg;
}

// The number goes into planes.Device.AdapterType and is also the argument of GraphPageImageFor, so
// the bench and extensionsOf must both take it from here to mean the same adapter. EGA is the
// default branch and gets 3.
int16_t adapterTypeOf(AdapterKind k) {
    switch (k) {
    case AdapterKind::Cga: return 1;
    case AdapterKind::Hercules: return 2;
    default: return 3;
    }
}

const char* nameOf(AdapterKind k) {
    switch (k) {
    case AdapterKind::Cga: return "Cga";
    case AdapterKind::Hercules: return "Hercules";
    default: return "Ega";
    }
}

using Bytes = std::vector<uint8_t>;

// The members are built in the order of their declarations: rt needs pc and dir, tk needs rt and
// planes. Moving a declaration could hand a constructor an object that does not exist yet. The
// constructor body fills planes after tk has been given it.
struct Bench {
    explicit Bench(AdapterKind kind, bool ramDisk = false, const ProgramProfile& profile = MeasurementProfile())
        : pc(platform::PcConfig{.adapter = kind, .mouse = true}), dir(freshFolder("c")),
          rt(pc, configFor(dir, ramDisk)), tk(rt, planes, profile) {
        planes.dimension(4, 351);
        planes.Device.AdapterType = adapterTypeOf(kind);
        planes.CurrentDrive = "C";
        planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
    }
    // The body runs before the members are destroyed, so the folders go while rt still exists.
    // remove_all gets an error code because an exception leaving a destructor would end the whole
    // test program; a folder that cannot be removed is left behind silently.
    ~Bench() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        for (const fs::path& d : extraDirs) fs::remove_all(d, ec);
    }

    platform::Pc pc;
    fs::path dir;
    platform::Runtime rt;
    PlaneRecords planes;
    ToolkitState tk;
    // Filled by addLimitedDrive. The folder dir is not in here, so the destructor removes it on
    // its own.
    std::vector<fs::path> extraDirs;

    AdapterKind kind() const { return pc.video.kind(); }

    // A drive D: on a folder of its own that holds at most limit bytes.
    fs::path addLimitedDrive(uint64_t limit) {
        const fs::path d = freshFolder("d");
        extraDirs.push_back(d);
        platform::DriveConfig cfg;
        // The letter is fixed, so a second call on the same bench would configure drive D again
        // instead of adding another one.
        cfg.letter = 'D';
        cfg.root = d;
        cfg.freeBytesLimit = limit;
        rt.dos.addDrive(cfg);
        return d;
    }

    // The graphics page as the store keeps it: CGA both banks, Hercules
    // the 203 rows of 160 bytes that hold every scan line, EGA the four
    // planes' 28000 bytes, plane after plane.
    Bytes page() const {
        Bytes out;
        if (kind() == AdapterKind::Ega) {
            // 350 scan lines of 80 bytes make 28000 bytes in a plane, so an EGA page is 112000
            // bytes long here. Plane memory beyond that is left out of the comparison.
            for (const auto& p : pc.video.planes()) out.insert(out.end(), p.begin(), p.begin() + 28000);
            return out;
        }
        const uint32_t base = kind() == AdapterKind::Cga ? 0xB8000 : 0xB0000;
        // Hercules keeps its 348 scan lines in four banks of 8192 bytes. The last bank starts at
        // 24576 and its 87 lines of 90 bytes end at 32406, inside the 203 x 160 = 32480 bytes
        // compared.
        const uint32_t size = kind() == AdapterKind::Cga ? 16384 : 2u * kHerculesPageWords;
        return Bytes(pc.machine.raw() + base, pc.machine.raw() + base + size);
    }
    // Every byte of the page a value of its own that depends on seed.
    void fillPage(int seed) {
        // 131 is odd, so 256 neighbouring bytes all differ, and the term with 7 shifts the next
        // block of 256, so data copied to a wrong offset shows up. With seed 5 and plane 0, offset
        // 0 gives 145, offset 1 gives 276 & 0xFF = 20 and offset 256 gives 152. The plane term
        // makes swapped planes visible too.
        auto value = [&](uint32_t i, int plane) { return uint8_t((i * 131u + (i >> 8) * 7u + uint32_t(seed * 29 + plane * 61)) & 0xFF); };
        if (kind() == AdapterKind::Ega) {
            // The planes are written directly and not through the CPU's address window, so the
            // result does not depend on which planes the adapter has enabled for writing.
            for (int p = 0; p < 4; ++p)
                for (uint32_t i = 0; i < 28000; ++i) pc.video.planes()[std::size_t(p)][i] = value(i, p);
            return;
        }
        const uint32_t base = kind() == AdapterKind::Cga ? 0xB8000 : 0xB0000;
        const uint32_t size = kind() == AdapterKind::Cga ? 16384 : 32768;
        for (uint32_t i = 0; i < size; ++i) pc.machine.setRaw8(base + i, value(i, 0));
    }
    void blankPage() {
        if (kind() == AdapterKind::Ega) {
            for (auto& p : pc.video.planes()) std::fill(p.begin(), p.end(), uint8_t(0));
            return;
        }
        const uint32_t base = kind() == AdapterKind::Cga ? 0xB8000 : 0xB0000;
        // Clears up to 0xBFFFF on CGA as well, which is twice the 16384 bytes that page() compares
        // there.
        for (uint32_t i = 0; i < 32768; ++i) pc.machine.setRaw8(base + i, 0);
    }

    uint32_t textBase() const { return kind() == AdapterKind::Cga || kind() == AdapterKind::Ega ? 0xB8000 : 0xB0000; }
    // The BIOS data area holds the number of the last row, so 24 there means 25 rows and 42 means
    // 43.
    int rows() const { return pc.machine.raw8(platform::bda::kRowsMinusOne) + 1; }
    int biosMode() const { return pc.machine.raw8(platform::bda::kVideoMode); }

    // SaveScreenImage reports through its mode argument, so the local copy is handed back as the
    // result: 1 or 2 comes back unchanged after a save, while 3 says that the drive had no room.
    int16_t save(int16_t mode, const std::string& drive, const std::string& name) {
        SaveScreenImage(tk, mode, drive, name);
        return mode;
    }
};

// A file that cannot be opened gives an empty vector and no error, so callers check the path
// first.
Bytes fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeBytes(const fs::path& p, const Bytes& b) {
    // Truncating matters for the damage tests: a picture made shorter must not keep the tail of
    // the old file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// The host file of a DOS name in a folder.
fs::path hostFile(const fs::path& dir, const std::string& dosName) {
    // An empty path stands for "not found", so the tests can ask for a missing file with empty()
    // and need not handle an optional.
    auto p = platform::Dos::findHostName(dir, dosName);
    return p ? *p : fs::path{};
}
// The order counts: for EGA the position of an extension is the number of the bit plane in that
// file, and the damage test picks its file by the same index.
std::vector<std::string> extensionsOf(AdapterKind k) {
    const GraphPageImage f = GraphPageImageFor(adapterTypeOf(k));
    std::vector<std::string> out;
    for (int i = 0; i < f.Files; ++i) out.emplace_back(f.Extensions[std::size_t(i)]);
    return out;
}
// Low byte first, as the PC stores words: the bytes 00 B8 give 0xB800. The caller makes sure that
// at + 1 is still inside the data.
uint16_t word(const Bytes& b, std::size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
// The first offset at which two pages differ; -1 when they are equal.
long firstDifference(const Bytes& a, const Bytes& b) {
    // Pages of unequal length count as different even when the shorter one matches throughout. The
    // test must also come before std::mismatch, which reads b for the whole length of a.
    if (a.size() != b.size()) return long(std::min(a.size(), b.size()));
    const auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : long(m.first - a.begin());
}

const AdapterKind kAdapters[] = {AdapterKind::Cga, AdapterKind::Hercules, AdapterKind::Ega};

// ---- graphics mode and the text screen ------------------------------------

TEST(GraphPageModes, EachAdapterGetsItsGraphicsMode) {
    struct Case {
        AdapterKind kind;
        int runTimeMode;
        int textRows;
    } const cases[] = {{AdapterKind::Cga, 2, 25}, {AdapterKind::Hercules, 3, 25}, {AdapterKind::Ega, 9, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        EXPECT_EQ(b.rt.graphics.mode(), c.runTimeMode);
        EXPECT_EQ(b.rt.console.rows(), c.textRows);
    }
}

TEST(GraphPageModes, EgaTakesTheCurrentPlanesColoursAndClears) {
    Bench b(AdapterKind::Ega);
    b.planes.Limits.CurrentPlane = 2;  // 12 on 1
    EnterGraphicsMode(b.tk);
    // The graphics mode is already set at this point, so the second EnterGraphicsMode has to clear
    // a used page without the help of a mode change.
    b.fillPage(1);
    EnterGraphicsMode(b.tk);
    EXPECT_EQ(b.rt.graphics.foreground(), 12);
    EXPECT_EQ(b.rt.graphics.background(), 1);
    for (const auto& p : b.pc.video.planes()) {
        EXPECT_EQ(std::count(p.begin(), p.begin() + 28000, uint8_t(0)), 28000);
    }
}

TEST(GraphPageModes, AProgramsOwnGraphicsModeIsUsedByTheStore) {
    ProgramProfile ph;
    int calls = 0;
    // The hook leaves 25 rows where the toolkit's own EGA mode has 43, so the row count at the end
    // tells which of the two ran last. Storing both pages calls it twice and the load once more.
    ph.EnterGraphicsMode = [&calls](ToolkitState& tk) {
        ++calls;
        tk.Rt.console.screen(9, 0, 0);  // 25 rows, no clear
    };
    Bench b(AdapterKind::Ega, true, ph);
    StoreBothGraphPages(b.tk);
    EXPECT_EQ(calls, 2);
    LoadScreenImage(b.tk, 1, b.planes.RamDiskDrive, " ");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(b.rt.console.rows(), 25);
}

TEST(TextScreenSave, TheTextScreenComesBackWordForWord) {
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k);
        // 41 is odd, so the 2000 words are all different even though the product runs past 16
        // bits; a shifted or swapped cell is noticed. Cell 0 holds 0x0100 and cell 1 holds 0x0129.
        for (uint32_t i = 0; i < 2000; ++i) b.pc.machine.setRaw16(b.textBase() + 2 * i, uint16_t(0x0100 + i * 41));
        const Bytes text(b.pc.machine.raw() + b.textBase(), b.pc.machine.raw() + b.textBase() + 4000);
        SaveTextScreen(b.tk);
        EnterGraphicsMode(b.tk);
        // On CGA and Hercules the graphics page lies at the same address as the text screen, so
        // this destroys the text and the restore has to work from the saved copy.
        b.fillPage(3);
        RestoreTextScreen(b.tk);
        EXPECT_EQ(b.rt.graphics.mode(), 0);
        EXPECT_EQ(b.biosMode(), k == AdapterKind::Hercules ? 7 : 3);
        EXPECT_EQ(firstDifference(Bytes(b.pc.machine.raw() + b.textBase(), b.pc.machine.raw() + b.textBase() + 4000), text), -1);
    }
}

TEST(TextScreenSave, RestoringReturnsTo25RowsUnlessTheProfileSaysNot) {
    ProgramProfile ph;
    ph.RestoreTextSets25Rows = false;
    struct Case {
        const char* what;
        const ProgramProfile* profile;
        bool fromGraphics;  // else from the 43-row text screen
        int rows;
    } const cases[] = {
        {"after the 43-row graphics mode", &MeasurementProfile(), true, 25},
        {"from 43 text rows", &MeasurementProfile(), false, 25},
        {"pH program, from 43 text rows", &ph, false, 43},
        // The text mode itself brings the BIOS back to 25 rows.
        {"pH program, after the 43-row graphics mode", &ph, true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(AdapterKind::Ega, false, *c.profile);
        b.rt.console.width(80, 43);
        SaveTextScreen(b.tk);
        if (c.fromGraphics) {
            EnterGraphicsMode(b.tk);
            // Without 43 rows here, the 25 expected after the restore would prove nothing.
            ASSERT_EQ(b.rows(), 43);
        }
        RestoreTextScreen(b.tk);
        // The BIOS data area and the runtime's console keep the row count separately; text output
        // goes wrong if the two disagree, so both are checked.
        EXPECT_EQ(b.rows(), c.rows);
        EXPECT_EQ(b.rt.console.rows(), c.rows);
    }
}

// ---- picture files ----------------------------------------------------------

TEST(ScreenImageFiles, AUserPictureHoldsVideoMemoryInTheImageLayout) {
    struct Case {
        AdapterKind kind;
        uint16_t segment;
        uint16_t length;
    } const cases[] = {{AdapterKind::Cga, 0xB800, 16384}, {AdapterKind::Hercules, 0xB000, 32768},
                       {AdapterKind::Ega, 0xA000, 28000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        Bench b(c.kind);
        EnterGraphicsMode(b.tk);
        b.fillPage(5);
        const Bytes shown = b.page();
        EXPECT_EQ(b.save(2, "C", "TEST"), 2);
        const std::vector<std::string> exts = extensionsOf(c.kind);
        for (std::size_t k = 0; k < exts.size(); ++k) {
            SCOPED_TRACE(exts[k]);
            const fs::path f = hostFile(b.dir, "TEST" + exts[k]);
            ASSERT_FALSE(f.empty());
            const Bytes data = fileBytes(f);
            // The seven bytes in front are the BSAVE header: the marker 0xFD, then segment, offset
            // and length as words.
            ASSERT_EQ(data.size(), 7u + c.length);  // 16 391, 32 775, 28 007
            EXPECT_EQ(data[0], 0xFD);
            EXPECT_EQ(word(data, 1), c.segment);
            EXPECT_EQ(word(data, 3), 0);
            EXPECT_EQ(word(data, 5), c.length);
            if (c.kind == AdapterKind::Ega) {
                // Each file holds its own bit plane.
                const auto& plane = b.pc.video.planes()[k];
                EXPECT_TRUE(std::equal(plane.begin(), plane.begin() + 28000, data.begin() + 7));
            } else {
                const uint32_t base = c.segment * 16u;
                EXPECT_TRUE(std::equal(data.begin() + 7, data.end(), b.pc.machine.raw() + base));
            }
        }
        // A CPU read of the EGA planes sees plane 0 again.
        if (c.kind == AdapterKind::Ega) {
            // Saving has to select the planes for reading one after the other. If plane 3 stayed
            // selected, this read would differ from plane 0 by 3 x 61 = 183 from the fill pattern.
            EXPECT_EQ(b.pc.machine.read8(0xA0005), b.pc.video.planes()[0][5]);
        }

        b.blankPage();
        LoadScreenImage(b.tk, 2, "C", "TEST");
        EXPECT_EQ(firstDifference(b.page(), shown), -1);
        // A CPU write reaches all four planes again.
        if (c.kind == AdapterKind::Ega) {
            // Offset 30000 lies behind the picture's 28000 bytes and was cleared by blankPage, so
            // 0x5A in a plane can only come from this write. A write mask left on one plane by the
            // load would leave zeros in the other three.
            b.pc.machine.write8(0xA0000 + 30000, 0x5A);
            for (const auto& p : b.pc.video.planes()) {
                EXPECT_EQ(p[30000], 0x5A);
            }
        }
    }
}

TEST(ScreenImageFiles, TheNameIsTheUsersDriveAndBaseName) {
    Bench b(AdapterKind::Cga);
    const fs::path d = b.addLimitedDrive(1'000'000);
    b.planes.CurrentDrive = "D";
    EnterGraphicsMode(b.tk);
    // The blanks after the name must not reach the file name, and the file must go to the drive
    // passed in, not to C.
    EXPECT_EQ(b.save(2, "D", "KURVE1  "), 2);
    EXPECT_FALSE(hostFile(d, "KURVE1.PIC").empty());
    EXPECT_TRUE(hostFile(b.dir, "KURVE1.PIC").empty());
}

TEST(ScreenImageFiles, ADamagedPictureIsRefusedAndTheScreenStays) {
    // Some damage looks plausible: the segment change turns 0xB800 into 0xB000, the Hercules
    // address. Taking 1 from the low length byte turns 28000 into 27999, but 16384 (0x4000) into
    // 0x40FF, because that byte wraps. BASIC error 53 is a missing file and 54 a bad file mode. A
    // null apply means that the file is deleted.
    struct Damage {
        const char* what;
        std::size_t file;  // which of the adapter's files
        int error;
        void (*apply)(Bytes&);
    } const damages[] = {
        {"marker", 0, 54, [](Bytes& b) { b[0] = 0xFE; }},
        {"segment", 0, 54, [](Bytes& b) { b[2] = uint8_t(b[2] ^ 0x08); }},
        {"offset", 0, 54, [](Bytes& b) { b[3] = 2; }},
        {"length word", 0, 54, [](Bytes& b) { b[5] = uint8_t(b[5] - 1); }},
        {"one byte short", 0, 54, [](Bytes& b) { b.pop_back(); }},
        {"header only", 0, 54, [](Bytes& b) { b.resize(7); }},
        {"last plane short", 3, 54, [](Bytes& b) { b.resize(b.size() - 100); }},
        {"missing", 0, 53, nullptr},
        {"third plane missing", 2, 53, nullptr},
    };
    for (AdapterKind k : kAdapters) {
        const std::vector<std::string> exts = extensionsOf(k);
        for (const Damage& d : damages) {
            // Damage to the third or fourth file applies only to adapters that have so many.
            if (d.file >= exts.size()) continue;
            SCOPED_TRACE(std::string(nameOf(k)) + ": " + d.what);
            Bench b(k);
            EnterGraphicsMode(b.tk);
            b.fillPage(7);
            ASSERT_EQ(b.save(2, "C", "BILD"), 2);
            const fs::path f = hostFile(b.dir, "BILD" + exts[d.file]);
            if (d.apply) {
                Bytes data = fileBytes(f);
                d.apply(data);
                writeBytes(f, data);
            } else {
                fs::remove(f);
            }
            // Another seed than the saved picture, so even one plane loaded before the error would
            // change the page.
            b.fillPage(8);
            const Bytes before = b.page();
            try {
                LoadScreenImage(b.tk, 2, "C", "BILD");
                ADD_FAILURE() << "loaded";
            } catch (const platform::RuntimeError& e) {
                EXPECT_EQ(e.number(), d.error);
            }
            EXPECT_EQ(firstDifference(b.page(), before), -1);  // not one plane of it loaded
            // The error must not leave the file open, or a later load that uses the same number
            // would fail.
            EXPECT_FALSE(b.rt.files.isOpen(254));
        }
    }
}

// The cases stand in pairs, one byte below the limit and exactly on it, so exactly enough room
// counts as enough. The EGA limit is far above the 4 x 28007 = 112028 bytes written.
TEST(ScreenImageFiles, AUserPictureNeedsRoomOnTheDrive) {
    struct Case {
        AdapterKind kind;
        uint64_t freeBytes;
        int16_t result;
    } const cases[] = {
        {AdapterKind::Cga, 16'999, 3},      {AdapterKind::Cga, 17'000, 2},
        {AdapterKind::Hercules, 32'999, 3}, {AdapterKind::Hercules, 33'000, 2},
        {AdapterKind::Ega, 255'999, 3},     {AdapterKind::Ega, 256'000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + std::to_string(c.freeBytes));
        Bench b(c.kind);
        const fs::path d = b.addLimitedDrive(c.freeBytes);
        b.planes.CurrentDrive = "D";
        EnterGraphicsMode(b.tk);
        EXPECT_EQ(b.save(2, "D", "TEST"), c.result);
        // A refused save must not leave a part of the picture behind, so the folder has to be
        // empty then.
        const std::size_t files = std::size_t(std::distance(fs::directory_iterator(d), fs::directory_iterator()));
        EXPECT_EQ(files, c.result == 3 ? 0u : extensionsOf(c.kind).size());
    }
}

TEST(ScreenImageFiles, ADriveWithoutDiskHasNoRoom) {
    Bench b(AdapterKind::Cga);
    b.planes.CurrentDrive = "A";
    EnterGraphicsMode(b.tk);
    EXPECT_EQ(b.save(2, "A", "TEST"), 3);
    EXPECT_EQ(b.save(2, "Q", "TEST"), 3);  // no such drive
}

// ---- the page store ---------------------------------------------------------

TEST(GraphPageStore, BothPagesKeepEveryByteOnEveryAdapter) {
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k, true);
        const std::string ram = b.planes.RamDiskDrive;
        EnterGraphicsMode(b.tk);
        Bytes stored[3];
        for (int16_t page : {int16_t(1), int16_t(2)}) {
            // With mode 1 the page is chosen by this field and not by the name, which is passed as
            // a blank.
            b.planes.Pages.CurrentGraphPage = page;
            b.fillPage(10 + page);
            stored[page] = b.page();
            EXPECT_EQ(b.save(1, ram, " "), 1);
        }
        // Page 1 is loaded a second time after page 2, so loading must neither use up a stored
        // page nor disturb the other.
        for (int16_t page : {int16_t(1), int16_t(2), int16_t(1)}) {
            b.blankPage();
            b.planes.Pages.CurrentGraphPage = page;
            LoadScreenImage(b.tk, 1, ram, " ");
            EXPECT_EQ(firstDifference(b.page(), stored[page]), -1) << "page " << page;
        }
    }
}

TEST(GraphPageStore, TheLastCgaScanLinesSurviveAPageChange) {
    Bench b(AdapterKind::Cga);
    EnterGraphicsMode(b.tk);
    for (int y : {195, 197, 199})
        for (int x = 0; x < 640; x += 3) b.rt.graphics.pset(x, y, 1);
    b.save(1, "C", " ");
    b.planes.Pages.CurrentGraphPage = 2;
    b.blankPage();
    b.save(1, "C", " ");
    b.planes.Pages.CurrentGraphPage = 1;
    LoadScreenImage(b.tk, 1, "C", " ");
    for (int y : {195, 197, 199}) {
        EXPECT_EQ(b.rt.graphics.point(0, y), 1) << y;
        EXPECT_EQ(b.rt.graphics.point(639, y), 1) << y;
        EXPECT_EQ(b.rt.graphics.point(638, y), 0) << y;
    }
}

TEST(GraphPageStore, EgaPagesAreFourPictureFilesOnTheRamDisk) {
    Bench b(AdapterKind::Ega, true);
    const char ram = b.rt.dos.lastDriveLetter();
    // The drive table is counted from 0 for A, so drive D would be entry 3.
    const fs::path root = b.rt.dos.driveConfig(ram - 'A')->root;
    StoreBothGraphPages(b.tk);
    for (const char* page : {"BILD1", "BILD2"})
        for (const std::string& ext : extensionsOf(AdapterKind::Ega)) {
            const fs::path f = hostFile(root, page + ext);
            ASSERT_FALSE(f.empty()) << page << ext;
            EXPECT_EQ(fs::file_size(f), 28007u);
        }
    EXPECT_TRUE(hostFile(b.dir, "BILD1.PIE").empty());
}

TEST(GraphPageStore, AnEgaPageIsStoredWithoutTestingTheRoom) {
    Bench b(AdapterKind::Ega);
    const fs::path d = b.addLimitedDrive(120'000);  // 4 x 28 007 fit, 256 000 are not there
    EnterGraphicsMode(b.tk);
    EXPECT_EQ(b.save(1, "D", " "), 1);
    EXPECT_FALSE(hostFile(d, "BILD1.INT").empty());
}

TEST(GraphPageStore, StoringBothPagesLeavesTwoEmptyLabelledPages) {
    for (AdapterKind k : kAdapters) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k, true);
        const std::string ram = b.planes.RamDiskDrive;
        // What an empty page with its label looks like.
        Bytes expected[3];
        // The expected pages are built with the runtime's own calls and not with the store, so a
        // mistake in the store cannot hide in both. Entry 0 stays unused.
        for (int page : {1, 2}) {
            EnterGraphicsMode(b.tk);
            b.rt.console.cls();
            b.rt.console.locate(1, 74);
            b.rt.console.print(page == 1 ? " S.: 1" : " S.: 2");
            expected[page] = b.page();
        }
        ASSERT_NE(expected[1], expected[2]);
        b.rt.console.screen(0, 0, 0);
        for (uint32_t i = 0; i < 2000; ++i) b.pc.machine.setRaw16(b.textBase() + 2 * i, uint16_t(0x1F41 + i));
        const Bytes text(b.pc.machine.raw() + b.textBase(), b.pc.machine.raw() + b.textBase() + 4000);
        // Starts on page 2, so that the 1 expected afterwards shows a real change.
        b.planes.Pages.CurrentGraphPage = 2;

        StoreBothGraphPages(b.tk);

        EXPECT_EQ(b.planes.Pages.CurrentGraphPage, 1);
        EXPECT_EQ(b.rt.graphics.mode(), 0);
        EXPECT_EQ(firstDifference(Bytes(b.pc.machine.raw() + b.textBase(), b.pc.machine.raw() + b.textBase() + 4000), text), -1);
        for (int16_t page : {int16_t(1), int16_t(2)}) {
            b.planes.Pages.CurrentGraphPage = page;
            LoadScreenImage(b.tk, 1, ram, " ");
            EXPECT_EQ(firstDifference(b.page(), expected[page]), -1) << "page " << page;
        }
    }
}

// ---- screenshots ------------------------------------------------------------

TEST(GraphPageStore, ScreenshotsOfAFramedPage) {
    for (AdapterKind k : {AdapterKind::Ega, AdapterKind::Cga}) {
        SCOPED_TRACE(nameOf(k));
        Bench b(k, true);
        const std::string ram = b.planes.RamDiskDrive;
        StoreBothGraphPages(b.tk);
        LoadScreenImage(b.tk, 1, ram, " ");
        platform::Graphics& g = b.rt.graphics;
        const int w = g.width(), h = g.height();
        const int colour = k == AdapterKind::Ega ? 14 : 1;
        g.box(20, 20, w - 21, h - 21, colour, false);
        // The dash pattern starts at its high bit: pixels 20 to 23 are set, 24 to 27 are not, and
        // so on. Hence 22 is checked as set and 25 as a gap.
        g.line(20, h / 2, w - 21, h / 2, colour, 0xF0F0);
        b.save(1, ram, " ");
        // Leaves graphics mode, so the load that follows has to bring back the mode as well as the
        // picture.
        RestoreTextScreen(b.tk);
        LoadScreenImage(b.tk, 1, ram, " ");

        EXPECT_EQ(g.point(20, 20), colour);
        EXPECT_EQ(g.point(w - 21, h - 21), colour);
        EXPECT_EQ(g.point(22, h / 2), colour);
        EXPECT_EQ(g.point(25, h / 2), 0);  // a gap of the dashes
        // A relative path, so the pictures land in the working directory and stay there after the
        // bench has removed its own folders.
        const std::string path = std::string("graph_page_") + (k == AdapterKind::Ega ? "ega" : "cga") + ".png";
        std::string error;
        ASSERT_TRUE(platform::writePng(path, platform::renderScreen(b.pc), &error)) << error;
        EXPECT_GT(fs::file_size(path), 0u);
    }
}

}  // namespace
}  // namespace toolkit
