/*
 * Lets the user pick one entry from a framed, scrolling list on the text screen, by keyboard or
 * mouse. SelectFromList limits the number of visible lines, optionally saves the screen beneath,
 * and runs one ListDialog that lives for that call: start places the window, drawBox paints it,
 * and run loops until a choice or Esc. Keys and mouse presses are both turned into a Command, so
 * the two share the same movement code. The entries come from the caller's strings or, when
 * Selection.DataListMode is 1, from the current plane's data pairs through FormatDataPairLine.
 * Lengths are counted in bytes and used as screen columns, so the text must hold one byte per
 * cell.
 */
#include "toolkit/selection_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/windows.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

// Code page 437 has drawable glyphs at these control codes, so they go to the screen as
// characters. The same range holds the Esc key's code 27, which commandForKey reads as a key.
constexpr char kUpArrow = char(24);
constexpr char kDownArrow = char(25);
constexpr char kDiamond = char(4);
constexpr char kCheckMark = char(251);
constexpr char kTrack = char(177);       // ▒
constexpr char kDoubleBar = char(186);   // ║
// The longest time between the last sight of the right button and a left press that still counts
// as the Esc gesture.
constexpr float kEscGestureSeconds = 0.2f;

// Nearest integer, halves to the even one.
int roundHalfEven(double x) { return int(std::nearbyint(x)); }

// The piece is a string because the converted line characters arrive as strings. A count of zero
// or less gives an empty result.
std::string repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The text cut or padded with blanks to exactly width characters.
std::string fitted(const std::string& text, int width) {
    // A negative width would turn into a huge size in the casts below, so it ends here.
    if (width <= 0) return {};
    std::string s = text.substr(0, std::size_t(width));
    s.resize(std::size_t(width), ' ');
    return s;
}

// Column comes before row here, as in the frame and window calls, whereas SelectFromList and the
// ListDialog constructor take the row first.
void put(ToolkitState& tk, int column, int row, const std::string& text, int attribute) {
    if (text.empty()) return;
    machine::FastPrint(tk.Low, int16_t(column), int16_t(row), text, int16_t(attribute));
}

// What a key or a mouse press asks of the list.
enum class Command { None, Up, Down, PageUp, PageDown, Home, End, Help, Enter, Escape, ChooseLine, Dragged };

// One open list: its geometry, its attributes and where it stands.
class ListDialog {
public:
    // Works out all fixed positions once. The frame covers columns C_ - 2 to C_ + W_ - 3 and rows
    // R_ - 1 to R_ + H_ + 5; the title is on row R_, and list line i on row R_ + 1 + i.
    // SelectFromList must pass count of at least 1 and shown within 1..count, because the later
    // clamps and divisions rely on it.
    ListDialog(ToolkitState& tk, int row, int col, int width, int rows, int shown, int count, bool columnLines,
               int itemWidth, int colour, std::vector<std::string>& items)
        : tk_(tk), R_(row), C_(col), W_(width), H_(rows), shown_(shown), count_(count), items_(items) {
        // A text attribute holds the background in its upper half and the foreground in the lower
        // one. Colour 3 gives 63 (bright white on colour 3) for the frame, 48 (black on colour 3)
        // for normal lines and 3 (colour 3 on black) for the marked one. Monochrome uses 0x70,
        // reverse video, for the mark.
        const bool mono = tk.monochrome();
        frameAttr_ = mono ? 15 : colour * 16 + 15;
        normalAttr_ = mono ? 7 : colour * 16;
        markAttr_ = mono ? 0x70 : colour;
        titleAttr_ = mono ? 0x70 : colour;
        hintAttr_ = mono ? 15 : colour * 16 + 15;
        // This is the frame's right border column, so the scroll bar is painted over the border
        // and takes no width from the list.
        scrollColumn_ = C_ + W_ - 3;
        const int areaEnd = C_ + W_ - 4;  // the last column left of the scroll bar
        if (columnLines) {
            // Centres the item column between two vertical lines. With C_ = 10, W_ = 40 and
            // itemWidth = 20 the lines stand at columns 16 and 39, and the text runs from 18 to
            // 38. The minimum below keeps the text off the scroll bar when itemWidth is too large
            // for the frame.
            leftLine_ = roundHalfEven(C_ - 4 + (W_ - itemWidth) / 2.0);
            rightLine_ = leftLine_ + itemWidth + 3;
            lineColumn_ = leftLine_ + 2;
            lineEnd_ = std::min(rightLine_ - 1, areaEnd);
            clickFirst_ = leftLine_ + 1;
        } else {
            lineColumn_ = C_;
            lineEnd_ = areaEnd;
            // The blank cell between the frame and the text also accepts a click.
            clickFirst_ = C_ - 1;
        }
        clickLast_ = lineEnd_;
    }

