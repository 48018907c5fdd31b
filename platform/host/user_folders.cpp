#include "platform/host/user_folders.hpp"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

std::string userDataHome() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    return (base / "zavolek").string();
}

std::string defaultDataFolder() { return (fs::path(userDataHome()) / "data").string(); }

std::string defaultPrintFolder() { return (fs::path(userDataHome()) / "print").string(); }

}  // namespace platform
