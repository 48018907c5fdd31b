#include "platform/host/options.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

namespace platform {

std::optional<int> parseProgramOptions(int argc, const char* const* argv, const std::string& program,
                                       ProgramOptions& out, const std::function<void(CLI::App&)>& extra) {
    CLI::App app{program + ": measured-value acquisition on the lab PC", program};
    std::string display = "window";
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
    app.add_option("--data", out.dataDir, "folder of drive C:");
    app.add_option("--drive", out.drives, "a further drive X=DIR (letters in order after C:)")
        ->check([](const std::string& v) -> std::string {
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
    app.add_option("--com", out.com, "serial port N=PATH: COMn on the host tty PATH (N 1..4)")
        ->check([](const std::string& v) -> std::string {
            if (v.size() < 3 || v[1] != '=' || v[0] < '1' || v[0] > '4') return "expected N=PATH, N 1..4";
            return "";
        });
    app.add_option("--not-ready", out.notReady, "a drive letter that exists but is not ready");
    bool noMouse = false;
    app.add_flag("--no-mouse", noMouse, "run without a mouse driver");
    if (extra) extra(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
    }
    out.display = display == "headless" ? ProgramOptions::Display::Headless : ProgramOptions::Display::Window;
    out.scriptedClock = clock.empty() ? out.display == ProgramOptions::Display::Headless : clock == "scripted";
    parseAdapterKind(adapter, out.adapter);
    out.mouse = !noMouse;
    return std::nullopt;
}

}  // namespace platform
