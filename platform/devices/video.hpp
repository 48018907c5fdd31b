// The display adapter: profiles of the cards the programs know, their
// BIOS video services (INT 10h), status and CRT-controller ports, and the
// layout of video memory. Every profile answers consistently across the
// BIOS data area, INT 10h/11h and its ports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.hpp"

namespace platform {

enum class AdapterKind { Cga, Mda, Hercules, Ega, EgaMono, Vga };

struct AdapterProfile {
    AdapterKind kind;
    std::string_view name;  // as the --adapter option spells it
    bool monochrome;        // mono display: B000h, CRTC at 3B4h
    bool egaBios;           // answers INT 10h AH=12h BL=10h
    bool displayCombination;  // answers INT 10h AX=1A00h
    uint8_t egaSwitches;    // CL of the EGA information service
    uint8_t displayCode;    // BL of the display combination service
    int textPages;          // display pages in 80-column text mode
    int scanLines;          // lines of the text screen (rows x cell height)
    int cellWidth;          // pixels of a character cell in text mode
    int cellHeight;         // for 25 rows
};

const AdapterProfile& adapterProfile(AdapterKind k);
// Kind from an option text ("cga", "mda", "hercules", "ega", "ega-mono", "vga").
bool parseAdapterKind(std::string_view text, AdapterKind& out);

// What a front end needs to show the text screen.
struct TextView {
    AdapterKind adapter = AdapterKind::Ega;
    bool monochrome = false;
    int cols = 80, rows = 25;
    int cellWidth = 8, cellHeight = 14;
    uint32_t pageLinear = 0xB8000;  // first cell of the visible page
    bool blinkEnabled = true;       // attribute bit 7 blinks (else bright background)
    bool cursorVisible = true;
    int cursorRow = 0, cursorCol = 0;      // 0-based
    int cursorStart = 0, cursorEnd = 0;    // scan lines within the cell
};

// How the visible graphics page is laid out in video memory.
enum class GraphicsLayout { Text, Cga4, Cga2, Hercules, Planar };

struct GraphicsView {
    GraphicsLayout layout = GraphicsLayout::Text;
    int width = 0, height = 0;
    uint32_t base = 0;          // CGA and Hercules: linear address of the shown page
    uint32_t planeOffset = 0;   // planar: first byte of the shown page in each plane
    bool twoHundredLines = false;  // planar 200-line modes read the palette as CGA colours
    bool monochrome = false;    // EGA mode 0Fh
    uint8_t colourSelect = 0x0F;   // CGA colour select register (3D9h)
};

class VideoAdapter : public PortDevice, public Machine::MemoryWindow {
public:
    VideoAdapter(Machine& m, AdapterKind kind);
    const AdapterProfile& profile() const { return profile_; }
    AdapterKind kind() const { return profile_.kind; }

    // Sets up the BIOS data area and the vectors; the machine starts in
    // the profile's text mode (3, or 7 on a monochrome card).
    void install();
    void int10(Regs& r);

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

    // Current mode as the BIOS keeps it.
    uint8_t mode() const;
    bool textMode() const;
    int rows() const;
    int cols() const;
    TextView textView() const;
    // Four EGA planes of 64 KiB for the planar graphics modes.
    std::array<std::vector<uint8_t>, 4>& planes() { return planes_; }
    const std::array<std::vector<uint8_t>, 4>& planes() const { return planes_; }
    // EGA attribute-controller palette: 16 colour registers, then the overscan.
    const std::array<uint8_t, 17>& palette() const { return palette_; }

    // Graphics: whether a BIOS mode exists on this adapter; the shown page.
    bool hasMode(uint8_t biosMode) const;
    GraphicsView graphicsView() const;
    // Hercules graphics as the card's ports set it (config 3BFh, mode 3B8h).
    bool herculesGraphics() const;
    // Pixels of a graphics page (page 0 is the first), for the run time's
    // drawing; colours are masked to the mode's bits. Out of range: nothing.
    int pageCount() const;
    int pixel(int page, int x, int y) const;
    void setPixel(int page, int x, int y, int colour, bool xorMode);
    int graphicsWidth() const;
    int graphicsHeight() const;
    int colourBits() const;
    void clearPage(int page, int colour);
    // One graphics page of the current mode over another, byte for byte
    // (on the EGA in every plane). false, and nothing copied, in a text
    // mode or when either page is not one of the mode's.
    bool copyPage(int from, int to);
    // The planes' memory as the CPU sees it through the sequencer and
    // graphics controller.
    uint8_t memRead(uint32_t linear) override;
    void memWrite(uint32_t linear, uint8_t v) override;

    // Status register reads so far (for tests of the wait loops).
    uint64_t statusReads() const { return statusReads_; }

private:
    Machine& m_;
    const AdapterProfile& profile_;
    std::array<uint8_t, 32> crtc_{};
    uint8_t crtcIndex_ = 0;
    uint64_t statusReads_ = 0;
    bool blink_ = true;
    int charHeight_ = 14;
    int scanLines_ = 0;  // text scan lines (a VGA can be set to 350 for 43 rows)
    std::array<uint8_t, 17> palette_{};
    std::array<std::vector<uint8_t>, 4> planes_;
    uint8_t attrFlipFlop_ = 0;
    uint8_t attrIndex_ = 0;
    std::array<uint8_t, 8> sequencer_{0, 0, 0x0F, 0, 0, 0, 0, 0};
    uint8_t seqIndex_ = 0;
    std::array<uint8_t, 9> graphicsCtl_{0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
    uint8_t gcIndex_ = 0;
    std::array<uint8_t, 4> latch_{};
    uint8_t cgaColourSelect_ = 0x0F;
    uint8_t herculesConfig_ = 0;
    uint8_t herculesMode_ = 0x28;
    bool planarMapped_ = false;
    VectorHook int10Hook_;  // last: the vector goes back before the state INT 10h uses
    void setGraphicsMode(uint8_t mode, bool clear);
    bool planar() const;
    uint32_t planarPageSize() const;
    uint32_t pixelAddress(int x, int y, int& shift) const;  // CGA/Hercules: byte offset in the page

    uint16_t crtcBase() const { return profile_.monochrome ? 0x3B4 : 0x3D4; }
    uint32_t textBase() const { return profile_.monochrome ? 0xB0000 : 0xB8000; }
    void setMode(uint8_t mode, bool clear);
    void setRows(int charHeight);
    void setCursorShape(uint8_t start, uint8_t end);
    void setCursorPos(uint8_t page, uint8_t row, uint8_t col);
    void syncCrtcCursor();
    uint32_t cellAddress(uint8_t page, int row, int col) const;
    void scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right, uint8_t page);
    void teletype(uint8_t ch, uint8_t page, uint8_t attr, bool useAttr);
    uint8_t statusRead(uint16_t port);
};

}  // namespace platform
