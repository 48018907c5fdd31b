// Each serial group model, made by its name in the instrument list, on
// COM1 and read through ReadConverter as a single reading calls it: the
// value it is set to comes back, its error reply gives its status text and
// its silence its time-out.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "converter/instrument_models.hpp"
#include "converter/tests/converter_bench.hpp"
#include "platform/devices/instrument_catalogue.hpp"
#include "platform/devices/serial_group_instruments.hpp"

namespace converter {
namespace {

using platform::InstrumentFault;
using testing::ConverterBench;
using testing::Reading;

// One row of the table below. type and channel are what the reading asks for, value is set in the
// instrument on that channel, and resolution is how far the returned value may lie from it: for
// {2, 1, 12.34, 0.005} a reading from about 12.335 to 12.345 passes.
struct ModelCase {
    int16_t type;
    int16_t channel;
    double value;
    double resolution;
    // The error reply and the status text it gives (none: the type knows no error reply).
    std::optional<InstrumentFault> error;
    // Compared character for character, so the padding blanks in the rows are part of the expected
    // text. It is ignored when error is empty.
    std::string errorStatus;
    // What a silent instrument gives (none: the reading waits for it).
    std::optional<std::string> silentStatus = "Timeout";
};

// Each test gets its own bench with one instrument plugged in. b is declared before device because
// the instrument is made from b.machine(); the same order means that b is destroyed after device.
class SerialGroupModel : public ::testing::TestWithParam<ModelCase> {
protected:
    ConverterBench b;
    std::unique_ptr<platform::SerialDevice> device;
    platform::SerialGroupInstrument* instrument = nullptr;

