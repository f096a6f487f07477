/*
 * Writes the screen's bytes as far as the terminal takes them and queues the rest. send() starts
 * the writing, take_more() goes on with the queue during later waits, and settle() ends it at a
 * deadline; all go through write_taken(). `sent_` marks how much of `waiting_` has gone out, and a
 * write error other than an interruption or a full terminal sets `failed_`, which stops all
 * further writing.
 */
#include "console/posix/terminal_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the shared descriptor is written in at a time where it cannot be
// opened anew: little enough that a terminal which poll says takes more
// takes it soon.
constexpr std::size_t piece_size = 256;

}  // namespace

int open_terminal_anew(int terminal) {
    struct stat terminal_status {};
    if (fstat(terminal, &terminal_status) != 0) return -1;
    constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    char name[PATH_MAX];
    if (ttyname_r(terminal, name, sizeof name) == 0) {
        const int fd = open(name, flags);
        struct stat status {};
        // The name may lead to another device by now, so the device numbers must match.
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_rdev == terminal_status.st_rdev) return fd;
        if (fd >= 0) close(fd);
    }
    // Fails unless this is the controlling terminal, which is the one /dev/tty opens.
    if (tcgetsid(terminal) < 0) return -1;
    return open("/dev/tty", flags);
}

TerminalOutput::TerminalOutput(int shared, int own) : shared_(shared), own_(own) {}

TerminalOutput::~TerminalOutput() {
    write_what_is_taken();
    if (own_ >= 0) close(own_);
}

// The bytes are kept only where the terminal does not take them at once,
// and after those that wait already.
bool TerminalOutput::send(std::string_view bytes) {
    if (failed_) return false;
    if (!busy()) {
        // The old queue has gone out whole. Of 1000 new bytes with 600 taken, 400 are queued and
        // `sent_` stays 0.
        waiting_.clear();
        sent_ = 0;
        bytes.remove_prefix(write_taken(bytes));
    }
    waiting_.append(bytes);
    return !failed_;
}

bool TerminalOutput::take_more() {
    write_what_is_taken();
    return !busy() || failed_;
}

void TerminalOutput::write_what_is_taken() { sent_ += write_taken(std::string_view(waiting_).substr(sent_)); }

std::size_t TerminalOutput::write_taken(std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && !failed_) {
        std::size_t size = bytes.size() - taken;
        // The shared descriptor may block in write(), so poll with no timeout asks before each
        // piece.
        if (own_ < 0) {
            pollfd descriptor{shared_, POLLOUT, 0};
            const int ready = poll(&descriptor, 1, 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            size = std::min(size, piece_size);
        }
        const ssize_t written = write(fd(), bytes.data() + taken, size);
        if (written > 0) taken += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR) continue;
        else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
        else failed_ = true;
    }
    return taken;
}

bool TerminalOutput::settle(std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    write_what_is_taken();
    while (busy() && !failed_) {
        // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give 0 and end the wait
        // early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd descriptor{fd(), POLLOUT, 0};
        // The result is not needed: the write finds out what is taken, and an interrupted poll
        // goes round again with the time left.
        poll(&descriptor, 1, static_cast<int>(left.count()));
        write_what_is_taken();
    }
    if (!busy() || failed_) return false;
    waiting_.clear();
    sent_ = 0;
    tcflush(fd(), TCOFLUSH);
    return true;
}
