// The value-table editor on the current plane: correcting, deleting and
// inserting pairs, the deletions from the start and to the end, every
// second pair, the confirmation, and the plane's limits.
#include "measure/value_table.hpp"

#include <gtest/gtest.h>

#include "measure/tests/session.hpp"

namespace measure {
namespace {

using namespace measure::support;

using Pairs = std::vector<std::pair<float, float>>;

// A count of zero or less gives an empty string, so act(1) sends no {Down} at all and takes the
// entry the list opens on.
std::string repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
}
// Pair k in the list, then action a in the action list.
std::string pick(int k) { return "{Home}" + repeat("{Down}", k - 1) + "{Enter}{wait 3}"; }
// Unlike pick, this sends no {Home}: the count starts at the entry on which the action list opens.
// act(3) is {Down}{Down}{Enter}{wait 3}.
std::string act(int a) { return repeat("{Down}", a - 1) + "{Enter}{wait 3}"; }
// A number typed over an edit field.
std::string type(const std::string& number) { return "{Alt+C}" + number + "{Enter}{wait 3}"; }
const std::string kLeave = "{wait 3}{Esc}";

// A session whose current plane holds n known pairs. st refers to state obtained from session, so
// session must stay declared before it: members are initialised in that order.
struct Table {
    Session session;
    MeasureState& st;
    explicit Table(int n) : st(session.newState()) {
        FillDefaults(st);
        st.uiColour(1) = 2;
        st.uiColour(3) = 3;
        toolkit::PlaneDataSet& d = st.data();
        for (int i = 1; i <= n; ++i) {
            // Pairs are counted from 1 and element 0 is not used. Pair 3 is (3, 30), so the values
            // themselves tell which pair was moved or deleted.
            d.XValues[std::size_t(i)] = float(i);
            d.YValues[std::size_t(i)] = float(10 * i);
        }
        d.PairCount = int16_t(n);
    }
    // Runs the editor with the keys; false when it was still waiting at their end.
    bool edit(const std::string& keys) {
        // The keys are queued before the editor starts, so one string has to carry the whole
        // dialogue, including the key that leaves it.
        session.keys(keys);
        return session.runUntilIdle([&] { EditValueTable(st); });
    }
    // Copies pairs 1 to PairCount into a list counted from 0: pair k is element k - 1.
    Pairs pairs() const {
        const toolkit::PlaneDataSet& d = const_cast<MeasureState&>(st).data();
        Pairs p;
        for (int i = 1; i <= d.PairCount; ++i) p.emplace_back(d.XValues[std::size_t(i)], d.YValues[std::size_t(i)]);
        return p;
    }
};

// The pairs as Table first numbered them, in the given order. numbered({1, 3}) is (1, 10), (3,
// 30), what is left after pair 2 is deleted.
Pairs numbered(std::initializer_list<int> ks) {
    Pairs p;
    for (int k : ks) p.emplace_back(float(k), float(10 * k));
    return p;
}

TEST(ValueTable, DeletionsLeaveThePairsTheUserExpects) {
    struct Case {
        const char* what;
        int n;
        std::string keys;
        Pairs after;
    };
    // "j" carries a deletion out; "n", "N" and Esc leave the pairs alone. Actions 5 and 6 delete
    // the chosen pair too: from pair 4 of 10 they leave 5 to 10 and 1 to 3. Every second pair
    // means 2, 4, 6, but a last pair with an even number stays, so 8 pairs leave 1, 3, 5, 7, 8.
    const Case cases[] = {
        {"delete pair 3 of 5", 5, pick(3) + act(2) + "j" + kLeave, numbered({1, 2, 4, 5})},
        {"from the start to pair 4 of 10", 10, pick(4) + act(5) + "j" + kLeave, numbered({5, 6, 7, 8, 9, 10})},
        {"from pair 4 to the end", 10, pick(4) + act(6) + "j" + kLeave, numbered({1, 2, 3})},
        {"every second of 7", 7, pick(1) + act(7) + "j" + kLeave, numbered({1, 3, 5, 7})},
        {"every second of 8", 8, pick(1) + act(7) + "j" + kLeave, numbered({1, 3, 5, 7, 8})},
        {"every second of 3, the list again", 3, pick(1) + act(7) + "j" + kLeave, numbered({1, 3})},
        {"answered n", 5, pick(3) + act(2) + "n" + kLeave, numbered({1, 2, 3, 4, 5})},
        {"answered N", 5, pick(3) + act(6) + "N" + kLeave, numbered({1, 2, 3, 4, 5})},
        {"answered with Esc", 5, pick(3) + act(5) + "{Esc}" + kLeave, numbered({1, 2, 3, 4, 5})},
        {"back from the actions", 5, pick(3) + act(8) + kLeave, numbered({1, 2, 3, 4, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t(c.n);
        EXPECT_TRUE(t.edit(c.keys));
        EXPECT_EQ(t.pairs(), c.after);
        // Each way out, confirmed or refused, has to leave the window pointer at 1 and the list
        // mode off.
        EXPECT_EQ(t.st.Tk.Windows.Pointer, 1);
        EXPECT_EQ(t.st.Tk.Selection.DataListMode, 0);
    }
}

TEST(ValueTable, TooFewPairsLeftEndTheEditorWithItsMessage) {
    Table t(3);
    // Deleting pair 1 of 3 leaves two pairs. The editor then ends with its message, so {Enter}
    // closes that and no kLeave follows.
    EXPECT_TRUE(t.edit(pick(1) + act(2) + "j{wait 9}{dump few}{Enter}"));
    EXPECT_EQ(t.pairs(), numbered({2, 3}));
    EXPECT_TRUE(t.session.dump("few").shows(" Es sind zu wenig Daten im Speicher ! "));
}

TEST(ValueTable, CorrectionsAndInsertions) {
    struct Case {
        const char* what;
        int n;
        std::string keys;
        Pairs after;
    };
    // x is asked first, then y, and each is stored once entered: Esc in the y field keeps a new x.
    // An insertion makes room before it asks, so a cancelled one leaves the pair (0, 0) behind.
    // "-3E2" is read as -300.
    const Case cases[] = {
        {"correct pair 2", 4, pick(2) + act(1) + type("7.5") + type("-3E2") + kLeave,
         {{1, 10}, {7.5f, -300}, {3, 30}, {4, 40}}},
        {"Esc in the x field", 4, pick(2) + act(1) + "{Esc}{wait 3}" + kLeave, numbered({1, 2, 3, 4})},
        {"Esc in the y field keeps the new x", 4, pick(2) + act(1) + type("9") + "{Esc}{wait 3}" + kLeave,
         {{1, 10}, {9, 20}, {3, 30}, {4, 40}}},
        {"insert before pair 1", 3, pick(1) + act(3) + type("0.5") + type("5") + kLeave,
         {{0.5f, 5}, {1, 10}, {2, 20}, {3, 30}}},
        {"insert after the last pair", 3, pick(3) + act(4) + type("4") + type("40") + kLeave,
         {{1, 10}, {2, 20}, {3, 30}, {4, 40}}},
        {"insert after pair 1, cancelled", 3, pick(1) + act(4) + "{Esc}{wait 3}" + kLeave,
         {{1, 10}, {0, 0}, {2, 20}, {3, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t(c.n);
        EXPECT_TRUE(t.edit(c.keys));
        EXPECT_EQ(t.pairs(), c.after);
        // The mark is expected after Esc in the x field as well, although the pairs are then
        // unchanged.
        EXPECT_EQ(t.st.Planes.UnsavedData, 1);
        EXPECT_EQ(t.st.Tk.Windows.Pointer, 1);
    }
}

TEST(ValueTable, AFullPlaneTakesNoInsertion) {
    Table t(351);
    // No numbers are typed, because no field opens on a full plane; kLeave finds the list again.
    EXPECT_TRUE(t.edit(pick(2) + act(3) + kLeave));
    EXPECT_EQ(t.st.data().PairCount, 351);
    // An insertion before pair 2 would have moved the old pair 2 to place 3 and the last pair past
    // the end. Both must stand where they were.
    EXPECT_FLOAT_EQ(t.st.data().XValues[2], 2.0f);
    EXPECT_FLOAT_EQ(t.st.data().XValues[351], 351.0f);
}

TEST(ValueTable, TheListShowsThePairsAndTheCorrectedValue) {
    Table t(4);
    // The dump "x" is taken when the new x is accepted and y is still open, "again" when both are
    // in and the list is back.
    EXPECT_TRUE(t.edit("{dump list}" + pick(2) + act(1) + type("7.5") + "{dump x}" + type("8") + "{wait 3}{dump again}" +
                       kLeave));
    const Cells& list = t.session.dump("list");
    EXPECT_TRUE(list.shows(" Anzeigen / Korrigieren der Werte "));
    // The row found in the first dump is used again for the dump "x", so the line must not move
    // while it is edited.
    const int row = list.rowOf("2  │      2.00  │     20.00");
    ASSERT_GT(row, 0) << list.all();
    EXPECT_TRUE(t.session.dump("x").row(row).find("    7.50") != std::string::npos) << t.session.dump("x").all();
    EXPECT_GT(t.session.dump("again").rowOf("2  │      7.50  │      8.00"), 0);
}

// A pair's number as its line begins: right-aligned in 6 columns.
std::string number6(int n) {
    // n may have six digits at most, or the count of blanks goes below zero. 14 gives four blanks
    // and "14".
    const std::string digits = std::to_string(n);
    return std::string(6 - digits.size(), ' ') + digits;
}

TEST(ValueTable, ANewPairIsEditedOnItsOwnNumberedLine) {
    struct Case {
        const char* what;
        int n, chosen, action;
        int row;            // where the new pair's line stands while it is edited
        const char* above;  // the line above it then
        const char* below;  // and below it
        int firstShown;     // the pair on the window's first line
    };
    // Pair 1 of the window stands in row 8, so the new pair's row is 8 + its number - firstShown.
    // After pair 13 of 20 the new pair is 14 and the window begins at 2: 8 + 14 - 2 = 20. The line
    // below shows the old neighbour under its raised number, as "4" with the x 3.00.
    const Case cases[] = {
        {"after a middle pair", 5, 2, 4, 10, "2  │      2.00  │     20.00", "4  │      3.00  │     30.00", 1},
        {"before a middle pair", 5, 3, 3, 10, "2  │      2.00  │     20.00", "4  │      3.00  │     30.00", 1},
        {"after the last pair shown", 20, 13, 4, 20, "13  │     13.00  │    130.00", "", 2},
        // The new line takes the place of "Zurück" until the list is shown anew.
        {"after the last pair", 5, 5, 4, 13, "5  │      5.00  │     50.00", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t(c.n);
        // Action 4 inserts after the chosen pair, action 3 before it, where the new pair takes the
        // chosen one's number.
        const int number = c.action == 4 ? c.chosen + 1 : c.chosen;
        EXPECT_TRUE(t.edit(pick(c.chosen) + act(c.action) + "{dump x}" + type("7") + "{dump y}" + type("70") + kLeave));
        for (const char* name : {"x", "y"}) {
            SCOPED_TRACE(name);
            const Cells& e = t.session.dump(name);
            const std::string line = e.text(c.row, 5, 33);
            EXPECT_EQ(line.substr(0, 8), number6(number) + "  ") << e.all();
            EXPECT_EQ(e.ch(c.row, 3), 251) << "the check mark";
            EXPECT_NE(e.text(c.row - 1, 5, 33).find(c.above), std::string::npos) << e.all();
            // An empty text means that the line below is not checked.
            if (*c.below) {
                EXPECT_NE(e.text(c.row + 1, 5, 33).find(c.below), std::string::npos) << e.all();
            }
            EXPECT_EQ(e.text(8, 5, 6), number6(c.firstShown));
        }
        // While x is edited, y shows the new pair's 0; then the new x.
        EXPECT_EQ(t.session.dump("x").text(c.row, 24, 13), "  │      0.00");
        EXPECT_EQ(t.session.dump("y").text(c.row, 16, 8), "    7.00");
        EXPECT_EQ(t.pairs()[std::size_t(number - 1)], std::make_pair(7.0f, 70.0f));
        EXPECT_EQ(int(t.pairs().size()), c.n + 1);
    }
}

TEST(ValueTable, NoOrTooFewPairsOpenNoEditor) {
    struct Case {
        int n;
        const char* message;
    };
    // An empty plane and one with two pairs have different messages. Neither may touch the pairs
    // or mark the data as unsaved.
    for (const Case& c : {Case{0, " Es sind keine Daten im Speicher ! "}, Case{2, " Es sind zu wenig Daten im Speicher ! "}}) {
        Table t(c.n);
        EXPECT_TRUE(t.edit("{dump message}{Enter}"));
        EXPECT_TRUE(t.session.dump("message").shows(c.message));
        EXPECT_EQ(t.st.data().PairCount, c.n);
        EXPECT_EQ(t.st.Planes.UnsavedData, 0);
    }
}

}  // namespace
}  // namespace measure
