// The file management dialogs: the directory listing and its pages, the
// access path through subdirectories, ".." and other drives (one that
// does not answer among them), the data drive, deleting data files and
// pictures, the exit question with its keys and clicks, and the name
// sort. A headless EGA machine with the scripted clock, key scripts and
// a fresh data folder.
#include "toolkit/file_management.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/tests/toolkit_bench.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;
using namespace toolkit::bench;

// Makes an owned std::string of a converted literal, so that the tests can join it with + and pass
// it where a std::string is expected.
std::string cp(std::string_view s) { return std::string(s); }

std::string upper(std::string s) {
    // The cast matters because std::toupper is undefined for negative values, and a char above 127
    // may be negative.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Runs a step once, when the program first waits for the script.
class FirstWait : public platform::IdleAgent {
public:
    // Keeps a reference to the inner agent and does not own it, so the inner agent must outlive
    // this object.
    FirstWait(platform::IdleAgent& inner, std::function<void()> step) : inner_(inner), step_(std::move(step)) {}
    // The step runs before the inner agent is asked, so its effect is in place before the first
    // scripted key is delivered. Clearing step_ turns later waits into plain forwarding.
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        if (step_) {
            step_();
            step_ = nullptr;
        }
        return inner_.onIdle(m, kind);
    }
    // Deadlines and the finished state come straight from the inner agent, so the wrapper does not
    // alter the script's timing or its end.
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override { return inner_.nextDeadline(m); }
    bool finished() const override { return inner_.finished(); }

private:
    platform::IdleAgent& inner_;
    std::function<void()> step_;
};

// A headless EGA machine with the four-plane records, the colour scheme,
// the mouse driver and drive C: on a fresh folder; with ramDisk the RAM
// disk follows as the last drive.
struct Bench : ToolkitBench {
    // The adapter type and the monochrome flag are in place before the colour scheme is applied.
    // RamDiskDrive gets the last drive letter even without a RAM disk, so a test that adds drives
    // and needs a later limit must set it again.
    explicit Bench(bool ramDisk = false, bool mono = false)
        : ToolkitBench("manage", MeasurementProfile(), true, ramDisk) {
        planes.Device.AdapterType = 3;
        planes.Device.MonochromeFlag = mono ? 1 : 0;
        planes.CurrentDrive = "C";
        planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        int16_t keep = 0;
        ApplyColourScheme(tk, keep);
        resetMouse();
    }

    // Lives in the bench because the machine is handed a bare pointer to it, which must stay valid
    // while the dialog runs.
    std::optional<FirstWait> hook;

    // The base class sets up the recorder first, since the hook wraps it. Without a step the hook
    // is not touched and the agent chosen by the base class stays in charge.
    void script(const std::string& keys, std::function<void()> atFirstWait = nullptr) {
        ToolkitBench::script(keys, true);
        if (atFirstWait && recorder) {
            hook.emplace(*recorder, std::move(atFirstWait));
            pc.machine.setIdleAgent(&*hook);
        }
    }
    // Index i is the screen on which key i of the script was pressed: with "{Enter}{Down}{Enter}",
    // shown(0) is the first screen and shown(1) the one after the first Enter. at() throws if the
    // dialog waited fewer times.
    const Screen& shown(std::size_t i) const { return recorder->screens.at(i); }
    // Zero means the dialog took the whole script; a dialog that returned early would leave steps
    // behind.
    std::size_t stepsLeft() const { return recorder->remaining(); }

    // Binary mode keeps the carriage return as written. The temporary stream closes at the end of
    // the statement, so the file is complete on disk before the dialog looks for it; an existing
    // file is overwritten.
    void put(const fs::path& name, const std::string& bytes = "x\r") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Looks at the host folder itself and not through the emulated DOS. Both names are raised to
    // upper case, so the spelling on the host does not matter. Subfolders are not searched.
    bool has(const std::string& dosName) const {
        for (const auto& e : fs::directory_iterator(dir))
            if (upper(e.path().filename().string()) == upper(dosName)) return true;
        return false;
    }
    // A drive after the last one, on a folder of its own (none: not ready).
    fs::path addDrive(char letter, bool notReady = false) {
        // A drive that is not ready gets no root folder, so the returned path is empty and must
        // not be used to create files.
        platform::DriveConfig cfg;
        cfg.letter = letter;
        cfg.notReady = notReady;
        if (!notReady) {
            cfg.root = freshFolder(std::string("manage-") + letter);
            extraDirs.push_back(cfg.root);
        }
        rt.dos.addDrive(cfg);
        return cfg.root;
    }
    // This is the drive DOS has selected, which is separate from the program's own record in
    // planes.CurrentDrive; the drive tests check the two against each other.
    char currentDrive() { return char(machine::GetCurrentDriveLetter(tk.Low)); }
    std::string currentDirectory() { return machine::GetCurrentDirectory(tk.Low, ""); }
};

