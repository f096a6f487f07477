#include "console/keys/windows_key_events.h"

#include <array>

#include "system/cp437.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using pc_keys::Extended;

// ---------------------------------------------------------------------------
// Virtual key codes
// ---------------------------------------------------------------------------

namespace virtual_key {
inline constexpr std::uint16_t clear = 0x0C, alt = 0x12, escape = 0x1B, prior = 0x21, next = 0x22, end = 0x23,
                               home = 0x24, left = 0x25, up = 0x26, right = 0x27, down = 0x28, insert = 0x2D,
                               del = 0x2E, digit_2 = 0x32, numpad_0 = 0x60, numpad_9 = 0x69, f1 = 0x70, f12 = 0x7B;
}  // namespace virtual_key

#if defined(_WIN32)
static_assert(virtual_key::clear == VK_CLEAR && virtual_key::alt == VK_MENU && virtual_key::escape == VK_ESCAPE &&
              virtual_key::prior == VK_PRIOR && virtual_key::next == VK_NEXT && virtual_key::end == VK_END &&
              virtual_key::home == VK_HOME && virtual_key::left == VK_LEFT && virtual_key::up == VK_UP &&
              virtual_key::right == VK_RIGHT && virtual_key::down == VK_DOWN && virtual_key::insert == VK_INSERT &&
              virtual_key::del == VK_DELETE && virtual_key::numpad_0 == VK_NUMPAD0 &&
              virtual_key::numpad_9 == VK_NUMPAD9 && virtual_key::f1 == VK_F1 && virtual_key::f12 == VK_F12);
static_assert(control_key::right_alt == RIGHT_ALT_PRESSED && control_key::left_alt == LEFT_ALT_PRESSED &&
              control_key::right_ctrl == RIGHT_CTRL_PRESSED && control_key::left_ctrl == LEFT_CTRL_PRESSED &&
              control_key::shift == SHIFT_PRESSED && control_key::num_lock == NUMLOCK_ON &&
              control_key::scroll_lock == SCROLLLOCK_ON && control_key::caps_lock == CAPSLOCK_ON &&
              control_key::enhanced_key == ENHANCED_KEY);
#endif

struct ExtendedKey {
    std::uint16_t virtual_key;
    Extended key;
};

// F1 to F12 follow in the virtual key codes as in the PC's keys.
constexpr auto cursor_keys = std::to_array<ExtendedKey>({
    {virtual_key::up, Extended::up},         {virtual_key::down, Extended::down},
    {virtual_key::left, Extended::left},     {virtual_key::right, Extended::right},
    {virtual_key::home, Extended::home},     {virtual_key::end, Extended::end},
    {virtual_key::insert, Extended::insert}, {virtual_key::del, Extended::del},
    {virtual_key::prior, Extended::page_up}, {virtual_key::next, Extended::page_down},
});

std::optional<Extended> extended_key_of(std::uint16_t code) {
    if (code >= virtual_key::f1 && code <= virtual_key::f12)
        return static_cast<Extended>(static_cast<unsigned>(Extended::f1) + (code - virtual_key::f1));
    for (const ExtendedKey& key : cursor_keys)
        if (key.virtual_key == code) return key.key;
    return std::nullopt;
}

unsigned modifiers_of(std::uint32_t control_keys) {
    return (control_keys & control_key::shift ? pc_keys::shift : 0) |
           (control_keys & (control_key::left_ctrl | control_key::right_ctrl) ? pc_keys::ctrl : 0) |
           (control_keys & (control_key::left_alt | control_key::right_alt) ? pc_keys::alt : 0);
}

// The keypad's cursor keys (NumLock off) and digits (NumLock on) typed
// with Alt held spell a character code, which Windows gives when Alt comes
// up; the grey cursor keys come with ENHANCED_KEY.  Wine 8 sets that flag
// on no key, so that under wine Alt with a grey cursor key gives nothing.
bool is_keypad_digit_with_alt(const WindowsKeyEvent& event, unsigned modifiers) {
    if (modifiers != pc_keys::alt && modifiers != (pc_keys::alt | pc_keys::shift)) return false;
    const std::uint16_t code = event.virtual_key;
    if (code >= virtual_key::numpad_0 && code <= virtual_key::numpad_9) return true;
    if (event.control_keys & control_key::enhanced_key) return false;
    return code == virtual_key::clear || code == virtual_key::insert ||
           (code >= virtual_key::prior && code <= virtual_key::down);
}

constexpr Key character(std::uint8_t code) { return {code, 0}; }
constexpr Key extended(std::uint8_t scan_code) { return {0, scan_code}; }

// A UTF-16 unit as the PC would have it.  Every character past U+FFFF is
// one the PC lacks: a pair of surrogates gives one '?', at its second half.
std::optional<Key> from_utf16(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) return std::nullopt;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return character('?');
    return character(cp437::from_unicode(unit).value_or('?'));
}

}  // namespace

std::optional<Key> pc_key_of(const WindowsKeyEvent& event) {
    // The one record coming up that counts: Alt's, with the character that
    // the keypad digits typed under it spelled.
    if (!event.key_down) {
        if (event.virtual_key == virtual_key::alt && event.character != 0) return from_utf16(event.character);
        return std::nullopt;
    }
    const unsigned modifiers = modifiers_of(event.control_keys);
    if (is_keypad_digit_with_alt(event, modifiers)) return std::nullopt;
    if (auto key = extended_key_of(event.virtual_key)) return pc_keys::extended_key(*key, modifiers);

    // Wine 8 gives Escape without its character.
    if (event.virtual_key == virtual_key::escape) return character(pc_keys::escape);
    if (event.character == 0) {
        if (event.virtual_key == virtual_key::digit_2 && (modifiers & pc_keys::ctrl))
            return extended(pc_keys::ctrl_2_scan_code);
        return std::nullopt;  // a modifier, a lock key, a dead key, or a key the PC lacks
    }
    // Alt without Ctrl makes a key of the main block an extended key.  Ctrl
    // and Alt together are AltGr, and come with the character it types.
    if ((modifiers & pc_keys::alt) && !(modifiers & pc_keys::ctrl) && event.scan_code <= 0xFF) {
        if (auto code = pc_keys::alt_code_of_scan_code(static_cast<std::uint8_t>(event.scan_code)))
            return extended(*code);
    }
    return from_utf16(event.character);
}
