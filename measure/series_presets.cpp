/*
 * Leads the user through two or three selection lists and a parameter box, and writes the choices
 * straight into the presets and into plane 1's x-axis maximum, so whatever was set before an early
 * exit stays set. The display list comes first, then the choice of x, which fills the list of
 * fields; opening the box turns those fields into texts, and the edit loop keeps texts and values
 * in step. Accepting the box copies the x texts from plane 1 to the other planes and goes on to
 * the label form. The steps must run in this order, because the box has nothing to show until the
 * x is chosen.
 */
#include "measure/series_presets.hpp"

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "measure/catalogue.hpp"
#include "measure/data_set_labels.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
// "H" and "P" are the characters with codes 72 and 80, the scan codes of the Up and Down arrow
// keys.
const std::string kUp = "H";
const std::string kDown = "P";
// Esc and Enter end every field; Up and Down are listed by scan code.
const std::string kFieldExits = kEsc + kEnter + kUp + kDown;
// E and e allow exponents such as 1E2. The minus sign can be typed here too; whether a value is
// acceptable is decided in take().
const std::string kNumberChars = "1234567890.- Ee";

constexpr int16_t kListColour = 2;
// Field texts are padded to this width. From column 65 a field therefore covers columns 65 to 76,
// the same range that editFields() tests for a click.
constexpr int16_t kFieldWidth = 12;
constexpr int16_t kFieldColumn = 65;
constexpr int16_t kQuestionRow = 22;
constexpr int16_t kQuestionColumn = 54;

// Code page 437 has one byte per character, so after this conversion a string's length equals its
// width in screen columns, umlauts and line characters included.
std::string cp(std::string_view utf8) { return platform::utf8ToCp437(utf8); }

void print(toolkit::ToolkitState& tk, int col, int row, const std::string& text, int attribute) {
    toolkit::machine::FastPrint(tk.Low, int16_t(col), int16_t(row), text, int16_t(attribute));
}

// The display lines and what each sets: DisplayMode, OverlayMode, JoinWithLines.
struct DisplayLine {
    const char* text;
    int16_t display, overlay, join;
};
constexpr std::array<DisplayLine, 5> kDisplayLines = {{
    {" Großanzeige                ", 0, 0, 0},
    {" 4 einzelne Graphiken Punkte", 1, 0, 0},
    {" 4 einzelne Graphiken Linie ", 1, 0, 1},
    {" Graphik ineinander   Punkte", 1, 1, 0},
    {" Graphik ineinander   Linie ", 1, 1, 1},
}};

// What a field of the parameter box edits.
enum class Value { TimeInterval, TotalTime, VolumeInterval, TotalVolume, StartWavelength, WavelengthStep };

struct FieldSpec {
    Value value;
    // UTF-8 text; it passes through cp() when the box is drawn.
    const char* label;
    const char* offered;  // shown (and taken) while the value is 0
};
// The offered text and the number set in takeOffered() belong together: "10" here and 10.0f there.
// Change both, or the box shows one value and the series uses another.
constexpr FieldSpec kTimeInterval{Value::TimeInterval, "Zeitintervall   ( s):", "10          "};
constexpr FieldSpec kTotalTime{Value::TotalTime, "Gesamtzeit      ( s):", "200         "};
constexpr FieldSpec kVolumeInterval{Value::VolumeInterval, "Volumenintervall(ml):", "0.5         "};
constexpr FieldSpec kTotalVolume{Value::TotalVolume, "Gesamtvolumen   (ml):", "20          "};
constexpr FieldSpec kStartWavelength{Value::StartWavelength, "Startwellenlänge(nm):", "400         "};
constexpr FieldSpec kWavelengthStep{Value::WavelengthStep, "W-längeninterv. (nm):", "10          "};

// a / b, where nothing over nothing is nothing and anything else over
// nothing is more than any limit.
float ratio(float a, float b) {
    if (b != 0.0f) return a / b;
    return a == 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
}

// How the parameter box was left.
enum class Outcome { Question, Accept, End };

class PresetsForm {
public:
    explicit PresetsForm(MeasureState& st)
        : st_(st), tk_(st.Tk), p_(st.Planes.Presets), first_(st.data(1)), mouse_(st.Tk.Mouse.MouseAvailable == 1) {}

