// The load and save dialogs of the user's files in the current directory:
// a plane's data file, the option set of all planes, and pictures of a
// graph page. The mode is the item number of the "Datei" menu:
//   1 load a data file into the current plane    2 save the current plane's data
//   3 choose a data file to delete               5 load a picture into the current graph page
//   6 save the current graph page as a picture   7 choose a picture to delete
//  13 load an option set                        14 save the option set
//
// The formats of the data and option files are those of
// toolkit/data_file_format.hpp and toolkit/option_file_format.hpp. A file
// is read into a copy of the records and replaces the planes' data only
// when it was read whole; a file that ends early raises the run time's
// error 62 and leaves the planes as they were. Drive and file errors end
// the command with the run time's error (platform::RuntimeError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// Lists the files of the mode's kind in a selection list and loads the
// chosen one (modes 1, 5, 13), or hands back its base name, 8 characters
// filled with blanks (modes 3, 7; empty when nothing was chosen). The
// chosen base name becomes the current plane's DataFileName in every mode.
void ChooseAndLoadFile(ToolkitState& tk, int16_t& mode, std::string& name);

// Shows the files of the mode's kind already stored, asks for a name and
// writes the file (modes 2, 6, 14).
void SaveFile(ToolkitState& tk, int16_t& mode);

// names[first..last] ascending by plain text comparison, each pair
// compared and exchanged (the file lists of the load dialog and of the
// directory listing).
void SortNames(std::vector<std::string>& names, std::size_t first, std::size_t last);

}  // namespace toolkit
