// The window front end (SDL2): the screen scaled to the host's display,
// the host keyboard and mouse as the PC's, the speaker's tones as sound.
// Everything runs on the machine's thread except the audio callback,
// which only reads the speaker's current frequency.
#pragma once

#include <chrono>

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/pc/machine.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/render.hpp"
#include "platform/host/sdl_keys.hpp"
#include "platform/host/serial_backend.hpp"

namespace platform {

// No display to show a window on. SDL falls back to its offscreen or
// dummy driver when it finds none; the window takes those only when the
// user asked for one (SDL_VIDEODRIVER), and is refused otherwise, so that
// a window never runs where nobody can see it.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowHost : public Host {
public:
    // Opens the window; throws NoDisplayError when there is no display to
    // open it on, std::runtime_error when the window cannot be set up.
    // Without sound the window goes on silent; messages on stderr begin
    // with the title.
    WindowHost(Pc& pc, const std::string& title);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void waitUntil(Machine& m, uint64_t deadlineUs) override;
    void service(Machine& m) override;
    bool interactive() const override { return true; }

    bool audioOpen() const { return audio_ != 0; }
    uint64_t framesShown() const { return framesShown_; }
    // Where the screen sits in the window, in window coordinates.
    SDL_Rect screenRect() const;

private:
    // Wakes a wait for events when a byte comes in on a host serial port.
    Uint32 wakeEvent_ = 0;
    std::unique_ptr<HostFdWatcher> watcher_;
    Pc& pc_;
    std::string title_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    SDL_AudioDeviceID audio_ = 0;
    Frame frame_;
    KeyTranslator keys_;
    uint64_t shownGeneration_ = ~uint64_t(0);
    uint64_t shownPhase_ = ~uint64_t(0);
    bool dirty_ = true;
    bool quit_ = false;
    bool pointerHidden_ = false;
    uint64_t framesShown_ = 0;

    // Audio thread state.
    struct AudioTone {
        const Speaker* speaker = nullptr;
        int rate = 44100;
        double phase = 0;
    };
    AudioTone tone_;
    static void audioCallback(void* user, Uint8* stream, int len);

    void openAudio();
    void handle(const SDL_Event& e);
    void drainEvents();
    void haltIfClosed() const;
    void present(bool force);
    SDL_Rect outputRect() const;  // in renderer output pixels
    void mouseTo(int windowX, int windowY);
    void updatePointerVisibility();
    // Whether the frame changes with the blink phase (cursor, blinking text).
    bool screenBlinks() const;
    bool blinks_ = true;
    void syncAudio();
    void openAudioDevice();
    bool audioReady_ = false;
    std::chrono::steady_clock::time_point lastSound_{};
};

// The size a screen of w x h pixels is shown at before scaling: the
// 200-line modes with doubled lines and 320-dot modes with doubled dots,
// as a monitor spreads them over its tube.
void displaySize(int w, int h, int& dw, int& dh);
// The largest whole scale that fits a screen of dw x dh into a display
// area of aw x ah (at least 1).
int windowScale(int dw, int dh, int aw, int ah);
// The screen's place in an output area: a whole multiple of the display
// size where one fits, else as large as fits; centred, aspect kept.
SDL_Rect fitRect(int dw, int dh, int outW, int outH);

}  // namespace platform
