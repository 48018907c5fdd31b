/*
 * Takes bytes for three printer ports, from INT 17h one at a time or from print() as a block, and
 * passes them on according to the port's state. Both ways meet in deliver(), which appends to a
 * file at once or collects a job in memory when the sink starts with a bar. A collected job
 * reaches its command only in endJob(), which runs the command, feeds it through a pipe and waits
 * for it to finish.
 */
#include "platform/devices/printers.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/pc/bda.hpp"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

// Quotes may begin inside an argument, so a"b c"d is the single argument ab cd. An empty pair of
// quotes still gives an empty argument, because inArg is set by the quote itself. Inside single
// quotes a backslash is an ordinary character, and an unclosed quote runs to the end of the line.
std::vector<std::string> Printers::splitCommand(std::string_view line) {
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                cur.push_back(line[++i]);
            } else {
                cur.push_back(c);
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(cur);
            cur.clear();
            inArg = false;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inArg = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            cur.push_back(line[++i]);
            inArg = true;
        } else {
            cur.push_back(c);
            inArg = true;
        }
    }
    if (inArg) args.push_back(cur);
    return args;
}

Printers::~Printers() { endAllJobs(); }

void Printers::setSink(int port, const std::string& sink) {
    if (!valid(port)) return;
    // Bytes already collected were meant for the old command, so that job is run before the sink
    // is replaced.
    endJob(port);
    ports_[std::size_t(port - 1)].sink = sink;
}

void Printers::install() {
    m_.setRaw16(bda::kLptBase + 0, 0x378);
    m_.setRaw16(bda::kLptBase + 2, 0x278);
    m_.setRaw16(bda::kLptBase + 4, 0x3BC);
    // Three printers in the equipment word; 0040:000E stays the programs' word.
    m_.setRaw16(bda::kEquipment, uint16_t((m_.raw16(bda::kEquipment) & 0x3FFF) | (3u << 14)));
    for (int p = 1; p <= 3; ++p) {
        // A sink chosen earlier with setSink() takes precedence over the print folder.
        if (ports_[std::size_t(p - 1)].sink.empty() && !printFolder_.empty())
            ports_[std::size_t(p - 1)].sink = (fs::path(printFolder_) / ("lpt" + std::to_string(p) + ".prn")).string();
    }
    int17Hook_ = m_.hookVector(0x17, [this](Machine&, Regs& r) { int17(r); });
}

uint8_t Printers::status(int port) const {
    if (!valid(port)) return 0x01;  // no printer: time-out
    switch (ports_[std::size_t(port - 1)].state) {
    case PrinterState::Ready: return 0x90;     // not busy, selected
    case PrinterState::OffLine: return 0x08;   // busy, I/O error, not selected
    case PrinterState::PaperOut: return 0x38;  // busy, paper out, selected, I/O error
    case PrinterState::TimeOut: return 0x01;
    }
    return 0x01;
}

void Printers::deliver(Port& p, std::string_view bytes) {
    p.sentBytes.append(bytes);
    if (p.changePending) {
        // The block that reaches the count is still taken whole. With 10 bytes to go and blocks of
        // 6, the first leaves 4 and the second changes the state, after 12 bytes.
        if (bytes.size() >= p.changeAfter) {
            p.changePending = false;
            p.state = p.changeTo;
        } else {
            p.changeAfter -= bytes.size();
        }
    }
    if (!p.sink.empty() && p.sink[0] == '|') {
        p.job.append(bytes);
        return;
    }
    // With an empty sink the open fails and the write has no effect, so those bytes are kept in
    // sentBytes alone.
    std::error_code ec;
    fs::create_directories(fs::path(p.sink).parent_path(), ec);
    std::ofstream f(p.sink, std::ios::binary | std::ios::app);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

bool Printers::put(int port, uint8_t byte) {
    if (status(port) != 0x90) return false;
    const char c = char(byte);
    deliver(ports_[std::size_t(port - 1)], std::string_view(&c, 1));
    return true;
}

int Printers::print(int port, std::string_view bytes) {
    m_.edge();
    if (!valid(port)) return 24;
    switch (ports_[std::size_t(port - 1)].state) {
    case PrinterState::Ready: break;
    case PrinterState::OffLine: return 25;
    case PrinterState::PaperOut: return 27;
    case PrinterState::TimeOut: return 24;
    }
    deliver(ports_[std::size_t(port - 1)], bytes);
    return 0;
}

void Printers::endJob(int port) {
    if (!valid(port)) return;
    Port& p = ports_[std::size_t(port - 1)];
    if (p.job.empty() || p.sink.empty() || p.sink[0] != '|') return;
    std::string job;
    // The job is emptied before anything can fail, so it is handed over at most once.
    job.swap(p.job);
    const std::vector<std::string> args = splitCommand(std::string_view(p.sink).substr(1));
    if (args.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    // The child must not keep the write end, or it would never see the end of its own input.
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        std::cerr << "print command " << args[0] << " could not be started\n";
        return;
    }
    std::size_t off = 0;
    while (off < job.size()) {
        // A pipe may take fewer bytes than offered, so the loop goes on from the count accepted.
        const ssize_t n = ::write(fds[1], job.data() + off, job.size() - off);
        if (n <= 0) break;
        off += std::size_t(n);
    }
    ::close(fds[1]);
    // The wait comes after the write end is closed: a command that reads to the end of its input
    // would otherwise never finish.
    int st = 0;
    ::waitpid(pid, &st, 0);
}

void Printers::endAllJobs() {
    for (int p = 1; p <= 3; ++p) endJob(p);
}

void Printers::int17(Regs& r) {
    // DX counts printers from 0, while the methods here count ports from 1.
    const int port = int(r.dx) + 1;
    switch (r.ah()) {
    case 0x00:
        if (put(port, r.al())) {
            // The byte was taken, so this reports success even when that byte triggered a pending
            // state change; the next call sees the new state.
            r.setAh(0x90);
        } else {
            r.setAh(status(port));
        }
        return;
    case 0x01:
    case 0x02:
        r.setAh(status(port));
        return;
    default:
        return;
    }
}

}  // namespace platform
