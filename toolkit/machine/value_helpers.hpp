// Value and memory routines: character codes and lengths of texts,
// texts of bits, PRINT USING style number formatting and raw words of
// the address space. Texts are CP437 bytes.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

// Code (0..255) of the first character; -1 for an empty text.
int FirstCharCode(const std::string& text);

// Number of characters of the text.
int StringLength(const std::string& text);

// Value of a text of 0 and 1 digits, the last character being bit 0.
// Any character other than '1' counts as 0. An empty text, or one longer
// than 16 characters, gives 0.
int16_t BinaryTextToInt(const std::string& bits);

// Sixteen 0 and 1 digits, the most significant bit first. The text lives
// in lib.SharedText until the next call that uses that buffer.
const std::string& IntToBinaryText(LowLevelLibrary& lib, int16_t value);

// The word at segment:offset.
int16_t PeekWord(LowLevelLibrary& lib, uint16_t segment, uint16_t offset);

// Stores a word at segment:offset (through the machine: ROM stays ROM).
void PokeWord(LowLevelLibrary& lib, uint16_t segment, uint16_t offset, int16_t value);

// Formats a number text in the platform's number form (" 1.5", "-.25",
// " 1.234568E+07") after a mask of '#', ',' and '.' with an optional
// leading '+' and an optional "$$", "**" or "**$". The result is always
// exactly as long as the mask; a number that does not fit starts with
// '%', a mask with a character it does not know gives blanks. The text
// lives in lib.SharedText until the next call that uses that buffer.
const std::string& FormatUsingMask(LowLevelLibrary& lib, const std::string& number,
                                   const std::string& mask);

}  // namespace toolkit::machine
