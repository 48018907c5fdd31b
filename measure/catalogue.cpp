/*
 * Turns the channel records of the catalogue into the settings of a plane. A record holds indices
 * into fixed text tables for quantity, range and unit, so RecordInUse has to pass it before a
 * table is indexed. ChooseQuantityAndRange offers the quantities, then the records of the chosen
 * one, and copies the record into the current plane's options and texts. ShowPresetsOverview
 * prints those values for each plane, and SelectPlane changes which plane is current and so which
 * one the next choice writes to.
 */
#include "measure/catalogue.hpp"

#include <algorithm>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

// Code page 437 has one byte per character, so the cutting and padding by byte count below also
// holds for texts with umlauts, "±" or "°".
std::string cp(const char* utf8) { return platform::utf8ToCp437(utf8); }

// The text padded with blanks (or cut) to exactly width characters.
std::string fitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// Takes the column before the row, and skips empty texts.
void print(MeasureState& st, int col, int row, const std::string& text, int attribute) {
    if (!text.empty()) toolkit::machine::FastPrint(st.Tk.Low, int16_t(col), int16_t(row), text, int16_t(attribute));
}

}  // namespace

// The position of an entry is its meaning: the records store these indices, so reordering or
// inserting rows would change what existing records stand for.
CatalogueTables BuildCatalogueTables() {
    CatalogueTables t;
    const char* quantities[15][3] = {
        {"", "", ""},
        {"Spannung    ", " U", "spa"},
        {"Strom       ", " I", "str"},
        {"Temperatur  ", " T", "tem"},
        {"Leitwert    ", "LF", "lfk"},
        {"Extinktion  ", " E", "etk"},
        {"Transmission", "Tr", "tra"},
        {"Masse       ", " m", "mas"},
        {"pH-Wert     ", "pH", "pha"},
        {"Lichtstärke ", "Li", "lst"},
        {"GC-Intensit.", "GC", "GCG"},
        {"Konzentrat. ", " c", "kzt"},
        {"Konzen.(log)", " c", "kzt"},
        {"Reserve 2   ", " ?", "res"},
        {"   Zeit     ", " s", "res"},
    };
    for (std::size_t q = 0; q < 15; ++q)
        t.QuantityTable[q] = {cp(quantities[q][0]), cp(quantities[q][1]), cp(quantities[q][2])};

    // The first three characters hold the lower limit or the sign, the number follows from the
    // fourth. RangeMaximumOf and the choice of the minimum rely on this layout.
    const char* ranges[24] = {"    -   ", "0 -    1", "0 -    2", "0 -    5", "0 -   10", "0 -   14",
                              "0 -   20", "0 -   50", "0 -  100", "0 -  200", "0 -  500", " ±     1",
                              " ±     2", " ±     5", " ±    10", " ±    14", " ±    20", " ±    50",
                              " ±   100", " ±   200", " ±   500", " ±  1000", " ±  2000", " ±  5000"};
    for (std::size_t i = 0; i < 24; ++i) t.RangeTable[i] = cp(ranges[i]);

    const char* units[15][6] = {
        {},
        {"", " V", "mV"},
        {"", " A", "mA", "µA"},
        {"", "°C", " K"},
        {"", "mS", "µS"},
        {"", " -"},
        {"", " %"},
        {"", " g"},
        {"", "pH"},
        {"", "kx"},
        {"", " -"},
        {"", "mol/l", "mmol/l", "g/l", "mg/l", " %"},
        {"", "lg(c)"},
        {"", " s"},
        {"", " s"},
    };
    // Columns a row doesn't fill are null pointers and become empty texts here instead of going
    // through the conversion.
    for (std::size_t q = 0; q < 15; ++q)
        for (std::size_t c = 0; c < 6; ++c) t.UnitTable[q][c] = units[q][c] ? cp(units[q][c]) : std::string();
    return t;
}

