// SCREEN with its active and visual page and PCOPY: drawing goes to the
// active page while the visual one stays on the screen, a page copy
// brings the whole of one page over another, and a page the mode does
// not have is refused with error 5.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "platform/basic/console.hpp"
#include "platform/basic/graphics.hpp"
#include "platform/basic/runtime_error.hpp"
#include "platform/devices/pc.hpp"
#include "platform/pc/bda.hpp"

namespace platform {
namespace {

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

struct Screen {
    explicit Screen(AdapterKind kind) : pc(PcConfig{kind}), con(pc.machine), g(pc.machine, pc.video) {
        con.attachGraphics(&g);
    }
    Pc pc;
    Console con;
    Graphics g;
    // The colour the screen shows at (x, y): the planes at the CRT
    // controller's start.
    int shown(int x, int y) const {
        const GraphicsView v = pc.video.graphicsView();
        const uint32_t off = (v.planeOffset + uint32_t(y * 80 + x / 8)) & 0xFFFF;
        int c = 0;
        for (std::size_t p = 0; p < 4; ++p) c |= ((pc.video.planes()[p][off] >> (7 - (x & 7))) & 1) << p;
        return c;
    }
};

TEST(ScreenPages, TheEgaDrawsOnOnePageWhileShowingTheOther) {
    Screen s(AdapterKind::Ega);
    s.con.screen(9, 1, 0);
    s.g.pset(10, 10, 12);
    EXPECT_EQ(s.shown(10, 10), 0);  // drawn on page 1, page 0 shown
    EXPECT_EQ(s.con.activePage(), 1);
    EXPECT_EQ(s.con.visualPage(), 0);
    s.con.screen(9, 0, 1);
    EXPECT_EQ(s.shown(10, 10), 12);
    EXPECT_EQ(s.g.point(10, 10), 0);  // POINT reads the active page
    // Choosing pages again keeps what both hold.
    s.con.screen(9, 1, 1);
    EXPECT_EQ(s.g.point(10, 10), 12);
}

TEST(ScreenPages, PcopyBringsAWholeEgaPictureToTheOtherPage) {
    Screen s(AdapterKind::Ega);
    s.con.screen(9, 0, 0);
    s.g.box(0, 0, 639, 349, 9, false);
    s.g.pset(320, 175, 14);
    s.con.screen(9, 1, 0);
    s.g.pset(5, 5, 3);  // page 1 held something of its own
    s.con.pcopy(0, 1);
    s.con.screen(9, 0, 1);
    for (const auto& [x, y, colour] : {std::tuple{0, 0, 9}, {639, 349, 9}, {320, 175, 14}, {5, 5, 0}, {100, 100, 0}})
        EXPECT_EQ(s.shown(x, y), colour) << x << "," << y;
    EXPECT_EQ(s.g.point(320, 175), 14);  // the source is as it was
}

TEST(ScreenPages, PcopyOfTextPagesTakesCharactersAndAttributes) {
    Screen s(AdapterKind::Ega);
    s.con.screen(0, 0, 0);
    s.con.color(14, 1);
    s.con.locate(25, 80);
    s.con.print("Z");
    s.con.pcopy(0, 3);
    const uint32_t cell = 0xB8000 + 3u * s.pc.machine.raw16(bda::kPageSize) + (24 * 80 + 79) * 2;
    EXPECT_EQ(s.pc.machine.raw8(cell), 'Z');
    EXPECT_EQ(s.pc.machine.raw8(cell + 1), 0x1E);
}

struct RefusedPcopy {
    AdapterKind adapter;
    int mode;
    int from, to;
};

TEST(ScreenPages, APageTheModeDoesNotHaveIsError5) {
    const RefusedPcopy cases[] = {
        {AdapterKind::Ega, 9, 0, 2}, {AdapterKind::Ega, 9, 2, 0}, {AdapterKind::Ega, 9, -1, 1},
        {AdapterKind::Cga, 2, 0, 1}, {AdapterKind::Cga, 0, 0, 4}, {AdapterKind::Mda, 0, 0, 1},
    };
    for (const RefusedPcopy& c : cases) {
        Screen s(c.adapter);
        s.con.screen(c.mode, 0, 0);
        EXPECT_EQ(errorOf([&] { s.con.pcopy(c.from, c.to); }), 5)
            << adapterProfile(c.adapter).name << " mode " << c.mode << " " << c.from << " to " << c.to;
    }
    Screen cga(AdapterKind::Cga);
    EXPECT_EQ(errorOf([&] { cga.con.pcopy(0, 3); }), 0);  // the CGA's four text pages
    // Pages of 43 rows: only four fit into the text memory.
    Screen ega43(AdapterKind::Ega);
    ega43.con.width(80, 43);
    EXPECT_EQ(errorOf([&] { ega43.con.pcopy(0, 3); }), 0);
    EXPECT_EQ(errorOf([&] { ega43.con.pcopy(0, 7); }), 5);
}

}  // namespace
}  // namespace platform
