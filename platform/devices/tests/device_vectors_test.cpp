// Devices own the vectors they set: one that goes gives them back, and
// the BIOS services it installed are no longer reachable.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/devices/pc.hpp"
#include "platform/devices/printers.hpp"

namespace platform {
namespace {

// Checks that a device hands back the interrupt vectors it took when it is destroyed, and that its
// handlers go with it. A case names a device, the vectors it takes and a function that builds a
// second one on a finished Pc, which already has its own. The test body records the vectors
// before, during and after that device's life. A separate test switches the Pc's own mouse driver
// off and on again.
struct DeviceCase {
    const char* what;
    std::vector<uint8_t> vectors;
    // Builds a second device of the kind on the machine and installs it.
    std::function<std::shared_ptr<void>(Pc&)> install;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of
// DeviceCase. It prints the device's name in place of raw bytes.
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.what; }

class DeviceVectors : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceVectors, ADeviceThatGoesGivesItsVectorsBack) {
    const DeviceCase& c = GetParam();
    Pc pc;
    Machine& m = pc.machine;
    std::vector<FarPtr> before;
    // These are the handlers of the Pc's own devices, not empty vectors, so restoring means going
    // back to a working predecessor.
    for (uint8_t v : c.vectors) before.push_back(m.getVector(v));
    std::shared_ptr<void> device = c.install(pc);
    std::vector<FarPtr> installed;
    for (std::size_t i = 0; i < c.vectors.size(); ++i) {
        installed.push_back(m.getVector(c.vectors[i]));
        EXPECT_NE(installed[i], before[i]) << int(c.vectors[i]);
        EXPECT_TRUE(m.hasHandler(installed[i]));
    }
    // The pointer is the sole owner. Although typed void, it keeps the deleter of the concrete
    // class, so the right destructor runs.
    device.reset();
    for (std::size_t i = 0; i < c.vectors.size(); ++i) {
        EXPECT_EQ(m.getVector(c.vectors[i]), before[i]) << int(c.vectors[i]);
        EXPECT_FALSE(m.hasHandler(installed[i]));
    }
    // The machine's own devices still answer.
    Regs r;
    r.ax = 0x0F00;
    m.interrupt(0x10, r);
    EXPECT_EQ(r.al(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceVectors,
    ::testing::Values(
        DeviceCase{"keyboard", {0x09, 0x16},
                   [](Pc& pc) {
                       auto k = std::make_shared<Keyboard>(pc.machine);
                       k->install();
                       return std::shared_ptr<void>(k);
                   }},
        DeviceCase{"mouse", {0x33},
                   [](Pc& pc) {
                       auto d = std::make_shared<MouseDriver>(pc.machine, pc.video);
                       // true installs the driver as present; false would leave the vector empty
                       // and fail the check for a new handler.
                       d->install(true);
                       return std::shared_ptr<void>(d);
                   }},
        DeviceCase{"printers", {0x17},
                   [](Pc& pc) {
                       auto p = std::make_shared<Printers>(pc.machine, "");
                       p->install();
                       return std::shared_ptr<void>(p);
                   }}),
    [](const ::testing::TestParamInfo<DeviceCase>& p) { return std::string(p.param.what); });

TEST(DeviceVectors, AMouseDriverInstalledAgainAsAbsentLeavesAnEmptyVector) {
    Pc pc;
    Machine& m = pc.machine;
    const FarPtr driver = m.getVector(0x33);
    ASSERT_TRUE(m.hasHandler(driver));
    pc.mouse.install(false);
    // Absent means a null vector, which is how a program recognises that no driver is loaded. The
    // old handler must be gone too, so that a saved pointer no longer reaches it.
    EXPECT_EQ(m.getVector(0x33), FarPtr{});
    EXPECT_FALSE(m.hasHandler(driver));
    pc.mouse.install(true);
    EXPECT_TRUE(m.hasHandler(m.getVector(0x33)));
    Regs r;
    m.interrupt(0x33, r);
    EXPECT_EQ(r.ax, 0xFFFF);
}

}  // namespace
}  // namespace platform
