/*
 * Builds per-user paths from the environment, with the temporary folder as the last resort, and
 * creates nothing on disk.
 */
#include "platform/host/user_folders.hpp"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

std::string userDataHome(const std::string& folder) {
    fs::path base;
    // An empty variable counts as unset; used as it is, it would give a path relative to the
    // current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    return (base / folder).string();
}

std::string defaultDataFolder(const std::string& folder) { return (fs::path(userDataHome(folder)) / "data").string(); }

std::string defaultPrintFolder(const std::string& folder) {
    return (fs::path(userDataHome(folder)) / "print").string();
}

}  // namespace platform
