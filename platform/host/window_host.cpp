/*
 * Puts the emulated PC's screen, keyboard, mouse and speaker on one SDL window. service() is for a
 * running machine and waitUntil() for an idle one; both drain SDL's queue through handle(), which
 * passes input on to the PC's devices and notes what else changed, and present() redraws when the
 * picture may differ from the one shown. Closing the window only sets a flag, which haltIfClosed()
 * turns into the exception that ends the run. Sound runs apart: SDL calls audioCallback() on a
 * thread of its own, with tone_ as the link.
 */
#include "platform/host/window_host.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace platform {

namespace {

constexpr int16_t kToneAmplitude = 3000;  // of 32767: a modest beep

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The video drivers SDL tries when the user named none: without
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR no Wayland display can be reached,
// and trying only puts the Wayland library's complaint on stderr; then all
// but Wayland. Empty: SDL's own choice.
std::string videoDriversToTry() {
    if (envSet("WAYLAND_DISPLAY") || envSet("XDG_RUNTIME_DIR")) return {};
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* d = SDL_GetVideoDriver(i);
        if (!d || std::strcmp(d, "wayland") == 0) continue;
        if (!list.empty()) list += ',';
        list += d;
    }
    return list;
}

}  // namespace

void displaySize(int w, int h, int& dw, int& dh) {
    dw = w <= 360 ? w * 2 : w;
    dh = h <= 240 ? h * 2 : h;
}

int windowScale(int dw, int dh, int aw, int ah) {
    if (dw <= 0 || dh <= 0) return 1;
    return std::max(1, std::min(aw / dw, ah / dh));
}

SDL_Rect fitRect(int dw, int dh, int outW, int outH) {
    SDL_Rect r{0, 0, outW, outH};
    if (dw <= 0 || dh <= 0 || outW <= 0 || outH <= 0) return r;
    const int scale = std::min(outW / dw, outH / dh);
    if (scale >= 1) {
        r.w = dw * scale;
        r.h = dh * scale;
    } else if (int64_t(outW) * dh <= int64_t(outH) * dw) {
        // The width is the tighter side, found by cross-multiplying in 64 bits so that nothing is
        // rounded or overflows.
        r.w = outW;
        r.h = int(int64_t(outW) * dh / dw);
    } else {
        r.h = outH;
        r.w = int(int64_t(outH) * dw / dh);
    }
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

// Builds in order of need: the video subsystem, a first rendering whose size decides the window's,
// the window, its renderer, then sound. A throwing constructor never reaches the destructor, so
// each failure path undoes what was set up before it. Missing sound isn't a failure; a missing
// display is, with an error type of its own.
WindowHost::WindowHost(Pc& pc, const std::string& title)
    : pc_(pc), title_(title),
      keys_([this](uint16_t word) { pc_.keyboard.press(word); },
            [this](uint8_t bits, bool down) { pc_.keyboard.setShiftKey(bits, down); }) {
    // The runner ends a run on SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverAsked = envSet("SDL_VIDEODRIVER");
    if (!driverAsked) {
        const std::string drivers = videoDriversToTry();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? nullptr : drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw NoDisplayError(std::string("no display to open a window on (") + SDL_GetError() +
                             "); use --display headless");
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL may fall back to a driver that shows nothing, which would leave a run nobody can see.
    // Such a driver is accepted only when the environment chose one.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !driverAsked) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplayError("no display to open a window on; use --display headless");
    }
    renderScreen(pc_, frame_);
    int dw = 0, dh = 0;
    displaySize(frame_.width, frame_.height, dw, dh);
    int scale = 1;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = windowScale(dw, dh, usable.w * 9 / 10, usable.h * 9 / 10);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, dw * scale, dh * scale,
                               SDL_WINDOW_RESIZABLE);
    if (window_) {
        // Must come before any texture is created, as SDL fixes a texture's scaling filter when it
        // is made.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        const std::string why = SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 200);
    SDL_StartTextInput();
    openAudio();
    present(true);
}

WindowHost::~WindowHost() {
    watcher_.reset();  // no wake events once SDL goes
    // The audio thread reads tone_ and the speaker behind it. Closing the device ends those
    // callbacks, so it comes before the members go away.
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (pointerHidden_) SDL_ShowCursor(SDL_ENABLE);
    SDL_StopTextInput();
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::openAudio() {
    // The audio subsystem is set up once; the device itself is opened when
    // the speaker sounds and closed after a quiet while, since an open
    // device keeps a thread busy even in silence.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << title_ << ": no sound: " << SDL_GetError() << "\n";
        return;
    }
    audioReady_ = true;
    tone_.speaker = &pc_.speaker;
}

void WindowHost::openAudioDevice() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowHost::audioCallback;
    want.userdata = &tone_;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!audio_) {
        std::cerr << title_ << ": no sound: " << SDL_GetError() << "\n";
        audioReady_ = false;  // do not try again on every tone
        return;
    }
    // SDL was allowed to pick another frequency, so the rate comes from what it opened. It is
    // stored while the device is still paused, before the callback can use it.
    tone_.rate = have.freq > 0 ? have.freq : want.freq;
    SDL_PauseAudioDevice(audio_, 0);
}

