#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

#include "console/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);

int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // an RGB colour: the program never asks for one
}

}  // namespace

TerminalSession::TerminalSession(const Options& options) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &initial_modes_);

    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), options.bold_is_bright ? 1 : 0);
    vterm_screen_reset(screen_, 1);

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        if (slave_ > 2) close(slave_);
        if (chdir(options.directory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", options.locale.c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !has_exited()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    vterm_free(vterm_);
}

void TerminalSession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written <= 0) throw std::runtime_error("write to the terminal failed");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool TerminalSession::pump(int timeout_ms) {
    bool received = false;
    pollfd descriptor{master_, POLLIN, 0};
    while (poll(&descriptor, 1, received ? 0 : timeout_ms) > 0 && (descriptor.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(count));
        vterm_input_write(vterm_, buffer, static_cast<std::size_t>(count));
        received = true;
    }
    return received;
}

// The kernel tells what a process waits in: asleep, in a read (system call
// 0) of its standard input (descriptor 0), with everything typed so far
// taken from the terminal.  A process just woken by typed bytes is
// runnable, or has them still waiting.
bool TerminalSession::blocked_in_terminal_read() const {
    int unread = 0;
    if (ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat_line;
    std::getline(stat, stat_line);
    const auto after_name = stat_line.rfind(") ");
    if (after_name == std::string::npos || stat_line.compare(after_name + 2, 1, "S") != 0) return false;
    std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
    std::string number, fd;
    syscall >> number >> fd;
    return number == "0" && fd == "0x0";
}

bool TerminalSession::has_exited() {
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

void TerminalSession::wait_for_input() {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        const bool received = pump(5);
        if (has_exited()) {
            pump(20);
            ADD_FAILURE() << "the program ended while input was expected";
            return;
        }
        if (!received && blocked_in_terminal_read() && !pump(30) && blocked_in_terminal_read()) return;
    }
    ADD_FAILURE() << "the program did not wait for input within 10 s";
}

int TerminalSession::wait_for_exit() {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        pump(5);
        if (has_exited()) {
            pump(20);
            return status_;
        }
    }
    ADD_FAILURE() << "the program did not end within 10 s";
    return -1;
}

ScreenCell TerminalSession::cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return {cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ', colour_index(cell.fg, true),
            colour_index(cell.bg, false), cell.attrs.bold != 0};
}

std::string TerminalSession::text(int row, int first_column, int last_column) const {
    std::string line;
    for (int column = first_column; column <= last_column; ++column) cp437::append_utf8(line, cell(column, row).character);
    return line;
}

int TerminalSession::cursor_column() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

int TerminalSession::cursor_row() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

termios TerminalSession::modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
