// The label form: its layout, where each field is stored, the decimals,
// the moves between fields and planes, and the mouse.
#include "measure/data_set_labels.hpp"

#include <gtest/gtest.h>

#include "measure/tests/session.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {
namespace {

using namespace measure::support;

// Runs the label form with queued keys and compares its answer, the copied screens and the stored
// plane data. Bench::run passes the keys and returns what ended the form: "j", this Esc string, or
// "?" while it still waited. Without a mouse the form opens on its closing question, so key
// sequences start with "n" to reach field 1; with a mouse, field 1 is active at once. Mode 0
// corrects existing labels and shows the plane, mode 1 enters new ones and does not. Fields are
// numbered in the order Enter visits them, which differs from the PlaneTexts index they are stored
// under.
const std::string kEsc(1, char(27));

struct Bench : StateBench {
    Bench() {
        st.uiColour(3) = 3;
        st.Tk.Colours.CurrentMenuSlot = 3;
    }
    // The form with the keys; the answer, or "?" when it still waited.
    std::string run(const std::string& keys, int16_t mode = 0) {
        session.keys(keys);
        int16_t colour = st.uiColour(3);
        // The form replaces this when it ends, so "?" can only mean that it did not.
        std::string answer = "?";
        if (!session.runUntilIdle([&] { EditDataSetLabels(st, mode, colour, answer); })) return "?";
        EXPECT_EQ(colour, 3);
        return answer;
    }
    void withMouse() {
        int16_t status = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, status);
        st.Tk.Mouse.MouseAvailable = 1;
        // Mouse positions are in steps of 8 per character, counted from 0: 632 and 192 are column
        // 80, row 25. The pointer is parked there, outside the form, until a test clicks.
        toolkit::machine::MoveMouseTo(st.Tk.Low, 79 * 8, 24 * 8);
    }
};

std::string downs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Down}";
    return s;
}

TEST(DataSetLabels, TheFormShowsThePlanesTextsAndPutsTheScreenBack) {
    for (int16_t plane = 1; plane <= 4; ++plane) {
        SCOPED_TRACE(plane);
        Bench b;
        b.st.limits().CurrentPlane = plane;
        auto& d = b.st.data();
        // Every text is different, so a text found at a position also proves which index the field
        // reads.
        for (int k = 1; k <= 16; ++k) d.PlaneTexts[std::size_t(k)] = "T" + std::to_string(k);
        d.DataFileName = "MESSUNG ";
        b.st.options().FileExtension = "tra";
        const Cells before = b.session.screen();
        EXPECT_EQ(b.run("{dump form}{Esc}"), kEsc);
        const Cells& c = b.session.dump("form");
        EXPECT_EQ(c.text(3, 3, 2), "╔═");
        EXPECT_EQ(c.text(4, 22, 33), "  Korrigieren der Bezeichnungen  ");
        // Odd planes have the label in row 6, even ones in row 7. 13 minus the row is the other of
        // the two, which must be blank.
        const int labelRow = plane % 2 == 1 ? 6 : 7;
        EXPECT_EQ(c.text(labelRow, 59, 13), " Meßebene: " + std::to_string(plane).insert(0, " "));
        EXPECT_EQ(c.text(13 - labelRow, 59, 3), "   ");
        EXPECT_EQ(c.text(1, 1, 2), "M" + std::to_string(plane));
        EXPECT_EQ(c.text(6, 18, 35), "Scrollen:  [↑↓]     Ändern: [Enter]");
        EXPECT_EQ(c.attr(6, 18), 0x3F);
        EXPECT_EQ(c.text(9, 5, 23), "Allgemeine Bezeichnung:");
        EXPECT_EQ(c.attr(9, 5), 0x30);
        EXPECT_EQ(c.text(21, 5, 12), "Eingaben OK?");
        EXPECT_EQ(c.text(21, 33, 7), " [ j ] ");
        for (int row : {5, 8, 11, 14, 17, 20}) EXPECT_EQ(c.text(row, 3, 2), "╟─") << row;
        // Field k shows text t at (row, col).
        const std::tuple<int, int, const char*> shown[] = {
            {9, 29, "T11         "}, {10, 29, "T12         "}, {12, 29, "T5          "}, {13, 29, "T6          "},
            {15, 29, "T1          "}, {16, 29, "T2          "}, {18, 29, "T3          "}, {19, 29, "T4          "},
            {9, 63, "MESSUNG .tra"}, {12, 63, "T15         "}, {13, 63, "T16         "}, {15, 63, "T7          "},
            {16, 63, "T8          "}, {18, 63, "T9          "}, {19, 63, "T10         "}};
        for (const auto& [row, col, text] : shown) EXPECT_EQ(c.text(row, col, 12), text) << row << "," << col;
        EXPECT_EQ(c.attr(9, 29), 3);
        EXPECT_FALSE(c.shows("T13"));
        const Cells after = b.session.screen();
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(after.row(row), before.row(row)) << row;
    }
    Bench b;
    EXPECT_EQ(b.run("{dump form}j", 1), "j");
    EXPECT_EQ(b.session.dump("form").text(4, 22, 29), "  Eingabe der Bezeichnungen  ");
    EXPECT_FALSE(b.session.dump("form").shows("Meßebene"));
}

