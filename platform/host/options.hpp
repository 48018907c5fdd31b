// Command-line options, one parser for all three programs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/video.hpp"
#include "platform/host/program_identity.hpp"

namespace CLI {
class App;
}

namespace platform {

struct ProgramOptions {
    enum class Display { Window, Headless };
    Display display = Display::Window;
    bool scriptedClock = false;  // default: real in the window, scripted headless
    AdapterKind adapter = AdapterKind::Ega;
    std::string dataDir;               // drive C: (empty: the user's default data folder)
    std::vector<std::string> drives;   // "X=DIR", further drives
    std::string keys;                  // a key script given inline
    std::string scriptFile;            // a key script in a file
    std::string screenDump;            // text screen (UTF-8) when the run ends
    std::string screenshot;            // PNG when the run ends
    bool mouse = true;
    std::vector<std::string> lpt;      // "N=FILE" or "N=|command"
    std::vector<std::string> com;      // "N=PATH": COMn on a host tty; "N=sim:NAME": on an instrument model
    std::vector<std::string> notReady; // drive letters (one each) that do not answer (tests)
    // Set by an option of the program's own that writes a file and ends:
    // the run opens no window, whatever --display says.
    bool noWindow = false;
};

// Exit codes of a run.
namespace exit_code {
constexpr int kNormal = 0;          // the program ended; a scripted headless run used up its script
constexpr int kCannotSetUp = 1;     // a drive folder, the window or an end-of-run file
constexpr int kBadUsage = 2;        // bad options or key script, or no display for the window
constexpr int kInternal = 70;       // something failed that nothing was there to handle
}  // namespace exit_code

// The instrument model a --com value names ("N=sim:NAME"), or nothing
// when it names a host tty ("N=PATH").
std::optional<std::string> comInstrumentName(const std::string& com);

// Parses argv. Returns an exit code when the program should stop at once
// (--help, --version and --list-instruments: 0, a bad option or an
// unknown instrument model: 2; the message is printed), else
// nothing. extra adds the options of a later layer to the same parser
// (and may set out.noWindow from them).
using ExtraOptions = std::function<void(CLI::App&, ProgramOptions&)>;
std::optional<int> parseProgramOptions(int argc, const char* const* argv, const ProgramIdentity& program,
                                       ProgramOptions& out, const ExtraOptions& extra = {});

}  // namespace platform
