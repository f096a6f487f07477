#pragma once
// ============================================================================
// Application record: the file that holds the applicant's answers
// ============================================================================
// Each answer goes in behind its record label the moment it is read.  The
// text collects in one 512-byte buffer and reaches the disk a block at a
// time, its line feeds as CR LF; a record under 512 bytes of text is written
// at the close.  Nothing about the file is ever reported: a record that
// cannot be written is dropped and the interview goes on.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "interview/question_key.h"

struct RecordLabel {
    QuestionKey key;
    std::string_view label;
};

// Every label but the first starts the record's next line.
inline constexpr std::array<RecordLabel, question_count> record_labels = {{
    {QuestionKey::handle, "Handle : "},
    {QuestionKey::full_name, "\nName : "},
    {QuestionKey::state, "\nState : "},
    {QuestionKey::country, "\nCountry : "},
    {QuestionKey::voice_number, "\nPhone : "},
    {QuestionKey::birth_date, "\nDOB : "},
    {QuestionKey::computer, "\nComputer : "},
    {QuestionKey::computer_type, "\nType : "},
    {QuestionKey::modem_rate, "\nModem : "},
    {QuestionKey::underground_time, "\nUnderground : "},
    {QuestionKey::phreaking, "\nPhreak : "},
    {QuestionKey::anarchy, "\nAnarchy : "},
    {QuestionKey::hacking, "\nHacking : "},
    {QuestionKey::virii, "\nVirrii : "},
    {QuestionKey::cracking, "\nCrack : "},
    {QuestionKey::training, "\nTrain : "},
    {QuestionKey::carding, "\nCard : "},
    {QuestionKey::vmb_hacking, "\nVMB Hacking : "},
    {QuestionKey::coding, "\nCoding : "},
    {QuestionKey::vga_graphics, "\nVGA Grafix : "},
    {QuestionKey::recent_1, "\n : "},
    {QuestionKey::recent_2, "\n : "},
    {QuestionKey::recent_3, "\n : "},
}};

class ApplicationRecord {
public:
    enum class State { unopened, open, failed, closed };

    static constexpr std::size_t block_size = 512;

    ApplicationRecord() = default;
    ~ApplicationRecord();

    ApplicationRecord(const ApplicationRecord&) = delete;
    ApplicationRecord& operator=(const ApplicationRecord&) = delete;

    // Creates the file of that name, or empties the one there, for writing.
    void open_record(const char* name);
    // Puts the key's record label and then the answer into the record.
    void append_answer(QuestionKey key, std::string_view answer);
    // Writes out what is held back and closes the file.
    void close_record();

    State state() const { return state_; }

private:
    void put(std::string_view text);
    void write_block();

    int fd_ = -1;
    State state_ = State::unopened;
    std::array<char, block_size> buffer_{};
    std::size_t buffered_ = 0;
    std::string unwritten_;  // the bytes, line ends translated, that a failed write left over
};