void WindowHost::syncAudio() {
    if (!audioReady_) return;
    const auto now = std::chrono::steady_clock::now();
    // Any tone renews the time of the last sound. Short gaps between notes therefore keep the
    // device open, and only more than three seconds of silence close it.
    if (pc_.speaker.currentFrequency() > 0) {
        lastSound_ = now;
        if (!audio_) openAudioDevice();
    } else if (audio_ && now - lastSound_ > std::chrono::seconds(3)) {
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }
}

// The speaker as a square wave at its current frequency.
void WindowHost::audioCallback(void* user, Uint8* stream, int len) {
    auto& t = *static_cast<AudioTone*>(user);
    const int n = len / int(sizeof(int16_t));
    const double f = t.speaker ? t.speaker->currentFrequency() : 0.0;
    if (f < 20.0 || f > t.rate / 2.0) {  // silent, or beyond hearing and the sample rate
        std::memset(stream, 0, std::size_t(len));
        t.phase = 0;
        return;
    }
    // The phase is the part of a period already played, kept between buffers so that the wave
    // joins up. At 441 Hz and a rate of 44100 the step is 0.01, about 50 high and 50 low samples.
    const double step = f / t.rate;
    for (int i = 0; i < n; ++i) {
        const int16_t s = t.phase < 0.5 ? kToneAmplitude : int16_t(-kToneAmplitude);
        std::memcpy(stream + std::size_t(i) * sizeof s, &s, sizeof s);
        t.phase += step;
        if (t.phase >= 1.0) t.phase -= 1.0;
    }
}

void WindowHost::haltIfClosed() const {
    if (quit_) throw MachineHalt::windowClosed();
}

// The flag is checked twice: at the top for a window closed earlier, and after the events so that
// a close just read ends the run before anything is drawn.
void WindowHost::service(Machine&) {
    haltIfClosed();
    syncAudio();
    drainEvents();
    haltIfClosed();
    present(false);
}

// Sleeps until the deadline, an SDL event or a wake from the watcher. Any event ends the wait once
// the whole queue is drained, even one that changed nothing, so a return doesn't mean that the
// deadline was reached. A timeout before the deadline only goes round the loop to redraw and
// measure again.
void WindowHost::waitUntil(Machine& m, uint64_t deadlineUs) {
    haltIfClosed();
    syncAudio();
    const uint64_t now = m.nowUs();
    if (deadlineUs <= now) {
        drainEvents();
        haltIfClosed();
        return;
    }
    // Wait on the host's clock: a scripted machine clock stands still
    // while the host waits.
    using HostClock = std::chrono::steady_clock;
    const auto end = HostClock::now() + std::chrono::microseconds(deadlineUs - now);
    const std::vector<int> fds = hostSourceFds(m);
    if (!fds.empty()) {
        if (!watcher_) {
            wakeEvent_ = SDL_RegisterEvents(1);
            if (wakeEvent_ == Uint32(-1)) wakeEvent_ = SDL_USEREVENT;
            watcher_ = std::make_unique<HostFdWatcher>([type = wakeEvent_] {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);  // safe from any thread
            });
        }
        watcher_->arm(fds);
    }
    // Disarms the watcher however the function is left, including when haltIfClosed() throws. The
    // pointer is null when there were no descriptors to arm.
    struct Disarm {
        HostFdWatcher* w;
        ~Disarm() {
            if (w) w->disarm();
        }
    } disarm{fds.empty() ? nullptr : watcher_.get()};
    for (;;) {
        present(false);
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - HostClock::now()).count();
        if (left <= 0) {
            drainEvents();
            break;
        }
        // Wake for the next blink of the cursor or of blinking text, if any.
        const uint64_t mnow = m.nowUs();
        const auto untilBlink = blinks_ ? int64_t(blink::nextPhaseUs(mnow) - mnow) : left;
        const int64_t waitUs = std::min<int64_t>(left, untilBlink);
        // Rounded up so that the sleep doesn't end just short of its goal: 1500 us becomes 2 ms.
        // The lower bound keeps the loop from spinning on a zero wait, and the upper one makes a
        // long wait look at the clocks again each second.
        const int ms = int(std::clamp<int64_t>((waitUs + 999) / 1000, 1, 1000));
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) {
            handle(e);
            drainEvents();
            break;
        }
    }
    haltIfClosed();
    present(false);
}

void WindowHost::drainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // Comes after the loop because a key press and the text it types are separate events, and both
    // should be in before the batch is closed.
    keys_.endOfEvents();
    updatePointerVisibility();
}

