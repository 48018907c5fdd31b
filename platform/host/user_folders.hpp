// Folders of the user's own: where data and print files live by default.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME/FOLDER (or ~/.local/share/FOLDER), outside every drive a
// program sees unless the user maps it.
std::string userDataHome(const std::string& folder);
// The data folder (drive C:) when none is given: userDataHome(folder)/data.
std::string defaultDataFolder(const std::string& folder);
// The folder the printers' bytes go to when no file is given:
// userDataHome(folder)/print.
std::string defaultPrintFolder(const std::string& folder);

}  // namespace platform
