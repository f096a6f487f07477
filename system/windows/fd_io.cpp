#include "system/fd_io.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "system/windows/errno_of.h"

// A pipe whose reader went away refuses the rest (ERROR_NO_DATA), as does a
// full disk; WriteFile may take part of the bytes.  errno says why.
std::size_t write_all(int fd, std::string_view bytes) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::size_t total = 0;
    while (total < bytes.size()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - total, 1u << 30));
        if (!WriteFile(handle, bytes.data() + total, size, &written, nullptr)) {
            errno = errno_of(GetLastError());
            break;
        }
        if (written == 0) break;
        total += written;
    }
    return total;
}
