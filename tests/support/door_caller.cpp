#include "support/door_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#if defined(__linux__)
#include <pty.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <util.h>
#endif

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/cloexec_pipe.h"
#include "system/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, TELNET_ECHO = 1, SUPPRESS_GO_AHEAD = 3, NAWS = 31;

void write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("the caller's write failed");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string command(unsigned char verb, unsigned char option) {
    return {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

// A socket connected to a listener of its own, and the listener's end.
std::pair<int, int> connected_sockets(int caller_receive_buffer, int door_send_buffer) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the board cannot listen");
    const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (caller_receive_buffer > 0)
        setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &caller_receive_buffer, sizeof caller_receive_buffer);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("the caller cannot connect");
    const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    if (door < 0) throw std::runtime_error("the board cannot accept");
    if (door_send_buffer > 0) setsockopt(door, SOL_SOCKET, SO_SNDBUF, &door_send_buffer, sizeof door_send_buffer);
    return {caller, door};
}

std::string door32(int comm_type, int handle, const std::string& minutes, const std::string& emulation) {
    return std::to_string(comm_type) + "\r\n" + std::to_string(handle) +
           "\r\n115200\r\nVoRN HQ\r\n7\r\nJo Doe\r\nNightowl\r\n10\r\n" + minutes + "\r\n" + emulation + "\r\n1\r\n";
}

// In the child: standard input and output the given descriptors, standard
// error the pipe, `keep` inherited (as `keep_as`, where that is given).
[[noreturn]] void start_door(const std::filesystem::path& directory, const CommandLine& command, int input, int output,
                             int errors, int keep, int keep_as = -1, long file_size_limit = -1) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(input >= 0 ? input : nothing, 0);
    dup2(output >= 0 ? output : nothing, 1);
    dup2(errors, 2);
    if (keep >= 0 && keep_as >= 0 && keep_as != keep) {
        dup2(keep, keep_as);
        keep = keep_as;
    }
    if (keep >= 0) fcntl(keep, F_SETFD, 0);
    if (file_size_limit >= 0) {
        const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    start_in(directory, {}, command);
}

// The wait status, or -1 and the door killed once `given_up` says the test
// has failed already or 10 s have passed.
int wait_status_within(pid_t pid, const std::function<void()>& meanwhile,
                       const std::function<bool()>& given_up = [] { return false; }) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (Clock::now() < deadline && !given_up()) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        meanwhile();
    }
    if (!given_up()) ADD_FAILURE() << "the door did not end within 10 s";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// The caller
// ---------------------------------------------------------------------------

DoorCaller::DoorCaller(int line, bool telnet) : line_(line), telnet_(telnet) {
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
}

DoorCaller::~DoorCaller() {
    if (line_ >= 0) close(line_);
    vterm_free(vterm_);
}

void DoorCaller::send_raw(std::string_view bytes) { write_whole(line_, bytes); }

void DoorCaller::type(std::string_view keys) {
    if (!telnet_) return send_raw(keys);
    std::string escaped;
    for (char c : keys) {
        escaped += c;
        if (static_cast<unsigned char>(c) == IAC) escaped += c;
    }
    send_raw(escaped);
}

void DoorCaller::line(std::string_view text) {
    type(text);
    send_raw(telnet_ ? std::string_view("\r\0", 2) : std::string_view("\r"));
}

void DoorCaller::resize(int columns, int rows) {
    pump(0);
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vterm_, rows, columns);
    report_size();
}

void DoorCaller::report_size() {
    if (!telnet_ || !size_asked_) return;
    const int columns = columns_, rows = rows_;
    std::string report{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(NAWS)};
    for (int value : {columns >> 8, columns & 0xff, rows >> 8, rows & 0xff}) {
        report += static_cast<char>(value);
        if (value == IAC) report += static_cast<char>(IAC);
    }
    report += {static_cast<char>(IAC), static_cast<char>(SE)};
    send_raw(report);
}

void DoorCaller::hang_up() {
    close(line_);
    line_ = -1;
}

// The door's bytes: its telnet answered as a client answers, its data on
// the screen.
void DoorCaller::take(std::string_view bytes) {
    std::string data;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!telnet_) {
            data += c;
            continue;
        }
        switch (parser_) {
        case Parser::data:
            if (byte == IAC) parser_ = Parser::command;
            else data += c;
            break;
        case Parser::command:
            parser_ = Parser::data;
            if (byte == IAC) {
                data += c;
                break;
            }
            commands_ += static_cast<char>(IAC);
            commands_ += c;
            if (byte >= WILL && byte <= DONT) {
                verb_ = byte;
                parser_ = Parser::option;
            } else if (byte == SB) {
                parser_ = Parser::subnegotiation;
            }
            break;
        case Parser::option:
            commands_ += c;
            parser_ = Parser::data;
            if (verb_ == WILL) {
                const bool wanted = byte == TELNET_ECHO || byte == SUPPRESS_GO_AHEAD || byte == BINARY;
                send_raw(command(wanted ? DO : DONT, byte));
            } else if (verb_ == DO) {
                const bool offered = byte == BINARY || byte == NAWS;
                send_raw(command(offered ? WILL : WONT, byte));
                if (byte == NAWS) {
                    size_asked_ = true;
                    report_size();
                }
            }
            break;
        case Parser::subnegotiation:
            if (byte == IAC) parser_ = Parser::subnegotiation_command;
            break;
        case Parser::subnegotiation_command:
            parser_ = byte == SE ? Parser::data : Parser::subnegotiation;
            break;
        }
    }
    data_ += data;
    std::string utf8;
    for (char c : data) cp437::append_utf8(utf8, cp437::to_unicode(static_cast<unsigned char>(c)));
    vterm_input_write(vterm_, utf8.data(), utf8.size());
}

