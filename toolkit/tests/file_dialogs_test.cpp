// The load and save dialogs: data files and option sets written byte for
// byte as the hand-made fixtures hold them and read back, files that end
// early, more pairs than a plane holds, decimals out of range, the file
// list and its messages, the existing-file question, names that are
// refused, and pictures through the graph-page store. A headless EGA
// machine with the scripted clock, key scripts, a fresh data folder.
#include "toolkit/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/tests/toolkit_bench.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp;
using namespace toolkit::bench;

// Makes an owning string from the view of a _cp literal, so that texts with umlauts can be
// compared with screen text or handed to find and expectText.
std::string cp(std::string_view s) { return std::string(s); }

// The fixtures are looked up beside this source file through __FILE__, so the source tree must
// still be reachable under that path when the tests run.
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "fixtures";

// Binary mode matters, since the data files end their lines with CR alone and are compared byte
// for byte. A file that cannot be opened gives an empty string, not an error.
std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A headless EGA machine with the four-plane records (or the edition
// given), the colour scheme, the mouse driver, and drive C: on a fresh
// folder; with ramDisk the RAM disk follows as the last drive.
struct Bench : ToolkitBench {
    // planes.Frame points at this bench's own frame member, so a Bench must stay where it was
    // built; a copy would still point into the old one. RamDiskDrive is the letter of the last
    // drive, which is the RAM disk when one was asked for. The default of 351 for the highest pair
    // index is the limit that the tests with too many pairs run into.
    explicit Bench(bool ramDisk = false, int16_t planeCount = 4, int16_t maxPairIndex = 351)
        : ToolkitBench("files", MeasurementProfile(), true, ramDisk) {
        planes.dimension(planeCount, maxPairIndex);
        planes.Device.AdapterType = 3;
        planes.CurrentDrive = "C";
        planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        planes.Frame = &frame;
        int16_t keep = 0;
        ApplyColourScheme(tk, keep);
        resetMouse();
    }

    PlotFrame frame;

    void script(const std::string& keys) { ToolkitBench::script(keys, true); }
    // The screen while the script's step i waited.
    const Screen& shown(std::size_t i) const { return recorder->screens.at(i); }

    // The host file of a DOS name in the folder, whatever its case.
    std::optional<fs::path> hostFile(const std::string& dosName, const fs::path& in = {}) const {
        // DOS ignores case and the host may not, so names are compared in capitals: a file stored
        // as MESSUNG.spa is still found as MESSUNG.SPA. An empty folder argument means the bench's
        // data folder.
        for (const auto& e : fs::directory_iterator(in.empty() ? dir : in))
            if (upper(e.path().filename().string()) == upper(dosName)) return e.path();
        return std::nullopt;
    }
    // Nothing is returned for a missing file, so that it can be told from an empty one; comparing
    // the result with a string fails if the file is not there.
    std::optional<std::string> file(const std::string& dosName) const {
        const auto p = hostFile(dosName);
        if (!p) return std::nullopt;
        return readHostFile(*p);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the code under test opens it. An existing file of that name is overwritten.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The test gets a copy, so whatever it does to the file leaves the fixture as it was. The copy
    // throws if the data folder already has a file of that name.
    void putFixture(const std::string& name) { fs::copy_file(kFixtures / name, dir / name); }

    // Drive D: on a folder of its own.
    fs::path addDrive(std::optional<uint64_t> limit = std::nullopt) {
        // The drive is only added here; a test that wants the dialogs to use it must set
        // CurrentDrive to D itself. Without a limit the configuration's free space is left
        // unrestricted.
        const fs::path d = freshFolder("files-d");
        extraDirs.push_back(d);
        platform::DriveConfig cfg;
        cfg.letter = 'D';
        cfg.root = d;
        cfg.freeBytesLimit = limit;
        rt.dos.addDrive(cfg);
        return d;
    }
};

// Where the text stands on the screen (row, column), if anywhere.
std::optional<std::pair<int, int>> find(const Screen& s, const std::string& text) {
    // Rows and columns count from 1 and the topmost match wins. The search goes row by row, so a
    // text that runs over a line end is not found, and blanks at either end of the text must be on
    // the screen too.
    for (int row = 1; row <= 25; ++row) {
        const std::string line = textOf(s, row, 1, 80);
        const std::size_t at = line.find(text);
        if (at != std::string::npos) return std::make_pair(row, int(at) + 1);
    }
    return std::nullopt;
}

// The length compared is that of the expected text, so its trailing blanks are checked, but
// nothing is said about what stands behind it.
void expectText(const Screen& s, int row, int col, const std::string& text) {
    EXPECT_EQ(textOf(s, row, col, text.size()), text) << "row " << row << ", column " << col;
}

// Character 177 is the half-tone block of the desktop. Rows 2..24 and columns 2..79 are looked at;
// the outermost rows and columns and the colours are left out, so a marker in row 1 does not
// disturb the check.
bool desktopCleared(const Screen& s) {
    for (int row = 2; row <= 24; ++row)
        if (textOf(s, row, 2, 78) != std::string(78, char(177))) return false;
    return true;
}

// Looks for a tone between 55 and 65 Hz anywhere in the log, so an earlier buzz on the same bench
// would count as well. A test that relies on it needs a new bench.
bool errorBuzzSounded(const Bench& b) {
    for (const platform::Tone& t : b.pc.speaker.log())
        if (t.frequencyHz > 55 && t.frequencyHz < 65) return true;
    return false;
}

// ---- the records of the fixtures ------------------------------------------------------

using Texts = std::array<std::string, 17>;  // 1..16

// Element 0 is padding that keeps the indices equal to the text numbers. PlaneTexts beyond 16 stay
// untouched, though expectSameData compares those as well.
void setTexts(PlaneDataSet& d, const Texts& t) {
    for (std::size_t k = 1; k <= 16; ++k) d.PlaneTexts[k] = t[k];
}

// The plane of fixture MESSUNG.SPA as the program holds it.
void fillMeasurementPlane(PlaneDataSet& d) {
    // Texts 2, 5 and 6 start with blanks, which are gone after loading; texts 13 and 14 are an
    // empty and a blank-filled one, which saving turns into a dash. Texts 15 and 16 are the
    // decimals for x and y.
    setTexts(d, {"", "Volumen     ", "   ml       ", "Spannung    ", "mV          ", "  -         ", "    -       ",
                 "0           ", "100         ", "0           ", "100          ", "Titel 1     ", "24.12.2023  ", "",
                 std::string(12, ' '), "2           ", "3           "});
    // The values cover the different ways a number is written: zero, a negative fraction, seven
    // digits, an exponent, and 0.014, which the file holds without its leading zero as " .014 ".
    const std::vector<std::pair<float, float>> pairs = {
        {0.0f, 1.5f}, {0.5f, -0.25f}, {1234567.0f, 1.5e-05f}, {-12.75f, 0.014f}};
    d.PairCount = int16_t(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        d.XValues[i + 1] = pairs[i].first;
        d.YValues[i + 1] = pairs[i].second;
    }
    // The name is unpadded here, while one chosen from the file list comes back filled up to eight
    // characters, so a saved and a loaded plane differ in this field.
    d.DataFileName = "MESSUNG";
}

// The value arrays are compared in full, not just up to PairCount, so a loader that leaves stray
// numbers behind the last pair is noticed. The texts go to 23, past the 16 held in a file.
void expectSameData(const PlaneDataSet& got, const PlaneDataSet& want) {
    EXPECT_EQ(got.PairCount, want.PairCount);
    for (std::size_t k = 0; k < 24; ++k) EXPECT_EQ(got.PlaneTexts[k], want.PlaneTexts[k]) << "text " << k;
    EXPECT_EQ(got.XDecimals, want.XDecimals);
    EXPECT_EQ(got.YDecimals, want.YDecimals);
    EXPECT_EQ(got.DataFileName, want.DataFileName);
    EXPECT_EQ(got.XAxisMaximum, want.XAxisMaximum);
    EXPECT_EQ(got.YAxisMaximum, want.YAxisMaximum);
    EXPECT_EQ(got.XValues, want.XValues);
    EXPECT_EQ(got.YValues, want.YValues);
}

// The numbers are compared exactly, so a calibration factor of 0.014 must survive the way through
// the text file as the very same float.
void expectSameOptions(const PlaneOptions& got, const PlaneOptions& want) {
    EXPECT_EQ(got.QuantityIndex, want.QuantityIndex);
    EXPECT_EQ(got.QuantitySymbol, want.QuantitySymbol);
    EXPECT_EQ(got.FileExtension, want.FileExtension);
    EXPECT_EQ(got.UnitText, want.UnitText);
    EXPECT_EQ(got.RangeMinimum, want.RangeMinimum);
    EXPECT_EQ(got.RangeMaximum, want.RangeMaximum);
    EXPECT_EQ(got.ConverterName, want.ConverterName);
    EXPECT_EQ(got.ChannelName, want.ChannelName);
    EXPECT_EQ(got.Channel, want.Channel);
    EXPECT_EQ(got.DeviceType, want.DeviceType);
    EXPECT_EQ(got.BaudRate, want.BaudRate);
    EXPECT_EQ(got.Port, want.Port);
    EXPECT_EQ(got.CalibrationFactor, want.CalibrationFactor);
    EXPECT_EQ(got.CalibrationOffset, want.CalibrationOffset);
    EXPECT_EQ(got.ChannelRecordIndex, want.ChannelRecordIndex);
}

void expectSamePresets(const SeriesPresets& got, const SeriesPresets& want) {
    EXPECT_EQ(got.DisplayMode, want.DisplayMode);
    EXPECT_EQ(got.OverlayMode, want.OverlayMode);
    EXPECT_EQ(got.JoinWithLines, want.JoinWithLines);
    EXPECT_EQ(got.XMode, want.XMode);
    EXPECT_EQ(got.XQuantity, want.XQuantity);
    EXPECT_EQ(got.TimeInterval, want.TimeInterval);
    EXPECT_EQ(got.VolumeInterval, want.VolumeInterval);
    EXPECT_EQ(got.StartWavelength, want.StartWavelength);
    EXPECT_EQ(got.WavelengthStep, want.WavelengthStep);
    EXPECT_EQ(got.XYMode, want.XYMode);
}

// The planes and presets of fixture OPTSET.OP4 as the program holds them.
void fillOptionSet(PlaneRecords& planes) {
    // There are four names for planes 1..4, so PlaneCount must not exceed 4. The third is padded
    // to eight characters, the others are not, and the set has to bring both forms back unchanged.
    const char* names[] = {"MESS1", "MESS2", "DATEI   ", "MESS4"};
    for (int p = 1; p <= planes.Limits.PlaneCount; ++p) {
        PlaneDataSet& d = planes.DataSets[std::size_t(p)];
        const std::string n = std::to_string(p);
        // Texts 5, 13 and 14 are empty and text 6 is blank; all four come back from the file as
        // padded dashes. Texts 15 and 16 hold 1 and 2, the decimals after loading.
        setTexts(d, {"", "Zeit        ", "s           ", "Kanal " + n + "     ", "mV          ", "",
                     std::string(12, ' '), "0           ", "290         ", "0           ", "15          ",
                     "Versuch " + n + "   ", "01.02.2024  ", "", "", "1           ", "2           "});
        d.DataFileName = names[p - 1];
        PlaneOptions& o = planes.Options[std::size_t(p)];
        o.QuantityIndex = 4;
        o.QuantitySymbol = " U";
        o.FileExtension = "spa";
        o.RangeMaximum = 2000.0f;
        o.RangeMinimum = -2000.0f;
        o.UnitText = "mV";
        // Plane 3 has no converter name, so the file gets an empty field that must not shift the
        // fields behind it on reading.
        o.ConverterName = p == 3 ? "" : "ADC-16 " + n;
        o.ChannelName = "Kanal " + n;
        o.Channel = int16_t(p);
        o.DeviceType = 12;
        o.BaudRate = 9600;
        o.Port = 1;
        o.CalibrationFactor = p == 4 ? 0.014f : 1.0f;
        o.CalibrationOffset = -0.5f;
        o.ChannelRecordIndex = int16_t(p);
    }
    // XYMode is deliberately not set: a caller that cares about it sets it separately, since the
    // four-plane set does not carry it.
    SeriesPresets& s = planes.Presets;
    s.XMode = 1;
    s.XQuantity = 1;
    s.OverlayMode = 1;
    s.DisplayMode = 1;
    s.JoinWithLines = 1;
    s.TimeInterval = 2.5f;
    s.StartWavelength = 400;
    s.WavelengthStep = 10;
    s.VolumeInterval = 0.25f;
}

// Takes the date from the bench's clock, so the text agrees with what the dialogs see. Day, month
// and year are cut out at offsets 3, 0 and 6; ten characters and two blanks give the usual width
// of 12.
std::string todayAsText(Bench& b) {
    const std::string d = b.rt.date();  // mm-dd-yyyy
    return d.substr(3, 2) + "." + d.substr(0, 2) + "." + d.substr(6, 4) + "  ";
}

// ---- data files -------------------------------------------------------------------------

TEST(DataFileSave, WritesTextsAndPairsWithCrAloneAndBlankTextsAsDash) {
    Bench b;
    fillMeasurementPlane(b.planes.current());
    b.planes.UnsavedData = 1;
    b.script("{Enter}");
    // The mode selects the kind of file and the direction. In these tests 1, 5 and 13 load data, a
    // picture and an option set, 2, 6 and 14 save them, and 3 shows the data file list headed for
    // deletion.
    int16_t mode = 2;
    SaveFile(b.tk, mode);
    EXPECT_EQ(b.file("MESSUNG.SPA"), readHostFile(kFixtures / "MESSUNG.SPA"));
    // The blank texts are "-" in memory too; nothing is left unsaved.
    EXPECT_EQ(b.planes.current().PlaneTexts[13], "-");
    EXPECT_EQ(b.planes.current().PlaneTexts[14], "-");
    EXPECT_EQ(b.planes.UnsavedData, 0);
    EXPECT_TRUE(desktopCleared(b.screen()));
}

TEST(DataFileLoad, ReadsTheFixtureIntoTheCurrentPlane) {
    Bench b;
    b.putFixture("MESSUNG.SPA");
    // Plane 2 is made current so that a loader writing to plane 1 by mistake would fail. Plane 1
    // stays untouched and serves below as the empty starting point for the expected record.
    b.planes.Limits.CurrentPlane = 2;
    b.planes.UnsavedData = 1;
    b.frame.SpecialAxesDefined = 1;
    // The first Enter takes the only file in the list, the second closes the box that reports the
    // number of pairs; shown(0) and shown(1) are the screens at these two waits.
    b.script("{Enter}{Enter}");
    int16_t mode = 1;
    std::string name;
    ChooseAndLoadFile(b.tk, mode, name);

    PlaneDataSet want = b.planes.DataSets[1];
    // Texts come back without leading blanks and filled up to 12 characters: "   ml       " in the
    // saving plane is "ml          " here, and the dashes are treated alike.
    setTexts(want, {"", "Volumen     ", "ml          ", "Spannung    ", "mV          ", "-           ", "-           ",
                    "0           ", "100         ", "0           ", "100          ", "Titel 1     ", "24.12.2023  ",
                    "-           ", "-           ", "2           ", "3           "});
    const float xs[] = {0.0f, 0.5f, 1234567.0f, -12.75f};
    const float ys[] = {1.5f, -0.25f, 1.5e-05f, 0.014f};
    for (std::size_t i = 0; i < 4; ++i) {
        want.XValues[i + 1] = xs[i];
        want.YValues[i + 1] = ys[i];
    }
    want.PairCount = 4;
    // The decimals are texts 15 and 16 as numbers, 2 and 3. The axis maxima come from texts 8 and
    // 10, both 100.
    want.XDecimals = 2;
    want.YDecimals = 3;
    want.XAxisMaximum = 100.0f;
    want.YAxisMaximum = 100.0f;
    want.DataFileName = "MESSUNG ";
    expectSameData(b.planes.DataSets[2], want);
    EXPECT_EQ(b.planes.UnsavedData, 0);
    EXPECT_EQ(b.frame.SpecialAxesDefined, 0);
    EXPECT_EQ(name, "MESSUNG .spa");

    // The list (plane header, title, the item, "Zurück"), then the box.
    const Screen& list = b.shown(0);
    expectText(list, 3, 15, cp("Laden einer Datei in Meßebene -> 2 <-  "_cp));
    // Column 48 is the plane number: the header starts at column 15 and the digit is its 34th
    // character. 0x40 + 15 is bright white on red.
    EXPECT_EQ(attributeOf(list, 3, 48), 0x40 + 15);
    EXPECT_EQ(textOf(list, 5, 5, 23), " Laden von  U -Dateien ");
    EXPECT_EQ(textOf(list, 7, 12, 8), "MESSUNG ");
    EXPECT_EQ(textOf(list, 8, 12, 8), cp("-Zurück-"_cp));
    const Screen& box = b.shown(1);
    EXPECT_TRUE(find(box, " Datei 'MESSUNG.spa' mit "));
    EXPECT_TRUE(find(box, " 4 Wertepaaren wurde eingeladen."));
    EXPECT_TRUE(find(box, cp(" Drücken Sie eine beliebige Taste! "_cp)));
    EXPECT_TRUE(desktopCleared(b.screen()));
}

TEST(DataFileLoad, AllPlanesSavedAndLoadedBackAreTheSame) {
    Bench saving;
    for (int16_t p = 1; p <= 4; ++p) {
        PlaneDataSet& d = saving.planes.DataSets[std::size_t(p)];
        const std::string n = std::to_string(p);
        // Nearly every text carries the plane's number or differs from its neighbours, so a mix-up
        // of planes or fields shows. The x maximum is 10 times the plane number, and the decimals
        // for x equal it.
        setTexts(d, {"", "Zeit " + n + "      ", "s           ", "Kanal " + n + "     ", "mV          ", "A           ",
                     "B           ", "0           ", std::to_string(10 * p) + "          ", "0           ",
                     "0           ", "Reihe " + n + "     ", "05.06.2024  ", "C           ", "D           ",
                     n + "           ", "0           "});
        d.PairCount = int16_t(p * 3);
        for (int16_t i = 1; i <= d.PairCount; ++i) {
            d.XValues[std::size_t(i)] = float(i) * 0.5f;
            // Halves and eighths are exact in binary and need at most three decimals, for example
            // 101 / 8 = 12.625, so the way through text loses nothing and the values can be
            // compared exactly.
            d.YValues[std::size_t(i)] = float(p * 100 + i) / 8.0f;
        }
        d.DataFileName = "PLANE" + n;
    }
    for (int16_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        saving.planes.Limits.CurrentPlane = p;
        saving.script("{Enter}");
        int16_t mode = 2;
        SaveFile(saving.tk, mode);
    }

    Bench loading;
    // A second machine gets nothing but the files, so what it shows afterwards can only have come
    // from them and not from records left in memory.
    for (const auto& e : fs::directory_iterator(saving.dir)) fs::copy_file(e.path(), loading.dir / e.path().filename());
    for (int16_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        loading.planes.Limits.CurrentPlane = p;
        std::string keys;
        // The list is sorted by name, so PLANE1 to PLANE4 stand in the order of the planes, and p
        // - 1 steps down lead to the file of plane p.
        for (int16_t k = 1; k < p; ++k) keys += "{Down}";
        loading.script(keys + "{Enter}{Enter}");
        int16_t mode = 1;
        std::string name;
        ChooseAndLoadFile(loading.tk, mode, name);
        PlaneDataSet want = saving.planes.DataSets[std::size_t(p)];
        want.DataFileName = PadRight(want.DataFileName, 8);
        want.XDecimals = p;
        want.YDecimals = 0;
        want.XAxisMaximum = float(10 * p);
        // The y maximum in the file is 0, which gives no usable axis; the loader then takes 15.
        want.YAxisMaximum = 15.0f;  // y maximum 0
        expectSameData(loading.planes.DataSets[std::size_t(p)], want);
    }
}

TEST(DataFileLoad, AFileThatEndsEarlyRaises62AndKeepsThePlane) {
    const std::string whole = readHostFile(kFixtures / "MESSUNG.SPA");
    struct Case {
        const char* what;
        std::size_t length;
    };
    // The fixture's texts take 167 bytes; its pairs follow.
    const std::vector<Case> cases = {
        {"in the texts", 60},
        {"after the texts' last but one", whole.find("3           \r")},
        {"after an x", whole.size() - std::string(" .014 \r").size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.put("KURZ.SPA", whole.substr(0, c.length));
        // The plane is filled so that there is something to lose, but with a pair count of 0:
        // otherwise the warning about data in memory would come first and use up the Enter meant
        // for the list.
        fillMeasurementPlane(b.planes.DataSets[1]);
        b.planes.DataSets[1].PairCount = 0;  // no warning first
        b.planes.UnsavedData = 1;
        b.frame.SpecialAxesDefined = 1;
        const PlaneDataSet before = b.planes.DataSets[1];
        b.script("{Enter}");
        int16_t mode = 1;
        std::string name;
        // 62 is BASIC's "Input past end". The script has no second Enter, because the error comes
        // before the closing box is reached.
        EXPECT_EQ(errorOf([&] { ChooseAndLoadFile(b.tk, mode, name); }), 62);
        // For this to hold the file must have been read completely before anything goes into the
        // plane; storing values while reading would leave half a record here. The same goes for
        // the two flags below.
        expectSameData(b.planes.DataSets[1], before);
        EXPECT_EQ(b.planes.UnsavedData, 1);
        EXPECT_EQ(b.frame.SpecialAxesDefined, 1);
        // The error leaves the loader in the middle of the file, so the file number must be
        // released on that way out too. 1 to 255 are the numbers BASIC allows.
        for (int n = 1; n <= 255; ++n) ASSERT_FALSE(b.rt.files.isOpen(n)) << n;
    }
}

// Builds a data file in the layout the loader reads: 16 texts, then x and y in turn, with a CR
// behind each item. Pair i is (i, -i), so an exchange of x and y or a shift by one shows at once.
std::string dataFile(const Texts& texts, int pairs) {
    std::string f;
    for (std::size_t k = 1; k <= 16; ++k) f += texts[k] + "\r";
    for (int i = 1; i <= pairs; ++i) f += platform::printForm(float(i)) + "\r" + platform::printForm(float(-i)) + "\r";
    return f;
}

Texts plainTexts(const std::string& xDecimals = "2", const std::string& yDecimals = "2") {
    return {"", "x", "xu", "y", "yu", "-", "-", "0", "100",
            "0", "10", "T", "01.01.2024", "-", "-", xDecimals, yDecimals};
}

TEST(DataFileLoad, PairsBeyondTheLastIndexAreLeftOutAndTheBoxGivesTheCount) {
    struct Case {
        int inFile;
        int16_t loaded;
        const char* countLine;
    };
    // The bench allows 351 pairs, so 351 just fits and of 400 the last 49 are dropped without an
    // error. The box gives the number loaded, not the number in the file. find accepts a match
    // inside a longer run of blanks, so the count lines ask for at least the leading blanks they
    // show.
    const std::vector<Case> cases = {
        {0, 0, " 0 Wertepaaren wurde eingeladen."},
        {10, 10, " 10 Wertepaaren wurde eingeladen."},
        {11, 11, "  11 Wertepaaren wurde eingeladen."},
        {101, 101, "   101 Wertepaaren wurde eingeladen."},
        {351, 351, "   351 Wertepaaren wurde eingeladen."},
        {400, 351, "   351 Wertepaaren wurde eingeladen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFile);
        Bench b;
        b.put("VIELE.SPA", dataFile(plainTexts(), c.inFile));
        b.script("{Enter}{Enter}");
        int16_t mode = 1;
        std::string name;
        ChooseAndLoadFile(b.tk, mode, name);
        const PlaneDataSet& d = b.planes.current();
        EXPECT_EQ(d.PairCount, c.loaded);
        // The first pairs of the file, each where it belongs.
        for (int16_t i = 1; i <= c.loaded; ++i) {
            // An assertion that stops the test at the first wrong pair; otherwise one shifted
            // value could produce hundreds of messages.
            ASSERT_EQ(d.XValues[std::size_t(i)], float(i));
            ASSERT_EQ(d.YValues[std::size_t(i)], float(-i));
        }
        EXPECT_TRUE(find(b.shown(1), c.countLine)) << c.countLine;
    }
}

TEST(DataFileLoad, DecimalsFromTheFileAreHeldTo0To7) {
    struct Case {
        const char* text;
        int16_t decimals;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The limits apply
    // afterwards: 9 becomes 7 and -3 becomes 0. 1E30 fits no 16-bit integer and must end at 7
    // without an overflow, and a text that is no number counts as 0.
    const std::vector<Case> cases = {{"2", 2}, {"7", 7}, {"9", 7}, {"-3", 0}, {"1E30", 7}, {"abc", 0},
                                     {"2.5", 2}, {"3.5", 4}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bench b;
        // The same text goes in for x and y, so both fields are checked against one expected
        // number.
        b.put("DEZ.SPA", dataFile(plainTexts(c.text, c.text), 1));
        b.script("{Enter}{Enter}");
        int16_t mode = 1;
        std::string name;
        ChooseAndLoadFile(b.tk, mode, name);
        EXPECT_EQ(b.planes.current().XDecimals, c.decimals);
        EXPECT_EQ(b.planes.current().YDecimals, c.decimals);
    }
}

TEST(DataFileLoad, DataInThePlaneAreWarnedOfAndEscKeepsThem) {
    Bench b;
    b.putFixture("MESSUNG.SPA");
    fillMeasurementPlane(b.planes.current());
    const PlaneDataSet before = b.planes.current();
    // The plane holds four pairs, so the first wait is the warning and not the file list. Esc
    // there ends the dialog, and the name goes out empty although "x" went in.
    b.script("{Esc}");
    int16_t mode = 1;
    std::string name = "x";
    ChooseAndLoadFile(b.tk, mode, name);
    EXPECT_TRUE(find(b.shown(0), cp(" Operation löscht den aktuellen Datensatz im Rechner!"_cp)));
    expectSameData(b.planes.current(), before);
    EXPECT_EQ(name, "");
}

TEST(FileList, NamesSortedWithoutExtensionThenZurueckAndEscReturnsNothing) {
    Bench b;
    // The files are created out of order, and one has another extension that must not appear in
    // the list. LANGNAME fills all eight places, so it shows that no character is cut off.
    for (const char* n : {"ZETA.SPA", "ALPHA.SPA", "MID.SPA", "OTHER.PHA", "LANGNAME.SPA"}) b.put(n, "x\r");
    b.planes.current().DataFileName = "DATEI   ";
    b.script("{Esc}");
    int16_t mode = 3;
    std::string name = "x";
    ChooseAndLoadFile(b.tk, mode, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(b.planes.current().DataFileName, "DATEI   ");
    const Screen& s = b.shown(0);
    EXPECT_EQ(textOf(s, 5, 5, 23), cp("Löschen von  U -Dateien"_cp));
    const char* items[] = {"ALPHA   ", "LANGNAME", "MID     ", "ZETA    "};
    // The items start at row 7, one a row, padded to eight characters; with four files the line
    // for going back therefore stands at row 11.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(textOf(s, 7 + i, 12, 8), items[i]);
    EXPECT_EQ(textOf(s, 11, 12, 8), cp("-Zurück-"_cp));
    // The plane header belongs to loading only.
    EXPECT_FALSE(find(s, cp("Meßebene"_cp)));
}

TEST(FileList, TheChosenNameGoesBackAndBecomesTheDataFileName) {
    Bench b;
    for (const char* n : {"ZETA.SPA", "ALPHA.SPA", "MID.SPA"}) b.put(n, "x\r");
    // Sorted, the files are ALPHA, MID and ZETA, so one step down selects MID although it was
    // created last.
    b.script("{Down}{Enter}");
    int16_t mode = 3;
    std::string name;
    ChooseAndLoadFile(b.tk, mode, name);
    EXPECT_EQ(name, "MID     ");
    EXPECT_EQ(b.planes.current().DataFileName, "MID     ");
    EXPECT_TRUE(b.hostFile("MID.SPA"));  // choosing deletes nothing
}

TEST(FileList, NoFilesOfTheKindAreReported) {
    struct Case {
        int16_t mode;
        std::string first, second;
    };
    // Data files need a message of two lines; for pictures and option sets the second line is 26
    // blanks, which is checked as well so that no remainder of another text stands there.
    const std::vector<Case> cases = {
        {1, "  U - Datei konnte ", " nicht gefunden werden !! "},
        {3, "  U - Datei konnte ", " nicht gefunden werden !! "},
        {5, " Keine Graphik gefunden  !!", std::string(26, ' ')},
        {7, " Keine Graphik gefunden  !!", std::string(26, ' ')},
        {13, " Keine OPT-Datei gefunden  !!", std::string(26, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Bench b;
        // The folder is not empty but holds a file of another kind, so the message must depend on
        // the extension and not on whether there are files at all.
        b.put("ANDERE.TXT", "x");
        b.tk.Colours.CurrentMenuSlot = 2;
        b.script("{Enter}");
        int16_t mode = c.mode;
        std::string name = "x";
        ChooseAndLoadFile(b.tk, mode, name);
        EXPECT_EQ(name, "");
        const Screen& s = b.shown(0);
        const auto first = find(s, c.first);
        ASSERT_TRUE(first);
        EXPECT_EQ(textOf(s, first->first + 1, first->second, c.second.size()), c.second);
        expectText(s, first->first + 2, first->second, cp(" Drücken Sie eine beliebige Taste! "_cp));
        // Times 16 moves the menu slot's colour into the background half of the attribute, which
        // leaves black letters on it. The waiting note at row 10 uses the same colour for its
        // letters on black.
        EXPECT_EQ(attributeOf(s, first->first, first->second), b.tk.Colours.UiColour[2] * 16);
        expectText(s, 10, 5, " Moment Bitte! ");
        EXPECT_EQ(attributeOf(s, 10, 5), b.tk.Colours.UiColour[2]);
        EXPECT_TRUE(desktopCleared(b.screen()));
    }
}

// ---- the save dialog ------------------------------------------------------------------------

TEST(DataFileSave, StoredFilesAreListedUnderThePlaneHeader) {
    Bench b;
    b.put("ALT.SPA", "x\r");
    fillMeasurementPlane(b.planes.current());
    // Esc at the name question ends the dialog with nothing written, which the last check
    // confirms; the screen of interest is the one shown while that question waits.
    b.script("{Esc}");
    int16_t mode = 2;
    SaveFile(b.tk, mode);
    const Screen& s = b.shown(0);
    expectText(s, 2, 12, cp("Speichern einer Datei aus Meßebene -> 1 <-  "_cp));
    expectText(s, 3, 10, "Verzeichnis der bisher gespeicherten  U -Dateien:");
    EXPECT_EQ(textOf(s, 5, 1, 3), "C:\\");
    EXPECT_TRUE(find(s, "ALT     .SPA"));
    EXPECT_TRUE(find(s, "Unter welchem Namen speichern?"));
    EXPECT_TRUE(find(s, cp("Abbrechen [ESC] oder Bestätigen [Enter]"_cp)));
    EXPECT_FALSE(b.hostFile("MESSUNG.SPA"));
}

TEST(DataFileSave, APlaneWithoutPairsIsNotSaved) {
    Bench b;
    // The new plane has no pairs, so the Enter answers the message and not a question for a name.
    // The empty folder shows that no file was even created.
    b.script("{Enter}");
    int16_t mode = 2;
    SaveFile(b.tk, mode);
    EXPECT_TRUE(find(b.shown(0), " Es sind keine Daten im Speicher ! "));
    EXPECT_TRUE(fs::is_empty(b.dir));
}

TEST(DataFileSave, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    struct Case {
        const char* keys;
        bool replaced;
    };
    // Enter accepts the offered name in both cases and brings up the question about the existing
    // file. Esc there keeps the old file; x stands for any other key and replaces it.
    for (const Case& c : {Case{"{Enter}{Esc}", false}, Case{"{Enter}x", true}}) {
        SCOPED_TRACE(c.keys);
        Bench b;
        b.put("MESSUNG.SPA", "alt\r");
        fillMeasurementPlane(b.planes.current());
        b.planes.UnsavedData = 1;
        b.script(c.keys);
        int16_t mode = 2;
        SaveFile(b.tk, mode);
        const Screen& s = b.shown(1);
        const auto at = find(s, " Achtung: Datei existiert bereits!");
        ASSERT_TRUE(at);
        expectText(s, at->first + 1, at->second, " Nicht Speichern mit Taste:  'Esc'");
        expectText(s, at->first + 2, at->second, " Weiter mit beliebiger Taste!");
        EXPECT_EQ(attributeOf(s, at->first, at->second), 0x40);
        // After a refusal the old bytes must still be there, so the file must not be opened for
        // writing before the question is answered. The flag for unsaved data then stays set too.
        EXPECT_EQ(b.file("MESSUNG.SPA"), c.replaced ? readHostFile(kFixtures / "MESSUNG.SPA") : "alt\r");
        EXPECT_EQ(b.planes.UnsavedData, c.replaced ? 0 : 1);
    }
}

TEST(DataFileSave, ANameWithABlankInsideIsRefused) {
    Bench b;
    fillMeasurementPlane(b.planes.current());
    b.planes.current().DataFileName = "MY FILE";
    // The Enter offers MY FILE as it stands and is refused; the question comes back, and Esc is
    // needed to leave it. The blanks that merely pad a name are another matter: they are dropped,
    // as the option set's name shows.
    b.script("{Enter}{Esc}");
    int16_t mode = 2;
    SaveFile(b.tk, mode);
    EXPECT_TRUE(fs::is_empty(b.dir));
    EXPECT_TRUE(errorBuzzSounded(b));
    EXPECT_EQ(b.planes.current().DataFileName, "MY FILE");
    // The question came again.
    EXPECT_TRUE(find(b.shown(1), "Unter welchem Namen speichern?"));
}

// ---- option sets ---------------------------------------------------------------------------

TEST(OptionsFile, SavedSetIsTheFixtureByteForByte) {
    Bench b;
    fillOptionSet(b.planes);
    // The name has the form loading leaves behind, padded and with its extension. Saving strips
    // both, so the file is OPTSET.OP4 and the name kept in memory is OPTSET.
    b.planes.OptionsFileName = "OPTSET  .op4";
    // Plane 3 is chosen so that the return to plane 1 after saving can be seen.
    b.planes.Limits.CurrentPlane = 3;
    b.script("{Enter}");
    int16_t mode = 14;
    SaveFile(b.tk, mode);
    EXPECT_EQ(b.file("OPTSET.OP4"), readHostFile(kFixtures / "OPTSET.OP4"));
    EXPECT_EQ(b.planes.Limits.CurrentPlane, 1);
    EXPECT_EQ(b.planes.OptionsFileName, "OPTSET");
}

TEST(OptionsFile, LoadedSetEmptiesThePlanesAndDatesThem) {
    Bench b;
    b.putFixture("OPTSET.OP4");
    // Pair counts are set in the records to show that loading a set clears them. Unlike loading a
    // data file, this brings no warning first: the first screen recorded is already the list.
    for (auto& d : b.planes.DataSets) d.PairCount = 5;
    b.planes.Presets.XYMode = 1;
    b.planes.UnsavedData = 1;
    b.planes.Limits.CurrentPlane = 2;
    b.script("{Enter}{Enter}");
    int16_t mode = 13;
    std::string name;
    ChooseAndLoadFile(b.tk, mode, name);

    // A second bench supplies the expected records from the same function that describes the
    // fixture; what loading changes on purpose is then adjusted plane by plane.
    Bench want;
    fillOptionSet(want.planes);
    const std::string today = todayAsText(b);
    for (int16_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        PlaneDataSet& w = want.planes.DataSets[std::size_t(p)];
        // These are the texts that were empty or blank when the set was saved; they come back as a
        // dash filled up to 12 characters.
        for (std::size_t k : {5, 6, 13, 14}) w.PlaneTexts[k] = "-           ";
        w.PlaneTexts[12] = today;
        w.XDecimals = 1;
        w.YDecimals = 2;
        w.XAxisMaximum = 290.0f;
        w.YAxisMaximum = 15.0f;
        w.PairCount = 0;
        const PlaneDataSet& got = b.planes.DataSets[std::size_t(p)];
        // The value arrays are taken over from the result and so are not checked: with a pair
        // count of 0 their contents no longer matter.
        w.XValues = got.XValues;
        w.YValues = got.YValues;
        expectSameData(got, w);
        expectSameOptions(b.planes.Options[std::size_t(p)], want.planes.Options[std::size_t(p)]);
    }
    want.planes.Presets.XYMode = 1;  // not part of the set
    expectSamePresets(b.planes.Presets, want.planes.Presets);
    EXPECT_EQ(b.planes.OptionsFileName, "OPTSET  .op4");
    EXPECT_EQ(b.planes.Limits.CurrentPlane, 1);
    EXPECT_EQ(b.planes.UnsavedData, 0);
    EXPECT_EQ(textOf(b.shown(0), 5, 5, 21), " Laden von Optionen  ");
    EXPECT_TRUE(find(b.shown(1), "Optionen wurden eingeladen."));
}

TEST(OptionsFile, ASetThatEndsEarlyRaises62AndKeepsEveryPlane) {
    const std::string whole = readHostFile(kFixtures / "OPTSET.OP4");
    // The cuts fall near the start, in the middle and six bytes before the end. The last is the
    // hardest, since nearly everything has been read by then and still nothing may have been
    // stored.
    for (std::size_t length : {std::size_t(40), whole.size() / 2, whole.size() - 6}) {
        SCOPED_TRACE(length);
        Bench b;
        b.put("KURZ.OP4", whole.substr(0, length));
        fillOptionSet(b.planes);
        b.planes.DataSets[2].PairCount = 3;
        b.planes.Limits.CurrentPlane = 2;
        // A copy of the whole record, taken after the planes are filled and before loading, so
        // that planes, options and presets can be compared with it field by field.
        const PlaneRecords before = b.planes;
        b.script("{Enter}");
        int16_t mode = 13;
        std::string name;
        EXPECT_EQ(errorOf([&] { ChooseAndLoadFile(b.tk, mode, name); }), 62);
        for (std::size_t p = 1; p <= 4; ++p) {
            expectSameData(b.planes.DataSets[p], before.DataSets[p]);
            expectSameOptions(b.planes.Options[p], before.Options[p]);
        }
        expectSamePresets(b.planes.Presets, before.Presets);
        // The name of the set is taken over only after a complete read, so it is still as the new
        // bench had it, and plane 2 is still current.
        EXPECT_EQ(b.planes.OptionsFileName, "");
        EXPECT_EQ(b.planes.Limits.CurrentPlane, 2);
    }
}

TEST(OptionsFile, TheTwoPlaneEditionKeepsItsSetInOp2WithTheXyRecording) {
    // Two planes and a highest pair index of 451 make this the smaller edition. The plane count
    // also decides the extension: the same dialog writes .OP2 here and .OP4 with four planes.
    Bench saving(false, 2, 451);
    fillOptionSet(saving.planes);  // planes 1 and 2 only
    saving.planes.Presets.OverlayMode = 2;
    saving.planes.Presets.DisplayMode = 1;
    saving.planes.Presets.XYMode = 1;
    saving.planes.OptionsFileName = "ZWEI";
    saving.script("{Enter}");
    int16_t mode = 14;
    SaveFile(saving.tk, mode);
    const auto saved = saving.file("ZWEI.OP2");
    ASSERT_TRUE(saved);
    // Overlay mode 2 and display mode 1 stand in the file as the number 21. The line ends on both
    // sides are part of the search, so that a 21 inside another number does not match; they are CR
    // LF here, while data files use CR alone.
    EXPECT_NE(saved->find("\r\n 21 \r\n"), std::string::npos);

    Bench loading(false, 2, 451);
    loading.put("ZWEI.OP2", *saved);
    loading.script("{Enter}{Enter}");
    mode = 13;
    std::string name;
    ChooseAndLoadFile(loading.tk, mode, name);
    EXPECT_EQ(loading.planes.Presets.OverlayMode, 2);
    EXPECT_EQ(loading.planes.Presets.DisplayMode, 1);
    // XYMode was 1 when the set was saved, yet it is 0 after loading into a new machine, although
    // the other two modes return as they were.
    EXPECT_EQ(loading.planes.Presets.XYMode, 0);
    for (std::size_t p = 1; p <= 2; ++p) expectSameOptions(loading.planes.Options[p], saving.planes.Options[p]);
}

// ---- pictures --------------------------------------------------------------------------------

using Planes = std::array<std::vector<uint8_t>, 4>;

// 28000 bytes are the visible part of a plane: 350 rows of 80 bytes, eight pixels a byte.
Planes egaPlanes(const Bench& b) {
    Planes out;
    for (std::size_t p = 0; p < 4; ++p)
        out[p].assign(b.pc.video.planes()[p].begin(), b.pc.video.planes()[p].begin() + 28000);
    return out;
}

// The page label's cells: row 1, columns 74..79 of the 8-line font.
bool inLabel(std::size_t i) { return i / 80 < 8 && i % 80 >= 73 && i % 80 <= 78; }

// Multiplying by 131 alone would repeat after 256 bytes, so the block number adds a shift: in
// plane 0 byte 0 is 5 and byte 256 is 12. The plane's own term makes byte 0 of plane 1 66, so
// exchanged planes show too.
uint8_t fillByte(std::size_t i, std::size_t plane) { return uint8_t((i * 131 + (i >> 8) * 7 + plane * 61 + 5) & 0xFF); }

// Page 1 of the store: a pattern in every plane, and its label.
void drawPageOne(Bench& b) {
    // The order matters: the store must hold its pages before page 1 can be brought up, the
    // pattern must be there before the label is printed over it, and the image must be saved
    // before the text screen comes back. The label's six characters start at column 74, the cells
    // that inLabel leaves out.
    StoreBothGraphPages(b.tk);
    LoadScreenImage(b.tk, 1, b.planes.RamDiskDrive, " ");
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t i = 0; i < 28000; ++i) b.pc.video.planes()[p][i] = fillByte(i, p);
    b.planes.Pages.ScratchText = " S.: 1";
    b.planes.Pages.PrintRow = 1;
    b.planes.Pages.PrintColumn = 74;
    ShowPageLabel(b.tk);
    int16_t store = 1;
    SaveScreenImage(b.tk, store, b.planes.RamDiskDrive, " ");
    RestoreTextScreen(b.tk);
}

// Reads a page of the store by making it the current one and loading it onto the screen. The
// planes must be copied before the text screen returns, and the page number is put back, so the
// caller sees no change.
Planes storedPage(Bench& b, int16_t page) {
    const int16_t keep = b.planes.Pages.CurrentGraphPage;
    b.planes.Pages.CurrentGraphPage = page;
    LoadScreenImage(b.tk, 1, b.planes.RamDiskDrive, " ");
    Planes out = egaPlanes(b);
    RestoreTextScreen(b.tk);
    b.planes.Pages.CurrentGraphPage = keep;
    return out;
}

TEST(Pictures, SavedPictureIsTheStoredPageWithoutItsLabelAndLoadsIntoTheCurrentPage) {
    // The RAM disk takes the page store, so the pictures written by the dialog stand apart from it
    // in the data folder.
    Bench b(true);
    drawPageOne(b);
    const Planes pageOne = storedPage(b, 1);
    const Planes pageTwo = storedPage(b, 2);
    // A marker in row 1, outside the area desktopCleared looks at. The dialog has to switch to
    // graphics to fetch the page, and the marker shows that the text screen came back afterwards.
    machine::FastPrint(b.tk.Low, 1, 1, "Menu", 0x70);

    b.planes.current().DataFileName = "BILDA";
    b.script("{Enter}");
    int16_t mode = 6;
    SaveFile(b.tk, mode);
    EXPECT_EQ(textOf(b.screen(), 1, 1, 4), "Menu");
    EXPECT_TRUE(desktopCleared(b.screen()));
    // Four files, one a plane: the pattern, and a label area of one colour.
    const char* extensions[] = {".PIE", ".GRN", ".RED", ".INT"};
    for (std::size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(extensions[p]);
        const auto f = b.file(std::string("BILDA") + extensions[p]);
        ASSERT_TRUE(f);
        // Seven bytes precede the image, the header BASIC puts before a memory block saved with
        // BSAVE; they are skipped, so that index i below is the byte's place in the plane.
        ASSERT_EQ(f->size(), 7u + 28000u);
        const std::string body = f->substr(7);
        // The label area must be blank but its colour is left open: byte 73 is its first, and the
        // other 47 of the 6 x 8 bytes must equal it.
        const uint8_t blank = uint8_t(body[73]);
        for (std::size_t i = 0; i < 28000; ++i) {
            if (inLabel(i)) {
                ASSERT_EQ(uint8_t(body[i]), blank) << i;
            } else {
                ASSERT_EQ(uint8_t(body[i]), fillByte(i, p)) << i;
            }
        }
    }
    // The stored page keeps its label.
    EXPECT_EQ(storedPage(b, 1), pageOne);

    // Loaded into page 2: the picture, with page 2's label.
    b.planes.Pages.CurrentGraphPage = 2;
    // The name is changed first, so that BILDA found in the plane afterwards must come from the
    // choice in the list.
    b.planes.current().DataFileName = "DATEI   ";
    b.script("{Enter}{Enter}");
    mode = 5;
    std::string name;
    ChooseAndLoadFile(b.tk, mode, name);
    EXPECT_EQ(b.planes.current().DataFileName, "BILDA   ");
    EXPECT_EQ(textOf(b.shown(0), 5, 5, 21), " Laden von Graphiken ");
    EXPECT_TRUE(desktopCleared(b.screen()));
    // Pattern and label must come from different sources: bytes in the label area are those page 2
    // had before, the rest is the picture drawn on page 1.
    const Planes loaded = storedPage(b, 2);
    for (std::size_t p = 0; p < 4; ++p)
        for (std::size_t i = 0; i < 28000; ++i)
            ASSERT_EQ(loaded[p][i], inLabel(i) ? pageTwo[p][i] : fillByte(i, p)) << p << " " << i;
}

TEST(Pictures, TooLittleRoomOnTheDriveIsReportedAndNothingWritten) {
    Bench b;
    b.planes.RamDiskDrive = "C";  // the page store beside the user's files
    // A picture takes four files of 28007 bytes, 112028 in all, so 1000 free bytes are far too
    // few.
    const fs::path d = b.addDrive(1000);
    drawPageOne(b);
    // The drive is switched after the pages are drawn, so the store remains on C: and D: is used
    // for the saving alone.
    b.planes.CurrentDrive = "D";
    b.script("{Enter}{Enter}");
    int16_t mode = 6;
    SaveFile(b.tk, mode);
    // The pictures already stored (the store's pages) are listed.
    expectText(b.shown(0), 3, 10, "Verzeichnis der bisher gespeicherten Graphiken:");
    EXPECT_TRUE(find(b.shown(0), "BILD1   .PIE"));
    const Screen& s = b.shown(1);
    const auto at = find(s, cp("Nicht genügend Platz auf der DISKETTE"_cp));
    ASSERT_TRUE(at);
    expectText(s, at->first + 1, at->second, cp("Bitte eine Taste drücken"_cp));
    EXPECT_EQ(attributeOf(s, at->first, at->second), 0x47);
    // The room must be checked before the first file is opened; otherwise an empty or cut-off file
    // would remain on the drive.
    EXPECT_TRUE(fs::is_empty(d));
}

}  // namespace
}  // namespace toolkit
