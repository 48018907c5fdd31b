/*
 * Runs the label form as a loop between a closing question and the entry fields. The question
 * comes first; an answer other than "j" or Esc opens the fields, and the way they are left decides
 * whether the question returns or the form ends. Texts are read from and written to the current
 * plane's data set directly, one field at a time, so Esc at the end takes back nothing already
 * stored. The current plane can change while the form is open, which is why the plane's data is
 * looked up anew on each access.
 */
#include "measure/data_set_labels.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/menu.hpp"
#include "toolkit/windows.hpp"

namespace measure {

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
const std::string kTab(1, char(9));
// "H" and "P" are the scan codes 72 and 80 of the arrow keys, written as characters.
const std::string kUp = "H";
const std::string kDown = "P";
const std::string kFieldExits = kTab + kEsc + kEnter + kDown + kUp;

constexpr int16_t kQuestionRow = 21;
constexpr int16_t kQuestionColumn = 33;
constexpr int16_t kPlaneLabelColumn = 59;
constexpr int kXDecimalsField = 10;
constexpr int kYDecimalsField = 11;
constexpr int kLastField = 15;

std::string cp(std::string_view utf8) { return platform::utf8ToCp437(utf8); }

// Field k: the plane text it edits (0: the data file name), its place and width.
struct LabelField {
    int16_t text, row, col, width;
};
// The index is the field number and the order Enter follows: 1..8 down the left column, 9..15 down
// the right. Entry 0 is a filler. Moving the decimals entries means changing kXDecimalsField and
// kYDecimalsField too.
constexpr std::array<LabelField, kLastField + 1> kFields = {{
    {},
    {11, 9, 29, 12},
    {12, 10, 29, 12},
    {5, 12, 29, 12},
    {6, 13, 29, 12},
    {1, 15, 29, 12},
    {2, 16, 29, 12},
    {3, 18, 29, 12},
    {4, 19, 29, 12},
    {0, 9, 63, 8},
    {15, 12, 63, 12},
    {16, 13, 63, 12},
    {7, 15, 63, 12},
    {8, 16, 63, 12},
    {9, 18, 63, 12},
    {10, 19, 63, 12},
}};

// The captions, black on the dialog colour, from column 5.
struct Caption {
    int16_t row;
    const char* text;
};
constexpr std::array<Caption, 9> kCaptions = {{
    {9, "Allgemeine Bezeichnung:              Dateiname          :"},
    {10, "Datum                 : "},
    {12, "Zusatztext 1          :              x- Nachkommastellen:"},
    {13, "Zusatztext 2          :              y- Nachkommastellen:"},
    {15, "x-Wert -  Bezeichnung :              Bereichsuntergrenze:"},
    {16, "          Einheit     :              Bereichsobergrenze :"},
    {18, "y-Wert -  Bezeichnung :              Bereichsuntergrenze:"},
    {19, "          Einheit     :              Bereichsobergrenze :"},
    {21, "Eingaben OK? "},
}};

// The decimals a text gives, held to what the number formats can show.
int16_t decimalsOf(const std::string& text) { return platform::cint(std::clamp(platform::val(text), 0.0, 7.0)); }

// Exactly width characters, so a short text also blanks out the rest of a longer one shown there
// before.
std::string fitted(const std::string& text, int16_t width) {
    std::string s = text.substr(0, std::size_t(width));
    s.resize(std::size_t(width), ' ');
    return s;
}

// How the field editing ended.
enum class Leave { Question, QuestionEsc, Yes, Esc };

class LabelForm {
public:
    LabelForm(MeasureState& st, int16_t mode, int16_t colour)
        : st_(st), tk_(st.Tk), mode_(mode), colour_(colour), mouse_(st.Tk.Mouse.MouseAvailable == 1) {}

