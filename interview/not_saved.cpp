#include "interview/not_saved.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "console/spoken_words.h"
#include "interview/lettering.h"
#include "system/fd_io.h"

namespace {

enum class Cause {
    no_name, zero_byte, directory, not_a_regular_file, others_link, others_file, kernel_file, directory_removed,
    program_stream, not_plain, exists, name_too_long, invalid_name, no_such_directory, read_only, no_backup,
    no_permission, read_only_file_system, no_room, too_large, too_many_files, other,
};

struct CauseEntry {
    Cause cause;
    int exit_status;
    std::string_view reason;  // on the screen, and on standard error for a refused name
};

constexpr auto causes = std::to_array<CauseEntry>({
    {.cause = Cause::no_name, .exit_status = exit_status::unusable_name, .reason = "No file name"},
    {.cause = Cause::zero_byte, .exit_status = exit_status::unusable_name, .reason = "Zero byte in the name"},
    {.cause = Cause::directory, .exit_status = exit_status::unusable_name, .reason = "Is a directory"},
    {.cause = Cause::not_a_regular_file, .exit_status = exit_status::unusable_name, .reason = "Not a regular file"},
    {.cause = Cause::others_link, .exit_status = exit_status::unusable_name, .reason = "Another user's link"},
    {.cause = Cause::others_file, .exit_status = exit_status::unusable_name, .reason = "Another user's file"},
    {.cause = Cause::kernel_file, .exit_status = exit_status::unusable_name, .reason = "Kernel file system"},
    {.cause = Cause::directory_removed, .exit_status = exit_status::unusable_name, .reason = "Directory removed"},
    {.cause = Cause::program_stream, .exit_status = exit_status::unusable_name,
     .reason = "The program's input or output"},
    {.cause = Cause::not_plain, .exit_status = exit_status::unusable_name, .reason = "Not a plain file name"},
    {.cause = Cause::exists, .exit_status = exit_status::unusable_name, .reason = "File exists"},
    {.cause = Cause::name_too_long, .exit_status = exit_status::unusable_name, .reason = "Name too long"},
    {.cause = Cause::invalid_name, .exit_status = exit_status::unusable_name, .reason = "Not a valid name"},
    {.cause = Cause::no_such_directory, .exit_status = exit_status::no_such_directory, .reason = "No such directory"},
    {.cause = Cause::read_only, .exit_status = exit_status::no_permission, .reason = "Read-only file"},
    {.cause = Cause::no_backup, .exit_status = exit_status::no_permission, .reason = "No place for a backup"},
    {.cause = Cause::no_permission, .exit_status = exit_status::no_permission, .reason = "Permission denied"},
    {.cause = Cause::read_only_file_system, .exit_status = exit_status::no_permission, .reason = "Read-only file system"},
    {.cause = Cause::no_room, .exit_status = exit_status::no_room, .reason = "Disk full"},
    {.cause = Cause::too_large, .exit_status = exit_status::no_room, .reason = "File too large"},
    {.cause = Cause::too_many_files, .exit_status = exit_status::failed, .reason = "Too many open files"},
    {.cause = Cause::other, .exit_status = exit_status::failed, .reason = "Cannot be saved"},
});

static_assert([] {
    for (std::size_t i = 0; i < causes.size(); ++i)
        if (static_cast<std::size_t>(causes[i].cause) != i) return false;
    return causes.size() == static_cast<std::size_t>(Cause::other) + 1;
}(), "causes are looked up by their place");

Cause cause_of(const SaveFailure& failure) {
    if (failure.refusal) {
        switch (*failure.refusal) {
            case Refusal::no_name: return Cause::no_name;
            case Refusal::too_long: return Cause::name_too_long;
            case Refusal::zero_byte: return Cause::zero_byte;
            case Refusal::directory: return Cause::directory;
            case Refusal::not_a_regular_file: return Cause::not_a_regular_file;
            case Refusal::others_link: return Cause::others_link;
            case Refusal::others_file: return Cause::others_file;
            case Refusal::kernel_file: return Cause::kernel_file;
            case Refusal::directory_removed: return Cause::directory_removed;
            case Refusal::no_backup: return Cause::no_backup;
            case Refusal::program_stream: return Cause::program_stream;
            case Refusal::read_only: return Cause::read_only;
            case Refusal::not_plain: return Cause::not_plain;
            case Refusal::exists: return Cause::exists;
        }
    }
    switch (failure.error) {
        case ENOENT: case ENOTDIR: return Cause::no_such_directory;
        case EACCES: case EPERM: return Cause::no_permission;
        case EROFS: return Cause::read_only_file_system;
        case ENOSPC: return Cause::no_room;
        case EFBIG: return Cause::too_large;
#ifdef EDQUOT  // Windows has no errno of its own for a full quota
        case EDQUOT: return Cause::no_room;
#endif
        case ENAMETOOLONG: return Cause::name_too_long;
        case EINVAL: return Cause::invalid_name;  // a character that Windows allows in no name
        case EMFILE: case ENFILE: return Cause::too_many_files;
        default: return Cause::other;
    }
}

// ---------------------------------------------------------------------------
// The reasons as screen texts
// ---------------------------------------------------------------------------
template <std::size_t... cause>
constexpr std::array<ScreenText, sizeof...(cause)> lettered_reasons(std::index_sequence<cause...>) {
    return {lettered<two_tone(causes[cause].reason)>...};
}
constexpr auto screen_reasons = lettered_reasons(std::make_index_sequence<causes.size()>());

// After the reason of a failure that left a file written in place cut.
constexpr ScreenText left_cut_note = lettered<[] {
    LetteredText text;
    text.append(colour::dark_grey);
    text.append(", ");
    const LetteredText words = two_tone("the file is left cut");
    text.append(words.view());
    return text;
}()>;

// Each reason as said: alone at its place, with the note after it at its
// place after all the reasons.
constexpr std::size_t spoken_reason_capacity = 64;
constexpr auto reason_words = [] {
    std::array<SpokenWords<spoken_reason_capacity>, 2 * causes.size()> words{};
    for (std::size_t i = 0; i < causes.size(); ++i) {
        words[i] = spoken<spoken_reason_capacity>(screen_reasons[i].text());
        words[causes.size() + i] = spoken<spoken_reason_capacity>(screen_reasons[i].text(), left_cut_note.text());
    }
    return words;
}();
constexpr auto spoken_reasons = packed<total_size(reason_words)>(reason_words);
static_assert(spoken_reasons[causes.size() + static_cast<std::size_t>(Cause::no_room)] ==
              "Disk full, the file is left cut");

static_assert(screen_reasons[static_cast<std::size_t>(Cause::directory)].text() ==
              "\033[1;31mI\033[1;30ms \033[1;31ma\033[1;30m \033[1;31md\033[0;31mi\033[1;30mrectory");

// ---------------------------------------------------------------------------
// The line on standard error
// ---------------------------------------------------------------------------

// A name from a pipe may hold any byte; a control byte shows as \ooo
// rather than act on the terminal.
std::string printable(std::string_view name) {
    std::string shown;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            shown += c;
            continue;
        }
        shown += '\\';
        shown += static_cast<char>('0' + (byte >> 6));
        shown += static_cast<char>('0' + ((byte >> 3) & 7));
        shown += static_cast<char>('0' + (byte & 7));
    }
    return shown;
}

}  // namespace

