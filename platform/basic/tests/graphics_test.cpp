// The graphics modes of each adapter, their memory layouts, the EGA's
// planes behind A000h, drawing, GET and PUT, text in graphics modes,
// memory images, and how the renderer shows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/basic/runtime.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives 0 for a call that raises nothing; exceptions other than RuntimeError pass through and fail
// the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Width and height are compared only where the mode is available, so the refused ones carry zeros.
struct ModeCase {
    AdapterKind adapter;
    int mode;
    bool available;
    int width, height;
};

TEST(GraphicsModes, EachAdapterHasItsModesAndRefusesTheOthers) {
    const ModeCase cases[] = {
        {AdapterKind::Cga, 2, true, 640, 200},      {AdapterKind::Cga, 1, true, 320, 200},
        {AdapterKind::Cga, 9, false, 0, 0},         {AdapterKind::Cga, 3, false, 0, 0},
        {AdapterKind::Hercules, 3, true, 720, 348}, {AdapterKind::Hercules, 2, false, 0, 0},
        {AdapterKind::Mda, 2, false, 0, 0},         {AdapterKind::Mda, 3, false, 0, 0},
        {AdapterKind::Ega, 9, true, 640, 350},      {AdapterKind::Ega, 2, true, 640, 200},
        {AdapterKind::Ega, 7, true, 320, 200},      {AdapterKind::Ega, 8, true, 640, 200},
        {AdapterKind::Ega, 12, false, 0, 0},        {AdapterKind::EgaMono, 10, true, 640, 350},
        {AdapterKind::EgaMono, 9, false, 0, 0},     {AdapterKind::Vga, 12, true, 640, 480},
        {AdapterKind::Vga, 9, true, 640, 350},      {AdapterKind::Vga, 3, false, 0, 0},
    };
    for (const ModeCase& c : cases) {
        // A new machine for each case, so no mode or memory is left over from the adapter before.
        Pc pc(PcConfig{c.adapter});
        Graphics g(pc.machine, pc.video);
        const int err = errorOf([&] { g.screen(c.mode); });
        EXPECT_EQ(err == 0, c.available) << adapterProfile(c.adapter).name << " mode " << c.mode;
        if (c.available) {
            EXPECT_FALSE(pc.video.textMode());
            EXPECT_EQ(g.width(), c.width);
            EXPECT_EQ(g.height(), c.height);
            g.screen(0);
            EXPECT_TRUE(pc.video.textMode());
        }
    }
}

TEST(GraphicsModes, PixelsLieWhereEachCardKeepsThem) {
    {
        Pc pc(PcConfig{AdapterKind::Cga});
        Graphics g(pc.machine, pc.video);
        g.screen(2);
        g.pset(1, 1, 1);    // odd line: second bank
        g.pset(8, 2, 1);    // even line 2: first bank, second row
        EXPECT_EQ(pc.machine.raw8(0xB8000 + 0x2000), 0x40);
        EXPECT_EQ(pc.machine.raw8(0xB8000 + 80 + 1), 0x80);
        EXPECT_EQ(g.point(1, 1), 1);
        EXPECT_EQ(g.point(0, 1), 0);
    }
    {
        Pc pc(PcConfig{AdapterKind::Hercules});
        Graphics g(pc.machine, pc.video);
        g.screen(3);
        g.pset(0, 1, 1);  // bank 1
        g.pset(0, 4, 1);  // bank 0, second line of it
        g.pset(719, 347, 1);
        EXPECT_EQ(pc.machine.raw8(0xB0000 + 0x2000), 0x80);
        EXPECT_EQ(pc.machine.raw8(0xB0000 + 90), 0x80);
        EXPECT_EQ(pc.machine.raw8(0xB0000 + 0x6000 + 86 * 90 + 89), 0x01);
        // The second page at B800h.
        g.screen(3, 1, 0);
        g.pset(0, 0, 1);
        EXPECT_EQ(pc.machine.raw8(0xB8000), 0x80);
    }
    {
        Pc pc(PcConfig{AdapterKind::Ega});
        Graphics g(pc.machine, pc.video);
        g.screen(9);
        // Colour 5 is binary 0101, so the dot is set in planes 0 and 2 and stays clear in plane 1.
        g.pset(9, 0, 5);  // planes 0 and 2, byte 1, bit 6
        EXPECT_EQ(pc.video.planes()[0][1], 0x40);
        EXPECT_EQ(pc.video.planes()[1][1], 0x00);
        EXPECT_EQ(pc.video.planes()[2][1], 0x40);
        EXPECT_EQ(g.point(9, 0), 5);
        // The second page lies 8000h further in every plane.
        g.screen(9, 1, 0);
        g.pset(0, 0, 15);
        EXPECT_EQ(pc.video.planes()[3][0x8000], 0x80);
        EXPECT_EQ(pc.video.planes()[3][0], 0x00);
    }
}