TEST(DataSetLabels, EachFieldIsStoredInItsPlaceAndEnterAfterTheLastAsks) {
    Bench b;
    b.st.limits().CurrentPlane = 2;
    std::string keys = "n";
    // Alt+C empties the field before typing. Fields 10 and 11 take digits because they also set
    // the x and y decimals. The Enter after field 15 returns to the question, which the final "j"
    // answers.
    for (int k = 1; k <= 15; ++k) keys += "{Alt+C}" + (k == 10 ? "3" : k == 11 ? "4" : "F" + std::to_string(k)) + "{Enter}";
    EXPECT_EQ(b.run(keys + "j"), "j");
    const auto& d = b.st.data(2);
    const std::pair<int, const char*> stored[] = {{11, "F1          "}, {12, "F2          "}, {5, "F3          "},
                                                  {6, "F4          "},  {1, "F5          "},  {2, "F6          "},
                                                  {3, "F7          "},  {4, "F8          "},  {15, "3           "},
                                                  {16, "4           "}, {7, "F12         "}, {8, "F13         "},
                                                  {9, "F14         "},  {10, "F15         "}};
    for (const auto& [text, value] : stored) EXPECT_EQ(d.PlaneTexts[std::size_t(text)], value) << text;
    EXPECT_EQ(d.DataFileName, "F9      ");
    EXPECT_EQ(d.XDecimals, 3);
    EXPECT_EQ(d.YDecimals, 4);
    EXPECT_EQ(b.st.data(1).PlaneTexts[11], "Text        ");
    EXPECT_EQ(b.st.plane(), 2);
}

TEST(DataSetLabels, DecimalsAreHeldToWhatTheFormatsShowAndTheTextStaysAsTyped) {
    // The number is held between 0 and 7. 40000 does not fit into 16 bits and would wrap to
    // -25536, giving 0; the expected 7 shows that it is limited before it is narrowed.
    const std::pair<const char*, int16_t> cases[] = {{"99", 7}, {"40000", 7}, {"-3", 0}, {"2.5", 2}, {"5", 5}, {"x", 0}};
    for (const auto& [typed, decimals] : cases) {
        SCOPED_TRACE(typed);
        Bench b;
        const std::string field = std::string("{Alt+C}") + typed + "{Enter}";
        // Nine Downs lead from field 1 to field 10. Enter moves on to field 11, so the same keys
        // sent twice fill both decimals.
        EXPECT_EQ(b.run("n" + downs(9) + field + field + "{Esc}"), kEsc);
        const auto& d = b.st.data();
        EXPECT_EQ(d.XDecimals, decimals);
        EXPECT_EQ(d.YDecimals, decimals);
        EXPECT_EQ(d.PlaneTexts[15], toolkit::PadRight(typed, 12));
        EXPECT_EQ(d.PlaneTexts[16], toolkit::PadRight(typed, 12));
    }
}

