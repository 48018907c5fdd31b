// One reading of a measuring device through ReadConverter: its machine
// time (scripted clock) and host time, for a printer-port converter, the
// auto-range converter, a three-digit display reader, the two BCD
// displays and the simulated signal, each with its device model plugged
// in as --device would.
//
//   converter_bench [readings per device]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/device_models.hpp"
#include "converter/serial/serial_library.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plane_records.hpp"
#include "toolkit/toolkit_state.hpp"

namespace fs = std::filesystem;
using HostClock = std::chrono::steady_clock;

namespace {

// One row of the table in main. Type, Channel and Port are copied into fresh variables for each
// reading, so the row itself stays as written. Device is a C string whose first character tells
// run whether there is a model to attach.
struct Case {
    int16_t Type;
    int16_t Channel;
    int16_t Port;
    const char* Device;  // the --device value, empty for none
    const char* What;
};

// Value and Status are those of the last reading, while the times are drawn from the whole series.
struct Figures {
    double MachineMs = 0;  // median
    double HostMsMedian = 0;
    double HostMsMax = 0;
    float Value = 0;
    std::string Status;
};

// Builds a complete machine, toolkit and converter state for one case, so nothing one device
// leaves behind can colour the figures of the next. The temporary folder is the one thing the
// cases share.
Figures run(const Case& c, int readings, const fs::path& dir) {
    platform::PcConfig pcConfig;
    pcConfig.mouse = false;
    pcConfig.scriptedClock = true;
    platform::Pc pc(pcConfig);
    platform::RuntimeConfig rc;
    rc.dataDir = dir.string();
    rc.ramDisk = false;
    platform::Runtime rt(pc, rc);
    toolkit::PlaneRecords planes;
    planes.dimension(4, 351);
    planes.Limits.CurrentPlane = 1;
    toolkit::ToolkitState tk(rt, planes);
    converter::serial::SerialPortLibrary serial(rt);
    const int32_t loops = toolkit::machine::kNominalLoopsPerTick;
    converter::ConverterState state(serial, loops, 4);
    // Declared after pc, so the model owners are destroyed while the machine they were attached to
    // still exists.
    std::vector<converter::ModelOwner> models;
    std::string why;
    // An empty Device string skips the attaching, as for type 10, which brings its own signal. If
    // a model cannot be attached the program ends with status 1 instead of timing a reading
    // without its device.
    if (*c.Device && !converter::AttachDeviceModels(pc, {c.Device}, converter::DeviceModelRegistry(), models, why)) {
        std::fprintf(stderr, "converter_bench: %s\n", why.c_str());
        std::exit(1);
    }
    std::vector<double> machineMs, hostMs;
    Figures f;
    for (int i = 0; i < readings; ++i) {
        // ReadConverter hands value and status back through its arguments. Setting up all of them
        // anew in each pass keeps whatever it may leave in the others from reaching the next
        // reading.
        int16_t spare = 0, channel = c.Channel, port = c.Port, baud = 9600, type = c.Type, request = 0, target = 0,
                step = 0;
        float value = 0, range = 0;
        std::string status;
        // Both clocks are read right around the call, so the one-tick wait at the end of the pass
        // counts in neither figure.
        const uint64_t m0 = pc.machine.nowUs();
        const auto h0 = HostClock::now();
        converter::ReadConverter(state, tk, spare, channel, value, status, range, port, baud, type, request, target,
                                 step);
        hostMs.push_back(std::chrono::duration<double, std::milli>(HostClock::now() - h0).count());
        // The machine clock counts microseconds: a difference of 2500 becomes 2.5 ms.
        machineMs.push_back(double(pc.machine.nowUs() - m0) / 1000.0);
        f.Value = value;
        f.Status = status;
        // The next reading starts a little later, as it would in a series.
        toolkit::machine::WaitTicks(tk.Low, 1);
    }
    // Works on a copy, so the caller's series keeps its order. With an even count it takes the
    // upper of the two middle values: 50 readings give index 25, the 26th smallest. The series
    // must not be empty.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.MachineMs = median(machineMs);
    f.HostMsMedian = median(hostMs);
    f.HostMsMax = *std::max_element(hostMs.begin(), hostMs.end());
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, so the median and the
    // maximum have at least one reading to work on.
    const int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // The process id keeps two benches running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zav-converter-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<Case> cases{
        {3, 2, 0x378, "3@378h=100", "type 3, strobed printer-port converter"},
        {39, 1, 0x378, "39@378h=1.5", "type 39, auto-range converter"},
        {5, 1, 0x378, "5@378h=123", "type 5, three-digit display reader"},
        {7, 1, 0x378, "7@378h=14321", "type 7, 4 1/2-digit BCD display"},
        {8, 1, 0, "8=12345", "type 8, 5-digit BCD display with sign"},
        {10, 1, 0, "", "type 10, simulated signal"},
    };
    std::printf("%d readings each; machine time median, host time median / max\n", readings);
    for (const Case& c : cases) {
        const Figures f = run(c, readings, dir);
        // The status is put in quotes only when there is one. The joined string is a temporary
        // that lives until printf returns, so its c_str stays valid for the call.
        std::printf("%-42s machine %8.3f ms   host %7.3f / %7.3f ms   value %g %s\n", c.What, f.MachineMs,
                    f.HostMsMedian, f.HostMsMax, double(f.Value), f.Status.empty() ? "" : ("\"" + f.Status + "\"").c_str());
    }
    // With an error code passed in, a folder that cannot be removed does not throw and spoil a
    // finished run.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
