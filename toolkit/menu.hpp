// The main menu: a bar of menu titles on row 1, a pull-down list under
// the open title, its explanation line on row 25, hot letters, Alt keys,
// arrow keys and the mouse. The main loop reads a key, asks
// CheckMenuBarActivation whether it opens a menu, and runs the pull-down
// with RunPullDownMenu until the user chooses an item.
//
// Title m of the bar starts at column T(m) + 1, with T(0) = 3 and
// T(m + 1) = T(m) + length(title m) + 2 + (low byte of the code of title
// m + 1); its highlight and mouse zone run from T(m) to T(m) + length + 1.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// The Alt table: a letter's position in it is the scan code of Alt plus
// that letter (the digits give 120..129 after adding 119).
inline constexpr const char* kMenuAltTable = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// Lays out and prints the bar in MenuAttributes(0) and builds
// MenuAltScanCodes (character m + 1: the scan code of Alt plus the hot
// letter of title m, 0 when it has none); then the plane indicator when
// the program shows it on the bar.
void DrawMenuBar(ToolkitState& tk, const MenuTables& tables);

// Decides from the key just read (without waiting: empty, one character
// or char(0) + scan code) whether a menu is to be opened: Alt plus a
// title's hot letter, a left press on the bar, or a tap of Alt followed
// by bar navigation. Returns the menu (0-based) or -1. The key may be
// emptied or replaced by char(27).
int16_t CheckMenuBarActivation(ToolkitState& tk, std::string& key, const MenuTables& tables);

// Opens the pull-down of menu and runs until an item is chosen; menu and
// item then hold the choice. Reopening the menu of the previous call keeps
// the item passed in (unless 0); any other menu starts at item 1. key is
// scratch.
void RunPullDownMenu(ToolkitState& tk, const MenuTables& tables, int16_t& menu, int16_t& item, std::string& key);

// The current plane's quantity symbol at row 1, column 79, and with more
// than one plane its name at row 1, column 1.
void ShowPlaneIndicator(ToolkitState& tk);

// The F1 page of the menu system; waits for a key.
void ShowMainMenuHelp(ToolkitState& tk);

}  // namespace toolkit
