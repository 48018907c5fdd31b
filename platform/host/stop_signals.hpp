// The end of a run that the user or the system asks for: SIGINT, SIGTERM
// and SIGHUP. The handler only notes the signal and writes a byte to a
// pipe; the machine looks at this source at its edges and watches the
// pipe while it waits, so the run ends from the program's next edge or
// wait with MachineHalt::signal(N), and the runner ends it in order (exit
// routines, files, the RAM disk). Further signals change nothing (a
// process group often gets the same signal twice: from a shell's job
// control or timeout(1), and as its member).
#pragma once

#include <csignal>

#include "platform/pc/machine.hpp"

namespace platform {

class StopSignals : public HostSource {
public:
    // Installs the handlers; one object at a time in a process.
    StopSignals();
    // Puts the handlers back that were there before, unless a signal
    // came: then the run is ending with it, and a repeat that comes late
    // (the second of the pair above, after the run has wound up) must not
    // kill the process before it exits with the signal's code.
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that came, or 0.
    int received() const;
    // Throws MachineHalt::signal(N) once a signal came.
    void pollHost(Machine& m) override;
    int hostFd() const override { return pipe_[0]; }

    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

private:
    int pipe_[2] = {-1, -1};
    struct sigaction old_[3] = {};
};

}  // namespace platform