    // The first window: from the top, or from the item before the
    // selection when that lies beyond the first window.
    void start(int selection) {
        // offset_ counts the items above the window. With 5 lines and 20 items, selection 8 gives
        // offset 7, so items 8..12 show with the selection on top; selection 18 is held at offset
        // 15, so the window stays full with 16..20.
        current_ = std::clamp(selection, 1, count_);
        offset_ = current_ > shown_ ? std::min(current_ - 1, count_ - shown_) : 0;
    }

    void drawBox(const std::string& title, int shadow, bool columnLines, int header) {
        machine::HideMouse(tk_.Low);
        DrawFrame(tk_, int16_t(C_ - 2), int16_t(R_ - 1), int16_t(W_), int16_t(H_ + 7), int16_t(frameAttr_),
                  int16_t(shadow));
        // The title and the two corner pieces go over the finished frame, so DrawFrame has to come
        // first. The corner pieces form the small box that pollMouse treats as the Esc field.
        put(tk_, C_, R_, title, titleAttr_);
        put(tk_, C_ - 2, R_ - 1, std::string("╔╤"_cp), frameAttr_);
        put(tk_, C_ - 2, R_, std::string("╟┘"_cp), frameAttr_);
        const std::string rule = std::string("╟"_cp) + repeat(std::string("─"_cp), W_ - 2) + std::string("╢"_cp);
        put(tk_, C_ - 2, R_ + 1, rule, frameAttr_);
        put(tk_, C_ - 2, R_ + H_ + 2, rule, frameAttr_);
        put(tk_, C_, R_ + H_ + 3, std::string("Wählen:  ["_cp) + kUpArrow + kDownArrow + "], [Bild]", hintAttr_);
        put(tk_, C_, R_ + H_ + 4, std::string("Bestätigen:   [Enter]"_cp), hintAttr_);
        if (columnLines) {
            // The lines end below the last visible item, on row R_ + shown_ + 2. That is the lower
            // rule only when shown_ equals H_.
            for (int column : {leftLine_, rightLine_}) {
                put(tk_, column, R_ + 1, std::string("┬"_cp), frameAttr_);
                for (int i = 1; i <= shown_; ++i) put(tk_, column, R_ + 1 + i, std::string("│"_cp), frameAttr_);
                put(tk_, column, R_ + shown_ + 2, std::string("┴"_cp), frameAttr_);
            }
        }
        drawScrollBar();
        // The data header replaces the hint rows written above, so it must follow them. Passing R_
        // + H_ as its row makes its row + 2 fall on the lower rule.
        if (header == 1 || header == 2) DrawDataListHeader(tk_, int16_t(C_ - 2), int16_t(R_ + H_), int16_t(header));
        machine::ShowMouse(tk_.Low);
        SoundSignal(tk_, 0);
        machine::ShowMouse(tk_.Low);
        // The list lines are first painted here, after the header, so they overwrite whatever it
        // left in their cells.
        redraw();
    }

