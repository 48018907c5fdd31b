/*
 * Builds a program's services and takes them down again. The constructor turns each configured
 * folder into a DOS drive, in letter order, adds the RAM disk, and installs DOS and then the
 * printers. File output to a printer device comes back through a callback into printTo, so it
 * raises the same run-time errors as LPRINT.
 */
#include "platform/basic/runtime.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The result of creating the folder is not looked at; the directory test after it decides, so a
// folder that is there already passes and a plain file of that name throws.
fs::path usableFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) throw std::runtime_error("the folder " + dir + " cannot be used as a drive");
    return fs::canonical(dir, ec);
}

}  // namespace

Runtime::Runtime(Pc& pcRef, const RuntimeConfig& cfg)
    : pc(pcRef), dos(pcRef.machine), console(pcRef.machine), files(pcRef.machine, dos),
      graphics(pcRef.machine, pcRef.video), printers(pcRef.machine, cfg.printFolder), music(pcRef.machine) {
    console.attachGraphics(&graphics);
    // The configured letters may be in either case, but the argument must be upper case, as only
    // the configured side is converted.
    auto notReady = [&](char letter) {
        for (char c : cfg.notReady)
            if (std::toupper(static_cast<unsigned char>(c)) == letter) return true;
        return false;
    };
    DriveConfig c;
    c.letter = 'C';
    if (cfg.dataDir.empty()) throw std::runtime_error("no folder is given for drive C:");
    c.root = usableFolder(cfg.dataDir);
    c.notReady = notReady('C');
    dos.addDrive(c);
    char letter = 'D';
    for (const std::string& driveOption : cfg.drives) {
        if (driveOption.size() < 3 || driveOption[1] != '=') throw std::runtime_error("a drive is given as X=DIR, not " + driveOption);
        const char want = char(std::toupper(static_cast<unsigned char>(driveOption[0])));
        // With D=/a and F=/b the second option throws, because E is the next letter.
        if (want != letter)
            throw std::runtime_error(std::string("drive letters follow C: in order; the next one is ") + letter + ":");
        DriveConfig d;
        d.letter = letter;
        d.root = usableFolder(driveOption.substr(2));
        d.notReady = notReady(letter);
        dos.addDrive(d);
        ++letter;
    }
    if (cfg.ramDisk && !dos.addRamDisk()) throw std::runtime_error("no room for the RAM disk in temporary space");
    dos.install();
    for (int p = 1; p <= 3; ++p)
        if (!cfg.lpt[std::size_t(p - 1)].empty()) printers.setSink(p, cfg.lpt[std::size_t(p - 1)]);
    printers.install();
    files.setDeviceWriter([this](DosDevice d, std::string_view bytes) {
        // PRN shares port 1 with LPT1 through the last branch. Other devices get that number too,
        // but the test below keeps their bytes from the printer.
        const int port = d == DosDevice::Lpt2 ? 2 : d == DosDevice::Lpt3 ? 3 : 1;
        if (d == DosDevice::Lpt1 || d == DosDevice::Lpt2 || d == DosDevice::Lpt3 || d == DosDevice::Prn)
            printTo(port, bytes);
    });
}

Runtime::~Runtime() {
    // Only the program's own CLOSE puts a file in place: what is still
    // being written when the run ends was not written whole.
    files.discardAll();
    printers.endAllJobs();
}

void Runtime::runExitRoutines() {
    while (!exitRoutines_.empty()) {
        // Taken off the list before it runs, so a routine that throws is not run again by a later
        // call, and one added by a running routine still gets its turn.
        auto f = std::move(exitRoutines_.back());
        exitRoutines_.pop_back();
        f();
    }
}

}  // namespace platform
