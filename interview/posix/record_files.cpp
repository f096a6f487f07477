// ============================================================================
// Record files on POSIX
// ============================================================================

#include "interview/record_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/fatal_signals.h"
#include "system/fd_io.h"

namespace record_files {

int look_up(const std::string& name, NameStatus& status) {
    struct stat facts {};
    if (stat(name.c_str(), &facts) != 0) return errno == ENOENT ? 0 : errno;
    status.kind = S_ISREG(facts.st_mode)   ? NameStatus::Kind::regular
                  : S_ISDIR(facts.st_mode) ? NameStatus::Kind::directory
                                           : NameStatus::Kind::other;
    // The owner's bit too: the superuser may write anything, yet a file its
    // owner made read-only is not to be replaced.
    status.writable = (facts.st_mode & S_IWUSR) != 0 && access(name.c_str(), W_OK) == 0;
    status.mode = facts.st_mode & 0777;
    return 0;
}

int follow_links(const std::string& name, std::string& target) {
    constexpr int most_links = 40;  // as the kernel follows them
    std::string path = name;
    for (int links = 0; links < most_links; ++links) {
        struct stat facts {};
        const bool exists = lstat(path.c_str(), &facts) == 0;
        if (!exists && errno != ENOENT) return errno;
        if (!exists || !S_ISLNK(facts.st_mode)) {
            target = path;
            return 0;
        }
        // On the heap: a name that is no link leaves the stack as it was.
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) == link.size()) return ENAMETOOLONG;
        const std::string_view points_to(link.data(), static_cast<std::size_t>(length));
        if (points_to.front() == '/') path = points_to;
        else path = path.substr(0, path.rfind('/') + 1).append(points_to);  // beside the link
    }
    return ELOOP;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int create_beside(const std::string& target, std::string& path, int& fd) {
    path = target + ".XXXXXX";
    const fatal_signals::Held held;
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    fatal_signals::remove_file_on_death(path.c_str());
    return 0;
}

int create_new(const std::string& name, int& fd) {
    const fatal_signals::Held held;
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    fatal_signals::remove_file_on_death(name.c_str());
    return 0;
}

int write_out(int fd, std::string_view bytes) {
    errno = 0;
    if (write_all(fd, bytes) == bytes.size()) return 0;
    return errno != 0 ? errno : EIO;
}

int finish(int fd, mode_t mode) {
    const int error = fsync(fd) == 0 && fchmod(fd, mode) == 0 ? 0 : errno;
    // Linux closes the descriptor even when close says EINTR.
    if (close(fd) != 0 && errno != EINTR && error == 0) return errno;
    return error;
}

int put_in_place(const std::string& path, const std::string& target) {
    const fatal_signals::Held held;
    const int error = rename(path.c_str(), target.c_str()) == 0 ? 0 : errno;
    // Renamed, or kept where it is with the answers in it: either way no
    // signal is to remove it now.
    fatal_signals::forget_file();
    return error;
}

void keep() { fatal_signals::forget_file(); }

void discard(int fd, const std::string& path) {
    if (fd >= 0) close(fd);
    const fatal_signals::Held held;
    unlink(path.c_str());
    fatal_signals::forget_file();
}

}  // namespace record_files
