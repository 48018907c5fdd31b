/*
 * Reads the visible text page cell by cell from video memory and skips the attribute bytes.
 */
#include "platform/host/screen_dump.hpp"

#include "platform/pc/cp437.hpp"

namespace platform {

std::string textScreenDump(const Pc& pc) {
    if (!pc.video.textMode()) return {};
    const TextView v = pc.video.textView();
    std::string out;
    // A lower bound: a character outside ASCII takes two or three bytes in UTF-8.
    out.reserve(std::size_t(v.rows) * std::size_t(v.cols + 1));
    for (int row = 0; row < v.rows; ++row) {
        for (int col = 0; col < v.cols; ++col) {
            out += cp437CharToUtf8(pc.machine.raw8(v.pageLinear + uint32_t(row * v.cols + col) * 2));
        }
        out += '\n';
    }
    return out;
}

}  // namespace platform
