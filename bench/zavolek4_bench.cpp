// ZAVOLEK4: how long the start-up takes until the "Messen" menu is open
// and waits for a key, and how much of a core the program then uses while
// it waits (headless and in the window; SDL's offscreen driver when there
// is no display).
//
//   zavolek4_bench [runs] [idle seconds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "measure/main_program.hpp"
#include "measure/settings_file.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/host/window_host.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Adds user and system time of the whole process, threads included. A single result means little
// on its own; the agent below takes the difference between two calls.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Ends the run the first time the program waits for input, or, with an
// idle span, that long after it.
class StopWhenWaiting : public platform::IdleAgent {
public:
    explicit StopWhenWaiting(double idleSeconds = 0) : idle_(idleSeconds) {}
    // Polls before the first wait for input are let through, whatever their kind. The first Input
    // poll takes the starting marks; from then on a poll of any kind can end the run. With an idle
    // span of 0 the marks are taken and the run ends within the same call.
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        if (kind != platform::PollKind::Input && !waiting_) return false;
        if (!waiting_) {
            waiting_ = true;
            waitingAt_ = Clock::now();
            cpuAt_ = cpuSeconds();
            // The end of the span on the machine's own clock, in microseconds: 5 s adds 5000000.
            // It serves nextDeadline only; the test below goes by the host's steady clock.
            endUs_ = m.nowUs() + uint64_t(idle_ * 1e6);
        }
        if (Clock::now() - waitingAt_ >= std::chrono::duration<double>(idle_)) {
            cpuUsed_ = cpuSeconds() - cpuAt_;
            wall_ = std::chrono::duration<double>(Clock::now() - waitingAt_).count();
            // The exception unwinds RunMeasurementProgram and is caught in runOnce. The CPU and
            // wall figures must therefore be stored before it is thrown.
            throw platform::MachineHalt::scriptDone();
        }
        return false;
    }
    // Before the first wait there is no end time to report, because the span starts only with that
    // wait.
    std::optional<uint64_t> nextDeadline(const platform::Machine&) const override {
        if (waiting_) return endUs_;
        return std::nullopt;
    }
    bool finished() const override { return false; }
    Clock::time_point waitingAt() const { return waitingAt_; }
    // CPU seconds per wall second: 0.25 s used over 5 s gives 0.05, which main prints as 5.00 %.
    // The test on wall_ avoids a division by zero when no span was measured.
    double cpuShare() const { return wall_ > 0 ? cpuUsed_ / wall_ : 0; }
    double wall() const { return wall_; }

private:
    double idle_;
    bool waiting_ = false;
    Clock::time_point waitingAt_{};
    double cpuAt_ = 0, cpuUsed_ = 0, wall_ = 0;
    uint64_t endUs_ = 0;
};

