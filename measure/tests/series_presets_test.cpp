// The series presets form: the display and x choices, the parameter box
// with its opening values, checks and pair check, the mouse, and what
// accepting writes before the label form opens.
#include "measure/series_presets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "measure/tests/session.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using namespace measure::support;

// Each case builds a fresh bench, sets the state the form starts from, runs the form under a key
// script and then compares the state and the screens kept by {dump name}. A bench is not reused
// between cases, because the form writes its choices back into the presets and the planes.
struct Bench : StateBench {
    toolkit::SeriesPresets& presets() { return st.Planes.Presets; }
    // The total of the form's second field has no place of its own in the presets: it is the x
    // maximum of plane 1. As a reference it lets a test set the total before the run and read the
    // result after it.
    float& totalOfPlane1() { return st.data(1).XAxisMaximum; }
    // The form with the keys; false when it still waited for more.
    bool run(const std::string& keys) {
        // The keys must be in place before the form starts, since EditSeriesPresets does not
        // return until it is answered.
        session.keys(keys);
        return session.runUntilIdle([&] { EditSeriesPresets(st); });
    }
    // The pointer is parked at 632, 192, the last cell of an 80 x 25 screen at 8 units a cell,
    // away from the fields and the question. The reset status is not looked at; the available flag
    // is set by hand after it.
    void withMouse() {
        int16_t status = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, status);
        st.Tk.Mouse.MouseAvailable = 1;
        toolkit::machine::MoveMouseTo(st.Tk.Low, 79 * 8, 24 * 8);
    }
    // Counts the tones within 1 Hz of 60 Hz in the whole speaker log. The log is not cleared here,
    // so a test gets the total of its run.
    int buzzes() {
        int n = 0;
        for (const platform::Tone& t : session.pc().speaker.log()) n += std::fabs(t.frequencyHz - 60) < 1 ? 1 : 0;
        return n;
    }
};

std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Down}";
    return s;
}

using Modes = std::tuple<int16_t, int16_t, int16_t>;  // DisplayMode, OverlayMode, JoinWithLines

