// ============================================================================
// Figures of whole runs of the example, beside a floor and cat
// ============================================================================
//   figures APPGEN FLOOR ANSWERS [RUNS]
// The example's answers from a file, the output to /dev/null, to a file and
// to a pipe: appgen against the floor (the same input read, the same file
// saved, the same output bytes in one write) and cat (the same output
// bytes), in interleaved runs; their peak memory, their instructions
// (callgrind, in a folder of their own) and their write calls (strace).
// Then the example typed in a pseudo-terminal, one answer a line: the
// writes and bytes that reach the terminal, and the wait that tells a lone
// Escape from a key's sequence.  Nothing here passes or fails.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Linux alone names a file system by a number in statfs.
#if defined(__linux__)
#include <sys/statfs.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pseudo_terminal.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Command;
using bench::median;
using bench::PseudoTerminal;
using bench::read_file;

constexpr int escape_runs = 12;

// strace, quiet, logging to a file, before the command it traces.
Command traced(const fs::path& log, std::initializer_list<std::string> options, const Command& command) {
    Command words = {"strace", "-qq", "-o", log.string()};
    words.insert(words.end(), options);
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// The file system that a folder is on, by the names of those that matter.
std::string file_system_of([[maybe_unused]] const fs::path& folder) {
#if !defined(__linux__)
    return "unknown";
#else
    struct statfs facts {};
    if (statfs(folder.c_str(), &facts) != 0) return "unknown";
    switch (static_cast<unsigned long>(facts.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    default: {
        std::array<char, 24> text;
        std::snprintf(text.data(), text.size(), "0x%lx", static_cast<unsigned long>(facts.f_type));
        return text.data();
    }
    }
#endif
}

// strace is there and may trace here (a sandbox can forbid it).
bool strace_works() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

bool callgrind_works() {
    return std::system("valgrind -q --tool=callgrind --callgrind-out-file=/dev/null true >/dev/null 2>&1") == 0;
}

// ---------------------------------------------------------------------------
// Redirected runs
// ---------------------------------------------------------------------------

enum class Output { null_device, file, pipe };
constexpr auto outputs = std::to_array<Output>({Output::null_device, Output::file, Output::pipe});
constexpr auto output_names = std::to_array<std::string_view>({"/dev/null", "a file", "a pipe"});
static_assert(output_names.size() == outputs.size());

struct Run {
    double milliseconds;
    long peak_kilobytes;
};

// The environment of a login shell, the same for every program measured:
// the C library's start reads each variable against its tunables, some
// 500 instructions a variable, which would make the figures the caller's
// (a desktop session's environment holds 50 or more).  The locale is a
// user's, which a run without a terminal leaves alone.
void login_environment() {
    const auto kept = [](const char* name, const char* otherwise) {
        const char* value = std::getenv(name);
        return std::string(value ? value : otherwise);
    };
    const std::string home = kept("HOME", "/"), user = kept("USER", "user"), path = kept("PATH", "/usr/bin:/bin"),
                      shell = kept("SHELL", "/bin/sh");
    clearenv();
    setenv("HOME", home.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LOGNAME", user.c_str(), 1);
    setenv("PATH", path.c_str(), 1);
    setenv("SHELL", shell.c_str(), 1);
    setenv("USER", user.c_str(), 1);
}

// Starts the command in the folder with its input from the named file and
// its output as asked, drains a pipe, and waits.
Run run(const Command& command, const fs::path& input, Output output, const fs::path& folder) {
    int pipe_ends[2] = {-1, -1};
    if (output == Output::pipe && pipe(pipe_ends) != 0) std::perror("pipe");
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = output == Output::null_device ? open("/dev/null", O_WRONLY)
                        : output == Output::file      ? open((folder / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                                      : pipe_ends[1];
        dup2(in, 0);
        dup2(out, 1);
        close(in);
        close(out);
        if (output == Output::pipe) close(pipe_ends[0]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        login_environment();
        bench::exec(command);
    }
    if (output == Output::pipe) {
        close(pipe_ends[1]);
        std::array<char, 65536> buffer;
        while (read(pipe_ends[0], buffer.data(), buffer.size()) > 0) {
        }
        close(pipe_ends[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

// The instructions of a run of the program on the answers, its output to
// /dev/null, in an empty folder (what a save reads of its folder counts).
std::optional<long> instructions_of(const std::string& program, const fs::path& answers, const fs::path& scratch) {
    const fs::path folder = scratch / "counted", out = scratch / "callgrind.out";
    fs::remove_all(folder);
    fs::create_directories(folder);
    run({"valgrind", "-q", "--tool=callgrind", "--callgrind-out-file=" + out.string(), program}, answers,
        Output::null_device, folder);
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("summary: ")) return std::atol(line.c_str() + 9);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// strace's logs
// ---------------------------------------------------------------------------

// What a call returned: the number after its " = ".
long returned(const std::string& line) {
    const auto equals = line.rfind(" = ");
    return equals == std::string::npos ? -1 : std::atol(line.c_str() + equals + 3);
}

struct Writes {
    long to_output = 0, output_bytes = 0;  // the standard output, or the terminal opened anew for the screen
    long to_file = 0;  // any other descriptor than the standard ones: the application file
    long waits = 0;    // pselect6 calls: the waits for input
};

// A terminal that the program opens anew for its screen is traced where
// openat is.
Writes count_writes(const fs::path& log) {
    std::ifstream in(log);
    Writes writes;
    int screen = 1;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("pselect6(")) ++writes.waits;
        if (line.starts_with("openat(") && (line.find("\"/dev/pts/") != std::string::npos ||
                                           line.find("\"/dev/tty\"") != std::string::npos))
            screen = static_cast<int>(returned(line));
        if (!line.starts_with("write(")) continue;
        const int fd = std::atoi(line.c_str() + 6);
        if (fd == 1 || fd == screen) {
            ++writes.to_output;
            writes.output_bytes += std::max(0L, returned(line));
        } else {
            writes.to_file += fd > 2;
        }
    }
    return writes;
}

struct EscapeWait {
    double asked_milliseconds, taken_milliseconds;
};

// The wait that timed out on a lone Escape, in an strace -T log: the
// time-out it asked for and the time it took.
std::optional<EscapeWait> escape_wait(const fs::path& log) {
    std::ifstream in(log);
    bool escape_read = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("read(0, \"\\33\", ") && returned(line) == 1) escape_read = true;
        if (!escape_read || !line.starts_with("pselect6(") || line.find("(Timeout)") == std::string::npos)
            continue;
        const auto seconds = line.find("tv_sec="), nanoseconds = line.find("tv_nsec="), took = line.rfind('<');
        if (seconds == std::string::npos || nanoseconds == std::string::npos || took == std::string::npos) break;
        return EscapeWait{
            .asked_milliseconds = std::atof(line.c_str() + seconds + 7) * 1000 +
                                  std::atof(line.c_str() + nanoseconds + 8) / 1'000'000,
            .taken_milliseconds = std::atof(line.c_str() + took + 1) * 1000,
        };
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The example typed
// ---------------------------------------------------------------------------

// The example as someone types it, each step when the program waits: the
// title's key, each word of the answers' lines as a line of its own, and
// each byte after the last line end as a key.
std::vector<std::string> typed_steps(std::string_view answers) {
    std::vector<std::string> steps = {std::string(answers.substr(0, 1))};
    const std::string_view rest = answers.substr(1);
    const std::size_t last_line_end = rest.rfind('\n');
    std::istringstream lines{std::string(rest.substr(0, last_line_end))};
    for (std::string word; lines >> word;) steps.push_back(word + "\r");
    for (char key : rest.substr(last_line_end + 1)) steps.emplace_back(1, key);
    return steps;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

std::string milliseconds(double value) {
    std::array<char, 32> text;
    std::snprintf(text.data(), text.size(), "%.2f ms", value);
    return text.data();
}

std::string ratio(double value) {
    std::array<char, 32> text;
    std::snprintf(text.data(), text.size(), "%.2f", value);
    return text.data();
}

void row(std::string_view figure, std::string_view appgen, std::string_view floor, std::string_view cat,
         std::string_view target) {
    std::printf("| %.*s | %.*s | %.*s | %.*s | %.*s |\n", int(figure.size()), figure.data(), int(appgen.size()),
                appgen.data(), int(floor.size()), floor.data(), int(cat.size()), cat.data(), int(target.size()),
                target.data());
}

// ---------------------------------------------------------------------------
// The figures
// ---------------------------------------------------------------------------

enum Program : std::size_t { appgen_program, floor_program, cat_program, program_count };

struct Timings {
    std::array<std::array<std::vector<double>, program_count>, outputs.size()> milliseconds;
    std::array<long, program_count> peak_kilobytes{};
};

// Interleaved, each program first in turn; cat writes the recording that
// appgen wrote.
Timings time_runs(const std::array<Command, program_count>& programs, const fs::path& answers, int runs,
                  const fs::path& scratch) {
    Timings timings;
    for (const Command& program : programs) run(program, answers, Output::null_device, scratch);
    for (int round = 0; round < runs; ++round) {
        for (std::size_t o = 0; o < outputs.size(); ++o) {
            for (std::size_t k = 0; k < program_count; ++k) {
                const std::size_t p = (static_cast<std::size_t>(round) + k) % program_count;
                const fs::path input = p == cat_program ? fs::path("/dev/null") : answers;
                const Run r = run(programs[p], input, outputs[o], scratch);
                timings.milliseconds[o][p].push_back(r.milliseconds);
                timings.peak_kilobytes[p] = std::max(timings.peak_kilobytes[p], r.peak_kilobytes);
            }
        }
    }
    return timings;
}

// The example typed in a pseudo-terminal under strace, a step at each wait.
std::optional<Writes> typed_run_writes(const std::string& appgen, const fs::path& answers, const fs::path& scratch) {
    const fs::path log = scratch / "typed.log";
    PseudoTerminal terminal(traced(log, {"-e", "trace=write,pselect6,openat"}, {appgen}), scratch);
    for (const std::string& step : typed_steps(read_file(answers))) {
        if (!terminal.wait_for_input()) return std::nullopt;
        terminal.type(step);
    }
    if (!terminal.wait_for_exit()) return std::nullopt;
    return count_writes(log);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: figures APPGEN FLOOR ANSWERS [RUNS]\n");
        return 2;
    }
    const std::string appgen = fs::absolute(argv[1]), floor = fs::absolute(argv[2]);
    const fs::path answers = fs::absolute(argv[3]);
    const int runs = argc > 4 ? std::max(20, std::atoi(argv[4])) : 40;
    const fs::path scratch = fs::temp_directory_path() / ("appgen-figures-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const bool strace = strace_works();

    // What the program writes, for cat to write the same; and whether the
    // floor's bytes are still the program's.
    run({appgen}, answers, Output::file, scratch);
    const std::string screen = read_file(scratch / "output"), record = read_file(scratch / "app");
    std::ofstream(scratch / "screen", std::ios::binary) << screen;
    run({floor}, answers, Output::file, scratch);
    const bool floor_is_fair = read_file(scratch / "output") == screen && read_file(scratch / "app") == record;

    const std::array<Command, program_count> programs = {{{appgen}, {floor}, {"cat", (scratch / "screen").string()}}};
    const Timings timings = time_runs(programs, answers, runs, scratch);

    std::array<std::array<Writes, program_count>, outputs.size()> redirected_writes{};
    for (std::size_t o = 0; o < outputs.size() && strace; ++o)
        for (const Program p : {appgen_program, floor_program}) {
            const fs::path log = scratch / "redirected.log";
            run(traced(log, {"-e", "trace=write"}, programs[p]), answers, outputs[o], scratch);
            redirected_writes[o][p] = count_writes(log);
        }

    std::optional<long> appgen_instructions, floor_instructions;
    if (callgrind_works()) {
        appgen_instructions = instructions_of(appgen, answers, scratch);
        floor_instructions = instructions_of(floor, answers, scratch);
    }

    std::optional<Writes> typed_writes;
    if (strace) typed_writes = typed_run_writes(appgen, answers, scratch);

    // A lone Escape at the title: the program's own wait, and all it takes.
    std::vector<double> escape_asked, escape_taken, escape_ends;
    for (int i = 0; i < escape_runs && strace; ++i) {
        const fs::path log = scratch / "escape.log";
        PseudoTerminal terminal(traced(log, {"-T", "-e", "trace=read,pselect6"}, {appgen}), scratch);
        if (!terminal.wait_for_input()) break;
        terminal.type("\033");
        if (!terminal.wait_for_exit()) break;
        if (const auto wait = escape_wait(log)) {
            escape_asked.push_back(wait->asked_milliseconds);
            escape_taken.push_back(wait->taken_milliseconds);
        }
    }
    for (int i = 0; i < escape_runs; ++i) {
        PseudoTerminal terminal({appgen}, scratch);
        if (!terminal.wait_for_input()) break;
        escape_ends.push_back(terminal.milliseconds_to_exit_after("\033"));
    }

    std::printf("| figure | appgen | floor | cat | target |\n|---|---|---|---|---|\n");
    row("the runs' folder, its file system", scratch.parent_path().string() + ", " + file_system_of(scratch), "", "",
        "");
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const auto& times = timings.milliseconds[o];
        const double floor_median = median(times[floor_program]);
        row("example to " + std::string(output_names[o]) + ", median of " + std::to_string(runs) + " interleaved runs",
            milliseconds(median(times[appgen_program])), milliseconds(floor_median),
            milliseconds(median(times[cat_program])), "");
        row("as a ratio to the floor", ratio(median(times[appgen_program]) / floor_median), "1",
            ratio(median(times[cat_program]) / floor_median), "at most 1.05");
    }
    const auto& peaks = timings.peak_kilobytes;
    row("peak memory", std::to_string(peaks[appgen_program]) + " KiB", std::to_string(peaks[floor_program]) + " KiB",
        std::to_string(peaks[cat_program]) + " KiB", "");
    if (!floor_is_fair) row("(the floor's bytes are not this appgen's: build it anew)", "", "", "", "");
    if (appgen_instructions && floor_instructions)
        row("example to /dev/null: instructions (callgrind)", std::to_string(*appgen_instructions),
            std::to_string(*floor_instructions), "", "at most 90000");
    if (strace) {
        std::array<std::string, program_count> calls;
        for (std::size_t o = 0; o < outputs.size(); ++o)
            for (const Program p : {appgen_program, floor_program})
                calls[p] += (o == 0 ? "" : ", ") + std::to_string(redirected_writes[o][p].to_output);
        row("write calls to /dev/null, a file, a pipe (" + std::to_string(screen.size()) + " bytes)",
            calls[appgen_program], calls[floor_program], "", "");
        row("write calls to the application file", std::to_string(redirected_writes[0][appgen_program].to_file),
            std::to_string(redirected_writes[0][floor_program].to_file), "", "");
        if (typed_writes) {
            row("example typed in a pty: write calls to it, for " + std::to_string(typed_writes->waits) + " waits",
                std::to_string(typed_writes->to_output), "", "",
                "at most " + std::to_string(typed_writes->waits + 1) + ": one a wait, one at the end");
            row("example typed in a pty: bytes to it", std::to_string(typed_writes->output_bytes), "", "",
                "at most 4800");
        } else {
            row("example typed in a pty", "(it did not wait for each step)", "", "", "");
        }
        row("lone Escape at the title: the wait's time-out, and its time (strace -T), median of " +
                std::to_string(escape_taken.size()),
            milliseconds(median(escape_asked)) + ", " + milliseconds(median(escape_taken)), "", "", "20 ms");
    } else {
        row("write calls and waits", "(strace cannot trace here)", "", "", "");
    }
    row("lone Escape at the title to the end of the process, median of " + std::to_string(escape_ends.size()),
        milliseconds(median(escape_ends)), "", "", "");
    fs::remove_all(scratch);
    return 0;
}
