// ============================================================================
// Record files on POSIX
// ============================================================================
// The record goes to a file of its own in the target's directory, made
// unnamed where the system can (Linux's O_TMPFILE), so that not even
// SIGKILL or a power cut leaves it behind; it gets a name of its own only
// at the close, for the rename over the target.  Elsewhere it is made under
// that name at once, and a fatal signal removes it.  Its name is the
// target's, cut to leave room for six characters of its own, so that it
// is never too long where the target is not.  Once renamed, the file gets
// its final mode and the directory is flushed, so that the new name
// survives a power cut too.
//
// A rename would take from the target what the new file cannot have: its
// other hard links, and an owner or group that this process may not give.
// Such a target, and one in a directory where no new file can be made, is
// written in place, as careful editors decide: opened as it is, and cut and
// written only at the close.

#include "interview/record/record_files.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interview/record/unique_characters.h"
#include "system/fatal_signals.h"
#include "system/fd_io.h"

namespace record_files {

namespace {

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

// A path's directory part with its slash ("" for a name alone), and its
// last name.
std::string_view directory_part(std::string_view path) { return path.substr(0, path.rfind('/') + 1); }
std::string_view last_name(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string directory_of(std::string_view path) {
    const std::string_view part = directory_part(path);
    if (part.empty()) return ".";
    return std::string(part.size() > 1 ? part.substr(0, part.size() - 1) : part);
}

// Linux's fs.protected_symlinks: in a sticky directory that all may write,
// only links of this user or of the directory's owner are followed.
bool planted_by_another(const std::string& link_path, const struct stat& link) {
    if (link.st_uid == geteuid()) return false;
    struct stat directory {};
    if (stat(directory_of(link_path).c_str(), &directory) != 0) return false;
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    return (directory.st_mode & shared) == shared && link.st_uid != directory.st_uid;
}

// Where the name's symbolic links lead, as the kernel would follow them.
int follow_links(const std::string& name, NameStatus& status) {
    constexpr int most_links = 40;  // as the kernel follows them
    std::string path = name;
    for (int links = 0; links < most_links; ++links) {
        struct stat facts {};
        const bool exists = lstat(path.c_str(), &facts) == 0;
        if (!exists && errno != ENOENT) return errno;
        if (!exists || !S_ISLNK(facts.st_mode)) {
            status.target = path;
            return 0;
        }
        if (planted_by_another(path, facts)) {
            status.others_link = true;
            return 0;
        }
        // On the heap: a name that is no link leaves the stack as it was.
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == link.size()) return ENAMETOOLONG;
        const std::string_view points_to(link.data(), static_cast<std::size_t>(length));
        if (points_to.front() == '/') path = points_to;
        else path = std::string(directory_part(path)).append(points_to);  // beside the link
    }
    return ELOOP;
}

bool is_program_stream(const struct stat& file) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino) return true;
    }
    return false;
}

