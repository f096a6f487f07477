// ============================================================================
// DORINFOn.DEF
// ============================================================================
// RBBS's format, n the node (1 to 9, or a letter past them): the board's
// name and its sysop's first and last names, the COM port (COM0 for a local
// log-on), its rate, the network type, the caller's first and last names
// and place, the graphics, the security level and the minutes left; some
// boards add a 13th line, the FOSSIL's.  The graphics are 0 for a plain
// terminal; Synchronet, WWIV and Mystic write 1 for ANSI, ENiGMA½ writes 2
// (RBBS's ANSI colour), and door kits take any but 0 as ANSI.

#include "door/drop_files/lines.h"

namespace drop_files {

namespace {

enum Line { com_port = 4, graphics = 10, minutes_left = 12 };

}  // namespace

Parsed read_dorinfo_def(const Lines& file, LineFrom) {
    if (const auto missing = missing_line(file, minutes_left)) return *missing;
    if (!is_com_port(file[com_port], false)) return DropFileError{com_port, "the COM port is not COMn"};
    DropFile door{};
    const auto mode = whole_number(file[graphics]);
    if (!mode) return DropFileError{graphics, "the graphics are not a number"};
    door.ansi = *mode != 0;
    const auto minutes = time_in(file[minutes_left], std::chrono::minutes(1));
    if (!minutes) return DropFileError{minutes_left, "the minutes left are not a number"};
    door.time_left = *minutes;
    return door;
}

}  // namespace drop_files
