#include "toolkit/machine/edit_line.hpp"

#include <algorithm>
#include <vector>

#include "platform/pc/machine.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace toolkit::machine {

namespace {

constexpr uint16_t kBiosData = 0x0040;
constexpr uint16_t kCrtcBase = 0x0063;
constexpr uint16_t kRowsMinusOne = 0x0084;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBackspace = 0x08;

// Scan codes of the extended keys the editor handles itself.
constexpr uint8_t kScanAltR = 0x13;
constexpr uint8_t kScanAltC = 0x2E;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanIns = 0x52;
constexpr uint8_t kScanDel = 0x53;

uint8_t lowByte(int16_t v) { return uint8_t(v & 0xFF); }

uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - ('a' - 'A')) : ch; }

bool numberCharacter(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'E' || ch == 'e';
}

platform::Regs video(platform::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m.interrupt(0x10, r);
    return r;
}

// Driver units of one text cell. Rows are 7 units high only on an
// EGA-class colour card showing more than 43 rows under a DOS of major
// version 10 or more; the tests run in this order and stop at the first
// that fails, so DOS is asked only when the screen qualifies.
struct MouseCell {
    int x = 8, y = 8;
};

MouseCell mouseCellSize(LowLevelLibrary& lib, int columns) {
    platform::Machine& m = lib.Pc;
    MouseCell cell;
    cell.x = columns == 80 ? 8 : 16;
    if (m.peek8(kBiosData, kCrtcBase) != 0xB4 && lib.Video.AdapterCode >= 4 &&
        m.peek8(kBiosData, kRowsMinusOne) > 42) {
        platform::Regs dos;
        dos.ax = 0x3000;  // major version in AL; left as it is when no DOS answers
        m.interrupt(0x21, dos);
        if (dos.al() >= 10) cell.y = 7;
    }
    return cell;
}

// What ended a wait for input.
struct Input {
    enum class Kind { Key, MoveCursor, Click } kind = Kind::Key;
    uint16_t key = 0;   // Key: scan code high, character low
    int index = 0;      // MoveCursor: the clicked cell of the field
    int16_t code = 0;   // Click: 1000, 1001, 1002
    int16_t row = 0, column = 0;  // Click: the clicked cell
};

// The field during one edit. The cells are kept here as the words that
// video memory holds (character low, attribute high) and every change is
// written through to those cells that lie on the page's rows, so a field
// running past the end of the page is cut on the screen but still whole
// for the caller.
class Editor {
public:
    Editor(LowLevelLibrary& lib, int width, uint8_t fieldRow, uint8_t fieldColumn, bool upperCase,
           uint8_t editAttribute)
        : lib_(lib), cells_(std::size_t(width)), fieldRow_(fieldRow), fieldColumn_(fieldColumn),
          upperCase_(upperCase), editAttr_(editAttribute) {}

    void locate(int32_t pageBase, int32_t pageBytes, int columns) {
        columns_ = std::max(columns, 1);
        pageBase_ = pageBase;
        pageEnd_ = pageBase + pageBytes;
        firstCell_ = (int32_t(fieldRow_) - 1) * columns_ + (int32_t(fieldColumn_) - 1);
    }

    int width() const { return int(cells_.size()); }
    int last() const { return width() - 1; }
    uint8_t character(int i) const { return uint8_t(cells_[std::size_t(i)] & 0xFF); }

    // Writes a text into the whole field in the edit attribute.
    void show(const std::string& text) {
        for (int i = 0; i < width(); ++i) {
            const auto ch = uint8_t(text[std::size_t(i)]);
            setCell(i, word(upperCase_ ? upper(ch) : ch, editAttr_));
        }
    }

    void blankAll() {
        for (int i = 0; i < width(); ++i) setCell(i, word(kBlank, editAttr_));
    }

    // The character replaces the one in the cell; the cell's attribute stays.
    void putCharacter(int i, uint8_t ch) {
        setCell(i, uint16_t((cells_[std::size_t(i)] & 0xFF00) | ch));
    }

    // Cells from..last-1 move one cell right; the last one is lost.
    void shiftRight(int from) {
        for (int i = last(); i > from; --i) setCell(i, cells_[std::size_t(i - 1)]);
    }

    // Cells from+1..last move one cell left; a blank enters at the end.
    void shiftLeft(int from) {
        for (int i = from; i < last(); ++i) setCell(i, cells_[std::size_t(i + 1)]);
        setCell(last(), word(kBlank, editAttr_));
    }

