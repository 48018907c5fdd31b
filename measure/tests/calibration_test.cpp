// The two-point calibration: the fit and the checks that keep a bad one
// out, the table of points as a user goes through it, the plane's own
// record as the place of the fit and the settings file written only on
// request.
#include "measure/calibration.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "measure/catalogue.hpp"
#include "measure/settings_file.hpp"
#include "measure/tests/reading_bench.hpp"

namespace measure {
namespace {

using namespace measure::support;

// Point 1 at plane 1's raw value as it stands, true value true1; then the
// raw value raw2 and point 2 with true value true2. The readings are given
// time to settle before the key that takes them.
std::string twoPoints(const std::string& true1, int raw2, const std::string& true2, int plane = 1) {
    return "j{wait 9}x{Alt+C}" + true1 + "{Enter}{dump raw" + std::to_string(plane) + "=" + std::to_string(raw2) +
           "}{wait 9}y{Alt+C}" + true2 + "{Enter}{wait 9}{dump result}";
}

TEST(Calibration, TheFitOfTwoPoints) {
    struct Case {
        float r1, r2, t1, t2, factor, offset;
    };
    const Case cases[] = {{100, 300, 1, 3, 0.01f, 0.0f}, {100, 300, 7, 4, -0.015f, 8.5f}, {300, 100, 3, 1, 0.01f, 0.0f}};
    for (const Case& c : cases) {
        const CalibrationFit fit = FitTwoPoints(c.r1, c.r2, c.t1, c.t2);
        EXPECT_FLOAT_EQ(fit.Factor, c.factor);
        EXPECT_NEAR(fit.Offset, c.offset, 1e-5f);
        EXPECT_EQ(TwoPointFault(c.r1, c.r2, c.t1, c.t2), "");
    }
    struct Fault {
        float r1, r2, t1, t2;
        std::string message;
    };
    const Fault faults[] = {
        {100, 100, 1, 3, "! Die gemessenen Werte sind genau gleich !"},
        {100, 100, 2, 2, "! Die gemessenen Werte sind genau gleich !"},
        {100, 300, 2, 2, "! Ihre eingegebenen Werte sind genau gleich !"},
        {1e-30f, 2e-30f, 1, 3, cp("! Die Differenz der Meßwerte ist zu klein!")},
        {100, 300, 1e-30f, 2e-30f, "! Die Differenz Ihrer Eingaben ist zu klein!"},
    };
    for (const Fault& f : faults) EXPECT_EQ(TwoPointFault(f.r1, f.r2, f.t1, f.t2), f.message);
}

TEST(Calibration, TwoPointsGoThroughTheTableIntoThePlane) {
    ReadingBench b;
    b.onCard(1, 2.0f, 1.0f, 0.0f);
    b.st.options(1).UnitText = "pH";
    b.input(1).set(100);
    ASSERT_TRUE(b.run("{dump ask}" + twoPoints("1", 300, "3") + "{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    const Cells& ask = b.dump("ask");
    EXPECT_TRUE(ask.shows("Wenn Sie wirklich eichen wollen, tippen Sie"));
    EXPECT_EQ(ask.text(10, 27, 2), " 2");  // the plane's factor and offset as they were
    EXPECT_EQ(ask.text(10, 66, 2), " 1");
    const Cells& r = b.dump("result");
    EXPECT_EQ(r.text(15, 2, 20), "      ║ Messung 1 ║ ");
    EXPECT_EQ(r.text(15, 23, 4), " 201");  // the last reading shown: 2 x 100 + 1
    EXPECT_EQ(r.text(15, 39, 2), "pH");
    EXPECT_EQ(r.text(15, 45, 2), "1 ");
    EXPECT_EQ(r.text(17, 2, 20), "      ║ Messung 2 ║ ");
    EXPECT_EQ(r.text(17, 23, 4), " 601");
    EXPECT_EQ(r.text(17, 61, 2), "pH");
    EXPECT_EQ(r.text(19, 27, 4), " .01");
    EXPECT_EQ(r.text(19, 66, 2), " 0");
    EXPECT_TRUE(r.shows("Wenn Sie nocheinmal eichen wollen, tippen Sie"));
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationFactor, 0.01f);
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationOffset, 0.0f);
    // Esc ends it: the desktop is back.
    EXPECT_FALSE(b.session.screen().shows("Messung"));
}

TEST(Calibration, EqualRawReadingsKeepTheOldCalibration) {
    ReadingBench b;
    b.onCard(1, 2.0f, 1.0f, 0.0f);
    b.input(1).set(100);
    ASSERT_TRUE(b.run(twoPoints("1", 100, "3") + "{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    const Cells& r = b.dump("result");
    EXPECT_TRUE(r.shows("! Die gemessenen Werte sind genau gleich !"));
    EXPECT_TRUE(r.shows("      Neue Eichung auf Tastendruck!    "));
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationFactor, 2.0f);
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationOffset, 1.0f);
}

TEST(Calibration, LeavingDuringThePointsTakesNothingAndTheNextCallStartsAtPointOne) {
    const std::string ways[] = {
        "j{wait 9}x{Alt+C}1{Enter}{wait 9}{Esc}",  // Esc in the live readings of point 2
        "j{wait 9}x{Alt+C}1{Enter}{wait 9}y{Esc}",  // Esc in its true value
        "j{wait 9}x{Esc}",                          // Esc in the true value of point 1
    };
    for (const std::string& keys : ways) {
        SCOPED_TRACE(keys);
        ReadingBench b;
        b.onCard(1, 2.0f, 1.0f, 0.0f);
        ASSERT_TRUE(b.run(keys, [&] { CalibrateTwoPoint(b.st); }));
        EXPECT_FLOAT_EQ(b.st.options(1).CalibrationFactor, 2.0f);
        ASSERT_TRUE(b.run("j{wait 9}{dump again}{Esc}", [&] { CalibrateTwoPoint(b.st); }));
        const Cells& again = b.dump("again");
        EXPECT_EQ(again.text(15, 8, 11), "║ Messung 1");
        EXPECT_EQ(again.text(16, 8, 1), "╚");
        EXPECT_FALSE(again.shows("Messung 2"));
    }
}

TEST(Calibration, AStatusIsNoPointToTakeOnlyEscEndsIt) {
    ReadingBench b;
    b.onCard(1, 1.0f, 0.0f, 0.0f);
    b.input(1).set(4095);  // the converter's limit: "Wandlergrenze"
    ASSERT_TRUE(b.run("j{wait 9}x{wait 9}{Enter}{wait 9}{dump shown}{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    const Cells& shown = b.dump("shown");
    EXPECT_EQ(shown.text(15, 23, 13), "Wandlergrenze");
    EXPECT_FALSE(shown.shows("echten"));
    EXPECT_FALSE(shown.shows("Messung 2"));
    EXPECT_EQ(shown.text(15, 45, 12), std::string(12, ' '));
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationFactor, 1.0f);
}

TEST(Calibration, AnUnsettledReadingIsNotTakenAndEscStillEndsIt) {
    ReadingBench b;
    b.onCard(1, 0.01f, 0.0f, 10.0f);
    b.neverSettling(1);
    ASSERT_TRUE(b.run("j{wait 9}x{wait 9}{dump shown}{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    EXPECT_EQ(b.dump("shown").text(15, 23, 12), " Schwankung ");
    EXPECT_FALSE(b.dump("shown").shows("echten"));
    EXPECT_FLOAT_EQ(b.st.options(1).CalibrationFactor, 0.01f);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Plane 2 takes the pH record (8) from the catalogue; plane 1 is set up
// afterwards, so the record applied last is another one (1).
TEST(Calibration, TheFitGoesIntoThePlanesOwnRecordAndIsSavedOnlyOnRequest) {
    ReadingBench b;
    b.session.putFile("zavdat.dat", fixture("zavdat_cga.dat"));
    ASSERT_TRUE(LoadSettingsFile(b.st));
    b.st.limits().CurrentPlane = 2;
    int16_t mode = 2;
    ASSERT_TRUE(b.run("{Home}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}",
                      [&] { ChooseQuantityAndRange(b.st, mode); }));
    ASSERT_EQ(b.st.options(2).UnitText, "pH");
    b.st.limits().CurrentPlane = 1;
    mode = 1;
    ChooseQuantityAndRange(b.st, mode);
    ASSERT_EQ(b.st.CurrentChannelRecord, 1);
    b.st.limits().CurrentPlane = 2;
    b.onCard(2, b.st.options(2).CalibrationFactor, b.st.options(2).CalibrationOffset, b.st.options(2).RangeMaximum);
    b.input(2).set(100);
    const std::string before = b.session.file("zavdat.dat");
    const ChannelRecord first = b.st.Channels[1];

    ASSERT_TRUE(b.run("{dump ask}" + twoPoints("1", 300, "3", 2) + "{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    EXPECT_EQ(b.dump("ask").text(10, 27, 5), " .014");  // plane 2's record, not record 1's
    EXPECT_EQ(b.session.file("zavdat.dat"), before);
    EXPECT_FLOAT_EQ(b.st.Channels[8].CalibrationFactor, 0.01f);
    EXPECT_FLOAT_EQ(b.st.Channels[1].CalibrationFactor, first.CalibrationFactor);
    EXPECT_FLOAT_EQ(b.st.Channels[1].CalibrationOffset, first.CalibrationOffset);

    b.input(2).set(100);
    ASSERT_TRUE(b.run(twoPoints("1", 300, "3", 2) + "j{wait 9}{Esc}{wait 9}{Alt+C}j{Enter}{wait 9}",
                      [&] { CalibrateTwoPoint(b.st); }));
    const std::vector<std::string> was = lines(before);
    const std::vector<std::string> now = lines(b.session.file("zavdat.dat"));
    ASSERT_EQ(now.size(), was.size());
    ASSERT_EQ(now.size(), std::size_t(kSettingsFileItems));
    // Record 8's items 10 and 11 are lines 32 + 7 x 11 + 10 and + 11.
    for (std::size_t i = 0; i < now.size(); ++i) {
        SCOPED_TRACE(i + 1);
        if (i + 1 == 119) {
            EXPECT_EQ(now[i], " .01 \r");
        } else if (i + 1 == 120) {
            EXPECT_EQ(now[i], " 0 \r");
        } else {
            EXPECT_EQ(now[i], was[i]);
        }
    }
}

}  // namespace
}  // namespace measure
