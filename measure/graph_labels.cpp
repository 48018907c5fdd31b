#include "measure/graph_labels.hpp"

#include <algorithm>
#include <array>

#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

using Image = platform::Graphics::Image;
using platform::PutAction;

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
const std::string kBackspace(1, char(8));
const std::string kStoreName = " ";
constexpr int16_t kPageStore = 1;  // Save/LoadScreenImage's page-store mode
constexpr int16_t kStartX = 104;
constexpr int16_t kStartY = 112;

// Scan codes of the extended keys the cursor takes.
enum Scan : unsigned char {
    kF1 = 59,
    kUp = 72,
    kDown = 80,
    kLeft = 75,
    kRight = 77,
    kAltT = 20,
    kAltH = 35,
    kCtrlLeft = 115,
    kCtrlRight = 116,
    kCtrlPgUp = 132,
    kCtrlPgDn = 118,
};

const std::string kHelpTitle = " Einige Hinweise zur Beschriftung der Graphik : ";
const std::string kHelpText{
    "In der Graphik erscheint ein rechteckiger Cursor, der die exakte\n"
    "Lage des zu schreibenden Buchstabens markiert. Der Cursor kann  \n"
    "wie üblich mit den Cursortasten über den Bildschirm bewegt wer- \n"
    "den. Genaue Anweisung zur CURSOR-Steuerung erscheint bei Druck\n"
    "auf Taste [F1].\n"
    "Buchstaben werden gelöscht ohne die Graphik dabei löschen, indem\n"
    "man mit dem Cursor genau auf die Stelle fährt, und mit dem \n"
    "selben Buchstaben überschreibt.\n"
    "Buchstaben und Graphik werden mit [Backspace] gelöscht. \n"
    "Ende der Beschriftung mit Taste [Esc]!"_cp};

const std::array<std::string, 6> kCursorKeys = {
    " Cursor um 1 Pixel nach rechts :[Ctrl] + [" + std::string(1, char(26)) + "]",
    " Cursor um 1 Pixel nach links  :[Ctrl] + [" + std::string(1, char(27)) + "]",
    " Cursor um 1 Pixel nach oben   :[Ctrl] +[PgUp] ",
    " Cursor um 1 Pixel nach unten  :[Ctrl] +[PgDn] ",
    std::string(" Cursor um ½ Zeile nach oben   :[Alt] +[h] "_cp),
    std::string(" Cursor um ½ Zeile nach unten  :[Alt] +[t] "_cp),
};

// The graphics screen in text terms: rows of text, its bottom pixel row
// and the offset of the text rows against whole cells.
struct TextGeometry {
    int rows;
    int bottom;
    int offset;
};
TextGeometry textGeometry(MeasureState& st) {
    switch (st.device().AdapterType) {
    case 1: return {25, 199, 0};   // CGA
    case 2: return {25, 347, 0};   // Hercules
    default: return {43, 349, -2};  // EGA, 43 rows of 8 x 8
    }
}

bool hasMouse(MeasureState& st) { return st.Tk.Mouse.MouseAvailable == 1; }
void showMouse(MeasureState& st) {
    if (hasMouse(st)) toolkit::machine::ShowMouse(st.Tk.Low);
}
void hideMouse(MeasureState& st) {
    if (hasMouse(st)) toolkit::machine::HideMouse(st.Tk.Low);
}

// The top-left cell of the page, where every character image is made.
Image scratchCell(MeasureState& st) {
    const toolkit::GraphAreaLimits& lim = st.Plot.Limits;
    return st.Rt.graphics.get(0, 0, lim.CharWidth - 1, lim.CharHeight - 1);
}

// The image of one character, the scratch cell blank again after.
Image letterImage(MeasureState& st, const std::string& key) {
    toolkit::LocateAndPrint(st.Tk, 1, 1, key);
    Image letter = scratchCell(st);
    toolkit::LocateAndPrint(st.Tk, 1, 1, " ");
    return letter;
}

// The cursor keys' help in a box over the page until a key; the page
// under it as it was.
void showCursorKeys(MeasureState& st) {
    platform::Graphics& g = st.Rt.graphics;
    const toolkit::GraphAreaLimits& lim = st.Plot.Limits;
    const int left = 17 * lim.CharWidth;
    const int top = 10 * lim.CharHeight - 2;
    const int right = 64 * lim.CharWidth - 4;
    const int bottom = 16 * lim.CharHeight;
    const Image under = g.get(left, top, right, bottom);
    for (std::size_t k = 0; k < kCursorKeys.size(); ++k) toolkit::LocateAndPrint(st.Tk, 11 + int(k), 18, kCursorKeys[k]);
    g.box(left, top, right, bottom, -1, false);
    toolkit::WaitAnyKey(st.Tk);
    g.put(left, top, under, PutAction::Pset);
}

// The cursor on the page until a key or click; the cursor off the page
// again when it returns.
void waitWithCursor(MeasureState& st, int16_t x, int16_t y, const Image& cursor, std::string& key) {
    platform::Graphics& g = st.Rt.graphics;
    toolkit::machine::LowLevelLibrary& lib = st.Tk.Low;
    key.clear();
    if (st.LabelCursorKeyRead == 0) {
        // Blinking: on a tick, off a tick, a look at the keys.
        while (key.empty()) {
            g.put(x, y, cursor, PutAction::Xor);
            toolkit::machine::WaitTicks(lib, 1);
            g.put(x, y, cursor, PutAction::Xor);
            toolkit::machine::WaitTicks(lib, 1);
            toolkit::ReadKeyOrClick(st.Tk, key);
        }
    } else {
        g.put(x, y, cursor, PutAction::Xor);
        while (key.empty()) toolkit::ReadKeyOrClick(st.Tk, key);
    }
    // The key came: one more put, for a tick. A steady cursor goes off
    // with it; a blinking one was off, so it flashes once more and the
    // put after the first key takes it off again.
    g.put(x, y, cursor, PutAction::Xor);
    toolkit::machine::WaitTicks(lib, 1);
    if (st.LabelCursorKeyRead == 0) {
        st.LabelCursorKeyRead = 1;
        g.put(x, y, cursor, PutAction::Xor);
    }
}

