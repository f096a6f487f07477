#include "console/keys/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "system/cp437.h"

namespace {

using std::chrono::milliseconds;

constexpr unsigned char BEL = 7;
// What the PC stores for a character it lacks.
constexpr unsigned char unknown_character = '?';
constexpr unsigned char ESC = pc_keys::escape;

using namespace pc_keys;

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
constexpr auto csi_letter_keys = std::to_array<FinalKey>({
    {'A', Extended::up, no_modifier},     {'B', Extended::down, no_modifier},
    {'C', Extended::right, no_modifier},  {'D', Extended::left, no_modifier},
    {'H', Extended::home, no_modifier},   {'F', Extended::end, no_modifier},
    {'P', Extended::f1, no_modifier},     {'Q', Extended::f2, no_modifier},
    {'R', Extended::f3, no_modifier},     {'S', Extended::f4, no_modifier},
    {'a', Extended::up, shift},           {'b', Extended::down, shift},
    {'c', Extended::right, shift},        {'d', Extended::left, shift},
});

// SS3 keys: application cursor mode and VT100 function keys.  rxvt sends
// its Ctrl arrows with lower-case finals.
constexpr auto ss3_keys = std::to_array<FinalKey>({
    {'A', Extended::up, no_modifier},     {'B', Extended::down, no_modifier},
    {'C', Extended::right, no_modifier},  {'D', Extended::left, no_modifier},
    {'H', Extended::home, no_modifier},   {'F', Extended::end, no_modifier},
    {'P', Extended::f1, no_modifier},     {'Q', Extended::f2, no_modifier},
    {'R', Extended::f3, no_modifier},     {'S', Extended::f4, no_modifier},
    {'a', Extended::up, ctrl},            {'b', Extended::down, ctrl},
    {'c', Extended::right, ctrl},         {'d', Extended::left, ctrl},
});

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
constexpr auto linux_console_keys = std::to_array<FinalKey>({
    {'A', Extended::f1, no_modifier}, {'B', Extended::f2, no_modifier},
    {'C', Extended::f3, no_modifier}, {'D', Extended::f4, no_modifier},
    {'E', Extended::f5, no_modifier},
});

struct NumberedKey {
    int number;
    Extended key;
    unsigned modifiers;
};

// VT220 keys, CSI number ~.  25 to 34 are F13 to F20, which the Linux
// console, rxvt and VT220 keyboards give for Shift F3 to Shift F10.
constexpr auto numbered_keys = std::to_array<NumberedKey>({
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
});

struct ModifierSuffix {
    char final_byte;
    unsigned modifiers;
};

// rxvt marks modifiers by the final byte of a numbered key.
constexpr auto numbered_key_finals = std::to_array<ModifierSuffix>({
    {'~', no_modifier}, {'$', shift}, {'^', ctrl}, {'@', ctrl | shift},
});

template <typename Table, typename Key>
auto find(const Table& table, Key wanted, Key Table::value_type::*field)
    -> std::optional<typename Table::value_type> {
    for (const auto& entry : table)
        if (entry.*field == wanted) return entry;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The shapes of escape sequences (ECMA-48)
// ---------------------------------------------------------------------------

constexpr bool is_final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
// Parameter bytes 0x30-0x3F and intermediate bytes 0x20-0x2F.
constexpr bool is_inner_byte(unsigned char c) { return c >= 0x20 && c <= 0x3F; }

// The introducers of the strings that run to ST (ESC \): OSC, DCS, APC, PM
// and SOS.  OSC may also end with BEL, as xterm has it.
constexpr std::string_view string_introducers = "]P_^X";
constexpr char operating_system_command = ']';
constexpr char string_terminator = '\\';

// A control character that a string never holds: it cuts the string short
// and is a key of its own, so that the signal keys, CAN and SUB keep their
// meaning whatever came before them.  A string may hold the format
// effectors BS to CR (ECMA-48), and one other than OSC a BEL.
constexpr bool cuts_string(unsigned char c) { return c < 0x20 && c != BEL && c != ESC && (c < 8 || c > 13); }

// ---------------------------------------------------------------------------
// Mouse reports
// ---------------------------------------------------------------------------
// A terminal left in mouse mode by another program reports each click.
// The SGR (1006) and urxvt (1015) forms are control sequences that no key
// has, and go as unknown ones do; the X10 form, ESC [ M and three bytes of
// 32 plus a value (button, column, row), ends with what a control sequence
// calls its final byte, and its three bytes would be typed.  Where xterm's
// 1005 mode is on, a value past 95 comes as a two-byte UTF-8 character.

constexpr char x10_mouse_final = 'M';
constexpr std::size_t x10_mouse_values = 3;

constexpr bool is_utf8_two_byte_lead(unsigned char c) { return c >= 0xC2 && c <= 0xDF; }
constexpr bool is_utf8_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Where a string that runs to ST ends among some bytes: with its
// terminator (ended), before an ESC that begins another sequence or a
// control character that no string holds, either of which cuts it short
// (broken), or not yet (open; an ESC at the very end may be the start of ST
// and is not counted).
struct StringEnd {
    enum class Status : std::uint8_t { ended, broken, open };
    Status status;
    std::size_t length;  // the string's bytes among them
};

StringEnd find_string_end(std::span<const unsigned char> bytes, bool bel_ends) {
    using enum StringEnd::Status;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bel_ends && bytes[i] == BEL) return {ended, i + 1};
        if (cuts_string(bytes[i])) return {broken, i};
        if (bytes[i] != ESC) continue;
        if (i + 1 == bytes.size()) return {open, i};
        if (bytes[i + 1] == string_terminator) return {ended, i + 2};
        return {broken, i};
    }
    return {open, bytes.size()};
}