// The bounds are those of the tables: quantities 1 to 14, with 0 for none, ranges 0 to 23 and unit
// columns 0 to 5. A table that grows needs its bound changed here as well.
bool RecordInUse(const ChannelRecord& record) {
    return record.QuantityIndex >= 1 && record.QuantityIndex <= 14 && record.BaudIndex >= 0 && record.BaudIndex <= 6 &&
           record.RangeIndex >= 0 && record.RangeIndex <= 23 && record.UnitColumn >= 0 && record.UnitColumn <= 5;
}

// "0 -  200" and " ±   200" both leave "  200" after the first three characters and give 200. A
// text of fewer than four characters gives 0.
float RangeMaximumOf(const std::string& rangeText) {
    return rangeText.size() < 4 ? 0.0f : float(platform::val(rangeText.substr(3)));
}

// On entry, mode 1 means silent: the first quantity and its first record are taken without a list.
// On return, mode is 0 when a choice was applied and 9 when the user went back or the catalogue
// has no usable record.
void ChooseQuantityAndRange(MeasureState& st, int16_t& mode) {
    const CatalogueTables tables = BuildCatalogueTables();
    toolkit::ToolkitState& tk = st.Tk;
    toolkit::PlaneOptions& options = st.options();
    toolkit::PlaneDataSet& data = st.data();
    const bool silent = mode == 1;
    // Repaints the desktop and sets the result; it does not end the function, so a return follows
    // each call.
    auto leave = [&](int16_t result) {
        toolkit::ClearDesktopRows(tk, 2, 25);
        mode = result;
    };

    // The quantities of the catalogue, each once, in the order of their first record.
    std::vector<std::string> quantityLines{std::string()};
    // Runs parallel to quantityLines. Both start with a dummy, because the lists count their lines
    // from 1.
    std::vector<int> firstRecord{0};
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        const ChannelRecord& record = st.Channels[r];
        if (!RecordInUse(record)) continue;
        const std::string& name = tables.QuantityTable[std::size_t(record.QuantityIndex)].Name;
        if (std::find(quantityLines.begin() + 1, quantityLines.end(), name) != quantityLines.end()) continue;
        quantityLines.push_back(name);
        firstRecord.push_back(r);
    }
    // The last line is the way back and has no entry in firstRecord. With no usable record it is
    // the only line and is renamed, and choosing it still goes back.
    quantityLines.push_back(std::string("-  Zurück  -"_cp));
    if (quantityLines.size() == 2) quantityLines[1] = "keine da   ";
    const int16_t quantityCount = int16_t(quantityLines.size() - 1);

    int16_t line = 1;
    if (!silent) {
        const int16_t q = options.QuantityIndex;
        if (q >= 1 && q <= 14) {
            const auto it = std::find(quantityLines.begin() + 1, quantityLines.end(),
                                      tables.QuantityTable[std::size_t(q)].Name);
            if (it != quantityLines.end()) line = int16_t(it - quantityLines.begin());
        }
        const int16_t shown = std::min<int16_t>(12, quantityCount);
        int16_t header = 0;
        toolkit::SelectFromList(tk, 7, 10, 24, shown, shown, quantityCount, 1, 12, std::string(" Wahl der Meßgröße "_cp),
                                line, st.uiColour(1), quantityLines, header, 1, 0);
    }
    if (line >= quantityCount) {
        leave(9);
        return;
    }

    data.PlaneTexts[3] = fitted(quantityLines[std::size_t(line)], 12);
    // The last quantity of the table needs no channel: the function ends here, and range,
    // converter and calibration of the plane stay as they are.
    if (quantityLines[std::size_t(line)] == tables.QuantityTable[14].Name) {
        options.QuantityIndex = 14;
        options.QuantitySymbol = tables.QuantityTable[14].Symbol;
        options.FileExtension = tables.QuantityTable[14].Extension;
        leave(0);
        return;
    }
    const int16_t quantity = st.Channels[firstRecord[std::size_t(line)]].QuantityIndex;
    options.QuantityIndex = quantity;
    options.QuantitySymbol = tables.QuantityTable[std::size_t(quantity)].Symbol;
    options.FileExtension = tables.QuantityTable[std::size_t(quantity)].Extension;

    // The records of that quantity.
    std::vector<std::string> channelLines{std::string()};
    // Maps a line of the second list to its record number; the line for going back gets no entry.
    std::vector<int> recordOf{0};
    for (int r = 1; r <= ChannelTable::kRecords; ++r) {
        const ChannelRecord& record = st.Channels[r];
        if (!RecordInUse(record) || record.QuantityIndex != quantity) continue;
        channelLines.push_back(record.ChannelName + std::string(" │ "_cp) +
                               tables.RangeTable[std::size_t(record.RangeIndex)] + " " +
                               tables.UnitTable[std::size_t(quantity)][std::size_t(record.UnitColumn)]);
        recordOf.push_back(r);
    }
    const int16_t records = int16_t(recordOf.size() - 1);
    channelLines.push_back(std::string("    -  Zurück  -    "_cp));
    const int16_t channelCount = int16_t(channelLines.size() - 1);

    int16_t chosen = 1;
    // A single record is taken without asking. There is at least one, since the quantity itself
    // came from a record.
    if (records >= 2 && !silent) {
        chosen = options.ChannelRecordIndex;
        if (chosen < 1 || chosen > channelCount) chosen = 1;
        // Up to 15 lines, but the list with its frame and hints (five rows
        // below the title and the lines) ends above the help line; it
        // scrolls for the rest.
        constexpr int16_t kTitleRow = 7;
        constexpr int16_t kLastRow = 24;
        // 24 - 5 - 7 = 12 is the tighter bound: 20 records and the way back make 21 lines, of
        // which 12 show at once.
        const int16_t shown = std::min<int16_t>({15, int16_t(kLastRow - 5 - kTitleRow), channelCount});
        int16_t header = 0;
        toolkit::SelectFromList(tk, kTitleRow, 45, 30, shown, shown, channelCount, 0, 22, " Wahl des Kanals/Bereiches ",
                                chosen, st.uiColour(1), channelLines, header, 1, 0);
        if (chosen >= channelCount) {
            leave(9);
            return;
        }
    }

    const int r = recordOf[std::size_t(chosen)];
    const ChannelRecord& record = st.Channels[r];
    const std::string& range = tables.RangeTable[std::size_t(record.RangeIndex)];
    const std::string& unit = tables.UnitTable[std::size_t(quantity)][std::size_t(record.UnitColumn)];
    st.CurrentChannelRecord = int16_t(r);
    // Calibration looks here for the record that is to receive a new factor and offset.
    st.PlaneChannelRecord[std::size_t(st.plane())] = int16_t(r);
    options.RangeMaximum = RangeMaximumOf(range);
    // "0 -   10" becomes 0 to 10, " ±    10" becomes -10 to 10. Subtracting from zero also avoids
    // a negative zero when the maximum is 0.
    options.RangeMinimum = range.compare(0, 1, "0") == 0 ? 0.0f : 0.0f - options.RangeMaximum;
    options.UnitText = unit;
    data.PlaneTexts[4] = fitted(unit, 12);
    data.PlaneTexts[10] = fitted(range.substr(3), 12);
    options.ConverterName = record.ConverterName;
    options.ChannelName = record.ChannelName;
    options.Channel = record.Channel;
    options.DeviceType = record.DeviceType;
    options.Port = record.Port;
    options.CalibrationFactor = record.CalibrationFactor;
    options.CalibrationOffset = record.CalibrationOffset;
    // The record holds only an index; the rate itself is the number in the text at that place.
    options.BaudRate = platform::cint(platform::val(st.BaudRateTexts[std::size_t(record.BaudIndex)]));

    // Later lines override earlier ones, so the test for 1000 has to follow the one for 100. A
    // maximum of 5 gives 3 decimals, 100 gives 2, 200 gives 1 and 2000 none; quantity 7 has 3 in
    // every range.
    int16_t decimals = 2;
    if (options.RangeMaximum < 10) decimals = 3;
    if (options.RangeMaximum > 100) decimals = 1;
    if (options.RangeMaximum > 1000) decimals = 0;
    if (quantity == 7) decimals = 3;
    data.YDecimals = decimals;

    // Stores the line, so that the list opens on it the next time.
    options.ChannelRecordIndex = chosen;
    leave(0);
}