void holdTo(MeasureState& st, int16_t& v, int16_t low, int16_t high) {
    if (v < low) {
        v = low;
        toolkit::SoundSignal(st.Tk, 1);
    }
    if (v > high) {
        v = high;
        toolkit::SoundSignal(st.Tk, 1);
    }
}

}  // namespace

void MoveTextCursor(MeasureState& st, int16_t lowX, int16_t highX, int16_t lowY, int16_t highY, int16_t& x, int16_t& y,
                    std::string& key, int16_t& backspace, int16_t /*mode*/, const Image& cursorImage) {
    const toolkit::GraphAreaLimits& lim = st.Plot.Limits;
    const int16_t cw = lim.CharWidth;
    const int16_t ch = lim.CharHeight;
    for (;;) {
        waitWithCursor(st, x, y, cursorImage, key);
        if (key == kEnter && st.Tk.Mouse.MouseButtons == 1) {
            // A left click: the cursor to the clicked pixel.
            int16_t mx = 0, my = 0, buttons = 0;
            toolkit::machine::GetMouseState(st.Tk.Low, mx, my, buttons);
            x = mx;
            y = my;
            toolkit::machine::MoveMouseTo(st.Tk.Low, 1, 1);
            key.clear();
        } else if (key == kEsc) {
            return;
        } else if (key.size() == 2 && key[0] == '\0') {
            const unsigned char scan = static_cast<unsigned char>(key[1]);
            key.clear();
            switch (scan) {
            case kF1: showCursorKeys(st); break;
            case kUp: y = int16_t(y - ch); break;
            case kDown: y = int16_t(y + ch); break;
            case kLeft: x = int16_t(x - cw); break;
            case kRight: x = int16_t(x + cw); break;
            case kAltT: y = platform::cint(double(y) + double(ch) / 2.0); break;
            case kAltH: y = platform::cint(double(y) - double(ch) / 2.0); break;
            case kCtrlLeft: x = int16_t(x - 1); break;
            case kCtrlRight: x = int16_t(x + 1); break;
            case kCtrlPgUp: y = int16_t(y - 1); break;
            case kCtrlPgDn: y = int16_t(y + 1); break;
            default: break;  // no key to write
            }
        } else if (key == kBackspace) {
            key = " ";
            backspace = 1;
            x = int16_t(x - cw);
        } else if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 32) {
            key.clear();  // Enter, Tab and the like write nothing
        }
        holdTo(st, y, lowY, highY);
        holdTo(st, x, lowX, highX);
        if (!key.empty()) return;
    }
}

void LabelGraphPage(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    platform::Graphics& g = st.Rt.graphics;
    const toolkit::GraphAreaLimits& lim = st.Plot.Limits;
    const int16_t cw = lim.CharWidth;
    const int16_t ch = lim.CharHeight;

    toolkit::ClearDesktopRows(tk, 2, 24);
    std::string key;
    toolkit::ShowInfoWindow(tk, 8, 3, 68, 14, toolkit::MenuSlotColour(tk), 1, kHelpTitle, kHelpText, key);
    toolkit::ClearDesktopRows(tk, 2, 24);
    toolkit::SaveTextScreen(tk);
    toolkit::LoadScreenImage(tk, kPageStore, st.Planes.RamDiskDrive, kStoreName);

    // The cursor: a box outline one cell in size, drawn in the scratch
    // cell and taken from there.
    g.box(0, 0, cw - 1, ch - 1, -1, false);
    const Image cursor = scratchCell(st);
    toolkit::LocateAndPrint(tk, 1, 1, " ");

    // The key hint at the bottom left, the page under it kept.
    std::string& keyInHand = st.scratchText();
    keyInHand.clear();
    const TextGeometry screen = textGeometry(st);
    const int stripTop = (screen.rows - 2) * ch + screen.offset - 2;
    const int hintRight = 11 * cw - 4;
    const Image strip = g.get(0, stripTop, hintRight, screen.bottom);
    toolkit::LocateAndPrint(tk, screen.rows, 2, "Hilfe= F1");
    g.box(0, (screen.rows - 1) * ch + screen.offset - 2, hintRight, screen.bottom, -1, false);
    showMouse(st);

    int16_t x = kStartX;
    int16_t y = kStartY;
    int16_t backspace = 0;
    while (keyInHand != kEsc) {
        hideMouse(st);
        const Image letter = letterImage(st, keyInHand);
        if (backspace == 1) {
            // A blank cell, letters and graph under it gone.
            g.put(x, y, letter, PutAction::Pset);
            backspace = 0;
        } else {
            if (!keyInHand.empty()) g.put(x, y, letter, PutAction::Xor);
            x = int16_t(x + cw);
            if (x >= lim.TextAreaWidth) {
                x = 1;
                y = std::min<int16_t>(int16_t(y + ch), lim.TextAreaHeight);
            }
        }
        showMouse(st);
        MoveTextCursor(st, 0, lim.TextAreaWidth, 0, lim.TextAreaHeight, x, y, keyInHand, backspace, 14, cursor);
    }

    hideMouse(st);
    g.put(0, stripTop, strip, PutAction::Pset);
    int16_t mode = kPageStore;
    toolkit::SaveScreenImage(tk, mode, st.Planes.RamDiskDrive, kStoreName);
    toolkit::RestoreTextScreen(tk);
}

}  // namespace measure