    // Reads keys and the mouse until a choice or Esc. Returns the screen
    // row of the chosen line, or 0 for Esc.
    int run() {
        for (;;) {
            std::string key;
            int16_t extended = 0;
            // A key goes first; the mouse is looked at only when the key gives no command.
            ReadKeyCode(tk_, key, extended);
            Command command = commandForKey(key, extended == 1);
            int clickedRow = 0;
            if (command == Command::None) command = pollMouse(clickedRow);
            switch (command) {
            case Command::None:
                break;
            case Command::Up:
                moveTo(current_ - 1);
                break;
            case Command::Down:
                moveTo(current_ + 1);
                break;
            case Command::PageUp:
                // A page is one line less than the window: with 5 lines, item 8 goes to 4 or 12.
                // moveTo holds the result within the list.
                moveTo(current_ - (shown_ - 1));
                break;
            case Command::PageDown:
                moveTo(current_ + (shown_ - 1));
                break;
            case Command::Home:
                current_ = 1;
                offset_ = 0;
                redraw();
                break;
            case Command::End:
                current_ = count_;
                offset_ = count_ - shown_;
                redraw();
                break;
            case Command::Help:
                // A program's own help screen, if the profile has one, takes the place of the
                // built-in one. Nothing is redrawn afterwards, so the help has to put the screen
                // back itself, as ShowSelectionListHelp does.
                if (tk_.Profile.ShowSelectionListHelp)
                    tk_.Profile.ShowSelectionListHelp(tk_);
                else
                    ShowSelectionListHelp(tk_);
                break;
            case Command::Dragged:
                // dragThumb has changed only current_ and the thumb; this brings the window and
                // the lines into step with them.
                moveTo(current_);
                break;
            case Command::ChooseLine:
                machine::HideMouse(tk_.Low);
                // The old line loses its highlight while current_ still names it; after the
                // assignment below its place would be lost.
                drawLine(current_ - offset_, false);
                machine::ShowMouse(tk_.Low);
                // Turns the screen row back into an item: row R_ + 2 is the first visible line,
                // hence item offset_ + 1.
                current_ = offset_ + (clickedRow - R_ - 1);
                return choose();
            case Command::Enter:
                return choose();
            case Command::Escape:
                return 0;
            }
        }
    }

    // Valid as the choice only after run has returned a row other than 0.
    int current() const { return current_; }

private:
    ToolkitState& tk_;
    int R_, C_, W_, H_, shown_, count_;
    // A reference to the caller's vector, so that has to outlive the dialog. Items count from 1;
    // element 0 is not shown.
    std::vector<std::string>& items_;
    int frameAttr_ = 0, normalAttr_ = 0, markAttr_ = 0, titleAttr_ = 0, hintAttr_ = 0;
    int scrollColumn_ = 0, leftLine_ = 0, rightLine_ = 0, lineColumn_ = 0, lineEnd_ = 0;
    int clickFirst_ = 0, clickLast_ = 0;
    // The window shows items offset_ + 1 to offset_ + shown_. offset_ stays within 0..count_ -
    // shown_, and current_ within 1..count_.
    int offset_ = 0, current_ = 1;
    // The row where the diamond stands on screen. Clicks are judged against it and a drag erases
    // the old diamond by it, so it must change together with the drawing.
    int thumbRow_ = 0;
    bool rightPressSeen_ = false;
    bool heldAfterDrag_ = false;
    float rightPressTime_ = 0.0f;

    std::string itemText(int n) {
        // In this mode the caller's strings are not read at all; each line is formatted anew
        // whenever it is drawn.
        if (tk_.Selection.DataListMode == 1) {
            std::string line;
            FormatDataPairLine(tk_, int16_t(n), line);
            return line;
        }
        // A list with fewer strings than count shows blank lines for the rest.
        return n >= 0 && std::size_t(n) < items_.size() ? items_[std::size_t(n)] : std::string();
    }

    // The item's text as it fits into the line column.
    std::string lineText(int n) { return itemText(n).substr(0, std::size_t(std::max(0, lineEnd_ - lineColumn_ + 1))); }

    // Line i (1..shown) of the window; the rest of the line column blank.
    void drawLine(int i, bool highlighted) {
        const int width = lineEnd_ - lineColumn_ + 1;
        if (width <= 0) return;
        const std::string text = lineText(offset_ + i);
        put(tk_, lineColumn_, R_ + 1 + i, text, highlighted ? markAttr_ : normalAttr_);
        // Only the text itself carries the highlight; the rest of the column is blanked in the
        // normal colour, which also removes a longer previous text. lineText has cut the text to
        // the width, so the subtraction cannot go below zero.
        put(tk_, lineColumn_ + int(text.size()), R_ + 1 + i, std::string(std::size_t(width) - text.size(), ' '),
            normalAttr_);
    }

