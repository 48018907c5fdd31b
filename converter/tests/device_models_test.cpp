// --device: the parser against the registry, and the models on the PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "converter/tests/converter_bench.hpp"

namespace converter {
namespace {

using testing::ConverterBench;

// Changes nothing but the adapter in the bench's own configuration, so a refusal or an acceptance
// in the tests below comes down to the card alone.
platform::PcConfig withAdapter(platform::AdapterKind a) {
    platform::PcConfig c = ConverterBench::benchConfig();
    c.adapter = a;
    return c;
}

// Both spellings must end at one port: 378h = 3*256 + 7*16 + 8 = 888. The first half checks what
// the parser returns, the loop then checks that a model attached from either text really answers
// at 888.
TEST(DeviceOption, DecimalAndHexPortsAreTheSame) {
    std::string why;
    const auto dec = ParseDeviceRequest("3@888=100", DeviceModelRegistry(), why);
    const auto hex = ParseDeviceRequest("3@378h=100", DeviceModelRegistry(), why);
    ASSERT_TRUE(dec && hex) << why;
    EXPECT_EQ(dec->Type, 3);
    EXPECT_EQ(dec->Port, uint16_t(0x378));
    EXPECT_EQ(hex->Port, dec->Port);
    EXPECT_EQ(hex->Value, "100");
    for (const std::string text : {"3@888=100", "3@378h=100"}) {
        // A new bench and a new owner list for each text keep the port free for the second
        // spelling. The owners are declared after the bench and so are destroyed first, while the
        // machine still exists.
        ConverterBench b;
        std::vector<ModelOwner> owners;
        ASSERT_TRUE(AttachDeviceModels(b.pc, {text}, DeviceModelRegistry(), owners, why)) << why;
        EXPECT_EQ(owners.size(), 1u);
        const testing::Reading r = b.read(3, 1, 888);
        EXPECT_EQ(r.Value, 100.0f) << text;
        EXPECT_EQ(r.StatusText, "") << text;
    }
}

TEST(DeviceOption, FixedAddressTypesTakeNoPort) {
    std::string why;
    for (const std::string text : {"8=12345", "19=123", "23=1", "31=61", "32=61", "41=200"})
        EXPECT_TRUE(ParseDeviceRequest(text, DeviceModelRegistry(), why)) << text << ": " << why;
}

struct Refusal {
    std::vector<std::string> Specs;
    const char* Why;  // part of the message
    platform::AdapterKind Adapter = platform::AdapterKind::Ega;
};

class DeviceOptionRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DeviceOptionRefusals, SayWhyAndLeaveNothingAttached) {
    const Refusal& c = GetParam();
    // The adapter is part of the case because the ports a model may take depend on it: 3BCh is
    // refused with EgaMono here, yet accepted with Mda and Hercules further down.
    ConverterBench b(withAdapter(c.Adapter));
    std::vector<ModelOwner> owners;
    std::string why;
    EXPECT_FALSE(AttachDeviceModels(b.pc, c.Specs, DeviceModelRegistry(), owners, why));
    EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    // rfind with position 0 matches only at the very start of the message. Specs.back() is the
    // refused spec: with "3@888=1" and "15@378h=2" the message must name the second, although the
    // first was in order.
    EXPECT_EQ(why.rfind("--device " + c.Specs.back() + ": ", 0), 0u) << why;
    // Attaching is all or nothing. In the two-spec case the first model is acceptable by itself,
    // but neither an owner nor a device at 378h may be left behind once the second is refused.
    EXPECT_TRUE(owners.empty());
    EXPECT_EQ(b.machine().portDevice(0x378), nullptr);
}

// Several cases sit right at a limit: 65536 is one more than 16 bits hold, 300 is above the 255 of
// an eight-bit value, 4096 is one above 4095, and "h" alone has the hex mark but no digits. The
// pair 888 and 378h is one port written in two ways, so the clash must be found on the parsed
// number and not on the text.
INSTANTIATE_TEST_SUITE_P(
    Specs, DeviceOptionRefusals,
    ::testing::Values(Refusal{{"31@300h=1"}, "has a fixed address"},
                      Refusal{{"8@300h=1"}, "has a fixed address"},
                      Refusal{{"19@888=1"}, "has a fixed address"},
                      Refusal{{"23@301h=1"}, "has a fixed address"},
                      Refusal{{"32@256=1"}, "has a fixed address"},
                      Refusal{{"41@280h=1"}, "has a fixed address"},
                      Refusal{{"3=100"}, "needs its port"},
                      Refusal{{"22@888=1"}, "no device model"},
                      Refusal{{"3@3F8h=1"}, "the UART of COM1"},
                      Refusal{{"3@888=1", "15@378h=2"}, "taken by another --device"},
                      Refusal{{"3@888=300"}, "bad value \"300\""},
                      Refusal{{"1@888=4096"}, "bad value"},
                      Refusal{{"39@888=volts"}, "bad value"},
                      Refusal{{"3@3D8h=1"}, "the video adapter"},
                      Refusal{{"3@3BCh=1"}, "the video adapter", platform::AdapterKind::EgaMono},
                      Refusal{{"3@888"}, "TYPE[@PORT]=VALUE"},
                      Refusal{{"x@888=1"}, "device type number"},
                      Refusal{{"@888=1"}, "device type number"},
                      Refusal{{"3@0=1"}, "bad port"},
                      Refusal{{"3@37Gh=1"}, "bad port"},
                      Refusal{{"3@65536=1"}, "bad port"},
                      Refusal{{"3@h=1"}, "bad port"},
                      Refusal{{"3@FFFFh=1"}, "FFFFh"}));

TEST(DeviceOption, MonochromeCardsPrinterPortIsFreeForAModel) {
    for (const auto adapter : {platform::AdapterKind::Mda, platform::AdapterKind::Hercules}) {
        ConverterBench b(withAdapter(adapter));
        std::vector<ModelOwner> owners;
        std::string why;
        ASSERT_TRUE(AttachDeviceModels(b.pc, {"3@3BCh=77"}, DeviceModelRegistry(), owners, why)) << why;
        EXPECT_EQ(b.read(3, 2, 0x3BC).Value, 77.0f);
        // The card's own registers stay with it.
        EXPECT_EQ(b.machine().portDevice(0x3B8), &b.pc.video);
    }
}

// Two models of one type may stand side by side as long as their ports differ; each must answer
// with its own value, 10 at 378h and 20 at 278h.
TEST(DeviceOption, SeveralModelsOnTheirOwnPorts) {
    ConverterBench b;
    std::vector<ModelOwner> owners;
    std::string why;
    ASSERT_TRUE(AttachDeviceModels(b.pc, {"3@888=10", "3@278h=20", "31=61"}, DeviceModelRegistry(), owners, why))
        << why;
    EXPECT_EQ(owners.size(), 3u);
    EXPECT_EQ(b.read(3, 1, 0x378).Value, 10.0f);
    EXPECT_EQ(b.read(3, 1, 0x278).Value, 20.0f);
    owners.clear();  // dropping the owners takes the models off the bus
    EXPECT_EQ(b.machine().portDevice(0x378), nullptr);
    EXPECT_EQ(b.machine().portDevice(0x100), nullptr);
}

TEST(DeviceOption, HelpNamesEveryTypeWithItsValue) {
    const std::string help = DeviceOptionHelp(DeviceModelRegistry());
    for (const char* part : {"TYPE[@PORT]=VALUE", "888", "378h", "=0..255", "@PORT=0..4095"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " in " << help;
    for (int type : {1, 3, 4, 5, 6, 7, 8, 12, 15, 17, 19, 21, 23, 29, 30, 31, 32, 35, 37, 38, 39, 40, 41, 47, 56,
                         61, 76, 81})
        EXPECT_NE(FindDeviceModel(DeviceModelRegistry(), int16_t(type)), nullptr) << type;
    // The lookup gives null for a type without a model. Type 22 is also the one refused above with
    // "no device model".
    for (int type : {0, 2, 10, 11, 22, 33, 85}) EXPECT_EQ(FindDeviceModel(DeviceModelRegistry(), int16_t(type)), nullptr);
}

}  // namespace
}  // namespace converter
