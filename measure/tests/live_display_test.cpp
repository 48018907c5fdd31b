// The live large display: every plane read in turn and drawn in its own
// cell, a converter status at the plane's busy mark, Esc whatever the
// signal does, and the serial ports left open (the calibration closes
// them).
#include "measure/live_display.hpp"

#include <gtest/gtest.h>

#include <string>

#include "converter/serial/serial_ports.hpp"
#include "measure/calibration.hpp"
#include "measure/large_digits.hpp"
#include "measure/tests/reading_bench.hpp"

namespace measure {
namespace {

using namespace measure::support;

// The top row of the medium glyph of digit d, as it stands in the cell's
// second place (cell column 9; two decimals).
bool showsDigit(const Cells& s, int16_t plane, int d) {
    const int row = plane <= 2 ? 10 : 18;
    const int column = (plane % 2 == 1 ? 0 : 40) + 9;
    std::string cells;
    for (int c = column; c < column + 5; ++c) cells += char(s.ch(row, c));
    return cells == kMediumGlyphs[std::size_t(d + 1)].Rows[0];
}

bool portOpen(MeasureState& st, int16_t port) {
    int16_t baud = 0, parity = 0, stop = 0, data = 0, status = 0;
    converter::serial::GetLineSettings(st.Converter.Serial, port, baud, parity, stop, data, status);
    return status == 0;
}

// Plane 2 on an instrument that never answers (COM2), plane 3 on one that
// answers 3 (COM3), planes 1 and 4 on the card.
TEST(LiveDisplay, EachPlaneInItsCellAStatusAtItsMarkAndThePortsStayOpen) {
    ReadingBench b;
    platform::SerialDevice* const silent = b.instrument("silent");
    platform::SerialDevice* const answering = b.instrument("type2", 3.0);
    b.session.pc().com(2).connect(silent);
    b.session.pc().com(3).connect(answering);
    b.onCard(1, 0.014f, 0.0f, 0.0f);
    b.input(1).set(250);  // 3.5
    b.onSerial(2, 2, 2, 1.0f, 2.0f);
    b.onSerial(3, 2, 3, 1.0f, 0.0f);
    b.onCard(4, 0.01f, 0.0f, 0.0f);
    b.input(4).set(400);

    ASSERT_TRUE(b.run("{wait 15s}{dump live}{Esc}", [&] { ShowLiveValueLarge(b.st); }));
    const Cells& live = b.dump("live");
    EXPECT_EQ(live.text(9, 24, 16), "╡ Ende mit [ESC]");
    EXPECT_TRUE(showsDigit(live, 1, 3));
    EXPECT_TRUE(showsDigit(live, 2, 2));  // nothing read: its offset
    EXPECT_TRUE(showsDigit(live, 3, 3));
    EXPECT_TRUE(showsDigit(live, 4, 4));
    EXPECT_EQ(live.text(9, 45, 7), "Timeout");
    EXPECT_FALSE(showsDigit(b.session.screen(), 1, 3));

    EXPECT_EQ(b.st.Converter.OpenPortTable[3], 2);
    EXPECT_TRUE(portOpen(b.st, 3));

    ASSERT_TRUE(b.run("{Esc}{wait 9}{Esc}", [&] { CalibrateTwoPoint(b.st); }));
    for (int16_t p = 1; p <= 4; ++p) EXPECT_EQ(b.st.Converter.OpenPortTable[std::size_t(p)], 0) << p;
    EXPECT_FALSE(portOpen(b.st, 2));
    EXPECT_FALSE(portOpen(b.st, 3));
}

TEST(LiveDisplay, EscEndsItWhetherTheSignalSettlesOrNot) {
    struct Case {
        float rangeMaximum;
        std::string atMark;
    };
    const Case cases[] = {{0.0f, "═══════════"}, {10.0f, " Schwankung"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeMaximum);
        ReadingBench b;
        b.onCard(1, 0.01f, 0.0f, c.rangeMaximum);
        b.neverSettling(1);
        ASSERT_TRUE(b.run("{wait 18}{dump live}{Esc}", [&] { ShowLiveValueLarge(b.st); }));
        EXPECT_EQ(b.dump("live").text(9, 5, 11), c.atMark);
    }
}

}  // namespace
}  // namespace measure
