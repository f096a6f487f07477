// ============================================================================
// Floor: the least that a run of the example can cost
// ============================================================================
//   floor < tests/example/answers.txt > OUTPUT
// What appgen does with the example's answers, and nothing more: the input
// read as appgen reads it, the application saved with the very calls that
// appgen makes on its file (the name and its directory looked up, their
// file system too, the umask read, the file made unnamed in the name's
// directory where the system can, written, flushed to the disk, named,
// renamed over the name, given its mode, the directory flushed, closed, the
// directory read for what a killed run left beside the name), and the
// output's bytes in one write.  The bytes are appgen's own, from a run of
// it at build time, so that nothing is computed or read for them here.
// Left out as appgen's own work: what the checks make of what they find,
// the standard descriptors held, the signal handling and the screens.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/statfs.h>  // where appgen tells a file of the kernel's by its file system
#endif
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "example_run.h"

namespace {

constexpr std::size_t read_room = 4096;  // as appgen's keyboard reads
constexpr mode_t record_mode = 0644;     // a new file's under the usual umask
constexpr std::string_view unfinished_suffix = ".XXXXXX";
constexpr std::string_view white_space = " \t\n\v\f\r";

// The title's key, then the file's name: the first word after it.
std::string_view record_name(std::string_view input) {
    input.remove_prefix(input.empty() ? 0 : 1);
    const std::size_t start = std::min(input.find_first_not_of(white_space), input.size());
    return input.substr(start, input.find_first_of(white_space, start) - start);
}

#ifdef O_TMPFILE
// Six characters in place of the name's XXXXXX, as mkstemp picks them.
void pick_characters(char* name) {
    char* const end = name + strlen(name);
    std::uint64_t state = static_cast<std::uint64_t>(getpid()) << 32 ^ static_cast<std::uint64_t>(time(nullptr));
    for (char* c = end - 6; c < end; ++c) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        *c = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(state >> 33) % 62];
    }
}
#endif

bool write_whole(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool save(std::string_view name) {
    std::array<char, 256> target{};
    std::array<char, 256> unfinished{};
    if (name.empty() || name.size() + unfinished_suffix.size() >= unfinished.size()) return false;
    name.copy(target.data(), name.size());
    name.copy(unfinished.data(), name.size());
    unfinished_suffix.copy(unfinished.data() + name.size(), unfinished_suffix.size());

    struct stat status {};
    lstat(target.data(), &status);
    stat(target.data(), &status);
    stat(".", &status);
#if defined(__linux__)
    struct statfs file_system {};
    statfs(".", &file_system);
#endif
    umask(umask(0));

    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
#ifdef O_TMPFILE
    const int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
    const int fd = mkostemp(unfinished.data(), O_CLOEXEC);
#endif
    bool saved = fd >= 0 && write_whole(fd, example_run::record.data(), example_run::record.size()) && fsync(fd) == 0;
#ifdef O_TMPFILE
    std::array<char, 32> by_descriptor{};
    snprintf(by_descriptor.data(), by_descriptor.size(), "/proc/self/fd/%d", fd);
    pick_characters(unfinished.data());
    fstatfs(directory, &file_system);
    saved = saved && linkat(AT_FDCWD, by_descriptor.data(), directory, unfinished.data(), AT_SYMLINK_FOLLOW) == 0;
#endif
    saved = saved && renameat(directory, unfinished.data(), directory, target.data()) == 0 &&
            fchmod(fd, record_mode) == 0 && fsync(directory) == 0;
    const bool closed = fd < 0 || close(fd) == 0;
    DIR* const entries = fdopendir(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#if defined(__linux__)
    fstatfs(directory, &file_system);
#endif
    while (entries && readdir(entries)) {
    }
    saved = saved && entries && closedir(entries) == 0;
    return closed && close(directory) == 0 && saved;
}

}  // namespace

int main() {
    std::array<char, read_room> input;
    const ssize_t count = read(0, input.data(), input.size());
    if (count <= 0) return 1;
    const bool saved = save(record_name({input.data(), static_cast<std::size_t>(count)}));
    const bool shown = write_whole(1, example_run::output.data(), example_run::output.size());
    return saved && shown ? 0 : 1;
}
