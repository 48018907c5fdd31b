/*
 * Edits the pairs of one plane in a loop of two lists, and runs the file dialogs over all planes.
 * Each round of the editor draws the pair list, takes the chosen pair with its screen row, and
 * offers the actions for it in a second window beside the list. The action changes the plane's
 * arrays in place, and the next round builds the list from them again. Pairs are numbered from 1
 * to PairCount. The chosen pair, its row and the pair to preselect next pass between the methods
 * as fields.
 */
#include "measure/value_table.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/file_dialogs.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/menu.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

constexpr char kEsc = char(27);
// Where the pair list puts its lines: the first on row 8, from column 5,
// up to the scroll bar.
constexpr int16_t kFirstLineRow = 8;
constexpr int16_t kLineColumn = 5;
constexpr std::size_t kLineWidth = 35;
// The keys that end an edit field: Esc, which callers take as a refusal, and Enter.
const std::string kExitKeys = {char(27), char(13)};

// The values are the positions in the action list, so their order must match the texts of
// actionTexts.
enum Action : int16_t {
    kCorrect = 1,
    kDelete = 2,
    kInsertBefore = 3,
    kInsertAfter = 4,
    kDeleteToHere = 5,
    kDeleteFromHere = 6,
    kDeleteEverySecond = 7,
    kBack = 8
};

// Entry 0 is an empty filler, because the list counts from 1: text i then belongs to Action value
// i. The texts are converted to code page 437, where an umlaut takes one byte, so the padded lines
// come out equally long.
std::vector<std::string> actionTexts() {
    std::vector<std::string> items{std::string()};
    for (const char* t : {"Datenpaar korrigieren       ", "Datenpaar Löschen           ", "Datenpaar davor  einfügen   ",
                          "Datenpaar dahinter einfügen ", "Von Anfang bis hier löschen ", "Von hier bis Ende löschen   ",
                          "Jedes 2. Datenpaar löschen  ", "   -  -  Zurück  -  -       "})
        items.push_back(platform::utf8ToCp437(t));
    return items;
}

// The editor on one plane.
class TableEditor {
public:
    // The data reference is bound once, to the plane that is current at construction; an editor
    // therefore serves one plane and is made anew for each call.
    explicit TableEditor(MeasureState& st) : st_(st), tk_(st.Tk), d_(st.data()), c_(st.uiColour(st.menuSlot())) {}

