#pragma once
// ============================================================================
// Drop file: what a board tells its door about the caller
// ============================================================================
// The four that door kits read, told apart by the file's name in any case
// and each checked by what it holds (drop_files/, one file a format):
//
//   DOOR32.SYS    11 lines: the caller's line (comm type and handle), the
//                 minutes left (line 9), the emulation (line 10)
//   DOOR.SYS      52 lines: the seconds left (line 18; the minutes of line
//                 19 are checked, not used), the graphics mode (line 20)
//                 and ANSI in a non-graphics mode (line 39)
//   DORINFOn.DEF  12 lines (13 from some boards): the graphics (line 10),
//                 the minutes left (line 12)
//   CHAIN.TXT     30 lines or more: ANSI (line 14), the seconds left
//                 (line 16)
//
// Lines end in LF or CR LF, a mix of them too, as the boards write them on
// each system; blanks around a value are no part of it.  A DOOR32.SYS's
// line is a descriptor or handle of the board's; every other format's
// caller is on the standard input and output, as the boards on POSIX
// systems run those doors.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "door/connection.h"

enum class DropFileFormat : std::uint8_t { door32_sys, door_sys, dorinfo_def, chain_txt };
inline constexpr std::size_t drop_file_format_count = 4;

struct DropFile {
    // The caller's line; none for a log-on at the board's own console, which
    // is the console as in any run.
    std::optional<DoorLine> line = DoorLine{.kind = DoorLine::Kind::standard};
    // A fraction of a minute or second allowed (boards write whole ones).
    std::chrono::milliseconds time_left{};
    // Whether the caller's terminal shows ANSI: ASCII alone cannot show the
    // screens, while Avatar, RIP and MaxGraphics terminals show ANSI too.
    bool ansi = true;
};

// What is wrong with the file, and on which line (1-based).
struct DropFileError {
    int line;
    std::string_view reason;
};

// The format of a file of this name (the last part of a path), in any case.
std::optional<DropFileFormat> drop_file_format(std::string_view path);

// What the file holds.  Where the caller's line is known otherwise (the
// standard input and output of a board that speaks telnet itself), the
// lines that name it are neither read nor checked.
enum class LineFrom : std::uint8_t { drop_file, standard };
std::variant<DropFile, DropFileError> parse_drop_file(DropFileFormat format, std::string_view text,
                                                      LineFrom line_from = LineFrom::drop_file);
