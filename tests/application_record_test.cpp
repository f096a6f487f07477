// The record file: labels, CR LF, the 512-byte block, and the failed state.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "interview/record/application_record.h"
#include "support/crlf.h"
#include "support/scratch_directory.h"
#include "support/unfinished_file.h"

namespace {

using enum QuestionKey;

// Appends every key in order with the given answer, stopping before `stop`.
void append_all(ApplicationRecord& record, std::string_view answer, std::size_t stop = question_count) {
    for (std::size_t i = 0; i < stop; ++i) record.append_answer(static_cast<QuestionKey>(i), answer);
}

std::string text_of(std::string_view answer, std::size_t count = question_count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += form[i].label;
        text += answer;
    }
    return text;
}

// The record's new file for that name while it is written, by which to
// read it.
std::string unfinished(const ScratchDirectory& directory, const std::string& for_name) {
    const std::filesystem::path found = unfinished_file(directory.path(), for_name);
    EXPECT_FALSE(found.empty()) << "no new file for " << for_name;
    return found.string();
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A file size limit while it lives, which fails a write with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_action_ = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_action_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_action_)(int);
};

}  // namespace

TEST(ApplicationRecord, LabelsHold216BytesOf238OnDisk) {
    std::size_t total = 0, line_feeds = 0;
    for (const Question& question : form) {
        total += question.label.size();
        line_feeds += std::count(question.label.begin(), question.label.end(), '\n');
    }
    EXPECT_EQ(total, 216u);
    EXPECT_EQ(total + line_feeds, 238u);
}

TEST(ApplicationRecord, ARecordUnder512BytesReachesTheDiskAtTheClose) {
    ScratchDirectory directory;
    ApplicationRecord record;
    record.open_record((directory / "short").string());
    EXPECT_EQ(record.state(), ApplicationRecord::State::open);
    append_all(record, "x");
    EXPECT_EQ(directory.read(unfinished(directory, "short")), "") << "no write per answer";
    EXPECT_FALSE(directory.exists("short")) << "the name is given at the close";
    record.close_record();
    EXPECT_EQ(record.state(), ApplicationRecord::State::closed);
    EXPECT_FALSE(record.failure());
    EXPECT_EQ(directory.read("short"), with_crlf(text_of("x")));
    EXPECT_EQ(directory.entry_count(), 1u);
}

TEST(ApplicationRecord, The513thByteOfTextWritesTheFirstBlock) {
    ScratchDirectory directory;
    ApplicationRecord record;
    record.open_record((directory / "long").string());
    const std::string unfinished_path = unfinished(directory, "long");
    // Seventeen labels of 165 bytes and seventeen 19-byte answers make 488;
    // "\nVMB Hacking : " and nine bytes fill the buffer to exactly 512.
    const std::string nineteen(19, 'n');
    append_all(record, nineteen, 17);
    const std::string text = text_of(nineteen, 17) + "\nVMB Hacking : " + std::string(9, 'v');
    ASSERT_EQ(text.size(), 512u);
    record.append_answer(vmb_hacking, std::string(9, 'v'));
    EXPECT_EQ(directory.read(unfinished_path), "") << "a full buffer waits for one more byte";

    record.append_answer(coding, "c");
    EXPECT_EQ(directory.read(unfinished_path), with_crlf(text));
    record.close_record();
    EXPECT_EQ(directory.read("long"), with_crlf(text + "\nCoding : c"));
}

TEST(ApplicationRecord, TheNewFileIsTheOwnersAloneUntilItTakesTheReplacedFilesModeOrTheUmasks) {
    ScratchDirectory directory;
    directory.write("old", std::string(2000, 'o'));
    chmod((directory / "old").c_str(), 0640);
    const mode_t previous = umask(022);
    for (const auto& [name, final_mode] : {std::pair{"old", 0640u}, std::pair{"new", 0644u}}) {
        ApplicationRecord record;
        record.open_record((directory / name).string());
        EXPECT_EQ(mode_of(directory / unfinished(directory, name)), 0600u) << name;
        record.append_answer(handle, "h");
        record.close_record();
        EXPECT_EQ(directory.read(name), "Handle : h") << name;
        EXPECT_EQ(mode_of(directory / name), final_mode) << name;
    }
    umask(previous);
    EXPECT_EQ(directory.entry_count(), 2u);
}

