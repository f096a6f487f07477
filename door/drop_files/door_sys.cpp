// ============================================================================
// DOOR.SYS
// ============================================================================
// The 52 lines of GAP's format (boards that write its first 31 lines alone
// pad it with blank ones): the COM port on line 1, the caller's time left
// in seconds on line 18 and in minutes on line 19, the graphics mode on
// line 20 (GR graphics, NG none, 7E seven bits, RIP), and on line 39
// whether the caller's terminal takes ANSI though the mode is NG (Y or N;
// Synchronet's for an ANSI terminal without colour).  The seconds, where
// boards round the minutes down, are the time left.

#include "door/drop_files/lines.h"

namespace drop_files {

namespace {

enum Line { com_port = 1, seconds_left = 18, minutes_left, graphics_mode, ansi_in_ng_mode = 39, last = 52 };

}  // namespace

Parsed read_door_sys(const Lines& file, LineFrom) {
    if (const auto missing = missing_line(file, last)) return *missing;
    if (!is_com_port(file[com_port], true)) return DropFileError{com_port, "the COM port is not COMn:"};
    DropFile door{};
    const auto seconds = time_in(file[seconds_left], std::chrono::seconds(1));
    if (!seconds) return DropFileError{seconds_left, "the seconds left are not a number"};
    door.time_left = *seconds;
    if (!time_in(file[minutes_left], std::chrono::minutes(1)))
        return DropFileError{minutes_left, "the minutes left are not a number"};

    const std::string_view mode = file[graphics_mode];
    if (mode != "GR" && mode != "NG" && mode != "7E" && mode != "RIP")
        return DropFileError{graphics_mode, "the graphics mode is not GR, NG, 7E or RIP"};
    door.ansi = mode == "GR" || mode == "RIP" || file[ansi_in_ng_mode] == "Y";
    return door;
}

}  // namespace drop_files
