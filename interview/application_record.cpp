#include "interview/application_record.h"

#include <fcntl.h>
#include <unistd.h>

#include "console/fd_io.h"

ApplicationRecord::~ApplicationRecord() {
    if (fd_ >= 0) close(fd_);
}

void ApplicationRecord::open_record(const char* name) {
    // Read and write for everyone the umask allows, like any file a user saves.
    fd_ = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    state_ = fd_ >= 0 ? State::open : State::failed;
}

void ApplicationRecord::append_answer(QuestionKey key, std::string_view answer) {
    if (state_ != State::open) return;
    put(record_labels[static_cast<std::size_t>(key)].label);
    put(answer);
}

void ApplicationRecord::close_record() {
    if (state_ == State::open) write_block();
    else if (fd_ >= 0 && !unwritten_.empty()) write_all(fd_, unwritten_);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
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
    for (std::size_t i = 0; i < buffered_; ++i) {
        if (buffer_[i] == '\n') disk_bytes += '\r';
        disk_bytes += buffer_[i];
    }
    buffered_ = 0;
    const std::size_t written = write_all(fd_, disk_bytes);
    if (written != disk_bytes.size()) {
        unwritten_ = disk_bytes.substr(written);
        state_ = State::failed;
    }
}

static_assert([] {
    for (std::size_t i = 0; i < record_labels.size(); ++i)
        if (static_cast<std::size_t>(record_labels[i].key) != i) return false;
    return true;
}(), "record labels are looked up by their key's place");
