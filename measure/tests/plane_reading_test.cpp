// The single reading: the stability test against the previous reading in
// the large display, the status at the busy mark, the graphs' silent
// reading, and each plane reading from its own last raw value.
#include "measure/plane_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/tests/reading_bench.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace measure {
namespace {

using namespace measure::support;

// Plane 1's busy mark as the live display places it.
constexpr int16_t kRow = 9;
constexpr int16_t kColumn = 2;

// errorFlag starts at -1, a value no test expects, so a call that leaves it unwritten is noticed.
// returned is false if the call was still waiting when the run ended.
struct Outcome {
    int16_t errorFlag = -1;
    bool returned = false;
};

Outcome measure(ReadingBench& b, const std::string& script = "") {
    Outcome out;
    out.returned = b.run(script, [&] {
        int16_t column = kColumn, row = kRow, request = 0, target = 0, stepFlag = 0, spare = 0;
        MeasurePlaneValue(b.st, column, row, out.errorFlag, request, target, stepFlag, spare);
    });
    return out;
}

TEST(SingleReading, AReadingIsTakenWhenItStaysWithinTwoPercentOfTheRange) {
    struct Case {
        const char* what;
        float rangeMaximum;
        std::vector<int> raws;  // factor 0.01
        bool keyWaiting;
        uint64_t readings;
        float reading;
        int16_t errorFlag;
        std::string shown;  // at the busy mark + 3
    };
    // Two percent of a maximum of 10 is 0.2. Raw 500, 530 and 535 give 5.00, 5.30 and 5.35: 0.30
    // apart is too much, 0.05 is accepted, hence three readings. 519 is only 0.19 from 500 and
    // passes as the second. With a maximum of 0 or below the first reading stands.
    const Case cases[] = {
        {"settles at the third", 10, {500, 530, 535}, false, 3, 5.35f, 0, "══════════════════"},
        {"within 0.2 at once", 10, {500, 519}, false, 2, 5.19f, 0, "══════════════════"},
        {"no range takes the first", 0, {500, 900}, false, 1, 5.0f, 0, "══════════════════"},
        {"a negative range too", -10, {500, 900}, false, 1, 5.0f, 0, "══════════════════"},
        {"a waiting key stops it", 10, {500, 900}, true, 1, 5.0f, 1, " Schwankung       "},
        {"a status shows", 0, {4095}, false, 1, 40.95f, 1, "Wandlergrenze     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingBench b;
        b.onCard(1, 0.01f, 0.0f, c.rangeMaximum);
        b.raws(1, c.raws);
        // Blanks the row first, so that the double line expected after a good reading has to come
        // from the call itself.
        toolkit::machine::FastPrint(b.st.Tk.Low, 1, kRow, std::string(40, ' '), 7);
        if (c.keyWaiting) toolkit::machine::StuffKeyboard(b.st.Tk.Low, "x");
        const Outcome out = measure(b);
        ASSERT_TRUE(out.returned);
        EXPECT_EQ(b.readings(1), c.readings);
        EXPECT_FLOAT_EQ(b.st.Measurement.CurrentReading, c.reading);
        // The value is also kept as the previous reading when a key or a status ended the
        // measurement, not just after a stable one.
        EXPECT_FLOAT_EQ(b.st.Measurement.PreviousReading, c.reading);
        EXPECT_EQ(out.errorFlag, c.errorFlag);
        const Cells s = b.session.screen();
        EXPECT_EQ(s.text(kRow, kColumn + 3, 18), c.shown);
        // The busy mark goes; after a fault the place is black on white.
        EXPECT_EQ(s.text(kRow, kColumn, 2), "  ");
        EXPECT_EQ(s.attr(kRow, kColumn), c.errorFlag ? 0x70 : b.st.uiColour(b.st.menuSlot()));
        // The waiting key stops the repetition but is not taken from the buffer, so it is still
        // there for whoever reads the keyboard next.
        EXPECT_EQ(toolkit::machine::CountKeysWaiting(b.st.Tk.Low), c.keyWaiting ? 1 : 0);
    }
}

TEST(SingleReading, TheGraphsReadWithoutPrintingOrTestingStability) {
    ReadingBench b;
    b.st.Planes.Presets.DisplayMode = 1;
    b.onCard(1, 0.01f, 0.5f, 10);
    b.raws(1, {4095, 100});
    // 3.0 is far more than 0.2 from the 41.45 expected (4095 x 0.01 + 0.5), so a stability test
    // would have asked for a second reading. It must also come out unchanged.
    b.st.Measurement.PreviousReading = 3.0f;
    const Cells before = b.session.screen();
    const Outcome out = measure(b);
    ASSERT_TRUE(out.returned);
    // In this display mode the converter's status is left in ConverterStatusText alone; the error
    // flag stays 0 and the screen is untouched.
    EXPECT_EQ(out.errorFlag, 0);
    EXPECT_EQ(b.readings(1), 1u);
    EXPECT_FLOAT_EQ(b.st.Measurement.CurrentReading, 41.45f);
    EXPECT_EQ(b.st.Measurement.ConverterStatusText, "Wandlergrenze");
    EXPECT_FLOAT_EQ(b.st.Measurement.PreviousReading, 3.0f);
    EXPECT_EQ(b.session.screen().words, before.words);
}

// Plane 2 reads a serial instrument on COM2 that can be swapped for one
// that never answers.
TEST(SingleReading, AFailedReadingKeepsThePlanesOwnLastValue) {
    ReadingBench b;
    platform::SerialDevice* const answering = b.instrument("type2", 12.5);
    platform::SerialDevice* const silent = b.instrument("silent");
    // Factor 2 and offset 1 turn the instrument's 12.5 into 26, and a raw value of 0 into 1.
    b.onSerial(2, 2, 2, 2.0f, 1.0f);
    b.onCard(1, 0.014f, 0.0f, 0.0f);
    b.raws(1, {250});
    struct Step {
        int16_t plane;
        platform::SerialDevice* onCom2;
        float reading;
        std::string status;
    };
    // The order matters. Plane 2 fails right after plane 1 has read raw 250, once before and once
    // after its own first success. Were the last raw value shared between planes, both failures
    // would show 250 x 2 + 1 = 501 instead of 1 and 26.
    const Step steps[] = {
        {1, nullptr, 3.5f, ""},
        {2, silent, 1.0f, "Timeout"},  // nothing read yet: raw 0
        {2, answering, 26.0f, ""},
        {1, nullptr, 3.5f, ""},
        {2, silent, 26.0f, "Timeout"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.plane) + " " + s.status);
        b.session.pc().com(2).connect(s.onCom2);
        b.st.limits().CurrentPlane = s.plane;
        // Plane 2's busy mark stands at column 42, so its status text is looked for three columns
        // further on, at 45.
        int16_t column = s.plane == 1 ? 2 : 42;
        int16_t row = 9, error = 0, request = 0, target = 0, stepFlag = 0, spare = 0;
        ASSERT_TRUE(b.run("", [&] { MeasurePlaneValue(b.st, column, row, error, request, target, stepFlag, spare); }));
        EXPECT_FLOAT_EQ(b.st.Measurement.CurrentReading, s.reading);
        EXPECT_EQ(b.st.Measurement.ConverterStatusText, s.status);
        EXPECT_EQ(error, s.status.empty() ? 0 : 1);
        if (!s.status.empty()) {
            EXPECT_EQ(b.session.screen().text(9, 45, 7), s.status);
        }
    }
}

TEST(SingleReading, TheCallWritesThePlanesDeviceBack) {
    // Type 34 reads as 33 and says so in the caller's device type.
    ReadingBench b;
    platform::SerialDevice* const instrument = b.instrument("type33", 0.25);
    b.session.pc().com(3).connect(instrument);
    b.onSerial(3, 34, 3, 1.0f, 0.0f);
    // Bound before the call and read after it, so the check below sees the type as the call left
    // it.
    const toolkit::PlaneOptions& o = b.st.options(3);
    b.st.limits().CurrentPlane = 3;
    int16_t request = 0, target = 0, stepFlag = 0;
    float raw = 0.0f;
    ASSERT_TRUE(b.run("", [&] { raw = ReadCurrentPlane(b.st, request, target, stepFlag); }));
    EXPECT_NEAR(raw, 0.25f, 0.001f);
    EXPECT_EQ(o.DeviceType, 33);
    // The write goes to the plane that was read; plane 1 keeps its own device type.
    EXPECT_EQ(b.st.options(1).DeviceType, 1);
}

}  // namespace
}  // namespace measure
