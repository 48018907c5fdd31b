// Hard copy of the graphics screen: the printed byte streams, decoded
// back into a picture and compared with the page the run time drew, the
// dither patterns, the printer status rule and the ready test.
#include "toolkit/machine/hardcopy.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/pc.hpp"
#include "platform/devices/printers.hpp"
#include "platform/basic/runtime.hpp"

namespace toolkit::machine {
namespace {

namespace fs = std::filesystem;
using platform::AdapterKind;
using platform::PrinterState;

// The process id keeps test programs running at the same time apart, and the atomic counter keeps
// the benches within one process apart. The folder exists on return, so the printer files can be
// created in it at once.
fs::path FreshFolder() {
    static std::atomic<int> serial{0};
    const fs::path dir =
        fs::temp_directory_path() / ("zav-hardcopy-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    return dir;
}

// Index 0 becomes lpt1.prn, so the file names count from 1 like the port numbers used with sent().
platform::RuntimeConfig ConfigFor(const fs::path& dir) {
    platform::RuntimeConfig cfg;
    cfg.dataDir = dir.string();
    cfg.ramDisk = false;
    for (std::size_t i = 0; i < cfg.lpt.size(); ++i) cfg.lpt[i] = (dir / ("lpt" + std::to_string(i + 1) + ".prn")).string();
    return cfg;
}

// A headless PC with the run time, printers going to files in a folder
// of the test's own.
struct Bench {
    // The members are built in the order they are declared below, not in the order of this list.
    // The run time takes the PC and a configuration made from dir, so pc and dir must stay
    // declared ahead of rt.
    explicit Bench(AdapterKind adapter)
        : pc(platform::PcConfig{.adapter = adapter}), dir(FreshFolder()), rt(pc, ConfigFor(dir)), lib(pc.machine) {}
    // The error_code form of remove_all reports a failed removal through ec. The throwing form
    // could end the whole test program, because an exception may not leave a destructor.
    ~Bench() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    platform::Pc pc;
    fs::path dir;
    platform::Runtime rt;
    LowLevelLibrary lib;

    // Takes the port number as the programs count it, 1 for LPT1. The result is a reference into
    // the run time's record, so it must not outlive the bench.
    const std::string& sent(int port) const { return rt.printers.sent(port); }
};

std::string Esc(const std::string& s) { return std::string{'\x1B'} + s; }

// Turns the name field of a case into the test's name. GoogleTest accepts letters, digits and
// underscores there and wants the names within one suite to be unique, so a new case must follow
// both rules.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- decoders of the printed streams -------------------------------------

struct Bitmap {
    // One byte per dot, stored line after line: dot (x, y) is at y * width + x. Neither at() nor
    // set() checks its range, so callers compare sizes or derive their loop limits from the bitmap
    // first.
    int width = 0, height = 0;
    std::vector<uint8_t> dots;
    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), dots(std::size_t(w) * std::size_t(h), 0) {}
    bool at(int x, int y) const { return dots[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
    void set(int x, int y, bool on) { dots[std::size_t(y) * std::size_t(width) + std::size_t(x)] = on ? 1 : 0; }
};

// The raster rows of a PCL job, checked against the form: start with the
// resolution, rows of equal length, end, nothing after.
struct PclJob {
    // The three characters between the start of the resolution command and its R, kept as text so
    // that "075" retains its leading zero.
    std::string resolution;
    std::vector<std::string> rows;
};

// Reads the stream once from front to back with the position i. Every length is checked before i
// moves, so i stays at or below s.size() and compare() cannot throw. On failure the result is
// empty and error says where the form broke.
std::optional<PclJob> DecodePcl(const std::string& s, std::string& error) {
    PclJob job;
    std::size_t i = 0;
    // Moves i past the text on a match and leaves it alone otherwise, so a failed attempt can be
    // followed by a test for another command at the same place.
    auto expect = [&](const std::string& text) {
        if (s.compare(i, text.size(), text) != 0) return false;
        i += text.size();
        return true;
    };
    if (!expect(Esc("*t")) || s.size() < i + 4 || s[i + 3] != 'R') {
        error = "no raster resolution at the start";
        return std::nullopt;
    }
    job.resolution = s.substr(i, 3);
    i += 4;
    if (!expect(Esc("*r1A"))) {
        error = "no start of raster graphics";
        return std::nullopt;
    }
    // A row is the command, its byte count in decimal, a W and that many raw bytes. The loop ends
    // at the first command of another kind, which must then be the end of the graphics. Since the
    // count is used to skip the data, an escape byte inside a row is not mistaken for a command.
    while (expect(Esc("*b"))) {
        std::size_t count = 0;
        std::size_t digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            count = count * 10 + std::size_t(s[i++] - '0');
            ++digits;
        }
        // The order matters: expect() must move past the W before the remaining length is compared
        // with count. A count without digits is refused, while a written 0 would pass as an empty
        // row.
        if (digits == 0 || !expect("W") || s.size() < i + count) {
            error = "bad row header at byte " + std::to_string(i);
            return std::nullopt;
        }
        job.rows.push_back(s.substr(i, count));
        i += count;
        // Comparing with the first row is enough to make all rows equal, and BitmapOfRows relies
        // on that because it takes the width from row 0.
        if (job.rows.back().size() != job.rows.front().size()) {
            error = "rows of different lengths";
            return std::nullopt;
        }
    }
    // Testing i against the size as well makes stray bytes after the end command a failure.
    if (!expect(Esc("*rB")) || i != s.size()) {
        error = "no end of raster graphics at byte " + std::to_string(i) + " of " + std::to_string(s.size());
        return std::nullopt;
    }
    return job;
}

// Raster rows are scan lines: bit 7 of the first byte is the leftmost dot.
Bitmap BitmapOfRows(const std::vector<std::string>& rows) {
    // An empty job gives a 0 x 0 bitmap instead of touching rows[0]. For dot x = 9 the loop reads
    // byte 1 and shifts it right by 6, which is the second bit from the left.
    Bitmap b(rows.empty() ? 0 : int(rows[0].size()) * 8, int(rows.size()));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.set(x, y, (uint8_t(rows[std::size_t(y)][std::size_t(x / 8)]) >> (7 - x % 8)) & 1);
    return b;
}

// The paper of an EPSON job: one printer line of 8 needles per bit-image
// block, bit 7 the top needle, the blocks down the paper.
std::optional<Bitmap> DecodeEpson(const std::string& s, int& columns, std::string& error) {
    // The value 0x18 is the 24 of the 24/216 inch: eight needles then join the next line without a
    // gap.
    if (s.compare(0, 3, Esc("3") + char(0x18)) != 0) {
        error = "no line spacing of 24/216 inch at the start";
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::size_t i = 3;
    // Four bytes, followed by two count bytes, so a printer line costs six bytes before its dots.
    // The line feed comes ahead of the dots, which is why the stream ends directly after the last
    // block.
    const std::string header = std::string("\r\n") + Esc("K");
    while (i < s.size()) {
        if (s.compare(i, header.size(), header) != 0 || s.size() < i + header.size() + 2) {
            error = "bad printer line header at byte " + std::to_string(i);
            return std::nullopt;
        }
        i += header.size();
        // The low byte comes first: 0x90 0x01 is 144 + 256 = 400 columns. The casts to uint8_t
        // matter, because a plain char of 0x90 can be negative.
        const std::size_t n = uint8_t(s[i]) + 256u * uint8_t(s[i + 1]);
        i += 2;
        // Besides a block cut short, this refuses a line whose length differs from the first one,
        // so the paper below is a full rectangle and lines[l][k] stays in range.
        if (s.size() < i + n || (!lines.empty() && n != lines.front().size())) {
            error = "bad bit-image length in line " + std::to_string(lines.size());
            return std::nullopt;
        }
        lines.push_back(s.substr(i, n));
        i += n;
    }
    columns = lines.empty() ? 0 : int(lines[0].size());
    // Each printer line adds eight dot rows. Needle 0 takes bit 7, so byte k of line l fills
    // column k from row 8 * l down to 8 * l + 7.
    Bitmap paper(columns, int(lines.size()) * 8);
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (int k = 0; k < columns; ++k)
            for (int needle = 0; needle < 8; ++needle)
                paper.set(k, int(l) * 8 + needle, (uint8_t(lines[l][std::size_t(k)]) >> (7 - needle)) & 1);
    return paper;
}

// Turns the paper back by 90 degrees: the paper's first dot column is the
// screen's bottom line, its top edge the screen's left edge. Every screen
// line may be printed `repeat` times in a row; the copies must agree.
std::optional<Bitmap> ScreenOfPaper(const Bitmap& paper, int repeat, std::string& error) {
    // The remainder test makes sure that no dot column is left over when the columns are grouped
    // into screen lines. The test for a positive repeat must come first, as it guards the
    // division.
    if (repeat <= 0 || paper.width % repeat != 0) {
        error = "dot columns do not split into screen lines";
        return std::nullopt;
    }
    // Width and height change places. A 640 x 200 screen printed with repeat 2 is 400 columns wide
    // and 640 dots long on paper, and comes back as 640 x 200.
    Bitmap screen(paper.height, paper.width / repeat);
    for (int y = 0; y < screen.height; ++y) {
        const int k = (screen.height - 1 - y) * repeat;
        for (int x = 0; x < screen.width; ++x) {
            // With repeat 1 this loop has no turns and the single column is taken as it is.
            for (int r = 1; r < repeat; ++r)
                if (paper.at(k + r, x) != paper.at(k, x)) {
                    error = "copies of screen line " + std::to_string(y) + " differ";
                    return std::nullopt;
                }
            screen.set(x, y, paper.at(k, x));
        }
    }
    return screen;
}

// The page as the adapter holds it, any colour but 0 black, extended with
// blank lines to `lines`.
Bitmap PageOf(platform::Pc& pc, int lines) {
    Bitmap b(pc.video.graphicsWidth(), lines);
    for (int y = 0; y < pc.video.graphicsHeight() && y < lines; ++y)
        for (int x = 0; x < b.width; ++x) b.set(x, y, pc.video.pixel(0, x, y) != 0);
    return b;
}

::testing::AssertionResult SamePicture(const Bitmap& printed, const Bitmap& page) {
    // The sizes are compared first because at() has no range check. After that all differing dots
    // are counted, and the first one in reading order is named, which helps to tell a shift from a
    // single wrong dot.
    if (printed.width != page.width || printed.height != page.height)
        return ::testing::AssertionFailure() << "printed " << printed.width << " x " << printed.height << ", page "
                                             << page.width << " x " << page.height;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (printed.at(x, y) != page.at(x, y)) {
                if (wrong++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
    if (wrong) return ::testing::AssertionFailure() << wrong << " dots differ, the first at " << first;
    return ::testing::AssertionSuccess();
}

// Lines, boxes and a circle in every colour of the mode, touching all four
// edges, with shapes that show a mirrored or shifted print.
void DrawTestPicture(platform::Pc& pc, platform::Graphics& g) {
    // The sizes come from the adapter, so a graphics mode must already be set when this is called.
    const int w = pc.video.graphicsWidth();
    const int h = pc.video.graphicsHeight();
    // The number of colours other than 0. With 2 colour bits it is 3, so c(0) to c(3) give 1, 2, 3
    // and 1 again. With 1 bit it is 1 and c() always gives 1. The background colour is never
    // chosen, so each shape leaves a mark in the print.
    const int colours = (1 << pc.video.colourBits()) - 1;
    auto c = [&](int i) { return 1 + i % colours; };
    g.box(0, 0, w - 1, h - 1, c(0), false);
    g.line(0, 0, w - 1, h - 1, c(1));
    g.line(w / 2, 0, w / 5, h - 1, c(2));
    g.box(w / 8, h / 8, w / 3, h / 3, c(3), true);
    g.box(w / 2 + 3, h / 2 + 1, w / 2 + 40, h / 2 + 23, c(4), false);
    g.circle(w * 3 / 4, h / 3, h / 5, c(5));
    g.line(5, h - 4, w - 9, h - 4, c(6), 0xF0C3);
    g.box(w - 20, h - 13, w - 2, h - 2, c(7), true);
    // Two single dots near opposite corners at unequal distances from the edges, so a flipped page
    // puts them elsewhere.
    g.pset(w - 3, 2, c(8));
    g.pset(1, h - 2, c(9));
}

// ---- golden streams -------------------------------------------------------

TEST(HardcopyGolden, PclAt300DotsOnVgaMode12) {
    // Three dots fix the layout. Dot (8, 1) is the top bit of byte 1 in row 1, and dot (639, 479)
    // is the lowest bit of byte 79 in the last row. Their colours 15, 4 and 1 differ, yet with
    // option 0 each prints as a plain black dot.
    Bench b(AdapterKind::Vga);
    b.rt.graphics.screen(12);
    b.rt.graphics.pset(0, 0, 15);
    b.rt.graphics.pset(8, 1, 4);
    b.rt.graphics.pset(639, 479, 1);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "300", port, 0);

    // The whole expected stream is written out by hand, without the decoders, so an error shared
    // by printer and decoder cannot hide here. Blank rows are sent in full, too.
    std::vector<std::string> rows(480, std::string(80, '\0'));
    rows[0][0] = char(0x80);
    rows[1][1] = char(0x80);
    rows[479][79] = char(0x01);
    std::string want = Esc("*t300R") + Esc("*r1A");
    for (const std::string& r : rows) want += Esc("*b80W") + r;
    want += Esc("*rB");
    EXPECT_EQ(b.sent(1), want);
    EXPECT_EQ(port, 1);
}

TEST(HardcopyGolden, EpsonOnCgaMode6SendsEachScreenByteTwice) {
    Bench b(AdapterKind::Cga);
    b.rt.graphics.screen(2);
    b.rt.graphics.pset(0, 199, 1);
    b.rt.graphics.pset(9, 198, 1);
    b.rt.graphics.pset(639, 0, 1);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "", port, 0);

    std::vector<std::string> lines(80, std::string(400, '\0'));
    lines[0][0] = lines[0][1] = char(0x80);      // bottom line first
    lines[1][2] = lines[1][3] = char(0x40);      // one line up, second column
    lines[79][398] = lines[79][399] = char(0x01);  // top line last
    std::string want = Esc("3") + char(0x18);
    // The count 0x90 0x01 is 400, the 200 scan lines times two.
    for (const std::string& l : lines) want += std::string("\r\n") + Esc("K") + char(0x90) + char(0x01) + l;
    EXPECT_EQ(b.sent(1), want);
    EXPECT_EQ(port, 1);
}

// ---- the printed picture is the page --------------------------------------

struct PictureCase {
    // The number of lines is given per case and not taken from the adapter, because the print can
    // be longer than the page shown. PageOf fills the difference with blank lines.
    const char* name;
    AdapterKind adapter;
    int screenMode;  // the run time's SCREEN number
    int lines;       // scan lines printed
    int repeat;      // EPSON bytes per screen byte
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. Without it a failing case would be shown as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class HardcopyPicture : public ::testing::TestWithParam<PictureCase> {};

// Draws, prints and decodes, then reads the page back from the adapter. The expected picture is
// thus what the card really holds, and not a second calculation of the shapes.
TEST_P(HardcopyPicture, PclRowsAreTheScanLines) {
    const PictureCase& c = GetParam();
    Bench b(c.adapter);
    b.rt.graphics.screen(c.screenMode);
    DrawTestPicture(b.pc, b.rt.graphics);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "150", port, 0);
    EXPECT_EQ(port, 1);
    std::string error;
    // The check that follows must be an ASSERT, since job is dereferenced right after it and is
    // empty when the stream was malformed.
    const auto job = DecodePcl(b.sent(1), error);
    ASSERT_TRUE(job) << error;
    EXPECT_EQ(job->resolution, "150");
    EXPECT_TRUE(SamePicture(BitmapOfRows(job->rows), PageOf(b.pc, c.lines)));
}

TEST_P(HardcopyPicture, EpsonPrintsThePageTurnedBy90Degrees) {
    const PictureCase& c = GetParam();
    Bench b(c.adapter);
    b.rt.graphics.screen(c.screenMode);
    DrawTestPicture(b.pc, b.rt.graphics);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "EPSON", port, 0);
    EXPECT_EQ(port, 1);
    std::string error;
    int columns = 0;
    const auto paper = DecodeEpson(b.sent(1), columns, error);
    ASSERT_TRUE(paper) << error;
    // Checked on its own before the turn back. In the Hercules case it asks for 350 columns, in
    // CGA 640 x 200 for 400.
    EXPECT_EQ(columns, c.lines * c.repeat);
    const auto screen = ScreenOfPaper(*paper, c.repeat, error);
    ASSERT_TRUE(screen) << error;
    EXPECT_TRUE(SamePicture(*screen, PageOf(b.pc, c.lines)));
}

// The Hercules card shows 348 lines; the walk prints 350, the last two
// from card memory that is not shown (blank after the mode is set).
INSTANTIATE_TEST_SUITE_P(HardcopyModes, HardcopyPicture,
                         ::testing::Values(PictureCase{"Cga640x200Mode6", AdapterKind::Cga, 2, 200, 2},
                                           PictureCase{"Cga320x200Mode4", AdapterKind::Cga, 1, 200, 1},
                                           PictureCase{"Hercules720x348", AdapterKind::Hercules, 3, 350, 1},
                                           PictureCase{"Ega320x200Mode0D", AdapterKind::Ega, 7, 200, 1},
                                           PictureCase{"Ega640x200Mode0E", AdapterKind::Ega, 8, 200, 1},
                                           PictureCase{"Ega640x350Mode10", AdapterKind::Ega, 9, 350, 1},
                                           PictureCase{"EgaMonoMode0F", AdapterKind::EgaMono, 10, 350, 1},
                                           PictureCase{"Vga640x480Mode11", AdapterKind::Vga, 11, 480, 1},
                                           PictureCase{"Vga640x480Mode12", AdapterKind::Vga, 12, 480, 1}),
                         CaseName<PictureCase>);

TEST(HardcopyHercules, LinesBeyondTheShownPageAreReadFromCardMemory) {
    Bench b(AdapterKind::Hercules);
    b.rt.graphics.screen(3);
    // Line 348 is row 87 of bank 0, line 349 row 87 of bank 1.
    b.pc.machine.poke8(0xB000, 87 * 90, 0xC0);
    b.pc.machine.poke8(0xB000, 0x2000 + 87 * 90 + 89, 0x01);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "300", port, 0);
    std::string error;
    const auto job = DecodePcl(b.sent(1), error);
    ASSERT_TRUE(job) << error;
    // An ASSERT, because the lines below index up to row 349.
    ASSERT_EQ(job->rows.size(), 350u);
    EXPECT_EQ(job->rows[348], char(0xC0) + std::string(89, '\0'));
    EXPECT_EQ(job->rows[349], std::string(89, '\0') + char(0x01));
    // The last shown line must stay blank, which catches a print that is off by one line or one
    // bank.
    EXPECT_EQ(job->rows[347], std::string(90, '\0'));
}

// ---- dither patterns ------------------------------------------------------

struct PatternCase {
    const char* name;
    AdapterKind adapter;
    int screenMode;
    int colour;
    int16_t option;
    std::array<uint8_t, 4> rowBytes;  // every byte of scan lines 0, 1, 2, 3 (then again)
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class HardcopyPattern : public ::testing::TestWithParam<PatternCase> {};

// A page of a single colour must give rows whose bytes are all alike, because the pattern repeats
// every eight dots across and every four lines down. The row count is compared with the adapter's
// height, which suits the CGA and EGA cases used here.
TEST_P(HardcopyPattern, FilledPagePrintsThePatternOfItsColour) {
    const PatternCase& c = GetParam();
    Bench b(c.adapter);
    b.rt.graphics.screen(c.screenMode);
    b.rt.graphics.box(0, 0, b.pc.video.graphicsWidth() - 1, b.pc.video.graphicsHeight() - 1, c.colour, true);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "075", port, c.option);
    std::string error;
    const auto job = DecodePcl(b.sent(1), error);
    ASSERT_TRUE(job) << error;
    ASSERT_EQ(int(job->rows.size()), b.pc.video.graphicsHeight());
    for (std::size_t y = 0; y < job->rows.size(); ++y)
        ASSERT_EQ(job->rows[y], std::string(job->rows[y].size(), char(c.rowBytes[y % 4]))) << "scan line " << y;
}

INSTANTIATE_TEST_SUITE_P(
    HardcopyColours, HardcopyPattern,
    ::testing::Values(
        PatternCase{"Cga1BlackWithOption0", AdapterKind::Cga, 1, 1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Cga2BlackWithOption0", AdapterKind::Cga, 1, 2, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Cga0White", AdapterKind::Cga, 1, 0, 1, {0x00, 0x00, 0x00, 0x00}},
        PatternCase{"Cga1PatternByte0", AdapterKind::Cga, 1, 1, 1, {0x40, 0x04, 0x10, 0x01}},
        PatternCase{"Cga2PatternByte1", AdapterKind::Cga, 1, 2, 1, {0x8A, 0x15, 0x2A, 0x54}},
        PatternCase{"Cga3AlwaysBlack", AdapterKind::Cga, 1, 3, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Cga640TakesNoPattern", AdapterKind::Cga, 2, 1, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Ega1Plane0", AdapterKind::Ega, 7, 1, 1, {0x40, 0x04, 0x10, 0x01}},
        PatternCase{"Ega2Plane1", AdapterKind::Ega, 7, 2, 1, {0x8A, 0x15, 0x2A, 0x54}},
        PatternCase{"Ega4Plane2", AdapterKind::Ega, 7, 4, 1, {0x77, 0xBB, 0xDD, 0xEE}},
        PatternCase{"Ega8Plane3", AdapterKind::Ega, 7, 8, 1, {0x00, 0x40, 0x00, 0x00}},
        PatternCase{"Ega5PlanesORed", AdapterKind::Ega, 7, 5, 1, {0x77, 0xBF, 0xDD, 0xEF}},
        PatternCase{"Ega15AllPlanesBlack", AdapterKind::Ega, 7, 15, 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Ega8BlackWithOption0", AdapterKind::Ega, 7, 8, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        PatternCase{"Ega0White", AdapterKind::Ega, 7, 0, 1, {0x00, 0x00, 0x00, 0x00}}),
    CaseName<PatternCase>);

// Looks at the first printer line, which holds the eight leftmost dots of all 200 scan lines, one
// byte each.
TEST(HardcopyEpsonPattern, TakesThePatternRowOfEachScanLine) {
    Bench b(AdapterKind::Cga);
    b.rt.graphics.screen(1);
    b.rt.graphics.box(0, 0, 319, 199, 1, true);
    int16_t port = 1;
    ScreenHardcopy(b.lib, "", port, 1);
    const std::string& s = b.sent(1);
    const std::size_t firstLine = 3 + 6;  // start, line header
    ASSERT_GE(s.size(), firstLine + 200);
    // From the bottom: line 199 uses pattern row 0, 198 row 1, 197 row 2, 196 row 3.
    const std::array<uint8_t, 4> cycle{0x01, 0x10, 0x04, 0x40};
    for (std::size_t k = 0; k < 200; ++k)
        ASSERT_EQ(uint8_t(s[firstLine + k]), cycle[k % 4]) << "byte " << k;
}

// ---- nothing to print ------------------------------------------------------

struct TextModeCase {
    const char* name;
    AdapterKind adapter;
    int graphicsFirst;  // SCREEN mode set and left again before the print (0: none)
};

void PrintTo(const TextModeCase& c, std::ostream* os) { *os << c.name; }

class HardcopyTextMode : public ::testing::TestWithParam<TextModeCase> {};

// The port number must come back as 2, not as -1: having nothing to print does not count as a
// printer error.
TEST_P(HardcopyTextMode, SendsNothingAndLeavesThePort) {
    const TextModeCase& c = GetParam();
    Bench b(c.adapter);
    // Leaves a drawn picture behind before going back to text, so a print that went by old
    // graphics state would send something.
    if (c.graphicsFirst) {
        b.rt.graphics.screen(c.graphicsFirst);
        DrawTestPicture(b.pc, b.rt.graphics);
        b.rt.graphics.screen(0);
    }
    // Non-blank bytes at the start of both display segments, so that a print reading either of
    // them could not pass as empty.
    b.pc.machine.poke8(0xB000, 0, 0xFF);
    b.pc.machine.poke8(0xB800, 0, 0xFF);
    // One pass for the PCL form and one for the EPSON form.
    for (const char* resolution : {"300", ""}) {
        int16_t port = 2;
        ScreenHardcopy(b.lib, resolution, port, 1);
        EXPECT_EQ(port, 2) << "resolution \"" << resolution << "\"";
    }
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(b.sent(p), "") << "LPT" << p;
}

INSTANTIATE_TEST_SUITE_P(HardcopyAdapters, HardcopyTextMode,
                         ::testing::Values(TextModeCase{"VgaText", AdapterKind::Vga, 0},
                                           TextModeCase{"EgaTextAfterGraphics", AdapterKind::Ega, 9},
                                           TextModeCase{"CgaText", AdapterKind::Cga, 0},
                                           TextModeCase{"MdaWithoutHerculesSignal", AdapterKind::Mda, 0},
                                           TextModeCase{"HerculesShowingText", AdapterKind::Hercules, 3}),
                         CaseName<TextModeCase>);

// ---- refused bytes ---------------------------------------------------------

struct RefusalCase {
    const char* name;
    int16_t port;
    PrinterState state;      // of LPT1 before the print
    // The limit is set through changeStateAfter, which is skipped for 0, so the cases with another
    // starting state fail from the first byte.
    std::size_t takenBytes;  // LPT1 runs out of paper after this many (0: never)
    const char* resolution;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class HardcopyRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The same page goes to a working LPT2 first, and that stream serves as the reference. What LPT1
// took must be an exact beginning of it, with nothing sent after the refusal.
TEST_P(HardcopyRefusal, StopsAtTheRefusedByteWithPortMinusOne) {
    const RefusalCase& c = GetParam();
    Bench b(AdapterKind::Cga);
    b.rt.graphics.screen(2);
    DrawTestPicture(b.pc, b.rt.graphics);
    // The whole job on LPT2, for the bytes the refusing printer took.
    int16_t full = 2;
    ScreenHardcopy(b.lib, c.resolution, full, 0);
    ASSERT_EQ(full, 2);

    b.rt.printers.setState(1, c.state);
    if (c.takenBytes) b.rt.printers.changeStateAfter(1, c.takenBytes, PrinterState::PaperOut);
    int16_t port = c.port;
    ScreenHardcopy(b.lib, c.resolution, port, 0);
    EXPECT_EQ(port, -1);
    // For port 4 the job never reaches LPT1, so LPT1 must have taken nothing although it is ready.
    const std::size_t taken = c.port == 1 ? c.takenBytes : 0;
    EXPECT_EQ(b.sent(1), b.sent(2).substr(0, taken));
    EXPECT_EQ(b.sent(3), "");
}

// In the EPSON form a line takes 6 + 400 = 406 bytes after the 3 at the start. Byte 1000 thus
// falls into the third line, whose dots begin at byte 821.
INSTANTIATE_TEST_SUITE_P(
    HardcopyPrinters, HardcopyRefusal,
    ::testing::Values(RefusalCase{"PaperOutAfterFirstByteEpson", 1, PrinterState::Ready, 1, ""},
                      RefusalCase{"PaperOutAfterFirstBytePcl", 1, PrinterState::Ready, 1, "300"},
                      RefusalCase{"PaperOutInTheMiddleOfALine", 1, PrinterState::Ready, 1000, ""},
                      RefusalCase{"PaperOutInARasterRowHeader", 1, PrinterState::Ready, 12 + 85 * 5 + 2, "150"},
                      RefusalCase{"OffLine", 1, PrinterState::OffLine, 0, "150"},
                      RefusalCase{"PaperOut", 1, PrinterState::PaperOut, 0, ""},
                      RefusalCase{"TimeOut", 1, PrinterState::TimeOut, 0, ""},
                      RefusalCase{"Lpt4HasNoPrinter", 4, PrinterState::Ready, 0, "300"}),
    CaseName<RefusalCase>);

TEST(HardcopyPort, PrintsOnTheGivenPortOnly) {
    Bench b(AdapterKind::Ega);
    b.rt.graphics.screen(9);
    int16_t port = 3;
    ScreenHardcopy(b.lib, "", port, 1);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(b.sent(1), "");
    EXPECT_EQ(b.sent(2), "");
    // A blank page is printed at full length: 640 / 8 = 80 printer lines of 6 header bytes and 350
    // dot bytes, 28483 bytes in all.
    EXPECT_EQ(b.sent(3).size(), 3u + 80u * (6u + 350u));
}

// ---- ready test ------------------------------------------------------------

struct ReadyCase {
    const char* name;
    int16_t port;
    PrinterState state;      // of that port (ports 1..3)
    std::size_t takenBytes;  // runs out of paper after this many (0: never)
    // -1 for ready and 0 for not ready.
    int16_t ready;
    const char* taken;       // what the port took
};

void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.name; }

class HardcopyReady : public ::testing::TestWithParam<ReadyCase> {};

// The test sends a blank and then a backspace. When the blank is refused nothing is recorded, and
// when the paper runs out after one byte the port has taken the blank but the answer is still 0.
TEST_P(HardcopyReady, ReadyOnlyWhenBlankAndBackspaceAreTaken) {
    const ReadyCase& c = GetParam();
    Bench b(AdapterKind::Ega);
    b.pc.machine.poke16(0x0040, 0x000E, 0x0202);  // the programs' colour marker, no printer port
    // Ports 0 and 4 have no printer whose state could be set, so these cases go straight to the
    // call.
    if (c.port >= 1 && c.port <= 3) {
        b.rt.printers.setState(c.port, c.state);
        if (c.takenBytes) b.rt.printers.changeStateAfter(c.port, c.takenBytes, PrinterState::PaperOut);
    }
    EXPECT_EQ(IsPrinterReady(b.lib, c.port), c.ready);
    // Goes over all three ports, so a byte that lands on the wrong printer is noticed even when
    // the answer is right.
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(b.sent(p), p == c.port ? std::string(c.taken) : "") << "LPT" << p;
    // The word must survive the ready test unchanged, as the programs keep their own value there.
    EXPECT_EQ(b.pc.machine.peek16(0x0040, 0x000E), 0x0202);
}

INSTANTIATE_TEST_SUITE_P(HardcopyPrinters, HardcopyReady,
                         ::testing::Values(ReadyCase{"Ready", 1, PrinterState::Ready, 0, -1, " \b"},
                                           ReadyCase{"ReadyOnLpt2", 2, PrinterState::Ready, 0, -1, " \b"},
                                           ReadyCase{"OffLine", 1, PrinterState::OffLine, 0, 0, ""},
                                           ReadyCase{"PaperOut", 1, PrinterState::PaperOut, 0, 0, ""},
                                           ReadyCase{"TimeOut", 3, PrinterState::TimeOut, 0, 0, ""},
                                           ReadyCase{"BackspaceRefused", 1, PrinterState::Ready, 1, 0, " "},
                                           ReadyCase{"Lpt4HasNoPrinter", 4, PrinterState::Ready, 0, 0, ""},
                                           ReadyCase{"PortZero", 0, PrinterState::Ready, 0, 0, ""}),
                         CaseName<ReadyCase>);

}  // namespace
}  // namespace toolkit::machine
