// The run time's graphics: the screen modes of the adapters, points,
// lines with a style mask, boxes, circles with the mode's aspect, GET and
// PUT of blocks, colours, text in the mode's font, and memory images of
// video memory (BSAVE/BLOAD) that are checked before they are loaded.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc/machine.hpp"
#include "platform/devices/video.hpp"

namespace platform {

class RuntimeFiles;

enum class PutAction { Pset, Xor };

class Graphics {
public:
    Graphics(Machine& m, VideoAdapter& video) : m_(m), video_(video) {}

    // SCREEN mode, , active page, visual page: 0 text, 1 CGA 320 x 200,
    // 2 CGA 640 x 200, 3 Hercules 720 x 348, 7 and 8 EGA 320/640 x 200,
    // 9 EGA 640 x 350, 10 EGA monochrome, 11 and 12 VGA 640 x 480. A mode
    // the adapter cannot show raises error 5.
    void screen(int mode, int activePage = 0, int visualPage = 0);
    int mode() const { return mode_; }
    int activePage() const { return activePage_; }
    int visualPage() const { return visualPage_; }
    // PCOPY: the whole of one page of the mode over another; a page the
    // mode does not have raises error 5.
    void pcopy(int sourcePage, int destinationPage);
    int width() const { return video_.graphicsWidth(); }
    int height() const { return video_.graphicsHeight(); }

    // COLOR in a graphics mode: EGA and VGA take a foreground and a
    // background (which remaps palette entry 0); the CGA's 320-dot mode a
    // background and a palette; the two-colour modes refuse it (error 5).
    void color(int foreground, int background);
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    // CLS: the active page in the background colour.
    void cls();

    void pset(int x, int y, int colour);
    int point(int x, int y) const;
    // LINE (x1,y1)-(x2,y2), colour[, , style]: pixels where the style's
    // bit (from bit 15 down, round and round) is set.
    void line(int x1, int y1, int x2, int y2, int colour, uint16_t style = 0xFFFF);
    void box(int x1, int y1, int x2, int y2, int colour, bool filled, uint16_t style = 0xFFFF);
    // CIRCLE with the mode's aspect when aspect <= 0.
    void circle(int x, int y, int radius, int colour, double aspect = 0);
    double defaultAspect() const;

    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;  // colour numbers, row after row
    };
    // GET (x1,y1)-(x2,y2); a block reaching off the screen raises error 5.
    Image get(int x1, int y1, int x2, int y2) const;
    // PUT (x,y): error 5, with nothing drawn, when the block would reach
    // past the screen.
    void put(int x, int y, const Image& image, PutAction action);

    // Text in graphics modes, in the mode's font: 8 x 8 on the CGA and in
    // the EGA's 43 rows, 8 x 14 in the EGA's 25 rows, 9 x 14 on a
    // Hercules card, 8 x 16 on the VGA.
    int textRows() const;
    int textCols() const;
    int cellWidth() const;
    int cellHeight() const;
    void drawChar(int row, int col, uint8_t ch, int colour);  // 0-based cell
    void scrollText(int background);

    // BSAVE: L bytes from segment:offset into a memory image file.
    void bsave(RuntimeFiles& files, std::string_view path, uint16_t segment, uint16_t offset, uint16_t length);
    // BLOAD: the image back to where it was taken from (or to segment:offset
    // when given); a file whose header, segment, length or size does not
    // fit the adapter's video memory is refused with error 54.
    void bload(RuntimeFiles& files, std::string_view path, int segment = -1, int offset = -1);

private:
    Machine& m_;
    VideoAdapter& video_;
    int mode_ = 0;
    int activePage_ = 0;
    int visualPage_ = 0;
    int foreground_ = 15;
    int background_ = 0;
    bool validImageTarget(uint16_t segment, uint32_t offset, uint32_t length) const;
};

}  // namespace platform
