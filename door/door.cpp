#include "door/door.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <variant>

#include "door/caller_console.h"
#include "door/drop_file.h"
#include "system/fd_io.h"

namespace {

using Clock = DoorConnection::Clock;

constexpr std::string_view door32_option = "--door32";
constexpr std::string_view stdio_option = "--stdio-door";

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
    bool door = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == stdio_option && !command.standard_line) {
            command.standard_line = door = true;
        } else if (argument == door32_option && !command.drop_file && i + 1 < arguments.size()) {
            command.drop_file = arguments[++i];
            door = true;
        } else {
            door = door || argument == door32_option || argument == stdio_option;
            command.wrong = true;
        }
    }
    if (!door) return std::nullopt;
    return command;
}

std::variant<ConsoleOpener, int> open_door(std::string_view program, const DoorCommand& command) {
    if (command.wrong) return say(program, "usage: --door32 DOOR32.SYS, --stdio-door, or both");

    std::optional<DropFile> drop_file;
    if (command.drop_file) {
        const auto text = read_drop_file(*command.drop_file);
        if (const int* error = std::get_if<int>(&text))
            return say(program, *command.drop_file + ": " + std::strerror(*error));
        const auto parsed = parse_door32(std::get<std::string>(text));
        if (const auto* wrong = std::get_if<DropFileError>(&parsed))
            return say(program, *command.drop_file + ": line " + std::to_string(wrong->line) + ": " +
                                    std::string(wrong->reason));
        drop_file = std::get<DropFile>(parsed);
    }
    const auto time_up_at = drop_file ? Clock::now() + drop_file->time_left : Clock::time_point::max();
    const bool ansi = !drop_file || drop_file->ansi;

    // A local log-on: the board's own console, as any run has it.
    if (!command.standard_line && drop_file->comm_type == DropFile::CommType::local) {
        if (!ansi) {
            write_all(1, std::string(needs_ansi) + "\r\n");
            return cannot_run;
        }
        return ConsoleOpener(open_standard_console);
    }

    DoorLine line{.kind = DoorLine::Kind::standard};
    if (!command.standard_line) {
        line.kind = drop_file->comm_type == DropFile::CommType::telnet ? DoorLine::Kind::telnet_socket
                                                                       : DoorLine::Kind::serial;
        line.handle = drop_file->handle;
    }
    auto connection = open_door_connection(line);
    if (const auto* wrong = std::get_if<std::string>(&connection))
        return say(program, command.standard_line ? *wrong : *command.drop_file + ": line 2: " + *wrong);
    std::shared_ptr<DoorConnection> caller = std::move(std::get<std::unique_ptr<DoorConnection>>(connection));

    if (!ansi) {
        tell_caller(*caller, line.kind, needs_ansi, time_up_at);
        return cannot_run;
    }
    return caller_console_opener(caller, line.kind, time_up_at);
}