    // Maps the item number to the track in proportion. With 5 lines and 20 items, item 8 gives 2
    // and so row R_ + 3, and item 20 gives the last track row, R_ + 6. Item 1 would round to 0,
    // which is the arrow's row, so the result is held at 1 or more.
    int thumbRowFor(int item) const { return R_ + 1 + std::max(1, roundHalfEven(double(item) * shown_ / count_)); }

    // The scroll-bar cell of a row as it is without the thumb.
    void drawScrollCell(int row) {
        // The track is as long as the visible lines. Any frame rows below it get the plain border
        // back, and other rows are left untouched.
        if (row >= R_ + 2 && row <= R_ + shown_ + 1)
            put(tk_, scrollColumn_, row, std::string(1, kTrack), frameAttr_);
        else if (row > R_ + 1 && row < R_ + H_ + 2)
            put(tk_, scrollColumn_, row, std::string(1, kDoubleBar), frameAttr_);
    }

    void drawScrollBar() {
        put(tk_, scrollColumn_, R_ + 1, std::string(1, kUpArrow), markAttr_);
        put(tk_, scrollColumn_, R_ + H_ + 2, std::string(1, kDownArrow), markAttr_);
        for (int row = R_ + 2; row <= R_ + H_ + 1; ++row) drawScrollCell(row);
        // The thumb is drawn after the cells because it lies on top of one of them.
        thumbRow_ = thumbRowFor(current_);
        put(tk_, scrollColumn_, thumbRow_, std::string(1, kDiamond), markAttr_);
    }

    void redraw() {
        machine::HideMouse(tk_.Low);
        // The mark follows from comparing item numbers, so offset_ and current_ must both be final
        // before this is called.
        for (int i = 1; i <= shown_; ++i) drawLine(i, offset_ + i == current_);
        drawScrollBar();
        machine::ShowMouse(tk_.Low);
    }

    // The current item within 1..count and in view.
    void moveTo(int item) {
        current_ = std::clamp(item, 1, count_);
        // Scrolls just far enough. With 5 lines and offset 7, item 13 gives offset 8 (items
        // 9..13), and item 3 gives offset 2 (items 3..7).
        if (current_ > offset_ + shown_) offset_ = current_ - shown_;
        if (current_ <= offset_) offset_ = current_ - 1;
        offset_ = std::clamp(offset_, 0, count_ - shown_);
        redraw();
    }

    // The check mark in front of the current line; its screen row.
    int choose() {
        const int row = R_ + 1 + (current_ - offset_);
        machine::HideMouse(tk_.Low);
        // Starts two cells left of the text, so the check mark covers the left column line or,
        // without column lines, the frame's border. It stays there until the window is restored or
        // drawn over.
        put(tk_, lineColumn_ - 2, row, std::string(1, kCheckMark) + " " + lineText(current_), markAttr_);
        machine::ShowMouse(tk_.Low);
        return row;
    }

    static Command commandForKey(const std::string& key, bool extended) {
        if (key.empty()) return Command::None;
        const char k = key.back();
        if (extended) {
            switch (k) {
            case 'H': return Command::Up;
            case 'P': return Command::Down;
            case 'I': return Command::PageUp;
            case 'Q': return Command::PageDown;
            case 'G': return Command::Home;
            case 'O': return Command::End;
            case ';': return Command::Help;
            default: return Command::None;
            }
        }
        switch (k) {
        case 'G': return Command::Home;
        case 'O': return Command::End;
        case '\r': return Command::Enter;
        case char(27): return Command::Escape;
        default: return Command::None;
        }
    }

    // The fallback of 8 also keeps rowOf from dividing by zero when no cell height is set.
    int cellHeight() const { return tk_.Mouse.MouseCellHeight > 0 ? tk_.Mouse.MouseCellHeight : 8; }
    // Mouse positions count from 0 and screen cells from 1: with a cell height of 8, y = 17 lies
    // in row 3.
    int rowOf(int16_t y) const { return y / cellHeight() + 1; }
    static int columnOf(int16_t x) { return x / 8 + 1; }

