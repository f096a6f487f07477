#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

// openpty is declared in a header of each system's own.
#if defined(__linux__)
#include <pty.h>
#include <sys/syscall.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <util.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

#include "system/cp437.h"
#include "support/cloexec_pipe.h"
#include "support/child_process.h"
#include "support/program_emulator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);

int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;
}

int rgb_of(const VTermColor& colour) {
    if (!VTERM_COLOR_IS_RGB(&colour)) return -1;
    return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

int take_property(VTermProp property, VTermValue* value, void* user) {
    auto& modes = *static_cast<TerminalSession::ScreenModes*>(user);
    if (property == VTERM_PROP_REVERSE) modes.reversed = value->boolean != 0;
    if (property == VTERM_PROP_MOUSE) modes.mouse_reported = value->number != VTERM_PROP_MOUSE_NONE;
    return 1;
}

const VTermScreenCallbacks screen_callbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = take_property;
    return callbacks;
}();

// What a job-control shell does for a command: a process group of its own,
// made the terminal's foreground, and a wait that passes the status on.
[[noreturn]] void lead_a_job(const std::filesystem::path& directory, const Environment& environment,
                             const CommandLine& command, int pid_pipe) {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);  // a background group may take the terminal only so
        tcsetpgrp(0, getpid());
        signal(SIGTTOU, SIG_DFL);
        start_in(directory, environment, command);
    }
    setpgid(job, job);
    signal(SIGHUP, SIG_IGN);
    if (write(pid_pipe, &job, sizeof job) != sizeof job) _exit(125);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

// Linux keeps the line discipline in the modes; the BSDs and macOS keep it apart.
bool same_line_discipline([[maybe_unused]] const termios& a, [[maybe_unused]] const termios& b) {
#if defined(__linux__)
    return a.c_line == b.c_line;
#else
    return true;
#endif
}

}  // namespace

TerminalSession::TerminalSession(const Options& options) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (options.raw_terminal) {
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    if (!options.keys_switched_off.empty()) {
        termios modes{};
        tcgetattr(slave_, &modes);
        for (int special : options.keys_switched_off) modes.c_cc[special] = _POSIX_VDISABLE;
        tcsetattr(slave_, TCSANOW, &modes);
    }
    tcgetattr(slave_, &initial_modes_);
    if (!options.erases_in_colour) erase_without_colour_.emplace();
    type(options.typed_before_start);

    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, options.locale.find("UTF-8") != std::string::npos ? 1 : 0);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), options.bold_is_bright ? 1 : 0);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, &screen_modes_);
    vterm_screen_reset(screen_, 1);
    show(options.shown_before_start);

    const CommandLine command(options.program, options.arguments);
    // An xterm in its own palette, whatever terminal the tests run in.
    Environment environment = {{"TERM", "xterm-256color"}, {"COLORTERM", ""}, {"APPGEN_COLOURS", ""},
                               {"LANG", options.locale},   {"LC_ALL", ""},    {"LC_CTYPE", ""},
                               {"SSH_CONNECTION", ""},     {"SSH_TTY", ""},   {"TMUX", ""}};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());

    int pid_pipe[2];
    if (!cloexec_pipe(pid_pipe)) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);  // a session leader that does not exec must not hold it
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        if (slave_ > 2) close(slave_);
        if (options.nonblocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        if (options.output) {
            const int output = open(options.output->c_str(), O_WRONLY);
            dup2(output, 1);
            close(output);
        }
        if (options.output_closed) close(1);
        if (options.input_closed) close(0);
        if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
        if (options.file_size_limit) {
            const rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (options.job_control) lead_a_job(options.directory, environment, command, pid_pipe[1]);
        start_in(options.directory, environment, command);
    }
    close(pid_pipe[1]);
    program_pid_ = pid_;
    if (options.job_control && read(pid_pipe[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_)
        throw std::runtime_error("the job did not start");
    close(pid_pipe[0]);
}

TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !has_exited()) {
        kill(program_pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
    vterm_free(vterm_);
}

void TerminalSession::hang_up() {
    close(master_);
    master_ = -1;
}

void TerminalSession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written <= 0) throw std::runtime_error("write to the terminal failed");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TerminalSession::written_by_another(std::string_view bytes) {
    pump(0);
    show(bytes);
}

void TerminalSession::show(std::string_view bytes) {
    if (!erase_without_colour_) {
        vterm_input_write(vterm_, bytes.data(), bytes.size());
        return;
    }
    const std::string passed = erase_without_colour_->pass(bytes);
    vterm_input_write(vterm_, passed.data(), passed.size());
}

// libvterm encodes a report whatever its modes; a terminal built on it asks
// them first, as pangoterm does.
std::string TerminalSession::click(int column, int row) {
    pump(0);
    if (!screen_modes_.mouse_reported) return "";
    char drained[256];
    while (vterm_output_read(vterm_, drained, sizeof drained) > 0) {
    }
    vterm_mouse_move(vterm_, row - 1, column - 1, VTERM_MOD_NONE);
    vterm_mouse_button(vterm_, 1, true, VTERM_MOD_NONE);
    vterm_mouse_button(vterm_, 1, false, VTERM_MOD_NONE);
    std::string report(256, '\0');
    report.resize(vterm_output_read(vterm_, report.data(), report.size()));
    type(report);
    return report;
}

void TerminalSession::resize(int columns, int rows) {
    pump(0);
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

bool TerminalSession::read_output_at_most(std::size_t bytes) {
    pollfd descriptor{master_, POLLIN, 0};
    if (master_ < 0 || poll(&descriptor, 1, 0) <= 0 || !(descriptor.revents & POLLIN)) return false;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, std::min(bytes, sizeof buffer));
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    show(std::string_view(buffer, static_cast<std::size_t>(count)));
    return true;
}

bool TerminalSession::pump(int timeout_ms) {
    bool received = false;
    if (master_ < 0) {
        poll(nullptr, 0, timeout_ms);
        return false;
    }
    pollfd descriptor{master_, POLLIN, 0};
    while (poll(&descriptor, 1, received ? 0 : timeout_ms) > 0 && (descriptor.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(count));
        show(std::string_view(buffer, static_cast<std::size_t>(count)));
        received = true;
    }
    return received;
}

// ---------------------------------------------------------------------------
// What the program waits in, as Linux tells it under /proc
// ---------------------------------------------------------------------------
// No other system says which call a process sleeps in, and a user-mode
// emulator makes /proc show its own calls in place of the program's.

std::string_view waits_hidden_because() {
#if defined(__linux__)
    if (!program_emulator().empty()) return "under an emulator, /proc shows the emulator's calls, not the program's";
    return {};
#else
    return "only Linux tells what call a process waits in (/proc/PID/syscall)";
#endif
}

#if defined(__linux__)

namespace {

// A call in /proc/PID/syscall: its number, then its six arguments in hex.
struct SystemCall {
    long number = -1;
    std::array<unsigned long long, 6> arguments{};
};

std::optional<SystemCall> current_call(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    SystemCall call;
    if (!(file >> call.number)) return std::nullopt;  // "running", or no process
    for (unsigned long long& argument : call.arguments) {
        std::string word;
        if (!(file >> word)) return std::nullopt;
        argument = std::stoull(word, nullptr, 16);
    }
    return call;
}

// A wait for input without a time limit: a read of descriptor 0, or a poll
// or select with no timeout, which the program makes only when it has
// nothing to do but wait for a key.  The numbers are this processor's own:
// arm64 reads with 63 where x86-64 reads with 0, and has no poll.
bool waits_without_limit(const SystemCall& call) {
    const auto& argument = call.arguments;
    if (call.number == SYS_read) return argument[0] == 0;
#ifdef SYS_poll
    if (call.number == SYS_poll) return static_cast<int>(argument[2]) == -1;
#endif
    if (call.number == SYS_ppoll) return argument[2] == 0;
    if (call.number == SYS_pselect6) return argument[4] == 0;
#ifdef SYS_ppoll_time64
    if (call.number == SYS_ppoll_time64) return argument[2] == 0;
#endif
#ifdef SYS_pselect6_time64
    if (call.number == SYS_pselect6_time64) return argument[4] == 0;
#endif
    return false;
}

// The kernel's count of the process's writes: its calls, or its bytes.
long io_count(pid_t pid, std::string_view counted) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string name; io >> name;) {
        long value = 0;
        io >> value;
        if (name == counted) return value;
    }
    return -1;
}

}  // namespace

