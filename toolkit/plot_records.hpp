// The plot geometry the plot primitives read: the logical 640 x 200
// space's scale to the adapter's pixels, the graph area's limits, the two
// end points handed to the line routines, and each plane's frame.
#pragma once

#include <cstdint>
#include <vector>

namespace toolkit {

struct ScreenScale {
    float ScaleX = 1.0f;
    float ScaleY = 1.74f;
};

struct GraphAreaLimits {
    int16_t CharHeight = 8;
    int16_t TextAreaHeight = 335;
    int16_t CharWidth = 8;
    int16_t TextAreaWidth = 632;
    int16_t BottomClamp = 347;
    int16_t RightClamp = 637;
};

// Logical units; the line and cursor routines scale them in place.
struct LinePoints {
    int16_t LineX1 = 0, LineX2 = 0, LineY1 = 0, LineY2 = 0;
};

struct PlaneFrame {
    int16_t FrameLeft = 0;
    int16_t FrameBottom = 0;
    float XMinimum = 0, XDivision = 0, XMaximum = 0;
    float YMinimum = 0, YDivision = 0, YMaximum = 0;
};

struct PlotFrame {
    std::vector<PlaneFrame> Planes;  // per plane, 1..PlaneCount
    int16_t DivisionWidth = 50;
    float DivisionHeight = 7.5f;
    int16_t SpecialAxesActive = 0;
    int16_t SpecialAxesDefined = 0;
};

struct PlotRecords {
    ScreenScale Scale;
    GraphAreaLimits Limits;
    LinePoints Line;
    PlotFrame Frame;

    // The frames of planes 0..planeCount with their start-up values
    // (plane 1 stands on y0 = 91, plane 2 on 172, the others on 0).
    void dimension(int16_t planeCount) {
        Frame.Planes.assign(std::size_t(planeCount < 0 ? 0 : planeCount) + 1, PlaneFrame{});
        if (planeCount >= 1) Frame.Planes[1].FrameBottom = 91;
        if (planeCount >= 2) Frame.Planes[2].FrameBottom = 172;
    }

    // The scale and limits for the adapter type (1 CGA, 2 Hercules, 3 EGA).
    void setForAdapter(int16_t adapterType) {
        if (adapterType == 1) {
            Scale = {1.0f, 1.0f};
            Limits = {8, 192, 8, 632, 197, 637};
        } else if (adapterType == 3) {
            Scale = {1.0f, 1.74f};
            Limits = {8, 335, 8, 632, 347, 637};
        } else {
            Scale = {1.125f, 1.74f};
            Limits = adapterType == 2 ? GraphAreaLimits{14, 333, 9, 711, 347, 717} : GraphAreaLimits{14, 335, 8, 632, 347, 637};
        }
    }
};

}  // namespace toolkit
