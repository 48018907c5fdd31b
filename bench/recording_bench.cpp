// ZAVOLEK4: a ten-minute series recorded into the graph on the simulated
// signal, on the scripted clock, at 5 s and at 1 s: how long it takes on
// the host, how many points it stored, the last t, and how late each
// point was stored after its t (machine time; at most a pass of reading
// the four planes plus a tick at 5 s, less than the interval and a pass
// at 1 s). Early points would show as a negative lateness.
//
//   recording_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "measure/measure_state.hpp"
#include "measure/series_recording.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/key_script.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Forwards to the key script; at each wait of the machine notes when the
// series started and when plane 1's pair count grew.
class Watch : public platform::IdleAgent {
public:
    Watch(measure::MeasureState& st, platform::IdleAgent& inner) : st_(st), inner_(inner) {}
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        if (!startUs && st_.Planes.UnsavedData == 1) startUs = m.nowUs();
        const int n = st_.data(1).PairCount;
        if (n > int(storedUs.size())) storedUs.resize(std::size_t(n), m.nowUs());
        return inner_.onIdle(m, kind);
    }
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override { return inner_.nextDeadline(m); }
    bool finished() const override { return inner_.finished(); }

    std::optional<uint64_t> startUs;
    std::vector<uint64_t> storedUs;

private:
    measure::MeasureState& st_;
    platform::IdleAgent& inner_;
};

struct Result {
    double hostSeconds = 0;
    int points = 0;
    float lastT = 0;
    double latestSeconds = 0;    // the longest a point waited after its t
    double earliestSeconds = 0;  // the shortest (negative: stored early)
    bool exact = true;           // every t an exact multiple k x interval
};

Result record(float interval, int seconds) {
    const fs::path dir = fs::temp_directory_path() / ("zav-recording-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Result r;
    {
        platform::Pc pc(platform::PcConfig{.adapter = platform::AdapterKind::Cga, .mouse = false});
        platform::RuntimeConfig rc;
        rc.dataDir = dir.string();
        platform::Runtime rt(pc, rc);
        measure::MeasureState st(rt, measure::FourPlaneEdition());
        measure::FillDefaults(st);
        st.device().AdapterType = 1;
        toolkit::SetDefaultUiColours(st.Tk.Colours, false);
        st.Plot.setForAdapter(1);
        st.Planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        toolkit::DimensionGraphPages(st.Tk);
        toolkit::StoreBothGraphPages(st.Tk);
        for (int p = 1; p <= 4; ++p) {
            auto& t = st.data(p).PlaneTexts;
            t[7] = toolkit::PadRight("0", 12);
            t[8] = toolkit::PadRight("600", 12);
            t[9] = toolkit::PadRight("0", 12);
            t[10] = toolkit::PadRight("14", 12);
            st.options(p).CalibrationFactor = 0.014f;  // the simulated signal as 1..13
        }
        st.limits().CurrentPlane = 1;
        toolkit::SeriesPresets& s = st.Planes.Presets;
        s.DisplayMode = 1;
        s.XMode = 1;
        s.TimeInterval = interval;

        std::string error;
        auto steps = platform::parseKeyScript("{wait 18}s{wait " + std::to_string(seconds) + "s}{Esc}", error);
        if (!steps) {
            std::fprintf(stderr, "key script: %s\n", error.c_str());
            return r;
        }
        platform::ScriptPlayer player(pc, std::move(*steps));
        Watch watch(st, player);
        pc.machine.setIdleAgent(&watch);
        const auto t0 = Clock::now();
        try {
            measure::RecordSeriesGraph(st);
        } catch (const platform::MachineHalt&) {
            std::fprintf(stderr, "the series did not end on Esc\n");
        }
        r.hostSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        pc.machine.setIdleAgent(nullptr);

        const toolkit::PlaneDataSet& d = st.data(1);
        r.points = d.PairCount;
        r.lastT = r.points > 0 ? d.XValues[std::size_t(r.points)] : 0.0f;
        r.latestSeconds = -1e9;
        r.earliestSeconds = 1e9;
        for (int i = 1; i <= r.points && watch.startUs && std::size_t(i) <= watch.storedUs.size(); ++i) {
            const float t = d.XValues[std::size_t(i)];
            const double k = double(t) / double(interval);
            r.exact = r.exact && k == double(int64_t(k)) && float(double(int64_t(k)) * double(interval)) == t;
            const double late = double(watch.storedUs[std::size_t(i - 1)] - *watch.startUs) / 1e6 - double(t);
            r.latestSeconds = std::max(r.latestSeconds, late);
            r.earliestSeconds = std::min(r.earliestSeconds, late);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}

}  // namespace

int main() {
    // Ten minutes and the pass that stores the point at 600 s.
    const int seconds = 603;
    for (float interval : {5.0f, 1.0f}) {
        const Result r = record(interval, seconds);
        std::printf("graph series, %.0f s of the simulated signal every %g s: %.3f s on the host, %d points, "
                    "last t %g, each stored %.2f to %.2f s after its t%s\n",
                    double(seconds), double(interval), r.hostSeconds, r.points, double(r.lastT), r.earliestSeconds,
                    r.latestSeconds, r.exact ? ", t exact multiples" : ", t NOT exact multiples");
        std::fflush(stdout);
    }
    return 0;
}
