#pragma once
// ============================================================================
// Windows keys: a console's key event records to PC key codes
// ============================================================================
// ReadConsoleInputW reports each key going down and coming up, with its
// virtual key code, its scan code (the PC's own), its UTF-16 character and
// the state of the modifier and lock keys.  The PC gives a character code,
// or 0 and a second code for a key without one.  The mapping is a pure
// function of one record, so that it builds and is tested on any system.

#include <cstdint>
#include <optional>

#include "console/keys/pc_keys.h"

// The fields of a KEY_EVENT_RECORD that decide the key, as plain integers.
struct WindowsKeyEvent {
    bool key_down;             // bKeyDown
    std::uint16_t virtual_key;  // wVirtualKeyCode
    std::uint16_t scan_code;    // wVirtualScanCode
    char16_t character;         // uChar.UnicodeChar; 0 for none
    std::uint32_t control_keys;  // dwControlKeyState
};

// dwControlKeyState's flags.
namespace control_key {
inline constexpr std::uint32_t right_alt = 0x0001, left_alt = 0x0002, right_ctrl = 0x0004, left_ctrl = 0x0008,
                               shift = 0x0010, num_lock = 0x0020, scroll_lock = 0x0040, caps_lock = 0x0080,
                               enhanced_key = 0x0100;
}  // namespace control_key

// The key a record gives, if any: none for a key coming up, a modifier or
// lock key on its own, a dead key, the first half of a surrogate pair, or a
// key the PC has no code for.
std::optional<Key> pc_key_of(const WindowsKeyEvent& event);
