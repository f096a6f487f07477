/*
 * Cuts a drop file's text into numbered lines and checks the values read from them. The DOOR.SYS
 * reader, for one, asks missing_line first and then hands single lines to the value checks, which
 * answer bad text with an empty optional or false. Lines keeps views into the text it is given, so
 * that text must outlive it.
 */
#include "door/drop_files/lines.h"

#include <limits>

namespace drop_files {

namespace {

constexpr std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Lines::Lines(std::string_view text) {
    while (!text.empty() && count_ < most) {
        const std::size_t end = text.find('\n');
        // Slot 0 stays empty, as the count is raised before it is used. A final line end adds no
        // line: "a\nb\n" counts 2.
        lines_[++count_] = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

std::optional<DropFileError> missing_line(const Lines& file, int lines) {
    if (file.count() >= lines) return std::nullopt;
    return DropFileError{file.count() + 1, "missing"};
}

std::optional<std::uint64_t> whole_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication, so that the value cannot wrap round.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::chrono::milliseconds> time_in(std::string_view text, std::chrono::milliseconds unit) {
    using std::chrono::milliseconds;
    constexpr milliseconds year = std::chrono::hours(366 * 24);
    const std::size_t point = text.find('.');
    const auto whole = whole_number(text.substr(0, point));
    // The bound, 527040 for minutes, also keeps the multiplication below from overflowing.
    if (!whole || *whole > static_cast<std::uint64_t>(year / unit)) return std::nullopt;
    std::uint64_t thousandths = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || !whole_number(fraction)) return std::nullopt;
        std::uint64_t scale = 1000;
        // Digits past the third are dropped. "2.5" minutes gives 2 and 500, so 120000 + 30000
        // milliseconds.
        for (char c : fraction.substr(0, 3)) thousandths += static_cast<std::uint64_t>(c - '0') * (scale /= 10);
    }
    const auto count = static_cast<std::uint64_t>(unit.count());
    return milliseconds(static_cast<milliseconds::rep>(*whole * count + thousandths * count / 1000));
}

bool is_com_port(std::string_view text, bool colon_allowed) {
    if (colon_allowed && text.ends_with(':')) text.remove_suffix(1);
    // A digit must follow: "COM:" is too short once its colon is gone.
    if (text.size() < 4 || !(text.starts_with("COM") || text.starts_with("com"))) return false;
    return whole_number(text.substr(3)).has_value();
}

}  // namespace drop_files
