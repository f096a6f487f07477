/*
 * Turns a name and a run of answers into a record file, or into a stored reason why that failed.
 * open_record checks the name and starts the file, append_answer collects text in the block
 * buffer, and close_record writes the rest and puts the file under its name. The state steers all
 * of this: answers count only while it is open, and a failure drops it to failed, so the answers
 * must be given again after a reopening. The file work itself is done by record_files, whose errno
 * values end up in failure_.
 */
#include "interview/record/application_record.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "interview/record/record_files.h"
#include "system/plain_file_name.h"

namespace {

using record_files::NameStatus;

std::optional<Refusal> refusal_of(const NameStatus& status) {
    // These three come before the kind because they can hold for a name that does not exist yet,
    // which the switch would accept. For another user's link, look_up stops before it has found
    // the kind at all.
    if (status.others_link) return Refusal::others_link;
    if (status.directory_removed) return Refusal::directory_removed;
    if (status.kernel_file) return Refusal::kernel_file;
    switch (status.kind) {
        case NameStatus::Kind::missing: return std::nullopt;
        case NameStatus::Kind::regular:
            // Tested first: look_up returns as soon as it sees a program stream, before it has
            // worked out others_file and owner_may_write.
            if (status.program_stream) return Refusal::program_stream;
            if (status.others_file) return Refusal::others_file;
            return status.owner_may_write ? std::nullopt : std::optional(Refusal::read_only);
        case NameStatus::Kind::directory: return Refusal::directory;
        case NameStatus::Kind::other: return Refusal::not_a_regular_file;
    }
    return Refusal::not_a_regular_file;
}

}  // namespace

// A line for each row of the form, its label and an answer within the
// row's room and without white space, CR LF between them and nothing more.
bool is_whole_record(std::string_view bytes) {
    // put_in_place uses this check to pick out the leftovers it deletes, so a looser match could
    // cost the user another file.
    for (const Question& question : form) {
        std::string_view label = question.label;
        if (label.starts_with('\n')) {
            if (!bytes.starts_with(record_line_end)) return false;
            bytes.remove_prefix(record_line_end.size());
            label.remove_prefix(1);
        }
        if (!bytes.starts_with(label)) return false;
        bytes.remove_prefix(label.size());
        std::size_t answer = 0;
        while (answer < bytes.size() && std::string_view(" \t\n\v\f\r").find(bytes[answer]) == std::string_view::npos)
            ++answer;
        // A capacity of 20 admits at most 19 characters; an empty answer passes.
        if (answer >= question.capacity) return false;
        bytes.remove_prefix(answer);
    }
    return bytes.empty();
}

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------

ApplicationRecord::~ApplicationRecord() {
    // In the other states the file has already been closed or discarded. A file in kept_in_ stays,
    // since it holds answers.
    if (state_ == State::open) record_files::discard(file_);
}

void ApplicationRecord::open_record(std::string_view name, bool cut) {
    using Step = SaveFailure::Step;
    if (state_ == State::open) record_files::discard(file_);
    name_ = name;
    failure_.reset();
    state_ = State::failed;

    if (name.empty()) return fail({.step = Step::check_name, .refusal = Refusal::no_name});
    if (cut) return fail({.step = Step::check_name, .refusal = Refusal::too_long});
    // A zero byte would cut the name short in every call below.
    if (name.find('\0') != std::string_view::npos) return fail({.step = Step::check_name, .refusal = Refusal::zero_byte});
    if (saving_ == Saving::new_plain_file) return open_new_plain_file();
    NameStatus status;
    if (const int error = record_files::look_up(name_, status)) return fail({.step = Step::check_name, .error = error});
    if (const std::optional<Refusal> refusal = refusal_of(status))
        return fail({.step = Step::check_name, .refusal = refusal});
    // A replaced file passes on its permission bits, say 0640; a new one gets 0666 less the umask,
    // so 0644 under a umask of 022.
    final_mode_ = status.kind == NameStatus::Kind::regular ? status.mode : record_files::new_file_mode();
    target_ = status.target;

    if (const int error = record_files::start(status, file_)) {
        if (file_.no_backup) return fail({.step = Step::create, .error = error, .refusal = Refusal::no_backup});
        return fail({.step = Step::create, .error = error});
    }
    // Text still buffered for a record that was discarded while open must not begin this one.
    buffered_ = 0;
    state_ = State::open;
}