// Compares exactly text.size() characters. Trailing blanks in the expected text therefore count,
// while whatever stands to the right of it is not looked at.
void expectText(const Screen& s, int row, int col, const std::string& text) {
    EXPECT_EQ(textOf(s, row, col, text.size()), text) << "row " << row << ", column " << col;
}

// Returns the first match from the top as row and column, both counted from 1: a text at offset 0
// of its row gives column 1. Text that runs over a row's end is not found.
std::optional<std::pair<int, int>> find(const Screen& s, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        const std::size_t at = textOf(s, row, 1, 80).find(text);
        if (at != std::string::npos) return std::make_pair(row, int(at) + 1);
    }
    return std::nullopt;
}

// Checks columns 2 to 79 of rows 2 to 24 for character 177. The outermost rows and columns are
// left out, so what stands there does not affect the result.
bool desktopCleared(const Screen& s) {
    for (int row = 2; row <= 24; ++row)
        if (textOf(s, row, 2, 78) != std::string(78, char(177))) return false;
    return true;
}

// Accepts any tone strictly between 55 and 65 Hz. It searches the whole speaker log of the bench,
// so a test that tells buzzing cases from silent ones needs a new bench for each case.
bool errorBuzzSounded(const Bench& b) {
    for (const platform::Tone& t : b.pc.speaker.log())
        if (t.frequencyHz > 55 && t.frequencyHz < 65) return true;
    return false;
}

