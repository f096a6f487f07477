#pragma once
// ============================================================================
// CP437, the PC character set, and its way to a modern terminal
// ============================================================================
// Bytes 0-127 are ASCII.  Bytes 128-255 are the PC's accented letters, line
// drawing, shades and blocks; a terminal shows them only as the Unicode
// characters they stand for, written in the terminal's own encoding.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code point of each CP437 byte from 128 to 255 (the published mapping).
inline constexpr std::array<char16_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t to_unicode(unsigned char byte) {
    return byte < 128 ? char32_t{byte} : char32_t{upper_half[byte - 128]};
}

// The CP437 byte of a code point, if the PC character set has one.
constexpr std::optional<unsigned char> from_unicode(char32_t code_point) {
    if (code_point < 128) return static_cast<unsigned char>(code_point);
    for (std::size_t i = 0; i < upper_half.size(); ++i)
        if (upper_half[i] == code_point) return static_cast<unsigned char>(128 + i);
    return std::nullopt;
}

// Appends the UTF-8 form of a code point below U+10000.
inline void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The UTF-8 character at the start of some bytes: whole, with its code
// point; cut off by their end, where the bytes so far can begin one; or no
// character, with the bytes that begin none (an overlong form, a surrogate
// and a code past Unicode included).  The lead byte fixes the length and the
// range of the byte after it, as Unicode's table of well-formed sequences
// has it, so that a wrong form is told at its first wrong byte.
struct Utf8Character {
    enum class Status { whole, cut_off, invalid };
    Status status;
    std::size_t length;  // the bytes it takes, or that are seen so far
    char32_t code_point = 0;
};

inline Utf8Character first_utf8_character(std::string_view bytes) {
    using enum Utf8Character::Status;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {whole, 1, lead};
    std::size_t length;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return {invalid, 1};
    if (lead == 0xE0) second_low = 0xA0;        // overlong below U+0800
    else if (lead == 0xED) second_high = 0x9F;  // surrogates
    else if (lead == 0xF0) second_low = 0x90;   // overlong below U+10000
    else if (lead == 0xF4) second_high = 0x8F;  // past U+10FFFF

    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {cut_off, i};
        const auto next = static_cast<unsigned char>(bytes[i]);
        const bool in_range = i == 1 ? next >= second_low && next <= second_high : (next & 0xC0) == 0x80;
        if (!in_range) return {invalid, i};
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {whole, length, code_point};
}

// Text typed on a UTF-8 terminal as the PC would have stored it: each
// character as its CP437 byte, '?' for one the PC character set lacks and for
// each byte that is no UTF-8.
inline std::string from_utf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const Utf8Character character = first_utf8_character(text);
        const bool whole = character.status == Utf8Character::Status::whole;
        const auto byte = whole ? from_unicode(character.code_point) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        text.remove_prefix(whole ? character.length : 1);
    }
    return out;
}

}  // namespace cp437
