// The keyboard: host keys arrive through IRQ 1 into the BIOS key ring;
// INT 16h serves the programs from it. Key words hold the scan code of
// the physical key (as on a US keyboard) in the high byte and the CP437
// character in the low byte; extended keys have character 0.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/pc/machine.hpp"

namespace platform {

namespace shift {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
}  // namespace shift

class Keyboard {
public:
    explicit Keyboard(Machine& m) : m_(m) {}
    void install();  // INT 09h, INT 16h, an empty ring

    // Host side: a key press that the keyboard interrupt puts into the ring.
    void press(uint16_t keyWord);
    // Host side: a shift key held or let go (bits of the shift flags).
    void setShiftKey(uint8_t bits, bool down);
    bool ringEmpty() const;
    int ringCount() const;
    bool pendingKeys() const { return !pending_.empty(); }

    void int09(Regs& r);
    void int16(Regs& r);

private:
    Machine& m_;
    std::deque<uint16_t> pending_;
    // Last: the vectors go back before the state the handlers use.
    VectorHook int09Hook_, int16Hook_;
    bool ringPush(uint16_t word);
    std::optional<uint16_t> ringPeek() const;
    void ringPop();
};

// Key words of keys as a US keyboard gives them; German letters at the
// places of a German keyboard (ä on the US ' key, and so on).
// 0 when the character has no key.
uint16_t keyWordForChar(uint8_t cp437);
// Named keys of the key scripts: "Enter", "Esc", "Tab", "Bksp", "Up",
// "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
// "F1".."F10", "Alt+X", "Ctrl+X", "Shift+Tab", "Ctrl+Left", ...
// 0 when the name is unknown.
uint16_t keyWordForName(std::string_view name);
// Scan code of the key that gives this letter or digit (US layout); 0 if none.
uint8_t scanCodeForChar(uint8_t ch);

}  // namespace platform