// A data folder with a settings file for the adapter (the RAM disk as
// the last drive, so that nothing is asked).
fs::path dataFolder(int16_t adapterType) {
    // The counter keeps the folders of one process apart and the process id those of benches
    // running side by side, so the first call gets a name ending in -0 and the second one in -1.
    static int serial = 0;
    const fs::path dir =
        fs::temp_directory_path() / ("zav-bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    // This PC and run time exist only to fill and save the settings. Each measured run builds its
    // own pair and shares nothing with this one but the folder.
    platform::Pc pc;
    platform::RuntimeConfig rc;
    rc.dataDir = dir.string();
    platform::Runtime rt(pc, rc);
    measure::MeasureState st(rt, measure::FourPlaneEdition(), measure::FindProgramContext(rt));
    measure::FillDefaults(st);
    st.device().AdapterType = adapterType;
    st.device().RamDiskDriveNumber = 4;
    st.Channels[1] = measure::ChannelRecord{1, 10, "Simulation", 0, 0, 14, 1, 1, "Signal 1", 0.02f, -10.0f};
    measure::SaveSettingsFile(st);
    return dir;
}

enum class Front { Headless, Window };

struct Result {
    double hostMs = 0;   // the machine, the run time and the front end
    double startMs = 0;  // the program: from its first step to the open menu
    double cpuShare = 0;
};

// Takes three time marks: t0 before the machine is built, t1 just before the program starts, and
// the agent's mark at the first wait for input. t0 to t1 becomes hostMs, and t1 to the agent's
// mark becomes startMs.
Result runOnce(platform::AdapterKind kind, const fs::path& data, Front front, double idleSeconds) {
    const auto t0 = Clock::now();
    platform::Pc pc(platform::PcConfig{.adapter = kind, .mouse = true, .scriptedClock = false});
    platform::RuntimeConfig rc;
    rc.dataDir = data.string();
    platform::Runtime rt(pc, rc);
    std::unique_ptr<platform::Host> host;
    if (front == Front::Headless)
        host = std::make_unique<platform::HeadlessHost>();
    else
        host = std::make_unique<platform::WindowHost>(pc, "ZAVOLEK4");
    pc.machine.setHost(host.get());
    StopWhenWaiting agent(idleSeconds);
    pc.machine.setIdleAgent(&agent);
    // The agent alone is to end the run. A halt on idle would cut the span short before its CPU
    // share is known.
    pc.machine.setHaltWhenIdle(false);
    const auto t1 = Clock::now();
    try {
        measure::RunMeasurementProgram(rt, measure::FourPlaneEdition());
    } catch (const platform::MachineHalt&) {
    }
    // The machine was given plain pointers to the agent and the host. Both are declared after pc
    // and so are destroyed before it, which is why they are detached first.
    pc.machine.setIdleAgent(nullptr);
    pc.machine.setHost(nullptr);
    Result r;
    r.hostMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.startMs = std::chrono::duration<double, std::milli>(agent.waitingAt() - t1).count();
    r.cpuShare = agent.cpuShare();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run, so that the sorted lists below are never empty when their middle and last
    // elements are read. Text that is no number counts as 0 and becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const double idle = argc > 2 ? std::atof(argv[2]) : 5.0;
    // The last argument 0 leaves a driver already set in the environment as it is, here and for
    // the audio driver.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    struct Card {
        const char* name;
        platform::AdapterKind kind;
        int16_t type;
    };
    // All runs of one card read the same data folder, which is made before the first run and
    // removed after the last.
    for (const Card& card : {Card{"CGA", platform::AdapterKind::Cga, 1}, Card{"EGA", platform::AdapterKind::Ega, 3}}) {
        const fs::path data = dataFolder(card.type);
        std::vector<double> ms, host;
        for (int i = 0; i < runs; ++i) {
            const Result r = runOnce(card.kind, data, Front::Headless, 0);
            ms.push_back(r.startMs);
            host.push_back(r.hostMs);
        }
        // Sorting puts the worst time last and the median at index size / 2. With 20 runs that is
        // index 10, the upper of the two middle values.
        std::sort(ms.begin(), ms.end());
        std::sort(host.begin(), host.end());
        std::printf("start-up to the open menu, %s, headless: median %.2f ms, worst %.2f ms (%d runs; "
                    "machine and run time before it %.2f ms)\n",
                    card.name, ms[ms.size() / 2], ms.back(), runs, host[host.size() / 2]);
        std::fflush(stdout);
        // The idle load is measured for the EGA card only, once headless and once in the window,
        // and each of these runs lasts the full idle span.
        if (card.type == 3) {
            const Result h = runOnce(card.kind, data, Front::Headless, idle);
            std::printf("waiting in the main menu, headless: %.2f %% of one core over %.1f s\n", 100 * h.cpuShare, idle);
            const Result w = runOnce(card.kind, data, Front::Window, idle);
            std::printf("waiting in the main menu, window:   %.2f %% of one core over %.1f s "
                        "(start-up %.1f ms after %.1f ms for the window)\n",
                        100 * w.cpuShare, idle, w.startMs, w.hostMs);
        }
        // With an error code passed in, a folder that can't be removed does not throw and the
        // bench goes on to the next card.
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    return 0;
}
