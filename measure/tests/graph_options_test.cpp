// The marker and colour lists of the graph options on CGA and EGA.
#include "measure/graph_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/tests/graph_bench.hpp"

namespace measure {
namespace {

using support::GraphBench;

// The three values of a plane's style as one comparable value, so a single EXPECT_EQ covers them
// and a failure prints all three through the operator below.
struct Style {
    int16_t foreground, background, marker;
    friend bool operator==(const Style&, const Style&) = default;
};
std::ostream& operator<<(std::ostream& os, const Style& s) {
    return os << "{" << s.foreground << ", " << s.background << ", " << s.marker << "}";
}

TEST(GraphOptions, TheListsSetTheMarkerAndOnEgaTheColoursOfTheCurrentPlane) {
    using platform::AdapterKind;
    struct Case {
        const char* what;
        AdapterKind adapter;
        std::string keys;
        Style after;  // plane 2 starts as {12, 1, 3}
    };
    // The marker list opens on the marker in use: from 3, {Down} gives 4 and {Up} gives 2. {Home}
    // is 1 in the colour list but 0 in the background list, hence {2, 0, 2}. In the last case
    // colour 4 is taken before the way back, and Esc in the colour list does not undo it.
    const std::vector<Case> cases = {
        {"CGA ends after the marker", AdapterKind::Cga, "{Home}{Enter}", {12, 1, 1}},
        {"Hercules ends after the marker", AdapterKind::Hercules, "{Down}{Enter}", {12, 1, 4}},
        {"Esc in the marker list", AdapterKind::Ega, "{Home}{Esc}", {12, 1, 3}},
        {"the marker list's last item", AdapterKind::Ega, "{End}{Enter}", {12, 1, 3}},
        {"marker, colour and background", AdapterKind::Ega, "{Up}{Enter}{wait 9}{Home}{Down}{Enter}{wait 9}{Home}{Enter}",
         {2, 0, 2}},
        {"background list back to the colours, their list back to the markers", AdapterKind::Ega,
         "{Enter}{wait 9}{Home}{Down}{Down}{Down}{Enter}{wait 9}{End}{Enter}{wait 9}{Esc}{wait 9}{Down}{Enter}"
         "{wait 9}{Esc}{wait 9}{Esc}",
         {4, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphBench b(c.adapter);
        // Plane 2 rather than the bench's plane 1, so a change written to the wrong plane shows up
        // in the copy taken next.
        b.st.limits().CurrentPlane = 2;
        const toolkit::PlaneStyle first = b.st.Planes.Styles[1];
        const int16_t slotColour = b.st.uiColour(b.st.menuSlot());
        // The keys end with the last list expected. On CGA and Hercules a colour list opened after
        // the marker would wait for more keys and make run return false.
        ASSERT_TRUE(b.run("{wait 9}" + c.keys, [&] { EditGraphOptions(b.st); }));
        const toolkit::PlaneStyle& s = b.st.Planes.Styles[2];
        EXPECT_EQ((Style{s.EgaForeground, s.EgaBackground, s.PointMarkerShape}), c.after);
        const toolkit::PlaneStyle& other = b.st.Planes.Styles[1];
        EXPECT_EQ((Style{other.EgaForeground, other.EgaBackground, other.PointMarkerShape}),
                  (Style{first.EgaForeground, first.EgaBackground, first.PointMarkerShape}));
        // The menu slot's colour must be the same after the lists as before them.
        EXPECT_EQ(b.st.uiColour(b.st.menuSlot()), slotColour);
    }
}

TEST(GraphOptions, BackFromTheBackgroundListTheColourListShowsTheColourTaken) {
    GraphBench b(platform::AdapterKind::Ega);
    // Colour 4 ("rot"), then "zurück" in the background list.
    const std::string keys = "{wait 9}{Enter}{wait 9}{Home}{Down}{Down}{Down}{Enter}{wait 9}{dump background}{End}{Enter}"
                             "{wait 9}{dump colours}{Esc}{wait 9}{Esc}";
    // The first {Enter} keeps the marker, and {Home} with three {Down} reaches colour 4. {End}
    // leaves the background list without a choice, so the background stays 1, and the two {Esc}
    // close the colour list and then the marker list.
    ASSERT_TRUE(b.run(keys, [&] { EditGraphOptions(b.st); }));
    const support::Cells& background = b.session.dump("background");
    EXPECT_TRUE(background.shows("Hintergrundfarbe"));
    const support::Cells& colours = b.session.dump("colours");
    EXPECT_TRUE(colours.shows("Zeichenfarbe"));
    // The second dump is taken after the way back, so the background list's title must be gone
    // from the screen.
    EXPECT_FALSE(colours.shows("Hintergrundfarbe"));
    // The highlighted line of the colour list is the colour taken.
    const int row = colours.rowOf("rot        ");
    ASSERT_NE(row, 0);
    const int col = colours.colOf(row, "rot        ");
    EXPECT_NE(colours.attr(row, col), colours.attr(colours.rowOf("blau       "), col));
    EXPECT_EQ(b.st.Planes.Styles[1].EgaForeground, 4);
    EXPECT_EQ(b.st.Planes.Styles[1].EgaBackground, 1);
}

}  // namespace
}  // namespace measure
