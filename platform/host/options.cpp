/*
 * Builds one CLI11 parser, runs it over argv and turns the result into ProgramOptions, or into an
 * exit code when the run is to stop at once. Plain values are bound straight to out; display,
 * clock, adapter and the flags go through locals first, and the settings made from them are worked
 * out after parsing. The instrument names in --com are looked up then as well.
 */
#include "platform/host/options.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <iostream>
#include <string_view>

#include "platform/devices/instrument_catalogue.hpp"
#include "platform/host/user_folders.hpp"

namespace platform {

namespace {

// Codes 0, 1, 2 and 70 match the constants in exit_code; a change there needs the same change in
// this text.
std::string helpFooter() {
    return "Key scripts (--keys, --script): see \"Key scripts\" in README.md.\n"
           "A headless run on the real clock (--display headless --clock real) runs until it is\n"
           "ended (Ctrl+C, SIGTERM); on the scripted clock it ends when its script is used up.\n"
           "\n"
           "Exit codes:\n"
           "  0      the program ended, or a scripted headless run used up its script\n"
           "  1      a drive folder or the window cannot be set up, or the screen dump or\n"
           "         screenshot cannot be written\n"
           "  2      bad options or key script, or no display for the window\n"
           "  3      a scripted run went on for a day of machine time without reading a key\n"
           "  70     internal failure\n"
           "  128+N  ended by signal N (130: Ctrl+C, 143: SIGTERM)\n";
}

}  // namespace

// "2=sim:abc" gives "abc", "2=/dev/ttyS0" gives nothing, and "2=sim:" gives an empty name, which
// is still looked up as a model. The size test comes first because substr throws when it starts
// past the end.
std::optional<std::string> comInstrumentName(const std::string& com) {
    constexpr std::string_view kSim = "sim:";
    if (com.size() < 2 || std::string_view(com).substr(2, kSim.size()) != kSim) return std::nullopt;
    return com.substr(2 + kSim.size());
}

std::optional<int> parseProgramOptions(int argc, const char* const* argv, const ProgramIdentity& program,
                                       ProgramOptions& out, const ExtraOptions& extra) {
    CLI::App app{program.name + ": " + program.description, program.name};
    app.footer(helpFooter());
    app.set_version_flag("--version", program.name + " " + program.version);
    std::string display = "window";
    // Stays empty when --clock is not given, which is how the default can follow the display.
    std::string clock;
    std::string adapter = "ega";
    app.add_option("--display", display, "window or headless")
        ->check(CLI::IsMember({"window", "headless"}))
        ->default_str("window");
    app.add_option("--clock", clock, "real or scripted (default: real in the window, scripted headless)")
        ->check(CLI::IsMember({"real", "scripted"}));
    app.add_option("--adapter", adapter, "display adapter: cga, mda, hercules, ega, ega-mono, vga")
        ->check(CLI::IsMember({"cga", "mda", "hercules", "ega", "ega-mono", "vga"}))
        ->default_str("ega");
    // default_str only changes the help text: without the option dataDir is left as it was.
    app.add_option("--data", out.dataDir, "folder of drive C:")
        ->type_name("DIR")
        ->default_str(defaultDataFolder(program.folder));
    app.add_option("--drive", out.drives, "a further drive X=DIR (letters in order after C:)")
        ->check([](const std::string& v) -> std::string {
            // Size 3 means at least one character after the "=". The cast matters, as isalpha is
            // undefined for negative char values other than EOF. An empty result tells CLI11 that
            // the value is good.
            if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0])))
                return "expected X=DIR";
            return "";
        });
    app.add_option("--keys", out.keys, "key script to type");
    app.add_option("--script", out.scriptFile, "file with a key script")->check(CLI::ExistingFile);
    app.add_option("--screen-dump", out.screenDump, "write the text screen (UTF-8) here when the run ends");
    app.add_option("--screenshot", out.screenshot, "write a PNG of the screen here when the run ends");
    app.add_option("--lpt", out.lpt, "printer port N=FILE, or N='|command args' (run without a shell)")
        ->check([](const std::string& v) -> std::string {
            if (v.size() < 3 || v[1] != '=' || v[0] < '1' || v[0] > '3') return "expected N=FILE or N=|command, N 1..3";
            return "";
        });
    app.add_option("--com", out.com,
                   "serial port N=PATH: COMn on the host tty PATH, or N=sim:NAME: on a new instrument model NAME"
                   " (see --list-instruments); N 1..4")
        ->check([](const std::string& v) -> std::string {
            if (v.size() < 3 || v[1] != '=' || v[0] < '1' || v[0] > '4') return "expected N=PATH or N=sim:NAME, N 1..4";
            return "";
        });
    bool listInstruments = false;
    app.add_flag("--list-instruments", listInstruments, "list the instrument models for --com N=sim:NAME and exit");
    app.add_option("--not-ready", out.notReady, "drive X: exists but is not ready")
        ->type_name("X")
        ->check([](const std::string& v) -> std::string {
            if (v.size() != 1 || !std::isalpha(static_cast<unsigned char>(v[0]))) return "expected a drive letter A-Z";
            return "";
        });
    bool noMouse = false;
    app.add_flag("--no-mouse", noMouse, "run without a mouse driver");
    // Runs before parse, so that the added options are known to it; variables they are bound to
    // must live until parse returns.
    if (extra) extra(app, out);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; exit prints the text and gives 0 for those,
        // and every other code becomes 2.
        return app.exit(e, std::cout, std::cerr) == 0 ? exit_code::kNormal : exit_code::kBadUsage;
    }
    // Comes ahead of the --com lookup, so the list can be had even with a wrong model name on the
    // same command line.
    if (listInstruments) {
        std::cout << instrumentListing();
        return exit_code::kNormal;
    }
    for (const std::string& c : out.com) {
        const auto model = comInstrumentName(c);
        if (model && !findInstrumentModel(*model)) {
            std::cerr << program.name << ": --com " << c << ": there is no instrument model \"" << *model
                      << "\"; the models are:\n"
                      << instrumentListing();
            return exit_code::kBadUsage;
        }
    }
    out.display = display == "headless" || out.noWindow ? ProgramOptions::Display::Headless
                                                         : ProgramOptions::Display::Window;
    // Looks at out.display and not at the --display string, so a run made headless by noWindow
    // also gets the scripted clock unless --clock real is given.
    out.scriptedClock = clock.empty() ? out.display == ProgramOptions::Display::Headless : clock == "scripted";
    parseAdapterKind(adapter, out.adapter);
    out.mouse = !noMouse;
    return std::nullopt;
}

}  // namespace platform