// The name itself, made exclusively: it is the record's from here on, and
// only the record's, until the close keeps it or a failure removes it.
void ApplicationRecord::open_new_plain_file() {
    using Step = SaveFailure::Step;
    if (!is_plain_file_name(name_)) return fail({.step = Step::check_name, .refusal = Refusal::not_plain});
    if (const int error = record_files::start_exclusive(name_, file_)) {
        if (error == EEXIST) return fail({.step = Step::create, .error = error, .refusal = Refusal::exists});
        return fail({.step = Step::create, .error = error});
    }
    target_ = name_;
    final_mode_ = record_files::new_file_mode();
    buffered_ = 0;
    state_ = State::open;
}

void ApplicationRecord::append_answer(QuestionKey key, std::string_view answer) {
    if (state_ != State::open) return;
    put(form[static_cast<std::size_t>(key)].label);
    put(answer);
}

void ApplicationRecord::close_record() {
    if (state_ == State::open) write_block();
    // Tested again because writing the last block may itself have failed and discarded the file.
    if (state_ == State::open) {
        std::string kept_in;
        if (const int error = record_files::finish(file_, target_)) {
            drop_unfinished(SaveFailure::Step::flush, error);
        } else if (const int error =
                       record_files::put_in_place(file_, target_, final_mode_, kept_in, is_whole_record)) {
            // Must come before fail, which copies kept_in_ into the failure.
            keep_answers_in(std::move(kept_in));
            fail({.step = SaveFailure::Step::rename, .error = error});
        } else {
            keep_answers_in({});
        }
    }
    // Replaces the failed state as well, so after a close only failure() tells how it went.
    state_ = State::closed;
}

void ApplicationRecord::put(std::string_view text) {
    while (!text.empty()) {
        // A full block waits until more text comes. With 500 bytes held and 30 to add, 12 fill the
        // block, it goes out, and 18 start the next.
        if (buffered_ == block_size) {
            write_block();
            if (state_ != State::open) return;
        }
        const std::size_t room = std::min(block_size - buffered_, text.size());
        std::copy_n(text.data(), room, buffer_.data() + buffered_);
        buffered_ += room;
        text.remove_prefix(room);
    }
}

void ApplicationRecord::write_block() {
    std::string disk_bytes;
    // Room for the worst case, a block of nothing but line feeds: 512 bytes become 1024.
    disk_bytes.reserve(buffered_ * 2);
    std::string_view text(buffer_.data(), buffered_);
    for (std::size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
        disk_bytes.append(text.substr(0, line_feed)).append(record_line_end);
        text.remove_prefix(line_feed + 1);
    }
    disk_bytes.append(text);
    buffered_ = 0;
    // For a record written in place or made exclusively, write_out only gathers the bytes in
    // memory, so their disk errors appear in finish instead.
    if (const int error = record_files::write_out(file_, disk_bytes)) drop_unfinished(SaveFailure::Step::write, error);
}

void ApplicationRecord::fail(SaveFailure failure) {
    failure_ = std::move(failure);
    failure_->kept_in = kept_in_;
    state_ = State::failed;
}

// A part of a record is no use to anyone: the name keeps what it held,
// unless it was being written in place.
void ApplicationRecord::drop_unfinished(SaveFailure::Step step, int error) {
    // Set when writing in place failed and the old bytes could not be put back; old_kept_in then
    // names their backup.
    const bool left_cut = file_.cut;
    std::string old_kept_in = std::move(file_.old_kept_in);
    record_files::discard(file_);
    fail({.step = step, .error = error, .left_cut = left_cut, .old_kept_in = std::move(old_kept_in)});
}

// One file at most holds the answers outside their name, and none once
// they are under one.
void ApplicationRecord::keep_answers_in(std::string path) {
    // The comparison keeps a file that was just named as the keeper from being deleted.
    if (!kept_in_.empty() && kept_in_ != path) record_files::remove_kept(kept_in_);
    kept_in_ = std::move(path);
}
