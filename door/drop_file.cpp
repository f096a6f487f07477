/*
 * Finds a drop file's format from its name and hands its text to the reader of that format. Both
 * steps use one table: drop_file_format searches it by name pattern, and parse_drop_file indexes
 * it by the enum's value, so the rows must stand in the enum's order.
 */
#include "door/drop_file.h"

#include <array>

#include "door/drop_files/lines.h"

namespace {

using drop_files::Lines;
using drop_files::Parsed;

struct Format {
    DropFileFormat format;
    // The name in upper case; '?' stands for the node's letter or digit.
    std::string_view name;
    // A reader is free to ignore line_from, as read_chain_txt does.
    Parsed (*read)(const Lines& file, LineFrom line_from);
};

constexpr auto formats = std::to_array<Format>({
    {DropFileFormat::door32_sys, "DOOR32.SYS", drop_files::read_door32_sys},
    {DropFileFormat::door_sys, "DOOR.SYS", drop_files::read_door_sys},
    {DropFileFormat::dorinfo_def, "DORINFO?.DEF", drop_files::read_dorinfo_def},
    {DropFileFormat::chain_txt, "CHAIN.TXT", drop_files::read_chain_txt},
});
static_assert(formats.size() == drop_file_format_count);
// A row out of place would send a file to another format's reader, so the build stops instead.
static_assert([] {
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (static_cast<std::size_t>(formats[i].format) != i) return false;
    return true;
}());

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool is_letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Only the name is folded to upper case, so patterns must be written in it. "dorinfo1.def" fits
// "DORINFO?.DEF"; "DORINFO10.DEF" does not, being 13 characters against 12.
constexpr bool matches(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = upper(name[i]);
        if (pattern[i] == '?' ? !is_letter_or_digit(c) : c != pattern[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<DropFileFormat> drop_file_format(std::string_view path) {
    // Windows' paths part at either slash.
    const std::size_t slash = path.find_last_of("/\\");
    // "C:\BBS\door.sys" leaves "door.sys"; a path that ends in a slash leaves an empty name, which
    // matches no format.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const Format& format : formats)
        if (matches(name, format.name)) return format.format;
    return std::nullopt;
}

std::variant<DropFile, DropFileError> parse_drop_file(DropFileFormat format, std::string_view text,
                                                      LineFrom line_from) {
    // The index is not checked, so the format must be one of the enum's values.
    return formats[static_cast<std::size_t>(format)].read(Lines(text), line_from);
}
