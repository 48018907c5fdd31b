// Folders of the user's own: where data and print files live by default.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME/zavolek (or ~/.local/share/zavolek), outside every drive
// a program sees unless the user maps it.
std::string userDataHome();
// The data folder (drive C:) when none is given: userDataHome()/data.
std::string defaultDataFolder();
// The folder the printers' bytes go to when no file is given: userDataHome()/print.
std::string defaultPrintFolder();

}  // namespace platform
