// The run time's console: text at the cursor in the current colours,
// LOCATE, the cursor's shape and visibility, a key read without waiting,
// the text screen mode with its pages, CLS and WIDTH. It works through
// the BIOS and video memory as the run time of a DOS program does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/machine.hpp"

namespace platform {

class Graphics;

class Console {
public:
    explicit Console(Machine& m) : m_(m) {}
    // In graphics modes text goes through the run time's graphics.
    void attachGraphics(Graphics* g) { graphics_ = g; }

    // PRINT: the text at the cursor; CR and LF move the cursor as a
    // printer's would, the screen scrolls when the text runs off the end.
    void print(std::string_view cp437);
    void printLine(std::string_view cp437) {
        print(cp437);
        print("\r\n");
    }
    // LOCATE row, column (1-based); 0 leaves that coordinate.
    void locate(int row, int col);
    // LOCATE ,,visible and LOCATE ,,,start,stop.
    void setCursorVisible(bool on);
    void setCursorShape(int start, int stop);
    int csrlin();  // cursor row, 1-based
    int pos();     // cursor column, 1-based
    // COLOR foreground (0..31; 16 and above blink), background (0..7).
    void color(int fg, int bg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    uint8_t attribute() const;
    // INKEY$: "" when no key waits, one character, or char(0) + scan code.
    std::string inkey();
    // SCREEN mode with its active (written) and visual (shown) page; the
    // graphics modes through the attached graphics.
    void screen(int mode, int activePage, int visualPage);
    // The pages SCREEN chose last (in a graphics mode, the graphics' own).
    int activePage() const;
    int visualPage() const;
    // PCOPY source, destination: a whole page over another, in the text
    // mode or (through the attached graphics) the graphics mode; a page
    // the mode does not have raises error 5.
    void pcopy(int sourcePage, int destinationPage);
    // CLS: the active page blank in the background colour, cursor home.
    void cls();
    // WIDTH columns, rows: 80 x 25, or 80 x 43 on an EGA or VGA; other
    // combinations raise error 5.
    void width(int cols, int rows);
    int rows();
    int cols();

private:
    Machine& m_;
    Graphics* graphics_ = nullptr;
    bool inGraphics() const;
    int textPages();  // pages of the text mode: 1 monochrome, 4 CGA, 8 EGA/VGA
    int fg_ = 7, bg_ = 0;
    int activePage_ = 0, visualPage_ = 0;
    bool cursorOn_ = false;
    bool pendingWrap_ = false;
    int cursorStart_ = -1, cursorStop_ = -1;
    Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);
    uint32_t cellAddress(int row, int col);
    void putChar(uint8_t ch);
    void applyCursor();
};

}  // namespace platform