// Writes through A000h go to the planes whose bits are set in the map mask, and reads come from
// the single plane that the read map names. The planes are also looked at directly, so a mistake
// in one path cannot hide behind the other.
TEST(EgaPlanes, TheMapMaskAndTheReadMapRouteEveryCpuAccess) {
    Pc pc(PcConfig{AdapterKind::Ega});
    Graphics g(pc.machine, pc.video);
    g.screen(9);
    Machine& m = pc.machine;
    // Port 3C4h selects the sequencer register and 3C5h carries its value; register 2 is the map
    // mask.
    m.out(0x3C4, 2);
    m.out(0x3C5, 0x02);  // plane 1 only
    m.poke8(0xA000, 10, 0xA5);
    EXPECT_EQ(pc.video.planes()[0][10], 0x00);
    EXPECT_EQ(pc.video.planes()[1][10], 0xA5);
    // Register 2 is still selected, so the new mask needs only the data port.
    m.out(0x3C5, 0x0F);
    m.poke8(0xA000, 11, 0x3C);  // all four
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc.video.planes()[std::size_t(p)][11], 0x3C);
    // Put in behind the CPU's back, so that only plane 3 holds a value at this offset and the
    // reads below show which plane answered.
    pc.video.planes()[3][12] = 0x77;
    // Register 4 of the graphics controller is the read map. It takes a plane number, not a bit
    // mask like the one for writing.
    m.out(0x3CE, 4);
    m.out(0x3CF, 3);
    EXPECT_EQ(m.peek8(0xA000, 12), 0x77);
    m.out(0x3CF, 0);
    EXPECT_EQ(m.peek8(0xA000, 12), 0x00);
    // In a text mode A000h is no video memory.
    g.screen(0);
    EXPECT_EQ(m.peek8(0xA000, 12), 0x00);
}

TEST(Drawing, StyledLinesBoxesAndCircles) {
    Pc pc(PcConfig{AdapterKind::Ega});
    Graphics g(pc.machine, pc.video);
    g.screen(9);
    // Each C is binary 1100, taken from the top bit, so the 16 dots run two on and two off.
    g.line(0, 10, 15, 10, 4, 0xCCCC);
    std::string dots;
    for (int x = 0; x < 16; ++x) dots += g.point(x, 10) ? '#' : '.';
    EXPECT_EQ(dots, "##..##..##..##..");
    g.box(100, 100, 110, 105, 2, true);
    EXPECT_EQ(g.point(100, 100), 2);
    EXPECT_EQ(g.point(110, 105), 2);
    // Both corners belong to the box, so x 110 is filled and 111 is the first dot outside.
    EXPECT_EQ(g.point(111, 105), 0);
    g.box(200, 200, 210, 210, 3, false);
    EXPECT_EQ(g.point(205, 200), 3);
    EXPECT_EQ(g.point(205, 205), 0);
    g.circle(320, 175, 100, 14);
    // The mode's aspect squeezes the circle: 100 across, about 73 up.
    EXPECT_EQ(g.point(420, 175), 14);
    // The aspect for 640 by 350 is 4/3 * 350/640, about 0.729, so a radius of 100 reaches about 73
    // lines up.
    EXPECT_EQ(g.point(320, 175 - 73), 14);
    EXPECT_EQ(g.point(320, 175 - 100), 0);
}

