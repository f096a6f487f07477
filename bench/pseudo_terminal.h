#pragma once
// ============================================================================
// A program on a pseudo-terminal of 80 x 25, for the figures
// ============================================================================
// As someone at a terminal starts it: its own session, the terminal its
// controlling one, TERM=xterm-256color in a UTF-8 locale.  What it writes is
// read as it comes, or as slowly as a figure asks.  Below it, what both
// figures programs use besides: a median and a file's bytes.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

inline constexpr auto patience = std::chrono::seconds(20);

[[noreturn]] inline void exec(const Command& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

class PseudoTerminal {
public:
    PseudoTerminal(const Command& command, const std::filesystem::path& folder) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            std::perror("openpty");
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
            close(slave_);
            if (chdir(folder.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("COLORTERM");
            unsetenv("APPGEN_COLOURS");
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            exec(command);
        }
        // Typed without waiting on a program that is not reading.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~PseudoTerminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Typed as one write; where the terminal takes no more of it, what the
    // program wrote meanwhile is read, so that a long paste never waits on
    // a program that waits on its full terminal.
    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
                continue;
            }
            if (written < 0 && errno != EAGAIN) return;
            pollfd descriptors[2] = {{master_, POLLOUT, 0}, {master_, POLLIN, 0}};
            if (poll(descriptors, 2, 1000) <= 0) return;
            if (descriptors[1].revents & POLLIN) drain(0);
        }
    }

    // Until the program waits for input without a limit, with all that was
    // typed taken and all it wrote read.
    bool wait_for_input() {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            const bool received = drain(5);
            if (has_exited()) return false;
            if (!received && waits_for_input() && !drain(30) && waits_for_input()) return true;
        }
        return false;
    }

    // Until it has written nothing for `quiet`, after something where it
    // is to write at all: for a program whose waits are not seen as waits
    // (a peer that waits with a time-out).
    bool wait_for_quiet(std::chrono::milliseconds quiet, bool writes = true) {
        const auto deadline = Clock::now() + patience;
        bool any = !writes;
        while (Clock::now() < deadline) {
            if (drain(static_cast<int>(quiet.count()))) any = true;
            else if (any) return true;
            if (has_exited()) return false;
        }
        return false;
    }

    bool wait_for_exit() {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            drain(5);
            if (has_exited()) return true;
        }
        return false;
    }

    // The typed key to the end of the process, with nothing else to do.
    double milliseconds_to_exit_after(std::string_view key) {
        const auto start = Clock::now();
        type(key);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    // The typed key to the first byte the terminal gets back.
    double milliseconds_to_echo_of(std::string_view key) {
        const auto start = Clock::now();
        type(key);
        pollfd descriptor{master_, POLLIN, 0};
        poll(&descriptor, 1, 5000);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    // Reads at most that many bytes of what the program wrote.
    void read_at_most(std::size_t bytes) {
        pollfd descriptor{master_, POLLIN, 0};
        if (poll(&descriptor, 1, 0) <= 0 || !(descriptor.revents & POLLIN)) return;
        std::array<char, 4096> buffer;
        const ssize_t count = read(master_, buffer.data(), std::min(bytes, buffer.size()));
        if (count > 0) received_ += static_cast<std::size_t>(count);
    }

    // Every byte the program wrote that was read so far.
    std::size_t received() const { return received_; }

    bool has_exited() {
        if (!exited_ && waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

    // The process that runs on the terminal: the command, or the one that
    // a tracer (strace, valgrind's launcher) runs.
    pid_t reader() const {
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
        pid_t child = 0;
        return children >> child ? child : pid_;
    }

    // The kernel's count of the bytes that process wrote (Linux's /proc).
    long bytes_written() const {
        std::ifstream io("/proc/" + std::to_string(reader()) + "/io");
        for (std::string name; io >> name;) {
            long value = 0;
            io >> value;
            if (name == "wchar:") return value;
        }
        return -1;
    }

    // Asleep in a wait for its standard input without a time limit, and
    // nothing typed left unread.
    bool waits_for_input() const {
        int unread = 0;
        if (ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
        std::ifstream syscall("/proc/" + std::to_string(reader()) + "/syscall");
        long number = -1;
        std::array<std::string, 6> arguments;
        syscall >> number;
        for (std::string& argument : arguments) syscall >> argument;
        return (number == SYS_pselect6 && arguments[4] == "0x0") || (number == SYS_read && arguments[0] == "0x0") ||
               (number == SYS_poll && arguments[2] == "0xffffffffffffffff");
    }

private:
    bool drain(int timeout_ms) {
        bool received = false;
        pollfd descriptor{master_, POLLIN, 0};
        while (poll(&descriptor, 1, received ? 0 : timeout_ms) > 0 && (descriptor.revents & POLLIN)) {
            std::array<char, 4096> buffer;
            const ssize_t count = read(master_, buffer.data(), buffer.size());
            if (count <= 0) break;
            received_ += static_cast<std::size_t>(count);
            received = true;
        }
        return received;
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::size_t received_ = 0;
};

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace bench
