// The menu tables of the four-plane program: five menus ("Messen",
// "Datei", "Tabelle", "Graphik", "F1=Hilfe") with their items, hot
// letters and help lines.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_state.hpp"

namespace measure {

inline constexpr int kMenuCount = 5;
// Scan codes of Alt plus each title's hot letter: M, D, T, G, F.
inline constexpr int16_t kMenuAltScanCode[kMenuCount] = {50, 32, 20, 34, 33};

// Clears the tables and fills them.
void FillMenuTables(toolkit::MenuTables& tables);

}  // namespace measure
