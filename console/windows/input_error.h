#pragma once
// ============================================================================
// Input error: a failed read of the console or the standard input, as errno
// ============================================================================
// The program tells an input error in the words that it uses for the file's
// errors, which are the C library's for an errno.

#include <cerrno>
#include <windows.h>

constexpr int errno_of_read_error(DWORD error) {
    switch (error) {
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}
