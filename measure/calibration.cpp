/*
 * Takes two readings of the current plane and the true value of each, turns them into a factor and
 * an offset, and stores these in the plane's options and its channel record. CalibrateTwoPoint
 * builds a Calibration object for one session; its run() loops through question, first point,
 * second point, check and store. The check has to come before the fit, which divides by the
 * difference of the readings. Results live in the shared MeasureState, so the next round of the
 * loop shows them as the current values.
 */
#include "measure/calibration.hpp"

#include <cmath>
#include <string_view>

#include "measure/plane_reading.hpp"
#include "measure/settings_file.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

// The line goes through both points: readings 1 and 3 with true values 10 and 20 give factor 10 /
// 2 = 5 and offset 20 - 5 x 3 = 5, so reading 1 becomes 10 again. Equal readings would divide by
// zero; run() asks TwoPointFault first.
CalibrationFit FitTwoPoints(float raw1, float raw2, float true1, float true2) {
    CalibrationFit fit;
    fit.Factor = (true2 - true1) / (raw2 - raw1);
    fit.Offset = true2 - fit.Factor * raw2;
    return fit;
}

// The tests for equality stand before those for small differences, because a difference of zero is
// also below 1E-10 and would otherwise get the less exact message.
std::string TwoPointFault(float raw1, float raw2, float true1, float true2) {
    if (raw2 - raw1 == 0.0f) return "! Die gemessenen Werte sind genau gleich !";
    if (true2 - true1 == 0.0f) return "! Ihre eingegebenen Werte sind genau gleich !";
    if (std::fabs(raw2 - raw1) < 1e-10f) return std::string("! Die Differenz der Meßwerte ist zu klein!"_cp);
    if (std::fabs(true2 - true1) < 1e-10f) return "! Die Differenz Ihrer Eingaben ist zu klein!";
    return {};
}

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 15;
const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));

// The rows of the table of the two points (from column 2).
constexpr std::string_view kTableTop = "      ╔═══════════╦══════════════════════╦═════════════════════╗"_cp;
constexpr std::string_view kTableHead = "      ║           ║   Istwert - Rechner  ║  Sollwert - Rechner ║"_cp;
constexpr std::string_view kTableRule = "      ╟───────────╫──────────────────────╫─────────────────────╢"_cp;
constexpr std::string_view kTablePoint1 = "      ║ Messung 1 ║                      ║                     ║"_cp;
constexpr std::string_view kTablePoint2 = "      ║ Messung 2 ║                      ║                     ║"_cp;
constexpr std::string_view kTableBottom = "      ╚═══════════╩══════════════════════╩═════════════════════╝"_cp;

// One calibration session. It keeps references into the MeasureState it was built with and must
// not outlive it.
class Calibration {
public:
    explicit Calibration(MeasureState& st)
        : st_(st), tk_(st.Tk), con_(st.Rt.console), c_(st.uiColour(st.menuSlot())) {}

