#pragma once
// A pipe whose ends close when a program is started, so that no child holds
// another's.

#include <fcntl.h>
#include <unistd.h>

inline bool cloexec_pipe(int ends[2]) {
#if defined(__APPLE__)
    // macOS has no pipe2.  The flags follow at once, which is enough here:
    // a test starts its programs from one thread.
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#else
    return pipe2(ends, O_CLOEXEC) == 0;
#endif
}
