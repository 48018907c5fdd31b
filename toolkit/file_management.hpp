// The file management dialogs of the "Datei" menu besides loading and
// saving: the directory listing, the access path (drive and
// subdirectory chosen in a list), the data drive, deleting a data file
// or a picture, and the exit question with its restart choice; and the
// name sort of the path dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// "Inhaltsverzeichnis": the names of the current directory, sorted, in
// pages of 15 rows of four names.
void ShowDirectoryListing(ToolkitState& tk);

// "ZugriffsPfad": one list after the other of "..", the subdirectories
// and the other drives, until the user leaves with "Zurück" or Esc; the
// drive and directory stay as last chosen.
void ChangeAccessPath(ToolkitState& tk);

// "Laufwerk": asks for the letter of the data drive (A up to the RAM
// disk) and selects it.
void ChangeDrive(ToolkitState& tk);

// mode 3: a data file of the current plane's quantity; 7: a picture of
// the adapter (on EGA its four files). Asks before deleting.
void DeleteFile(ToolkitState& tk, int16_t& mode);

// The exit question. answer: "j" end (on EGA the page-store files on the
// RAM disk are deleted and the screen cleared), "s" restart, anything
// else go on. The caller acts on the answer.
void ConfirmProgramExit(ToolkitState& tk, std::string& answer);

// Shell sort of names[first..last], ascending by plain text comparison.
void ShellSortFileNames(std::vector<std::string>& names, int16_t first, int16_t last);

}  // namespace toolkit
