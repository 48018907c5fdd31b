// How much of a core the program's waiting loops take, headless on the
// real clock: the blinking label cursor, the mouse question, the zoom
// rectangle and the live display of readings (simulated signal).
//
//   waiting_loops [seconds]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "measure/graph_labels.hpp"
#include "measure/live_display.hpp"
#include "measure/measure_state.hpp"
#include "measure/special_axes.hpp"
#include "measure/value_correction.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/headless_host.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/windows.hpp"

namespace {

using HostClock = std::chrono::steady_clock;

// User plus system time of all threads in the process. The Stopwatch takes the difference between
// its first and last call.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Lets the loop wait undisturbed; once the time is up, ends it at its
// next wait and keeps the share of one core it took meanwhile.
class Stopwatch : public platform::IdleAgent {
public:
    explicit Stopwatch(double seconds) : seconds_(seconds) {}
    // The measurement begins at the loop's first wait and not when the object is made, so drawing
    // the screen before that is left out.
    bool onIdle(platform::Machine& m, platform::PollKind) override {
        if (!started_) {
            started_ = true;
            start_ = HostClock::now();
            cpu_ = cpuSeconds();
            // The same end expressed on the machine's clock, for nextDeadline: 5 s from now is
            // 5000000 us further on.
            endUs_ = m.nowUs() + uint64_t(seconds_ * 1e6);
        }
        const double passed = std::chrono::duration<double>(HostClock::now() - start_).count();
        // The host clock decides when to stop, and the share is divided by the time that really
        // passed, which may be a little more than was asked for.
        if (passed >= seconds_) {
            share = (cpuSeconds() - cpu_) / passed;
            wall = passed;
            // These loops wait for a key or a click that will not come, so the exception is the
            // way out: it unwinds through the loop's own code up to the catch in measureLoop. The
            // results must be stored before it is thrown.
            throw platform::MachineHalt::scriptDone();
        }
        return false;
    }
    // Gives the machine the end time, so a wait need not run beyond it. Before the first onIdle
    // there is none to give, as endUs_ is still 0 and would look like a moment already past.
    std::optional<uint64_t> nextDeadline(const platform::Machine&) const override {
        if (started_) return endUs_;
        return std::nullopt;
    }
    bool finished() const override { return false; }
    // Both stay 0 if the loop returns by itself before the time is up, which then shows as 0.00 %
    // over 0.0 s.
    double share = 0, wall = 0;

private:
    double seconds_;
    bool started_ = false;
    HostClock::time_point start_;
    double cpu_ = 0;
    uint64_t endUs_ = 0;
};

// Builds a fresh machine and program state, runs one waiting loop under a Stopwatch and prints its
// share. Each loop gets its own set-up, so keys, pages or options from one cannot affect another.
void measureLoop(const char* what, double seconds, const std::function<void(measure::MeasureState&, platform::Pc&)>& loop) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zav-waiting-loops-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        platform::Pc pc(platform::PcConfig{.adapter = platform::AdapterKind::Cga, .mouse = true, .scriptedClock = false});
        platform::RuntimeConfig rc;
        rc.dataDir = dir.string();
        platform::Runtime rt(pc, rc);
        platform::HeadlessHost host;
        pc.machine.setHost(&host);
        measure::MeasureState st(rt, measure::FourPlaneEdition());
        measure::FillDefaults(st);
        st.device().AdapterType = 1;
        toolkit::SetDefaultUiColours(st.Tk.Colours, false);
        // Takes the adapter type stored just above, so the two lines must stay in this order.
        st.Plot.setForAdapter(st.device().AdapterType);
        st.Planes.CurrentDrive = "C";
        st.Planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        // The page buffers have to be given their size before the pages can be stored in them.
        toolkit::DimensionGraphPages(st.Tk);
        toolkit::StoreBothGraphPages(st.Tk);
        int16_t status = 0;
        toolkit::machine::ResetMouse(st.Tk.Low, status);
        st.Tk.Mouse.MouseAvailable = 1;
        Stopwatch watch(seconds);
        pc.machine.setIdleAgent(&watch);
        // No more input is on its way, and the machine must not take that as a reason to halt:
        // ending the run is left to the Stopwatch.
        pc.machine.setHaltWhenIdle(false);
        try {
            loop(st, pc);
        } catch (const platform::MachineHalt&) {
        }
        // The agent and the host are local to this block and the machine holds only pointers to
        // them, so both are taken off before they are destroyed.
        pc.machine.setIdleAgent(nullptr);
        pc.machine.setHost(nullptr);
        std::printf("%-28s %.2f %% of one core over %.1f s\n", what, 100 * watch.share, watch.wall);
    }
    // Done after the block has closed, when the run time that used the folder is gone.
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    measureLoop("label cursor (blinking):", seconds, [](measure::MeasureState& st, platform::Pc& pc) {
        pc.keyboard.press(0x1C0D);  // Enter: past the hints, to the cursor
        measure::LabelGraphPage(st);
    });
    measureLoop("mouse question:", seconds, [](measure::MeasureState& st, platform::Pc&) {
        // Needed only for the call: the loop is broken off while the question is still open, so no
        // answer is read.
        int16_t answer = 0;
        measure::AskMouseChoice(st, 1, answer);
    });
    measureLoop("zoom rectangle:", seconds, [](measure::MeasureState& st, platform::Pc&) {
        // No graph has been drawn in this fresh state, so the frame of plane 1 is filled in by
        // hand to give the rectangle something to work in.
        st.Plot.Frame.Planes[1] = toolkit::PlaneFrame{110, 170, 0, 10, 100, 0, 1, 10};
        float a = 0, b = 0, c = 0, d = 0;
        measure::SelectZoomRectangle(st, a, b, c, d);
    });
    measureLoop("live display of readings:", seconds, [](measure::MeasureState& st, platform::Pc&) {
        // Planes count from 1. Every one is switched to the simulated signal, so the display has
        // readings to show without a device attached.
        for (int p = 1; p <= st.limits().PlaneCount; ++p) {
            st.options(p).DeviceType = 10;  // the simulated signal
            st.options(p).RangeMaximum = 100;
            st.options(p).CalibrationFactor = 1;
        }
        measure::ShowLiveValueLarge(st);
    });
    return 0;
}