void WindowHost::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The releases of keys still held may go to another window, which would leave them
            // stuck down in the PC.
            keys_.releaseAll();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            dirty_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        keys_.keyDown(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
        break;
    case SDL_KEYUP:
        keys_.keyUp(e.key.keysym.scancode);
        break;
    case SDL_TEXTINPUT:
        keys_.text(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        mouseTo(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The position goes first, so that the program sees the click where it happened even if no
        // motion event came before.
        mouseTo(e.button.x, e.button.y);
        int button = -1;
        if (e.button.button == SDL_BUTTON_LEFT) button = 0;
        if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
        if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
        if (button >= 0 && pc_.mouse.present()) pc_.mouse.hostButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    default:
        break;
    }
}

SDL_Rect WindowHost::outputRect() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int dw = 0, dh = 0;
    displaySize(frame_.width, frame_.height, dw, dh);
    return fitRect(dw, dh, ow, oh);
}

SDL_Rect WindowHost::screenRect() const {
    SDL_Rect r = outputRect();
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // Mouse events come in window coordinates while the renderer counts output pixels. With an
    // output 2560 wide in a window of 1280, an x of 100 becomes 50.
    if (ow > 0 && oh > 0 && (ow != ww || oh != wh)) {  // a high-density display
        r.x = r.x * ww / ow;
        r.w = r.w * ww / ow;
        r.y = r.y * wh / oh;
        r.h = r.h * wh / oh;
    }
    return r;
}

void WindowHost::present(bool force) {
    const uint64_t gen = pc_.machine.videoGeneration();
    const uint64_t phase = blink::phase(pc_.machine.nowUs());
    if (!force && !dirty_ && gen == shownGeneration_ && phase == shownPhase_) return;
    // Only the blink phase has changed. That matters only if the last rendering had something that
    // blinks; storing the phase lets the next call return at the first test.
    if (!force && !dirty_ && gen == shownGeneration_ && !blinks_) {
        shownPhase_ = phase;  // nothing on the screen blinks: the frame stays as it is
        return;
    }
    renderScreen(pc_, frame_);
    blinks_ = screenBlinks();
    if (!texture_ || textureW_ != frame_.width || textureH_ != frame_.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                     frame_.height);
        textureW_ = texture_ ? frame_.width : 0;
        textureH_ = texture_ ? frame_.height : 0;
        if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * int(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dst = outputRect();
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    shownGeneration_ = gen;
    shownPhase_ = phase;
    dirty_ = false;
    ++framesShown_;
}

bool WindowHost::screenBlinks() const {
    if (!pc_.video.textMode()) return false;
    const TextView v = pc_.video.textView();
    if (v.cursorVisible) return true;
    if (!v.blinkEnabled) return false;
    for (int i = 0; i < v.rows * v.cols; ++i) {
        // A cell is a character byte followed by its attribute, so cell 3 has its attribute at
        // offset 7. Bit 7 asks for blinking, and one such cell is enough.
        const uint8_t attr = pc_.machine.raw8(v.pageLinear + uint32_t(i) * 2 + 1);
        if (attr & 0x80) return true;
    }
    return false;
}

void WindowHost::mouseTo(int windowX, int windowY) {
    if (!pc_.mouse.present() || frame_.width <= 0 || frame_.height <= 0) return;
    const SDL_Rect r = screenRect();
    if (r.w <= 0 || r.h <= 0) return;
    // The screen pixel under the host pointer (held to the screen's edges).
    const int fx = std::clamp(int(int64_t(windowX - r.x) * frame_.width / r.w), 0, frame_.width - 1);
    const int fy = std::clamp(int(int64_t(windowY - r.y) * frame_.height / r.h), 0, frame_.height - 1);
    int x = fx, y = fy;
    if (pc_.video.textMode()) {
        // The driver counts a text cell as unitX x 8 of its virtual pixels.
        const TextView v = pc_.video.textView();
        const int ux = pc_.mouse.cellUnitX();
        const int uy = pc_.mouse.cellUnitY();
        const int col = fx / v.cellWidth;
        const int row = fy / v.cellHeight;
        // The cell and the place inside it are converted apart, so the column stays right when a
        // cell's dots and units differ: dot 5 of a 9-dot cell with a unit of 8 becomes 5 * 8 / 9 =
        // 4.
        x = col * ux + (fx % v.cellWidth) * ux / v.cellWidth;
        y = row * uy + (fy % v.cellHeight) * uy / v.cellHeight;
    } else if (frame_.width <= 360) {
        x = fx * 2;  // the 320-dot modes: the driver counts 640
    }
    if (x != pc_.mouse.x() || y != pc_.mouse.y()) pc_.mouse.hostMoveTo(x, y);
}

// Runs after each drained batch, so a program that shows or hides its pointer affects the host's
// only at the next service() or wait.
void WindowHost::updatePointerVisibility() {
    // While the program shows its own pointer, the host's would cover it.
    const bool hide = pc_.mouse.present() && pc_.mouse.showCount() >= 0;
    if (hide == pointerHidden_) return;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    pointerHidden_ = hide;
}

}  // namespace platform
