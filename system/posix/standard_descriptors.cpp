#include "system/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>

// The lowest free number is the one taken, so each closed descriptor is
// filled in turn, the lower ones first.
void hold_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Without a null device (a bare chroot) the number stays free.
        open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    }
}