TEST(SeriesPresets, TheDisplayLinesSetDisplayOverlayAndLines) {
    struct Case {
        std::string keys;  // in the display list; the x list is left with Esc
        Modes before, after;
    };
    // The first five rows walk the list from the top. Its first line clears all three modes, so
    // {0, 0, 1} with a plain Enter becomes {0, 0, 0}. Overlay counts even without the display
    // mode: {0, 1, 1} opens on the fifth line and Enter turns it into {1, 1, 1}.
    const Case cases[] = {
        {"{Home}{Enter}", {1, 1, 1}, {0, 0, 0}},
        {"{Home}" + downs(1) + "{Enter}", {1, 1, 1}, {1, 0, 0}},
        {"{Home}" + downs(2) + "{Enter}", {0, 0, 0}, {1, 0, 1}},
        {"{Home}" + downs(3) + "{Enter}", {0, 0, 1}, {1, 1, 0}},
        {"{Home}" + downs(4) + "{Enter}", {0, 0, 0}, {1, 1, 1}},
        // The list opens on the line of the present modes.
        {"{Enter}", {1, 0, 1}, {1, 0, 1}},
        {"{Enter}", {1, 1, 0}, {1, 1, 0}},
        {"{Enter}", {0, 1, 1}, {1, 1, 1}},
        {"{Enter}", {0, 0, 1}, {0, 0, 0}},
        // "zurück" and Esc change nothing.
        {"{End}{Enter}", {1, 0, 1}, {1, 0, 1}},
        {"{Esc}", {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench b;
        auto& p = b.presets();
        std::tie(p.DisplayMode, p.OverlayMode, p.JoinWithLines) = c.before;
        b.st.limits().CurrentPlane = 2;
        ASSERT_TRUE(b.run(c.keys + "{Esc}"));
        EXPECT_EQ(Modes(p.DisplayMode, p.OverlayMode, p.JoinWithLines), c.after);
        // The case never sets XMode, so 2 is its starting value and shows that Esc in the x list
        // chose nothing.
        EXPECT_EQ(p.XMode, 2);
        EXPECT_EQ(b.st.plane(), 2);
    }
}

TEST(SeriesPresets, OnlyPlaneOnesExtinctionOrTransmissionOffersAWavelength) {
    struct Case {
        int16_t quantity1, quantity2, current;
        bool offered;
    };
    // Only plane 1 decides. Index 5 on plane 2, or 6 on plane 2 while that is the current plane,
    // offers nothing; 6 on plane 1 is enough even with plane 3 current.
    const Case cases[] = {{5, 4, 1, true}, {6, 4, 1, true}, {4, 5, 1, false}, {8, 6, 2, false}, {6, 1, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quantity1) + "/" + std::to_string(c.quantity2));
        Bench b;
        b.st.options(1).QuantityIndex = c.quantity1;
        b.st.options(2).QuantityIndex = c.quantity2;
        b.st.limits().CurrentPlane = c.current;
        ASSERT_TRUE(b.run("{Enter}{dump x}{Esc}"));
        const Cells& x = b.session.dump("x");
        EXPECT_TRUE(x.shows(" Vorgabe durch  "));
        EXPECT_LT(x.rowOf(" Zeit        "), x.rowOf(" Volumen     "));
        EXPECT_EQ(x.shows(" Wellenlänge "), c.offered);
        // The wavelength line, when offered, stands between the volume and the way back, which
        // moves down from one row below the volume to two.
        EXPECT_EQ(x.rowOf(" - zurück  - "), x.rowOf(" Volumen     ") + (c.offered ? 2 : 1));
    }
}

TEST(SeriesPresets, TheXChoiceGivesTheFieldsOfItsSeries) {
    struct Case {
        std::string keys;  // x list, stepping list
        int16_t xMode, xQuantity;
        std::vector<std::string> labels;
    };
    // Time leads straight to the fields; volume and wavelength first ask for the stepping, whose
    // first line gives XMode 2 and whose last but one gives 3.
    const Case cases[] = {
        {"{Home}{Enter}", 1, 0, {"Zeitintervall   ( s):", "Gesamtzeit      ( s):"}},
        {"{Home}{Down}{Enter}{Home}{Enter}", 2, 0, {"Volumenintervall(ml):", "Gesamtvolumen   (ml):"}},
        {"{Home}{Down}{Down}{Enter}{Home}{Enter}", 2, 1, {"Startwellenlänge(nm):", "W-längeninterv. (nm):"}},
        {"{Home}{Down}{Down}{Enter}{End}{Up}{Enter}",
         3,
         1,
         {"Startwellenlänge(nm):", "W-längeninterv. (nm):", "Zeitintervall   ( s):"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench b;
        b.st.options(1).QuantityIndex = 6;
        // Starts from the opposite quantity, so a match afterwards proves the form wrote it. A
        // time series leaves it alone: the first row starts at 1 and must still hold 1.
        b.presets().XQuantity = 1 - c.xQuantity;
        ASSERT_TRUE(b.run("{Enter}" + c.keys + "{dump box}{Esc}"));
        EXPECT_EQ(b.presets().XMode, c.xMode);
        EXPECT_EQ(b.presets().XQuantity, c.xMode == 1 ? 1 - c.xQuantity : c.xQuantity);
        const Cells& box = b.session.dump("box");
        // The box grows upwards. The first field stays on row 18 and the question on row 22, while
        // a third field lifts the top edge from 15 to 13.
        const int top = c.labels.size() == 3 ? 13 : 15;
        EXPECT_EQ(box.text(top, 42, 2), "╔═");
        EXPECT_EQ(box.text(top + 1, 44, 34), "  Manuelle Eingabe der Parameter  ");
        EXPECT_EQ(box.text(top + 2, 42, 1), "╟");
        EXPECT_EQ(box.text(22, 43, 9), "Alles ok?");
        for (std::size_t k = 0; k < c.labels.size(); ++k) EXPECT_EQ(box.text(18 + int(k), 44, 21), c.labels[k]);
        EXPECT_FALSE(box.text(18 + int(c.labels.size()), 44, 21).starts_with("Zeit"));
        // Esc at the question keeps what was chosen but writes no x texts.
        EXPECT_EQ(b.st.data(2).PlaneTexts[1], "Volumen     ");
    }
}

TEST(SeriesPresets, TooManyPairsAreToldAfterTheFields) {
    Bench b;
    b.presets().XMode = 2;
    b.presets().XQuantity = 0;
    b.presets().VolumeInterval = 0.2f;
    b.totalOfPlane1() = 100.0f;  // 500 pairs
    // "n" reopens the fields and Enter passes the first one unchanged. A total of 100 at steps of
    // 0.2 needs 500 pairs and brings the warning, which the next Enter dismisses; 70 needs 350,
    // within the 351 allowed, and "j" accepts it.
    ASSERT_TRUE(b.run("{Enter}{Enter}{Enter}{dump open}n{Enter}{Alt+C}100{Enter}{dump warning}{Enter}"
                      "n{Enter}{Alt+C}70{Enter}{dump question}j{Esc}"));
    const Cells& open = b.session.dump("open");
    EXPECT_EQ(open.text(18, 65, 12), " .2         ");
    // The field offers 20, a hundred steps of 0.2, instead of the 100 set above, so the box opens
    // without a warning.
    EXPECT_EQ(open.text(19, 65, 12), " 20         ");
    EXPECT_FALSE(open.shows("Datenpaare"));
    const Cells& warning = b.session.dump("warning");
    EXPECT_TRUE(warning.shows(" Sie haben die Bedingungen so gewählt, daß"));
    EXPECT_TRUE(warning.shows(" mehr als  351Datenpaare benötigt werden!"));
    EXPECT_TRUE(warning.shows("     Drücken Sie eine beliebige Taste! "));
    const Cells& question = b.session.dump("question");
    EXPECT_FALSE(question.shows("Datenpaare"));  // 350 pairs
    EXPECT_EQ(question.text(19, 65, 12), "70          ");
    EXPECT_FLOAT_EQ(b.totalOfPlane1(), 70.0f);
    EXPECT_FLOAT_EQ(b.st.Planes.Pages.PageAxisMaximum[1], 70.0f);
    EXPECT_FLOAT_EQ(b.st.Planes.Pages.PageAxisMaximum[2], 70.0f);
    // The stored text is the number written anew with a leading blank, unlike the field, which
    // shows 70 as typed.
    EXPECT_EQ(b.st.data(4).PlaneTexts[8], " 70         ");
}

TEST(SeriesPresets, WavelengthsOutsideTheirBoundsBuzzBackToFieldOne) {
    Bench b;
    b.st.Planes.Device.BeepEnabled = 1;
    b.st.options(1).QuantityIndex = 5;
    b.presets().XMode = 2;
    b.presets().XQuantity = 1;
    // 150 and 1200 in field 1; in field 2 600, then 20.
    ASSERT_TRUE(b.run("{Enter}{Enter}{Enter}n{Alt+C}150{Enter}{Alt+C}1200{Enter}{Enter}{Alt+C}600{Enter}"
                      "{dump refused}{Enter}{Alt+C}20{Enter}j{Esc}"));
    // One buzz each for 150, 1200 and 600. The refused 600 also leads back to field 1, which is
    // why the script needs another Enter before it can type 20.
    EXPECT_EQ(b.buzzes(), 3);
    EXPECT_EQ(b.presets().StartWavelength, 400);
    EXPECT_EQ(b.presets().WavelengthStep, 20);
    const Cells& refused = b.session.dump("refused");
    // Refused entries leave no trace: both fields show their opening values again.
    EXPECT_EQ(refused.text(18, 65, 12), "400         ");
    EXPECT_EQ(refused.text(19, 65, 12), "10          ");
}

TEST(SeriesPresets, ATimeIntervalBelowAHundredthIsRefused) {
    Bench b;
    b.st.Planes.Device.BeepEnabled = 1;
    // A total of 3 s gives 300 pairs.
    ASSERT_TRUE(b.run("{Enter}{Home}{Enter}n{Alt+C}0.005{Enter}{Alt+C}0.01{Enter}{Alt+C}3{Enter}j{Esc}"));
    // Only 0.005 buzzes; 0.01 lies exactly on the bound and is taken.
    EXPECT_EQ(b.buzzes(), 1);
    EXPECT_FLOAT_EQ(b.presets().TimeInterval, 0.01f);
    EXPECT_EQ(b.presets().XMode, 1);
    EXPECT_EQ(b.st.data(3).PlaneTexts[1], "Zeit        ");
    EXPECT_EQ(b.st.data(3).PlaneTexts[2], "     s      ");
    EXPECT_EQ(b.st.data(3).PlaneTexts[8], " 3          ");
}

TEST(SeriesPresets, AcceptingWritesTheXTextsOfEveryPlaneAndOpensTheLabelsOfThePlaneBefore) {
    Bench b;
    b.st.options(1).QuantityIndex = 6;
    b.presets().XMode = 1;
    // Two texts with different fates: text 15 of plane 1 must reach all four planes, while text 11
    // of plane 3 belongs to that plane and must turn up in its label form.
    b.st.data(1).PlaneTexts[15] = "3           ";
    b.st.data(3).PlaneTexts[11] = "Ebene drei  ";
    b.st.limits().CurrentPlane = 3;
    // A motor wavelength series whose values are all 0: the fields offer
    // 400 nm and 10 nm, and "j" takes them.
    ASSERT_TRUE(b.run("{Enter}{Down}{Down}{Enter}{Down}{Enter}{dump fields}j{dump labels}j"));
    const Cells& fields = b.session.dump("fields");
    EXPECT_EQ(fields.text(18, 65, 12), "400         ");
    EXPECT_EQ(fields.text(19, 65, 12), "10          ");
    EXPECT_EQ(fields.text(20, 65, 12), " 10         ");
    const auto& p = b.presets();
    EXPECT_EQ(p.XMode, 3);
    EXPECT_EQ(p.XQuantity, 1);
    EXPECT_EQ(p.StartWavelength, 400);
    EXPECT_EQ(p.WavelengthStep, 10);
    EXPECT_FLOAT_EQ(p.VolumeInterval, 10.0f);
    EXPECT_FLOAT_EQ(b.totalOfPlane1(), 750.0f);  // it was below the start
    for (int plane = 1; plane <= 4; ++plane) {
        SCOPED_TRACE(plane);
        const auto& t = b.st.data(plane).PlaneTexts;
        EXPECT_EQ(t[1], cp("Wellenlänge "));
        EXPECT_EQ(t[2], "   nm       ");
        // Texts 7 and 8 carry the start and the end of the x axis, here 400 and the raised total
        // of 750.
        EXPECT_EQ(t[7], " 400        ");
        EXPECT_EQ(t[8], " 750        ");
        EXPECT_EQ(t[15], "3           ");
    }
    const Cells& labels = b.session.dump("labels");
    EXPECT_EQ(labels.text(4, 22, 33), "  Korrigieren der Bezeichnungen  ");
    EXPECT_EQ(labels.text(6, 59, 13), " Meßebene:  3");
    EXPECT_EQ(labels.text(9, 29, 12), "Ebene drei  ");
    EXPECT_EQ(b.st.plane(), 3);
}

TEST(SeriesPresets, WithAMouseTheFieldsOpenAtOnceAndClicksAnswer) {
    struct Case {
        const char* answer;  // a click on the question's row, and what follows
        bool accepted;
    };
    // The label form is left by a click on its Esc.
    const Case cases[] = {{"{click 22,55}{wait 5}{dump labels}{click 21,50}", true}, {"{click 22,71}", false}};
    // The presets must be the same for both answers, since the fields write them as they are left;
    // only the plane texts depend on the answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Bench b;
        b.withMouse();
        b.presets().XMode = 1;
        // Field 1 takes 5, a click goes to field 2, which takes 100.
        ASSERT_TRUE(b.run(std::string("{Enter}{Enter}{Alt+C}5{click 19,66}{Alt+C}100") + c.answer));
        EXPECT_FLOAT_EQ(b.presets().TimeInterval, 5.0f);
        EXPECT_FLOAT_EQ(b.totalOfPlane1(), 100.0f);
        if (c.accepted) {
            EXPECT_TRUE(b.session.dump("labels").shows("Korrigieren der Bezeichnungen"));
        }
        EXPECT_EQ(b.st.data(2).PlaneTexts[1], c.accepted ? "Zeit        " : "Volumen     ");
        // Both texts read 100 and differ only in the blank: with it the total was written on
        // accepting, without it the text is still the one the plane started with.
        EXPECT_EQ(b.st.data(2).PlaneTexts[8], c.accepted ? " 100        " : "100         ");
    }
}

}  // namespace
}  // namespace measure
