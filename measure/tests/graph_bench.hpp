// The bench of the graph commands' tests: the program's state on a
// headless PC with the scripted clock, its adapter set up as the start-up
// does it (scale, limits, both graph pages stored empty with their
// labels), and readers of the graphics page's pixels and of the buzz.
#pragma once

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "measure/measure_state.hpp"
#include "measure/tests/session.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"

namespace measure::support {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

// Every pixel of the rectangle between two corners.
inline Pixels rectangle(int x1, int y1, int x2, int y2) {
    Pixels out;
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.insert({x, y});
    return out;
}

inline Pixels joined(Pixels a, const Pixels& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct GraphBench : StateBench {
    explicit GraphBench(platform::AdapterKind kind = platform::AdapterKind::Cga)
        : StateBench(SessionConfig{.adapter = kind}) {
        st.device().AdapterType = kind == platform::AdapterKind::Cga ? 1 : kind == platform::AdapterKind::Hercules ? 2 : 3;
        st.device().BeepEnabled = 1;
        toolkit::SetDefaultUiColours(st.Tk.Colours, false);
        st.Plot.setForAdapter(st.device().AdapterType);
        st.Planes.CurrentDrive = "C";
        st.Planes.RamDiskDrive = std::string(1, st.Rt.dos.lastDriveLetter());
        toolkit::DimensionGraphPages(st.Tk);
        toolkit::StoreBothGraphPages(st.Tk);
        st.limits().CurrentPlane = 1;
    }


    // Runs fn with the keys given; false when it still waited at their end.
    bool run(const std::string& keys, const std::function<void()>& fn) {
        session.keys(keys);
        return session.runUntilIdle(fn);
    }

    // Texts 7..10: the axis ranges the frames take.
    void setRanges(int plane, const std::string& xMin, const std::string& xMax, const std::string& yMin,
                   const std::string& yMax) {
        auto& t = st.data(plane).PlaneTexts;
        t[7] = toolkit::PadRight(xMin, 12);
        t[8] = toolkit::PadRight(xMax, 12);
        t[9] = toolkit::PadRight(yMin, 12);
        t[10] = toolkit::PadRight(yMax, 12);
    }

    // The current graph page from the store onto the screen.
    void showStoredPage() { toolkit::LoadScreenImage(st.Tk, 1, st.Planes.RamDiskDrive, " "); }
    // The lit pixels of the graphics screen.
    Pixels lit() const {
        const platform::Graphics& g = st.Rt.graphics;
        Pixels out;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (g.point(x, y) > 0) out.insert({x, y});
        return out;
    }
    // The lit pixels of the stored current page.
    Pixels storedPage() {
        showStoredPage();
        return lit();
    }
    int buzzes() {
        int n = 0;
        for (const platform::Tone& t : session.pc().speaker.log()) n += std::fabs(t.frequencyHz - 60.0) < 1.0 ? 1 : 0;
        return n;
    }
};

// What is lit in after but not in before.
inline Pixels added(const Pixels& before, const Pixels& after) {
    Pixels out;
    for (const Pixel& p : after)
        if (!before.count(p)) out.insert(p);
    return out;
}

}  // namespace measure::support
