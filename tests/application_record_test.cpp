// The record file: labels, CR LF, the 512-byte block, and the failed state.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "interview/application_record.h"
#include "support/crlf.h"
#include "support/scratch_directory.h"

namespace {

using enum QuestionKey;

// Appends every key in order with the given answer, stopping before `stop`.
void append_all(ApplicationRecord& record, std::string_view answer, std::size_t stop = question_count) {
    for (std::size_t i = 0; i < stop; ++i) record.append_answer(static_cast<QuestionKey>(i), answer);
}

std::string text_of(std::string_view answer, std::size_t count = question_count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += record_labels[i].label;
        text += answer;
    }
    return text;
}

}  // namespace

TEST(ApplicationRecord, LabelsHold216BytesOf238OnDisk) {
    std::size_t total = 0, line_feeds = 0;
    for (const RecordLabel& label : record_labels) {
        total += label.label.size();
        line_feeds += std::count(label.label.begin(), label.label.end(), '\n');
    }
    EXPECT_EQ(total, 216u);
    EXPECT_EQ(total + line_feeds, 238u);
}

TEST(ApplicationRecord, ARecordUnder512BytesReachesTheDiskAtTheClose) {
    ScratchDirectory directory;
    ApplicationRecord record;
    record.open_record((directory / "short").c_str());
    EXPECT_EQ(record.state(), ApplicationRecord::State::open);
    append_all(record, "x");
    EXPECT_EQ(directory.read("short"), "") << "no write per answer";
    record.close_record();
    EXPECT_EQ(record.state(), ApplicationRecord::State::closed);
    EXPECT_EQ(directory.read("short"), with_crlf(text_of("x")));
}

TEST(ApplicationRecord, The513thByteOfTextWritesTheFirstBlock) {
    ScratchDirectory directory;
    ApplicationRecord record;
    record.open_record((directory / "long").c_str());
    // Seventeen labels of 165 bytes and seventeen 19-byte answers make 488;
    // "\nVMB Hacking : " and nine bytes fill the buffer to exactly 512.
    const std::string nineteen(19, 'n');
    append_all(record, nineteen, 17);
    const std::string text = text_of(nineteen, 17) + "\nVMB Hacking : " + std::string(9, 'v');
    ASSERT_EQ(text.size(), 512u);
    record.append_answer(vmb_hacking, std::string(9, 'v'));
    EXPECT_EQ(directory.read("long"), "") << "a full buffer waits for one more byte";

    record.append_answer(coding, "c");
    EXPECT_EQ(directory.read("long"), with_crlf(text));
    record.close_record();
    EXPECT_EQ(directory.read("long"), with_crlf(text + "\nCoding : c"));
}

TEST(ApplicationRecord, AnExistingFileIsCutAndANewOneIsReadWriteForItsOwner) {
    ScratchDirectory directory;
    directory.write("old", std::string(2000, 'o'));
    ApplicationRecord old_record;
    old_record.open_record((directory / "old").c_str());
    old_record.append_answer(handle, "h");
    old_record.close_record();
    EXPECT_EQ(directory.read("old"), "Handle : h");

    const mode_t previous = umask(022);
    ApplicationRecord new_record;
    new_record.open_record((directory / "new").c_str());
    new_record.close_record();
    umask(previous);
    struct stat status {};
    ASSERT_EQ(stat((directory / "new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(ApplicationRecord, ANameThatCannotBeOpenedDropsEveryAnswer) {
    ScratchDirectory directory;
    for (const std::string& name : {(directory / "missing" / "app").string(), directory.path().string(), std::string()}) {
        ApplicationRecord record;
        record.open_record(name.c_str());
        EXPECT_EQ(record.state(), ApplicationRecord::State::failed) << name;
        append_all(record, "x");
        record.close_record();
        EXPECT_EQ(record.state(), ApplicationRecord::State::closed);
    }
    EXPECT_EQ(directory.entry_count(), 0u);
}

TEST(ApplicationRecord, AFailedBlockWriteFailsTheRecordAndTheCloseStillCloses) {
    ApplicationRecord record;
    record.open_record("/dev/full");
    ASSERT_EQ(record.state(), ApplicationRecord::State::open);
    append_all(record, std::string(19, 'f'));  // 653 bytes of text: one block write, refused
    EXPECT_EQ(record.state(), ApplicationRecord::State::failed);
    record.close_record();
    EXPECT_EQ(record.state(), ApplicationRecord::State::closed);
}
