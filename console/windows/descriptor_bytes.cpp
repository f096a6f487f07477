#include "console/input/descriptor_bytes.h"

#include <io.h>
#include <windows.h>

#include "system/windows/errno_of.h"

// The end of a file is a read of no bytes, the end of a pipe the same or
// ERROR_BROKEN_PIPE once its writers are gone; any other failure is an
// input error, which ends the input too.
ByteSource::Outcome DescriptorBytes::read(std::string& into, std::size_t room,
                                          std::optional<std::chrono::milliseconds>) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    const std::size_t old_size = into.size();
    into.resize(old_size + room);
    DWORD count = 0;
    const bool read = ReadFile(handle, into.data() + old_size, static_cast<DWORD>(room), &count, nullptr);
    into.resize(old_size + (read ? count : 0));
    if (read) return count > 0 ? Outcome::bytes : Outcome::ended;
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return Outcome::ended;
    return failed(errno_of(error));
}
