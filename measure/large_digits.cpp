/*
 * Builds block digits, unit letters and a frame from constant tables of CP437 strings and puts
 * them on the text screen through print. The work is split in two: DrawLargeDisplayScreen paints
 * what stays still, and DrawLargeNumber repaints the places of one number afterwards. The two meet
 * only in their positions, so the point columns of the first must agree with the place arithmetic
 * of the second. The screen has to be drawn first because it clears everything; the number is
 * taken from CurrentReading and formatted by the current plane's options and decimals.
 */
#include "measure/large_digits.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

// Indexed by glyph code, so a digit lies one above its value: code 4 is the 3. Minus and eraser
// fill just the fourth row and, six columns wide with Shift -1, cover column - 1 to column + 4.
// The eraser must keep the row, width and shift of the minus, or parts of it would remain.
constexpr std::array<Glyph, 14> kBigGlyphs = {{
    {{"        "_cp, "        "_cp, "        "_cp, "        "_cp, "        "_cp, "        "_cp, "        "_cp}},
    {{"▄██████▄"_cp, "██    ██"_cp, "██    ██"_cp, "██    ██"_cp, "██    ██"_cp, "██    ██"_cp, "▀██████▀"_cp}},
    {{"  ▄██   "_cp, "▄████   "_cp, "▀  ██   "_cp, "   ██   "_cp, "   ██   "_cp, "   ██   "_cp, " ██████ "_cp}},
    {{"▄██████▄"_cp, "      ██"_cp, "      ██"_cp, "▄██████▀"_cp, "██      "_cp, "██      "_cp, "████████"_cp}},
    {{"▄██████▄"_cp, "      ██"_cp, "      ██"_cp, "  ██████"_cp, "      ██"_cp, "      ██"_cp, "▀██████▀"_cp}},
    {{"▄█      "_cp, "██      "_cp, "██      "_cp, "██  ██  "_cp, "████████"_cp, "    ██  "_cp, "    ██  "_cp}},
    {{"████████"_cp, "██      "_cp, "██      "_cp, "███████▄"_cp, "      ██"_cp, "      ██"_cp, "▀██████▀"_cp}},
    {{"▄██████▄"_cp, "██    ▀▀"_cp, "██      "_cp, "███████▄"_cp, "██    ██"_cp, "██    ██"_cp, "▀██████▀"_cp}},
    {{"████████"_cp, "      ██"_cp, "     ██ "_cp, "    ██  "_cp, "   ██   "_cp, "   ██   "_cp, "   ██   "_cp}},
    {{"▄██████▄"_cp, "██    ██"_cp, "██    ██"_cp, " ██████ "_cp, "██    ██"_cp, "██    ██"_cp, "▀██████▀"_cp}},
    {{"▄██████▄"_cp, "██    ██"_cp, "██    ██"_cp, "▀███████"_cp, "      ██"_cp, "▄▄▄   ██"_cp, "▀██████▀"_cp}},
    {{"", "", "", "██████"_cp, "", "", ""}, -1},
    {{"", "", "", "      ", "", "", ""}, -1},
    {{"████████"_cp, "██      "_cp, "██      "_cp, "███████ "_cp, "██      "_cp, "██      "_cp, "████████"_cp}},
}};

