#pragma once
// ============================================================================
// Drop file lines: a file's lines, and the values the formats hold in them
// ============================================================================

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "door/drop_file.h"

namespace drop_files {

using Parsed = std::variant<DropFile, DropFileError>;

// The first lines of a file, 1-based, each without its line end and the
// blanks around it: no format reads past line 52.
class Lines {
public:
    static constexpr int most = 52;

    explicit Lines(std::string_view text);

    // The line, or "" past the end of the file.
    std::string_view operator[](int line) const { return line >= 1 && line <= count_ ? lines_[line] : std::string_view{}; }
    // How many there are, up to `most`.
    int count() const { return count_; }

private:
    std::array<std::string_view, most + 1> lines_{};
    int count_ = 0;
};

// "missing", for the first line of the `lines` a format has that the file
// lacks.
std::optional<DropFileError> missing_line(const Lines& file, int lines);

// A whole number of decimal digits that fits.
std::optional<std::uint64_t> whole_number(std::string_view text);

// A number of units with an optional decimal fraction ("30", "2.5",
// "1800.00"), as milliseconds; no more than a year, which no board hands
// out.
std::optional<std::chrono::milliseconds> time_in(std::string_view text, std::chrono::milliseconds unit);

// "COM1", "COM0:" (0 for a local log-on), as DOOR.SYS and DORINFOn.DEF
// name the port.
bool is_com_port(std::string_view text, bool colon_allowed);

// The formats, each in a file of its own.  The caller's line is
// DOOR32.SYS's alone to name.
Parsed read_door32_sys(const Lines& file, LineFrom line_from);
Parsed read_door_sys(const Lines& file, LineFrom);
Parsed read_dorinfo_def(const Lines& file, LineFrom);
Parsed read_chain_txt(const Lines& file, LineFrom);

}  // namespace drop_files
