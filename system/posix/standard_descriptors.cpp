#include "system/standard_descriptors.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>

namespace {

std::array<bool, 3> held{};

// All three asked in one call: poll marks a closed descriptor as none.
std::array<bool, 3> closed_standard_descriptors() {
    std::array<pollfd, 3> descriptors{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    std::array<bool, 3> closed{};
    if (poll(descriptors.data(), descriptors.size(), 0) >= 0) {
        for (std::size_t fd = 0; fd < closed.size(); ++fd) closed[fd] = (descriptors[fd].revents & POLLNVAL) != 0;
        return closed;
    }
    for (std::size_t fd = 0; fd < closed.size(); ++fd)
        closed[fd] = fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF;
    return closed;
}

}  // namespace

// The lowest free number is the one taken, so each closed descriptor is
// filled in turn, the lower ones first.
void hold_closed_standard_descriptors() {
    const std::array<bool, 3> closed = closed_standard_descriptors();
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed[static_cast<std::size_t>(fd)]) continue;
        // Without a null device (a bare chroot) the number stays free.
        held[static_cast<std::size_t>(fd)] = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY) == fd;
    }
}

bool held_closed(int fd) { return fd >= 0 && fd <= 2 && held[static_cast<std::size_t>(fd)]; }
