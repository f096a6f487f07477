#include "door/door.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <variant>

#include "door/caller_console.h"
#include "door/drop_file.h"
#include "door/drop_files/lines.h"
#include "system/fd_io.h"

namespace {

using Clock = DoorConnection::Clock;

constexpr std::string_view drop_file_option = "--drop-file";
constexpr std::string_view door32_option = "--door32";
constexpr std::string_view stdio_option = "--stdio-door";
constexpr std::string_view idle_option = "--idle-minutes";

constexpr std::string_view usage =
    "usage: [--stdio-door] [--drop-file FILE | --door32 DOOR32.SYS] [--idle-minutes N]";

// What a caller whose terminal speaks no ANSI is told.
constexpr std::string_view needs_ansi =
    "Sorry: this door needs an ANSI terminal. Switch your terminal to ANSI and come back.";

// A door that cannot run here ends as a name that cannot be used does: its
// set-up must change.
constexpr int cannot_run = 2;

// A drop file is a few hundred bytes; a path that names something endless
// is read no further than this.
constexpr std::size_t longest_drop_file = 64 * 1024;

int say(std::string_view program, std::string_view what) {
    std::string line(program);
    line.append(": ").append(what) += '\n';
    write_all(2, line);
    return cannot_run;
}

// The file's bytes, or the error of the call that failed.
std::variant<std::string, int> read_drop_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return errno;
    std::string text(longest_drop_file, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error) return error;
    return text;
}

}  // namespace

std::optional<DoorCommand> door_command(std::span<const char* const> arguments) {
    DoorCommand command;
    bool door = false, idle_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (argument == stdio_option && !command.standard_line) {
            command.standard_line = door = true;
        } else if ((argument == door32_option || argument == drop_file_option) && !command.drop_file && has_value) {
            command.drop_file = arguments[++i];
            command.door32 = argument == door32_option;
            door = true;
        } else if (argument == idle_option && !idle_given && has_value) {
            idle_given = door = true;
            const auto minutes = drop_files::time_in(arguments[++i], std::chrono::minutes(1));
            if (minutes) command.idle_limit = *minutes;
            else command.wrong = true;
        } else {
            door = door || argument == door32_option || argument == drop_file_option || argument == stdio_option ||
                   argument == idle_option;
            command.wrong = true;
        }
    }
    if (!door) return std::nullopt;
    // The limit alone names no line for the caller.
    if (!command.drop_file && !command.standard_line) command.wrong = true;
    return command;
}

std::variant<ConsoleOpener, int> open_door(std::string_view program, const DoorCommand& command) {
    if (command.wrong) return say(program, usage);

    // Without a drop file, the caller is on the standard input and output
    // with an ANSI terminal and no end to their time.
    DropFile caller_file;
    CallerLimits limits{.idle = command.idle_limit};
    if (command.drop_file) {
        const std::string& path = *command.drop_file;
        const auto format = command.door32 ? DropFileFormat::door32_sys : drop_file_format(path);
        if (!format)
            return say(program, path + ": not a drop file by its name: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT");
        const auto text = read_drop_file(path);
        if (const int* error = std::get_if<int>(&text)) return say(program, path + ": " + std::strerror(*error));
        const auto parsed = parse_drop_file(*format, std::get<std::string>(text),
                                            command.standard_line ? LineFrom::standard : LineFrom::drop_file);
        if (const auto* wrong = std::get_if<DropFileError>(&parsed))
            return say(program, path + ": line " + std::to_string(wrong->line) + ": " + std::string(wrong->reason));
        caller_file = std::get<DropFile>(parsed);
        limits.time_up_at = Clock::now() + caller_file.time_left;
    }

    // A local log-on: the board's own console, as any run has it.
    if (!caller_file.line) {
        if (!caller_file.ansi) {
            write_all(1, std::string(needs_ansi) + "\r\n");
            return cannot_run;
        }
        return ConsoleOpener(open_standard_console);
    }

    const DoorLine line = *caller_file.line;
    auto connection = open_door_connection(line);
    if (const auto* wrong = std::get_if<std::string>(&connection))
        return say(program, line.kind == DoorLine::Kind::standard ? *wrong : *command.drop_file + ": line 2: " + *wrong);
    std::shared_ptr<DoorConnection> caller = std::move(std::get<std::unique_ptr<DoorConnection>>(connection));

    if (!caller_file.ansi) {
        tell_caller(*caller, line.kind, needs_ansi, limits.time_up_at);
        return cannot_run;
    }
    return caller_console_opener(caller, line.kind, limits);
}
