#include "interview/application_record.h"

#include <cerrno>
#include <utility>

#include "interview/record_files.h"
#include "system/plain_file_name.h"

namespace {

using record_files::NameStatus;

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
    if (state_ == State::open) record_files::discard(fd_, unfinished_);
}

void ApplicationRecord::open_record(std::string_view name) {
    using Step = SaveFailure::Step;
    name_ = name;
    failure_.reset();
    state_ = State::failed;

    if (name.empty()) return fail({.step = Step::check_name, .refusal = Refusal::no_name});
    // A zero byte would cut the name short in every call below.
    if (name.find('\0') != std::string_view::npos) return fail({.step = Step::check_name, .refusal = Refusal::zero_byte});
    if (saving_ == Saving::new_plain_file) return open_new_plain_file();
    NameStatus status;
    if (const int error = record_files::look_up(name_, status)) return fail({.step = Step::check_name, .error = error});
    if (const std::optional<Refusal> refusal = refusal_of(status))
        return fail({.step = Step::check_name, .refusal = refusal});
    final_mode_ = status.kind == NameStatus::Kind::regular ? status.mode : record_files::new_file_mode();

    if (const int error = record_files::follow_links(name_, target_))
        return fail({.step = Step::check_name, .error = error});
    if (const int error = record_files::create_beside(target_, unfinished_, fd_))
        return fail({.step = Step::create, .error = error});
    buffered_ = 0;
    state_ = State::open;
}

// The name itself, made exclusively: it is the record's from here on, and
// only the record's, until the close keeps it or a failure removes it.
void ApplicationRecord::open_new_plain_file() {
    using Step = SaveFailure::Step;
    if (!is_plain_file_name(name_)) return fail({.step = Step::check_name, .refusal = Refusal::not_plain});
    if (const int error = record_files::create_new(name_, fd_)) {
        if (error == EEXIST) return fail({.step = Step::create, .error = error, .refusal = Refusal::exists});
        return fail({.step = Step::create, .error = error});
    }
    unfinished_ = name_;
    final_mode_ = record_files::new_file_mode();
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
        if (const int error = record_files::finish(std::exchange(fd_, -1), final_mode_)) {
            drop_unfinished(SaveFailure::Step::flush, error);
        } else if (saving_ == Saving::new_plain_file) {
            record_files::keep();
        } else if (const int error = record_files::put_in_place(unfinished_, target_)) {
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
    std::string_view text(buffer_.data(), buffered_);
    for (std::size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
        disk_bytes.append(text.substr(0, line_feed)).append(record_line_end);
        text.remove_prefix(line_feed + 1);
    }
    disk_bytes.append(text);
    buffered_ = 0;
    if (const int error = record_files::write_out(fd_, disk_bytes)) drop_unfinished(SaveFailure::Step::write, error);
}

void ApplicationRecord::fail(SaveFailure failure) {
    failure_ = std::move(failure);
    state_ = State::failed;
}

// A part of a record is no use to anyone: the name keeps what it held.
void ApplicationRecord::drop_unfinished(SaveFailure::Step step, int error) {
    record_files::discard(std::exchange(fd_, -1), unfinished_);
    fail({.step = step, .error = error});
}

static_assert([] {
    for (std::size_t i = 0; i < record_labels.size(); ++i)
        if (static_cast<std::size_t>(record_labels[i].key) != i) return false;
    return true;
}(), "record labels are looked up by their key's place");
