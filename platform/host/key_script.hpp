// Key and mouse scripts: what a user would type and click, for headless
// and scripted runs and for tests.
//
//   plain characters    typed as they stand (UTF-8; line ends are ignored)
//   {Enter} {Esc} {Tab} {Bksp} {Up} {Down} {Left} {Right} {Home} {End}
//   {PgUp} {PgDn} {Ins} {Del} {F1}..{F10} {Shift+Tab}
//   {Alt+X} {Ctrl+X}    as a person types them: Alt (Ctrl) goes down, the
//                       program gets to see it, then the key, then the
//                       Alt (Ctrl) key is let go
//   {Alt}               a tap of the Alt key alone
//   {wait N} {wait Ns}  let N ticks or N seconds pass
//   {click R,C} {rclick R,C} {move R,C}   text row and column (1-based)
//   {movepx X,Y}        mouse position in the driver's pixels
//   {press B} {release B}   B = left, right or middle
//   {dump FILE} {shot FILE} the text screen (UTF-8) or a PNG, now
//   {{                  a "{" typed
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.hpp"

namespace platform {

class Pc;

struct ScriptStep {
    enum class Kind { Key, AltKey, CtrlKey, AltTap, Wait, Click, RightClick, Move, MovePixels, Press, Release, Dump, Shot };
    Kind kind = Kind::Key;
    uint16_t keyWord = 0;   // Key, AltKey, CtrlKey
    uint64_t waitUs = 0;    // Wait
    int a = 0, b = 0;       // row, column / x, y / button
    std::string file;       // Dump, Shot
    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// Parses a script. On a fault returns nothing and says what and where.
std::optional<std::vector<ScriptStep>> parseKeyScript(std::string_view utf8, std::string& error);

// Plays a script into a PC whenever the program waits. Keys are typed
// one at a time when the key ring is empty, so a program that clears the
// ring loses none; a click holds the button for one tick. A key with Alt
// or Ctrl comes the next time the program waits after the shift key went
// down, so a program that reads the shift flags before the key sees them
// held; the shift key is let go two ticks after the key.
class ScriptPlayer : public IdleAgent {
public:
    using Writer = std::function<void(const std::string& file)>;
    ScriptPlayer(Pc& pc, std::vector<ScriptStep> steps, Writer dump = {}, Writer shot = {});

    bool onIdle(Machine& m, PollKind kind) override;
    std::optional<uint64_t> nextDeadline(const Machine& m) const override;
    bool finished() const override {
        return next_ >= steps_.size() && !holding() && !waiting_ && !keyAfterShift_;
    }
    // Steps still to play.
    std::size_t remaining() const { return steps_.size() - next_; }

private:
    Pc& pc_;
    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    Writer dump_, shot_;
    uint64_t waitUntil_ = 0;
    bool waiting_ = false;
    // A button or shift keys (bits of the shift flags) held, to be let go
    // at releaseAt_.
    int heldButton_ = -1;
    uint8_t heldShift_ = 0;
    uint64_t releaseAt_ = 0;
    // The key of an {Alt+X} or {Ctrl+X} whose shift key is down already.
    std::optional<uint16_t> keyAfterShift_;
    bool holding() const { return heldButton_ >= 0 || heldShift_ != 0; }
};

}  // namespace platform