    // Position (1-based) of the last non-blank character, 0 when none.
    int trimmedLength() const {
        int n = width();
        while (n > 0 && character(n - 1) == kBlank) --n;
        return n;
    }

    // Rewrites the attribute of every shown cell, characters untouched.
    void paintAttributes(uint8_t attribute) {
        for (int i = 0; i < width(); ++i) {
            const int32_t at = offsetOf(i);
            if (shown(at)) VideoWriteByte(lib_, at + 1, attribute);
        }
    }

    // Screen row and column (0-based) of a field cell, for the cursor.
    void screenCell(int i, uint8_t& row, uint8_t& column) const {
        const int32_t cell = std::max<int32_t>(firstCell_ + i, 0);
        row = uint8_t(cell / columns_);
        column = uint8_t(cell % columns_);
    }

    // The field cell of a screen cell on the field's row, -1 elsewhere.
    int indexAt(int16_t row, int16_t column) const {
        if (row != fieldRow_ || column < fieldColumn_ || column - fieldColumn_ >= width()) return -1;
        return column - fieldColumn_;
    }

private:
    LowLevelLibrary& lib_;
    std::vector<uint16_t> cells_;
    uint8_t fieldRow_, fieldColumn_;
    bool upperCase_;
    uint8_t editAttr_;
    int columns_ = 80;
    int32_t pageBase_ = 0, pageEnd_ = 0, firstCell_ = 0;

    static uint16_t word(uint8_t ch, uint8_t attribute) { return uint16_t((attribute << 8) | ch); }

    int32_t offsetOf(int i) const { return pageBase_ + 2 * (firstCell_ + i); }
    bool shown(int32_t at) const { return at >= pageBase_ && at + 2 <= pageEnd_; }

    void setCell(int i, uint16_t value) {
        cells_[std::size_t(i)] = value;
        const int32_t at = offsetOf(i);
        if (shown(at)) VideoWriteWord(lib_, at, value);
    }
};

// Waits for a key or, with a mouse, for a key or a button. The pointer is
// shown while waiting and hidden again before anything is returned. A
// left click on the cursor's own cell changes nothing and is passed over
// (the button stays down for a while after the click that moved it there).
Input waitForInput(LowLevelLibrary& lib, const Editor& field, int cursor, MouseCell cell) {
    platform::Machine& m = lib.Pc;
    Input in;
    platform::Regs r;
    if (lib.MousePresent == 0) {
        r.ax = 0x0000;
        m.interrupt(0x16, r);
        in.key = r.ax;
        return in;
    }
    ShowMouse(lib);
    for (;;) {
        r = {};
        r.ax = 0x0100;
        m.interrupt(0x16, r);
        if (!r.zf) {
            HideMouse(lib);
            r = {};
            r.ax = 0x0000;
            m.interrupt(0x16, r);
            in.key = r.ax;
            return in;
        }
        int16_t x = 0, y = 0, buttons = 0;
        GetMouseState(lib, x, y, buttons);
        int16_t code = 0;
        switch (buttons) {
        case 1: code = kEditExitLeftClick; break;
        case 2: code = kEditExitRightClick; break;
        case 4: code = kEditExitMiddleClick; break;
        default: continue;  // no button, or several at once
        }
        const auto clickRow = int16_t(std::max<int>(y, 0) / cell.y + 1);
        const auto clickColumn = int16_t(std::max<int>(x, 0) / cell.x + 1);
        if (code == kEditExitLeftClick) {
            const int index = field.indexAt(clickRow, clickColumn);
            if (index == cursor) continue;
            if (index >= 0) {
                HideMouse(lib);
                in.kind = Input::Kind::MoveCursor;
                in.index = index;
                return in;
            }
        }
        HideMouse(lib);
        in.kind = Input::Kind::Click;
        in.code = code;
        in.row = clickRow;
        in.column = clickColumn;
        return in;
    }
}

}  // namespace

