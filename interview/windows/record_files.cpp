// ============================================================================
// Record files on Windows
// ============================================================================
// Names are CP437, as typed or read, and go to the wide calls as the Unicode
// characters they stand for.  The new file is made with CREATE_NEW beside
// the name and may be deleted while open, so that the console's control
// handler can remove it from its own thread; the rename replaces the old
// file and is on the disk when MoveFileExW returns.  Windows has no
// permission bits to keep: the new file has its folder's rights, and keeps
// them under the old file's name.  The name itself is replaced, a symbolic
// link too: links are rare on Windows, and need rights to make.

#include "interview/record_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "system/fatal_signals.h"
#include "system/windows/file_names.h"

namespace record_files {

namespace {

// ---------------------------------------------------------------------------
// Windows' errors as the errno values that say the same
// ---------------------------------------------------------------------------

struct ErrorMeaning {
    DWORD windows_error;
    int error;
};

constexpr auto error_meanings = std::to_array<ErrorMeaning>({
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_NOT_ENOUGH_QUOTA, ENOSPC},  // a full disk quota, in a write
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BAD_PATHNAME, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
});

int error_of(DWORD windows_error) {
    for (const ErrorMeaning& meaning : error_meanings)
        if (meaning.windows_error == windows_error) return meaning.error;
    return EIO;
}

int last_error() { return error_of(GetLastError()); }

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

// The names that Windows keeps for its devices (NUL, CON, COM1, AUX, and
// with an extension too) are paths into the device namespace in full.
bool names_a_device(const std::wstring& name) {
    std::array<wchar_t, MAX_PATH> full{};
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length > 0 && length < full.size() && std::wstring_view(full.data(), length).starts_with(L"\\\\.\\");
}

// Six letters and digits of a name no one else has yet, as mkstemp's.
std::string six_characters() {
    static std::uint64_t state = (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string characters;
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        characters += alphabet[(state >> 33) % alphabet.size()];
    }
    return characters;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

// ---------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------

int look_up(const std::string& name, NameStatus& status) {
    const std::wstring path = windows_name(name);
    if (names_a_device(path)) {
        status.kind = NameStatus::Kind::other;
        return 0;
    }
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error_of(error);
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    const DWORD type = GetFileType(file);
    const bool known = GetFileInformationByHandle(file, &facts);
    const int error = known ? 0 : last_error();
    CloseHandle(file);
    if (!known) return error;
    status.kind = type != FILE_TYPE_DISK                                ? NameStatus::Kind::other
                  : facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? NameStatus::Kind::directory
                                                                      : NameStatus::Kind::regular;
    status.writable = !(facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    return 0;
}

int follow_links(const std::string& name, std::string& target) {
    target = name;
    return 0;
}

mode_t new_file_mode() { return 0; }

int create_beside(const std::string& target, std::string& path, int& fd) {
    constexpr int most_tries = 100;
    const fatal_signals::Held held;
    for (int tries = 0; tries < most_tries; ++tries) {
        path = target + "." + six_characters();
        const HANDLE file = CreateFileW(windows_name(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return last_error();
        }
        fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileW(windows_name(path).c_str());
            return EMFILE;
        }
        fatal_signals::remove_file_on_death(path.c_str());
        return 0;
    }
    return EEXIST;
}

int create_new(const std::string& name, int& fd) {
    const fatal_signals::Held held;
    const std::wstring path = windows_name(name);
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return EMFILE;
    }
    fatal_signals::remove_file_on_death(name.c_str());
    return 0;
}

int write_out(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle_of(fd), bytes.data(), size, &written, nullptr)) return last_error();
        if (written == 0) return EIO;
        bytes.remove_prefix(written);
    }
    return 0;
}

int finish(int fd, mode_t) {
    const int error = FlushFileBuffers(handle_of(fd)) ? 0 : last_error();
    if (_close(fd) != 0 && error == 0) return EIO;
    return error;
}

int put_in_place(const std::string& path, const std::string& target) {
    const fatal_signals::Held held;
    const bool moved = MoveFileExW(windows_name(path).c_str(), windows_name(target).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const int error = moved ? 0 : last_error();
    // Renamed, or kept where it is with the answers in it: either way no
    // control event is to remove it now.
    fatal_signals::forget_file();
    return error;
}

void keep() { fatal_signals::forget_file(); }

void discard(int fd, const std::string& path) {
    if (fd >= 0) _close(fd);
    const fatal_signals::Held held;
    DeleteFileW(windows_name(path).c_str());
    fatal_signals::forget_file();
}

}  // namespace record_files
