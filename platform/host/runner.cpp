#include "platform/host/runner.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "platform/devices/instrument_catalogue.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/key_script.hpp"
#include "platform/host/png.hpp"
#include "platform/host/render.hpp"
#include "platform/host/screen_dump.hpp"
#include "platform/host/serial_backend.hpp"
#include "platform/host/stop_signals.hpp"
#include "platform/host/user_folders.hpp"
#include "platform/host/window_host.hpp"

namespace platform {

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// What an exception that nothing handled says, on one line.
std::string describeEscaped(std::exception_ptr e) {
    std::string what;
    try {
        std::rethrow_exception(e);
    } catch (const RuntimeError& r) {
        what = "run-time error " + std::to_string(r.number()) + " (" + r.what() + ") was not trapped";
    } catch (const std::exception& x) {
        what = x.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    for (char& c : what)
        if (c == '\n' || c == '\r') c = ' ';
    return what;
}

int runOnPc(const ProgramOptions& opts, const ProgramIdentity& program, std::vector<ScriptStep> steps,
            const ProgramBody& body) {
    const std::string& name = program.name;
    // From here on a signal ends the run in order, RAM disk and all.
    StopSignals signals;

    PcConfig cfg;
    cfg.adapter = opts.adapter;
    cfg.mouse = opts.mouse;
    cfg.scriptedClock = opts.scriptedClock;
    Pc pc(cfg);
    // Instrument models and host ttys on the serial ports; a tty that
    // cannot be opened leaves its port with nothing on the line.
    std::vector<std::unique_ptr<SerialDevice>> instruments;
    std::vector<std::unique_ptr<HostSerialPort>> hostPorts;
    for (const std::string& c : opts.com) {
        const int n = c[0] - '0';
        if (const auto modelName = comInstrumentName(c)) {
            // The options let only known names through.
            if (const InstrumentModel* model = findInstrumentModel(*modelName)) {
                instruments.push_back(model->make(pc.machine));
                pc.com(n).connect(instruments.back().get());
            }
            continue;
        }
        std::string why;
        auto port = HostSerialPort::open(pc.machine, pc.com(n), c.substr(2), why);
        if (port)
            hostPorts.push_back(std::move(port));
        else
            std::cerr << name << ": COM" << n << ": cannot open " << why << "; nothing is connected to it\n";
    }

    RuntimeConfig rc0;
    rc0.dataDir = opts.dataDir.empty() ? defaultDataFolder(program.folder) : opts.dataDir;
    rc0.printFolder = defaultPrintFolder(program.folder);
    rc0.drives = opts.drives;
    for (const std::string& l : opts.notReady)
        if (!l.empty()) rc0.notReady.push_back(l[0]);
    for (const std::string& l : opts.lpt) rc0.lpt[std::size_t(l[0] - '1')] = l.substr(2);
    std::unique_ptr<Runtime> runtime;
    try {
        runtime = std::make_unique<Runtime>(pc, rc0);
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return exit_code::kCannotSetUp;
    }

    const bool headless = opts.display == ProgramOptions::Display::Headless;
    std::unique_ptr<Host> host;
    try {
        if (headless) {
            host = std::make_unique<HeadlessHost>();
        } else {
            host = std::make_unique<WindowHost>(pc, name);
        }
    } catch (const NoDisplayError& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return exit_code::kBadUsage;
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return exit_code::kCannotSetUp;
    }
    pc.machine.setHost(host.get());
    pc.machine.addHostSource(&signals);

    bool unwritten = false;  // a dump or screenshot the user asked for is missing
    auto dump = [&pc, &name, &unwritten](const std::string& file) {
        std::string why;
        if (!writeScreenDump(pc, file, &why)) {
            std::cerr << name << ": " << why << "\n";
            unwritten = true;
        }
    };
    auto shot = [&pc, &name, &unwritten](const std::string& file) {
        std::string why;
        if (!writeScreenshot(pc, file, &why)) {
            std::cerr << name << ": " << why << "\n";
            unwritten = true;
        }
    };
    // A scripted headless run ends once its script is used up and the
    // program waits for input; in the window the user goes on from there.
    auto player = std::make_unique<ScriptPlayer>(pc, std::move(steps), dump, shot);
    pc.machine.setIdleAgent(player.get());
    pc.machine.setHaltWhenIdle(headless && opts.scriptedClock);

    int rc = exit_code::kNormal;
    std::exception_ptr escaped;
    try {
        rc = body(*runtime, opts);
    } catch (const MachineHalt& h) {
        rc = h.exitCode;
        if (h.reason == HaltReason::NoInputForADay)
            std::cerr << name << ": the scripted run stopped waiting for input (no input poll for a day)\n";
    } catch (...) {
        escaped = std::current_exception();
    }
    // The end of the program: the run time's exit routines, then the DOS
    // end call, which hooks on INT 21h see. A signal that comes now only
    // sets the exit code; a routine that fails or halts does not keep the
    // others from running.
    pc.machine.removeHostSource(&signals);
    for (bool done = false; !done;) {
        try {
            runtime->runExitRoutines();
            done = true;
        } catch (const MachineHalt&) {
        } catch (...) {
            if (!escaped) escaped = std::current_exception();
        }
    }
    try {
        Regs end;
        end.ax = uint16_t(0x4C00 | (rc & 0xFF));
        pc.machine.interrupt(0x21, end);
    } catch (const MachineHalt&) {
    } catch (...) {
        if (!escaped) escaped = std::current_exception();
    }
    pc.machine.setIdleAgent(nullptr);
    pc.machine.setHost(nullptr);
    if (!opts.screenDump.empty()) dump(opts.screenDump);
    if (!opts.screenshot.empty()) shot(opts.screenshot);
    player.reset();
    host.reset();
    // Files still being written are thrown away, the RAM disk goes.
    runtime.reset();

    if (escaped) {
        std::cerr << name << ": internal failure: " << describeEscaped(escaped) << "\n";
        return exit_code::kInternal;
    }
    if (const int sig = signals.received()) return MachineHalt::signal(sig).exitCode;
    if (unwritten && rc == exit_code::kNormal) return exit_code::kCannotSetUp;
    return rc;
}

}  // namespace

bool writeScreenDump(Pc& pc, const std::string& path, std::string* error) {
    const std::string tmp = path + ".tmp";
    {
        errno = 0;
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return fail(error, "cannot write " + path + ": " + std::strerror(errno));
        f << textScreenDump(pc);
        if (!f.flush()) {
            const int err = errno;
            f.close();
            std::remove(tmp.c_str());
            return fail(error, "cannot write " + path + ": " + std::strerror(err));
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        std::remove(tmp.c_str());
        return fail(error, "cannot write " + path + ": " + std::strerror(err));
    }
    return true;
}

bool writeScreenshot(Pc& pc, const std::string& path, std::string* error) {
    return writePng(path, renderScreen(pc), error);
}

int runProgram(int argc, const char* const* argv, const ProgramIdentity& program, const ProgramBody& body,
               const ExtraOptions& extraOptions) {
    const std::string& name = program.name;
    try {
        ProgramOptions opts;
        if (auto code = parseProgramOptions(argc, argv, program, opts, extraOptions)) return *code;

        std::string scriptText = opts.keys;
        if (!opts.scriptFile.empty()) {
            std::ifstream f(opts.scriptFile, std::ios::binary);
            if (!f) {
                std::cerr << name << ": cannot read " << opts.scriptFile << "\n";
                return exit_code::kBadUsage;
            }
            scriptText.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
        std::string error;
        auto steps = parseKeyScript(scriptText, error);
        if (!steps) {
            std::cerr << name << ": key script: " << error << "\n";
            return exit_code::kBadUsage;
        }
        return runOnPc(opts, program, std::move(*steps), body);
    } catch (...) {
        // Whatever was set up is gone by now (the RAM disk with it).
        std::cerr << name << ": internal failure: " << describeEscaped(std::current_exception()) << "\n";
        return exit_code::kInternal;
    }
}

}  // namespace platform
