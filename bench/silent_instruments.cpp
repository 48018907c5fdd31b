// How much of a core a reading uses while it waits on the real clock for
// an instrument that never answers, until its time-out: type 2 on the
// `silent` instrument of the list, type 18 with a silent instrument behind
// the IEEE-488 card, type 48 with a silent directly driven instrument.
//
//   silent_instruments [readings per device]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/serial/serial_library.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/direct_uart_instruments.hpp"
#include "platform/devices/ieee488_card.hpp"
#include "platform/devices/instrument_catalogue.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/headless_host.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plane_records.hpp"
#include "toolkit/toolkit_state.hpp"

namespace fs = std::filesystem;
using HostClock = std::chrono::steady_clock;

namespace {

// User plus system time of the whole process. Only differences between two calls are used, so what
// was spent on start-up drops out.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One row of the table in main. Attach hides the kind of instrument behind a shared_ptr<void>,
// which still deletes the object as its real type, so run can hold a serial device or a card in
// the same way.
struct Case {
    int16_t Type;
    int16_t Port;
    int16_t BaudRate;
    const char* What;
    // Puts the silent instrument in; what it returns lives for the run.
    std::function<std::shared_ptr<void>(platform::Pc&)> Attach;
};

struct Figures {
    double WallSeconds = 0;
    double CpuSeconds = 0;
    std::string Status;
};

// Sets up a machine of its own for the case, attaches the silent instrument, times the readings
// together and takes everything down in reverse. The time covers the whole series, so both figures
// grow with the number of readings while their ratio stays comparable.
Figures run(const Case& c, int readings, const fs::path& dir) {
    platform::PcConfig pcConfig;
    pcConfig.mouse = false;
    // The real clock matters here: on a scripted one the time-out would not have to pass in host
    // time, and there would be no wait to measure.
    pcConfig.scriptedClock = false;
    platform::Pc pc(pcConfig);
    platform::HeadlessHost host;
    pc.machine.setHost(&host);
    platform::RuntimeConfig rc;
    rc.dataDir = dir.string();
    rc.ramDisk = false;
    Figures f;
    {
        // This inner block ends the instrument, the converter state and the run time while the
        // machine still has its host.
        platform::Runtime rt(pc, rc);
        toolkit::PlaneRecords planes;
        planes.dimension(4, 351);
        planes.Limits.CurrentPlane = 1;
        toolkit::ToolkitState tk(rt, planes);
        converter::serial::SerialPortLibrary serial(rt);
        converter::ConverterState state(serial, toolkit::machine::kNominalLoopsPerTick, 4);
        // Declared last in the block, so it goes first, before the run time and the machine it
        // works with. Attaching happens before the counters are read and is not measured.
        const std::shared_ptr<void> instrument = c.Attach(pc);
        const double c0 = cpuSeconds();
        const auto t0 = HostClock::now();
        for (int i = 0; i < readings; ++i) {
            // Fresh arguments for each reading, so that nothing written into them by one reading
            // changes the request made by the next.
            int16_t spare = 0, channel = 1, port = c.Port, baud = c.BaudRate, type = c.Type, request = 0,
                    target = 0, step = 0;
            float value = 0, range = 0;
            std::string status;
            converter::ReadConverter(state, tk, spare, channel, value, status, range, port, baud, type, request,
                                     target, step);
            f.Status = status;
        }
        f.WallSeconds = std::chrono::duration<double>(HostClock::now() - t0).count();
        f.CpuSeconds = cpuSeconds() - c0;
        // The port was given a plain pointer, so it is cleared while the instrument is still
        // alive. In the IEEE-488 case nothing was put on COM1 and this changes nothing.
        pc.com(1).connect(nullptr);
    }
    pc.machine.setHost(nullptr);
    return f;
}

// A serial device on COM1, disconnected before it goes.
std::shared_ptr<void> onCom1(platform::Pc& pc, std::unique_ptr<platform::SerialDevice> device) {
    // The pointer has to be taken before the move, which leaves device empty. The shared_ptr takes
    // over the same object, so the address given to the port stays good for as long as the caller
    // keeps the result.
    pc.com(1).connect(device.get());
    return std::shared_ptr<platform::SerialDevice>(std::move(device));
}

}  // namespace

int main(int argc, char** argv) {
    // One reading is the default because each one lasts until its time-out in real time. Zero,
    // negative or unreadable counts become 1.
    const int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const fs::path dir = fs::temp_directory_path() / ("zav-silent-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<Case> cases{
        {2, 1, 9600, "type 2, serial group, silent instrument:",
         [](platform::Pc& pc) {
             // The model is looked up by name and may be missing from the list. The program then
             // stops, as a reading without the instrument would measure something else.
             const platform::InstrumentModel* silent = platform::findInstrumentModel("silent");
             if (silent == nullptr) {
                 std::fprintf(stderr, "silent_instruments: no model \"silent\"\n");
                 std::exit(1);
             }
             return onCom1(pc, silent->make(pc.machine));
         }},
        {18, 0, 0, "type 18, IEEE-488, silent instrument:",
         [](platform::Pc& pc) {
             // The card is given the machine itself and no COM port, so onCom1 is not used and
             // keeping the returned pointer is enough.
             auto card = std::make_shared<platform::Ieee488Card>(pc.machine, 12.5);
             card->setSilent(true);
             return std::shared_ptr<void>(card);
         }},
        {48, 1, 1200, "type 48, direct UART, silent:",
         [](platform::Pc& pc) {
             auto line = std::make_unique<platform::ChannelLineInstrument>(pc.machine);
             // Set while the variable still has the concrete type; onCom1 sees only a
             // SerialDevice.
             line->setSilent(true);
             return onCom1(pc, std::move(line));
         }},
    };
    std::printf("real clock, %d reading(s) each, waiting for the time-out\n", readings);
    for (const Case& c : cases) {
        const Figures f = run(c, readings, dir);
        // For example 0.02 s of processor time over 2 s prints as 1.00 %. The status text shows
        // how the last reading ended.
        std::printf("%-42s %6.2f %% of one core over %5.1f s   \"%s\"\n", c.What,
                    100.0 * f.CpuSeconds / f.WallSeconds, f.WallSeconds, f.Status.c_str());
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
