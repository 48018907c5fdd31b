// A failing run-time service throws this; each program's main loop
// catches it, shows its message and resumes at the main loop.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number) : std::runtime_error(describe(number)), number_(number) {}
    int number() const { return number_; }
    // The run time's own text for an error number (English, as it would
    // print it when nobody traps the error).
    static std::string describe(int number);

private:
    int number_;
};

}  // namespace platform
