#include "console/key_decoder.h"

#include <array>
#include <optional>
#include <string_view>

#include "console/cp437.h"

namespace {

using std::chrono::milliseconds;

// ---------------------------------------------------------------------------
// The PC's extended keys and their scan codes
// ---------------------------------------------------------------------------

enum class Extended : std::uint8_t {
    up, down, left, right, home, end, insert, del, page_up, page_down,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

constexpr unsigned no_modifier = 0, shift = 1, alt = 2, ctrl = 4;

struct ScanCodes {
    Extended key;
    std::uint8_t plain, shifted, with_ctrl, with_alt;
};

// Shifted cursor keys give their plain codes, as on the PC's grey keys.
constexpr std::array<ScanCodes, 22> scan_codes = {{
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
}};

// Alt beats Ctrl beats Shift, as in the PC BIOS.
std::uint8_t scan_code_of(Extended key, unsigned modifiers) {
    const ScanCodes& codes = scan_codes[static_cast<std::size_t>(key)];
    if (modifiers & alt) return codes.with_alt;
    if (modifiers & ctrl) return codes.with_ctrl;
    if (modifiers & shift) return codes.shifted;
    return codes.plain;
}

// ---------------------------------------------------------------------------
// Key strings of xterm, the Linux console, rxvt, VT220, screen and tmux
// ---------------------------------------------------------------------------

struct FinalKey {
    char final_byte;
    Extended key;
    unsigned modifiers;
};

// CSI letter keys: normal cursor mode, and xterm's modified forms (CSI 1;5A).
// rxvt sends its shifted arrows with lower-case finals.
constexpr std::array<FinalKey, 14> csi_letter_keys = {{
    {'A', Extended::up, no_modifier},     {'B', Extended::down, no_modifier},
    {'C', Extended::right, no_modifier},  {'D', Extended::left, no_modifier},
    {'H', Extended::home, no_modifier},   {'F', Extended::end, no_modifier},
    {'P', Extended::f1, no_modifier},     {'Q', Extended::f2, no_modifier},
    {'R', Extended::f3, no_modifier},     {'S', Extended::f4, no_modifier},
    {'a', Extended::up, shift},           {'b', Extended::down, shift},
    {'c', Extended::right, shift},        {'d', Extended::left, shift},
}};

// SS3 keys: application cursor mode and VT100 function keys.  rxvt sends
// its Ctrl arrows with lower-case finals.
constexpr std::array<FinalKey, 14> ss3_keys = {{
    {'A', Extended::up, no_modifier},     {'B', Extended::down, no_modifier},
    {'C', Extended::right, no_modifier},  {'D', Extended::left, no_modifier},
    {'H', Extended::home, no_modifier},   {'F', Extended::end, no_modifier},
    {'P', Extended::f1, no_modifier},     {'Q', Extended::f2, no_modifier},
    {'R', Extended::f3, no_modifier},     {'S', Extended::f4, no_modifier},
    {'a', Extended::up, ctrl},            {'b', Extended::down, ctrl},
    {'c', Extended::right, ctrl},         {'d', Extended::left, ctrl},
}};

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
constexpr std::array<FinalKey, 5> linux_console_keys = {{
    {'A', Extended::f1, no_modifier}, {'B', Extended::f2, no_modifier},
    {'C', Extended::f3, no_modifier}, {'D', Extended::f4, no_modifier},
    {'E', Extended::f5, no_modifier},
}};

struct NumberedKey {
    int number;
    Extended key;
    unsigned modifiers;
};

// VT220 keys, CSI number ~.  25 to 34 are F13 to F20, which the Linux
// console, rxvt and VT220 keyboards give for Shift F3 to Shift F10.
constexpr std::array<NumberedKey, 28> numbered_keys = {{
    {1, Extended::home, no_modifier},   {2, Extended::insert, no_modifier},
    {3, Extended::del, no_modifier},    {4, Extended::end, no_modifier},
    {5, Extended::page_up, no_modifier}, {6, Extended::page_down, no_modifier},
    {7, Extended::home, no_modifier},   {8, Extended::end, no_modifier},
    {11, Extended::f1, no_modifier},    {12, Extended::f2, no_modifier},
    {13, Extended::f3, no_modifier},    {14, Extended::f4, no_modifier},
    {15, Extended::f5, no_modifier},    {17, Extended::f6, no_modifier},
    {18, Extended::f7, no_modifier},    {19, Extended::f8, no_modifier},
    {20, Extended::f9, no_modifier},    {21, Extended::f10, no_modifier},
    {23, Extended::f11, no_modifier},   {24, Extended::f12, no_modifier},
    {25, Extended::f3, shift},          {26, Extended::f4, shift},
    {28, Extended::f5, shift},          {29, Extended::f6, shift},
    {31, Extended::f7, shift},          {32, Extended::f8, shift},
    {33, Extended::f9, shift},          {34, Extended::f10, shift},
}};

struct ModifierSuffix {
    char final_byte;
    unsigned modifiers;
};

// rxvt marks modifiers by the final byte of a numbered key.
constexpr std::array<ModifierSuffix, 4> numbered_key_finals = {{
    {'~', no_modifier}, {'$', shift}, {'^', ctrl}, {'@', ctrl | shift},
}};

struct AltKey {
    char character;
    std::uint8_t scan_code;
};

// ESC before a character is that character with Alt held, as xterm's
// metaSendsEscape and most terminals send it; the PC gives the key's scan code.
constexpr std::array<AltKey, 49> alt_keys = {{
    {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22},
    {'i', 23}, {'o', 24}, {'p', 25}, {'[', 26}, {']', 27}, {'a', 30}, {'s', 31},
    {'d', 32}, {'f', 33}, {'g', 34}, {'h', 35}, {'j', 36}, {'k', 37}, {'l', 38},
    {';', 39}, {'\'', 40}, {'`', 41}, {'\\', 43}, {'z', 44}, {'x', 45}, {'c', 46},
    {'v', 47}, {'b', 48}, {'n', 49}, {'m', 50}, {',', 51}, {'.', 52}, {'/', 53},
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
    {'\r', 28}, {'\x7f', 14},
}};

template <typename Table, typename Key>
auto find(const Table& table, Key wanted, Key Table::value_type::*field)
    -> std::optional<typename Table::value_type> {
    for (const auto& entry : table)
        if (entry.*field == wanted) return entry;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Outcomes
// ---------------------------------------------------------------------------

DecodedKey character(std::uint8_t code, std::size_t length) {
    return {DecodedKey::Outcome::key, length, code, 0, {}};
}

DecodedKey extended(std::uint8_t scan_code, std::size_t length) {
    return {DecodedKey::Outcome::key, length, 0, scan_code, {}};
}

DecodedKey reject(std::size_t length) { return {DecodedKey::Outcome::reject, length, 0, 0, {}}; }

DecodedKey need_more(milliseconds wait) { return {DecodedKey::Outcome::need_more, 0, 0, 0, wait}; }

// A sequence not yet complete: wait for the rest, or give up on it whole.
DecodedKey incomplete(std::size_t length, milliseconds silence) {
    constexpr std::size_t longest_sequence = 32;
    if (length > longest_sequence || silence >= keys::sequence_wait) return reject(length);
    return need_more(keys::sequence_wait - silence);
}

std::optional<std::uint8_t> alt_scan_code(unsigned char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (auto alt_key = find(alt_keys, static_cast<char>(c), &AltKey::character)) return alt_key->scan_code;
    return std::nullopt;
}

// A sequence's introducer on its own, once the wait is over, was typed with
// Alt: ESC [ is Alt-[ and ESC O is Alt-O.
DecodedKey introducer_alone(unsigned char introducer, milliseconds silence) {
    if (silence < keys::sequence_wait) return need_more(keys::sequence_wait - silence);
    return extended(*alt_scan_code(introducer), 2);
}

// xterm's modifier parameter: 1 plus a bit mask of Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned xterm_modifiers(int parameter) {
    if (parameter < 2) return no_modifier;
    const unsigned mask = static_cast<unsigned>(parameter - 1);
    return (mask & 1 ? shift : 0) | (mask & (2 | 8) ? alt : 0) | (mask & 4 ? ctrl : 0);
}

struct Parameters {
    int first = -1;   // -1: absent
    int second = -1;
    bool valid = true;
};

Parameters parse_parameters(std::span<const unsigned char> bytes) {
    Parameters parsed;
    int index = 0;
    int value = -1;
    for (unsigned char c : bytes) {
        if (c >= '0' && c <= '9') {
            // No key has a number this long; it stops growing before it can overflow.
            if (value > 9999) continue;
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 9999) parsed.valid = false;
        } else if (c == ';') {
            (index == 0 ? parsed.first : parsed.second) = value;
            value = -1;
            if (++index > 1) parsed.valid = false;
        } else {
            parsed.valid = false;  // private markers and intermediates: no key of ours
        }
    }
    if (index == 0) parsed.first = value;
    else if (index == 1) parsed.second = value;
    return parsed;
}

// ESC [ ...
DecodedKey decode_control_sequence(std::span<const unsigned char> bytes, milliseconds silence) {
    if (bytes.size() == 2) return introducer_alone('[', silence);

    if (bytes[2] == '[') {
        if (bytes.size() == 3) return incomplete(3, silence);
        auto key = find(linux_console_keys, static_cast<char>(bytes[3]), &FinalKey::final_byte);
        return key ? extended(scan_code_of(key->key, key->modifiers), 4) : reject(4);
    }

    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F && bytes[end] != '$') ++end;
    if (end == bytes.size()) return incomplete(bytes.size(), silence);

