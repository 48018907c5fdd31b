#include "platform/host/runner.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "platform/host/headless_host.hpp"
#include "platform/host/key_script.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/host/screen_dump.hpp"
#include "platform/host/serial_backend.hpp"
#include "platform/host/user_folders.hpp"
#include "platform/host/window_host.hpp"

namespace platform {

bool writeScreenDump(Pc& pc, const std::string& path) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << textScreenDump(pc);
        if (!f.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool writeScreenshot(Pc& pc, const std::string& path) { return writePng(path, renderScreen(pc)); }

int runProgram(int argc, const char* const* argv, const std::string& name, const ProgramBody& body,
               const std::function<void(CLI::App&)>& extraOptions) {
    ProgramOptions opts;
    if (auto code = parseProgramOptions(argc, argv, name, opts, extraOptions)) return *code;

    std::string scriptText = opts.keys;
    if (!opts.scriptFile.empty()) {
        std::ifstream f(opts.scriptFile, std::ios::binary);
        if (!f) {
            std::cerr << name << ": cannot read " << opts.scriptFile << "\n";
            return 2;
        }
        scriptText.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string error;
    auto steps = parseKeyScript(scriptText, error);
    if (!steps) {
        std::cerr << name << ": key script: " << error << "\n";
        return 2;
    }

    PcConfig cfg;
    cfg.adapter = opts.adapter;
    cfg.mouse = opts.mouse;
    cfg.scriptedClock = opts.scriptedClock;
    Pc pc(cfg);
    // Host ttys on the serial ports; one that cannot be opened leaves its
    // port with nothing on the line.
    std::vector<std::unique_ptr<HostSerialPort>> hostPorts;
    for (const std::string& c : opts.com) {
        const int n = c[0] - '0';
        std::string why;
        auto port = HostSerialPort::open(pc.machine, pc.com(n), c.substr(2), why);
        if (port)
            hostPorts.push_back(std::move(port));
        else
            std::cerr << name << ": COM" << n << ": cannot open " << why << "; nothing is connected to it\n";
    }

    RuntimeConfig rc0;
    rc0.dataDir = opts.dataDir.empty() ? defaultDataFolder() : opts.dataDir;
    rc0.printFolder = defaultPrintFolder();
    rc0.drives = opts.drives;
    for (const std::string& l : opts.notReady)
        if (!l.empty()) rc0.notReady.push_back(l[0]);
    for (const std::string& l : opts.lpt) rc0.lpt[std::size_t(l[0] - '1')] = l.substr(2);
    std::unique_ptr<Runtime> runtime;
    try {
        runtime = std::make_unique<Runtime>(pc, rc0);
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }

    const bool headless = opts.display == ProgramOptions::Display::Headless;
    std::unique_ptr<Host> host;
    try {
        if (headless) {
            host = std::make_unique<HeadlessHost>();
        } else {
            host = std::make_unique<WindowHost>(pc, name);
        }
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
    pc.machine.setHost(host.get());

    auto dump = [&pc, &name](const std::string& file) {
        if (!writeScreenDump(pc, file)) std::cerr << name << ": cannot write " << file << "\n";
    };
    auto shot = [&pc, &name](const std::string& file) {
        if (!writeScreenshot(pc, file)) std::cerr << name << ": cannot write " << file << "\n";
    };
    // A scripted headless run ends once its script is used up and the
    // program waits for input; in the window the user goes on from there.
    auto player = std::make_unique<ScriptPlayer>(pc, std::move(*steps), dump, shot);
    pc.machine.setIdleAgent(player.get());
    pc.machine.setHaltWhenIdle(headless && opts.scriptedClock);

    int rc = 0;
    try {
        rc = body(*runtime, opts);
    } catch (const MachineHalt& h) {
        rc = h.exitCode;
        if (rc == 3) std::cerr << name << ": the scripted run stopped waiting for input (no input poll for a day)\n";
    }
    // The end of the program: the run time's exit routines, then the DOS
    // end call, which hooks on INT 21h see.
    try {
        runtime->runExitRoutines();
        Regs end;
        end.ax = uint16_t(0x4C00 | (rc & 0xFF));
        pc.machine.interrupt(0x21, end);
    } catch (const MachineHalt&) {
    }
    pc.machine.setIdleAgent(nullptr);
    pc.machine.setHost(nullptr);
    if (!opts.screenDump.empty()) dump(opts.screenDump);
    if (!opts.screenshot.empty()) shot(opts.screenshot);
    return rc;
}

}  // namespace platform
