#pragma once
// ============================================================================
// Door: the program started by a BBS for one of its callers
// ============================================================================
//   appgen --door32 DOOR32.SYS    the line, the time left and the terminal
//                                 from the board's drop file
//   appgen --stdio-door           the caller's line on the standard input
//                                 and output, telnet spoken by the board
//   appgen --stdio-door --door32 DOOR32.SYS
//                                 that line, and the time left and the
//                                 terminal from the drop file
// A command line without these options is ignored, as it always was.  The
// application goes to the current folder (the door's) under a plain name
// that no file has yet: the entry runs the interview so on what is opened
// here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/console_setup.h"

struct DoorCommand {
    std::optional<std::string> drop_file;
    bool standard_line = false;
    bool wrong = false;  // the options with something else, or without their file
};

// The door's options, or none where the command line has neither.
std::optional<DoorCommand> door_command(std::span<const char* const> arguments);

// The console for the caller, or the exit status of a door that
// cannot run: 2 with one line on standard error for a drop file that cannot
// be read or parsed, and 2 for a caller whose terminal cannot show ANSI, who
// is told so.
std::variant<ConsoleOpener, int> open_door(std::string_view program, const DoorCommand& command);