    // The answer, "j" or Esc.
    std::string run() {
        draw();
        std::string preset;
        for (;;) {
            // key carries a value in and the answer out. It goes in as char(27) after Esc in a
            // field, otherwise as "n" with a mouse and empty without one.
            std::string key = preset.empty() && mouse_ ? "n" : preset;
            toolkit::AskYesNoEscape(tk_, kQuestionColumn, kQuestionRow, key);
            if (key == "j" || key == kEsc) return key;
            switch (editFields()) {
            case Leave::Yes: return "j";
            case Leave::Esc: return kEsc;
            case Leave::QuestionEsc: preset = kEsc; break;
            case Leave::Question: preset.clear(); break;
            }
        }
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    const int16_t mode_;
    const int16_t colour_;
    const bool mouse_;

    // Odd planes have their label in row 6, even ones in row 7. Drawing and click test both ask
    // here, so they agree.
    int16_t planeLabelRow() const { return st_.plane() % 2 == 1 ? 6 : 7; }

    std::string& textOf(int k) {
        toolkit::PlaneDataSet& d = st_.data();
        const LabelField& f = kFields[std::size_t(k)];
        return f.text == 0 ? d.DataFileName : d.PlaneTexts[std::size_t(f.text)];
    }

    void print(int col, int row, const std::string& text, int attribute) {
        toolkit::machine::FastPrint(tk_.Low, int16_t(col), int16_t(row), text, int16_t(attribute));
    }

    void showField(int k) {
        const LabelField& f = kFields[std::size_t(k)];
        print(f.col, f.row, fitted(textOf(k), f.width), colour_);
    }

    void draw() {
        // The colour moves to the background half of the attribute, leaving black text; adding 15
        // makes the text bright white. Colour 3 gives 48 and 63.
        const int paper = colour_ * 16;
        toolkit::DrawFrame(tk_, 3, 3, 74, 20, int16_t(paper), 1);
        std::string rule = cp("╟");
        // 72 strokes and the two end pieces make 74 cells, the width of the frame, so the ends
        // fall on its sides.
        for (int i = 0; i < 72; ++i) rule += cp("─");
        rule += cp("╢");
        for (int row : {5, 8, 11, 14, 17, 20}) print(3, row, rule, paper);
        if (mode_ == 1) {
            print(22, 4, "  Eingabe der Bezeichnungen  ", colour_);
        } else {
            print(22, 4, "  Korrigieren der Bezeichnungen  ", colour_);
            print(kPlaneLabelColumn, planeLabelRow(), cp(" Meßebene: ") + platform::numberText(st_.plane()), colour_);
            toolkit::ShowPlaneIndicator(tk_);
        }
        print(18, 6, "Scrollen:  [" + std::string{char(24), char(25)} + cp("]     Ändern: [Enter]"), paper + 15);
        print(18, 7, "Hilfe:     [F1]     Ende:     [ESC]", paper + 15);
        for (const Caption& c : kCaptions) print(5, c.row, cp(c.text), paper);
        for (int k = 1; k <= kLastField; ++k) showField(k);
        print(71, 9, "." + st_.options().FileExtension, colour_);
    }

    // Goes round: with three planes 1, 2, 3, 1. The whole form is drawn again because its fields
    // now show another plane's texts.
    void nextPlane() {
        int16_t& plane = st_.limits().CurrentPlane;
        plane = plane >= st_.limits().PlaneCount ? int16_t(1) : int16_t(plane + 1);
        draw();
    }

    // The two decimals fields are kept twice, as text and as the number held to 0..7: "3" gives 3,
    // "12" gives 7.
    void store(int k, const std::string& text) {
        textOf(k) = toolkit::PadRight(text, kFields[std::size_t(k)].width);
        toolkit::PlaneDataSet& d = st_.data();
        if (k == kXDecimalsField) d.XDecimals = decimalsOf(text);
        if (k == kYDecimalsField) d.YDecimals = decimalsOf(text);
        showField(k);
    }

    // The field at a clicked cell, or 0.
    static int fieldAt(int16_t row, int16_t col) {
        // A column inside either block becomes that block's first column, anything else 0, which
        // no field has. Row 13, column 70 becomes column 63 and finds field 11.
        const int16_t column = col >= 29 && col <= 40 ? 29 : col >= 63 && col <= 74 ? 63 : 0;
        for (int k = 1; k <= kLastField; ++k)
            if (kFields[std::size_t(k)].row == row && kFields[std::size_t(k)].col == column) return k;
        return 0;
    }

    Leave editFields() {
        int k = 1;
        for (;;) {
            const LabelField& f = kFields[std::size_t(k)];
            // A copy, written back by store. Tab skips store, so what was typed in this field is
            // dropped and the same field opens on the next plane; storing after the change would
            // put the text into the wrong plane.
            std::string text = textOf(k);
            std::string exit;
            toolkit::EditField(tk_, text, f.col, f.row, f.width, tk_.Input.AllowedInputChars, kFieldExits, exit);
            if (exit == kTab) {
                nextPlane();
                continue;
            }
            store(k, text);
            // Tested after store, so Esc keeps the text of the field it leaves.
            if (exit == kEsc) return Leave::QuestionEsc;

            const int16_t row = tk_.Mouse.MouseRow, col = tk_.Mouse.MouseColumn;
            // A click arrives as Enter with a mouse row other than 0. One that hits nothing below
            // falls through and acts like the Enter key, going on to the next field.
            if (exit == kEnter && row != 0) {
                if (row == kQuestionRow && col >= 33 && col <= 40) return Leave::Yes;
                if (row == kQuestionRow && col >= 49 && col <= 56) return Leave::Esc;
                // Mode 1 draws no plane label, so a click there does not count. The field's text
                // has been stored in the old plane by now.
                if (mode_ != 1 && row == planeLabelRow() && col >= kPlaneLabelColumn && col <= 68) {
                    toolkit::machine::WaitTicks(tk_.Low, 9);
                    nextPlane();
                    continue;
                }
                if (const int clicked = fieldAt(row, col); clicked != 0) {
                    k = clicked;
                    continue;
                }
            }
            if (exit == kUp) {
                // Up goes round from field 1 to 15, whereas going on from 15 leads to the
                // question.
                k = k == 1 ? kLastField : k - 1;
            } else if (k == kLastField) {
                return Leave::Question;
            } else {
                ++k;
            }
        }
    }
};

}  // namespace

void EditDataSetLabels(MeasureState& st, int16_t& mode, int16_t& colour, std::string& answer) {
    // Must come before the form draws, and the restore must name the same window. The form takes
    // mode and colour by value, so the caller's variables stay as they are.
    toolkit::SaveWindow(st.Tk, 3, 2, 76, 22);
    answer = LabelForm(st, mode, colour).run();
    toolkit::RestoreWindow(st.Tk, 3, 2, 76, 22);
}

}  // namespace measure
