#include "door/drop_file.h"

#include <array>
#include <limits>
#include <optional>

namespace {

constexpr int line_count = 11;

enum Line { comm_type = 1, handle, minutes_left = 9, emulation };

constexpr std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A whole number of decimal digits that fits.
std::optional<std::uint64_t> number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Minutes with an optional fraction ("30", "2.5"), as milliseconds; no
// more than a year, which no board hands out.
std::optional<std::chrono::milliseconds> minutes(std::string_view text) {
    constexpr std::uint64_t most_minutes = 366ull * 24 * 60;
    const std::size_t point = text.find('.');
    const auto whole = number(text.substr(0, point));
    if (!whole || *whole > most_minutes) return std::nullopt;
    std::uint64_t thousandths = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || !number(fraction)) return std::nullopt;
        std::uint64_t scale = 1000;
        for (char c : fraction.substr(0, 3)) thousandths += static_cast<std::uint64_t>(c - '0') * (scale /= 10);
    }
    return std::chrono::milliseconds(*whole * 60'000 + thousandths * 60);
}

}  // namespace

std::variant<DropFile, DropFileError> parse_door32(std::string_view text) {
    std::array<std::string_view, line_count + 1> lines{};  // 1-based
    for (int line = 1; line <= line_count; ++line) {
        if (text.empty()) return DropFileError{line, "missing"};
        const std::size_t end = text.find('\n');
        lines[line] = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }

    DropFile file{};
    const auto type = number(lines[comm_type]);
    if (!type || *type > 2) return DropFileError{comm_type, "the comm type is not 0, 1 or 2"};
    file.comm_type = static_cast<DropFile::CommType>(*type);

    const auto line_handle = number(lines[handle]);
    if (!line_handle) return DropFileError{handle, "the handle is not a number"};
    file.handle = *line_handle;

    const auto time_left = minutes(lines[minutes_left]);
    if (!time_left) return DropFileError{minutes_left, "the minutes left are not a number"};
    file.time_left = *time_left;

    const auto terminal = number(lines[emulation]);
    if (!terminal || *terminal > 4) return DropFileError{emulation, "the emulation is not 0 to 4"};
    file.ansi = *terminal != 0;
    return file;
}