    void run() {
        // The form edits plane 1, so the caller's plane is kept and put back before the label form
        // opens, which then works on the plane the user came from.
        const int16_t kept = st_.plane();
        st_.limits().CurrentPlane = 1;
        toolkit::ClearDesktopRows(tk_, 2, 24);
        ShowPresetsOverview(st_);
        toolkit::DrawFrame(tk_, 3, 3, 35, 4, kListColour, 1);
        print(tk_, 5, 4, cp(" Einstellung der Parameter für "), kListColour);
        print(tk_, 5, 5, " die Aufnahme der Messkurve    ", kListColour);

        // The first step that fails stops the chain, and the later boxes do not appear.
        if (chooseDisplay() && chooseX() && editParameters() == Outcome::Accept) {
            writeXTexts();
            st_.limits().CurrentPlane = kept;
            toolkit::ClearDesktopRows(tk_, 20, 24);
            // The menu slot is noted before the label form runs and put back after it, so the
            // caller finds the same slot current.
            const int16_t slot = tk_.Colours.CurrentMenuSlot;
            int16_t mode = 0;
            int16_t colour = st_.uiColour(slot);
            std::string answer;
            EditDataSetLabels(st_, mode, colour, answer);
            tk_.Colours.CurrentMenuSlot = slot;
        }
        toolkit::ClearDesktopRows(tk_, 2, 24);
        // Needed for the early exits, where plane 1 is still current.
        st_.limits().CurrentPlane = kept;
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    toolkit::SeriesPresets& p_;
    toolkit::PlaneDataSet& first_;
    const bool mouse_;
    // Set only when volume or wavelength is chosen; for a time series it keeps its initial false.
    bool wavelength_ = false;         // the x is a wavelength
    std::vector<FieldSpec> fields_;   // the fields of the chosen x, from field 1
    // Indexed from 1 like the field numbers, with an empty entry 0, whereas field k sits at
    // fields_[k - 1].
    std::vector<std::string> texts_;  // what each field shows, 12 wide

    int16_t fieldCount() const { return int16_t(fields_.size()); }
    // Field 1 is on row 18 and a third field on row 20, directly above the rule on row 21.
    static int16_t fieldRow(int k) { return int16_t(17 + k); }

    // false: the form ends.
    bool chooseDisplay() {
        // List lines count from 1, so entry 0 is an empty filler.
        std::vector<std::string> items{std::string()};
        for (const DisplayLine& line : kDisplayLines) items.push_back(cp(line.text));
        items.push_back(cp("       - zurück  -          "));
        const int16_t count = int16_t(items.size() - 1);
        int16_t chosen = 1;
        if (p_.DisplayMode == 1) chosen = p_.JoinWithLines == 1 ? 3 : 2;
        // Tested after DisplayMode so that it wins: with display 1, overlay 1 and no joining, the
        // line above gives 2 and this one makes it 4.
        if (p_.OverlayMode == 1) chosen = p_.JoinWithLines == 1 ? 5 : 4;
        int16_t header = 0;
        toolkit::SelectFromList(tk_, 9, 4, 33, count, count, count, 0, 28, " Darstellung der Werte ", chosen, kListColour,
                                items, header, 1, 0);
        if (chosen < 1 || chosen >= count) return false;
        const DisplayLine& line = kDisplayLines[std::size_t(chosen - 1)];
        p_.DisplayMode = line.display;
        p_.OverlayMode = line.overlay;
        p_.JoinWithLines = line.join;
        return true;
    }

    // The x and how it steps; false: the form ends.
    bool chooseX() {
        const int16_t quantity = st_.options(1).QuantityIndex;
        const bool wavelengthOffered = quantity == 5 || quantity == 6;
        std::vector<std::string> items{std::string(), " Zeit        ", " Volumen     "};
        if (wavelengthOffered) items.push_back(cp(" Wellenlänge "));
        items.push_back(cp(" - zurück  - "));
        const int16_t count = int16_t(items.size() - 1);
        int16_t chosen = 1;
        if (p_.XMode > 1) chosen = p_.XQuantity == 1 ? 3 : 2;
        int16_t header = 0;
        toolkit::SelectFromList(tk_, 11, 17, 26, count, count, count, 0, 13, " Vorgabe durch  ", chosen, kListColour,
                                items, header, 1, 0);
        if (chosen < 1 || chosen >= count) return false;
        // XQuantity is left alone here. If it is still 1 from an earlier wavelength choice, the
        // recording drives the device to the start wavelength before a time series.
        if (chosen == 1) {
            p_.XMode = 1;
            fields_ = {kTimeInterval, kTotalTime};
            return true;
        }
        wavelength_ = chosen == 3;
        p_.XQuantity = wavelength_ ? 1 : 0;

        std::vector<std::string> steps{std::string(), "Auf Tastendruck ", "Motorsteuerung  ", cp(" - zurück -     ")};
        int16_t step = p_.XMode == 3 ? 2 : 1;
        toolkit::SelectFromList(tk_, 13, 30, 25, 3, 3, 3, 0, 16, " Art der Vorgabe   ", step, kListColour, steps, header,
                                1, 0);
        // Leaving at this list keeps the XQuantity just set but not a new XMode.
        if (step < 1 || step >= 3) return false;
        // XMode is 1 for time, 2 for a key press per point and 3 for the motor.
        p_.XMode = step == 1 ? 2 : 3;
        if (wavelength_)
            fields_ = {kStartWavelength, kWavelengthStep};
        else
            fields_ = {kVolumeInterval, kTotalVolume};
        // The motor steps by the clock, so it needs a time interval besides its step. This third
        // field is what makes the box taller.
        if (p_.XMode == 3) fields_.push_back(kTimeInterval);
        return true;
    }

    // Total time and total volume share plane 1's XAxisMaximum, so an extent entered for one kind
    // of series turns up as the starting value of the other.
    float valueOf(Value v) const {
        switch (v) {
        case Value::TimeInterval: return p_.TimeInterval;
        case Value::TotalTime:
        case Value::TotalVolume: return first_.XAxisMaximum;
        case Value::VolumeInterval: return p_.VolumeInterval;
        case Value::StartWavelength: return p_.StartWavelength;
        case Value::WavelengthStep: return p_.WavelengthStep;
        }
        return 0.0f;
    }

    std::string numberField(Value v) const {
        // The two wavelength presets are formatted from their stored integers, not from the float
        // that valueOf() returns.
        if (v == Value::StartWavelength) return toolkit::PadRight(platform::numberText(p_.StartWavelength), kFieldWidth);
        if (v == Value::WavelengthStep) return toolkit::PadRight(platform::numberText(p_.WavelengthStep), kFieldWidth);
        return toolkit::PadRight(platform::numberText(valueOf(v)), kFieldWidth);
    }

    // The value a field offers while it is 0.
    void takeOffered(Value v) {
        switch (v) {
        case Value::TimeInterval: p_.TimeInterval = 10.0f; break;
        case Value::TotalTime: first_.XAxisMaximum = 200.0f; break;
        case Value::VolumeInterval: p_.VolumeInterval = 0.5f; break;
        case Value::TotalVolume: first_.XAxisMaximum = 20.0f; break;
        case Value::StartWavelength: p_.StartWavelength = 400; break;
        case Value::WavelengthStep:
            p_.WavelengthStep = 10;
            // The pair check in tooManyPairs() divides by VolumeInterval, even for wavelengths, so
            // the offered step goes there too.
            p_.VolumeInterval = 10.0f;
            break;
        }
    }

    // The fields' texts as they open, and the values they stand for.
    void openFields() {
        texts_.assign(fields_.size() + 1, std::string());
        for (int k = 1; k <= fieldCount(); ++k) {
            const FieldSpec& f = fields_[std::size_t(k - 1)];
            // A zero counts as not set. The offered value is stored as well as shown, so answering
            // yes without editing a field uses exactly what is on the screen.
            if (valueOf(f.value) == 0.0f) {
                takeOffered(f.value);
                texts_[std::size_t(k)] = f.offered;
                continue;
            }
            // VolumeInterval is field 1 and has its value by now. With a limit of 1000 pairs, 2000
            // ml in steps of 0.5 ml would need 4000, so the total falls back to 20.
            if (f.value == Value::TotalVolume &&
                ratio(first_.XAxisMaximum, p_.VolumeInterval) > float(st_.limits().MaxPairIndex))
                first_.XAxisMaximum = 20.0f;
            texts_[std::size_t(k)] = numberField(f.value);
        }
        // A wavelength series has no field for its end. An extent left over from another series,
        // such as 200, would lie below a start of 400 and is replaced by 750.
        if (wavelength_ && first_.XAxisMaximum < float(p_.StartWavelength)) first_.XAxisMaximum = 750.0f;
    }

    // Takes what was typed into a field when it passes the field's check.
    bool take(Value v, double typed) {
        // Written as a negated range so that NaN fails too. It also keeps the conversion to float
        // below within range.
        if (!(typed >= -double(std::numeric_limits<float>::max()) && typed <= double(std::numeric_limits<float>::max())))
            return false;
        const float x = float(typed);
        // Rounds to a whole number and stores it only if it lies within the limits. The first test
        // keeps the rounded result within 16 bits. For the start wavelength, 1000.4 becomes 1000
        // and passes, while 1000.6 becomes 1001 and is refused.
        const auto whole = [&](int16_t low, int16_t high, int16_t& into) {
            if (!(typed > -32768.5 && typed < 32767.5)) return false;
            const int16_t n = platform::cint(typed);
            if (n < low || n > high) return false;
            into = n;
            return true;
        };
        switch (v) {
        case Value::TimeInterval:
            if (!(x >= 0.01f)) return false;
            p_.TimeInterval = x;
            return true;
        case Value::TotalTime:
            // The test uses the narrowed float, so a tiny entry such as 1E-50, which becomes 0 as
            // a float, is refused as well.
            if (!(x > 0.0f)) return false;
            first_.XAxisMaximum = x;
            return true;
        case Value::VolumeInterval:
            if (!(x > 0.0f)) return false;
            p_.VolumeInterval = x;
            return true;
        case Value::TotalVolume:
            if (!(x > 0.0f)) return false;
            first_.XAxisMaximum = x;
            // The volume extent is also passed on to page entries 1 and 2; the total time above
            // changes only plane 1's maximum.
            st_.Planes.Pages.PageAxisMaximum[1] = x;
            st_.Planes.Pages.PageAxisMaximum[2] = x;
            return true;
        case Value::StartWavelength: return whole(200, 1000, p_.StartWavelength);
        // A step of 0 is accepted, but it counts as not set, so the next time the box opens it
        // offers 10 again.
        case Value::WavelengthStep: return whole(0, 500, p_.WavelengthStep);
        }
        return false;
    }

    void showField(int k) {
        print(tk_, kFieldColumn, fieldRow(k), texts_[std::size_t(k)], st_.uiColour(1));
    }

    // Both layouts end at the same row, since 13 + 11 and 15 + 9 are both 24. The lower rule and
    // the question can therefore stay on rows 21 and 22, and only the upper edge moves.
    void drawParameterBox() {
        const bool three = fieldCount() == 3;
        const int16_t top = three ? 13 : 15;
        // Multiplying by 16 moves the colour into the background half of the text attribute,
        // giving black text on that colour.
        const int16_t paper = int16_t(st_.uiColour(1) * 16);
        toolkit::DrawFrame(tk_, 42, top, 37, three ? 11 : 9, paper, 1);
        print(tk_, 44, top + 1, "  Manuelle Eingabe der Parameter  ", paper);
        const std::string rule = cp("╟───────────────────────────────────╢");
        print(tk_, 42, top + 2, rule, paper);
        print(tk_, 42, 21, rule, paper);
        for (int k = 1; k <= fieldCount(); ++k) {
            print(tk_, 44, fieldRow(k), cp(fields_[std::size_t(k - 1)].label), paper);
            showField(k);
        }
        print(tk_, 43, kQuestionRow, "Alles ok?", paper);
    }

    bool tooManyPairs() const {
        const float limit = float(st_.limits().MaxPairIndex);
        const float total = first_.XAxisMaximum;
        // Exactly as many steps as the limit still passes. 200 s at 10 s gives 20.
        bool many = p_.XMode == 1 ? ratio(total, p_.TimeInterval) > limit : ratio(total, p_.VolumeInterval) > limit;
        // A motor wavelength series runs from the start wavelength on.
        if (many && p_.XMode == 3 && p_.XQuantity == 1 &&
            ratio(total - float(p_.StartWavelength), p_.VolumeInterval) < limit)
            many = false;
        return many;
    }

    // This only informs: after a key the question follows as usual and the presets can still be
    // accepted. During the recording, StoreSeriesPoint() then refuses points beyond the limit.
    void warnTooManyPairs() {
        toolkit::SoundSignal(tk_, 1);
        st_.messageLine(1) = cp(" Sie haben die Bedingungen so gewählt, daß");
        st_.messageLine(2) =
            " mehr als " + platform::numberText(st_.limits().MaxPairIndex) + cp("Datenpaare benötigt werden!");
        st_.messageLine(3) = cp("     Drücken Sie eine beliebige Taste! ");
        std::string key;
        toolkit::ShowMessage(tk_, 3, int16_t(st_.palette(4) * 16), key);
    }

    Outcome editParameters() {
        openFields();
        drawParameterBox();
        for (;;) {
            // Checked on each pass, because the fields may have changed since the last question.
            if (tooManyPairs()) warnTooManyPairs();
            std::string key = mouse_ ? "n" : "";
            toolkit::AskYesNoEscape(tk_, kQuestionColumn, kQuestionRow, key);
            if (key == "j") return Outcome::Accept;
            if (key == kEsc) return Outcome::End;
            const Outcome o = editFields();
            if (o != Outcome::Question) return o;
        }
    }

    // Field editing from field 1 until it goes back to the question, or a
    // click on the question's buttons answers it.
    Outcome editFields() {
        int k = 1;
        for (;;) {
            // Editing works on a copy, so a refused or abandoned entry leaves the stored text
            // intact for showField().
            std::string text = texts_[std::size_t(k)];
            std::string exit;
            toolkit::EditField(tk_, text, kFieldColumn, fieldRow(k), kFieldWidth, kNumberChars, kFieldExits, exit);
            // Esc in a field drops what was being typed but accepts the form with the values taken
            // so far. Esc at the question ends the form instead.
            if (exit == kEsc) {
                showField(k);
                return Outcome::Accept;
            }
            // Padding makes a short entry such as "5" wipe out the rest of a longer text when it
            // is printed.
            const std::string typed = toolkit::PadRight(text, kFieldWidth);
            if (!take(fields_[std::size_t(k - 1)].value, platform::val(typed))) {
                showField(k);
                toolkit::SoundSignal(tk_, 1);
                // After a refused entry, editing restarts at the first field, whichever field it
                // was.
                k = 1;
                continue;
            }
            texts_[std::size_t(k)] = typed;
            showField(k);

            // An Enter with a nonzero mouse row is treated as a click. The entry has already been
            // checked and taken by now, so a click on the buttons keeps it. A click that hits
            // neither a button nor a field acts like a plain Enter.
            const int16_t row = tk_.Mouse.MouseRow, col = tk_.Mouse.MouseColumn;
            if (exit == kEnter && row != 0) {
                if (row == kQuestionRow && col >= 54 && col <= 61) return Outcome::Accept;
                if (row == kQuestionRow && col >= 70 && col <= 77) return Outcome::End;
                if (col >= kFieldColumn && col <= 76 && row >= fieldRow(1) && row <= fieldRow(fieldCount())) {
                    // The inverse of fieldRow(): a click on row 19 selects field 2.
                    k = row - 17;
                    continue;
                }
            }
            if (exit == kEnter || exit == kDown) {
                // Moving past the last field, or up from the first, returns to the question.
                if (k == fieldCount()) return Outcome::Question;
                ++k;
            } else if (exit == kUp) {
                if (k == 1) return Outcome::Question;
                --k;
            } else {
                return Outcome::Question;
            }
        }
    }

    // The x texts of plane 1, then of every plane.
    void writeXTexts() {
        // Entries 1 and 2 are the name and unit of x, 7 the start wavelength and 8 the x maximum,
        // each 12 characters wide.
        auto& texts = first_.PlaneTexts;
        if (p_.XMode == 1) {
            texts[1] = "Zeit        ";
            texts[2] = "     s      ";
        } else if (p_.XQuantity == 1) {
            texts[1] = cp("Wellenlänge ");
            texts[2] = "   nm       ";
        } else {
            texts[1] = "Volumen     ";
            texts[2] = "   ml       ";
        }
        if (p_.XQuantity == 1 && p_.XMode > 1)
            texts[7] = toolkit::PadRight(platform::numberText(p_.StartWavelength), kFieldWidth);
        texts[8] = toolkit::PadRight(platform::numberText(first_.XAxisMaximum), kFieldWidth);
        // The planes share one x, so plane 1's texts overwrite theirs. Entries 7 and 15 are copied
        // even when this method has not written them.
        for (int p = 2; p <= st_.limits().PlaneCount; ++p)
            for (int k : {1, 2, 7, 8, 15}) st_.data(p).PlaneTexts[std::size_t(k)] = texts[std::size_t(k)];
    }
};

}  // namespace

// The form object lives for this one call; what remains afterwards is what it wrote into st.
void EditSeriesPresets(MeasureState& st) { PresetsForm(st).run(); }

}  // namespace measure
