// Who is running on the PC: the name the messages and the window carry,
// the folder of the user's data, the line --help shows, the version.
#pragma once

#include <string>

namespace platform {

struct ProgramIdentity {
    std::string name;         // "ZAVOLEK4": window title, prefix of messages on stderr
    std::string folder;       // the folder under the user's data home
    std::string description;  // one line for --help
    std::string version;      // for --version
};

}  // namespace platform