    // One look at the buttons: the right-then-left gesture, or a left
    // press acted on by where it was made.
    Command pollMouse(int& clickedRow) {
        int16_t status = 0, presses = 0, x = 0, y = 0;
        // The right button is read before the left, so a right press followed quickly by a left
        // one is already noted when both turn up in the same look.
        machine::GetMousePressInfo(tk_.Low, 2, status, presses, x, y);
        tk_.Mouse.MouseButtons = status;
        // A button still held renews the time, so the gesture is measured from when the right
        // button was last seen down.
        if (presses > 0 || (status & 2) != 0) {
            rightPressSeen_ = true;
            rightPressTime_ = tk_.Rt.timer();
        }
        machine::GetMousePressInfo(tk_.Low, 1, status, presses, x, y);
        tk_.Mouse.MouseButtons = status;
        // Both signs are needed: the count catches a click that was already released, the status a
        // button held without a new press.
        if (presses == 0 && (status & 1) == 0) {
            heldAfterDrag_ = false;
            return Command::None;
        }
        // A button still held when a drag ended left the scroll bar: it
        // acts again only after it was let go.
        if (heldAfterDrag_ && presses == 0) return Command::None;
        heldAfterDrag_ = false;
        if (rightPressSeen_) {
            const float since = tk_.Rt.timer() - rightPressTime_;
            // Any left press that gets this far uses up the noted right press, whether it came in
            // time or not. A negative difference, as after the clock starts over, does not count
            // as the gesture.
            rightPressSeen_ = false;
            if (since >= 0.0f && since < kEscGestureSeconds) return Command::Escape;
        }
        // A fresh press counts where it was made; a button held on counts
        // where the pointer is now.
        if (presses == 0) {
            int16_t buttons = 0;
            machine::GetMouseState(tk_.Low, x, y, buttons);
        }
        // Paces the repeat while the button stays down on an arrow or the track; without it the
        // list would move again on every pass of run.
        machine::WaitTicks(tk_.Low, 3);
        const int row = rowOf(y), column = columnOf(x);
        tk_.Mouse.MouseRow = int16_t(row);
        tk_.Mouse.MouseColumn = int16_t(column);

        // The four cells of the small corner box at the frame's top left.
        if (row >= R_ - 1 && row <= R_ && column >= C_ - 2 && column <= C_ - 1) return Command::Escape;
        if (column == scrollColumn_) {
            if (row == R_ + 1) return Command::Up;
            if (row == R_ + H_ + 2) return Command::Down;
            // The thumb is tested before the track, since it stands on a track row; rows above it
            // page up and rows below it page down.
            if (row == thumbRow_) {
                dragThumb();
                return Command::Dragged;
            }
            if (row >= R_ + 2 && row < thumbRow_) return Command::PageUp;
            if (row > thumbRow_ && row <= R_ + shown_ + 1) return Command::PageDown;
            return Command::None;
        }
        // Only rows with visible lines count, so clickedRow always gives an item inside the
        // window.
        if (row >= R_ + 2 && row <= R_ + 1 + shown_ && column >= clickFirst_ && column <= clickLast_) {
            clickedRow = row;
            return Command::ChooseLine;
        }
        return Command::None;
    }