TEST(ApplicationRecord, ANameThatCannotBeUsedSaysWhyAndAnotherMayBeTried) {
    using Step = SaveFailure::Step;
    ScratchDirectory directory;
    directory.write("read-only", "kept");
    chmod((directory / "read-only").c_str(), 0444);
    struct Unusable {
        std::string name;
        Step step;
        int error;
        std::optional<Refusal> refusal;
    };
    for (const Unusable& unusable : {
             Unusable{"", Step::check_name, 0, Refusal::no_name},
             Unusable{std::string("a\0b", 3), Step::check_name, 0, Refusal::zero_byte},
             Unusable{directory.path().string(), Step::check_name, 0, Refusal::directory},
             Unusable{"/dev/null", Step::check_name, 0, Refusal::not_a_regular_file},
             Unusable{(directory / "read-only").string(), Step::check_name, 0, Refusal::read_only},
             Unusable{(directory / "read-only" / "app").string(), Step::check_name, ENOTDIR, std::nullopt},
             Unusable{(directory / "missing" / "app").string(), Step::check_name, ENOENT, std::nullopt},
         }) {
        ApplicationRecord record;
        record.open_record(unusable.name);
        EXPECT_EQ(record.state(), ApplicationRecord::State::failed) << unusable.name;
        ASSERT_TRUE(record.failure()) << unusable.name;
        EXPECT_EQ(record.failure()->step, unusable.step) << unusable.name;
        EXPECT_EQ(record.failure()->error, unusable.error) << unusable.name;
        EXPECT_EQ(record.failure()->refusal, unusable.refusal) << unusable.name;
        EXPECT_EQ(record.name(), unusable.name);

        record.open_record((directory / "app").string());
        EXPECT_EQ(record.state(), ApplicationRecord::State::open) << "after " << unusable.name;
        EXPECT_FALSE(record.failure());
    }
    EXPECT_EQ(directory.read("read-only"), "kept");
    EXPECT_EQ(directory.entry_count(), 1u) << "records never closed leave nothing";
}

TEST(ApplicationRecord, AFailedWriteDropsTheNewFileAtOnceAndTheNameKeepsItsContents) {
    ScratchDirectory directory;
    directory.write("app", "old");
    ApplicationRecord record;
    record.open_record((directory / "app").string());
    {
        // The first block is 512 bytes of text and 546 on disk.
        const FileSizeLimit limit(300);
        append_all(record, std::string(19, 'f'));
    }
    EXPECT_EQ(record.state(), ApplicationRecord::State::failed);
    ASSERT_TRUE(record.failure());
    EXPECT_EQ(record.failure()->step, SaveFailure::Step::write);
    EXPECT_EQ(record.failure()->error, EFBIG);
    EXPECT_EQ(directory.entry_count(), 1u) << "no part of a record is kept";
    record.close_record();
    EXPECT_EQ(record.state(), ApplicationRecord::State::closed);
    EXPECT_EQ(record.failure()->step, SaveFailure::Step::write);
    EXPECT_EQ(directory.read("app"), "old");
}

TEST(ApplicationRecord, AFailedRenameKeepsTheAnswersInTheNewFileUntilAnotherNameTakesThem) {
    ScratchDirectory directory;
    ApplicationRecord record;
    record.open_record((directory / "app").string());
    append_all(record, "x");
    // Something else took the name meanwhile.
    std::filesystem::create_directory(directory / "app");
    directory.write("app/inside", "");
    record.close_record();
    ASSERT_TRUE(record.failure());
    EXPECT_EQ(record.failure()->step, SaveFailure::Step::rename);
    EXPECT_EQ(record.failure()->error, EISDIR);
    const std::filesystem::path kept = record.failure()->kept_in;
    EXPECT_EQ(kept.parent_path(), directory.path());
    EXPECT_EQ(directory.read(kept.filename()), with_crlf(text_of("x")));

    // Asked again: a name refused still says where the answers are, and
    // once they are under a name the file that kept them goes.
    record.open_record((directory / "app").string());
    ASSERT_TRUE(record.failure());
    EXPECT_EQ(record.failure()->refusal, Refusal::directory);
    EXPECT_EQ(record.failure()->kept_in, kept);
    record.open_record((directory / "other").string());
    append_all(record, "x");
    record.close_record();
    EXPECT_FALSE(record.failure());
    EXPECT_EQ(directory.read("other"), with_crlf(text_of("x")));
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_EQ(directory.entry_count(), 2u);
}