    // Leaves by return only. A rejected pair of points and a wish to calibrate again both go round
    // the loop, which repaints the whole screen.
    void run() {
        for (;;) {
            drawSetUp();
            box(48, "Wenn Sie wirklich eichen wollen, tippen Sie", "die Taste [j], ansonsten die Taste [Esc] !");
            // A round that follows a stored fit comes past this question too, so answering "j"
            // after the fit and Esc here is the way to save the new factors.
            if (waitKey() == kEsc) {
                offerToSave();
                return;
            }
            // Wipes the question's box, which covers rows 20 to 23 from column 18 at a width of
            // 48.
            put(20, 18, std::string(48, ' '), kBlack, c_);
            put(21, 18, std::string(48, ' '), kBlack, c_);
            put(22, 18, std::string(48, ' '), kBlack, c_);
            put(23, 18, std::string(48, ' '), kBlack, c_);
            put(12, 2, kTableTop, kWhite, c_);
            put(13, 2, kTableHead, kWhite, c_);
            put(14, 2, kTableRule, kWhite, c_);
            put(15, 2, kTablePoint1, kWhite, c_);
            // The table is closed below the first point for now. For the second point row 16 turns
            // into a rule and the bottom edge moves to row 18.
            put(16, 2, kTableBottom, kWhite, c_);

            instructions("erste");
            float raw1 = 0.0f, true1 = 0.0f;
            // Esc inside a point ends the session before store(), so the plane keeps its old
            // factor and offset.
            if (!measurePoint(15, raw1, true1)) return;
            instructions("zweite");
            put(16, 2, kTableRule, kWhite, c_);
            put(17, 2, kTablePoint2, kWhite, c_);
            put(18, 2, kTableBottom, kWhite, c_);
            float raw2 = 0.0f, true2 = 0.0f;
            if (!measurePoint(17, raw2, true2)) return;

            // The fit runs only on an empty fault. Otherwise Esc ends the session, and another key
            // starts over with both points, not just the second.
            const std::string fault = TwoPointFault(raw1, raw2, true1, true2);
            if (!fault.empty()) {
                toolkit::SoundSignal(tk_, 0);
                box(48, fault, "      Neue Eichung auf Tastendruck!    ");
                if (waitKey() == kEsc) return;
                continue;
            }
            store(FitTwoPoints(raw1, raw2, true1, true2));
            if (!askAgain()) return;
        }
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    platform::Console& con_;
    // The menu colour, read once. It is the background of labels and frames and the foreground of
    // values, which stand on black.
    const int16_t c_;

    // Sets the colour on every call, so no text depends on what was printed before it. The cursor
    // stays behind the text, and drawSetUp() continues lines from there.
    void put(int row, int col, std::string_view text, int fg, int bg) {
        con_.color(fg, bg);
        con_.locate(row, col);
        con_.print(text);
    }

    // A number in the dialog colour at (row, col), over 12 blanks.
    void putNumber(int row, int col, float value) {
        // The blanks go first so that a shorter number leaves no digits of a longer one behind.
        put(row, col, std::string(12, ' '), c_, kBlack);
        put(row, col, platform::numberText(value), c_, kBlack);
    }

    // A key with an extended code comes back as an empty text, so it can match neither Esc nor
    // "j".
    std::string waitKey() {
        std::string key;
        int16_t extended = 0;
        toolkit::WaitForKey(tk_, key, extended);
        return extended ? std::string() : key;
    }

    // A framed box at column 18, row 20, with two lines of text.
    void box(int16_t width, std::string_view line1, std::string_view line2) {
        // The attribute holds the background in its high four bits: colour 1 gives 1 x 16 + 15 =
        // 31, white on blue. DrawFrame takes the column before the row, put() the row before the
        // column.
        toolkit::DrawFrame(tk_, 18, 20, width, 4, int16_t(c_ * 16 + 15), 0);
        put(21, 20, line1, kWhite, c_);
        put(22, 20, line2, kWhite, c_);
    }

    void drawSetUp() {
        const toolkit::PlaneOptions& o = st_.options();
        con_.color(kBlack, c_);
        con_.cls();
        toolkit::DrawFrame(tk_, 1, 1, 80, 25, int16_t(c_ * 16), 0);
        put(2, 17, "   Änderung der Eichfaktoren mit Hilfe des Rechners   "_cp, kBlack, c_);
        // Character 205 is the double horizontal line of code page 437; 78 of them and the two
        // joints fill the 80 columns of the frame.
        put(3, 1, std::string("╠"_cp) + std::string(78, char(205)) + std::string("╣"_cp), kBlack, c_);
        put(4, 2, " Eichfaktoren dienen dazu, den Wert, den der Rechner vom Wandler erhält, so"_cp, kWhite, c_);
        put(5, 2, " umzurechnen, daß auf Ihrem Messgerät und auf der Rechneranzeige der gleiche"_cp, kWhite, c_);
        put(6, 2, " Meßwert angezeigt wird. Hierzu benötigt man "_cp, kWhite, c_);
        // pos() is evaluated before put() moves the cursor, so the word follows directly on the
        // text just printed.
        put(6, con_.pos(), " zwei", c_, kBlack);
        put(6, 53, "unterschiedliche ", kWhite, c_);
        put(6, con_.pos(), " Punkte.", kWhite, c_);
        put(8, 2, "    Derzeitiger Messbereich: ", kWhite, c_);
        put(10, 2, " Derzeitiger Eichfaktor:                Derzeitiger Eichoffset: ", kWhite, c_);
        put(8, 31, platform::numberText(o.RangeMaximum), c_, kBlack);
        put(8, 39, o.UnitText, c_, kBlack);
        putNumber(10, 27, o.CalibrationFactor);
        putNumber(10, 66, o.CalibrationOffset);
    }

    void instructions(std::string_view which) {
        toolkit::DrawFrame(tk_, 8, 20, 62, 5, int16_t(c_ * 16 + 15), 0);
        toolkit::SoundSignal(tk_, 0);
        put(21, 10, "Bitte Stellen Sie nun auf Ihrem Meßgerät/ Wandler einen "_cp, kWhite, c_);
        put(22, 10, std::string("Wert ein, bzw. führen Sie die "_cp) + std::string(which) + " Messung durch.", kWhite,
            c_);
        put(23, 10, "Zur Übernahme des Meßwertes drücken Sie bitte eine Taste"_cp, kWhite, c_);
    }

    // The live readings of one point in table row `row` until a key takes
    // one; then its true value. False when the calibration ends (Esc).
    bool measurePoint(int row, float& raw, float& truth) {
        MeasurementState& m = st_.Measurement;
        const toolkit::PlaneOptions& o = st_.options();
        put(row, 39, o.UnitText, c_, kBlack);
        put(row, 61, o.UnitText, c_, kBlack);
        std::string key;
        for (;;) {
            // Two percent of the range: with a maximum of 100, a reading may differ by 2 from the
            // one before it.
            const float tolerance = st_.options().RangeMaximum / 50.0f;
            int16_t request = 0, target = 0, stepFlag = 0;
            raw = ReadCurrentPlane(st_, request, target, stepFlag);
            float& kept = m.CalibrationKeptReading;
            // Compares with the reading of the pass before. At a tolerance of 2, 53 after 50
            // counts as unstable, and 53.5 after that as settled. A range maximum of 0 switches
            // the test off.
            const bool unstable =
                tolerance > 0.0f && (m.CurrentReading < kept - tolerance || m.CurrentReading > kept + tolerance);
            // Kept even when unstable; otherwise a lasting change of the value would never settle.
            kept = m.CurrentReading;
            if (unstable) {
                put(row, 23, " Schwankung ", kWhite, kBlack);
                // Only Esc counts while the reading settles.
                toolkit::ReadKeyOrClick(tk_, key);
                if (key == kEsc) return false;
                continue;
            }
            const bool failed = !m.ConverterStatusText.empty();
            if (failed) {
                put(row, 23, m.ConverterStatusText, kWhite, kBlack);
            } else {
                put(row, 23, std::string(15, ' '), kWhite, kBlack);
                put(row, 23, platform::numberText(m.CurrentReading), kWhite, kBlack);
            }
            toolkit::ReadKeyOrClick(tk_, key);
            if (key.empty()) continue;
            if (key == kEsc) return false;
            // A status is no reading to take.
            if (!failed) break;
        }
        toolkit::SoundSignal(tk_, 0);
        put(23, 10, "Tippen Sie nun den 'echten' Meßwert über die Tastatur ein!"_cp, kWhite, c_);
        // The field starts with the reading on show, so Enter alone takes it as the true value.
        std::string text = platform::numberText(m.CurrentReading);
        std::string exitKey;
        const std::string exitKeys = {char(27), char(13), char(72), char(80)};  // Esc, Enter, Up, Down
        toolkit::EditField(tk_, text, 45, int16_t(row), 12, "1234567890.- Ee", exitKeys, exitKey);
        // Up and Down leave the field just as Enter does and accept its text; only Esc gives up
        // the point.
        if (exitKey == kEsc) return false;
        truth = float(platform::val(text));
        return true;
    }

    void store(const CalibrationFit& fit) {
        toolkit::PlaneOptions& o = st_.options();
        o.CalibrationFactor = fit.Factor;
        o.CalibrationOffset = fit.Offset;
        // The record's copy matters beyond this session: ChooseQuantityAndRange loads the factors
        // from the record, and would bring the old ones back without it. An index outside the
        // table leaves the fit in the plane alone.
        const int16_t record = st_.PlaneChannelRecord[std::size_t(st_.plane())];
        if (record >= 1 && record <= ChannelTable::kRecords) {
            st_.Channels[record].CalibrationFactor = fit.Factor;
            st_.Channels[record].CalibrationOffset = fit.Offset;
        }
        put(19, 2, "  Der neue Eichfaktor:                  Der neue    Eichoffset: ", kWhite, c_);
        putNumber(19, 27, fit.Factor);
        putNumber(19, 66, fit.Offset);
    }

    // After a fit: true for "j" (calibrate again), false for Esc.
    bool askAgain() {
        toolkit::SoundSignal(tk_, 0);
        box(50, "Wenn Sie nocheinmal eichen wollen, tippen Sie", "die Taste [j], ansonsten die Taste [Esc] !");
        // Keys other than "j" and Esc are ignored, and the question stays.
        for (;;) {
            const std::string key = waitKey();
            if (key == "j") return true;
            if (key == kEsc) return false;
        }
    }

    void offerToSave() {
        st_.messageLine(0) = "Abbrechen:[Esc] oder Bestätigen [Enter]"_cp;
        tk_.Messages.MessageAttributes[0] = st_.uiColour(1);
        // Preset to "n", so Enter by itself saves nothing; it takes "j" and Enter.
        std::string answer = "n";
        std::string exitKey;
        toolkit::InputDialog(tk_, 1, "Eichdaten Speichern", answer, 30, "jn", kEsc + kEnter, exitKey,
                             st_.uiColour(1));
        if (exitKey == kEnter && answer == "j") SaveSettingsFile(st_);
    }
};

}  // namespace

// The clean-up stands behind run() so that each of its returns passes through it.
void CalibrateTwoPoint(MeasureState& st) {
    Calibration(st).run();
    toolkit::ClearDesktopRows(st.Tk, 2, 24);
    ClosePlanePorts(st);
}

}  // namespace measure