    // The thumb follows the pointer while the button is held and the
    // pointer stays near the scroll bar; where it ends gives the item.
    void dragThumb() {
        int16_t x = 0, y = 0, buttons = 0;
        for (;;) {
            machine::GetMouseState(tk_.Low, x, y, buttons);
            tk_.Mouse.MouseButtons = buttons;
            const int column = columnOf(x);
            // The pointer may stray three columns to either side of the scroll bar before the drag
            // ends.
            if (column < C_ + W_ - 6 || column > C_ + W_) break;
            const int row = std::clamp(rowOf(y), R_ + 2, R_ + H_ + 1);
            // Repaints only when the row changes, and restores the old cell before thumbRow_ takes
            // the new row.
            if (row != thumbRow_) {
                machine::HideMouse(tk_.Low);
                drawScrollCell(thumbRow_);
                thumbRow_ = row;
                put(tk_, scrollColumn_, thumbRow_, std::string(1, kDiamond), markAttr_);
                machine::ShowMouse(tk_.Low);
            }
            if ((buttons & 1) == 0) break;
        }
        // True when the pointer left the bar with the button down. pollMouse then ignores the held
        // button, which would otherwise choose a line or page on.
        heldAfterDrag_ = (buttons & 1) != 0;
        // The reverse of thumbRowFor: with 5 lines and 20 items, row R_ + 3 gives 2 * 20 / 5 = 8.
        // One row stands for several items, so a drag reaches only some of them. The clamp covers
        // a thumb pulled below the track.
        const int item = roundHalfEven(double(thumbRow_ - R_ - 1) * count_ / shown_);
        current_ = std::clamp(item, 1, count_);
    }
};

}  // namespace

// header works both ways: on entry 1 or 2 asks for the data header, and after a choice it holds
// the chosen line's screen row, so a caller that reuses the variable must set it again. Esc leaves
// header as it was and sets selection to count, the same value as choosing the last item; only
// header tells the two apart.
void SelectFromList(ToolkitState& tk, int16_t row, int16_t col, int16_t width, int16_t rows, int16_t shown,
                    int16_t count, int16_t columnLines, int16_t itemWidth, const std::string& title,
                    int16_t& selection, int16_t colour, std::vector<std::string>& items, int16_t& header,
                    int16_t shadow, int16_t save) {
    // Nothing to choose from: the "last item" is none.
    if (count < 1) {
        // Nothing is drawn or saved in this case, and header keeps its value.
        selection = 0;
        return;
    }
    // The visible lines may exceed neither the items nor the frame's rows: shown 10, count 7 and
    // rows 5 give 7, then 5.
    int lines = std::clamp<int>(shown, 1, count);
    if (rows >= 1) lines = std::min<int>(lines, rows);

    // The same corner and size as the frame in drawBox, with one more column and two more rows
    // when there is a shadow. Saving and restoring must use identical values.
    const int16_t saveCol = int16_t(col - 2), saveRow = int16_t(row - 1);
    const int16_t saveWidth = int16_t(shadow != 0 ? width + 1 : width);
    const int16_t saveHeight = int16_t(shadow != 0 ? rows + 9 : rows + 7);
    if (save == 1) SaveWindow(tk, saveCol, saveRow, saveWidth, saveHeight);

    ListDialog list(tk, row, col, width, rows, lines, count, columnLines == 1, itemWidth, colour, items);
    list.start(selection);
    list.drawBox(title, shadow, columnLines == 1, header);
    const int chosenRow = list.run();
    if (chosenRow != 0) {
        header = int16_t(chosenRow);
        selection = int16_t(list.current());
    } else {
        // Lists that end in a "back" entry thus treat Esc like choosing that entry.
        selection = count;
    }
    if (save == 1) RestoreWindow(tk, saveCol, saveRow, saveWidth, saveHeight);
}

// Builds one list line from pair n of the current plane: number, X and Y between column bars. It
// leaves the shared number format fields in tk.Numbers set to the last value formatted.
void FormatDataPairLine(ToolkitState& tk, int16_t n, std::string& line) {
    PlaneDataSet& p = tk.Planes.current();
    const bool stored = n >= 0 && std::size_t(n) < p.XValues.size() && std::size_t(n) < p.YValues.size();
    // A number past the last pair becomes the "Zurück" line, so a list with one item more than
    // PairCount ends with a way back. Checking both vectors keeps the reads below within bounds.
    if (n > p.PairCount || !stored) {
        line = std::string("       -  -  Zurück  -  -        "_cp);
        return;
    }
    // FormatNumber works through shared fields, so each result is returned as a copy before the
    // next call overwrites it.
    auto number = [&tk](float value, int16_t decimals) {
        tk.Numbers.FormatDecimals = decimals;
        tk.Numbers.FormatValue = value;
        FormatNumber(tk);
        return tk.Numbers.FormattedNumber;
    };
    const std::string bar = std::string("  │  "_cp);
    const std::string index = number(float(n), 0);
    // Keeps the last six characters, so a longer index cannot push the columns aside. With six,
    // the first bar falls on the ninth cell, which is c + 10 in DrawDataListHeader when the line
    // starts at c + 2.
    line = index.substr(index.size() > 6 ? index.size() - 6 : 0);
    line += bar + number(p.XValues[std::size_t(n)], p.XDecimals);
    line += bar + number(p.YValues[std::size_t(n)], p.YDecimals) + " ";
}

