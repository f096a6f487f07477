// ============================================================================
// Record files on POSIX
// ============================================================================
// The name is followed part by part, as the kernel follows it, so that the
// rules of a shared sticky directory hold wherever a link stands in it, and
// so that the directory is opened without following a link that appeared
// since.  The record goes to a file of its own in the target's directory,
// made unnamed where the system can (Linux's O_TMPFILE), so that not even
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
// written only at the close, after its old bytes are in a backup on the
// disk, NAME.~N~ beside it or in the user's state directory.

#include "interview/record/record_files.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include "interview/record/unique_characters.h"
#include "system/fatal_signals.h"
#include "system/fd_io.h"

namespace record_files {

namespace {

// A descriptor closed at the end of a scope, if any.
struct Closed {
    int fd;
    explicit Closed(int descriptor) : fd(descriptor) {}
    ~Closed() {
        if (fd >= 0) close(fd);
    }
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;
};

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

// A path of directories that are no links, and a name in it; "" is the
// current directory.
std::string joined(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    return directory + (directory.back() == '/' ? "" : "/") + std::string(name);
}

// The parent of such a path, which holds no link and so no ".." but at its
// start: its parent is the path without its last name.
std::string parent_of(const std::string& directory) {
    if (directory.empty()) return "..";
    if (directory == "/") return directory;
    if (last_name(directory) == "..") return directory + "/..";
    const std::string_view part = directory_part(directory);
    if (part.empty()) return "";
    return std::string(part.size() > 1 ? part.substr(0, part.size() - 1) : part);
}

constexpr mode_t shared_sticky = S_ISVTX | S_IWOTH;

// Linux's fs.protected_symlinks and fs.protected_regular, which the
// superuser is held to as well: in a sticky directory that all may write,
// only links and files of this user or of the directory's owner are used.
bool another_users_in(const struct stat& directory, uid_t owner) {
    return (directory.st_mode & shared_sticky) == shared_sticky && owner != geteuid() && owner != directory.st_uid;
}

// A path's parts to be followed, the first last, so that a link's own
// parts go on top.  A path that ends in a slash names a directory.
void push_parts(std::vector<std::string>& parts, std::string_view path) {
    if (path.ends_with('/')) parts.emplace_back(".");
    while (!path.empty()) {
        const std::size_t slash = path.rfind('/');
        const std::string_view part = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
        if (!part.empty()) parts.emplace_back(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }
}

// Where the name leads, as the kernel would follow it for an open that may
// make the file: every link on the way followed, the last one to the file
// it names whether or not that exists.  The path found holds no link.
int follow_links(const std::string& name, NameStatus& status) {
    constexpr int most_links = 40;  // as the kernel follows them
    std::vector<std::string> parts;
    push_parts(parts, name);
    std::string resolved = name.starts_with('/') ? "/" : "";
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        const std::string path = joined(resolved, part);
        struct stat facts {};
        if (lstat(path.c_str(), &facts) != 0) {
            // Missing, the last part is the file to make; any other is a
            // missing directory.
            if (errno != ENOENT || !parts.empty()) return errno;
            resolved = path;
            break;
        }
        if (!S_ISLNK(facts.st_mode)) {
            resolved = part == ".." ? parent_of(resolved) : part == "." ? resolved : path;
            continue;
        }
        struct stat directory {};
        if (stat(resolved.empty() ? "." : resolved.c_str(), &directory) != 0) return errno;
        if (another_users_in(directory, facts.st_uid)) {
            status.others_link = true;
            return 0;
        }
        if (++links > most_links) return ELOOP;
        // On the heap: a name that is no link leaves the stack as it was.
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == link.size()) return ENAMETOOLONG;
        const std::string_view points_to(link.data(), static_cast<std::size_t>(length));
        push_parts(parts, points_to);
        if (points_to.starts_with('/')) resolved = "/";
    }
    status.target = resolved.empty() ? "." : resolved;
    return 0;
}

// The kernel's own file systems, whose files are commands and settings,
// by their magic numbers (linux/magic.h).
#if defined(__linux__)
constexpr auto kernel_file_systems = std::to_array<unsigned long>({
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0xde5e81e4,  // efivarfs
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x42494e4d,  // binfmt_misc
    0x6e736673,  // nsfs
    0x19800202,  // mqueue
    0x7655821,   // resctrl
});
#endif

bool is_kernel_file_system([[maybe_unused]] const std::string& path) {
#if defined(__linux__)
    struct statfs facts {};
    if (statfs(path.c_str(), &facts) != 0) return false;
    for (unsigned long type : kernel_file_systems)
        if (static_cast<unsigned long>(facts.f_type) == type) return true;
#endif
    return false;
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

// The target's name with something added, cut where the addition would
// make it longer than the directory takes.
std::string name_with(int directory, std::string_view target_name, std::string_view added) {
    const long longest = fpathconf(directory, _PC_NAME_MAX);
    const std::size_t most = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    const std::size_t room = most > added.size() ? most - added.size() : 0;
    return std::string(target_name.substr(0, room)).append(added);
}

// A dot and six characters.
std::string temporary_name(int directory, std::string_view target_name) {
    return name_with(directory, target_name, "." + six_characters());
}

constexpr int most_tries = 100;  // of names that another file took first

// ---------------------------------------------------------------------------
// The new file
// ---------------------------------------------------------------------------

// Read for its flush; a directory that this user may write and search but
// not read can still take the file.
int open_directory_at(int at, const char* path, int flags) {
    const int fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) return openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
#endif
    return fd;
}

// Where the system can, each part is opened in turn without following a
// link, so that no link put in place of a directory since the name was
// followed takes the record elsewhere.
int open_directory(const std::string& path) {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)  // a page's files are its own alone
    std::vector<std::string> parts;
    push_parts(parts, path);
    // The first part of an absolute name goes with its slash: an emulator
    // of another processor (qemu-user) takes "/" alone for its own root,
    // where that system's libraries are.
    int fd = -1;
    if (!path.starts_with('/')) {
        fd = open_directory_at(AT_FDCWD, ".", 0);
    } else if (parts.empty()) {
        fd = open_directory_at(AT_FDCWD, "/", 0);
    } else {
        fd = open_directory_at(AT_FDCWD, ("/" + parts.back()).c_str(), O_NOFOLLOW);
        parts.pop_back();
    }
    for (; fd >= 0 && !parts.empty(); parts.pop_back()) {
        if (parts.back() == ".") continue;
        const int next = open_directory_at(fd, parts.back().c_str(), O_NOFOLLOW);
        const int error = errno;
        close(fd);
        fd = next;
        errno = error;
    }
    return fd;
#else
    return open_directory_at(AT_FDCWD, path.c_str(), 0);
#endif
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

// A file only its owner may read, unnamed in the directory; -1 with errno
// where there are no unnamed files (EOPNOTSUPP; ENOSYS) or it cannot be made.
int create_unnamed(int directory) {
#ifdef O_TMPFILE
    const int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR: a kernel that knows no O_TMPFILE; EOPNOTSUPP: a file system.
    if (fd < 0 && errno == EISDIR) errno = EOPNOTSUPP;
    return fd;
#else
    (void)directory;
    errno = ENOSYS;
    return -1;
#endif
}

bool has_no_unnamed_files(int error) { return error == EOPNOTSUPP || error == ENOSYS; }

int create(NewFile& file, const std::string& target) {
    file.fd = create_unnamed(file.directory);
    if (file.fd >= 0) return 0;
    if (!has_no_unnamed_files(errno)) return errno;
    return create_named(file, target);
}

// An unnamed file under a name in the directory: a hard link of it.
int name_unnamed_file(int fd, int directory, const std::string& name) {
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, by_descriptor.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
#ifdef AT_EMPTY_PATH
    // Without /proc; the call itself needs a privilege.
    if (errno == ENOENT && linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
#endif
    return errno;
}

// The name for the rename.
int name_unnamed(NewFile& file, const std::string& target) {
    for (int tries = 0; tries < most_tries; ++tries) {
        const std::string name = temporary_name(file.directory, last_name(target));
        const int error = name_unnamed_file(file.fd, file.directory, name);
        if (error == 0) {
            file.name = name;
            return 0;
        }
        if (error != EEXIST) return error;
    }
    return EEXIST;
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
    // A claim goes while its lock stands: closed first, it could be another
    // run's by the unlink.
    const int claim = file.exclusive ? file.fd : -1;
    if (file.fd >= 0 && !file.exclusive) close(file.fd);
    file.fd = -1;
    const Closed closed_after(claim);
    if (file.name.empty()) return;
    const fatal_signals::Held held;
    unlinkat(file.directory, file.name.c_str(), 0);
    fatal_signals::forget_file();
    file.name.clear();
}

void close_directories(NewFile& file) {
    if (file.directory >= 0) close(file.directory);
    if (file.backup_directory >= 0) close(file.backup_directory);
    file.directory = file.backup_directory = -1;
}

// ---------------------------------------------------------------------------
// Leftovers of a killed run
// ---------------------------------------------------------------------------

// A record is far shorter; a longer file is none.
constexpr std::size_t longest_leftover = 4096;

// Whether the named file in the directory is such a leftover.
bool is_leftover(int directory, const char* name, RecordCheck is_record) {
    struct stat facts {};
    if (fstatat(directory, name, &facts, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(facts.st_mode) ||
        facts.st_uid != geteuid() || (facts.st_mode & 07777) != 0600 || facts.st_nlink != 1 ||
        facts.st_size > static_cast<off_t>(longest_leftover))
        return false;
    const int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes(longest_leftover + 1, '\0');
    const ssize_t length = read_some(fd, bytes.data(), bytes.size());
    close(fd);
    return length >= 0 && is_record(std::string_view(bytes.data(), static_cast<std::size_t>(length)));
}

void remove_leftovers(int directory, std::string_view target_name, RecordCheck is_record) {
    const int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;  // a directory that may not be read keeps them
    DIR* entries = fdopendir(listed);
    if (!entries) {
        close(listed);
        return;
    }
    // The target's name as every temporary name of it starts, with the dot.
    std::string start = name_with(directory, target_name, "." + std::string(UniqueCharacters::count, 'X'));
    start.resize(start.size() - UniqueCharacters::count);
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(start) && UniqueCharacters::could_be(name.substr(start.size())) &&
            is_leftover(directory, entry->d_name, is_record))
            leftovers.emplace_back(name);
    }
    closedir(entries);
    for (const std::string& name : leftovers) unlinkat(directory, name.c_str(), 0);
}

// ---------------------------------------------------------------------------
// Written in place, and its backup
// ---------------------------------------------------------------------------

// The target opened as it stands, not cut: a kill before the close leaves
// it whole.  Read too, for its backup.  Not blocking, so that a FIFO put in
// its place cannot hang the open, which then finds it no regular file.
int open_in_place(NewFile& file, const std::string& target) {
    const std::string name(last_name(target));
    constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    file.fd = openat(file.directory, name.c_str(), O_RDWR | flags);
    if (file.fd < 0 && errno == EACCES) {
        // One that this user may write but not read cannot be backed up.
        file.fd = openat(file.directory, name.c_str(), O_WRONLY | flags);
        if (file.fd < 0) return errno;
        close(file.fd);
        file.fd = -1;
        file.no_backup = true;
        return EACCES;
    }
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

// Whether the directory takes a new file for this user.
int takes_a_new_file(int directory) {
    const int probe = create_unnamed(directory);
    if (probe >= 0) {
        close(probe);
        return 0;
    }
    if (!has_no_unnamed_files(errno)) return errno;
    return faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// A directory and the directories above it that are missing, made for
// this user alone.
int make_directories(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    if (errno != ENOENT) return errno;
    const std::string parent = directory_of(path);
    if (parent == path || parent == ".") return ENOENT;
    if (const int error = make_directories(parent)) return error;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// The user's state directory for the program: $XDG_STATE_HOME/appgen, or
// ~/.local/state/appgen, made where it is missing; used only where it is
// this user's and no one else may write it, since another user could
// otherwise take the backup's name.
int open_state_folder(int& fd, std::string& path) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/') path = state;
    else if (home && home[0] == '/') path = std::string(home) + "/.local/state";
    else return ENOENT;
    path += "/appgen";
    if (const int error = make_directories(path)) return error;
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat facts {};
    if (fstat(fd, &facts) != 0 || facts.st_uid != geteuid() || (facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        fd = -1;
        return EACCES;
    }
    path += '/';
    return 0;
}

// Where the old bytes can go: beside the target, or in the state folder.
int find_backup_directory(NewFile& file) {
    if (takes_a_new_file(file.directory) == 0) {
        file.backup_directory = dup(file.directory);
        return file.backup_directory >= 0 ? 0 : errno;
    }
    int state = -1;
    int error = open_state_folder(state, file.backup_folder);
    if (error == 0 && (error = takes_a_new_file(state)) != 0) close(state);
    if (error == 0) file.backup_directory = state;
    return error;
}

// What a rename would not replace as it stands, written in place where a
// backup of it can be made.
int start_in_place(NewFile& file, const std::string& target) {
    int error = open_in_place(file, target);
    if (error == 0 && (error = find_backup_directory(file)) != 0) {
        file.no_backup = true;
        close(file.fd);
        file.fd = -1;
        file.in_place = false;
    }
    if (error != 0) close_directories(file);
    return error;
}

// The file's bytes, all of them, from its start: 0, or the errno of what
// failed.
int copy_whole(int from, int to) {
    std::vector<char> buffer(64 * 1024);
    for (off_t at = 0;;) {
        const ssize_t count = pread(from, buffer.data(), buffer.size(), at);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        if (const int error = write_all_error(to, std::string_view(buffer.data(), static_cast<std::size_t>(count))))
            return error;
        at += count;
    }
}

struct Backup {
    int fd = -1;
    std::string name;  // in the backup directory, once it holds the old bytes on the disk
};

// NAME.~N~, the first number free, as GNU's numbered backups are named.
template <typename Make>
int numbered_backup(NewFile& file, const std::string& target, Backup& backup, Make make) {
    for (int number = 1; number <= most_tries; ++number) {
        backup.name = name_with(file.backup_directory, last_name(target), ".~" + std::to_string(number) + "~");
        const int error = make(backup.name);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// The old bytes in a file of their own, on the disk, named only once they
// are all there where the system can.
int make_backup(NewFile& file, const std::string& target, Backup& backup) {
    backup.fd = create_unnamed(file.backup_directory);
    if (backup.fd >= 0) {
        if (const int error = copy_whole(file.fd, backup.fd)) return error;
        if (fsync(backup.fd) != 0) return errno;
        if (const int error = numbered_backup(file, target, backup, [&](const std::string& name) {
                return name_unnamed_file(backup.fd, file.backup_directory, name);
            })) {
            backup.name.clear();
            return error;
        }
    } else {
        if (!has_no_unnamed_files(errno)) return errno;
        if (const int error = numbered_backup(file, target, backup, [&](const std::string& name) {
                backup.fd = openat(file.backup_directory, name.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                return backup.fd >= 0 ? 0 : errno;
            })) {
            backup.name.clear();
            return error;
        }
        if (const int error = copy_whole(file.fd, backup.fd)) return error;
        if (fsync(backup.fd) != 0) return errno;
    }
    // Its name, too, survives a power cut before the target is cut.
    return fsync(file.backup_directory) == 0 || errno == EINVAL || errno == EBADF ? 0 : errno;
}

void remove_backup(NewFile& file, Backup& backup) {
    if (backup.fd >= 0) close(backup.fd);
    backup.fd = -1;
    if (backup.name.empty()) return;
    unlinkat(file.backup_directory, backup.name.c_str(), 0);
    backup.name.clear();
}

// Cut, and written from its start.
int cut(int fd) { return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno; }

int write_whole(int fd, std::string_view bytes) {
    if (const int error = cut(fd)) return error;
    if (const int error = write_all_error(fd, bytes)) return error;
    return fsync(fd) == 0 ? 0 : errno;
}

// The record in place of the old bytes, which a backup holds from before
// the cut until the record is on the disk.  A size limit that the record
// passes is found before anything is cut.  With the fatal signals held
// back, only SIGKILL or a power cut can leave the backup in place.
int write_in_place(NewFile& file, const std::string& target) {
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && file.held.size() > limit.rlim_cur)
        return EFBIG;
    const fatal_signals::Held held;
    Backup backup;
    if (const int error = make_backup(file, target, backup)) {
        remove_backup(file, backup);
        return error;
    }
    const int error = write_whole(file.fd, file.held);
    if (error != 0) {
        // The old bytes back; should that fail too, the backup keeps them.
        file.cut = true;
        if (cut(file.fd) == 0 && copy_whole(backup.fd, file.fd) == 0 && fsync(file.fd) == 0) {
            file.cut = false;
        } else {
            file.old_kept_in = file.backup_folder.empty() ? std::string(directory_part(target)) + backup.name
                                                          : file.backup_folder + backup.name;
            close(backup.fd);
            return error;
        }
    }
    remove_backup(file, backup);
    return error;
}

}  // namespace

// ---------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------

int look_up(const std::string& name, NameStatus& status) {
    if (const int error = follow_links(name, status); error != 0 || status.others_link) return error;
    const std::string& target = status.target;
    // What the name is, as the kernel opens it: the links of /proc/self/fd
    // lead to the very file, where their text may name none.
    struct stat facts {};
    const bool exists = stat(name.c_str(), &facts) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        status.kind = S_ISREG(facts.st_mode)   ? NameStatus::Kind::regular
                      : S_ISDIR(facts.st_mode) ? NameStatus::Kind::directory
                                               : NameStatus::Kind::other;
        status.mode = facts.st_mode & 0777;
    }
    if (status.kind != NameStatus::Kind::missing && status.kind != NameStatus::Kind::regular) return 0;
    // Through whatever path names it: /dev/stdin, /dev/fd/1, its own name.
    status.program_stream = exists && is_program_stream(facts);
    if (status.program_stream) return 0;
    struct stat directory {};
    if (stat(directory_of(target).c_str(), &directory) != 0) return errno;
    status.directory_removed = directory.st_nlink == 0;
    // The file itself too where it lies on another file system than its
    // directory: one bound over a file elsewhere.
    status.kernel_file = is_kernel_file_system(directory_of(target)) ||
                         (exists && facts.st_dev != directory.st_dev && is_kernel_file_system(target));
    if (!exists || status.directory_removed || status.kernel_file) return 0;
    status.others_file = another_users_in(directory, facts.st_uid);
    // The owner's bit too: the superuser may write anything, yet a file its
    // owner made read-only is not to be replaced.
    status.owner_may_write = (facts.st_mode & S_IWUSR) != 0;
    if (status.owner_may_write && !status.others_file && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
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
    if (!replaces || replaced.st_nlink == 1) {
        const int error = create(file, status.target);
        if (error == 0 && (!replaces || give_owner(file, replaced))) return 0;
        if (error == 0) {
            remove_new(file);
        } else if (!replaces) {
            close_directories(file);
            return error;
        }
    }
    return start_in_place(file, status.target);
}

namespace {

// The mode of a claim on a name until its record is complete.
constexpr mode_t claim_mode = 0600;

// The claim's lock, which the kernel drops with its holder however it
// ends; false where another holds it.
bool lock_claim(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A claim that a door killed before its close left behind: this user's
// empty file in the claim's mode, still under the name, that nobody
// holds.  Taken over locked, or -1.
int abandoned_claim(int directory, const std::string& name) {
    const int fd = openat(directory, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {}, named {};
    const bool abandoned = lock_claim(fd) && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                           held.st_size == 0 && (held.st_mode & 07777) == claim_mode &&
                           held.st_uid == geteuid() && held.st_nlink == 1 &&
                           fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    if (abandoned) return fd;
    close(fd);
    return -1;
}

}  // namespace

int start_exclusive(const std::string& name, NewFile& file) {
    file = {};
    file.directory = open_directory(".");
    if (file.directory < 0) return errno;
    const fatal_signals::Held held;
    file.fd = openat(file.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, claim_mode);
    int error = file.fd < 0 ? errno : 0;
    // Another run that found the new file before its lock holds it now.
    if (error == 0 && !lock_claim(file.fd)) {
        close(file.fd);
        file.fd = -1;
        error = EEXIST;
    }
    if (error == EEXIST) {
        file.fd = abandoned_claim(file.directory, name);
        if (file.fd >= 0) error = 0;
    }
    if (error != 0) {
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
    if (file.in_place || file.exclusive) {
        file.held.append(bytes);
        return 0;
    }
    return write_all_error(file.fd, bytes);
}

int finish(NewFile& file, const std::string& target) {
    if (file.in_place) return write_in_place(file, target);
    // The claim stays empty until the whole record goes into it in one
    // write: a kill before then leaves nothing half-written, and a claim
    // that a later run can take over.
    if (file.exclusive) {
        if (const int error = write_all_error(file.fd, file.held)) return error;
    }
    return fsync(file.fd) == 0 ? 0 : errno;
}

int put_in_place(NewFile& file, const std::string& target, mode_t mode, std::string& kept_in, RecordCheck is_record) {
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
    if (error == 0 && !file.exclusive) remove_leftovers(file.directory, last_name(target), is_record);
    close_directories(file);
    file.fd = -1;
    return error;
}

void discard(NewFile& file) {
    if (file.in_place) close(file.fd);
    else remove_new(file);
    file.fd = -1;
    close_directories(file);
}

void remove_kept(const std::string& path) { unlink(path.c_str()); }

}  // namespace record_files
