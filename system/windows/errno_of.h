#pragma once
// ============================================================================
// Windows' errors of a read or a write as the errno values that say the same
// ============================================================================
// The program tells a failed stream in its C library's words for an errno,
// as it does on POSIX.

#include <cerrno>
#include <windows.h>

constexpr int errno_of(DWORD error) {
    switch (error) {
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_NO_DATA:  // a pipe whose reader went away
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_BROKEN_PIPE: return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}