// ---------------------------------------------------------------------------
// Outcomes
// ---------------------------------------------------------------------------

DecodedKey character(std::uint8_t code, std::size_t length) {
    return {.outcome = DecodedKey::Outcome::key, .length = length, .key = {code}};
}

DecodedKey extended(std::uint8_t scan_code, std::size_t length) {
    return {.outcome = DecodedKey::Outcome::key, .length = length, .key = {0, scan_code}};
}

DecodedKey reject(std::size_t length) { return {.outcome = DecodedKey::Outcome::reject, .length = length}; }

DecodedKey need_more(milliseconds wait) { return {.outcome = DecodedKey::Outcome::need_more, .wait = wait}; }

// ---------------------------------------------------------------------------
// Parameters of CSI and SS3 keys
// ---------------------------------------------------------------------------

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

bool only_digits_and_semicolons(std::span<const unsigned char> bytes) {
    for (unsigned char c : bytes)
        if (!((c >= '0' && c <= '9') || c == ';')) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

DecodedKey KeyDecoder::decode(std::span<const unsigned char> bytes, milliseconds silence) {
    if (skipping_ != Skipping::nothing) return skip(bytes, silence);
    const unsigned char first = bytes[0];
    if (first == 0) return extended(pc_keys::ctrl_2_scan_code, 1);
    if (first == ESC) return decode_escape(bytes, silence);
    if (first >= 0x80) {
        if (settings_.codeset.utf8()) return decode_utf8(bytes, silence);
        return character(settings_.codeset.typed(first), 1);
    }
    if (first == settings_.erase_character) return character(pc_keys::backspace, 1);
    return character(first, 1);
}

// A sequence not yet complete: wait for its next byte, or give up on it whole.
DecodedKey KeyDecoder::incomplete(std::size_t length, milliseconds silence) const {
    if (silence < settings_.escape_wait) return need_more(settings_.escape_wait - silence);
    return reject(length);
}

// ESC and a character: the character typed with Alt.
DecodedKey KeyDecoder::alt_key(unsigned char c) const {
    // Alt-Backspace sends ESC and the terminal's erase character.
    if (c == settings_.erase_character) c = '\x7f';
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (auto key = find(alt_keys, static_cast<char>(c), &AltKey::character)) return extended(key->scan_code, 2);
    return reject(2);
}

DecodedKey KeyDecoder::decode_escape(std::span<const unsigned char> bytes, milliseconds silence) {
    if (bytes.size() == 1) {
        if (silence >= settings_.escape_wait) return character(pc_keys::escape, 1);
        return need_more(settings_.escape_wait - silence);
    }
    const unsigned char introducer = bytes[1];
    if (introducer == ESC) return character(pc_keys::escape, 1);
    const bool begins_string = string_introducers.find(static_cast<char>(introducer)) != std::string_view::npos;
    if (introducer != '[' && introducer != 'O' && !begins_string) return alt_key(introducer);
    // An introducer that nothing follows within the wait was typed with
    // Alt: ESC [ is Alt-[ and ESC O is Alt-O.
    if (bytes.size() == 2) {
        if (silence >= settings_.escape_wait) return alt_key(introducer);
        return need_more(settings_.escape_wait - silence);
    }
    if (introducer == '[') return decode_control_sequence(bytes, silence);
    if (introducer == 'O') return decode_single_shift(bytes, silence);
    return decode_string(bytes, silence);
}

// ESC [ and at least one byte more.
DecodedKey KeyDecoder::decode_control_sequence(std::span<const unsigned char> bytes, milliseconds silence) {
    if (bytes[2] == x10_mouse_final) return decode_x10_mouse(bytes, silence);
    if (bytes[2] == '[') {
        if (bytes.size() == 3) return incomplete(3, silence);
        if (!is_final_byte(bytes[3])) return reject(3);
        auto key = find(linux_console_keys, static_cast<char>(bytes[3]), &FinalKey::final_byte);
        return key ? extended(scan_code_of(key->key, key->modifiers), 4) : reject(4);
    }

    std::size_t end = 2;
    for (; end < bytes.size(); ++end) {
        const unsigned char c = bytes[end];
        if (is_final_byte(c)) break;
        // rxvt ends its Shift keys with '$', elsewhere an intermediate byte.
        if (c == '$' && only_digits_and_semicolons(bytes.subspan(2, end - 2))) break;
        // A byte that no sequence holds (a control, DEL, a character) ends
        // this one unfinished, and stays to be a key of its own.
        if (!is_inner_byte(c)) return reject(end);
    }
    if (end == bytes.size()) {
        if (bytes.size() < longest_sequence) return incomplete(bytes.size(), silence);
        skipping_ = Skipping::control_sequence;
        return reject(bytes.size());
    }

    const std::size_t length = end + 1;
    const char final_byte = static_cast<char>(bytes[end]);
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

// ESC [ M and what of its three values has come: never a key.  A byte
// below 32 is no value: the report was cut short, and that byte is a key.
DecodedKey KeyDecoder::decode_x10_mouse(std::span<const unsigned char> bytes, milliseconds silence) const {
    std::size_t end = 3;
    for (std::size_t value = 0; value < x10_mouse_values; ++value) {
        if (end == bytes.size()) return incomplete(end, silence);
        if (bytes[end] < 0x20) return reject(end);
        if (is_utf8_two_byte_lead(bytes[end])) {
            // A lead byte last of all may be a whole value, or the first half of one.
            if (end + 1 == bytes.size() && silence < settings_.escape_wait) return need_more(settings_.escape_wait - silence);
            if (end + 1 < bytes.size() && is_utf8_continuation(bytes[end + 1])) ++end;
        }
        ++end;
    }
    return reject(end);
}

// ESC O and at least one byte more; some terminals put a modifier digit
// before the final.
DecodedKey KeyDecoder::decode_single_shift(std::span<const unsigned char> bytes, milliseconds silence) {
    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == bytes.size()) {
        if (bytes.size() < longest_sequence) return incomplete(bytes.size(), silence);
        skipping_ = Skipping::control_sequence;
        return reject(bytes.size());
    }
    if (!is_final_byte(bytes[end])) return reject(end);

    const std::size_t length = end + 1;
    const Parameters parameters = parse_parameters(bytes.subspan(2, end - 2));
    auto key = find(ss3_keys, static_cast<char>(bytes[end]), &FinalKey::final_byte);
    if (!key || !parameters.valid) return reject(length);
    return extended(scan_code_of(key->key, key->modifiers | xterm_modifiers(parameters.first)), length);
}

// OSC, DCS, APC, PM or SOS and at least one byte more: never a key.
DecodedKey KeyDecoder::decode_string(std::span<const unsigned char> bytes, milliseconds silence) {
    const bool bel_ends = bytes[1] == operating_system_command;
    const StringEnd end = find_string_end(bytes.subspan(2), bel_ends);
    const std::size_t length = 2 + end.length;
    if (end.status != StringEnd::Status::open) return reject(length);
    if (bytes.size() < longest_sequence) return incomplete(length, silence);
    skipping_ = bel_ends ? Skipping::string_or_bel : Skipping::string;
    return reject(length);
}

// The rest of an escape string too long to have been held.
DecodedKey KeyDecoder::skip(std::span<const unsigned char> bytes, milliseconds silence) {
    std::size_t length = 0;
    bool over = false;
    if (skipping_ == Skipping::control_sequence) {
        while (length < bytes.size() && is_inner_byte(bytes[length])) ++length;
        over = length < bytes.size();
        if (over && is_final_byte(bytes[length])) ++length;
    } else {
        const StringEnd end = find_string_end(bytes, skipping_ == Skipping::string_or_bel);
        length = end.length;
        over = end.status != StringEnd::Status::open;
        // An ESC alone: the start of ST, or else of a key.
        if (!over && length == 0) {
            if (silence < settings_.escape_wait) return need_more(settings_.escape_wait - silence);
            over = true;
        }
    }
    if (over) skipping_ = Skipping::nothing;
    if (length > 0) return reject(length);
    return decode(bytes, silence);  // the string ended before these bytes
}

// A character typed on a UTF-8 terminal gives its CP437 code, as on the
// PC, and one that the PC lacks gives '?': it was typed all the same.  So
// does each byte that is no UTF-8 (a Latin-1 byte), alone, so that the
// character after it is not lost, and the first byte of a character whose
// rest never came.
DecodedKey KeyDecoder::decode_utf8(std::span<const unsigned char> bytes, milliseconds silence) const {
    const cp437::Utf8Character typed =
        cp437::first_utf8_character({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    switch (typed.status) {
    case cp437::Utf8Character::Status::cut_off:
        if (silence < settings_.escape_wait) return need_more(settings_.escape_wait - silence);
        return character(unknown_character, 1);
    case cp437::Utf8Character::Status::invalid: return character(unknown_character, 1);
    case cp437::Utf8Character::Status::whole: break;
    }
    return character(cp437::from_unicode(typed.code_point).value_or(unknown_character), typed.length);
}