ScreenText screen_reason(const SaveFailure& failure) { return screen_reasons[static_cast<std::size_t>(cause_of(failure))]; }

ScreenText screen_note(const SaveFailure& failure) { return failure.left_cut ? left_cut_note : ScreenText{}; }

std::string_view spoken_reason(const SaveFailure& failure) {
    return spoken_reasons[(failure.left_cut ? causes.size() : 0) + static_cast<std::size_t>(cause_of(failure))];
}

int report_not_saved(std::string_view program, std::string_view name, const SaveFailure& failure) {
    const CauseEntry& cause = causes[static_cast<std::size_t>(cause_of(failure))];
    std::string line(program);
    if (!name.empty()) line.append(": ").append(printable(name));
    if (failure.refusal == Refusal::too_long) line.append("...");  // the rest of what was typed is not kept
    line.append(": not saved: ").append(failure.refusal ? cause.reason : std::strerror(failure.error));
    if (failure.left_cut) line.append("; written in place, it is left cut");
    if (!failure.old_kept_in.empty()) line.append("; its old contents are in ").append(printable(failure.old_kept_in));
    if (!failure.kept_in.empty()) line.append("; the answers are in ").append(printable(failure.kept_in));
    line += '\n';
    write_all(2, line);
    return failure.kept_in.empty() ? cause.exit_status : exit_status::kept_elsewhere;
}

void report_stream_error(std::string_view program, std::string_view stream, int error) {
    std::string line(program);
    line.append(": ").append(stream).append(": ").append(std::strerror(error)) += '\n';
    write_all(2, line);
}
