// ============================================================================
// A door's caller's line on POSIX: a descriptor
// ============================================================================
// A socket is read and written with MSG_DONTWAIT, which leaves its flags as
// the board set them; any other descriptor is made non-blocking for the run.
// A terminal or serial line is in raw mode until the end.  A fatal signal
// sends the caller the door's farewell, as much as the line takes at once,
// and then puts the terminal's modes back.

#include "door/connection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;

// Shared with the fatal signals' handler: the caller's line, the bytes it
// is sent on a fatal end, and the modes its terminal goes back to then.
struct OnDeath {
    int line = -1;
    bool line_is_socket = false;
    char farewell[DoorConnection::longest_farewell] = {};
    std::size_t farewell_size = 0;
    int raw_terminal = -1;
    termios own_modes{};
} on_death;

// The farewell first, while the terminal still turns no LF into CR LF; a
// line that takes nothing at once gets nothing.
void put_line_back() {
    if (on_death.line >= 0 && on_death.farewell_size > 0) {
        if (on_death.line_is_socket)
            send(on_death.line, on_death.farewell, on_death.farewell_size, MSG_DONTWAIT | MSG_NOSIGNAL);
        else if (write(on_death.line, on_death.farewell, on_death.farewell_size) < 0) {
            // Nothing more to do for a line that takes nothing.
        }
    }
    if (on_death.raw_terminal >= 0) tcsetattr(on_death.raw_terminal, TCSANOW, &on_death.own_modes);
}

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
        on_death.raw_terminal = fd_ = fd;
        on_death.own_modes = own_modes_;
        tcsetattr(fd, TCSANOW, &raw);
    }
    ~RawMode() {
        if (fd_ < 0) return;
        const fatal_signals::Held held;
        tcsetattr(fd_, TCSANOW, &own_modes_);
        on_death.raw_terminal = -1;
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int fd_ = -1;
    termios own_modes_{};
};

// The fatal signals' note of the line, for as long as it is the door's.
class LineOnDeath {
public:
    LineOnDeath(int fd, bool socket) {
        const fatal_signals::Held held;
        on_death.line = fd;
        on_death.line_is_socket = socket;
        on_death.farewell_size = 0;
        fatal_signals::restore_terminal_on_death(put_line_back);
    }
    ~LineOnDeath() {
        const fatal_signals::Held held;
        on_death.line = -1;
        fatal_signals::forget_terminal();
    }
    LineOnDeath(const LineOnDeath&) = delete;
    LineOnDeath& operator=(const LineOnDeath&) = delete;

    static void leave(std::string_view farewell) {
        const fatal_signals::Held held;
        on_death.farewell_size = std::min(farewell.size(), sizeof on_death.farewell);
        std::memcpy(on_death.farewell, farewell.data(), on_death.farewell_size);
    }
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
          on_death_(output, output_is_socket_),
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

    void leave_on_death(std::string_view farewell) override { LineOnDeath::leave(farewell); }

private:
    const int input_, output_;
    const bool input_is_socket_, output_is_socket_;
    LineOnDeath on_death_;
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
