#pragma once
// ============================================================================
// Whole writes and plain reads on a file descriptor
// ============================================================================
// Signals interrupt system calls and pipes take partial writes; a descriptor
// that a parent left non-blocking says "try again".  These loops finish the
// job or report that it cannot be done.  On Windows (windows/fd_io.cpp) the
// descriptors are the C runtime's, written with WriteFile on their handles;
// read_some is POSIX's alone.

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

// Writes all of bytes and returns how many went out: fewer only when the
// descriptor refused the rest.
std::size_t write_all(int fd, std::string_view bytes);

// The same, for a caller that reports why: 0 once all of bytes went out,
// or the errno of the write that refused the rest; EIO for a write that
// took nothing and set none.
inline int write_all_error(int fd, std::string_view bytes) {
    errno = 0;
    if (write_all(fd, bytes) == bytes.size()) return 0;
    return errno != 0 ? errno : EIO;
}

// Reads what is there, waiting for at least one byte: the count, 0 at the
// end of the input, -1 when the read failed.
ssize_t read_some(int fd, void* buffer, std::size_t size);
