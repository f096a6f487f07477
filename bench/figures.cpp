// ============================================================================
// Figures of a whole run, side by side with cat; nothing here passes or fails
// ============================================================================
//   figures APPGEN [PAIRS]
// A scripted interview (answers from a file, output to /dev/null) against cat
// writing the same output bytes, in interleaved runs; their peak memory; the
// write calls of the run (strace); and the time from a lone Escape at the
// title screen to the end of the process in a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// forkpty is declared in a header of each system's own.
#if defined(__linux__)
#include <pty.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <util.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view answers =
    "x app\nNightowl Jo_Doe Ontario Canada 555-0142 01/02/75 386DX 386/33 14.4k 2yrs\n"
    "X - X - X - - - X X\nnothing much lately\nab";

struct Run {
    double milliseconds;
    long peak_kilobytes;
};

// Starts the command with its input and output on the named files and waits.
Run run(const std::vector<std::string>& command, const fs::path& input, const fs::path& output,
        const fs::path& directory) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        close(in);
        close(out);
        if (chdir(directory.c_str()) != 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of the write calls to standard output in strace's hex log.
std::string standard_output_bytes(const fs::path& log) {
    std::ifstream in(log);
    std::string bytes;
    for (std::string line; std::getline(in, line);) {
        const auto call = line.find("write(1");
        if (call == std::string::npos) continue;
        const auto open_quote = line.find('"', call);
        const auto close_quote = line.find('"', open_quote + 1);
        for (std::size_t i = open_quote + 1; i + 4 <= close_quote; i += 4)
            bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
    }
    return bytes;
}

// The write calls in strace's log to standard output, and to any other file
// than the standard ones: the application file.
std::pair<std::size_t, std::size_t> count_writes(const fs::path& log) {
    std::ifstream in(log);
    std::size_t to_output = 0, to_file = 0;
    for (std::string line; std::getline(in, line);) {
        const auto call = line.find("write(");
        if (call == std::string::npos) continue;
        const int fd = std::atoi(line.c_str() + call + 6);
        to_output += fd == 1;
        to_file += fd > 2;
    }
    return {to_output, to_file};
}

// From the Escape key's byte to the end of the process, at the title screen.
double escape_milliseconds(const fs::path& program, const fs::path& directory) {
    int master = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The title line ends in "01ß"; then the key is awaited.
    std::string output;
    while (output.find("01\xc3\x9f") == std::string::npos) {
        char buffer[4096];
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0) break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    poll(nullptr, 0, 100);
    const auto start = Clock::now();
    if (write(master, "\033", 1) != 1) std::perror("write");
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        char buffer[4096];
        pollfd descriptor{master, POLLIN, 0};
        if (poll(&descriptor, 1, 1) > 0 && read(master, buffer, sizeof buffer) <= 0) {
            waitpid(pid, &status, 0);
            break;
        }
    }
    const auto end = Clock::now();
    close(master);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: figures APPGEN [PAIRS]\n");
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    const int pairs = argc > 2 ? std::max(20, std::atoi(argv[2])) : 40;
    const fs::path scratch = fs::temp_directory_path() / ("appgen-figures-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::ofstream(scratch / "answers", std::ios::binary) << answers;

    // What the program writes to /dev/null, for cat to write the same.
    const fs::path trace = scratch / "trace";
    const std::string strace = "strace -f -qq -y -xx -s 1000000 -e trace=write -o '" + trace.string() + "' '" +
                               program.string() + "' < '" + (scratch / "answers").string() + "' > /dev/null";
    const bool traced = std::system(("cd '" + scratch.string() + "' && " + strace + " 2>/dev/null").c_str()) == 0;
    if (traced) {
        std::ofstream(scratch / "screen", std::ios::binary) << standard_output_bytes(trace);
    } else {
        run({program}, scratch / "answers", scratch / "screen", scratch);  // a recording, if strace is missing
    }
    const std::size_t screen_bytes = read_file(scratch / "screen").size();

    std::vector<double> appgen_times, cat_times;
    long appgen_peak = 0, cat_peak = 0;
    const std::vector<std::string> appgen_command = {program}, cat_command = {"cat", (scratch / "screen").string()};
    for (int i = 0; i < 3; ++i) run(appgen_command, scratch / "answers", "/dev/null", scratch);
    for (int i = 0; i < pairs; ++i) {
        // Interleaved, and each first in turn.
        for (int k = 0; k < 2; ++k) {
            if ((i + k) % 2 == 0) {
                const Run r = run(appgen_command, scratch / "answers", "/dev/null", scratch);
                appgen_times.push_back(r.milliseconds);
                appgen_peak = std::max(appgen_peak, r.peak_kilobytes);
            } else {
                const Run r = run(cat_command, "/dev/null", "/dev/null", scratch);
                cat_times.push_back(r.milliseconds);
                cat_peak = std::max(cat_peak, r.peak_kilobytes);
            }
        }
    }

    std::vector<double> escape_times;
    for (int i = 0; i < 12; ++i) escape_times.push_back(escape_milliseconds(program, scratch));

    const double appgen_median = median(appgen_times), cat_median = median(cat_times);
    std::printf("| figure | appgen | cat | target |\n|---|---|---|---|\n");
    std::printf("| scripted interview, median of %d interleaved pairs | %.2f ms | %.2f ms | |\n", pairs,
                appgen_median, cat_median);
    std::printf("| time as a ratio to cat | %.2f | 1 | at most 1.3 |\n", appgen_median / cat_median);
    std::printf("| peak memory | %ld KiB | %ld KiB | |\n", appgen_peak, cat_peak);
    if (traced) {
        const auto [to_output, to_file] = count_writes(trace);
        std::printf("| write calls to standard output (%zu bytes) | %zu | | |\n", screen_bytes, to_output);
        std::printf("| write calls to the application file | %zu | | at most 2 |\n", to_file);
    } else {
        std::printf("| write calls | (strace is not installed) | | |\n");
    }
    std::printf("| lone Escape at the title to the end, median of %zu | %.1f ms | | at most 30 ms |\n",
                escape_times.size(), median(escape_times));
    fs::remove_all(scratch);
    return 0;
}