    // A failed ASSERT in here makes GoogleTest skip the test body, so the body can use instrument
    // without a null check of its own.
    void SetUp() override {
        const platform::InstrumentModel* model = nullptr;
        for (const platform::InstrumentModel& m : SerialGroupInstrumentModels())
            if (m.name == "type" + std::to_string(GetParam().type)) model = &m;
        ASSERT_NE(model, nullptr);
        device = model->make(b.machine());
        // setValue and setFault are reached through this class. The cast gives null if the list
        // entry makes another kind of serial device, which the next check turns into a failure
        // instead of a crash.
        instrument = dynamic_cast<platform::SerialGroupInstrument*>(device.get());
        ASSERT_NE(instrument, nullptr);
        // The port gets the bare pointer while the unique_ptr keeps ownership, so device has to
        // stay alive for as long as it is connected.
        b.pc.com(1).connect(device.get());
    }
    // Unplugs before the members are destroyed. device goes before b, so without this the port
    // would still hold the address of a deleted instrument while the bench is taken down.
    void TearDown() override { b.pc.com(1).connect(nullptr); }
    Reading read() { return b.read(GetParam().type, GetParam().channel, 1); }
};

// Up to three readings in turn on the same instrument: the good one, then the error and the
// silence if the row gives them. The faults come last, since nothing here sets the instrument back
// to normal.
TEST_P(SerialGroupModel, ReadsItsValueItsErrorAndItsSilence) {
    const ModelCase& c = GetParam();
    instrument->setValue(c.channel, c.value);
    const Reading good = read();
    // ParseReply has no rule for type 46, so even an instrument that answers ends in the time-out.
    // The value of its row is set but not compared.
    if (c.type == 46) {
        EXPECT_EQ(good.StatusText, "Timeout");  // no reply of it is ever taken
    } else {
        EXPECT_EQ(good.StatusText, "");
        EXPECT_NEAR(good.Value, c.value, c.resolution);
    }
    // Tests whether the row names a fault, not which one, so an enumerator equal to zero would
    // still run this block.
    if (c.error) {
        // From a fresh opening, so that an error of the set-up shows too.
        b.state.OpenPortTable[std::size_t(b.planes.Limits.CurrentPlane)] = 0;
        instrument->setFault(*c.error);
        const Reading bad = read();
        EXPECT_EQ(bad.StatusText, c.errorStatus);
    }
    // The port table is not reset here, so this reading starts from whatever the one before it
    // left. The empty silentStatus of type 79 skips the block, because its reading would go on
    // waiting.
    if (c.silentStatus) {
        instrument->setFault(InstrumentFault::Silent);
        const Reading silent = read();
        EXPECT_EQ(silent.StatusText, *c.silentStatus);
        EXPECT_EQ(silent.Value, -1.0f);  // the caller's value stays
        // Types 36 and 49 report silence with other texts, so the checks of time and port are not
        // applied to them.
        if (*c.silentStatus == "Timeout") {
            // The 5 s of the exchange (a round of 83's exchange alone takes
            // longer), then the port closed; 22 opens at every reading.
            EXPECT_GE(silent.MachineUs, 5000000u);
            EXPECT_LT(silent.MachineUs, 10000000u);
            EXPECT_EQ(b.state.OpenPortTable[std::size_t(b.planes.Limits.CurrentPlane)], c.type == 22 ? 22 : 0);
        }
    }
}

using F = InstrumentFault;
const std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Models, SerialGroupModel,
    ::testing::Values(ModelCase{2, 1, 12.34, 0.005, kNone, ""},
                      ModelCase{9, 1, 1234, 0.5, kNone, ""},
                      ModelCase{11, 1, 321, 0.5, F::OverflowFlag, " Überlauf   "},
                      ModelCase{13, 1, -1.5, 0.005, kNone, ""},
                      ModelCase{14, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{22, 1, 12.5, 0.001, F::Overload, "Überlauf     "},
                      ModelCase{24, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{25, 1, 51.2, 0.05, kNone, ""},
                      ModelCase{26, 1, 45, 0.5, kNone, ""},
                      ModelCase{27, 1, 51.2, 0.05, kNone, ""},
                      ModelCase{28, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{33, 1, 0.512, 0.001, F::ErrorReply, "Fehler   "},
                      ModelCase{36, 1, 1024, 1, F::OverflowFlag, "Überlauf", "Wandl-Fehler"},
                      ModelCase{42, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{43, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{44, 1, 12.5, 0.005, kNone, ""},
                      ModelCase{45, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{46, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{49, 1, 23.45, 0.005, kNone, "", "  TimeOut  "},
                      ModelCase{50, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{52, 1, 1.2345, 0.0001, kNone, ""},
                      ModelCase{53, 1, 51.2, 0.05, kNone, ""},
                      ModelCase{54, 2, 7.02, 0.005, F::OtherChannel, "Falscher Kanal"},
                      ModelCase{55, 2, 23.4, 0.005, F::OtherChannel, "Falscher Kanal"},
                      ModelCase{57, 1, 12.5, 0.0001, kNone, ""},
                      ModelCase{58, 1, 0.418, 0.0005, kNone, ""},
                      ModelCase{59, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{60, 1, 0.512, 0.0001, F::ErrorReply, "Fehler   "},
                      ModelCase{63, 1, -1.234, 0.001, F::Overload, "Überlauf "},
                      ModelCase{64, 1, 12.5, 0.0001, kNone, ""},
                      ModelCase{65, 1, 12.5, 0.0001, kNone, ""},
                      ModelCase{66, 1, 0.01234, 0.00001, F::OtherChannel, "Falscher Bereich"},
                      ModelCase{67, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{68, 1, 0.01234, 0.00001, F::OtherChannel, "Falscher Bereich"},
                      ModelCase{69, 11, 7.02, 0.005, F::Overload, " Überlauf  "},
                      ModelCase{70, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{71, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{72, 1, 12.5, 0.001, kNone, ""},
                      ModelCase{73, 3, 12.5, 0.005, kNone, ""},
                      ModelCase{74, 2, 200, 0.5, kNone, ""},
                      ModelCase{77, 1, -1.234, 0.001, F::Underload, "Unterlauf "},
                      ModelCase{78, 1, 12.5, 0.0001, kNone, ""},
                      ModelCase{79, 1, 12.5, 0.05, kNone, "", std::nullopt},
                      ModelCase{80, 2, 12.5, 0.0001, kNone, ""},
                      ModelCase{82, 9, 47, 0.001, F::Overload, "Überlauf "},
                      ModelCase{83, 1, 0.512, 0.001, F::OtherChannel, "Falscher Bereich"}),
    [](const ::testing::TestParamInfo<ModelCase>& p) { return "type" + std::to_string(p.param.type); });

// A reading for type 34 is handled as type 33: the type33 instrument answers the request, and the
// result carries 33 as its DeviceType.
TEST(SerialGroupModelList, Type33ServesType34) {
    ConverterBench b;
    const platform::InstrumentModel* model = nullptr;
    // Runs through the whole list without stopping at type33, so that a type34 entry further on is
    // found too.
    for (const platform::InstrumentModel& m : SerialGroupInstrumentModels()) {
        EXPECT_NE(m.name, "type34");
        if (m.name == "type33") model = &m;
    }
    ASSERT_NE(model, nullptr);
    const std::unique_ptr<platform::SerialDevice> device = model->make(b.machine());
    // This cast is unchecked. It relies on the type33 row above, where the same model goes through
    // a dynamic_cast.
    static_cast<platform::SerialGroupInstrument&>(*device).setValue(1, 0.25);
    b.pc.com(1).connect(device.get());
    const Reading r = b.read(34, 1, 1);
    // Unplugged while device still exists; declared after b, it is destroyed first at the end of
    // the scope.
    b.pc.com(1).connect(nullptr);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_NEAR(r.Value, 0.25, 0.001);
    EXPECT_EQ(r.DeviceType, 33);
}

}  // namespace
}  // namespace converter
