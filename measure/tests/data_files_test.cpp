// "Daten Laden" and "Daten Speichern" for all planes and the option set,
// through the program's menus, compared byte for byte with files written
// by hand; a data file that ends early; the warning about different pair
// counts.
#include <gtest/gtest.h>

#include "measure/main_program.hpp"
#include "measure/tests/session.hpp"

namespace measure {
namespace {

using namespace measure::support;

const std::string W = "{wait 9}";

std::string repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
}

// "Datei" opened from "Messen" and its item clicked.
std::string datei(int item) { return "{Right}" + W + "{click " + std::to_string(item + 2) + ",17}" + W; }

// "Daten Laden": file `line` of the list for each plane, then the box.
std::string loadAll(const std::vector<int>& lines) {
    std::string keys = datei(1);
    for (int line : lines) keys += "{Home}" + repeat("{Down}", line - 1) + "{Enter}" + W + "{Enter}" + W;
    return keys;
}

struct Files {
    Session session;
    Files() {
        session.putFile("zavdat.dat", fixture("zavdat.dat"));
        for (const char* f : {"P1.spa", "P2.spa", "P3.spa", "P4.spa"}) session.putFile(f, fixture(f));
    }
};

TEST(DataFiles, AllPlanesLoadedAndSavedAgainGiveTheSameBytes) {
    Files f;
    std::string keys = loadAll({1, 2, 3, 4}) + "{dump warning}{Enter}" + W;
    keys += "{click 4,17}" + W;  // "Daten Speichern", Datei is open again
    for (int p = 1; p <= 4; ++p) keys += "{Alt+C}Q" + std::to_string(p) + "{Enter}" + W;
    keys += "{dump saved}";
    f.session.start(keys);
    MeasureState& st = f.session.state();
    const int16_t counts[] = {0, 5, 3, 4, 1};
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st.data(p).PairCount, counts[p]);
        EXPECT_EQ(f.session.file("Q" + std::to_string(p) + ".spa"), fixture("P" + std::to_string(p) + ".spa"));
    }
    EXPECT_FLOAT_EQ(st.data(1).YValues[5], 12345.67f);
    EXPECT_EQ(st.data(1).YDecimals, 3);
    EXPECT_EQ(st.plane(), 1);
    EXPECT_EQ(st.Planes.UnsavedData, 0);
    EXPECT_TRUE(f.session.dump("warning").shows(" Achtung ! Die Datenanzahl der Dateien ist unterschiedlich ! "));
    // Saving planes of different counts warns as well; then Datei is open again.
    EXPECT_TRUE(f.session.dump("saved").shows("Achtung ! Die Datenanzahl"));
}

TEST(DataFiles, TheOptionSetIsWrittenAsTheFormatSays) {
    Files f;
    f.session.start(loadAll({1, 2, 3, 4}) + "{Enter}" + W + "{click 15,17}" + W + "{Alt+C}OPT1{Enter}" + W);
    EXPECT_EQ(f.session.file("OPT1.op4"), fixture("OPT1.op4"));
    EXPECT_EQ(f.session.state().Planes.OptionsFileName.substr(0, 4), "OPT1");
}

TEST(DataFiles, LoadingAnOptionSetEmptiesThePlanes) {
    Files f;
    f.session.putFile("OPT1.op4", fixture("OPT1.op4"));
    f.session.start(loadAll({1, 2, 3, 4}) + "{Enter}" + W + "{Left}" + W + "{click 5,4}" + W + "{Enter}" + W +
                    "{dump box}{Enter}" + W);
    MeasureState& st = f.session.state();
    EXPECT_TRUE(f.session.dump("box").shows("Optionen wurden eingeladen."));
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st.data(p).PairCount, 0);
        EXPECT_EQ(st.data(p).DataFileName, "P" + std::to_string(p) + "      ");
        EXPECT_EQ(st.data(p).PlaneTexts[11], "Versuch " + std::to_string(p) + "   ");
        EXPECT_EQ(st.data(p).PlaneTexts[12], "01.01.2026  ");
        EXPECT_EQ(st.options(p).ChannelName, "Kanal 1");
        EXPECT_FLOAT_EQ(st.options(p).RangeMinimum, -10.0f);
    }
    EXPECT_FLOAT_EQ(st.Planes.Presets.VolumeInterval, 0.5f);
    EXPECT_EQ(st.plane(), 1);
}

TEST(DataFiles, AShortDataFileLeavesThePlanesAsTheyWere) {
    Files f;
    f.session.putFile("KURZ.spa", fixture("KURZ.spa"));
    // P1 into plane 1 (the list: KURZ, P1, ...), Esc for the others.
    std::string keys = datei(1) + "{Home}{Down}{Enter}" + W + "{Enter}" + W + repeat("{Esc}" + W, 3) + "{Enter}" + W;
    // Again: the warning, then KURZ.
    keys += "{click 3,17}" + W + "{Enter}" + W + "{Home}{Enter}" + W + "{dump error}{Enter}" + W;
    f.session.start(keys);
    MeasureState& st = f.session.state();
    EXPECT_TRUE(f.session.dump("error").shows("Fehler Nummer 62 aufgetreten")) << f.session.dump("error").all();
    EXPECT_EQ(st.data(1).PairCount, 5);
    EXPECT_FLOAT_EQ(st.data(1).YValues[2], -0.5f);
    EXPECT_EQ(st.data(1).PlaneTexts[11], "Versuch 1   ");
    EXPECT_EQ(st.data(2).PairCount, 0);
    EXPECT_EQ(st.Tk.Windows.Pointer, 1);
    const Cells c = f.session.screen();
    EXPECT_EQ(c.text(3, 4, 26), "Meßebene Wählen (auch:TAB)");
}

TEST(DataFiles, PlanesWithoutDataAreNotWarnedAbout) {
    Files f;
    f.session.start(datei(2) + repeat("{Enter}" + W, 4) + "{dump after}");
    const Cells& after = f.session.dump("after");
    EXPECT_FALSE(after.shows("Achtung")) << after.all();
    EXPECT_TRUE(after.shows("Daten Speichern"));
}

}  // namespace
}  // namespace measure