void ShowPresetsOverview(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    const int16_t c = st.uiColour(st.menuSlot());
    const int values = c * 16;
    toolkit::DrawFrame(tk, 35, 2, 45, 23, c, 0);
    print(st, 41, 3, "   Voreinstellungen  ", c);
    const std::string separator = std::string("╠═══════════════════════════════════════════╣"_cp);
    for (int p = 1; p <= st.limits().PlaneCount; ++p) {
        const toolkit::PlaneOptions& o = st.options(p);
        const toolkit::PlaneDataSet& d = st.data(p);
        // Each plane takes five rows, a separator and four lines. Plane 1 starts at row 4, plane 4
        // at row 19 and ends at row 23, just above the frame's bottom edge at row 24.
        const int b = 5 * p - 6;
        print(st, 35, b + 5, separator, c);
        // Drops the blank that the number text has in place of a sign.
        print(st, 47, b + 6, platform::numberText(int16_t(p)).substr(1), values);
        print(st, 58, b + 6, " " + d.PlaneTexts[3], values);
        print(st, 46, b + 7, " " + d.PlaneTexts[10], values);
        print(st, 58, b + 7, " " + o.UnitText, values);
        print(st, 46, b + 8, " " + o.ConverterName, values);
        std::string port;
        // Ports below 4 show as COM with their number, 4 to 6 as the bare number, higher ones as
        // special.
        if (o.Port > 6)
            port = "SPEZI ";
        else if (o.Port < 4)
            port = "COM" + platform::numberText(o.Port) + "  ";
        else
            port = platform::numberText(o.Port) + "  ";
        print(st, 46, b + 9, " " + port, values);
        print(st, 62, b + 9, " " + platform::numberText(o.Channel) + std::string(" │ "_cp) + o.ChannelName, values);
        // Colours the whole value area, including cells no text reached. The labels come
        // afterwards because two of them lie inside this rectangle and would lose their colour.
        toolkit::machine::SetRectAttribute(tk.Low, int16_t(b + 6), 46, int16_t(b + 9), 77, int16_t(values));
        print(st, 37, b + 6, "M-Ebene:", c);
        print(st, 50, b + 6, std::string("Größe  :"_cp), c);
        print(st, 37, b + 7, "Bereich:", c);
        print(st, 37, b + 8, "Wandler:", c);
        print(st, 37, b + 9, "W-Port :", c);
        print(st, 53, b + 9, " W-Kanal:", c);
    }
}

void SelectPlane(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    const int16_t planes = st.limits().PlaneCount;
    // Entry 0 is a dummy, so that line and plane number agree.
    std::vector<std::string> items{std::string()};
    for (int p = 1; p <= planes; ++p)
        items.push_back(std::string(" Meßebene"_cp) + platform::numberText(int16_t(p)) + " ");
    int16_t chosen = st.plane();
    int16_t header = 0;
    toolkit::SelectFromList(tk, 5, 5, 26, planes, planes, planes, 1, 12, " Messebenenwahl ", chosen,
                            st.uiColour(st.menuSlot()), items, header, 1, 0);
    // The current plane serves as an index into the planes' data, so it is held within 1 and the
    // number of planes whatever the list returns.
    st.limits().CurrentPlane = std::clamp<int16_t>(chosen, 1, planes);
    toolkit::ClearDesktopRows(tk, 2, 24);
}

}  // namespace measure
