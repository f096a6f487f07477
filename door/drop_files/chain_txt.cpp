// ============================================================================
// CHAIN.TXT
// ============================================================================
// WWIV's format, thirty lines and more: the user's number first, whether
// the caller's terminal takes ANSI on line 14 (1 or 0), and the seconds
// left on line 16, which WWIV writes with a fraction and padded with
// blanks ("    1800.00").

#include "door/drop_files/lines.h"

namespace drop_files {

namespace {

enum Line { user_number = 1, ansi = 14, seconds_left = 16, last = 30 };

}  // namespace

Parsed read_chain_txt(const Lines& file, LineFrom) {
    if (const auto missing = missing_line(file, last)) return *missing;
    if (!whole_number(file[user_number])) return DropFileError{user_number, "the user's number is not a number"};
    DropFile door{};
    const std::string_view terminal = file[ansi];
    if (terminal != "0" && terminal != "1") return DropFileError{ansi, "ANSI is not 1 or 0"};
    door.ansi = terminal == "1";
    const auto seconds = time_in(file[seconds_left], std::chrono::seconds(1));
    if (!seconds) return DropFileError{seconds_left, "the seconds left are not a number"};
    door.time_left = *seconds;
    return door;
}

}  // namespace drop_files
