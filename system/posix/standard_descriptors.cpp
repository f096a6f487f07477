#include "system/standard_descriptors.h"

#include <array>
#include <cerrno>
#include <fcntl.h>

namespace {

std::array<bool, 3> held{};

}  // namespace

// The lowest free number is the one taken, so each closed descriptor is
// filled in turn, the lower ones first.
void hold_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Without a null device (a bare chroot) the number stays free.
        held[static_cast<std::size_t>(fd)] = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY) == fd;
    }
}

bool held_closed(int fd) { return fd >= 0 && fd <= 2 && held[static_cast<std::size_t>(fd)]; }