TEST(Drawing, GetAndPutWithXorAndTheScreenEdge) {
    Pc pc(PcConfig{AdapterKind::Cga});
    Graphics g(pc.machine, pc.video);
    g.screen(2);
    g.box(10, 10, 13, 13, 1, true);
    // The image is eight dots wide and the box fills only its left four. Put at x 100, it lights
    // 100 to 103 and leaves 104 dark.
    const auto img = g.get(10, 10, 17, 13);
    g.put(100, 50, img, PutAction::Xor);
    EXPECT_EQ(g.point(100, 50), 1);
    EXPECT_EQ(g.point(104, 50), 0);
    // The same XOR a second time takes the picture away again.
    g.put(100, 50, img, PutAction::Xor);
    EXPECT_EQ(g.point(100, 50), 0);
    const std::vector<uint8_t> before(pc.machine.raw() + 0xB8000, pc.machine.raw() + 0xBC000);
    // Eight dots from x 636 would reach 643, past the last column 639. The copy of the video
    // memory shows that the refused PUT drew no part of the image first.
    EXPECT_EQ(errorOf([&] { g.put(636, 10, img, PutAction::Pset); }), 5);
    EXPECT_EQ(std::vector<uint8_t>(pc.machine.raw() + 0xB8000, pc.machine.raw() + 0xBC000), before);
    EXPECT_EQ(errorOf([&] { g.get(630, 0, 640, 5); }), 5);
    EXPECT_EQ(errorOf([&] { g.color(1, 2); }), 5);  // no COLOR in the two-colour mode
}

TEST(GraphicsText, CharactersInTheModesFontAndRows) {
    Pc pc(PcConfig{AdapterKind::Ega});
    Console con(pc.machine);
    Graphics g(pc.machine, pc.video);
    // From here on the console sends its text through the graphics object whenever a graphics mode
    // is on.
    con.attachGraphics(&g);
    con.screen(9, 0, 0);
    EXPECT_EQ(con.rows(), 25);
    con.color(14, 1);
    // Row and column count from 1: column 3 starts at x 2 * 8 = 16 and row 2 at y 14.
    con.locate(2, 3);
    con.print("A");
    // "A" in the 8 x 14 font: its cell at x 16..23, y 14..27 has yellow dots.
    int on = 0;
    for (int y = 14; y < 28; ++y)
        for (int x = 16; x < 24; ++x) on += g.point(x, y) == 14;
    // Counting dots in the text colour proves that a glyph was drawn without fixing its exact
    // shape.
    EXPECT_GT(on, 10);
    EXPECT_EQ(g.point(15, 20), 0);
    con.width(80, 43);
    // With cells 8 lines high, 350 lines hold 43 whole rows.
    EXPECT_EQ(con.rows(), 43);
    EXPECT_EQ(g.cellHeight(), 8);
    // Palette entry 0 took the background.
    EXPECT_EQ(pc.video.palette()[0], 1);

    Pc herc(PcConfig{AdapterKind::Hercules});
    Graphics h(herc.machine, herc.video);
    h.screen(3);
    EXPECT_EQ(h.cellWidth(), 9);
    // Cells 9 dots wide divide the 720 dots into 80 columns.
    EXPECT_EQ(h.textCols(), 80);
    EXPECT_EQ(h.textRows(), 25);
}

// Makes the test's own folder drive C:, so that an image saved through DOS can be read and altered
// as a host file.
class MemoryImages : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zav-img-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const std::string& name) {
        std::ifstream f(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::string& s) { std::ofstream(dir / name, std::ios::binary) << s; }
    // The run time keeps a reference to the machine it is given, so the caller's Pc must outlive
    // the returned pointer.
    std::unique_ptr<Runtime> runtime(Pc& pc) {
        RuntimeConfig cfg;
        cfg.dataDir = dir.string();
        cfg.ramDisk = false;
        return std::make_unique<Runtime>(pc, cfg);
    }
};