// Paints the column heads and key hints around a data list; kind 2 adds a third column for plane
// 2. Rows 4 to 7 are fixed while the lower part follows row, so the heads meet the list only when
// its title row is 6, which puts its upper rule on row 7.
void DrawDataListHeader(ToolkitState& tk, int16_t col, int16_t row, int16_t kind) {
    if (kind != 1 && kind != 2) return;
    const bool mono = tk.monochrome();
    const int colour = MenuSlotColour(tk);
    const int lineAttr = mono ? 15 : colour * 16 + 15;
    const int textAttr = mono ? 7 : colour * 16;
    const bool two = kind == 2;
    const int c = col, r = row;

    const PlaneDataSet& first = tk.Planes.current();
    // Plane 2 is element 2, so it exists only from three elements on. Without it the third
    // column's heads stay blank.
    const PlaneDataSet* second = tk.Planes.DataSets.size() > 2 ? &tk.Planes.DataSets[2] : nullptr;
    // Twelve cells fill the gap between two bars exactly, such as c + 11 to c + 22 between c + 10
    // and c + 23.
    auto text = [](const PlaneDataSet* p, int i) { return fitted(p ? p->PlaneTexts[std::size_t(i)] : "", 12); };

    machine::HideMouse(tk.Low);
    put(tk, c, r + 3,
        std::string("║ Rollen:["_cp) + kUpArrow + kDownArrow + "],[Pos1],[Ende],[Bild" + kUpArrow + kDownArrow +
            std::string("] ║"_cp),
        lineAttr);
    put(tk, c, r + 4, std::string("║ Markieren: [Enter] - Ende: [Esc]"_cp), lineAttr);
    // The hint rows above are 38 cells long and end with a border at c + 37. The wider list
    // continues there, so the border is blanked.
    if (two) {
        put(tk, c + 37, r + 3, std::string(14, ' '), lineAttr);
        put(tk, c + 37, r + 4, std::string(14, ' '), lineAttr);
    }

    const std::string dashes = repeat(std::string("─"_cp), 12);
    put(tk, c + 10, r + 2, std::string("┴"_cp) + dashes + std::string("┴"_cp), lineAttr);
    if (two) put(tk, c + 24, r + 2, dashes + std::string("┴"_cp), lineAttr);

    put(tk, c + 10, 4, std::string("┬"_cp) + dashes + std::string("┬"_cp), lineAttr);

    const std::string bar = std::string("│"_cp);
    // The whole row goes first and the heads over it. With two planes the third head starts at c +
    // 37 and covers the border drawn here.
    put(tk, c, 5, std::string("╟┐"_cp) + std::string(35, ' ') + std::string("║"_cp), lineAttr);
    put(tk, c + 2, 5, "    Nr. ", textAttr);
    put(tk, c + 10, 5, bar, lineAttr);
    put(tk, c + 11, 5, text(&first, 1), textAttr);
    put(tk, c + 23, 5, bar, lineAttr);
    put(tk, c + 24, 5, text(&first, 3), textAttr);
    if (two) {
        put(tk, c + 36, 5, bar, lineAttr);
        put(tk, c + 37, 5, text(second, 3), textAttr);
    }

    put(tk, c, 6, std::string("╟┘ "_cp), lineAttr);
    put(tk, c + 2, 6, std::string(8, ' '), textAttr);
    put(tk, c + 10, 6, bar, lineAttr);
    put(tk, c + 11, 6, text(&first, 2), textAttr);
    put(tk, c + 23, 6, bar, lineAttr);
    put(tk, c + 24, 6, text(&first, 4), textAttr);
    if (two) {
        put(tk, c + 36, 6, bar, lineAttr);
        put(tk, c + 37, 6, text(second, 4), textAttr);
    }

    // The crossings join the bars of the heads above to those in the list lines below.
    put(tk, c + 10, 7, std::string("┼"_cp) + dashes + std::string("┼"_cp), lineAttr);
    if (two) {
        put(tk, c + 24, 7, dashes + std::string("┼"_cp), lineAttr);
        put(tk, c + 15, 10, "X-M1", textAttr);
        put(tk, c + 28, 10, "Y-M1", textAttr);
        put(tk, c + 41, 10, "Y-M2", textAttr);
    }
    machine::ShowMouse(tk.Low);
}

