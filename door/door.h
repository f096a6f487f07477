#pragma once
// ============================================================================
// Door: the program started by a BBS for one of its callers
// ============================================================================
//   appgen --drop-file FILE      the caller's time and terminal from the
//                                board's drop file (drop_file.h): its line
//                                too from a DOOR32.SYS, the standard input
//                                and output for the other formats
//   appgen --door32 FILE         FILE read as a DOOR32.SYS whatever its name
//   appgen --stdio-door          the caller's line on the standard input and
//                                output, telnet spoken by the board; with a
//                                drop file, its lines that name a line are
//                                not read
//   --idle-minutes N             a caller who types nothing for N minutes
//                                (5 unless given; 0, never) is warned on the
//                                last row, and the run ends a minute later
//                                (or N later, where N is less than one) as
//                                when the time is up
// A command line without these options is ignored, as it always was.  The
// application goes to the current folder (the door's) under a plain name
// that no file has yet: the entry runs the interview so on what is opened
// here.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/console_setup.h"

struct DoorCommand {
    std::optional<std::string> drop_file;
    bool door32 = false;  // the drop file given by --door32
    bool standard_line = false;
    std::chrono::milliseconds idle_limit = std::chrono::minutes(5);  // 0: no limit
    bool wrong = false;  // the options twice, with something else, or without their values
};

// The door's options, or none where the command line has none of them.
std::optional<DoorCommand> door_command(std::span<const char* const> arguments);

// The console for the caller, or the exit status of a door that
// cannot run: 2 with one line on standard error for a drop file that cannot
// be read or parsed, and 2 for a caller whose terminal cannot show ANSI, who
// is told so.
std::variant<ConsoleOpener, int> open_door(std::string_view program, const DoorCommand& command);