std::string six_characters() {
    static UniqueCharacters characters([] {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        return (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
               static_cast<std::uint64_t>(now.tv_sec);
    }());
    return characters.next();
}

// The target's name, cut where the seven characters added would make it
// longer than the directory takes, a dot and six characters.
std::string temporary_name(int directory, std::string_view target_name) {
    constexpr std::size_t added = 7;
    const long longest = fpathconf(directory, _PC_NAME_MAX);
    const std::size_t room = longest > static_cast<long>(added) ? static_cast<std::size_t>(longest) - added : NAME_MAX - added;
    return std::string(target_name.substr(0, room)) + "." + six_characters();
}

constexpr int most_tries = 100;  // of names that another file took first

// ---------------------------------------------------------------------------
// The new file
// ---------------------------------------------------------------------------

// Read for its flush; a directory that this user may write and search but
// not read can still take the file.
int open_directory(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

int create_named(NewFile& file, const std::string& target) {
    for (int tries = 0; tries < most_tries; ++tries) {
        const std::string name = temporary_name(file.directory, last_name(target));
        const fatal_signals::Held held;
        file.fd = openat(file.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        file.name = name;
        fatal_signals::remove_file_on_death((std::string(directory_part(target)) + name).c_str());
        return 0;
    }
    return EEXIST;
}

int create(NewFile& file, const std::string& target) {
#ifdef O_TMPFILE
    file.fd = openat(file.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file.fd >= 0) return 0;
    // EISDIR: a kernel that knows no O_TMPFILE; EOPNOTSUPP: a file system.
    if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
#endif
    return create_named(file, target);
}

// The name for the rename: a hard link of the unnamed file.
int name_unnamed(NewFile& file, const std::string& target) {
#ifdef O_TMPFILE
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(file.fd);
    for (int tries = 0; tries < most_tries; ++tries) {
        const std::string name = temporary_name(file.directory, last_name(target));
        int linked = linkat(AT_FDCWD, by_descriptor.c_str(), file.directory, name.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc; the call itself needs a privilege.
        if (linked != 0 && errno == ENOENT) linked = linkat(file.fd, "", file.directory, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            file.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
#else
    (void)file;
    (void)target;
    return ENOSYS;  // every new file has a name here
#endif
}

// As the replaced file is owned; false where this process may not say so.
bool give_owner(NewFile& file, const struct stat& replaced) {
    struct stat made {};
    if (fstat(file.fd, &made) != 0) return false;
    if (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid) return true;
    if (fchown(file.fd, replaced.st_uid, replaced.st_gid) != 0) return false;
    file.owner_set = true;
    return true;
}

// The new file closed and, if it has a name, gone.
void remove_new(NewFile& file) {
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    if (file.name.empty()) return;
    const fatal_signals::Held held;
    unlinkat(file.directory, file.name.c_str(), 0);
    fatal_signals::forget_file();
    file.name.clear();
}

// The target opened as it stands, not cut: a kill before the close leaves
// it whole.  Not blocking, so that a FIFO put in its place cannot hang the
// open, which then finds it no regular file.
int open_in_place(NewFile& file, const std::string& target) {
    file.fd = openat(file.directory, std::string(last_name(target)).c_str(),
                     O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) return errno;
    struct stat facts {};
    if (fstat(file.fd, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(file.fd);
        file.fd = -1;
        return EINVAL;
    }
    file.in_place = true;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------

int look_up(const std::string& name, NameStatus& status) {
    if (const int error = follow_links(name, status); error != 0 || status.others_link) return error;
    struct stat facts {};
    if (stat(name.c_str(), &facts) != 0) return errno == ENOENT ? 0 : errno;
    status.kind = S_ISREG(facts.st_mode)   ? NameStatus::Kind::regular
                  : S_ISDIR(facts.st_mode) ? NameStatus::Kind::directory
                                           : NameStatus::Kind::other;
    status.mode = facts.st_mode & 0777;
    if (status.kind != NameStatus::Kind::regular) return 0;
    // Through whatever path names it: /dev/stdin, /dev/fd/1, its own name.
    status.program_stream = is_program_stream(facts);
    // The owner's bit too: the superuser may write anything, yet a file its
    // owner made read-only is not to be replaced.
    status.owner_may_write = (facts.st_mode & S_IWUSR) != 0;
    if (status.owner_may_write && !status.program_stream && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int start(const NameStatus& status, NewFile& file) {
    file = {};
    file.directory = open_directory(directory_of(status.target));
    if (file.directory < 0) return errno;

    struct stat replaced {};
    const bool replaces = status.kind == NameStatus::Kind::regular &&
                          fstatat(file.directory, std::string(last_name(status.target)).c_str(), &replaced,
                                  AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && replaced.st_nlink > 1) return open_in_place(file, status.target);
    if (const int error = create(file, status.target)) {
        if (replaces) return open_in_place(file, status.target);
        close(file.directory);
        file.directory = -1;
        return error;
    }
    if (replaces && !give_owner(file, replaced)) {
        remove_new(file);
        return open_in_place(file, status.target);
    }
    return 0;
}

int start_exclusive(const std::string& name, NewFile& file) {
    file = {};
    file.directory = open_directory(".");
    if (file.directory < 0) return errno;
    const fatal_signals::Held held;
    file.fd = openat(file.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file.fd < 0) {
        const int error = errno;
        close(file.directory);
        file.directory = -1;
        return error;
    }
    file.name = name;
    file.exclusive = true;
    fatal_signals::remove_file_on_death(name.c_str());
    return 0;
}

int write_out(NewFile& file, std::string_view bytes) {
    if (file.in_place) {
        file.held.append(bytes);
        return 0;
    }
    errno = 0;
    if (write_all(file.fd, bytes) == bytes.size()) return 0;
    return errno != 0 ? errno : EIO;
}

int finish(NewFile& file) {
    if (file.in_place) {
        // Cut and written with the fatal signals held, so that only a
        // failure can leave it cut.
        const fatal_signals::Held held;
        if (ftruncate(file.fd, 0) != 0) return errno;
        file.cut = true;
        errno = 0;
        if (write_all(file.fd, file.held) != file.held.size()) return errno != 0 ? errno : EIO;
        file.cut = false;
    }
    return fsync(file.fd) == 0 ? 0 : errno;
}

int put_in_place(NewFile& file, const std::string& target, mode_t mode, std::string& kept_in) {
    int error = 0;
    if (!file.in_place) {
        const fatal_signals::Held held;
        if (file.name.empty()) error = name_unnamed(file, target);
        // A file made exclusively is under its name already.
        if (error == 0 && !file.exclusive &&
            renameat(file.directory, file.name.c_str(), file.directory, std::string(last_name(target)).c_str()) != 0) {
            error = errno;
            kept_in = std::string(directory_part(target)) + file.name;
            // Kept for this user alone, whoever the replaced file's owner.
            if (file.owner_set) fchown(file.fd, geteuid(), getegid());
        }
        // Renamed, or kept where it is with the answers in it: either way no
        // signal is to remove it now.
        fatal_signals::forget_file();
        if (error == 0) {
            // Private until it is under its name.  A mode not given, or a
            // directory that cannot be flushed (some file systems cannot),
            // leaves the record saved all the same.
            fchmod(file.fd, mode);
            fsync(file.directory);
        }
    }
    // Linux closes the descriptor even when close says EINTR.
    if (close(file.fd) != 0 && errno != EINTR && error == 0) error = errno;
    close(file.directory);
    file.fd = file.directory = -1;
    return error;
}

void discard(NewFile& file) {
    if (file.in_place) close(file.fd);
    else remove_new(file);
    if (file.directory >= 0) close(file.directory);
    file.fd = file.directory = -1;
}

void remove_kept(const std::string& path) { unlink(path.c_str()); }

}  // namespace record_files