// Taking the larger of the two sizes means a string longer than the width is kept whole and never
// cut. "ALPHA" padded to 12 gains seven blanks.
std::string pad(std::string s, std::size_t width) {
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

// ---- name sort ----------------------------------------------------------------------

TEST(ShellSortFileNames, SortsTheRangeAndLeavesTheRest) {
    using Names = std::vector<std::string>;
    // first and last are inclusive indexes. Element 0 of each array is an empty placeholder, so
    // the names themselves count from 1.
    struct Case {
        const char* what;
        Names names;
        int16_t first, last;
        Names sorted;
    };
    // The order is by character: "SUB10" comes before "SUB2" because '1' is less than '2', and
    // "SUB1 " before "SUB10" because a blank is less than '0'. A last index of 10 in an array that
    // ends at 3 sorts up to 3, and a range whose last lies before its first changes nothing.
    const std::vector<Case> cases = {
        {"reversed", {"", "E", "D", "C", "B", "A"}, 1, 5, {"", "A", "B", "C", "D", "E"}},
        {"equal names", {"", "B", "A", "B", "A", "C", "A"}, 1, 6, {"", "A", "A", "A", "B", "B", "C"}},
        {"a part of the array", {"", "Z", "D", "C", "B", "A"}, 2, 4, {"", "Z", "B", "C", "D", "A"}},
        {"names of 12 characters", {"", "SUB2        ", "SUB10       ", "SUB1        "}, 1, 3,
         {"", "SUB1        ", "SUB10       ", "SUB2        "}},
        {"one element", {"", "B", "A"}, 2, 2, {"", "B", "A"}},
        {"last before first", {"", "B", "A"}, 2, 1, {"", "B", "A"}},
        {"last beyond the array", {"", "C", "B", "A"}, 1, 10, {"", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Names names = c.names;
        ShellSortFileNames(names, c.first, c.last);
        EXPECT_EQ(names, c.sorted);
    }
    // Many names in random order.
    std::mt19937 random(7);
    // Starts with one empty element so that the names occupy 1 to 200. They compare as text, so
    // "10" sorts before "9", and std::sort must skip element 0 as well to give the same result.
    Names many(1);
    for (int i = 0; i < 200; ++i) many.push_back(std::to_string(random() % 1000));
    Names want = many;
    std::sort(want.begin() + 1, want.end());
    ShellSortFileNames(many, 1, 200);
    EXPECT_EQ(many, want);
}

// ---- directory listing ------------------------------------------------------------------

TEST(DirectoryListing, PagesOfSixtyNamesFourToARow) {
    // The counts sit around the page limit: 3 fills part of a page, 60 exactly one, 61 puts a
    // single name on a second page and 121 a single name on a third.
    for (int count : {3, 60, 61, 121}) {
        SCOPED_TRACE(count);
        Bench b;
        std::vector<std::string> names;
        // The files are created from the highest number down, while each name goes to the front of
        // the expected list. The listing must therefore appear in ascending order, the reverse of
        // creation.
        for (int i = count - 1; i >= 0; --i) {
            const std::string digits = std::to_string(i);
            // Fills the number up to three digits, so that order by text equals order by number: 7
            // gives "F007.TXT".
            const std::string n = "F" + std::string(3 - digits.size(), '0') + digits + ".TXT";
            b.put(n);
            names.insert(names.begin(), pad(n, 12));
        }
        fs::create_directory(b.dir / "SUBDIR");  // not a file
        // Rounds up: 60 files give 119 / 60 = 1 page, 61 give 120 / 60 = 2.
        const int pages = (count + 59) / 60;
        std::string keys;
        for (int p = 0; p < pages; ++p) keys += "{Enter}";
        // Selects a menu slot whose colour the listing must pick up. Multiplying by 16 moves the
        // colour into the background half of the text attribute and leaves the foreground 0.
        b.tk.Colours.CurrentMenuSlot = 3;
        const int16_t attribute = int16_t(b.tk.Colours.UiColour[3] * 16);
        b.script(keys);
        ShowDirectoryListing(b.tk);
        // One key was scripted per page, so nothing left over shows that the listing waited on
        // each page.
        EXPECT_EQ(b.stepsLeft(), 0u);
        for (int p = 0; p < pages; ++p) {
            SCOPED_TRACE(p);
            const Screen& s = b.shown(std::size_t(p));
            const std::string heading = cp("         Das aktuelle Verzeichnis enthält "_cp);
            expectText(s, 3, 8, heading + " " + std::to_string(count) + " Dateien        ");
            for (int r = 0; r < 15; ++r) {
                std::string row;
                for (int c = 0; c < 4; ++c) {
                    // Names run across the row first, then down: page 1, row 2, column 3 is name
                    // 60 + 8 + 3 = 71.
                    const int i = p * 60 + r * 4 + c;
                    if (i < count) row += "   " + names[std::size_t(i)];
                }
                // On later pages an empty row is still compared, as 62 blanks, so names of the
                // page before must have been wiped. With 61 files the second page has one name in
                // its first row and 14 blank rows.
                if (row.empty() && p == 0) break;  // the first page shows the rows it has
                expectText(s, 5 + r, 8, pad(row, 62));
                EXPECT_EQ(attributeOf(s, 5 + r, 8), attribute);
            }
            const auto box = find(s, cp("Drücken Sie eine beliebige Taste"_cp));
            // An assertion that stops the test is needed here, because box is dereferenced on the
            // next line.
            ASSERT_TRUE(box);
            EXPECT_EQ(attributeOf(s, box->first, box->second), attribute);
        }
        EXPECT_TRUE(desktopCleared(b.screen()));
    }
}

TEST(DirectoryListing, AFolderWithoutFilesIsReported) {
    Bench b;
    // The folder is not quite empty: a subdirectory alone must still lead to the message that no
    // file was found.
    fs::create_directory(b.dir / "SUBDIR");
    b.script("{Enter}");
    ShowDirectoryListing(b.tk);
    const auto at = find(b.shown(0), " Keine Datei gefunden  !!");
    ASSERT_TRUE(at);
    EXPECT_EQ(attributeOf(b.shown(0), at->first, at->second), b.tk.Colours.UiColour[1] * 16);
    EXPECT_TRUE(desktopCleared(b.screen()));
}

// ---- access path ------------------------------------------------------------------------

// The path dialog's list: row 3 the path, the title at row 6, column 6,
// the items from row 8 at column 11.
void expectPathList(const Screen& s, const std::string& path, const std::string& title,
                    const std::vector<std::string>& items, int16_t colour) {
    // The label has the menu colour as its foreground, the path after it the same colour as its
    // background.
    expectText(s, 3, 3, "Derzeitiger Pfad : ");
    EXPECT_EQ(attributeOf(s, 3, 3), colour);
    expectText(s, 3, 22, path);
    EXPECT_EQ(attributeOf(s, 3, 22), colour * 16);
    expectText(s, 6, 6, title);
    // At most twelve items are compared, and rows after the given ones are not checked. A caller
    // may therefore pass just the start of a list.
    for (std::size_t i = 0; i < items.size() && i < 12; ++i) expectText(s, int(8 + i), 11, pad(items[i], 12));
}

// Exactly 12 characters once converted, since the umlaut takes one byte in the code page, so
// padding to the list's item width adds nothing.
const std::string kBack = cp("-  Zurück - "_cp);

TEST(AccessPath, TheRootListsItsSubdirectoriesSortedThenTheOtherDrives) {
    Bench b;
    // Created out of order on purpose of the check: the list must sort them. The data file added
    // next must not appear, or it would shift the drive entries down.
    for (const char* d : {"ZED", "ALPHA", "MID"}) fs::create_directory(b.dir / d);
    b.put("DATEI.SPA");
    b.script("{Esc}");
    ChangeAccessPath(b.tk);
    expectPathList(b.shown(0), "C:\\*.*", "C:\\*.*", {"ALPHA", "MID", "ZED", "[-A-]", "[-B-]", kBack},
                   b.tk.Colours.UiColour[1]);
    EXPECT_EQ(b.currentDrive(), 'C');
    EXPECT_EQ(b.currentDirectory(), "\\");
    EXPECT_TRUE(desktopCleared(b.screen()));
}

TEST(AccessPath, ASubdirectoryIsEnteredAndDotDotLeadsBack) {
    Bench b;
    // Creates both levels at once, so SUB1 holds nothing but DEEPER.
    fs::create_directories(b.dir / "SUB1" / "DEEPER");
    // SUB1; DEEPER (its second item, after ".."); ".."; leave.
    b.script("{Enter}{Down}{Enter}{Enter}{Esc}");
    ChangeAccessPath(b.tk);
    const int16_t colour = b.tk.Colours.UiColour[1];
    // This path has 11 characters and fits, so the title repeats it whole, unlike the 18
    // characters of the next one.
    expectPathList(b.shown(1), "C:\\SUB1\\*.*", "C:\\SUB1\\*.*", {"..", "DEEPER", "[-A-]", "[-B-]", kBack}, colour);
    // A path longer than 12 characters: its drive, ".." and its last part.
    expectPathList(b.shown(3), "C:\\SUB1\\DEEPER\\*.*", "C:..\\*.*", {"..", "[-A-]", "[-B-]", kBack}, colour);
    expectPathList(b.shown(4), "C:\\SUB1\\*.*", "C:\\SUB1\\*.*", {"..", "DEEPER"}, colour);
    // Esc closes the list but does not go back to where the dialog started: the directory last
    // entered stays current.
    EXPECT_EQ(b.currentDirectory(), "\\SUB1");
}

TEST(AccessPath, ADriveEntryChangesTheDriveAndTheCurrentDriveIsNeverOffered) {
    Bench b;
    const fs::path d = b.addDrive('D');
    fs::create_directory(d / "DDIR");
    // Two steps down lead from [-A-] to [-D-]. The first three keys are pressed on C's list, so
    // D's list is screen 3; there [-C-] is offered and [-D-] is gone.
    b.script("{Down}{Down}{Enter}{Esc}");
    ChangeAccessPath(b.tk);
    const int16_t colour = b.tk.Colours.UiColour[1];
    expectPathList(b.shown(0), "C:\\*.*", "C:\\*.*", {"[-A-]", "[-B-]", "[-D-]", kBack}, colour);
    expectPathList(b.shown(3), "D:\\*.*", "D:\\*.*", {"DDIR", "[-A-]", "[-B-]", "[-C-]", kBack}, colour);
    EXPECT_EQ(b.currentDrive(), 'D');
}

TEST(AccessPath, ADriveThatDoesNotAnswerIsReportedUntilEsc) {
    Bench b;
    b.addDrive('D', true);
    // [-D-]; the box: a key tries again, Esc gives up; leave the list.
    b.script("{Down}{Down}{Enter}x{Esc}{Esc}");
    ChangeAccessPath(b.tk);
    // Screen 3 is the box after the drive was chosen, screen 4 the box again after "x" made
    // another attempt that failed too.
    for (std::size_t i : {3, 4}) {
        SCOPED_TRACE(i);
        const Screen& s = b.shown(i);
        const auto at = find(s, "   !!!   Fehler  !!!   Bitte   ");
        ASSERT_TRUE(at);
        expectText(s, at->first + 1, at->second, " beheben und irgendeine Taste  ");
        expectText(s, at->first + 2, at->second, cp(" oder  [Esc] -Taste drücken !  "_cp));
        EXPECT_EQ(attributeOf(s, at->first, at->second), 0x40);
    }
    // Esc selected the drive all the same; its list has no directory.
    EXPECT_EQ(b.currentDrive(), 'D');
    expectPathList(b.shown(5), "D:\\*.*", "D:\\*.*", {"[-A-]", "[-B-]", "[-C-]", kBack}, b.tk.Colours.UiColour[1]);
}

TEST(AccessPath, FromAFloppyDriveWithoutADiskTheOtherDrivesAreStillOffered) {
    Bench b;
    // [-A-]: the box, Esc (A becomes current); then [-C-] from A's list.
    b.script("{Enter}{Esc}{Down}{Enter}{Esc}");
    ChangeAccessPath(b.tk);
    const int16_t colour = b.tk.Colours.UiColour[1];
    // Screen 1 was the error box, so A's list is screen 2. With no disk to read it has neither
    // subdirectories nor an entry for A itself.
    expectPathList(b.shown(2), "A:\\*.*", "A:\\*.*", {"[-B-]", "[-C-]", kBack}, colour);
    expectPathList(b.shown(4), "C:\\*.*", "C:\\*.*", {"[-A-]", "[-B-]", kBack}, colour);
    EXPECT_EQ(b.currentDrive(), 'C');
}

TEST(AccessPath, ADirectoryThatCannotBeEnteredIsReported) {
    Bench b;
    fs::create_directory(b.dir / "SUB1");
    // SUB1 goes away while the list is shown.
    b.script("{Enter}x{Esc}", [&] { fs::remove(b.dir / "SUB1"); });
    ChangeAccessPath(b.tk);
    expectText(b.shown(1), 15, 10, "SUB1 Fehler!  ");
    EXPECT_EQ(b.currentDirectory(), "\\");
    // After the message is dismissed the list is read anew, so the vanished directory is no longer
    // in it.
    expectPathList(b.shown(2), "C:\\*.*", "C:\\*.*", {"[-A-]", "[-B-]", kBack}, b.tk.Colours.UiColour[1]);
}

// ---- data drive ---------------------------------------------------------------------------

TEST(ChangeDrive, TakesTheLettersUpToTheRamDiskInEitherCase) {
    struct Case {
        const char* keys;
        const char* drive;  // CurrentDrive afterwards
        bool buzz;
    };
    // A valid letter ends the dialog at once without Enter, whereas a refused key leaves it
    // waiting, which is why those scripts go on with {Esc}. "b" is within the allowed letters, so
    // it ends the dialog too, but with the buzz and no change.
    const std::vector<Case> cases = {
        {"d", "D", false},       {"E", "E", false},      {"{Esc}", "C", false},
        {"f{Esc}", "C", true},   // beyond the RAM disk: refused
        {"1{Esc}", "C", true},   // no letter
        {"b", "C", true},        // no such drive: the data drive stays
        {"a", "A", false},       // a drive without a disk can be chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench b;
        b.addDrive('D');
        b.addDrive('E');
        // Must follow the two addDrive calls in meaning: the limit was set when the bench was
        // built, before D and E existed, and would otherwise refuse them.
        b.planes.RamDiskDrive = "E";
        b.script(c.keys);
        ChangeDrive(b.tk);
        // Both the program's record and the drive DOS has selected must agree, after a refusal as
        // well as after a change.
        EXPECT_EQ(b.planes.CurrentDrive, c.drive);
        EXPECT_EQ(b.currentDrive(), c.drive[0]);
        EXPECT_EQ(errorBuzzSounded(b), c.buzz);
        EXPECT_TRUE(find(b.shown(0), " Aktuelles Laufwerk "));
        EXPECT_TRUE(find(b.shown(0), cp("Abbrechen:[ESC] / Bestätigen:[Enter]"_cp)));
    }
}

// ---- delete --------------------------------------------------------------------------------

TEST(DeleteFile, ADataFileGoesOnlyWhenTheAnswerIsJ) {
    struct Case {
        const char* keys;
        bool deleted;
    };
    // The first Enter picks ALT, the first name in the list; the second key answers the question.
    // Enter alone and Esc both count as no.
    for (const Case& c : {Case{"{Enter}j", true}, Case{"{Enter}n", false}, Case{"{Enter}{Enter}", false},
                          Case{"{Enter}{Esc}", false}}) {
        SCOPED_TRACE(c.keys);
        Bench b;
        b.put("ALT.SPA");
        b.put("NEU.SPA");
        // Has the same name with another extension, so it shows that deleting a data file leaves
        // its namesakes alone.
        b.put("ALT.PHA");
        b.script(c.keys);
        int16_t mode = 3;
        DeleteFile(b.tk, mode);
        EXPECT_EQ(b.has("ALT.SPA"), !c.deleted);
        EXPECT_TRUE(b.has("NEU.SPA"));
        EXPECT_TRUE(b.has("ALT.PHA"));
        // The chosen name is stored padded to eight characters, and it stays there whether or not
        // the file was deleted.
        EXPECT_EQ(b.planes.current().DataFileName, "ALT     ");
        const Screen& s = b.shown(1);
        EXPECT_TRUE(find(s, "Sind Sie sicher (j/n) ?"));
        EXPECT_TRUE(find(s, cp(" Bestätigen:[Enter]"_cp)));
        EXPECT_TRUE(desktopCleared(b.screen()));
    }
}

TEST(DeleteFile, APictureGoesWithAllFilesOfItsAdapter) {
    struct Case {
        int16_t adapter;
        std::vector<std::string> files;
        const char* keys;  // BILD in the list, and "j"
    };
    // The adapter decides which extension is listed. ANDER exists as .PIC and .PIE and sorts
    // before BILD, hence the step down for adapters 1 and 3; for adapter 2 BILD.PIH is the sole
    // entry.
    const std::vector<Case> cases = {
        {1, {"BILD.PIC"}, "{Down}{Enter}j"},  // after ANDER
        {2, {"BILD.PIH"}, "{Enter}j"},
        {3, {"BILD.PIE", "BILD.GRN", "BILD.RED", "BILD.INT"}, "{Down}{Enter}j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        Bench b;
        b.planes.Device.AdapterType = c.adapter;
        for (const std::string& f : c.files) b.put(f);
        b.put("BILD.SPA");
        b.put("ANDER.PIC");
        b.put("ANDER.PIE");
        b.script(c.keys);
        int16_t mode = 7;
        DeleteFile(b.tk, mode);
        for (const std::string& f : c.files) EXPECT_FALSE(b.has(f)) << f;
        // The data file of the same name and the other picture's files must survive.
        EXPECT_TRUE(b.has("BILD.SPA"));
        EXPECT_TRUE(b.has("ANDER.PIC"));
        EXPECT_TRUE(b.has("ANDER.PIE"));
    }
}

TEST(DeleteFile, NothingChosenDeletesNothing) {
    for (int16_t mode : {int16_t(3), int16_t(7)}) {
        SCOPED_TRACE(mode);
        Bench b;
        b.put("ALT.SPA");
        b.put("ALT.PIE");
        // Esc in the list ends the dialog without the j/n question; a further wait would find no
        // key in the script.
        b.script("{Esc}");
        int16_t m = mode;
        DeleteFile(b.tk, m);
        EXPECT_TRUE(b.has("ALT.SPA"));
        EXPECT_TRUE(b.has("ALT.PIE"));
        EXPECT_EQ(b.stepsLeft(), 0u);
        EXPECT_TRUE(desktopCleared(b.screen()));
    }
}

// ---- exit question ----------------------------------------------------------------------------

const char* const kPageFiles[] = {"BILD1.INT", "BILD1.PIE", "BILD1.GRN", "BILD1.RED",
                                  "BILD2.INT", "BILD2.PIE", "BILD2.GRN", "BILD2.RED"};

// Counts the files of both stored pages, four for each, so 8 means a full store and 0 a cleared
// one. The names carry the RAM disk's letter but no directory.
int pageFilesLeft(Bench& b) {
    int n = 0;
    for (const char* f : kPageFiles) n += b.rt.files.exists(b.planes.RamDiskDrive + ":" + f) ? 1 : 0;
    return n;
}

TEST(ConfirmProgramExit, TheAnswerComesBackAndJClearsTheScreenAndThePageStore) {
    struct Case {
        const char* keys;
        const char* answer;
        bool buzz;
    };
    // Clicks give row, then column. The text of row 16 starts at column 19, which puts the "j" at
    // column 33 and the "s" at 56; column 37 is a blank between the two buttons. A click there
    // answers "n", just like confirming the untouched field.
    const std::vector<Case> cases = {
        {"j", "j", false},
        {"n", "n", false},
        {"s", "s", false},
        {"{Esc}", "n", false},
        {"{Enter}", "n", false},
        {"x{Esc}", "n", true},
        // The field's editor takes clicks once it waits: after its first two ticks.
        {"{wait 4}{click 16,33}", "j", false},  // "[ j ]"
        {"{wait 4}{click 16,56}", "s", false},  // "[ s ]"
        {"{wait 4}{click 17,57}", "n", false},  // "[Enter]" confirms the field
        {"{wait 4}{click 16,37}", "n", false},  // beside the buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The bench needs its RAM disk here, as the graph pages are stored on it.
        Bench b(true);
        StoreBothGraphPages(b.tk);
        // Stops the case if the store was not filled, since the later check for 0 files would then
        // prove nothing.
        ASSERT_EQ(pageFilesLeft(b), 8);
        b.script(c.keys);
        // No case expects "x", so a dialog that left the answer unset would be noticed.
        std::string answer = "x";
        ConfirmProgramExit(b.tk, answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(errorBuzzSounded(b), c.buzz);
        const Screen& s = b.shown(0);
        expectText(s, 14, 19, "Programm wirklich beenden (j/n/s) ?");
        expectText(s, 16, 19, " Beenden    [ j ]   -   Neustart:  [ s ]   ");
        expectText(s, 17, 19, cp("                        Bestätigen:[Enter] "_cp));
        EXPECT_EQ(textOf(s, 12, 17, 1), std::string(1, char(201)));
        EXPECT_EQ(textOf(s, 19, 63, 1), std::string(1, char(188)));
        // Taken after the dialog has returned, whereas shown(0) is the screen while the question
        // was open.
        const Screen after = b.screen();
        // The conversion is needed because comparing two char pointers with == would compare
        // addresses, not text.
        if (std::string(c.answer) == "j") {
            EXPECT_EQ(pageFilesLeft(b), 0);
            for (int row = 1; row <= 25; ++row) {
                ASSERT_EQ(textOf(after, row, 1, 80), std::string(80, ' ')) << row;
                ASSERT_EQ(attributeOf(after, row, 40), 0x07) << row;
            }
        } else {
            // Covers "s" as well as "n": a restart also keeps the stored pages and gets the
            // desktop back, not a blank screen.
            EXPECT_EQ(pageFilesLeft(b), 8);
            EXPECT_TRUE(desktopCleared(after));
        }
    }
}

TEST(ConfirmProgramExit, UnsavedDataAreWarnedOf) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        Bench b(false, mono);
        b.planes.UnsavedData = 1;
        b.script("n");
        std::string answer;
        ConfirmProgramExit(b.tk, answer);
        const Screen& s = b.shown(0);
        // The upper half of the attribute is the background, so the warning stands on colour 4 on
        // colour screens and on 15 on monochrome ones, with foreground 0 in both.
        const uint8_t warning = mono ? 0xF0 : 0x40;
        EXPECT_EQ(textOf(s, 4, 5, 1), std::string(1, char(201)));
        EXPECT_EQ(textOf(s, 7, 75, 1), std::string(1, char(188)));
        expectText(s, 5, 7, cp(" Sie haben Daten gemessen, eingegeben oder geändert. Wenn Sie das "_cp));
        expectText(s, 6, 7, " Programm beenden ohne die Daten zu speichern, gehen sie verloren!");
        EXPECT_EQ(attributeOf(s, 5, 7), warning);
        // The prompt: white on monochrome screens, the menu's colour else.
        EXPECT_EQ(attributeOf(s, 14, 19), mono ? 0xF0 : b.tk.Colours.UiColour[1] * 16);
        EXPECT_EQ(answer, "n");
    }
    // The counterpart: with UnsavedData left as the bench sets it up, the same question must
    // appear without the warning.
    Bench saved;
    saved.script("n");
    std::string answer;
    ConfirmProgramExit(saved.tk, answer);
    EXPECT_FALSE(find(saved.shown(0), " Sie haben Daten gemessen"));
}

}  // namespace
}  // namespace toolkit
