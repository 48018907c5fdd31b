// Host keys to PC keys: SDL's physical keys as the scan codes of a US PC
// keyboard (set 1), and the BIOS key words their presses give. Printable
// characters come from the host's keyboard layout (SDL text input), paired
// with the scan code of the physical key that typed them.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace platform {

// Set-1 scan code of a physical key; 0 for keys a PC keyboard lacks.
uint8_t pcScanCode(SDL_Scancode sc);
// Shift-flag bits (platform::shift) of a modifier key; 0 for other keys.
uint8_t shiftBitsOf(SDL_Scancode sc);

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;    // left Alt
    bool altGr = false;  // right Alt / AltGr: it may type a character of the layout
    bool numLock = false;
};
KeyModifiers keyModifiers(uint16_t sdlMod);

enum class KeyKind {
    None,      // nothing for the program (a dead key, a key the PC lacks)
    Modifier,  // a shift key: shiftBits
    Word,      // a key word of its own: extended keys, Ctrl and Alt combinations
    Text,      // a character from the text input follows; scan pairs with it
};

struct KeyAction {
    KeyKind kind = KeyKind::None;
    uint16_t word = 0;  // Word: the key word; Text: the word when no text comes (AltGr as Alt), or 0
    uint8_t scan = 0;
    uint8_t shiftBits = 0;
    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// What pressing a key gives. sym is the layout's key (for the letter of
// Ctrl and Alt combinations).
KeyAction keyDownAction(SDL_Scancode sc, SDL_Keycode sym, KeyModifiers mods);

// The key word of a typed CP437 character with the scan code of the key
// that typed it; scan 0 when no key press goes with it, then the key
// that gives the character on a US (or, for the umlauts, German) keyboard.
uint16_t typedKeyWord(uint8_t cp437, uint8_t scan);

// Pairs SDL's key-down and text-input events (a key down comes before
// the text it types) and gives key words and shift-key changes.
class KeyTranslator {
public:
    using PressFn = std::function<void(uint16_t keyWord)>;
    using ShiftFn = std::function<void(uint8_t bits, bool down)>;
    KeyTranslator(PressFn press, ShiftFn shift) : press_(std::move(press)), shift_(std::move(shift)) {}

    void keyDown(SDL_Scancode sc, SDL_Keycode sym, uint16_t sdlMod);
    void keyUp(SDL_Scancode sc);
    void text(std::string_view utf8);
    // The end of a batch of events: a key whose text did not come gives
    // its own word, if it has one.
    void endOfEvents();
    // The window lost the keyboard: every held shift key is let go.
    void releaseAll();

private:
    PressFn press_;
    ShiftFn shift_;
    bool pending_ = false;      // a Text key waits for its character
    uint8_t pendingScan_ = 0;
    uint16_t pendingWord_ = 0;
    bool swallow_ = false;      // a Word key: the text it may also type is not a key
    std::array<bool, 6> held_{};  // LShift, RShift, LCtrl, RCtrl, LAlt, RAlt

    uint8_t heldBits() const;
    void flushPending();
};

}  // namespace platform