bool DoorCaller::pump(int timeout_ms) {
    if (line_ < 0 || closed_) {
        poll(nullptr, 0, timeout_ms);
        return false;
    }
    bool received = false;
    pollfd descriptor{line_, POLLIN, 0};
    while (poll(&descriptor, 1, received ? 0 : timeout_ms) > 0) {
        char buffer[4096];
        const ssize_t count = read(line_, buffer, sizeof buffer);
        if (count <= 0) {
            // A pseudo-terminal whose other side is gone says EIO.
            if (count == 0 || errno != EINTR) closed_ = true;
            break;
        }
        take({buffer, static_cast<std::size_t>(count)});
        received = true;
    }
    return received;
}

bool DoorCaller::wait_until(const std::function<bool()>& condition) {
    if (gave_up_) return false;
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        pump(5);
        if (condition()) return true;
        if (closed_) break;
    }
    gave_up_ = true;
    return false;
}

void DoorCaller::read_for(std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    while (Clock::now() < until) pump(5);
}

ScreenCell DoorCaller::cell(int column, int row) const { return cell_of(screen_, column, row); }

std::string DoorCaller::text(int row, int first_column, int last_column) const {
    std::string line;
    for (int column = first_column; column <= last_column; ++column)
        cp437::append_utf8(line, cell(column, row).character);
    return line;
}

int DoorCaller::cursor_column() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

int DoorCaller::cursor_row() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

// ---------------------------------------------------------------------------
// The board's node
// ---------------------------------------------------------------------------

DoorNode::DoorNode(const Options& options) {
    int error_pipe[2];
    if (!cloexec_pipe(error_pipe)) throw std::runtime_error("pipe failed");
    errors_ = error_pipe[0];

    int caller_end = -1, door_end = -1, input = -1, output = -1;
    bool inherited = false;  // the line a descriptor of the door's, named in the drop file
    std::vector<std::string> arguments;
    const auto write_drop_file = [&](int comm_type, int handle) {
        std::ofstream(options.directory / options.drop_file, std::ios::binary)
            << options.drop_file_text.value_or(door32(comm_type, handle, options.minutes, options.emulation));
        arguments = {"--door32", options.drop_file};
    };
    switch (options.line) {
    case Line::telnet_socket:
        std::tie(caller_end, door_end) = connected_sockets(options.caller_receive_buffer, options.door_send_buffer);
        write_drop_file(2, options.door_descriptor >= 0 ? options.door_descriptor : door_end);
        inherited = true;
        break;
    case Line::standard_socket: {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("socketpair");
        caller_end = pair[0];
        door_end = input = output = pair[1];
        arguments = {"--stdio-door"};
        break;
    }
    case Line::standard_terminal:
    case Line::serial_terminal:
        if (openpty(&caller_end, &door_end, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        fcntl(caller_end, F_SETFD, FD_CLOEXEC);
        fcntl(door_end, F_SETFD, FD_CLOEXEC);
        terminal_ = dup(door_end);
        tcgetattr(terminal_, &modes_at_start_);
        if (options.line == Line::standard_terminal) {
            input = output = door_end;
            arguments = {"--stdio-door"};
        } else {
            write_drop_file(1, door_end);
            inherited = true;
        }
        break;
    }
    if (options.drop_file_text && !inherited) write_drop_file(0, 0);
    if (options.arguments) arguments = *options.arguments;
    arguments.insert(arguments.end(), options.more_arguments.begin(), options.more_arguments.end());

    const CommandLine command(options.program, arguments);
    pid_ = fork();
    if (pid_ == 0) {
        close(caller_end);
        start_door(options.directory, command, input, output, error_pipe[1], inherited ? door_end : -1,
                   options.door_descriptor, options.file_size_limit);
    }
    close(error_pipe[1]);
    close(door_end);
    caller_.emplace(caller_end, options.line == Line::telnet_socket);
}

termios DoorNode::terminal_modes() const {
    termios modes{};
    if (terminal_ >= 0) tcgetattr(terminal_, &modes);
    return modes;
}

DoorNode::~DoorNode() {
    if (!has_exited()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(errors_);
    if (terminal_ >= 0) close(terminal_);
}

bool DoorNode::has_exited() {
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

int DoorNode::wait_for_exit(Reading reading) {
    if (!exited_) {
        status_ = wait_status_within(
            pid_,
            [this, reading] {
                if (reading == Reading::on) caller_->read_for(std::chrono::milliseconds(5));
                else poll(nullptr, 0, 5);
            },
            [this] { return caller_->gave_up(); });
        exited_ = true;
    }
    if (reading == Reading::on) caller_->read_for(std::chrono::milliseconds(20));
    return status_;
}

std::string DoorNode::errors() { return read_all(errors_); }

RefusedDoor run_refused_door(const std::filesystem::path& program, const std::filesystem::path& directory,
                             const std::vector<std::string>& arguments) {
    int error_pipe[2];
    if (!cloexec_pipe(error_pipe)) throw std::runtime_error("pipe failed");
    const CommandLine command(program, arguments);
    const pid_t pid = fork();
    if (pid == 0) start_door(directory, command, -1, -1, error_pipe[1], -1);
    close(error_pipe[1]);
    const int status = wait_status_within(pid, [] { poll(nullptr, 0, 5); });
    RefusedDoor refused{status, read_all(error_pipe[0])};
    close(error_pipe[0]);
    return refused;
}
