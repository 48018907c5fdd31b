// The settings file: a byte-exact round trip of a file written by hand,
// files that end early, values outside their tables, a comma in a name,
// the Hercules notice, and the file's place.
#include "measure/settings_file.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "measure/catalogue.hpp"
#include "measure/tests/session.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/machine/dos_routines.hpp"

namespace measure {
namespace {

using namespace measure::support;

// The file's lines without their CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search resumes two bytes past each CR LF. Text after the last CR LF is dropped, so
    // "a\r\nb" gives just "a", and empty input gives no lines.
    for (std::size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(bytes.substr(start, p - start));
    return lines;
}

// Undoes linesOf for text that ends in CR LF. An empty list gives an empty string, which the test
// of early ends uses for a file of zero bytes.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The fixture with line n (1-based) replaced.
std::string withLine(int n, const std::string& text) {
    auto lines = linesOf(fixture("zavdat.dat"));
    // There is no range check: n must lie in 1..274, the lines of the fixture.
    lines[std::size_t(n - 1)] = text;
    return joined(lines);
}

// Loads the given bytes in a fresh session. The file is put in place before newState, because the
// program looks for its settings file when the state is built, and the defaults go in before the
// load, so that an item not taken from the file still has a known value. The state belongs to the
// session, so references from st() end with this object.
struct Loaded {
    Session session;
    bool whole = false;
    explicit Loaded(const std::string& bytes, SessionConfig cfg = {}) : session(cfg) {
        session.putFile("zavdat.dat", bytes);
        MeasureState& st = session.newState();
        FillDefaults(st);
        whole = LoadSettingsFile(st);
    }
    MeasureState& st() { return session.state(); }
};

TEST(SettingsFile, HandWrittenFileReadsAndWritesBackByteForByte) {
    const std::string original = fixture("zavdat.dat");
    ASSERT_EQ(linesOf(original).size(), 274u);
    Loaded l(original);
    ASSERT_TRUE(l.whole);
    MeasureState& st = l.st();

    EXPECT_EQ(st.device().AdapterType, 1);
    EXPECT_EQ(st.device().RamDiskDriveNumber, 4);
    EXPECT_EQ(st.device().PrinterType, 2);
    EXPECT_EQ(st.device().BeepEnabled, 1);
    const int16_t slots[8] = {0, 2, 6, 3, 5, 1, 4, 4};
    for (int s = 1; s <= 7; ++s) EXPECT_EQ(st.uiColour(s), slots[s]) << "slot " << s;
    EXPECT_EQ(st.Planes.Styles[3].EgaForeground, 10);
    EXPECT_EQ(st.Planes.Styles[3].PointMarkerShape, 4);
    EXPECT_EQ(st.Planes.Styles[3].EgaBackground, 3);
    EXPECT_EQ(st.Planes.Styles[4].EgaBackground, 4);

    const ChannelRecord& r2 = st.Channels[2];
    EXPECT_EQ(r2.QuantityIndex, 2);
    EXPECT_EQ(r2.DeviceType, 16);
    EXPECT_EQ(r2.BaudIndex, 6);
    EXPECT_FLOAT_EQ(r2.CalibrationFactor, 0.014f);
    EXPECT_FLOAT_EQ(r2.CalibrationOffset, -0.25f);
    EXPECT_EQ(st.Channels[3].ConverterName, "pH-Meter Typ 3");
    EXPECT_FLOAT_EQ(st.Channels[3].CalibrationFactor, 1.5e-5f);
    EXPECT_FLOAT_EQ(st.Channels[3].CalibrationOffset, -12.75f);
    EXPECT_EQ(st.Channels[4].Port, 768);
    EXPECT_EQ(st.Channels[22].QuantityIndex, 0);

    // Saving overwrites the file just loaded, so the comparison covers number formats, blanks and
    // line ends as well as the values.
    SaveSettingsFile(st);
    EXPECT_EQ(l.session.file("zavdat.dat"), original);
}

TEST(SettingsFile, AFileThatEndsEarlyKeepsTheDefaultsOfWhatIsMissing) {
    struct Case {
        int lines;              // lines left in the file
        int16_t slot7;          // UiColour(7)
        int16_t plane3Marker;   // PointMarkerShape(3)
        int16_t record1Channel;
        std::string record1Name;
    };
    const Case cases[] = {
        {0, 4, 0, 0, ""},        // nothing at all: the slots keep the scheme's defaults
        {10, 4, 0, 0, ""},       // in the colour slots
        {20, 4, 0, 0, ""},       // plane 2's style read, plane 3's not
        {25, 4, 4, 0, ""},       // in plane 4's style
        {40, 4, 4, 1, ""},       // record 1 up to its channel
        {273, 4, 4, 1, "Kanal 1"},
    };
    const auto lines = linesOf(fixture("zavdat.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Loaded l(joined({lines.begin(), lines.begin() + c.lines}));
        // Even 273 of 274 lines do not count as a whole file.
        EXPECT_FALSE(l.whole);
        MeasureState& st = l.st();
        EXPECT_EQ(st.uiColour(7), c.slot7);
        EXPECT_EQ(st.Planes.Styles[3].PointMarkerShape, c.plane3Marker);
        EXPECT_EQ(st.Channels[1].Channel, c.record1Channel);
        EXPECT_EQ(st.Channels[1].ChannelName, c.record1Name);
        EXPECT_EQ(st.Channels[5].QuantityIndex, c.lines == 273 ? 7 : 0);
        EXPECT_FLOAT_EQ(st.Channels[22].CalibrationOffset, 0.0f);
    }
}

// Unlike a value that is merely outside its table, a number that does not fit ends the load: slot
// 1 keeps its default 2, and record 1, which comes later in the file, stays empty.
TEST(SettingsFile, ANumberTooLargeForItsFieldStopsTheReading) {
    Loaded l(withLine(8, " 99999 "));  // colour slot 1
    EXPECT_FALSE(l.whole);
    EXPECT_EQ(l.st().uiColour(1), 2);
    EXPECT_EQ(l.st().Channels[1].QuantityIndex, 0);
}

TEST(SettingsFile, ValuesOutsideTheirTablesAreNotUsed) {
    struct Case {
        int line;
        std::string text;
        std::function<bool(MeasureState&)> check;
        const char* what;
    };
    const Case cases[] = {
        {1, " 7 ", [](MeasureState& st) { return st.device().AdapterType == 0; }, "adapter keeps the detected one"},
        {3, " 27 ", [](MeasureState& st) { return st.device().RamDiskDriveNumber == 0; }, "RAM-disk number"},
        {9, " 16 ", [](MeasureState& st) { return st.uiColour(2) == 6; }, "colour slot 2"},
        {8, "-1 ", [](MeasureState& st) { return st.uiColour(1) == 2; }, "colour slot 1"},
        {16, " 5 ", [](MeasureState& st) { return st.Planes.Styles[1].PointMarkerShape == 2; }, "marker of plane 1"},
        {21, " 20 ", [](MeasureState& st) { return st.Planes.Styles[3].EgaForeground == 0; }, "foreground of plane 3"},
        {23, " 99 ", [](MeasureState& st) { return st.Planes.Styles[3].EgaBackground == 0; }, "background of plane 3"},
        {38, " 24 ", [](MeasureState& st) { return !RecordInUse(st.Channels[1]); }, "range index"},
        {39, " 6 ", [](MeasureState& st) { return !RecordInUse(st.Channels[1]); }, "unit column"},
        {37, " 7 ", [](MeasureState& st) { return !RecordInUse(st.Channels[1]); }, "baud index"},
        {33, " 15 ", [](MeasureState& st) { return !RecordInUse(st.Channels[1]); }, "quantity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l(withLine(c.line, c.text));
        EXPECT_TRUE(l.whole);
        EXPECT_TRUE(c.check(l.st()));
        // Record 2 follows all the changed lines, so this shows that reading went on in step after
        // the bad value.
        EXPECT_TRUE(RecordInUse(l.st().Channels[2]));
    }
}

TEST(SettingsFile, ACommaInAConverterNameShiftsEveryLaterItem) {
    Loaded l(withLine(35, "Simu,lation"));
    MeasureState& st = l.st();
    EXPECT_TRUE(l.whole);  // one item is left over at the end
    EXPECT_EQ(st.Channels[1].ConverterName, "Simu");
    EXPECT_EQ(st.Channels[1].Port, 0);         // "lation"
    EXPECT_EQ(st.Channels[1].BaudIndex, 0);    // the port's line
    EXPECT_EQ(st.Channels[1].RangeIndex, 0);   // the baud index's line
    EXPECT_EQ(st.Channels[1].UnitColumn, 14);  // the range index's line
    // This is the channel's line, " 1 ": a text item loses its leading blank but keeps the
    // trailing one.
    EXPECT_EQ(st.Channels[1].ChannelName, "1 ");
}

TEST(SettingsFile, AHerculesCardTheFileDoesNotNameIsShownOnceAndUsed) {
    Session s(SessionConfig{.adapter = platform::AdapterKind::Hercules});
    s.putFile("zavdat.dat", withLine(1, " 3 "));
    MeasureState& st = s.newState();
    FillDefaults(st);
    // The keys must be set before the load, which waits for a key at the notice. The screen is
    // kept before Enter answers it.
    s.keys("{dump notice}{Enter}");
    bool whole = false;
    // A second notice would find the script used up and make runUntilIdle return false, so true
    // also proves that one key was enough.
    ASSERT_TRUE(s.runUntilIdle([&] { whole = LoadSettingsFile(st); }));
    EXPECT_TRUE(whole);
    const Cells& notice = s.dump("notice");
    // The count is in screen cells, not in bytes of UTF-8, so a frame character counts as one.
    EXPECT_EQ(notice.text(5, 10, 4), " ╠══");
    EXPECT_EQ(notice.text(9, 10, 30), " ║  Hercules-Karte umgestellt!");
    EXPECT_EQ(notice.text(12, 10, 64), " ║  und speichern Sie nach der Änderung die Daten!  - Taste!   ║");
    EXPECT_EQ(st.device().AdapterType, 2);
    EXPECT_EQ(st.device().MonochromeFlag, 1);
    SaveSettingsFile(st);
    EXPECT_EQ(linesOf(s.file("zavdat.dat"))[0], " 2 ");
}

TEST(SettingsFile, EachPlaneHasItsOwnBackgroundInTheFile) {
    Loaded l(fixture("zavdat.dat"));
    MeasureState& st = l.st();
    // Four different values, so that a background shared between planes or written in the wrong
    // order would show up in the lines below.
    for (int p = 1; p <= 4; ++p) st.Planes.Styles[std::size_t(p)].EgaBackground = int16_t(p);
    SaveSettingsFile(st);
    const auto lines = linesOf(l.session.file("zavdat.dat"));
    EXPECT_EQ(lines[16], " 1 ");
    EXPECT_EQ(lines[19], " 2 ");
    EXPECT_EQ(lines[22], " 3 ");
    EXPECT_EQ(lines[25], " 4 ");
}

TEST(SettingsFile, StaysInTheFolderWhereTheProgramFoundIt) {
    Session s;
    fs::create_directories(s.dataFolder() / "MESS");
    s.putFile("zavdat.dat", fixture("zavdat.dat"));
    MeasureState& st = s.newState();  // found at the start, in C:\.
    FillDefaults(st);
    toolkit::machine::ChangeDirectory(st.Tk.Low, "\\MESS");
    // Without this check the test could pass with the directory unchanged, and would then prove
    // nothing about where the file is saved.
    ASSERT_EQ(toolkit::machine::GetCurrentDirectory(st.Tk.Low, "C"), "\\MESS");
    ASSERT_TRUE(LoadSettingsFile(st));
    st.Channels[1].CalibrationFactor = 2.0f;
    SaveSettingsFile(st);
    EXPECT_FALSE(fs::exists(s.dataFolder() / "MESS" / "zavdat.dat"));
    EXPECT_EQ(linesOf(s.file("zavdat.dat"))[41], " 2 ");
}

TEST(SettingsFile, AWriteToADriveThatIsNotReadyRaisesTheRunTimeError) {
    // The extra drive gives D: a folder of its own, so the failure comes from the not-ready
    // setting and not from an unknown drive.
    Session s(SessionConfig{.notReady = {'D'}, .extraDrives = 1});
    MeasureState& st = s.newState();
    FillDefaults(st);
    // Set after newState, which builds a new context and with it the path.
    st.Context.SettingsFilePath = "D:\\zavdat.dat";
    try {
        SaveSettingsFile(st);
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError& e) {
        // In BASIC, error 71 is "Disk not ready". An exception of another type would pass this
        // handler and fail the test.
        EXPECT_EQ(e.number(), 71);
    }
}

}  // namespace
}  // namespace measure