char TerminalSession::process_state() const {
    std::ifstream stat("/proc/" + std::to_string(program_pid_) + "/stat");
    std::string stat_line;
    std::getline(stat, stat_line);
    const auto after_name = stat_line.rfind(") ");
    return after_name == std::string::npos ? '?' : stat_line[after_name + 2];
}

// Asleep in a wait for input, with everything typed so far taken from the
// terminal.  A process just woken by typed bytes is runnable, or has them
// still waiting.
bool TerminalSession::waits_for_input() const {
    int unread = 0;
    if (ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
    if (process_state() != 'S') return false;
    const std::optional<SystemCall> call = current_call(program_pid_);
    return call && waits_without_limit(*call);
}

long TerminalSession::write_calls() const { return io_count(program_pid_, "syscw:"); }
long TerminalSession::bytes_written() const { return io_count(program_pid_, "wchar:"); }

bool TerminalSession::follow_the_shells_job() {
    std::ifstream children("/proc/" + std::to_string(program_pid_) + "/task/" + std::to_string(program_pid_) +
                           "/children");
    pid_t job = -1;
    if (!(children >> job)) return false;
    program_pid_ = job;
    return true;
}

#else

bool TerminalSession::follow_the_shells_job() { return false; }
char TerminalSession::process_state() const { return '?'; }
bool TerminalSession::waits_for_input() const { return false; }
long TerminalSession::write_calls() const { return -1; }
long TerminalSession::bytes_written() const { return -1; }

#endif

bool TerminalSession::stopped() const { return process_state() == 'T'; }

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
        if (!received && waits_for_input() && !pump(30) && waits_for_input()) return;
    }
    ADD_FAILURE() << "the program did not wait for input within 10 s";
}

bool TerminalSession::wait_until(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        pump(5);
        if (condition()) return true;
        if (has_exited()) {
            pump(20);
            return condition();
        }
    }
    return false;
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

int TerminalSession::wait_for_exit_unread(std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        if (has_exited()) return status_;
        poll(nullptr, 0, 5);
    }
    return -1;
}

ScreenCell cell_of(VTermScreen* screen, int column, int row) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
    const VTermScreenCellAttrs& attributes = cell.attrs;
    const bool decorated = attributes.underline || attributes.italic || attributes.blink || attributes.reverse ||
                           attributes.strike || attributes.font;
    return {cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ',
            colour_index(cell.fg, true),
            colour_index(cell.bg, false),
            cell.attrs.bold != 0,
            decorated,
            rgb_of(cell.fg),
            rgb_of(cell.bg)};
}

ScreenCell TerminalSession::cell(int column, int row) const { return cell_of(screen_, column, row); }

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

bool TerminalSession::colours_are_default() const {
    VTermValue foreground, background;
    VTermState* state = vterm_obtain_state(vterm_);
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
    return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) && VTERM_COLOR_IS_DEFAULT_BG(&background.color);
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

void TerminalSession::set_modes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && same_line_discipline(a, b) && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
