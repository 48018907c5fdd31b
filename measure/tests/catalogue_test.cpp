// The measurement set-up from the channel catalogue: what a record gives
// the plane (range, unit, decimals, baud rate), the quantity and channel
// lists with the keys a user types, the presets overview and the plane
// choice.
#include "measure/catalogue.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "measure/tests/session.hpp"

namespace measure {
namespace {

using namespace measure::support;

// Drives ChooseQuantityAndRange, ShowPresetsOverview and SelectPlane against a state whose channel
// records are set by hand. The record helper varies quantity, range, unit, name and baud index and
// keeps device type, port, channel and calibration fixed, so expectations can name those values.
// Keys are queued in the session before the call, because the lists read them while they run.
// Bench::choose hands back the mode the call left behind: 0 when a choice was applied, 9 when it
// was not. Results are then read from the current plane's options and data and from screen copies
// taken by the dump keys.
ChannelRecord record(int16_t quantity, int16_t range, int16_t unit, std::string name, int16_t baud = 0) {
    ChannelRecord r;
    r.QuantityIndex = quantity;
    r.DeviceType = 10;
    r.ConverterName = "Simulation";
    r.Port = 1;
    r.BaudIndex = baud;
    r.RangeIndex = range;
    r.UnitColumn = unit;
    r.Channel = 2;
    r.ChannelName = cp(name);
    r.CalibrationFactor = 1.5f;
    r.CalibrationOffset = -0.5f;
    return r;
}

struct Bench : StateBench {
    int16_t choose(int16_t mode) {
        // The call takes the mode by reference and overwrites it with the result, hence the local
        // copy. Mode 1 applies a record silently, mode 2 opens the lists. EXPECT_TRUE does not
        // stop the test, so a call still waiting for a key is reported here and a value is
        // returned all the same.
        int16_t m = mode;
        EXPECT_TRUE(session.runUntilIdle([&] { ChooseQuantityAndRange(st, m); }));
        return m;
    }
};

TEST(Catalogue, RangeTextsGiveTheirMaximum) {
    const CatalogueTables t = BuildCatalogueTables();
    // Indices 5 and 15 both give 14, so the maximum alone does not identify a range; the sign is
    // tested separately below.
    const std::pair<int, float> cases[] = {{0, 0.0f},   {1, 1.0f},   {5, 14.0f},    {10, 500.0f},
                                           {11, 1.0f},  {15, 14.0f}, {21, 1000.0f}, {23, 5000.0f}};
    for (auto [index, maximum] : cases) EXPECT_FLOAT_EQ(RangeMaximumOf(t.RangeTable[std::size_t(index)]), maximum) << index;
    for (const std::string& r : t.RangeTable) {
        // Entry 24 is an empty slot. The others must be eight places wide because the channel list
        // sets them in a column: in "StromA │  ±    10 mA" the range takes exactly eight.
        if (!r.empty()) {
            EXPECT_EQ(r.size(), 8u);
        }
    }
    EXPECT_TRUE(t.RangeTable[24].empty());
    EXPECT_EQ(t.UnitTable[2][3], cp("µA"));
    EXPECT_EQ(t.QuantityTable[9].Name, cp("Lichtstärke "));
}

TEST(Catalogue, TheSilentSetUpAppliesTheFirstRecordInUse) {
    Bench b;
    b.st.Channels[2] = record(15, 4, 1, "nie");  // no quantity of the table
    b.st.Channels[4] = record(3, 14, 1, "Fühler");
    b.st.Channels[6] = record(1, 4, 2, "zweiter");
    // Also usable, but the silent mode stops at the first usable record in table order, which is
    // record 4.
    ASSERT_EQ(b.choose(1), 0);
    const toolkit::PlaneOptions& o = b.st.options();
    const toolkit::PlaneDataSet& d = b.st.data();
    EXPECT_EQ(b.st.CurrentChannelRecord, 4);
    EXPECT_EQ(o.QuantityIndex, 3);
    EXPECT_EQ(o.QuantitySymbol, " T");
    EXPECT_EQ(o.FileExtension, "tem");
    EXPECT_EQ(o.UnitText, cp("°C"));
    EXPECT_EQ(d.PlaneTexts[3], "Temperatur  ");
    EXPECT_EQ(d.PlaneTexts[4], cp("°C          "));
    EXPECT_EQ(d.PlaneTexts[10], "   10       ");
    EXPECT_FLOAT_EQ(o.RangeMaximum, 10.0f);
    EXPECT_FLOAT_EQ(o.RangeMinimum, -10.0f);
    EXPECT_EQ(o.ConverterName, "Simulation");
    EXPECT_EQ(o.ChannelName, cp("Fühler"));
    EXPECT_EQ(o.Channel, 2);
    EXPECT_EQ(o.DeviceType, 10);
    EXPECT_EQ(o.Port, 1);
    EXPECT_FLOAT_EQ(o.CalibrationFactor, 1.5f);
    EXPECT_FLOAT_EQ(o.CalibrationOffset, -0.5f);
    // Counts among the records of the same quantity, not in the table: record 4 is the first one
    // with quantity 3, so it gets 1 here while CurrentChannelRecord is 4.
    EXPECT_EQ(o.ChannelRecordIndex, 1);
    EXPECT_EQ(d.YDecimals, 2);
}

TEST(Catalogue, TheRangeDecidesTheDecimalsAndTheSign) {
    struct Case {
        int16_t quantity, range;
        float maximum, minimum;
        int16_t decimals;
    };
    // Decimals shrink as the range grows: 5 gives 3, 10 and 100 give 2, 500 and 1000 give 1, 2000
    // gives 0. The quantity can override this: range 22 gives 0 decimals for quantity 1 but 3 for
    // quantity 7.
    const Case cases[] = {
        {1, 14, 10, -10, 2}, {1, 3, 5, 0, 3},       {1, 10, 500, 0, 1}, {1, 22, 2000, -2000, 0},
        {1, 8, 100, 0, 2},   {1, 21, 1000, -1000, 1}, {1, 0, 0, 0, 3},   {7, 22, 2000, -2000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.range) + " quantity " + std::to_string(c.quantity));
        Bench b;
        b.st.Channels[1] = record(c.quantity, c.range, 1, "K");
        ASSERT_EQ(b.choose(1), 0);
        EXPECT_FLOAT_EQ(b.st.options().RangeMaximum, c.maximum);
        EXPECT_FLOAT_EQ(b.st.options().RangeMinimum, c.minimum);
        // Minus zero compares equal to zero, so the float comparison above would let it pass; only
        // the sign bit shows that a range without a negative side was not simply negated.
        if (c.minimum == 0) {
            EXPECT_FALSE(std::signbit(b.st.options().RangeMinimum));
        }
        EXPECT_EQ(b.st.data().YDecimals, c.decimals);
    }
}

TEST(Catalogue, TheBaudIndexGivesTheBaudRate) {
    const std::pair<int16_t, int16_t> cases[] = {{0, 0}, {1, 300}, {3, 1200}, {6, 9600}};
    for (auto [index, rate] : cases) {
        Bench b;
        b.st.Channels[1] = record(2, 4, 1, "K", index);
        ASSERT_EQ(b.choose(1), 0);
        EXPECT_EQ(b.st.options().BaudRate, rate) << index;
    }
}

TEST(Catalogue, WithoutARecordInUseThePlaneKeepsWhatItHad) {
    Bench b;
    b.st.Channels[1] = record(0, 4, 1, "aus");
    b.st.Channels[2] = record(2, 30, 1, "kaputt");  // range outside the table
    // Neither record counts as in use: the first has quantity 0, the second a range index past the
    // table. The values below are those the bench started with, and record number 0 means that
    // none was applied.
    EXPECT_EQ(b.choose(1), 9);
    EXPECT_EQ(b.st.options().QuantityIndex, 4);
    EXPECT_EQ(b.st.data().PlaneTexts[3], "Spannung    ");
    EXPECT_EQ(b.st.CurrentChannelRecord, 0);
}

// A catalogue with a quantity of two records, one of one record, a
// record outside the table, and the time.
void twoCurrentRecords(MeasureState& st) {
    st.Channels[1] = record(1, 4, 2, "Spannung1");
    st.Channels[3] = record(2, 14, 2, "StromA");
    st.Channels[5] = record(15, 4, 1, "Reserve");
    // The second record of quantity 2 sits at table place 7, so its place in the table and its
    // rank within the quantity cannot be confused.
    st.Channels[7] = record(2, 22, 3, "StromB");
    st.Channels[8] = record(14, 0, 1, "Uhr");
}

TEST(Catalogue, AQuantityWithTwoRecordsIsListedOnceAndLeadsToBoth) {
    Bench b;
    twoCurrentRecords(b.st);
    // The first Down moves from Spannung to Strom, whose two records open the channel list; the
    // second moves from StromA to StromB, which is record 7.
    b.session.keys("{dump quantities}{Down}{Enter}{dump channels}{Down}{Enter}");
    ASSERT_EQ(b.choose(2), 0);
    const Cells& q = b.session.dump("quantities");
    EXPECT_TRUE(q.shows(" Wahl der Meßgröße "));
    EXPECT_LT(q.rowOf("Spannung    "), q.rowOf("Strom       "));
    EXPECT_LT(q.rowOf("Strom       "), q.rowOf("   Zeit     "));
    EXPECT_LT(q.rowOf("   Zeit     "), q.rowOf("-  Zurück  -"));
    EXPECT_FALSE(q.shows("Reserve"));
    int strom = 0;
    // Rows are numbered from 1 to 25. Each matching row adds one, so a line per record instead of
    // per quantity would give 2.
    for (int r = 1; r <= 25; ++r) strom += q.row(r).find("Strom") != std::string::npos;
    EXPECT_EQ(strom, 1);
    const Cells& c = b.session.dump("channels");
    EXPECT_TRUE(c.shows(" Wahl des Kanals/Bereiches "));
    EXPECT_TRUE(c.shows("StromA │  ±    10 mA"));
    EXPECT_TRUE(c.shows("StromB │  ±  2000 µA"));
    EXPECT_EQ(b.st.CurrentChannelRecord, 7);
    EXPECT_EQ(b.st.options().UnitText, cp("µA"));
    EXPECT_EQ(b.st.options().ChannelRecordIndex, 2);
    EXPECT_EQ(b.st.options().QuantitySymbol, " I");
}

TEST(Catalogue, TheListsOpenOnThePlanesQuantityAndRecord) {
    Bench b;
    twoCurrentRecords(b.st);
    b.st.options().QuantityIndex = 2;
    b.st.options().ChannelRecordIndex = 2;
    // No arrow keys: both lists must already stand on the plane's own entries. Had they opened on
    // their first lines, the two Enters would not lead to record 7.
    b.session.keys("{Enter}{Enter}");
    ASSERT_EQ(b.choose(2), 0);
    EXPECT_EQ(b.st.CurrentChannelRecord, 7);
}

TEST(Catalogue, AQuantityWithOneRecordTakesItWithoutAChannelList) {
    Bench b;
    twoCurrentRecords(b.st);
    // One Enter has to be enough. If a channel list opened as well, it would still be waiting for
    // a key and choose would report it.
    b.session.keys("{Home}{Enter}{dump after}");
    ASSERT_EQ(b.choose(2), 0);
    EXPECT_EQ(b.st.CurrentChannelRecord, 1);
    EXPECT_EQ(b.st.options().UnitText, "mV");
    EXPECT_FALSE(b.session.screen().shows("Wahl des Kanals"));
}

TEST(Catalogue, EscInTheChannelListKeepsTheNewQuantityButTheOldRecord) {
    Bench b;
    twoCurrentRecords(b.st);
    b.session.keys("{Home}{Enter}");
    ASSERT_EQ(b.choose(2), 0);  // record 1: Spannung, mV
    b.session.keys("{Home}{Down}{Enter}{Esc}");
    // The quantity is written as soon as its list is answered, before the channel list opens. The
    // 9 after Esc therefore does not mean an unchanged plane: name, symbol and file extension are
    // those of Strom, while unit, range and record still belong to record 1.
    EXPECT_EQ(b.choose(2), 9);
    const toolkit::PlaneOptions& o = b.st.options();
    EXPECT_EQ(o.QuantityIndex, 2);
    EXPECT_EQ(o.QuantitySymbol, " I");
    EXPECT_EQ(o.FileExtension, "str");
    EXPECT_EQ(b.st.data().PlaneTexts[3], "Strom       ");
    EXPECT_EQ(o.UnitText, "mV");
    EXPECT_EQ(b.st.data().PlaneTexts[4], "mV          ");
    EXPECT_FLOAT_EQ(o.RangeMaximum, 10.0f);
    EXPECT_EQ(b.st.CurrentChannelRecord, 1);
}

TEST(Catalogue, TheTimeAppliesNoRecord) {
    Bench b;
    twoCurrentRecords(b.st);
    b.session.keys("{Home}{Down}{Down}{Enter}");
    // The result is 0 although record 8 carries quantity 14: for the time only the quantity's own
    // values are set, and record number and unit stay as they were.
    ASSERT_EQ(b.choose(2), 0);
    EXPECT_EQ(b.st.options().QuantityIndex, 14);
    EXPECT_EQ(b.st.options().QuantitySymbol, " s");
    EXPECT_EQ(b.st.options().FileExtension, "res");
    EXPECT_EQ(b.st.data().PlaneTexts[3], "   Zeit     ");
    EXPECT_EQ(b.st.CurrentChannelRecord, 0);
    EXPECT_EQ(b.st.options().UnitText, "mV");
}

TEST(Catalogue, ZurueckAndEscLeaveTheQuantityAlone) {
    // End lands on the "Zurück" line, so Enter there must have the same effect as Esc.
    for (const char* keys : {"{End}{Enter}", "{Esc}"}) {
        Bench b;
        twoCurrentRecords(b.st);
        b.session.keys(keys);
        EXPECT_EQ(b.choose(2), 9) << keys;
        EXPECT_EQ(b.st.options().QuantityIndex, 4);
        EXPECT_EQ(b.st.data().PlaneTexts[3], "Spannung    ");
    }
}

TEST(Catalogue, ALongChannelListStaysAboveTheHelpLineAndScrolls) {
    // 19 records of one quantity: 20 lines with "Zurück".
    auto nineteen = [](MeasureState& st) {
        for (int r = 1; r <= 19; ++r) st.Channels[r] = record(1, 4, 1, "K" + std::to_string(r));
    };
    {
        Bench b;
        nineteen(b.st);
        b.session.keys("{Enter}{dump list}{Esc}");
        EXPECT_EQ(b.choose(2), 9);
        const Cells& c = b.session.dump("list");
        ASSERT_TRUE(c.shows(" Wahl des Kanals/Bereiches "));
        // The bottom frame (columns 43..72) on row 24 at the latest; the help line left alone.
        int bottom = 0;
        // No break, so the lowest matching row wins. Row 25 belongs to the help line, which makes
        // 24 the last row the frame may use.
        for (int r = 1; r <= 25; ++r)
            if (c.text(r, 43, 2) == "╚═") bottom = r;
        EXPECT_GT(bottom, 0) << c.all();
        EXPECT_LE(bottom, 24) << c.all();
        EXPECT_EQ(c.text(bottom - 1, 45, 11), "Bestätigen:");
        // The bar is part of the search text because "K1" alone would also match K10 to K19.
        EXPECT_TRUE(c.shows("K1 │"));
        EXPECT_FALSE(c.shows("K19 │"));
    }
    // Every record can be reached: down to each one, and the last with End.
    const std::pair<std::string, int16_t> cases[] = {
        {"", 1}, {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 13},
        {"{End}{Up}", 19}, {"{PgDn}{PgDn}{PgDn}{Up}", 19}};
    for (const auto& [keys, wanted] : cases) {
        SCOPED_TRACE(keys);
        Bench b;
        nineteen(b.st);
        // The first Enter takes the only quantity, Home sets a known start. Twelve Downs then
        // reach record 13; End, or paging past the end, stops on "Zurück", and one Up from there
        // is record 19. The dump before the last Enter proves the chosen line was scrolled into
        // view.
        b.session.keys("{Enter}{Home}" + keys + "{dump list}{Enter}");
        ASSERT_EQ(b.choose(2), 0);
        EXPECT_EQ(b.st.CurrentChannelRecord, wanted);
        EXPECT_TRUE(b.session.dump("list").shows("K" + std::to_string(wanted) + " │"));
    }
}

TEST(Catalogue, AnEmptyCatalogueOffersKeineDa) {
    Bench b;
    b.session.keys("{dump list}{Enter}");
    // Enter on "keine da" is not a choice and ends like Esc, with 9.
    EXPECT_EQ(b.choose(2), 9);
    EXPECT_TRUE(b.session.dump("list").shows("keine da"));
    EXPECT_FALSE(b.session.dump("list").shows("Zurück"));
}

TEST(Catalogue, ThePresetsOverviewShowsEveryPlane) {
    Bench b;
    b.st.Tk.Colours.CurrentMenuSlot = 2;
    b.st.uiColour(2) = 3;
    b.st.Channels[1] = record(1, 14, 1, "Eingang");
    int16_t mode = 1;
    // Silent mode needs no keys, so the call can run directly; it fills the current plane, which
    // is plane 1 and appears in the first block.
    ChooseQuantityAndRange(b.st, mode);
    b.st.options(2).Port = 768;
    b.st.options(3).Port = 5;
    ShowPresetsOverview(b.st);
    const Cells c = b.session.screen();
    EXPECT_EQ(c.text(2, 35, 2), "╔═");
    EXPECT_EQ(c.text(3, 41, 21), "   Voreinstellungen  ");
    EXPECT_EQ(c.text(4, 35, 45), "╠═══════════════════════════════════════════╣");
    EXPECT_EQ(c.text(5, 37, 8), "M-Ebene:");
    EXPECT_EQ(c.text(5, 47, 1), "1");
    EXPECT_EQ(c.text(5, 50, 8), "Größe  :");
    EXPECT_EQ(c.text(5, 58, 13), " Spannung    ");
    EXPECT_EQ(c.text(6, 46, 13), "    10       ");
    EXPECT_EQ(c.text(7, 46, 11), " Simulation");
    EXPECT_EQ(c.text(8, 46, 7), " COM 1 ");
    EXPECT_EQ(c.text(8, 53, 9), " W-Kanal:");
    EXPECT_EQ(c.text(8, 62, 13), "  2 │ Eingang");
    // A plane's block takes five rows with its separator, so the port of plane 1 in row 8 is
    // repeated in rows 13 and 18. Port 1 is shown as COM 1, 768 as SPEZI and 5 as the bare number.
    EXPECT_EQ(c.text(13, 46, 7), " SPEZI ");  // plane 2
    EXPECT_EQ(c.text(18, 46, 5), "  5  ");    // plane 3
    EXPECT_EQ(c.text(20, 47, 1), "4");
    EXPECT_EQ(c.text(19, 35, 1), "╠");
    EXPECT_EQ(c.attr(5, 37), 3);
    // Values use the label colour with foreground and background swapped, 0x03 against 0x30.
    // Column 77 lies past the end of "Eingang", so the whole value field is coloured, not just its
    // text.
    EXPECT_EQ(c.attr(5, 60), 0x30);
    EXPECT_EQ(c.attr(8, 77), 0x30);
    EXPECT_EQ(c.attr(8, 53), 3);
}

TEST(Catalogue, SelectPlaneMakesTheChosenPlaneCurrent) {
    // The bench starts on plane 1. Esc does not keep that plane but ends on plane 4.
    const std::pair<const char*, int16_t> cases[] = {{"{Down}{Down}{Enter}", 3}, {"{Enter}", 1}, {"{Esc}", 4}};
    for (auto [keys, plane] : cases) {
        Bench b;
        b.session.keys(std::string("{dump list}") + keys);
        ASSERT_TRUE(b.session.runUntilIdle([&] { SelectPlane(b.st); }));
        EXPECT_EQ(b.st.plane(), plane) << keys;
        EXPECT_TRUE(b.session.dump("list").shows(" Messebenenwahl "));
        EXPECT_TRUE(b.session.dump("list").shows(" Meßebene 4 "));
    }
}

}  // namespace
}  // namespace measure
