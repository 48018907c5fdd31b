// Measurement set-up from the channel catalogue: the quantity, range and
// unit tables that give the catalogue's numbers their meaning, the choice
// of quantity and channel record for the current plane, the presets
// overview box and the plane choice.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "measure/measure_state.hpp"

namespace measure {

struct QuantityEntry {
    std::string Name;       // 12 characters
    std::string Symbol;     // 2
    std::string Extension;  // 3
};

// The three constant tables (CP437 texts). Quantities 1..14; ranges
// 0..23 (24 and 25 empty); units by quantity 1..14 and column 1..5
// (column 0 and unlisted cells empty).
struct CatalogueTables {
    std::array<QuantityEntry, 15> QuantityTable{};
    std::array<std::string, 26> RangeTable{};
    std::array<std::array<std::string, 6>, 15> UnitTable{};
};
CatalogueTables BuildCatalogueTables();

// A record is in use when its quantity is 1..14 and its baud, range and
// unit indexes lie inside their tables.
bool RecordInUse(const ChannelRecord& record);

// The range maximum a range text stands for: the value of the text from
// its fourth character on.
float RangeMaximumOf(const std::string& rangeText);

// mode in: 1 silent (the first quantity of the catalogue and its first
// record), 2 interactive. mode out: 0 applied, 9 left with "Zurück" or Esc
// (also when the catalogue has no record in use: the plane keeps what it
// had). Works on the current plane.
void ChooseQuantityAndRange(MeasureState& st, int16_t& mode);

// The overview box of all planes' presets (columns 35..79, rows 2..24);
// it stays on the screen.
void ShowPresetsOverview(MeasureState& st);

// Lets the user choose the current plane.
void SelectPlane(MeasureState& st);

}  // namespace measure
