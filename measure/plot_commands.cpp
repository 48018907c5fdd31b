#include "measure/plot_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/basic/number_text.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/windows.hpp"

namespace measure {

namespace {

const std::string kEsc(1, char(27));

// Pairs 1..PairCount that the arrays really hold.
int pairsHeld(const toolkit::PlaneDataSet& d) {
    const int held = int(std::min(d.XValues.size(), d.YValues.size())) - 1;
    return std::clamp<int>(d.PairCount, 0, std::max(held, 0));
}

// The logical point of the pair (X, Y) in the frame, in single precision.
// A frame without a division gives a position that is not finite.
struct Logical {
    float x, y;
};
Logical logicalPoint(const toolkit::PlotFrame& plot, const toolkit::PlaneFrame& f, float X, float Y) {
    return {(X - f.XMinimum) * float(plot.DivisionWidth) / f.XDivision + float(f.FrameLeft),
            float(f.FrameBottom) - (Y - f.YMinimum) / f.YDivision * plot.DivisionHeight};
}

// The nearest integer (halves to even) to a finite position, held at the
// ends of the 16-bit range first.
int16_t nearestHeld(float v) {
    return platform::cint(std::clamp(double(v), double(std::numeric_limits<int16_t>::min()),
                                     double(std::numeric_limits<int16_t>::max())));
}

// Save the text screen and bring the current page onto the screen.
void openPage(MeasureState& st) {
    toolkit::SaveTextScreen(st.Tk);
    toolkit::LoadScreenImage(st.Tk, 1, st.Planes.RamDiskDrive, " ");
}

// The page back into the store, shown until a key, then the text screen.
void storeAndShow(MeasureState& st) {
    int16_t store = 1;
    toolkit::SaveScreenImage(st.Tk, store, st.Planes.RamDiskDrive, " ");
    toolkit::WaitAnyKey(st.Tk);
    toolkit::RestoreTextScreen(st.Tk);
}

const toolkit::PlaneFrame* currentFrame(MeasureState& st) {
    const int plane = st.plane();
    if (plane < 0 || std::size_t(plane) >= st.Plot.Frame.Planes.size()) return nullptr;
    return &st.Plot.Frame.Planes[std::size_t(plane)];
}

}  // namespace

void ConnectPoints(MeasureState& st) {
    toolkit::PlaneDataSet& d = st.data();
    if (d.PairCount < 2) {
        toolkit::ShowTooFewDataMessage(st.Tk);
        return;
    }
    openPage(st);
    const auto& axisMaximum = st.Planes.Pages.PageAxisMaximum;
    const int page = st.Planes.Pages.CurrentGraphPage;
    if (page >= 0 && std::size_t(page) < axisMaximum.size()) d.XAxisMaximum = axisMaximum[std::size_t(page)];

    if (const toolkit::PlaneFrame* f = currentFrame(st)) {
        const bool special = st.Plot.Frame.SpecialAxesActive == 1;
        Logical previous{0.0f, 0.0f};
        int16_t drawIt = 0, clamp = 1;
        const int pairs = pairsHeld(d);
        for (int i = 1; i <= pairs; ++i) {
            const float X = d.XValues[std::size_t(i)];
            Logical here = logicalPoint(st.Plot.Frame, *f, X, d.YValues[std::size_t(i)]);
            const bool skipped = special && (X < f->XMinimum || X > f->XMaximum);
            if (!skipped && i > 1)
                toolkit::DrawClippedLine(st.Tk, st.Plot, previous.x, previous.y, here.x, here.y, drawIt, clamp);
            previous = here;
            if (st.Tk.Rt.console.inkey() == kEsc) break;
        }
    }
    storeAndShow(st);
}

void DrawDifferenceBars(MeasureState& st) {
    const toolkit::PlaneDataSet& d = st.data();
    if (d.PairCount < 2) {
        toolkit::ShowTooFewDataMessage(st.Tk);
        return;
    }
    openPage(st);
    if (const toolkit::PlaneFrame* f = currentFrame(st)) {
        const int pairs = pairsHeld(d);
        const auto inWindow = [&](int i) {
            const float X = d.XValues[std::size_t(i)], Y = d.YValues[std::size_t(i)];
            return f->XMinimum <= X && X <= f->XMaximum && f->YMinimum <= Y && Y <= f->YMaximum;
        };
        const auto difference = [&](int i) {
            return std::fabs(d.YValues[std::size_t(i)] - d.YValues[std::size_t(i - 1)]);
        };
        float largest = 0.0f;
        for (int i = 2; i <= pairs; ++i)
            if (inWindow(i)) largest = std::max(largest, difference(i));

        if (largest != 0.0f) {
            const int16_t foot = int16_t(f->FrameBottom - 6);
            bool first = true;
            int16_t previousRight = 0;
            for (int i = 2; i <= pairs; ++i) {
                if (!inWindow(i)) continue;
                const float top = float(foot) - difference(i) * st.Plot.Frame.DivisionHeight * 2.0f / largest;
                const float right = logicalPoint(st.Plot.Frame, *f, d.XValues[std::size_t(i)], 0.0f).x;
                // A bar without a place (a frame without an x division) is not drawn.
                if (!std::isfinite(top) || !std::isfinite(right)) continue;
                const int16_t rightEdge = nearestHeld(right);
                st.Plot.Line = toolkit::LinePoints{rightEdge, first ? rightEdge : previousRight, nearestHeld(top), foot};
                toolkit::FillBar(st.Tk, st.Plot);
                previousRight = rightEdge;
                first = false;
            }
        }
    }
    storeAndShow(st);
}

}  // namespace measure
