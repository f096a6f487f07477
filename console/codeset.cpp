#include "console/codeset.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "system/cp437.h"

// ---------------------------------------------------------------------------
// The characters of the 8-bit codesets
// ---------------------------------------------------------------------------
// The Unicode code point of each byte from 128 to 255; 0 where the codeset
// has no character.

namespace {

using CodePoints = std::array<char16_t, 128>;

constexpr CodePoints no_characters{};

constexpr CodePoints latin_1 = [] {
    CodePoints code_points{};
    for (std::size_t i = 0; i < code_points.size(); ++i) code_points[i] = static_cast<char16_t>(0x80 + i);
    return code_points;
}();

struct Replacement {
    unsigned char byte;
    char16_t code_point;
};

template <std::size_t count>
constexpr CodePoints replaced(CodePoints code_points, const std::array<Replacement, count>& replacements) {
    for (const Replacement& replacement : replacements) code_points[replacement.byte - 128] = replacement.code_point;
    return code_points;
}

// Latin-1 with the euro sign and the letters that French and Finnish lacked.
constexpr CodePoints latin_9 = replaced(latin_1, std::to_array<Replacement>({
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
}));

// Latin-1 with printable characters where it has its C1 controls.
constexpr CodePoints windows_1252 = replaced(latin_1, std::to_array<Replacement>({
    {0x80, 0x20AC}, {0x81, 0},      {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0},      {0x8E, 0x017D}, {0x8F, 0},      {0x90, 0},      {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0},
    {0x9E, 0x017E}, {0x9F, 0x0178},
}));

constexpr CodePoints koi8_r = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// ---------------------------------------------------------------------------
// ASCII stand-ins for the screens' graphic characters
// ---------------------------------------------------------------------------

struct StandIn {
    unsigned char cp437_character;
    char ascii;
};

constexpr auto stand_ins = std::to_array<StandIn>({
    {219, '#'}, {178, '%'}, {177, ':'}, {176, '.'}, {220, '_'}, {223, '"'},  // blocks and shades
    {179, '|'}, {186, '|'}, {196, '-'}, {205, '-'},                          // single and double lines
});
// Every other box-drawing character is a corner, a tee or a cross.
constexpr unsigned char first_box_character = 179, last_box_character = 218;

constexpr char stand_in(unsigned char cp437_character) {
    for (const StandIn& entry : stand_ins)
        if (entry.cp437_character == cp437_character) return entry.ascii;
    if (cp437_character >= first_box_character && cp437_character <= last_box_character) return '+';
    return '?';
}

}  // namespace

// ---------------------------------------------------------------------------
// The tables of one codeset, made by the compiler
// ---------------------------------------------------------------------------

namespace {

// A character's bytes on the terminal: at most three, for UTF-8 below U+10000.
struct Form {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

constexpr Form byte_form(unsigned char byte) { return {.bytes = {static_cast<char>(byte)}, .length = 1}; }

constexpr Form utf8_form(char32_t code_point) {
    if (code_point < 0x800)
        return {.bytes = {static_cast<char>(0xC0 | code_point >> 6), static_cast<char>(0x80 | (code_point & 0x3F))},
                .length = 2};
    return {.bytes = {static_cast<char>(0xE0 | code_point >> 12), static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
                      static_cast<char>(0x80 | (code_point & 0x3F))},
            .length = 3};
}

}  // namespace

struct Codeset::Tables {
    std::array<Form, 128> encoded;         // CP437 128-255 to the terminal's bytes
    std::array<unsigned char, 128> typed;  // the codeset's bytes 128-255 to CP437
};

namespace {

constexpr Codeset::Tables eight_bit(const CodePoints& code_points) {
    Codeset::Tables tables{};
    for (std::size_t i = 0; i < tables.encoded.size(); ++i) {
        const auto character = static_cast<unsigned char>(128 + i);
        const auto own = std::find(code_points.begin(), code_points.end(), cp437::upper_half[i]);
        tables.encoded[i] = own != code_points.end() ? byte_form(static_cast<unsigned char>(128 + (own - code_points.begin())))
                                                    : byte_form(static_cast<unsigned char>(stand_in(character)));
    }
    for (std::size_t i = 0; i < tables.typed.size(); ++i) {
        const auto pc = code_points[i] != 0 ? cp437::from_unicode(code_points[i]) : std::nullopt;
        tables.typed[i] = pc.value_or('?');
    }
    return tables;
}

constexpr Codeset::Tables utf8_tables = [] {
    Codeset::Tables tables = eight_bit(no_characters);
    for (std::size_t i = 0; i < tables.encoded.size(); ++i) tables.encoded[i] = utf8_form(cp437::upper_half[i]);
    return tables;
}();
constexpr Codeset::Tables ascii_tables = eight_bit(no_characters);
constexpr Codeset::Tables latin_1_tables = eight_bit(latin_1);
constexpr Codeset::Tables latin_9_tables = eight_bit(latin_9);
constexpr Codeset::Tables windows_1252_tables = eight_bit(windows_1252);
constexpr Codeset::Tables koi8_r_tables = eight_bit(koi8_r);
constexpr Codeset::Tables cp437_tables = eight_bit(cp437::upper_half);

// ---------------------------------------------------------------------------
// The codesets by their names
// ---------------------------------------------------------------------------

struct NamedCodeset {
    std::string_view name;
    const Codeset::Tables* tables;
    bool utf8;
};

constexpr auto named_codesets = std::to_array<NamedCodeset>({
    {"UTF-8", &utf8_tables, true},
    {"ANSI_X3.4-1968", &utf8_tables, true},
    {"US-ASCII", &utf8_tables, true},
    {"ASCII", &utf8_tables, true},
    {"ISO-8859-1", &latin_1_tables, false},
    {"ISO-8859-15", &latin_9_tables, false},
    {"CP1252", &windows_1252_tables, false},
    {"WINDOWS-1252", &windows_1252_tables, false},
    {"KOI8-R", &koi8_r_tables, false},
    {"IBM437", &cp437_tables, false},
    {"CP437", &cp437_tables, false},
});

// Locales spell the same codeset "UTF-8", "utf8" and "UTF8", or "ISO-8859-1"
// and "ISO8859-1".
constexpr bool same_name(std::string_view a, std::string_view b) {
    constexpr auto ignored = [](char c) { return c == '-' || c == '_'; };
    constexpr auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && ignored(a[i])) ++i;
        while (j < b.size() && ignored(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (upper(a[i++]) != upper(b[j++])) return false;
    }
}

}  // namespace

Codeset Codeset::named(std::string_view name) {
    for (const NamedCodeset& codeset : named_codesets)
        if (same_name(codeset.name, name)) return Codeset(*codeset.tables, codeset.utf8);
    return Codeset(ascii_tables, false);
}

std::string_view Codeset::encode(unsigned char cp437_character) const {
    const Form& form = tables_->encoded[cp437_character - 128];
    return {form.bytes.data(), form.length};
}

unsigned char Codeset::typed(unsigned char byte) const { return tables_->typed[byte - 128]; }