    void run() {
        toolkit::ClearDesktopRows(tk_, 2, 24);
        if (d_.PairCount == 0) {
            toolkit::ShowNoDataMessage(tk_);
            return;
        }
        // Fewer than 3 pairs are not edited; erase applies the same bound after most deletions and
        // then ends the loop.
        if (d_.PairCount < 3) {
            toolkit::ShowTooFewDataMessage(tk_);
            return;
        }
        for (;;) {
            // Read again in each round, since the last action may have changed the count.
            const int16_t n = d_.PairCount;
            drawEditorFrame(n);
            // The pair worked on last is preselected. If it has gone, the list starts at 1: after
            // pair 10 of 10 is deleted, last_ is 10 but n is 9.
            int16_t selection = last_ < 1 || last_ > n ? int16_t(1) : last_;
            int16_t row = 1;
            // Entries 1 to n + 1 are used: the n pairs and one more line that leaves the editor.
            // With 5 pairs the list has 6 lines, all shown; with 20 it has 21, of which 13 are
            // shown.
            std::vector<std::string> lines(std::size_t(n) + 2);
            const int16_t shown = std::min<int16_t>(13, int16_t(n + 1));
            // The mode is on for this one call and is taken back at once, because the action list
            // goes through the same SelectFromList with texts of its own.
            tk_.Selection.DataListMode = 1;
            toolkit::SelectFromList(tk_, 6, 5, 38, shown, shown, int16_t(n + 1), 0, 26, " Bearbeitung der Daten ",
                                    selection, st_.uiColour(3), lines, row, 2, 0);
            tk_.Selection.DataListMode = 0;
            // The extra line after the last pair was chosen: the desktop is cleared and the editor
            // ends.
            if (selection >= n + 1) {
                toolkit::ClearDesktopRows(tk_, 2, 24);
                return;
            }
            chosen_ = selection;
            last_ = chosen_;
            row_ = row;
            if (!act()) return;
        }
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    toolkit::PlaneDataSet& d_;
    int16_t c_;
    int16_t last_ = 1;    // the pair chosen last
    int16_t chosen_ = 1;  // the pair being worked on
    int16_t row_ = 0;     // the screen row of its line

    // The frame grows with the list, 15 rows high for 5 pairs and 22 for 12, and stays at 23 from
    // 13 pairs on. A rule is 36 strokes and two end pieces, together the frame's width of 38, so
    // its ends join the sides.
    void drawEditorFrame(int16_t n) {
        toolkit::ClearDesktopRows(tk_, 2, 24);
        toolkit::DrawFrame(tk_, 3, 2, 38, int16_t(n < 13 ? n + 10 : 23), int16_t(c_ * 16 + 15), 2);
        std::string rule = std::string("╟"_cp);
        for (int i = 0; i < 36; ++i) rule += std::string("─"_cp);
        rule += std::string("╢"_cp);
        for (int r : {4, 7, 10}) toolkit::machine::FastPrint(tk_.Low, 3, int16_t(r), rule, int16_t(c_ * 16 + 15));
        toolkit::machine::FastPrint(tk_.Low, 5, 3, " Anzeigen / Korrigieren der Werte ", c_);
    }

    // Both calls must name the same rectangle. It is saved once at the start of act, and each way
    // out of act, also through insert and erase, restores it once.
    void saveActionWindow() { toolkit::SaveWindow(tk_, 44, 2, 34, 17); }
    void restoreActionWindow() { toolkit::RestoreWindow(tk_, 44, 2, 34, 17); }

    // One action on the chosen pair. false: the editor ends.
    bool act() {
        saveActionWindow();
        std::vector<std::string> actions = actionTexts();
        int16_t action = 1;
        int16_t header = 0;
        toolkit::SelectFromList(tk_, 4, 46, 32, 8, 8, 8, 0, 26, " Bearbeitung der Daten ", action, st_.uiColour(3),
                                actions, header, 1, 0);
        // Leaving without an action comes before the unsaved mark is set, so merely looking at the
        // list does not set it.
        if (action == kBack || action < 1 || action > kBack) {
            restoreActionWindow();
            return true;
        }
        st_.Planes.UnsavedData = 1;
        switch (action) {
        case kCorrect:
            correct(row_);
            restoreActionWindow();
            return true;
        case kInsertBefore:
        case kInsertAfter:
            return insert(action == kInsertAfter);
        default:
            return erase(action);
        }
    }

    // The value as a number text in an edit field at (col, row); false for Esc.
    bool editValue(float& value, int16_t decimals, int16_t col, int16_t row) {
        // FormatNumber has no parameters for the number: it takes value and decimals from
        // tk_.Numbers and leaves its text there, so both must be set before each call.
        tk_.Numbers.FormatDecimals = decimals;
        tk_.Numbers.FormatValue = value;
        toolkit::FormatNumber(tk_);
        std::string text = tk_.Numbers.FormattedNumber;
        std::string exitKey;
        toolkit::EditField(tk_, text, col, row, 8, "1234567890.- Ee", kExitKeys, exitKey);
        if (exitKey == std::string(1, kEsc)) return false;
        value = float(platform::val(text));
        // Formatted once more from the stored float, so the line shows the value as it was taken
        // over and not the text as it was typed.
        tk_.Numbers.FormatDecimals = decimals;
        tk_.Numbers.FormatValue = value;
        toolkit::FormatNumber(tk_);
        toolkit::machine::FastPrint(tk_.Low, col, row, tk_.Numbers.FormattedNumber, c_);
        return true;
    }

    // x, then y of the chosen pair at the given screen row.
    void correct(int16_t row) {
        const std::size_t i = std::size_t(chosen_);
        // Esc in the x field leaves both values alone and skips the y field. Esc in the y field
        // keeps the x already entered.
        if (!editValue(d_.XValues[i], d_.XDecimals, 16, row)) return;
        editValue(d_.YValues[i], d_.YDecimals, 29, row);
        last_ = chosen_;
    }

    // Makes room for a zero pair and edits it in place. With pair 3 chosen, "before" puts the new
    // pair at 3 and the old one moves to 4; "after" puts the new one at 4. When the arrays are
    // full, nothing changes and the editor goes on.
    bool insert(bool after) {
        const int16_t n = int16_t(d_.PairCount + 1);
        if (n > st_.limits().MaxPairIndex) {
            restoreActionWindow();
            return true;
        }
        // The list's window as it stands: line i on row kFirstLineRow - 1 + i
        // shows pair offset + i.
        const int16_t shown = std::min<int16_t>(13, n);
        int16_t offset = int16_t(chosen_ - (row_ - kFirstLineRow + 1));
        if (after) ++chosen_;
        d_.PairCount = n;
        // Runs from the top down, so that each pair is copied before its place is overwritten.
        // With n = 6 and the new pair at 4, 5 goes to 6, then 4 to 5.
        for (int16_t i = n; i > chosen_; --i) {
            d_.XValues[std::size_t(i)] = d_.XValues[std::size_t(i - 1)];
            d_.YValues[std::size_t(i)] = d_.YValues[std::size_t(i - 1)];
        }
        d_.XValues[std::size_t(chosen_)] = 0.0f;
        d_.YValues[std::size_t(chosen_)] = 0.0f;
        last_ = chosen_;
        // The new pair is edited on its own line: the window shows the
        // pairs as they are now, scrolled by one when the new line lies
        // below it.
        if (chosen_ - offset > shown) ++offset;
        const int16_t row = int16_t(kFirstLineRow - 1 + (chosen_ - offset));
        drawListWindow(offset, shown, row);
        correct(row);
        restoreActionWindow();
        return true;
    }

    // The window's lines for pairs offset + 1 .. offset + shown in the
    // list's colours, the check mark on the given row.
    void drawListWindow(int16_t offset, int16_t shown, int16_t markedRow) {
        const bool mono = tk_.monochrome();
        const int16_t b = st_.uiColour(3);
        // Text attributes hold the background in the high four bits: b * 16 + 15 is bright white
        // on colour b, b * 16 black on it, and b alone that colour on black. Monochrome uses 0x70,
        // reverse video, for the marked line.
        const int16_t frame = mono ? int16_t(15) : int16_t(b * 16 + 15);
        const int16_t normal = mono ? int16_t(7) : int16_t(b * 16);
        const int16_t mark = mono ? int16_t(0x70) : b;
        // The mouse pointer is hidden while the lines are written and shown again after the last
        // one.
        toolkit::machine::HideMouse(tk_.Low);
        for (int16_t i = 1; i <= shown; ++i) {
            const int16_t row = int16_t(kFirstLineRow - 1 + i);
            std::string line;
            toolkit::FormatDataPairLine(tk_, int16_t(offset + i), line);
            // Filled up to the full width, so that a shorter line wipes out what stood there
            // before.
            line.resize(kLineWidth, ' ');
            if (row == markedRow) {
                // The check mark and its blank take the two columns of the frame stroke and its
                // blank, so the pair's text starts in column 5 on marked and unmarked lines alike.
                toolkit::machine::FastPrint(tk_.Low, kLineColumn - 2, row, char(251) + std::string(" ") + line, mark);
            } else {
                toolkit::machine::FastPrint(tk_.Low, kLineColumn - 2, row, std::string("║ "_cp), frame);
                toolkit::machine::FastPrint(tk_.Low, kLineColumn, row, line, normal);
            }
        }
        toolkit::machine::ShowMouse(tk_.Low);
    }

    // Pair k out; the later pairs move down by one.
    void deletePair(int16_t k) {
        // For the last pair the loop does not run and only the count drops; the values beyond
        // PairCount stay in the arrays but no longer count.
        for (int16_t i = k; i < d_.PairCount; ++i) {
            d_.XValues[std::size_t(i)] = d_.XValues[std::size_t(i + 1)];
            d_.YValues[std::size_t(i)] = d_.YValues[std::size_t(i + 1)];
        }
        --d_.PairCount;
    }

    // The answer field starts with "n", so leaving it unchanged refuses, as does Esc.
    bool confirmed(int16_t action) {
        toolkit::SaveWindow(tk_, 46, 19, 29, 6);
        toolkit::DrawFrame(tk_, 46, 19, 27, 5, int16_t(c_ * 16), 1);
        const int16_t white = int16_t(c_ * 16 + 15);
        switch (action) {
        case kDelete:
            toolkit::machine::FastPrint(tk_.Low, 48, 20, "Datenpaar ", white);
            toolkit::machine::FastPrint(tk_.Low, 58, 20, " " + platform::numberText(chosen_) + " ", c_);
            break;
        case kDeleteToHere: toolkit::machine::FastPrint(tk_.Low, 48, 20, "Daten bis hier ", white); break;
        case kDeleteFromHere: toolkit::machine::FastPrint(tk_.Low, 48, 20, "Daten ab hier ", white); break;
        default: toolkit::machine::FastPrint(tk_.Low, 48, 20, "Jedes 2. Paar ", white); break;
        }
        toolkit::machine::FastPrint(tk_.Low, 48, 22, std::string("wirklich Löschen ?"_cp), white);
        std::string answer = "n";
        std::string exitKey;
        toolkit::EditField(tk_, answer, 69, 22, 1, "jnJN", kExitKeys, exitKey);
        toolkit::RestoreWindow(tk_, 46, 19, 29, 6);
        return exitKey != std::string(1, kEsc) && answer != "n" && answer != "N";
    }

    bool erase(int16_t action) {
        if (!confirmed(action)) {
            restoreActionWindow();
            return true;
        }
        switch (action) {
        case kDelete: deletePair(chosen_); break;
        case kDeleteToHere: {
            const int16_t n = d_.PairCount;
            // The chosen pair goes too. With 10 pairs and pair 4 chosen, 5 to 10 move to 1 to 6
            // and the count becomes 6. Copying upwards from 1 is right here, because the source
            // always lies above the target.
            for (int16_t i = 1; i <= n - chosen_; ++i) {
                d_.XValues[std::size_t(i)] = d_.XValues[std::size_t(i + chosen_)];
                d_.YValues[std::size_t(i)] = d_.YValues[std::size_t(i + chosen_)];
            }
            d_.PairCount = int16_t(n - chosen_);
            last_ = 1;
            break;
        }
        // The chosen pair goes as well: choosing pair 4 leaves 3 pairs. Nothing needs to move.
        case kDeleteFromHere: d_.PairCount = int16_t(chosen_ - 1); break;
        default: {
            const int16_t h = int16_t((d_.PairCount + 1) / 2);
            // k rises by one only, because each deletion has already moved the later pairs down.
            // With 5 pairs h is 3: deleting place 2 leaves 1, 3, 4, 5, and deleting place 3 leaves
            // 1, 3, 5.
            for (int16_t k = 2; k <= h; ++k) deletePair(k);
            last_ = 1;
            restoreActionWindow();
            return true;
        }
        }
        restoreActionWindow();
        const int16_t n = d_.PairCount;
        if (n > 3 && n < 13) toolkit::ClearDesktopRows(tk_, int16_t(n + 13), int16_t(n + 14));
        if (n < 3) {
            toolkit::ClearDesktopRows(tk_, 2, 24);
            toolkit::ShowTooFewDataMessage(tk_);
            return false;
        }
        return true;
    }
};

}  // namespace