void EditLine(LowLevelLibrary& lib, std::string& text, int16_t& length, int16_t& exitCode, int16_t numbersOnly,
              int16_t upperCase, int16_t normalAttribute, int16_t editAttribute, int16_t& row, int16_t& column,
              int16_t& cursorColumn) {
    if (lib.Video.VideoSegment == 0) DetectAdapter(lib);
    platform::Machine& m = lib.Pc;

    HideMouse(lib);
    int16_t mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
    GetVideoInfo(lib, mode, page, pageSize, rows, columns);
    const auto pageHigh = uint16_t(lowByte(page) << 8);
    const platform::Regs entry = video(m, 0x0300, pageHigh);
    const uint16_t entryShape = entry.cx;
    bool insert = int(entry.cl()) - int(entry.ch()) >= 4;
    const MouseCell cell = mouseCellSize(lib, columns);

    auto leave = [&] {
        ShowMouse(lib);
        video(m, 0x0100, 0, entryShape);
    };
    if (text.empty()) {
        leave();
        return;
    }

    const uint8_t fieldRow = lowByte(row);
    const uint8_t fieldColumn = lowByte(column);
    // Keeps the cursor column and the length within 16 bits.
    const int width = int(std::min<std::size_t>(text.size(), std::size_t(32767 - fieldColumn)));
    Editor field(lib, width, fieldRow, fieldColumn, lowByte(upperCase) != 0, lowByte(editAttribute));
    {
        const auto size = uint16_t(pageSize);
        const int32_t base = ((int32_t(lowByte(page)) * size) >> 4) << 4;
        int32_t bytes = int32_t(rows) * 2 * std::max<int32_t>(columns, 1);
        if (size != 0) bytes = std::min<int32_t>(bytes, size);
        field.locate(base, bytes, columns);
    }
    field.show(text);
    int cursor = std::clamp<int>(cursorColumn, fieldColumn, fieldColumn + field.last()) - fieldColumn;

    const bool numbers = lowByte(numbersOnly) != 0;
    const bool capitals = lowByte(upperCase) != 0;
    const bool tallCells = lib.Video.AdapterCode <= kAdapterHercules;  // 14 scan lines
    int16_t code = 0;
    for (bool editing = true; editing;) {
        const uint16_t shape = insert ? (tallCells ? 0x060D : 0x0307) : (tallCells ? 0x0C0D : 0x0607);
        video(m, 0x0100, 0, shape);
        uint8_t cursorRow = 0, cursorCell = 0;
        field.screenCell(cursor, cursorRow, cursorCell);
        video(m, 0x0200, pageHigh, 0, uint16_t((cursorRow << 8) | cursorCell));

        const Input in = waitForInput(lib, field, cursor, cell);
        if (in.kind == Input::Kind::MoveCursor) {
            cursor = in.index;
            continue;
        }
        if (in.kind == Input::Kind::Click) {
            code = in.code;
            row = in.row;
            column = in.column;
            break;
        }

        const auto ch = uint8_t(in.key & 0xFF);
        const auto scan = uint8_t(in.key >> 8);
        if (ch == 0) {
            switch (scan) {
            case kScanLeft:
                if (cursor == 0) {
                    code = kEditExitLeft;
                    editing = false;
                } else {
                    --cursor;
                }
                break;
            case kScanRight:
                if (cursor == field.last()) {
                    code = kEditExitRight;
                    editing = false;
                } else {
                    ++cursor;
                }
                break;
            case kScanDel: field.shiftLeft(cursor); break;
            case kScanHome: cursor = 0; break;
            case kScanEnd: cursor = std::min(field.trimmedLength(), field.last()); break;
            case kScanAltC:
                field.blankAll();
                cursor = 0;
                break;
            case kScanAltR: field.show(text); break;
            case kScanIns: insert = !insert; break;
            default:
                code = int16_t(-int16_t(scan));
                editing = false;
                break;
            }
        } else if (ch == kBackspace) {
            if (cursor == 0) {
                code = kEditExitBackspace;
                editing = false;
            } else {
                --cursor;
                field.shiftLeft(cursor);
            }
        } else if (ch < 0x20) {
            code = ch;
            editing = false;
        } else {
            if (numbers && !numberCharacter(ch)) continue;
            const uint8_t typed = capitals ? upper(ch) : ch;
            if (insert) field.shiftRight(cursor);
            field.putCharacter(cursor, typed);
            if (cursor == field.last()) {
                code = typed;
                editing = false;
            } else {
                ++cursor;
            }
        }
    }

    cursorColumn = int16_t(fieldColumn + cursor);
    exitCode = code;
    length = int16_t(field.trimmedLength());
    for (int i = 0; i < width; ++i) text[std::size_t(i)] = char(field.character(i));
    field.paintAttributes(lowByte(normalAttribute));
    leave();
}

}  // namespace toolkit::machine