// Saves a picture, clears the screen and loads it back. Without the clearing, a load that did
// nothing would pass as well.
TEST_F(MemoryImages, PicturesOfEachAdapterHaveTheirSizesAndComeBackWhole) {
    struct Case {
        AdapterKind adapter;
        int mode;
        uint16_t segment;
        uint16_t length;
    };
    for (const Case& c : {Case{AdapterKind::Cga, 2, 0xB800, 0x4000}, Case{AdapterKind::Hercules, 3, 0xB000, 0x8000}}) {
        Pc pc(PcConfig{c.adapter});
        auto rt = runtime(pc);
        rt->graphics.screen(c.mode);
        rt->graphics.line(0, 0, 300, 150, 1);
        const std::vector<uint8_t> page(pc.machine.raw() + c.segment * 16, pc.machine.raw() + c.segment * 16 + c.length);
        rt->bsave("pic.img", c.segment, 0, c.length);
        // Seven bytes come before the data: the mark FDh, then segment, offset and length at two
        // bytes each.
        EXPECT_EQ(read("pic.img").size(), 7u + c.length);
        EXPECT_EQ(uint8_t(read("pic.img")[0]), 0xFD);
        rt->graphics.cls();
        // No address is passed, so the image goes back to the one stored in its header.
        rt->bload("pic.img");
        EXPECT_EQ(std::vector<uint8_t>(pc.machine.raw() + c.segment * 16, pc.machine.raw() + c.segment * 16 + c.length),
                  page);
    }
    // EGA: one plane a file, chosen with the read map; loaded with the map mask.
    Pc pc(PcConfig{AdapterKind::Ega});
    auto rt = runtime(pc);
    rt->graphics.screen(9);
    rt->graphics.circle(320, 175, 150, 13);
    const auto planes = pc.video.planes();
    const char* names[] = {"b.pie", "b.grn", "b.red", "b.int"};
    for (int p = 0; p < 4; ++p) {
        pc.machine.out(0x3CE, 4);
        pc.machine.out(0x3CF, uint8_t(p));
        // One plane holds one bit for each dot: 640 * 350 / 8 = 28000 bytes.
        rt->bsave(names[p], 0xA000, 0, 28000);
        EXPECT_EQ(read(names[p]).size(), 28007u);
    }
    rt->graphics.cls();
    for (int p = 0; p < 4; ++p) {
        pc.machine.out(0x3C4, 2);
        // The mask takes a bit where the read map took a number: plane 2 is 2 there and 4 here.
        // With more bits set, each load would overwrite planes already restored.
        pc.machine.out(0x3C5, uint8_t(1 << p));
        rt->bload(names[p]);
    }
    // Opens all four planes to writes again after the last load had left only one.
    pc.machine.out(0x3C5, 0x0F);
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(std::equal(planes[std::size_t(p)].begin(), planes[std::size_t(p)].begin() + 28000,
                               pc.video.planes()[std::size_t(p)].begin()));
}

TEST_F(MemoryImages, DamagedOrForeignImagesAreRefused) {
    Pc pc(PcConfig{AdapterKind::Cga});
    auto rt = runtime(pc);
    rt->graphics.screen(2);
    std::string good(1, char(0xFD));
    // The words are stored low byte first: segment B800h, offset 0, length 0010h, then the 16
    // bytes promised. The explicit count of 6 is needed because the text holds zero bytes.
    good += std::string("\x00\xB8\x00\x00\x10\x00", 6) + std::string(16, 'x');
    write("ok.pic", good);
    EXPECT_EQ(errorOf([&] { rt->bload("ok.pic"); }), 0);
    std::string badMark = good;
    badMark[0] = 'X';
    // The header still promises 16 bytes but only 13 follow.
    std::string shortFile = good.substr(0, good.size() - 3);
    std::string farAway = good;
    // Byte 2 is the high half of the segment, so B800h becomes 3000h.
    farAway[2] = char(0x30);  // 3000h: not video memory
    std::string tooLong(1, char(0xFD));
    tooLong += std::string("\x00\xB8\x00\x00\x00\x80", 6) + std::string(0x8000, 'y');  // 32 KiB: past a CGA's 16
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"mark.pic", badMark}, {"short.pic", shortFile}, {"far.pic", farAway}, {"long.pic", tooLong}}) {
        write(name, bytes);
        EXPECT_EQ(errorOf([&] { rt->bload(name); }), 54) << name;
    }
    // The accepted image filled offsets 0 to 15, so offset 16 is the first byte that only the
    // oversized one could have changed.
    EXPECT_EQ(pc.machine.raw8(0xB8000 + 16), 0);  // nothing of the refused images arrived
}

}  // namespace
}  // namespace platform
