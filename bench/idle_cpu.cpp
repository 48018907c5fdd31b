// How much of a core a program uses while it waits for a key, headless
// on the real clock and in the window (SDL's offscreen driver when there
// is no display), and how soon a key shows on the screen.
//
//   idle_cpu [seconds]
#include <sys/resource.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/basic/console.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/window_host.hpp"

using namespace platform;

namespace {

// Adds user and system time of the whole process, so threads started by SDL or the host count too.
// For example 2 s and 500000 us of user time with 1 s and 250000 us of system time give 3.75.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The shape of a menu loop: poll for a key, act on it, poll again.
void waitLoop(Pc& pc, double seconds, bool& sawKey) {
    Console con(pc.machine);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The time is checked only between polls, so a poll that waits can carry the loop past its
    // end. That is why measure divides by the time that really passed and not by the seconds asked
    // for.
    while (std::chrono::steady_clock::now() < end) {
        const std::string k = con.inkey();
        if (!k.empty()) {
            sawKey = true;
            con.locate(1, 1);
            con.print(k);
        }
    }
}

// Takes processor time and wall time around waitLoop and prints their ratio: 0.05 s of processor
// time over 5 s is 1.00 %. The cursor is set before the counters are read, so switching it is not
// part of the figure.
void measure(const char* what, Pc& pc, double seconds, bool cursor = false) {
    Console(pc.machine).setCursorVisible(cursor);
    bool saw = false;
    const double c0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    waitLoop(pc, seconds, saw);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - c0;
    std::printf("%-28s %6.2f %% of one core over %.1f s\n", what, 100.0 * cpu / wall, wall);
    // Shows each result at once, even through a pipe, while the next measurement is still running.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    {
        PcConfig cfg;
        cfg.scriptedClock = false;
        Pc pc(cfg);
        HeadlessHost host;
        pc.machine.setHost(&host);
        measure("headless, real clock:", pc, seconds);
        // The machine holds a plain pointer to the host, and the host, declared later, is
        // destroyed first. Taking it off here keeps the machine from being left with a dangling
        // pointer.
        pc.machine.setHost(nullptr);
    }
    {
        // SDL reads these variables when it starts its drivers, so they are set before the window
        // host is built. The last argument 0 leaves a value the user has already set in force.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        PcConfig cfg;
        cfg.scriptedClock = false;
        Pc pc(cfg);
        auto host = std::make_unique<WindowHost>(pc, "idle");
        pc.machine.setHost(host.get());
        const uint64_t f0 = host->framesShown();
        measure("window, real clock:", pc, seconds);
        // This count ends the first measurement and starts the second, so the line below can print
        // the frames of each on its own: without the cursor, then with it blinking.
        const uint64_t f1 = host->framesShown();
        measure("window, blinking cursor:", pc, seconds, true);
        std::printf("%-28s %llu, then %llu\n", "frames shown:", (unsigned long long)(f1 - f0),
                    (unsigned long long)(host->framesShown() - f1));

        // A key pressed on the host: how long until the program has it on
        // the screen.
        Console con(pc.machine);
        double worstMs = 0;
        for (int i = 0; i < 10; ++i) {
            // Noted before the key is sent, to tell afterwards whether the screen memory changed
            // in this round.
            const uint64_t gen = pc.machine.videoGeneration();
            const auto t0 = std::chrono::steady_clock::now();
            // The three events go in the order a real key press gives them: down, text, up. The
            // structures start zeroed, so the single 'a' in the text event is already a terminated
            // string.
            SDL_Event down{};
            down.type = SDL_KEYDOWN;
            down.key.keysym.scancode = SDL_SCANCODE_A;
            down.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&down);
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            text.text.text[0] = 'a';
            SDL_PushEvent(&text);
            // Copied from the down event so that the release names the same key as the press.
            SDL_Event up = down;
            up.type = SDL_KEYUP;
            SDL_PushEvent(&up);
            bool saw = false;
            while (!saw) {
                const std::string k = con.inkey();
                if (!k.empty()) {
                    con.locate(1, 1);
                    con.print(k);
                    saw = true;
                }
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // A round counts only if the video generation moved after the key was sent. If that
            // happened in no round, the worst time stays at 0.
            if (pc.machine.videoGeneration() != gen && ms > worstMs) worstMs = ms;
            // The pause lies outside the timed span and sets the rounds apart, so keys do not
            // arrive back to back.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::printf("%-28s %6.2f ms (worst of 10)\n", "key to screen, window:", worstMs);
        pc.machine.setHost(nullptr);
    }
    return 0;
}
