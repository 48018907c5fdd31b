// The printers on LPT1-LPT3: the BIOS printer service (INT 17h) with a
// status model, and where the bytes of each port go: a file outside every
// mapped drive, or a print command of the user's (run without a shell).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.hpp"

namespace platform {

enum class PrinterState { Ready, OffLine, PaperOut, TimeOut };

class Printers {
public:
    // printFolder: where a port without a sink of its own writes lptN.prn
    // (empty: such a port keeps its bytes in sent() only).
    Printers(Machine& m, std::string printFolder) : m_(m), printFolder_(std::move(printFolder)) {}
    ~Printers();
    Printers(const Printers&) = delete;
    Printers& operator=(const Printers&) = delete;

    // Port 1..3: "FILE" appends the bytes to that file, "|command args"
    // hands each print job to that command's standard input.
    void setSink(int port, const std::string& sink);
    std::string sink(int port) const { return valid(port) ? ports_[std::size_t(port - 1)].sink : ""; }
    void install();  // INT 17h

    void setState(int port, PrinterState s) {
        if (valid(port)) ports_[std::size_t(port - 1)].state = s;
    }
    // For tests: after the port has taken n more bytes its state becomes s
    // (a printer that runs out of paper in the middle of a job).
    void changeStateAfter(int port, std::size_t n, PrinterState s) {
        if (!valid(port)) return;
        ports_[std::size_t(port - 1)].changeAfter = n;
        ports_[std::size_t(port - 1)].changeTo = s;
        ports_[std::size_t(port - 1)].changePending = true;
    }
    PrinterState state(int port) const { return valid(port) ? ports_[std::size_t(port - 1)].state : PrinterState::TimeOut; }
    // The INT 17h status byte of a port (1-based; 0 and 4 have no printer).
    uint8_t status(int port) const;
    // One byte to a port; false when the printer does not take it.
    bool put(int port, uint8_t byte);
    // Printing a block of bytes (LPRINT, a file opened on "LPT1:"): 0 when
    // the port took them, else the run-time error the printer's state
    // gives: 24 (time-out), 25 (off-line) or 27 (paper out).
    [[nodiscard]] int print(int port, std::string_view bytes);
    // Ends the job now sent to a command (at the end of the run, or when
    // a device file is closed).
    void endJob(int port);
    void endAllJobs();
    // Bytes a port has taken in this run (tests).
    const std::string& sent(int port) const { return ports_[std::size_t(port - 1)].sentBytes; }

    void int17(Regs& r);

    // Splits a command line into arguments: blanks separate, single and
    // double quotes group, a backslash escapes the next character. No
    // shell is involved, so nothing in it is run but the command itself.
    static std::vector<std::string> splitCommand(std::string_view line);

private:
    struct Port {
        std::string sink;
        PrinterState state = PrinterState::Ready;
        std::string job;        // for a command: collected until the job ends
        std::string sentBytes;
        bool changePending = false;
        std::size_t changeAfter = 0;
        PrinterState changeTo = PrinterState::Ready;
    };
    Machine& m_;
    std::string printFolder_;
    std::array<Port, 3> ports_{};
    VectorHook int17Hook_;  // last: the vector goes back before the ports go
    static bool valid(int port) { return port >= 1 && port <= 3; }
    void deliver(Port& p, std::string_view bytes);
};

}  // namespace platform
