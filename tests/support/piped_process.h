#pragma once
// ============================================================================
// A program run with its standard input and output redirected
// ============================================================================
// Input comes from a pipe that the test feeds (or from a file), output goes
// to a pipe that the test reads, as in "appgen < answers > screen.ans", and
// standard error to a pipe of its own.  The program has no controlling
// terminal, as in CI, whatever the tests run in.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

class PipedProcess {
public:
    struct Options {
        std::filesystem::path program;
        std::vector<std::string> arguments{};
        std::filesystem::path directory;
        std::optional<std::filesystem::path> input_file{};  // instead of the input pipe
        bool input_write_only = false;    // the input file opened for writing alone, as nohup opens /dev/null
        bool input_closed = false;        // started with descriptor 0 closed
        bool output_reader_gone = false;  // the output pipe's reader closed before the start
        bool output_closed = false;       // started with descriptor 1 closed
        std::optional<std::filesystem::path> output_file{};  // instead of the output pipe
        bool nonblocking = false;         // O_NONBLOCK left set on both pipes
        int output_pipe_size = 0;         // the output pipe's capacity, if not the default (Linux only)
        std::vector<std::string> wrapper{};  // a command that runs the program, such as strace
        std::optional<rlim_t> file_size_limit{};  // RLIMIT_FSIZE, in bytes
        std::optional<uid_t> user{};              // run as this user, with a group of the same number (by root)
        Environment environment{};                // set besides the locale
    };

    explicit PipedProcess(const Options& options);
    ~PipedProcess();
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    void send(std::string_view bytes);
    void close_input();

    // Reads output until it holds text; false after the timeout.
    bool read_until(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Closes the input, reads the rest of the output and returns the wait
    // status; -1 if the program did not end within 10 s.
    int finish();

    const std::string& output() const { return output_; }
    // Whether the program has not ended yet (it may be waiting for input).
    bool running() const;
    // The program's peak resident memory, once finished.
    long peak_kilobytes() const { return peak_kilobytes_; }
    const std::string& errors() const { return errors_; }  // what came on standard error
    pid_t pid() const { return pid_; }

private:
    bool read_some(int timeout_ms);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    int errors_fd_ = -1;
    std::string output_;
    long peak_kilobytes_ = 0;
    std::string errors_;
};

// Runs the program on the whole input and returns its output and status.
struct PipedRun {
    std::string output;
    int status;
    std::string errors;
};
PipedRun run_piped(const std::filesystem::path& program, const std::filesystem::path& directory,
                   std::string_view input);
PipedRun run_piped(const PipedProcess::Options& options, std::string_view input);
