/*
 * Turns a key script into a list of steps and plays them into the machine's keyboard and mouse
 * while the program waits. The parser goes through the text once and stops at the first fault, so
 * a bad script gives no steps. The player is driven by onIdle: a call first settles what an
 * earlier step left open (a key due after its shift key, something held, a wait) and only then
 * takes further steps. nextDeadline works from the same state.
 */
#include "platform/host/key_script.hpp"

#include <charconv>

#include "platform/pc/cp437.hpp"
#include "platform/devices/keyboard.hpp"
#include "platform/devices/pc.hpp"

namespace platform {

namespace {

constexpr uint64_t kTickUs = 54925;

// Takes the whole of s as a decimal number, spaces around it allowed: " 7 " gives 7, "7x" and ""
// fail. from_chars stops at the first foreign character, so the end pointer is compared too.
bool parseInt(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parsePair(std::string_view s, int& a, int& b) {
    const auto comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return parseInt(s.substr(0, comma), a) && parseInt(s.substr(comma + 1), b);
}

ScriptStep keyStep(uint16_t word) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Key;
    s.keyWord = word;
    return s;
}

int buttonNumber(std::string_view s) {
    if (s == "left") return 0;
    if (s == "right") return 1;
    if (s == "middle") return 2;
    return -1;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Must come before the search for a closing brace, or "{{" would be read as the start of a
        // command.
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            steps.push_back(keyStep(keyWordForChar('{')));
            i += 2;
            continue;
        }
        if (c != '{') {
            // decodeUtf8 moves i past the character, so its start is kept for the message.
            // Positions are 1-based and count bytes, not characters.
            const std::size_t at = i;
            const char32_t u = decodeUtf8(text, i);
            const int code = unicodeToCp437(u);
            const uint16_t word = code < 0 ? 0 : keyWordForChar(uint8_t(code));
            if (word == 0) {
                error = "no key gives the character at position " + std::to_string(at + 1);
                return std::nullopt;
            }
            steps.push_back(keyStep(word));
            continue;
        }
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            error = "unclosed { at position " + std::to_string(i + 1);
            return std::nullopt;
        }
        const std::string_view body = text.substr(i + 1, close - i - 1);
        const std::size_t at = i + 1;
        i = close + 1;
        const std::size_t space = body.find(' ');
        const std::string_view word = body.substr(0, space);
        // The argument is everything after the first space, so a file name may hold spaces: {dump
        // my screen.txt} gives "my screen.txt".
        const std::string_view arg = space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
        ScriptStep s;
        auto bad = [&](std::string_view what) {
            error = std::string(what) + " {" + std::string(body) + "} at position " + std::to_string(at);
            return std::nullopt;
        };
        if (word == "Alt" && arg.empty()) {
            s.kind = ScriptStep::Kind::AltTap;
        } else if (word == "wait") {
            // {wait 2} is 2 * 54925 = 109850 us, {wait 2s} is 2000000 us. A bare {wait} fails, as
            // parseInt rejects an empty number.
            std::string_view n = arg;
            uint64_t unit = kTickUs;
            if (!n.empty() && n.back() == 's') {
                n.remove_suffix(1);
                unit = 1000000;
            }
            int count = 0;
            if (!parseInt(n, count) || count < 0) return bad("bad wait");
            s.kind = ScriptStep::Kind::Wait;
            s.waitUs = uint64_t(count) * unit;
        } else if (word == "click" || word == "rclick" || word == "move" || word == "movepx") {
            if (!parsePair(arg, s.a, s.b)) return bad("bad position in");
            s.kind = word == "click"    ? ScriptStep::Kind::Click
                     : word == "rclick" ? ScriptStep::Kind::RightClick
                     : word == "move"   ? ScriptStep::Kind::Move
                                        : ScriptStep::Kind::MovePixels;
            // Text positions start at 1 because the player subtracts 1 to get a cell; movepx takes
            // its numbers as they come, zero and negative ones included.
            if (s.kind != ScriptStep::Kind::MovePixels && (s.a < 1 || s.b < 1)) return bad("bad position in");
        } else if (word == "press" || word == "release") {
            s.a = buttonNumber(arg);
            if (s.a < 0) return bad("bad button in");
            s.kind = word == "press" ? ScriptStep::Kind::Press : ScriptStep::Kind::Release;
        } else if (word == "dump" || word == "shot") {
            if (arg.empty()) return bad("no file in");
            s.kind = word == "dump" ? ScriptStep::Kind::Dump : ScriptStep::Kind::Shot;
            s.file = std::string(arg);
        } else if (arg.empty() && keyWordForName(word) != 0) {
            // AltKey and CtrlKey make the player put the shift key down one wait ahead of the key;
            // other names are pressed in one go.
            s.kind = word.substr(0, 4) == "Alt+"    ? ScriptStep::Kind::AltKey
                     : word.substr(0, 5) == "Ctrl+" ? ScriptStep::Kind::CtrlKey
                                                    : ScriptStep::Kind::Key;
            s.keyWord = keyWordForName(word);
        } else {
            return bad("unknown key");
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

ScriptPlayer::ScriptPlayer(Pc& pc, std::vector<ScriptStep> steps, Writer dump, Writer shot)
    : pc_(pc), steps_(std::move(steps)), dump_(std::move(dump)), shot_(std::move(shot)) {}

// The time at which onIdle next has something to do by the clock alone. A key due after its shift
// key is asked for at once, as releaseAt_ is not set for it yet. Nothing comes back when the next
// step is a key waiting for an empty ring: that hangs on the program, not on time.
std::optional<uint64_t> ScriptPlayer::nextDeadline(const Machine& m) const {
    if (keyAfterShift_) return m.nowUs();
    std::optional<uint64_t> d;
    if (holding()) d = releaseAt_;
    if (waiting_ && (!d || waitUntil_ < *d)) d = waitUntil_;
    return d;
}

// Returns true when input went to the machine, false when there is none to give for now. A call
// plays at most one input step, so the program gets to run between them.
bool ScriptPlayer::onIdle(Machine& m, PollKind kind) {
    const uint64_t now = m.nowUs();
    // Has to come before the holding() test: heldShift_ is set already but releaseAt_ still
    // carries an older value, so the shift key could go up before its key was pressed.
    if (keyAfterShift_) {
        // The program has had its look at the shift flags since the shift
        // key went down: now the key.
        pc_.keyboard.press(*keyAfterShift_);
        keyAfterShift_.reset();
        releaseAt_ = now + 2 * kTickUs;
        return true;
    }
    if (holding()) {
        if (now < releaseAt_) return false;
        if (heldButton_ >= 0) pc_.mouse.hostButton(heldButton_, false);
        if (heldShift_ != 0) pc_.keyboard.setShiftKey(heldShift_, false);
        heldButton_ = -1;
        heldShift_ = 0;
        return true;
    }
    if (waiting_) {
        if (now < waitUntil_) return false;
        waiting_ = false;
    }
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_];
        // Script rows and columns count from 1, mouse positions from 0: with a cell unit of 8,
        // column 5 gives x = 32.
        auto cellX = [&](int col) { return (col - 1) * pc_.mouse.cellUnitX(); };
        auto cellY = [&](int row) { return (row - 1) * pc_.mouse.cellUnitY(); };
        switch (s.kind) {
        case ScriptStep::Kind::Key:
        case ScriptStep::Kind::AltKey:
        case ScriptStep::Kind::CtrlKey:
            // The next key only when the program has taken the last one.
            if (!pc_.keyboard.ringEmpty() || pc_.keyboard.pendingKeys()) return false;
            if (s.kind == ScriptStep::Kind::Key) {
                pc_.keyboard.press(s.keyWord);
            } else {
                // First the shift key alone; the key follows at the next wait.
                heldShift_ = s.kind == ScriptStep::Kind::AltKey ? shift::kAlt : shift::kCtrl;
                pc_.keyboard.setShiftKey(heldShift_, true);
                keyAfterShift_ = s.keyWord;
            }
            ++next_;
            return true;
        case ScriptStep::Kind::AltTap:
            pc_.keyboard.setShiftKey(shift::kAlt, true);
            heldShift_ = shift::kAlt;
            // No key follows a tap, so the release time is set here, 109850 us from now.
            releaseAt_ = now + 2 * kTickUs;
            ++next_;
            return true;
        case ScriptStep::Kind::Wait:
            ++next_;
            if (s.waitUs == 0) continue;
            waiting_ = true;
            waitUntil_ = now + s.waitUs;
            return false;
        case ScriptStep::Kind::Click:
        case ScriptStep::Kind::RightClick:
            pc_.mouse.hostMoveTo(cellX(s.b), cellY(s.a));
            heldButton_ = s.kind == ScriptStep::Kind::Click ? 0 : 1;
            pc_.mouse.hostButton(heldButton_, true);
            releaseAt_ = now + kTickUs;
            ++next_;
            return true;
        case ScriptStep::Kind::Move:
            pc_.mouse.hostMoveTo(cellX(s.b), cellY(s.a));
            ++next_;
            return true;
        case ScriptStep::Kind::MovePixels:
            pc_.mouse.hostMoveTo(s.a, s.b);
            ++next_;
            return true;
        case ScriptStep::Kind::Press:
        case ScriptStep::Kind::Release:
            // heldButton_ stays -1, so the button is down until a release step: {press left}{move
            // 3,10}{release left} drags.
            pc_.mouse.hostButton(s.a, s.kind == ScriptStep::Kind::Press);
            ++next_;
            return true;
        case ScriptStep::Kind::Dump:
            // No return after this: the next step follows in the same call. Without a writer the
            // step does nothing.
            if (dump_) dump_(s.file);
            ++next_;
            continue;
        case ScriptStep::Kind::Shot:
            if (shot_) shot_(s.file);
            ++next_;
            continue;
        }
    }
    (void)kind;
    return false;
}

}  // namespace platform