// Lays the help over the open list and takes it away again after a key, so the caller has nothing
// to redraw.
void ShowSelectionListHelp(ToolkitState& tk) {
    const int16_t help = PaletteColour(tk, 3);
    const int frameAttr = help * 16;
    // The saved area reaches beyond the frame on the right, above and below, which takes in the
    // shadow. The call at the end must name the same area.
    SaveWindow(tk, 6, 2, 73, 24);
    DrawFrame(tk, 6, 3, 70, 21, int16_t(frameAttr), 1);
    machine::HideMouse(tk.Low);
    put(tk, 11, 4, std::string("   Bedienungshinweise zum einfachen Aussuch - System   "_cp), help);
    put(tk, 6, 5, std::string("╟"_cp) + repeat(std::string("─"_cp), 68) + std::string("╢"_cp), frameAttr);

    const std::string up(1, kUpArrow), down(1, kDownArrow);
    // Seventeen lines, rows 6..22: the last one just above the frame's bottom.
    const std::vector<std::string> lines = {
        std::string("Es erscheinen untereinander die zu wählenden Begriffe."_cp),
        std::string("Man kann einen Wahlbegriff dieser waagerechten Leiste anwählen:"_cp),
        "  a) mit den sogenannten CURSOR- Tasten: [" + up + "] oder [" + down + "]",
        "  b) schneller mit den  Tasten: [Bild" + up + " ] bzw.: [Bild" + down + "] ",
        "  c) mit der  Taste: [Pos1] zum ersten Begriff",
        "     bzw. mit Taste: [Ende] zum letzten Begriff ",
        "  d) Anwahl mit der Maus: (auf der rechten Randleiste)",
        std::string("   1.Gedrückt-Halten der linken M-Taste auf den Feldern ' ' bzw.' '"_cp),
        "   2.Klicken mit linker M-Taste unterhalb bzw. oberhalb von ' '",
        std::string("   3.Klicken auf ' ', gedrückt halten und ziehen"_cp),
        "Aktiviert wird ein Wahlbegiff: ",
        "  a) durch Tippen der [Enter] - Taste",
        "  b) durch 'Anklicken' des Wahlbegriffs mit der linken Maustaste",
        "Abbrechen der Wahl: ",
        "  a) durch Tippen der [Esc] - Taste",
        "  b) durch Mausklick in der linken oberen Ecke ",
        "  c) durch Mausklick kurz hintereinander: rechts dann links ",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) put(tk, 8, 6 + int(i), lines[i], frameAttr);

    // The arrows and the thumb into the quoted blanks of the mouse lines.
    put(tk, 65, 13, up, help);
    // The fixed columns follow from the wording: the text starts in column 8, and the quoted
    // blanks of this line are 57 and 65 characters in, giving 65 and 73. Changing a mouse line or
    // its row means moving these marks too.
    put(tk, 73, 13, down, help);
    put(tk, 69, 14, std::string(1, kDiamond), help);
    put(tk, 26, 15, std::string(1, kDiamond), help);
    machine::ShowMouse(tk.Low);

    std::string key;
    int16_t extended = 0;
    // The key only closes the help; it is not passed on to the list.
    WaitForKey(tk, key, extended);
    RestoreWindow(tk, 6, 2, 73, 24);
}

}  // namespace toolkit
