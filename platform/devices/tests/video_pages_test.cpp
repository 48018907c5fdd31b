// The display pages of the graphics modes: which page the CRT controller
// shows, as the BIOS sets it, and the copy of one page over another.
#include <gtest/gtest.h>

#include "platform/pc/bda.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

// Loads AX alone: AH is the BIOS function and AL its argument, so 0x0501 means function 5, page 1.
// The registers that come back are dropped.
void int10(Pc& pc, uint16_t ax) {
    Regs r;
    r.ax = ax;
    pc.machine.interrupt(0x10, r);
}

// The start is checked in two places because the BIOS call writes both the CRTC registers, which
// graphicsView() reads, and the BIOS data area.
TEST(VideoPages, SelectingAnEgaPageMovesTheShownStartAndTheBiosRecord) {
    Pc pc(PcConfig{AdapterKind::Ega});
    int10(pc, 0x0010);
    ASSERT_EQ(pc.video.pageCount(), 2);
    int10(pc, 0x0501);
    EXPECT_EQ(pc.video.graphicsView().planeOffset, 0x8000u);
    EXPECT_EQ(pc.machine.raw8(bda::kActivePage), 1);
    EXPECT_EQ(pc.machine.raw16(bda::kPageStart), 0x8000);
    int10(pc, 0x0502);  // no third page: nothing changes
    EXPECT_EQ(pc.video.graphicsView().planeOffset, 0x8000u);
    int10(pc, 0x0500);
    EXPECT_EQ(pc.video.graphicsView().planeOffset, 0u);
    EXPECT_EQ(pc.machine.raw16(bda::kPageStart), 0);
}

TEST(VideoPages, AnEgaPageCopyTakesEveryPlaneAndLeavesTheSource) {
    Pc pc(PcConfig{AdapterKind::Ega});
    int10(pc, 0x0010);
    auto& planes = pc.video.planes();
    for (std::size_t p = 0; p < 4; ++p) {
        planes[p][0] = uint8_t(0x11 * (p + 1));
        // 640 pixels are 80 bytes a line, so 350 lines fill 28000 bytes and end at offset 27999.
        planes[p][27999] = uint8_t(0x80 >> p);  // last byte of the 350 lines
        planes[p][0x8000 + 5] = 0xEE;           // on the page copied over
    }
    // The mode set cleared page 0, so byte 5 there is 0 and must replace the 0xEE on page 1.
    ASSERT_TRUE(pc.video.copyPage(0, 1));
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_EQ(planes[p][0x8000], 0x11 * (p + 1)) << "plane " << p;
        EXPECT_EQ(planes[p][0x8000 + 27999], 0x80 >> p) << "plane " << p;
        EXPECT_EQ(planes[p][0x8000 + 5], 0x00) << "plane " << p;
        EXPECT_EQ(planes[p][0], 0x11 * (p + 1)) << "plane " << p;
    }
    // And back the other way.
    planes[2][0x8000 + 100] = 0x5A;
    ASSERT_TRUE(pc.video.copyPage(1, 0));
    EXPECT_EQ(planes[2][100], 0x5A);
}

TEST(VideoPages, HerculesPagesCopyBetweenB000AndB800) {
    Pc pc(PcConfig{AdapterKind::Hercules});
    // Graphics needs both ports: bit 0 of 0x3BF permits it and bit 1 of 0x3B8 turns it on.
    pc.machine.out(0x3BF, 0x03);
    pc.machine.out(0x3B8, 0x0A);
    ASSERT_TRUE(pc.video.herculesGraphics());
    pc.machine.setRaw8(0xB0000, 0xC3);
    // Offset 0x7FFF is the last byte of a 32 KiB page, so a copy that stops short fails here.
    pc.machine.setRaw8(0xB0000 + 0x7FFF, 0x3C);
    ASSERT_TRUE(pc.video.copyPage(0, 1));
    EXPECT_EQ(pc.machine.raw8(0xB8000), 0xC3);
    EXPECT_EQ(pc.machine.raw8(0xB8000 + 0x7FFF), 0x3C);
}

struct RefusedCopy {
    AdapterKind adapter;
    uint16_t mode;
    int from, to;
};

// Mode 10h has pages 0 and 1, while modes 06h and 12h have page 0 alone.
TEST(VideoPages, CopiesOutsideTheModesPagesAreRefused) {
    const RefusedCopy cases[] = {
        {AdapterKind::Ega, 0x0010, 0, 2},  {AdapterKind::Ega, 0x0010, -1, 0},
        {AdapterKind::Cga, 0x0006, 0, 1},  {AdapterKind::Vga, 0x0012, 0, 1},
        {AdapterKind::Ega, 0x0003, 0, 1},  // text pages are the run time's
    };
    for (const RefusedCopy& c : cases) {
        Pc pc(PcConfig{c.adapter});
        int10(pc, c.mode);
        // The planes exist for every adapter kind, so one marker byte serves all cases.
        pc.video.planes()[0][0] = 0x77;
        EXPECT_FALSE(pc.video.copyPage(c.from, c.to)) << adapterProfile(c.adapter).name << " mode " << c.mode;
        EXPECT_EQ(pc.video.planes()[0][0], 0x77);
    }
}

}  // namespace
}  // namespace platform