// The codes run as in the big set but stop before the E, so code 13 draws nothing here. Minus and
// eraser are two columns wide and unshifted, which lets them stand in columns 1 and 2 of a cell,
// before a first digit that starts at column 3.
constexpr std::array<Glyph, 13> kMediumGlyphs = {{
    {{"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
    {{"▄███▄"_cp, "█   █"_cp, "█   █"_cp, "█   █"_cp, "█   █"_cp, "█   █"_cp, "▀███▀"_cp}},
    {{" ▄█  "_cp, "█▀█  "_cp, "  █  "_cp, "  █  "_cp, "  █  "_cp, "  █  "_cp, " ███ "_cp}},
    {{"▄███▄"_cp, "    █"_cp, "    █"_cp, "▄███▀"_cp, "█    "_cp, "█    "_cp, "▀███▀"_cp}},
    {{"▄███▄"_cp, "    █"_cp, "    █"_cp, " ████"_cp, "    █"_cp, "    █"_cp, "▀███▀"_cp}},
    {{"█    "_cp, "█    "_cp, "█  █ "_cp, "█████"_cp, "   █ "_cp, "   █ "_cp, "   █ "_cp}},
    {{"█████"_cp, "█    "_cp, "█    "_cp, "████▄"_cp, "    █"_cp, "    █"_cp, "▀███▀"_cp}},
    {{"▄███▄"_cp, "█   ▀"_cp, "█    "_cp, "████▄"_cp, "█   █"_cp, "█   █"_cp, "▀███▀"_cp}},
    {{"█████"_cp, "    █"_cp, "   █ "_cp, "  █  "_cp, " █   "_cp, " █   "_cp, " █   "_cp}},
    {{"▄███▄"_cp, "█   █"_cp, "█   █"_cp, " ███ "_cp, "█   █"_cp, "█   █"_cp, "▀███▀"_cp}},
    {{"▄███▄"_cp, "█   █"_cp, "█   █"_cp, "▀████"_cp, "    █"_cp, "▄   █"_cp, "▀███▀"_cp}},
    {{"", "", "", "██"_cp, "", "", ""}},
    {{"", "", "", "  ", "", "", ""}},
}};

namespace {

// A piece of block letters: a literal at (top line + RowBelowTop,
// Column + the cell's column offset).
struct LetterPiece {
    int16_t RowBelowTop;
    int16_t Column;
    std::string_view Text;
};
using Pieces = std::span<const LetterPiece>;

constexpr LetterPiece kSmallM[] = {{4, 28, "████▄"_cp}, {5, 28, "█ █ █"_cp}, {6, 28, "█ █ █"_cp}};
// The blanks in rows 5 to 7 reach column 34, where the S of µS begins. The S therefore has to be
// drawn afterwards, or rows 5 and 6 would lose its left edge.
constexpr LetterPiece kSmallMu[] = {
    {4, 28, "█   █ "_cp}, {5, 28, "█   █  "_cp}, {6, 28, "█▄▄▄█  "_cp}, {7, 28, "█      "_cp}};
constexpr LetterPiece kLetterV[] = {{2, 34, "██   ██"_cp},
                                    {3, 34, " █   █ "_cp},
                                    {4, 34, "  █ █  "_cp},
                                    {5, 34, "  █ █  "_cp},
                                    {6, 34, "   █   "_cp}};
constexpr LetterPiece kLetterA[] = {{2, 34, " █████ "_cp},
                                    {3, 34, "█     █"_cp},
                                    {4, 34, "███████"_cp},
                                    {5, 34, "█     █"_cp},
                                    {6, 34, "█     █"_cp}};
constexpr LetterPiece kLetterS[] = {{2, 34, "▄█▀▀█▄"_cp},
                                    {3, 34, "█    ▀"_cp},
                                    {4, 34, "▀▀██▄▄"_cp},
                                    {5, 34, "▄    █"_cp},
                                    {6, 34, "▀█▄▄█▀"_cp}};
constexpr LetterPiece kLettersPh[] = {{2, 28, "     █    █"_cp}, {3, 28, "     █    █"_cp},
                                      {4, 28, "▄▄▄▄ ██████"_cp}, {5, 28, "█  █ █    █"_cp},
                                      {6, 28, "█▄▄█ █    █"_cp}, {7, 28, "█   "_cp}};
constexpr LetterPiece kLettersCelsius[] = {{1, 28, "▄▀▀▄        "_cp}, {2, 28, "▀▄▄▀  ▄█▀▀█▄"_cp},
                                           {3, 28, "      █    ▀"_cp}, {4, 28, "      █     "_cp},
                                           {5, 28, "      █    ▄"_cp}, {6, 28, "      ▀█▄▄█▀"_cp}};
constexpr LetterPiece kLetterK[] = {{2, 30, "▀█   ▄▀ "_cp},
                                    {3, 30, " █ ▄▀   "_cp},
                                    {4, 30, " ██     "_cp},
                                    {5, 30, " █ ▀▄   "_cp},
                                    {6, 30, "▄█   ▀▄ "_cp}};
constexpr LetterPiece kPercent[] = {{1, 30, " ▄▀▀▄   █  "_cp}, {2, 30, " ▀▄▄▀  █   "_cp},
                                    {3, 30, "      █    "_cp}, {4, 30, "     █     "_cp},
                                    {5, 30, "    █  ▄▀▀▄"_cp}, {6, 30, "   █   ▀▄▄▀"_cp}};
// Stands far to the right because a mass takes seven places: with a point in it, the last digit
// ends at column 36.
constexpr LetterPiece kSmallG[] = {{4, 38, "▄▄▄"_cp}, {5, 38, "█ █"_cp}, {6, 38, "█▄█"_cp}, {7, 38, "▄▄█"_cp}};
constexpr LetterPiece kLetterE[] = {{2, 30, "█▀▀▀▀"_cp},
                                    {3, 30, "█    "_cp},
                                    {4, 30, "██   "_cp},
                                    {5, 30, "█    "_cp},
                                    {6, 30, "█▄▄▄▄"_cp}};

// Units with block letters, each drawn as one or two sets of pieces.
struct UnitLetters {
    std::string_view Unit;  // as the planes keep it
    Pieces First;
    Pieces Second;
};
// Units are matched character for character, so the leading blank of " V" counts, and µS and °C
// are compared as CP437 bytes. A unit that is not in the table gets no letters.
constexpr UnitLetters kUnitLetters[] = {
    {"pH", kLettersPh, {}},       {" V", kLetterV, {}},         {"mV", kSmallM, kLetterV},
    {" A", kLetterA, {}},         {"mA", kSmallM, kLetterA},    {"mS", kSmallM, kLetterS},
    {"µS"_cp, kSmallMu, kLetterS}, {"°C"_cp, kLettersCelsius, {}}, {" K", kLetterK, {}},
    {" %", kPercent, {}},         {" g", kSmallG, {}},
};

// The x units of the top box (a row and column of the screen each).
struct ScreenPiece {
    int16_t Row;
    int16_t Column;
    std::string_view Text;
};
constexpr ScreenPiece kSeconds[] = {{4, 66, "▄█████"_cp},
                                    {5, 66, "██    "_cp},
                                    {6, 66, "▀████▄"_cp},
                                    {7, 66, "    ██"_cp},
                                    {8, 66, "█████▀"_cp}};
constexpr ScreenPiece kMillilitres[] = {
    {2, 61, "             ██"_cp},     {3, 61, "             ██"_cp},     {4, 61, "             ██"_cp},
    {5, 61, "█████████▄   ██"_cp},     {6, 61, "██  ██  ██   ██"_cp},     {7, 61, "██  ██  ██   ██"_cp},
    {8, 61, "██  ██  ██   ▀████"_cp},
};

constexpr int16_t kGreyOnBlack = 7;
// Three quantities change the picture: 5 adds the letter E, 7 widens the number to seven places,
// and 9 gets neither letters nor point.
constexpr int16_t kQuantityExtinction = 5;
constexpr int16_t kQuantityMass = 7;
constexpr int16_t kQuantityLightIntensity = 9;

void print(MeasureState& st, int column, int row, std::string_view text, int attribute) {
    toolkit::machine::FastPrint(st.Tk.Low, int16_t(column), int16_t(row), std::string(text), int16_t(attribute));
}

// A row that is an empty string is skipped and leaves the screen as it was. Blanks inside a row
// are printed, which is how a new digit wipes out the old one.
void drawGlyph(MeasureState& st, const Glyph& glyph, int16_t row, int16_t column) {
    for (std::size_t k = 0; k < glyph.Rows.size(); ++k)
        if (!glyph.Rows[k].empty()) print(st, column + glyph.Shift, row + int(k), glyph.Rows[k], kGreyOnBlack);
}

void drawPieces(MeasureState& st, Pieces pieces, int top, int offset, int attribute) {
    for (const LetterPiece& p : pieces) print(st, p.Column + offset, top + p.RowBelowTop, p.Text, attribute);
}

// The decimals a plane's numbers are formatted with.
int16_t decimalsOf(const toolkit::PlaneDataSet& data) { return std::clamp<int16_t>(data.YDecimals, 0, 7); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void DrawBigGlyph(MeasureState& st, int16_t code, int16_t row, int16_t column) {
    if (code >= 0 && std::size_t(code) < kBigGlyphs.size()) drawGlyph(st, kBigGlyphs[std::size_t(code)], row, column);
}

void DrawMediumGlyph(MeasureState& st, int16_t code, int16_t row, int16_t column) {
    if (code >= 0 && std::size_t(code) < kMediumGlyphs.size())
        drawGlyph(st, kMediumGlyphs[std::size_t(code)], row, column);
}

// The order matters: colour and clearing come first, then the frame, whose rows 2 to 8 are written
// as blanks between borders. The x unit lies in those rows and would be lost if it were drawn
// earlier.
void DrawLargeDisplayScreen(MeasureState& st, int16_t mode) {
    platform::Console& con = st.Rt.console;
    const int16_t colour = toolkit::MenuSlotColour(st.Tk);
    con.color(colour, 0);
    con.cls();
    const int attribute = con.attribute();

    const std::string rule(78, char("═"_cp[0]));
    print(st, 1, 1, std::string("╔"_cp) + rule + std::string("╗"_cp), attribute);
    for (int row = 2; row <= 8; ++row)
        print(st, 1, row, std::string("║"_cp) + std::string(78, ' ') + std::string("║"_cp), attribute);
    print(st, 1, 9, std::string("╚"_cp) + rule + std::string("╝"_cp), attribute);
    const std::string line(80, char("═"_cp[0]));
    print(st, 1, 17, line, attribute);
    print(st, 1, 25, line, colour);

    const int planes = std::min<int>(st.limits().PlaneCount, 4);
    for (int p = 1; p <= planes; ++p) {
        const toolkit::PlaneOptions& options = st.options(p);
        if (options.QuantityIndex == kQuantityLightIntensity) continue;
        // This is the frame line above the cell, one row over its origin, and the pieces count
        // their rows from it: RowBelowTop 4 gives row 13 or 21.
        const int top = p <= 2 ? 9 : 17;
        const int offset = p % 2 == 1 ? 0 : 40;
        for (const UnitLetters& u : kUnitLetters) {
            if (u.Unit != options.UnitText) continue;
            drawPieces(st, u.First, top, offset, attribute);
            drawPieces(st, u.Second, top, offset, attribute);
        }
        if (options.QuantityIndex == kQuantityExtinction) drawPieces(st, kLetterE, top, offset, attribute);

        int point = 0;
        if (options.QuantityIndex == kQuantityMass) {
            // Fixed at the place that three decimals call for: in 123.456 the 3 fills columns 13
            // to 17, the point 18 and 19, and the 4 starts at 20.
            point = 8 + 10;
        } else {
            // One decimal fewer moves the point one place, six columns, to the right. In 12.34 the
            // 1 and 2 fill columns 3 to 7 and 9 to 13, the point takes 14 and 15, and the 3 starts
            // at 16.
            switch (decimalsOf(st.data(p))) {
                case 3: point = 8; break;
                case 2: point = 14; break;
                case 1: point = 20; break;
                default: break;
            }
        }
        if (point > 0) print(st, offset + point, top + 7, "▄▄"_cp, kGreyOnBlack);
    }

    if (mode != 1) {
        const int16_t xMode = st.Planes.Presets.XMode;
        std::span<const ScreenPiece> unit;
        if (xMode == 1) unit = kSeconds;
        if (xMode == 2 || xMode == 3) unit = kMillilitres;
        for (const ScreenPiece& piece : unit) print(st, piece.Column, piece.Row, piece.Text, attribute);
    }
}

// Right-aligns the formatted reading in a fixed number of places and draws it place by place. The
// caller must first have made the wanted plane current and put its value into CurrentReading. The
// point is not drawn here; it already stands on the screen from DrawLargeDisplayScreen.
void DrawLargeNumber(MeasureState& st, int16_t row, int16_t column, int16_t /*spare*/) {
    const bool mass = st.options().QuantityIndex == kQuantityMass;
    const std::size_t width = mass ? 7 : 5;
    // Moves a mass two columns left to make room for its extra places. Its first place then covers
    // columns 1 to 5 and with them the sign place.
    const int shift = mass ? -2 : 0;
    const float value = st.Measurement.CurrentReading;

    toolkit::NumberFormatSlots& number = st.Tk.Numbers;
    number.FormatDecimals = decimalsOf(st.data());
    number.FormatValue = value;
    toolkit::FormatNumber(st.Tk);
    std::string formatted = number.FormattedNumber;
    if (formatted.size() < width) formatted.insert(0, width - formatted.size(), ' ');
    // Holds what does not fit on the left. A lone minus there is no overflow: -12.34 splits into
    // "-" and "12.34", and the sign is drawn from the value instead.
    const std::string lead = formatted.substr(0, formatted.size() - width);
    const std::string shown = formatted.substr(formatted.size() - width);

    // A number wider than the cell, or a mass whose first place would lie
    // under its minus, shows a minus in every place instead of digits.
    const bool negative = value < 0.0f;
    // Digits in the lead would be lost unseen: 1234.56 splits into "12" and "34.56", which would
    // read as a wrong value. A mass of -123.456 leaves just "-" in the lead, but its 1 would share
    // columns with the minus.
    const bool overflow = std::any_of(lead.begin(), lead.end(), isDigit) || (mass && negative && isDigit(shown[0]));

    // The sign place is erased before the digits and its minus drawn after
    // them: a mass's first place covers it.
    const auto signColumn = int16_t(column + 1);
    if (!negative) DrawMediumGlyph(st, kGlyphMinusEraser, row, signColumn);
    int afterPoint = 0;
    for (std::size_t k = 1; k <= width; ++k) {
        const char ch = shown[k - 1];
        if (ch == '.') {
            // The point takes less than a full place, so what follows moves up: the 3 of 12.34 is
            // the fourth character and starts at 24 - 3 - 5 = 16 instead of 21.
            afterPoint = -5;
            continue;
        }
        const auto at = int16_t(6 * int(k) - 3 + column + shift + afterPoint);
        if (overflow) {
            // The minus fills one row and two columns, so the old digit has to be blanked first.
            DrawMediumGlyph(st, kGlyphBlank, row, at);
            DrawMediumGlyph(st, kGlyphMinus, row, at);
        } else {
            // A minus sign or blank in the text clears its place; the sign has a place of its own.
            DrawMediumGlyph(st, isDigit(ch) ? int16_t(ch - '0' + 1) : kGlyphBlank, row, at);
        }
    }
    if (negative) DrawMediumGlyph(st, kGlyphMinus, row, signColumn);
}

}  // namespace measure
