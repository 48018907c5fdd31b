// ReadConverter's dispatch, its status-code map, the simulated signal and
// the device types whose branches answer "Wandl-Fehler" for now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "converter/converter_routine.hpp"
#include "converter/tests/converter_bench.hpp"
#include "converter/tests/port_log.hpp"

namespace converter {
namespace {

using testing::ConverterBench;
using testing::LoggedPorts;
using testing::PortLogLines;
using testing::Reading;

// Every port but the interrupt controllers' (the timer's end of interrupt).
const LoggedPorts kAllButPic{{0x0000, 0x001F}, {0x0022, 0x009F}, {0x00A2, 0xFFFF}};

// BusyWait(250): 250 units of 1/44 tick.
constexpr double kSignalWaitUs = 250.0 * 54925.4 / 44.0;

// Mixes types outside 1 to 84 (0, -3, 85) with four inside that range, and runs the same twenty
// readings on two fresh benches.
TEST(SimulatedSignal, TypesWithoutBranchShareOneCurveThatRepeatsEveryRun) {
    const std::vector<int16_t> types{0, -3, 85, 10, 16, 20, 51};
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        ConverterBench b;
        std::vector<float> values;
        for (int i = 1; i <= 20; ++i) {
            // The type changes with each reading, from -3 at i = 1 to 51 at i = 20. A curve kept
            // per type would not reach its twentieth reading here, so the step expected below
            // proves that the state is shared.
            const int16_t type = types[std::size_t(i) % types.size()];
            const Reading r = b.read(type, 1, 0x378, -1.0f, "x");
            SCOPED_TRACE("reading " + std::to_string(i) + " type " + std::to_string(type));
            EXPECT_EQ(r.StatusText, "x");  // left alone
            EXPECT_EQ(r.DeviceType, type);
            // The first reading lifts X from 0 to 1, and X stays there until the counter wraps at
            // the twentieth, which adds 0.3. That gives about 71.4 and then 92.9; the tolerance of
            // 4 leaves room for the noise.
            EXPECT_NEAR(r.Value, i < 20 ? 1000.0 / 14.0 : 1.3 * 1000.0 / 14.0, 4.0);
            // The wait comes to about 312,076 microseconds, and the reading may differ from it by
            // 1.5 ms.
            EXPECT_NEAR(double(r.MachineUs), kSignalWaitUs, 1500.0);
            values.push_back(r.Value);
        }
        // The noise is there: not every reading alike.
        EXPECT_NE(values[0], values[1]);
        // The second run has to match exactly, noise included, because a new bench starts the
        // random sequence from the same point.
        if (run == 0)
            first = values;
        else
            EXPECT_EQ(values, first);  // the run time's RND is never reseeded
        // The port argument 0x378 must not be touched either. Only 0x20, 0x21, 0xA0 and 0xA1 are
        // left out of the check.
        EXPECT_TRUE(PortLogLines(b.machine(), kAllButPic).empty());
    }
}

// The signal state before one reading, and the state expected after it.
struct SignalStep {
    float X, D;
    int16_t Counter;
    float NewX, NewD;
    int16_t NewCounter;
};

class SimulatedSignalSteps : public ::testing::TestWithParam<SignalStep> {};

// Puts the state in place directly, so one reading is enough to reach any point of the curve.
TEST_P(SimulatedSignalSteps, TurnsJumpsAndSteps) {
    const SignalStep& c = GetParam();
    ConverterBench b;
    b.state.Signal = SimulatedSignalState{c.X, c.D, c.Counter};
    const Reading r = b.read(10, 1, 0);
    // The comparison is exact, so the table writes a stepped value as the sum 4.9f + 0.3f; a
    // literal 5.2f could differ in the last bit.
    EXPECT_EQ(b.state.Signal.X, c.NewX);
    EXPECT_EQ(b.state.Signal.D, c.NewD);
    EXPECT_EQ(b.state.Signal.Counter, c.NewCounter);
    EXPECT_NEAR(r.Value, c.NewX * 1000.0f / 14.0f, 4.0f);
}

// The rows also fix the order within a reading. Starting at 4.9 the step ends at 5.2 without a
// jump, while starting at 5.2 jumps to 9, so the jump is decided before the step. At 0.9 with
// counter 19, X is first set to 1 and the direction turned, then the step makes it 1.3.
INSTANTIATE_TEST_SUITE_P(
    Curve, SimulatedSignalSteps,
    ::testing::Values(SignalStep{0.0f, 0.0f, 0, 1.0f, 0.3f, 1},                   // the first reading
                      SignalStep{4.9f, 0.3f, 19, 4.9f + 0.3f, 0.3f, 0},           // a step, every 20th
                      SignalStep{5.2f, 0.3f, 3, 9.0f, 0.3f, 4},                   // up over the steep part
                      SignalStep{8.8f, -0.3f, 3, 5.0f, -0.3f, 4},                 // down over it
                      SignalStep{13.1f, 0.3f, 5, 13.0f, -0.3f, 6},                // turns at the top
                      SignalStep{0.9f, -0.3f, 19, 1.0f + 0.3f, 0.3f, 0},          // and at the bottom
                      SignalStep{5.0f, 0.3f, 0, 5.0f, 0.3f, 1},                   // 5 itself is no jump
                      SignalStep{6.0f, 0.15f, 0, 6.0f, 0.15f, 1}));  // only a step of exactly 0.3 jumps

// The serial, IEEE-488, modem-line and direct-UART device types.
const std::vector<int16_t> kUnserved{};
// The IEEE-488, modem-line and direct-UART device types (their own tests).
const std::vector<int16_t> kDirectInstruments{18, 48, 62, 75, 84};
// The serial instruments with a command and reply protocol (their own tests).
const std::vector<int16_t> kSerialInstruments{2,  9,  11, 13, 14, 22, 24, 25, 26, 27, 28, 33, 36, 42, 43, 44, 45, 46,
                                              49, 50, 52, 53, 54, 55, 57, 58, 59, 60, 63, 64, 65, 66, 67, 68, 69, 70,
                                              71, 72, 73, 74, 77, 78, 79, 80, 82, 83};

// Walks all numbers from 1 to 84, skips those in the device lists and type 34, and reads the rest.
TEST(Dispatch, EveryOtherTypeUpToEightyFourIsUnservedOrSimulated) {
    const std::vector<int16_t> devices{1,  3,  4,  5,  6,  7,  8,  12, 15, 17, 19, 21, 23, 29, 30, 31,
                                       32, 35, 37, 38, 39, 40, 41, 47, 56, 61, 76, 81};
    const std::vector<int16_t> simulated{10, 16, 20, 51};
    auto in = [](const std::vector<int16_t>& v, int16_t t) { return std::find(v.begin(), v.end(), t) != v.end(); };
    for (int16_t type = 1; type <= 84; ++type) {
        if (in(devices, type) || in(kSerialInstruments, type) || in(kDirectInstruments, type) || type == 34)
            continue;
        SCOPED_TRACE("type " + std::to_string(type));
        // On two booleans this is an exclusive or: a type found in both lists or in neither fails.
        // A number dropped from the device lists therefore shows up here instead of going
        // untested.
        EXPECT_NE(in(kUnserved, type), in(simulated, type));
        // A new bench for each type keeps every reading the first of its curve, where X is 1 and
        // the value about 71.4.
        ConverterBench b;
        const Reading r = b.read(type, 1, 1, 12.5f);
        if (in(simulated, type)) {
            EXPECT_EQ(r.StatusText, "");
            EXPECT_NEAR(r.Value, 1000.0 / 14.0, 4.0);
        } else {
            EXPECT_EQ(r.StatusText, "Wandl-Fehler");
            EXPECT_EQ(r.Value, 12.5f);
        }
    }
}

// The routine receives the device type by reference, so the caller's own variable changes from 34
// to 33. The value passed in, 3, must survive the timeout.
TEST(UnservedDevices, TypeThirtyFourComesBackAsThirtyThree) {
    ConverterBench b;
    const Reading r = b.read(34, 1, 1, 3.0f);
    EXPECT_EQ(r.DeviceType, 33);
    EXPECT_EQ(r.StatusText, "Timeout");  // nothing on COM1 answers
    EXPECT_EQ(r.Value, 3.0f);
}

// One code with the device type it is applied for, and the value and text it must leave behind.
struct CodeCase {
    int32_t Code;
    int16_t DeviceType;
    float Value;
    const char* Text;
};

class StatusCodes : public ::testing::TestWithParam<CodeCase> {};

// The value starts at -1 in the bench's Call, so an expected 0 shows that the code really wrote
// it.
TEST_P(StatusCodes, GiveTheirValueAndText) {
    const CodeCase& c = GetParam();
    ConverterBench b;
    ConverterBench::Call k;
    k.DeviceType = c.DeviceType;
    k.StatusText = "";
    ConverterCall call = b.callOf(k);
    ApplyConverterStatusCode(call, c.Code);
    EXPECT_EQ(k.Value, c.Value);
    EXPECT_EQ(k.StatusText, c.Text);
    // Ties the two functions together: a code counts as a status code exactly when the table gives
    // it a text.
    EXPECT_EQ(IsConverterStatusCode(c.Code), std::string(c.Text).size() > 0);
}

// The device type matters for 32762 and 32763: type 11 gets -1999 and 1999, where types 5 and 6
// get -99 and 999. Code 32761 has a text but keeps its own number as the value. Numbers without a
// text, such as 123, -45 and 32759 just below the status range, pass through as plain values. The
// padding spaces belong to the texts and are compared too.
INSTANTIATE_TEST_SUITE_P(Map, StatusCodes,
                         ::testing::Values(CodeCase{32760, 5, 0.0f, " Ber. falsch"},
                                           CodeCase{32761, 5, 32761.0f, "Instabilität"},
                                           CodeCase{32762, 5, -99.0f, " Unterlauf  "},
                                           CodeCase{32762, 11, -1999.0f, " Unterlauf  "},
                                           CodeCase{32763, 6, 999.0f, " Überlauf   "},
                                           CodeCase{32763, 11, 1999.0f, " Überlauf   "},
                                           CodeCase{32764, 5, 0.0f, " Kein Signal"},
                                           CodeCase{32765, 5, 0.0f, " Kein Signal"},
                                           CodeCase{32766, 19, 0.0f, " Kein Signal"},
                                           CodeCase{32767, 30, 0.0f, " Kein Port  "},
                                           CodeCase{123, 5, 123.0f, ""},
                                           CodeCase{-45, 5, -45.0f, ""},
                                           CodeCase{32759, 5, 32759.0f, ""}));

// The bench starts on plane 1, so 3 can only come from the record changed here.
TEST(ReadConverter, CurrentPlaneComesFromThePlaneRecords) {
    ConverterBench b;
    b.planes.Limits.CurrentPlane = 3;
    EXPECT_EQ(CurrentPlane(b.tk), 3);
}

}  // namespace
}  // namespace converter