    const std::size_t length = end + 1;
    const char final_byte = static_cast<char>(bytes[end]);
    if (!(final_byte == '$' || (final_byte >= 0x40 && final_byte <= 0x7E))) return reject(length);

    const Parameters parameters = parse_parameters(bytes.subspan(2, end - 2));
    if (!parameters.valid) return reject(length);
    const unsigned modifiers = xterm_modifiers(parameters.second);

    if (auto suffix = find(numbered_key_finals, final_byte, &ModifierSuffix::final_byte)) {
        auto key = find(numbered_keys, parameters.first, &NumberedKey::number);
        if (!key) return reject(length);
        return extended(scan_code_of(key->key, key->modifiers | suffix->modifiers | modifiers), length);
    }
    if (parameters.first > 1) return reject(length);
    auto key = find(csi_letter_keys, final_byte, &FinalKey::final_byte);
    return key ? extended(scan_code_of(key->key, key->modifiers | modifiers), length) : reject(length);
}

// ESC O ...; some terminals put a modifier digit before the final.
DecodedKey decode_single_shift(std::span<const unsigned char> bytes, milliseconds silence) {
    if (bytes.size() == 2) return introducer_alone('O', silence);
    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == bytes.size()) return incomplete(bytes.size(), silence);
    const std::size_t length = end + 1;
    const Parameters parameters = parse_parameters(bytes.subspan(2, end - 2));
    auto key = find(ss3_keys, static_cast<char>(bytes[end]), &FinalKey::final_byte);
    if (!key || !parameters.valid) return reject(length);
    return extended(scan_code_of(key->key, key->modifiers | xterm_modifiers(parameters.first)), length);
}

