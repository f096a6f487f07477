#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "door/door.h"
#include "interview/not_saved.h"
#include "interview/run_interview.h"
#include "system/fd_io.h"
#include "system/standard_descriptors.h"

namespace {

// What the program does and takes, for a user who asks, after the lines
// that show how it is started.
constexpr std::string_view usage_rest =
    "Interviews an applicant to VoRN and writes the answers to the application\n"
    "file whose name is typed first; a terminal is asked, or the answers come\n"
    "from the standard input.\n"
    "\n"
    "  --drop-file FILE     run as a BBS door: the caller's time and terminal\n"
    "                       from the board's DOOR32.SYS (the caller's line\n"
    "                       too), DOOR.SYS, DORINFOn.DEF or CHAIN.TXT\n"
    "  --door32 FILE        the same for a DOOR32.SYS of another name\n"
    "  --stdio-door         run as a BBS door on the standard input and output\n"
    "  --idle-minutes N     warn a door's caller after N minutes without a key,\n"
    "                       and end the run a minute later (5; 0, never)\n"
    "  --help               show this and end\n"
    "  --version            show the version and end\n"
    "Any other command line is ignored.\n";

// 0, or the status of an output that did not take the text, said on
// standard error.
int print(std::string_view text) {
    const int error = write_all_error(1, text);
    if (error == 0) return 0;
    report_stream_error(program_name(), "standard output", error);
    return exit_status::failed;
}

int print_usage() {
    const std::string name(program_name());
    return print("Usage: " + name + "\n       " + name + " --drop-file FILE [--idle-minutes N]\n       " + name +
                 " --stdio-door [--drop-file FILE] [--idle-minutes N]\n" + std::string(usage_rest));
}

}  // namespace

int main(int argc, char** argv) {
    hold_closed_standard_descriptors();
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    if (!arguments.empty() && std::string_view(arguments[0]) == "--help") return print_usage();
    if (!arguments.empty() && std::string_view(arguments[0]) == "--version")
        return print(std::string(program_name()) + " " APPGEN_VERSION "\n");
    const std::optional<DoorCommand> door = door_command(arguments);
    if (!door) return run_interview();
    // A board's folder holds its own files: the application goes there under
    // a new plain name alone.
    const auto opened = open_door(program_name(), *door);
    if (const int* status = std::get_if<int>(&opened)) return *status;
    return run_interview(std::get<ConsoleOpener>(opened), ApplicationRecord::Saving::new_plain_file);
}
