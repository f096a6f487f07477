#include "support/piped_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "support/cloexec_pipe.h"
#include "support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Opens a file on the given descriptor, leaving no other open.
void open_as(const std::filesystem::path& path, int flags, int fd) {
    const int opened = open(path.c_str(), flags);
    dup2(opened, fd);
    close(opened);
}

// Takes what a pipe has, closing it at its end; true when bytes came.
bool take(const pollfd& polled, int& fd, std::string& text) {
    if (fd < 0 || (polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) {
        close(fd);
        fd = -1;
        return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
    return true;
}

}  // namespace

PipedProcess::PipedProcess(const Options& options) {
    int input_pipe[2], output_pipe[2], errors_pipe[2];
    if (!cloexec_pipe(input_pipe) || !cloexec_pipe(output_pipe) || !cloexec_pipe(errors_pipe))
        throw std::runtime_error("pipe failed");
    signal(SIGPIPE, SIG_IGN);  // the test writes to programs that may have ended
    if (options.output_reader_gone) {
        close(output_pipe[0]);
        output_pipe[0] = -1;
    }

#ifdef F_SETPIPE_SZ
    // Linux alone lets a pipe's capacity be set; elsewhere the pipe keeps its own.
    if (options.output_pipe_size > 0) fcntl(output_pipe[1], F_SETPIPE_SZ, options.output_pipe_size);
#endif
    if (options.nonblocking) {
        fcntl(input_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(output_pipe[1], F_SETFL, O_NONBLOCK);
    }
    const CommandLine command(options.program, options.arguments, options.wrapper);

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        dup2(input_pipe[0], 0);
        dup2(output_pipe[1], 1);
        dup2(errors_pipe[1], 2);
        if (options.input_file) open_as(*options.input_file, options.input_write_only ? O_WRONLY : O_RDONLY, 0);
        if (options.input_closed) close(0);
        if (options.output_file) open_as(*options.output_file, O_WRONLY, 1);
        if (options.output_closed) close(1);
        if (options.file_size_limit) {
            const rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (options.user && (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0))
            _exit(126);
        signal(SIGPIPE, SIG_DFL);
        Environment environment = options.environment;
        environment.emplace_back("LANG", "C.UTF-8");
        start_in(options.directory, environment, command);
    }
    close(input_pipe[0]);
    close(output_pipe[1]);
    close(errors_pipe[1]);
    input_ = input_pipe[1];
    output_fd_ = output_pipe[0];
    errors_fd_ = errors_pipe[0];
    if (options.input_file || options.input_closed) close_input();
}

PipedProcess::~PipedProcess() {
    close_input();
    if (output_fd_ >= 0) close(output_fd_);
    if (errors_fd_ >= 0) close(errors_fd_);
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void PipedProcess::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(input_, bytes.data(), bytes.size());
        if (written <= 0) return;  // the program stopped reading
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PipedProcess::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Takes what has come on either pipe; true when anything came.
bool PipedProcess::read_some(int timeout_ms) {
    std::array<pollfd, 2> descriptors{{{output_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}}};
    if (poll(descriptors.data(), descriptors.size(), timeout_ms) <= 0) return false;
    const bool output_came = take(descriptors[0], output_fd_, output_);
    return take(descriptors[1], errors_fd_, errors_) || output_came;
}

bool PipedProcess::read_until(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline || output_fd_ < 0) return false;
        read_some(10);
    }
    return true;
}

bool PipedProcess::running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int PipedProcess::finish() {
    close_input();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (Clock::now() < deadline) {
        read_some(10);
        rusage usage{};
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            peak_kilobytes_ = usage.ru_maxrss;
            while (read_some(10)) {
            }
            pid_ = -1;
            return status;
        }
    }
    return -1;
}

PipedRun run_piped(const std::filesystem::path& program, const std::filesystem::path& directory,
                   std::string_view input) {
    return run_piped(PipedProcess::Options{.program = program, .directory = directory}, input);
}

PipedRun run_piped(const PipedProcess::Options& options, std::string_view input) {
    PipedProcess process(options);
    process.send(input);
    const int status = process.finish();
    return {process.output(), status, process.errors()};
}