// A character typed on a UTF-8 terminal gives its CP437 code, as on the PC.
DecodedKey decode_utf8(std::span<const unsigned char> bytes, milliseconds silence) {
    const cp437::Utf8Character typed =
        cp437::first_utf8_character({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    switch (typed.status) {
    case cp437::Utf8Character::Status::cut_off: return incomplete(typed.length, silence);
    case cp437::Utf8Character::Status::invalid: return reject(typed.length);
    case cp437::Utf8Character::Status::whole: break;
    }
    auto code = cp437::from_unicode(typed.code_point);
    return code ? character(*code, typed.length) : reject(typed.length);
}

}  // namespace

DecodedKey KeyDecoder::decode(std::span<const unsigned char> bytes, milliseconds silence) const {
    const unsigned char first = bytes[0];
    if (first == 0) return extended(keys::ctrl_2_scan_code, 1);
    if (first != keys::escape) {
        if (first >= 0x80 && settings_.utf8) return decode_utf8(bytes, silence);
        if (first == settings_.erase_character) return character(keys::backspace, 1);
        return character(first, 1);
    }

    if (bytes.size() == 1) {
        if (silence >= keys::lone_escape_wait) return character(keys::escape, 1);
        return need_more(keys::lone_escape_wait - silence);
    }
    switch (bytes[1]) {
    case '[': return decode_control_sequence(bytes, silence);
    case 'O': return decode_single_shift(bytes, silence);
    case keys::escape: return character(keys::escape, 1);
    default:
        if (auto scan_code = alt_scan_code(bytes[1])) return extended(*scan_code, 2);
        return reject(2);
    }
}
