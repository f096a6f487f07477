// ============================================================================
// DOOR32.SYS
// ============================================================================
// Eleven lines: the comm type (0 a local log-on, 1 a serial line, 2 a
// telnet socket), the line's descriptor or handle, the baud rate, the
// board's name, the user's number, real name and alias, the security level,
// the minutes left, the emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4
// MaxGraphics) and the node.  A board that runs its doors on their
// standard input and output writes -1 for the handle (ENiGMA½), or 0
// (Mystic on Linux), under its comm type.

#include "door/drop_files/lines.h"

namespace drop_files {

namespace {

enum Line { comm_type = 1, handle, minutes_left = 9, emulation, node };

}  // namespace

Parsed read_door32_sys(const Lines& file, LineFrom line_from) {
    if (const auto missing = missing_line(file, node)) return *missing;
    DropFile door{};
    if (line_from == LineFrom::standard) {
        door.line = DoorLine{.kind = DoorLine::Kind::standard};
    } else {
        const auto type = whole_number(file[comm_type]);
        if (!type || *type > 2) return DropFileError{comm_type, "the comm type is not 0, 1 or 2"};
        const std::string_view handle_line = file[handle];
        const auto number = handle_line == "-1" ? std::optional<std::uint64_t>(0) : whole_number(handle_line);
        if (!number) return DropFileError{handle, "the handle is not a number"};
        if (*type == 0) door.line = std::nullopt;
        else if (*number == 0) door.line = DoorLine{.kind = DoorLine::Kind::standard};
        else door.line = DoorLine{.kind = *type == 1 ? DoorLine::Kind::serial : DoorLine::Kind::telnet_socket,
                                  .handle = *number};
    }

    const auto time_left = time_in(file[minutes_left], std::chrono::minutes(1));
    if (!time_left) return DropFileError{minutes_left, "the minutes left are not a number"};
    door.time_left = *time_left;

    const auto terminal = whole_number(file[emulation]);
    if (!terminal || *terminal > 4) return DropFileError{emulation, "the emulation is not 0 to 4"};
    door.ansi = *terminal != 0;
    return door;
}

}  // namespace drop_files
