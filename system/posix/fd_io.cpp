#include "system/fd_io.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

void wait_until(int fd, short event) {
    pollfd descriptor{fd, event, 0};
    while (poll(&descriptor, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::size_t write_all(int fd, std::string_view bytes) {
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + total, bytes.size() - total);
        if (written > 0) {
            total += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until(fd, POLLOUT);
        } else {
            break;
        }
    }
    return total;
}

ssize_t read_some(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = read(fd, buffer, size);
        if (count >= 0) return count;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until(fd, POLLIN);
            continue;
        }
        return -1;
    }
}
