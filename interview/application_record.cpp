#include "interview/application_record.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "console/crlf.h"
#include "console/fatal_signals.h"
#include "console/fd_io.h"

namespace {

// ---------------------------------------------------------------------------
// File system calls
// ---------------------------------------------------------------------------
// Every call on the file system is here, each returning 0 or the errno of
// what failed, so that another system needs only this section anew.

struct NameStatus {
    enum class Kind { missing, regular, directory, other };
    Kind kind = Kind::missing;
    bool writable = false;  // by its owner and by this process
    mode_t mode = 0;        // its permission bits
};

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

// The path at the end of the name's symbolic links, which exists or not:
// the file there is replaced and the links stay links.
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
        std::array<char, PATH_MAX> link;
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

// A new file beside the target, made exclusively and readable by its owner
// alone; a fatal signal removes it until it is renamed or discarded.
int create_beside(const std::string& target, std::string& path, int& fd) {
    path = target + ".XXXXXX";
    const fatal_signals::Held held;
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    fatal_signals::remove_file_on_death(path.c_str());
    return 0;
}

int write_out(int fd, std::string_view bytes) {
    errno = 0;
    if (write_all(fd, bytes) == bytes.size()) return 0;
    return errno != 0 ? errno : EIO;
}

// On the disk, in its final mode, and closed.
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

void discard(int fd, const std::string& path) {
    if (fd >= 0) close(fd);
    const fatal_signals::Held held;
    unlink(path.c_str());
    fatal_signals::forget_file();
}

std::optional<Refusal> refusal_of(const NameStatus& status) {
    switch (status.kind) {
        case NameStatus::Kind::missing: return std::nullopt;
        case NameStatus::Kind::regular: return status.writable ? std::nullopt : std::optional(Refusal::read_only);
        case NameStatus::Kind::directory: return Refusal::directory;
        case NameStatus::Kind::other: return Refusal::not_a_regular_file;
    }
    return Refusal::not_a_regular_file;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------

ApplicationRecord::~ApplicationRecord() {
    if (state_ == State::open) discard(fd_, unfinished_);
}

void ApplicationRecord::open_record(std::string_view name) {
    using Step = SaveFailure::Step;
    name_ = name;
    failure_.reset();
    state_ = State::failed;

    if (name.empty()) return fail({.step = Step::check_name, .refusal = Refusal::no_name});
    // A zero byte would cut the name short in every call below.
    if (name.find('\0') != std::string_view::npos) return fail({.step = Step::check_name, .refusal = Refusal::zero_byte});
    NameStatus status;
    if (const int error = look_up(name_, status)) return fail({.step = Step::check_name, .error = error});
    if (const std::optional<Refusal> refusal = refusal_of(status))
        return fail({.step = Step::check_name, .refusal = refusal});
    final_mode_ = status.kind == NameStatus::Kind::regular ? status.mode : new_file_mode();

    if (const int error = follow_links(name_, target_)) return fail({.step = Step::check_name, .error = error});
    if (const int error = create_beside(target_, unfinished_, fd_)) return fail({.step = Step::create, .error = error});
    buffered_ = 0;
    state_ = State::open;
}

void ApplicationRecord::append_answer(QuestionKey key, std::string_view answer) {
    if (state_ != State::open) return;
    put(record_labels[static_cast<std::size_t>(key)].label);
    put(answer);
}

void ApplicationRecord::close_record() {
    if (state_ == State::open) write_block();
    if (state_ == State::open) {
        if (const int error = finish(std::exchange(fd_, -1), final_mode_)) {
            drop_unfinished(SaveFailure::Step::flush, error);
        } else if (const int error = put_in_place(unfinished_, target_)) {
            fail({.step = SaveFailure::Step::rename, .error = error, .kept_in = unfinished_});
        }
    }
    state_ = State::closed;
}

void ApplicationRecord::put(std::string_view text) {
    for (char c : text) {
        if (buffered_ == block_size) {
            write_block();
            if (state_ != State::open) return;
        }
        buffer_[buffered_++] = c;
    }
}

void ApplicationRecord::write_block() {
    std::string disk_bytes;
    disk_bytes.reserve(buffered_ * 2);
    append_with_crlf(disk_bytes, {buffer_.data(), buffered_});
    buffered_ = 0;
    if (const int error = write_out(fd_, disk_bytes)) drop_unfinished(SaveFailure::Step::write, error);
}

void ApplicationRecord::fail(SaveFailure failure) {
    failure_ = std::move(failure);
    state_ = State::failed;
}

// A part of a record is no use to anyone: the name keeps what it held.
void ApplicationRecord::drop_unfinished(SaveFailure::Step step, int error) {
    discard(std::exchange(fd_, -1), unfinished_);
    fail({.step = step, .error = error});
}

static_assert([] {
    for (std::size_t i = 0; i < record_labels.size(); ++i)
        if (static_cast<std::size_t>(record_labels[i].key) != i) return false;
    return true;
}(), "record labels are looked up by their key's place");
