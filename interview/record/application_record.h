#pragma once
// ============================================================================
// Application record: the file that holds the applicant's answers
// ============================================================================
// Each answer goes in behind its record label the moment it is read.  The
// text collects in one 512-byte buffer and goes out a block at a time, its
// line feeds as CR LF, to a new file that only its owner may read while it
// grows (record_files.h says where it lies).  The close flushes it to the
// disk and renames it over the name, so that the name holds its old
// contents or the whole record, never a part of one.  A name that a rename
// would not replace as it stands is written in place at the close instead,
// its old bytes in a backup until the record is on the disk.
// In a board's folder (a door's run) the name must be a plain file name, and
// the record is made under it exclusively: no file is ever replaced, and of
// two callers who chose one name, one gets it.  Whatever keeps the answers
// from their name is kept, step and cause, for the end of the run to report;
// the record may then be opened again under another name.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "interview/form.h"
#include "interview/record/record_files.h"

// The record's line end on the disk, on every system: the PC's.  Its text
// holds a line feed for each, as the form's labels do.
inline constexpr std::string_view record_line_end = "\r\n";

// Names that are refused before anything is opened: a file of one of these
// would hang the run, write to a device, or take away what is not the
// applicant's to replace.
enum class Refusal {
    no_name, too_long, zero_byte, directory, not_a_regular_file, others_link, others_file, kernel_file, directory_removed,
    program_stream, read_only, no_backup, not_plain, exists,
};

// What kept the answers from the file of their name.
struct SaveFailure {
    enum class Step { check_name, create, write, flush, rename };
    Step step;
    int error = 0;                     // errno of the call that failed
    std::optional<Refusal> refusal{};  // or why the name was refused
    std::string kept_in{};             // a file that holds the answers, left by a rename that failed
    bool left_cut = false;             // the name, written in place, holds a part of the record
    std::string old_kept_in{};         // then the backup that holds its old bytes
};

// Whether a file's bytes are a record as this program writes it, whole.
bool is_whole_record(std::string_view bytes);

class ApplicationRecord {
public:
    enum class State { unopened, open, failed, closed };

    // Where the record goes: in place of the name, or, in a board's folder,
    // only under a plain name that no file has yet.
    enum class Saving { replace, new_plain_file };

    static constexpr std::size_t block_size = 512;

    explicit ApplicationRecord(Saving saving = Saving::replace) : saving_(saving) {}
    // A record that was never closed leaves no file behind.
    ~ApplicationRecord();

    ApplicationRecord(const ApplicationRecord&) = delete;
    ApplicationRecord& operator=(const ApplicationRecord&) = delete;

    // Starts the new file for the name.  A name that cannot be used fails
    // the record, and another may then be tried; so may another after a
    // close that failed, for the same answers again.  A name cut from a
    // longer word is refused: it is another file's.
    void open_record(std::string_view name, bool cut = false);
    // Puts the key's record label and then the answer into the record.
    void append_answer(QuestionKey key, std::string_view answer);
    // Writes out what is held back and puts the file in place of the name.
    // A file that kept the answers after an earlier close is removed once
    // they are under a name.
    void close_record();

    State state() const { return state_; }
    const std::string& name() const { return name_; }
    // Set from the first failure on; after the close, empty only when the
    // answers are under their name.
    const std::optional<SaveFailure>& failure() const { return failure_; }

private:
    void put(std::string_view text);
    void write_block();
    void fail(SaveFailure failure);
    void drop_unfinished(SaveFailure::Step step, int error);
    void open_new_plain_file();
    void keep_answers_in(std::string path);

    const Saving saving_;
    std::string name_;
    std::string target_;  // the file the name stands for, behind any symbolic links
    record_files::NewFile file_;
    mode_t final_mode_ = 0;
    std::string kept_in_;  // the file that holds the answers while no name does
    State state_ = State::unopened;
    std::optional<SaveFailure> failure_;
    std::array<char, block_size> buffer_{};
    std::size_t buffered_ = 0;
};