TEST(DataSetLabels, TabGoesToTheNextPlaneWithoutStoringTheField) {
    // From plane 4 the step wraps round to plane 1.
    const std::pair<int16_t, int16_t> cases[] = {{4, 1}, {2, 3}};
    for (auto [from, to] : cases) {
        SCOPED_TRACE(from);
        Bench b;
        b.st.limits().CurrentPlane = from;
        // "Neu" is dropped because Tab leaves the field without Enter. "Weiter" then goes into
        // field 1 of the next plane.
        EXPECT_EQ(b.run("n{Alt+C}Neu{Tab}{dump next}{Alt+C}Weiter{Enter}{Esc}"), kEsc);
        EXPECT_EQ(b.st.plane(), to);
        EXPECT_EQ(b.st.data(from).PlaneTexts[11], "Text        ");
        EXPECT_EQ(b.st.data(to).PlaneTexts[11], "Weiter      ");
        const Cells& next = b.session.dump("next");
        const int labelRow = to % 2 == 1 ? 6 : 7;
        EXPECT_EQ(next.text(labelRow, 59, 13), " Meßebene:  " + std::to_string(to));
        EXPECT_EQ(next.text(13 - labelRow, 59, 3), "   ");
        EXPECT_EQ(next.text(9, 29, 12), "Text        ");
    }
}

TEST(DataSetLabels, UpAndDownWrapAroundTheFields) {
    struct Case {
        const char* keys;
        int text;  // the plane text that takes "9.5"
    };
    // Up from field 1 wraps to field 15, stored as text 10; Down and Up return to field 1, text
    // 11; two Ups reach field 14, text 9.
    const Case cases[] = {{"{Up}", 10}, {"{Down}{Up}", 11}, {"{Up}{Up}", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Bench b;
        const std::string answer = b.run(std::string("n") + c.keys + "{Alt+C}9.5{Enter}{Esc}");
        EXPECT_EQ(answer, kEsc);
        EXPECT_EQ(b.st.data().PlaneTexts[std::size_t(c.text)], "9.5         ");
    }
    // Enter on field 15 goes back to the question.
    Bench b;
    EXPECT_EQ(b.run("n{Up}{Alt+C}7{Enter}j"), "j");
    EXPECT_EQ(b.st.data().PlaneTexts[10], "7           ");
}

TEST(DataSetLabels, WithAMouseClicksChooseFieldsPlanesAndTheAnswer) {
    Bench b;
    b.withMouse();
    // Field 1 at once; a click on the y decimals, then on the plane label;
    // plane 2's y decimals take 5, and a click on "j" ends the form.
    EXPECT_EQ(b.run("{Alt+C}Titel{click 13,64}{Alt+C}6{click 6,60}{wait 12}{dump next}{Alt+C}5{click 21,34}"), "j");
    EXPECT_EQ(b.st.data(1).PlaneTexts[11], "Titel       ");
    EXPECT_EQ(b.st.data(1).YDecimals, 6);
    EXPECT_EQ(b.st.data(2).YDecimals, 5);
    EXPECT_EQ(b.st.data(2).PlaneTexts[11], "Text        ");
    EXPECT_EQ(b.st.plane(), 2);
    EXPECT_EQ(b.session.dump("next").text(7, 59, 13), " Meßebene:  2");
    // A click on Esc leaves with Esc.
    Bench e;
    e.withMouse();
    EXPECT_EQ(e.run("{wait 5}{click 21,50}"), kEsc);
}

}  // namespace
}  // namespace measure
