// The load and save dialogs of the user's files in the current directory:
// a plane's data file, the option set of all planes, and pictures of a
// graph page. The mode is the item number of the "Datei" menu:
//   1 load a data file into the current plane    2 save the current plane's data
//   3 choose a data file to delete               5 load a picture into the current graph page
//   6 save the current graph page as a picture   7 choose a picture to delete
//  13 load an option set                        14 save the option set
//
// Data file ("name." + the plane's FileExtension): the 16 plane texts,
// then x and y of each pair; every item ends with CR alone.
// Option file ("name.op" + the digit of PlaneCount): for each plane its
// DataFileName (CR LF), its 16 texts (CR alone) and its 15 options (CR
// LF each); then the series presets (CR LF each). Numbers are in the
// print form (sign position, digits, one trailing blank); a plane text
// that is empty or blank is written as "-".
//
// A file is read into a copy of the records and replaces the planes'
// data only when it was read whole; a file that ends early raises the
// run time's error 62 and leaves the planes as they were. Drive and file
// errors end the command with the run time's error (platform::RuntimeError).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace toolkit
