// The version box: its texts where they stand and in their colours, and
// the screen as it was after a key.
#include "measure/version_box.hpp"

#include <gtest/gtest.h>

#include "measure/tests/session.hpp"
#include "toolkit/windows.hpp"

namespace measure {
namespace {

using namespace measure::support;

TEST(ShowVersionBox, ShowsVersionAndDateUntilAKeyThenTheScreenAsItWas) {
    Session session;
    MeasureState& st = session.newState();
    FillDefaults(st);
    toolkit::SetDefaultUiColours(st.Tk.Colours, false);
    st.palette(3) = 3;
    toolkit::ClearDesktopRows(st.Tk, 2, 24);
    const Cells before = session.screen();
    session.keys("{dump box}x");
    ASSERT_TRUE(session.runUntilIdle([&] { ShowVersionBox(st); }));
    const Cells& box = session.dump("box");
    struct Text {
        int row, col;
        const char* text;
        uint8_t attribute;
    };
    for (const Text& t : {Text{9, 8, " Sie benutzen das Programm ZAVOLEK IV- Version:", 0x03},
                          Text{11, 8, " Diese Bearbeitung stammt vom                 :", 0x03},
                          Text{9, 58, "  5.00", 0x30}, Text{11, 58, "15.02.1995", 0x30}}) {
        EXPECT_EQ(box.text(t.row, t.col, int(std::string(t.text).size())), t.text) << t.text;
        EXPECT_EQ(box.attr(t.row, t.col + 2), t.attribute) << t.text;
    }
    EXPECT_EQ(box.ch(7, 6), 0xC9);  // the frame's corner
    EXPECT_EQ(session.screen().words, before.words);
}

}  // namespace
}  // namespace measure
