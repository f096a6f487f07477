#pragma once
// ============================================================================
// PC keys: a key as the PC gives it, and every code the PC BIOS gives
// ============================================================================
// A key with a character gives its CP437 code.  A key without one gives 0
// and then a second code: its scan code, or another code where Shift, Ctrl
// or Alt is held.  A key of the main block typed with Alt gives 0 and its
// scan code too.  Every way in to the console (a terminal's key strings, a
// Windows console's key records, a redirected input's bytes) ends in a Key,
// and every key the console reads is one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct Key {
    std::uint8_t code;           // the character's CP437 code; 0 announces an extended key
    std::uint8_t scan_code = 0;  // the extended key's second code

    friend bool operator==(const Key&, const Key&) = default;
};

namespace pc_keys {

inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t backspace = 8;
// DEL, which the PC gives for Ctrl-Backspace.
inline constexpr std::uint8_t ctrl_backspace = 127;

// Ctrl and a letter gives the letter's place in the alphabet, Ctrl-C 3;
// Ctrl with one of the five after Z, [ to _, gives 27 to 31.
constexpr std::uint8_t control(char key) { return static_cast<std::uint8_t>(key & 0x1F); }

// Ctrl-2 (Ctrl-@, Ctrl-Space) sends NUL, which the PC gives as an extended
// key of its own; a 0 with a 0 after it would be no key at all.
inline constexpr std::uint8_t ctrl_2_scan_code = 3;

enum class Extended : std::uint8_t {
    up, down, left, right, home, end, insert, del, page_up, page_down,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

inline constexpr unsigned no_modifier = 0, shift = 1, alt = 2, ctrl = 4;

struct ScanCodes {
    Extended key;
    std::uint8_t plain, shifted, with_ctrl, with_alt;
};

// Indexed by Extended.  Shifted cursor keys give their plain codes, as on
// the PC's grey keys.
inline constexpr auto scan_codes = std::to_array<ScanCodes>({
    {Extended::up, 72, 72, 141, 152},
    {Extended::down, 80, 80, 145, 160},
    {Extended::left, 75, 75, 115, 155},
    {Extended::right, 77, 77, 116, 157},
    {Extended::home, 71, 71, 119, 151},
    {Extended::end, 79, 79, 117, 159},
    {Extended::insert, 82, 82, 146, 162},
    {Extended::del, 83, 83, 147, 163},
    {Extended::page_up, 73, 73, 132, 153},
    {Extended::page_down, 81, 81, 118, 161},
    {Extended::f1, 59, 84, 94, 104},
    {Extended::f2, 60, 85, 95, 105},
    {Extended::f3, 61, 86, 96, 106},
    {Extended::f4, 62, 87, 97, 107},
    {Extended::f5, 63, 88, 98, 108},
    {Extended::f6, 64, 89, 99, 109},
    {Extended::f7, 65, 90, 100, 110},
    {Extended::f8, 66, 91, 101, 111},
    {Extended::f9, 67, 92, 102, 112},
    {Extended::f10, 68, 93, 103, 113},
    {Extended::f11, 133, 135, 137, 139},
    {Extended::f12, 134, 136, 138, 140},
});

static_assert([] {
    for (std::size_t i = 0; i < scan_codes.size(); ++i)
        if (static_cast<std::size_t>(scan_codes[i].key) != i) return false;
    return scan_codes.size() == static_cast<std::size_t>(Extended::f12) + 1;
}(), "scan codes are looked up by their key's place");

// Alt beats Ctrl beats Shift, as in the PC BIOS.
constexpr std::uint8_t scan_code_of(Extended key, unsigned modifiers) {
    const ScanCodes& codes = scan_codes[static_cast<std::size_t>(key)];
    if (modifiers & alt) return codes.with_alt;
    if (modifiers & ctrl) return codes.with_ctrl;
    if (modifiers & shift) return codes.shifted;
    return codes.plain;
}

constexpr Key extended_key(Extended key, unsigned modifiers = no_modifier) {
    return {0, scan_code_of(key, modifiers)};
}

struct AltKey {
    char character;  // as on the key of a US keyboard, unshifted
    std::uint8_t scan_code;
};

// The keys of the main block that give a code with Alt: the key's scan
// code, but 120 to 131 for the row of digits.
inline constexpr auto alt_keys = std::to_array<AltKey>({
    {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22},
    {'i', 23}, {'o', 24}, {'p', 25}, {'[', 26}, {']', 27}, {'a', 30}, {'s', 31},
    {'d', 32}, {'f', 33}, {'g', 34}, {'h', 35}, {'j', 36}, {'k', 37}, {'l', 38},
    {';', 39}, {'\'', 40}, {'`', 41}, {'\\', 43}, {'z', 44}, {'x', 45}, {'c', 46},
    {'v', 47}, {'b', 48}, {'n', 49}, {'m', 50}, {',', 51}, {'.', 52}, {'/', 53},
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
    {'\r', 28}, {'\x7f', 14},
});

// The Alt code of the key with that scan code, if it has one.  The digit
// row's scan codes are 2 to 13, from 1 to =; its entries above hold Alt
// codes from 120 up, which are no key's scan code.
constexpr std::optional<std::uint8_t> alt_code_of_scan_code(std::uint8_t scan_code) {
    constexpr std::uint8_t first_alt_digit = 120;
    if (scan_code >= 2 && scan_code <= 13) return static_cast<std::uint8_t>(scan_code - 2 + first_alt_digit);
    if (scan_code >= first_alt_digit) return std::nullopt;
    for (const AltKey& key : alt_keys)
        if (key.scan_code == scan_code) return scan_code;
    return std::nullopt;
}

}  // namespace pc_keys
