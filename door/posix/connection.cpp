// ============================================================================
// A door's caller's line on POSIX: a descriptor
// ============================================================================
// A socket is read and written with MSG_DONTWAIT, which leaves its flags as
// the board set them; any other descriptor is made non-blocking for the run.
// A terminal or serial line is in raw mode until the end, and the fatal
// signals put its modes back too.

#include "door/connection.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;

// Shared with the fatal signals' handler.
int raw_terminal = -1;
termios raw_terminal_own_modes;

void put_back_own_modes() { tcsetattr(raw_terminal, TCSANOW, &raw_terminal_own_modes); }

// A terminal or serial line without the kernel's echo, line editing, signal
// keys, flow control and output processing; its speed and framing stay.
class RawMode {
public:
    explicit RawMode(int fd) {
        if (!isatty(fd) || tcgetattr(fd, &own_modes_) != 0) return;
        termios raw = own_modes_;
        raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        raw.c_oflag &= ~OPOST;
        raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        const fatal_signals::Held held;
        raw_terminal = fd_ = fd;
        raw_terminal_own_modes = own_modes_;
        fatal_signals::restore_terminal_on_death(put_back_own_modes);
        tcsetattr(fd, TCSANOW, &raw);
    }
    ~RawMode() {
        if (fd_ < 0) return;
        const fatal_signals::Held held;
        tcsetattr(fd_, TCSANOW, &own_modes_);
        raw_terminal = -1;
        fatal_signals::forget_terminal();
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int fd_ = -1;
    termios own_modes_{};
};

// O_NONBLOCK on a descriptor that is no socket, until the end.
class NonBlocking {
public:
    explicit NonBlocking(int fd, bool socket) {
        if (socket) return;
        flags_ = fcntl(fd, F_GETFL);
        if (flags_ < 0 || (flags_ & O_NONBLOCK)) return;
        if (fcntl(fd, F_SETFL, flags_ | O_NONBLOCK) == 0) fd_ = fd;
    }
    ~NonBlocking() {
        if (fd_ >= 0) fcntl(fd_, F_SETFL, flags_);
    }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

private:
    int fd_ = -1;
    int flags_ = 0;
};

bool is_socket(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Milliseconds to wait in poll: -1 for no end, rounded up so that a wait
// never ends before its time.
int poll_timeout(Clock::time_point until) {
    if (until == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits for the event until the time; false once the time has passed.
bool wait_for(int fd, short event, Clock::time_point until) {
    for (;;) {
        pollfd descriptor{fd, event, 0};
        const int ready = poll(&descriptor, 1, poll_timeout(until));
        if (ready > 0) return true;  // the event, or a hang-up or error that the call then meets
        if (ready < 0 && errno != EINTR) return true;
        if (ready == 0 && Clock::now() >= until) return false;
    }
}

class PosixConnection final : public DoorConnection {
public:
    PosixConnection(int input, int output)
        : input_(input),
          output_(output),
          input_is_socket_(is_socket(input)),
          output_is_socket_(is_socket(output)),
          raw_mode_(input),
          input_blocking_(input, input_is_socket_),
          output_blocking_(output, output_is_socket_) {}

    Result receive(std::string& into, std::size_t room, Clock::time_point until) override {
        for (;;) {
            if (!wait_for(input_, POLLIN, until)) return Result::timed_out;
            const std::size_t old_size = into.size();
            into.resize(old_size + room);
            const ssize_t count = input_is_socket_ ? recv(input_, into.data() + old_size, room, MSG_DONTWAIT)
                                                   : read(input_, into.data() + old_size, room);
            into.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
            if (count > 0) return Result::done;
            if (count == 0) return Result::hung_up;
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Result::hung_up;
        }
    }

    Result send(std::string_view bytes, Clock::time_point until) override {
        while (!bytes.empty()) {
            const ssize_t written = output_is_socket_
                                        ? ::send(output_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                        : write(output_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_for(output_, POLLOUT, until)) return Result::timed_out;
            } else if (written == 0 || errno != EINTR) {
                return Result::hung_up;
            }
        }
        return Result::done;
    }

private:
    const int input_, output_;
    const bool input_is_socket_, output_is_socket_;
    RawMode raw_mode_;
    NonBlocking input_blocking_, output_blocking_;
};

}  // namespace

std::variant<std::unique_ptr<DoorConnection>, std::string> open_door_connection(const DoorLine& line) {
    const bool standard = line.kind == DoorLine::Kind::standard;
    if (!standard && line.handle > INT_MAX) return "descriptor " + std::to_string(line.handle) + " is no descriptor";
    const int input = standard ? 0 : static_cast<int>(line.handle);
    const int output = standard ? 1 : input;
    if (fcntl(input, F_GETFD) < 0 || fcntl(output, F_GETFD) < 0)
        return standard ? std::string("the standard input or output is not open")
                        : "descriptor " + std::to_string(input) + " is not open";
    if (line.kind == DoorLine::Kind::telnet_socket && !is_socket(input))
        return "descriptor " + std::to_string(input) + " is not a socket";

    // A caller who hangs up must not end the run by a signal before it has
    // cleaned up: the write fails instead, and the hang-up ends the run.
    // A file size limit fails the record's write, as in any run.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return std::unique_ptr<DoorConnection>(std::make_unique<PosixConnection>(input, output));
}