void EditValueTable(MeasureState& st) { TableEditor(st).run(); }

void LoadOrSaveAllPlanes(MeasureState& st, int16_t& mode) {
    toolkit::ToolkitState& tk = st.Tk;
    const int16_t remembered = st.plane();
    const int16_t planes = st.limits().PlaneCount;
    for (int16_t p = 1; p <= planes; ++p) {
        // The dialogs are given no plane number; they are steered through CurrentPlane, which is
        // why it is changed here and put back after the loop.
        st.limits().CurrentPlane = p;
        toolkit::ShowPlaneIndicator(tk);
        if (mode == 1) {
            int16_t load = 1;
            std::string name;
            toolkit::ChooseAndLoadFile(tk, load, name);
        } else {
            int16_t save = 2;
            toolkit::SaveFile(tk, save);
        }
    }
    st.limits().CurrentPlane = remembered;
    bool differ = false;
    // Comparing each plane with plane 1 is enough: counts of 50, 50, 48 and 50 differ at plane 3.
    // With a single plane the loop does not run and no warning comes.
    for (int16_t p = 2; p <= planes; ++p) differ = differ || st.data(p).PairCount != st.data(1).PairCount;
    if (differ) {
        st.messageLine(1) = " Achtung ! Die Datenanzahl der Dateien ist unterschiedlich ! ";
        st.messageLine(2) = std::string(" Drücken Sie eine beliebige Taste! "_cp);
        std::string key;
        int16_t attribute = int16_t(st.palette(4) * 16);
        toolkit::ShowMessageBox(tk, 2, key, attribute);
    }
}

}  // namespace measure
