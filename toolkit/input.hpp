// Key input with the mouse buttons for Enter and Esc, the edit field of
// every form, the input dialog, the j/n/Esc question, the edit fields'
// help page, and the value routines the dialogs share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// One poll: the key read without waiting, or char(13) for a left click,
// char(27) for right-then-left; empty when nothing happened.
void ReadKeyOrClick(ToolkitState& tk, std::string& key);
// Waits for a key; a two-character key gives extended 1 and its scan code.
void WaitForKey(ToolkitState& tk, std::string& key, int16_t& extended);
// One key read without waiting: key := its last character; extended := 1
// for a two-character key (left as it was otherwise).
void ReadKeyCode(ToolkitState& tk, std::string& key, int16_t& extended);
void WaitAnyKey(ToolkitState& tk);
void EditField(ToolkitState& tk, std::string& text, int16_t col, int16_t row, int16_t length,
               const std::string& allowed, const std::string& exitKeys, std::string& exitKey);
void InputDialog(ToolkitState& tk, int16_t lineCount, const std::string& prompt, std::string& text, int16_t length,
                 const std::string& allowed, const std::string& exitKeys, std::string& exitKey, int16_t promptColour);
// Result in key: "j", "n" or char(27); a key passed in is taken at once.
void AskYesNoEscape(ToolkitState& tk, int16_t col, int16_t row, std::string& key);
void ShowInputKeysHelp(ToolkitState& tk);
// FormatDecimals and FormatValue to FormattedNumber (8 characters).
void FormatNumber(ToolkitState& tk);
std::string PadRight(const std::string& text, int16_t width);
// The text without its leading and trailing blanks.
std::string StripBlanks(std::string_view text);
// Seconds since the tick count start (midnight wrap corrected).
void ElapsedSeconds(ToolkitState& tk, int32_t& start, float& seconds);

// Kept in the library, called by no program.
// a..z and ä, ö, ü to capitals; A..Z and Ä, Ö, Ü to small letters.
std::string UpperCaseGerman(const std::string& text);
std::string LowerCaseGerman(const std::string& text);
// value := (value div 256) x 256 + |low| (kept to 16 bits); also the result.
int16_t SetLowByte(int16_t& value, int16_t low);
// One look at the left button: result 1 with the clicked cell in row and
// col, 2 for right-then-left within 0.2 s (Esc), 0 for nothing.
void ReadMouseClick(ToolkitState& tk, int16_t& result, int16_t& row, int16_t& col);

}  // namespace toolkit
