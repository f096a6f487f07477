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

#include "interview/record/record_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "interview/record/unique_characters.h"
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

std::string six_characters() {
    static UniqueCharacters characters((static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64());
    return characters.next();
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

// ---------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------

int look_up(const std::string& name, NameStatus& status) {
    status.target = name;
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
    status.owner_may_write = !(facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    return 0;
}

mode_t new_file_mode() { return 0; }

int start(const NameStatus& status, NewFile& file) {
    constexpr int most_tries = 100;
    file = {};
    const fatal_signals::Held held;
    for (int tries = 0; tries < most_tries; ++tries) {
        file.name = status.target + "." + six_characters();
        const HANDLE handle = CreateFileW(windows_name(file.name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return last_error();
        }
        file.fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (file.fd < 0) {
            CloseHandle(handle);
            DeleteFileW(windows_name(file.name).c_str());
            return EMFILE;
        }
        fatal_signals::remove_file_on_death(file.name.c_str());
        return 0;
    }
    return EEXIST;
}

namespace {

// A claim on a name until its record is complete: marked temporary, opened
// to no other (which the system ends with its holder, however it ends).
constexpr DWORD claim_attributes = FILE_ATTRIBUTE_TEMPORARY;

HANDLE open_claim(const std::wstring& path, DWORD disposition) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_DELETE,
                       nullptr, disposition, claim_attributes, nullptr);
}

// A claim that a run killed before its close left behind, empty and still
// marked, that nobody holds; or INVALID_HANDLE_VALUE.
HANDLE abandoned_claim(const std::wstring& path) {
    const HANDLE handle = open_claim(path, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool abandoned = GetFileInformationByHandle(handle, &information) &&
                           (information.dwFileAttributes & (claim_attributes | FILE_ATTRIBUTE_DIRECTORY)) ==
                               claim_attributes &&
                           information.nFileSizeHigh == 0 && information.nFileSizeLow == 0 &&
                           information.nNumberOfLinks == 1;
    if (abandoned) return handle;
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
}

// The whole of it, in as many writes as the system takes.
int write_whole(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle, bytes.data(), size, &written, nullptr)) return last_error();
        if (written == 0) return EIO;
        bytes.remove_prefix(written);
    }
    return 0;
}

}  // namespace

int start_exclusive(const std::string& name, NewFile& file) {
    file = {};
    const fatal_signals::Held held;
    const std::wstring path = windows_name(name);
    HANDLE handle = open_claim(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = last_error();
        if (error != EEXIST) return error;
        handle = abandoned_claim(path);
        if (handle == INVALID_HANDLE_VALUE) return EEXIST;
    }
    file.fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (file.fd < 0) {
        CloseHandle(handle);
        DeleteFileW(path.c_str());
        return EMFILE;
    }
    file.name = name;
    file.exclusive = true;
    fatal_signals::remove_file_on_death(name.c_str());
    return 0;
}

int write_out(NewFile& file, std::string_view bytes) {
    if (file.exclusive) {
        file.held.append(bytes);
        return 0;
    }
    return write_whole(handle_of(file.fd), bytes);
}

int finish(NewFile& file, const std::string&) {
    const HANDLE handle = handle_of(file.fd);
    // The claim stays empty until the whole record goes into it at once,
    // and is a claim no more once it is on the disk.
    if (file.exclusive) {
        if (const int error = write_whole(handle, file.held)) return error;
        if (!FlushFileBuffers(handle)) return last_error();
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    const int error = FlushFileBuffers(handle) ? 0 : last_error();
    const bool closed = _close(file.fd) == 0;
    file.fd = -1;
    return error != 0 || closed ? error : EIO;
}

int put_in_place(NewFile& file, const std::string& target, mode_t, std::string& kept_in, RecordCheck) {
    const fatal_signals::Held held;
    // A file made exclusively is under its name already.
    const bool moved = file.exclusive || MoveFileExW(windows_name(file.name).c_str(), windows_name(target).c_str(),
                                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const int error = moved ? 0 : last_error();
    if (!moved) kept_in = file.name;
    // Renamed, or kept where it is with the answers in it: either way no
    // control event is to remove it now.
    fatal_signals::forget_file();
    return error;
}

void discard(NewFile& file) {
    if (file.fd >= 0) _close(file.fd);
    file.fd = -1;
    const fatal_signals::Held held;
    DeleteFileW(windows_name(file.name).c_str());
    fatal_signals::forget_file();
}

void remove_kept(const std::string& path) { DeleteFileW(windows_name(path).c_str()); }

}  // namespace record_files
