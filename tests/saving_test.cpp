// Saving the application as a user meets it: names that cannot be used, a
// full disk, a file size limit, a flush or rename that fails, and signals
// while the file is written; the message, the exit status and what is left
// on the disk, piped and on a terminal.

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"
#include "support/strace.h"
#include "support/terminal_test.h"
#include "support/unfinished_file.h"
#include "support/wait_status.h"

namespace {

namespace fs = std::filesystem;

// The PC's colours as libvterm's palette indexes: ANSI order, the bright
// ones 8 up.
constexpr int red = 1, dark_grey = 8, bright_red = 9;

// Every entry of a directory: a file as its bytes, anything else by its kind.
std::map<std::string, std::string> entries_of(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        std::string& described = entries[entry.path().filename()];
        if (entry.is_symlink()) {
            described = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            described = "<directory>";
        } else if (entry.is_fifo()) {
            described = "<fifo>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            described.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

using Entries = std::map<std::string, std::string>;

int exit_status_of(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

PipedRun run_example(const fs::path& directory, std::string_view name) {
    return run_piped(appgen_program, directory, example_input_lines(name) + "ab");
}

// A tmpfs mounted for one test, and unmounted after it.
class MountedTmpfs {
public:
    MountedTmpfs(const fs::path& at, const char* options) : at_(at) {
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
        error_ = errno;
    }
    ~MountedTmpfs() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }

private:
    fs::path at_;
    bool mounted_;
    int error_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Piped
// ---------------------------------------------------------------------------

struct NameCase {
    const char* name;
    std::string typed;
    void (*prepare)(const ScratchDirectory&);
    int status;
    std::string errors;  // what standard error gets
    Entries after;       // everything in the directory afterwards
};

class NameTyped : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTyped, SavesOrSaysWhyNotAndTheRunGoesToItsEnd) {
    const NameCase& param = GetParam();
    ScratchDirectory directory;
    if (param.prepare) param.prepare(directory);
    const PipedRun run = run_example(directory.path(), param.typed);
    EXPECT_EQ(exit_status_of(run.status), param.status) << "wait status " << run.status;
    EXPECT_EQ(run.errors, param.errors);
    EXPECT_EQ(entries_of(directory.path()), param.after);
    EXPECT_NE(run.output.find("\033[11;24H"), std::string::npos) << "the credits were shown";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTyped,
    ::testing::Values(
        NameCase{"MissingDirectory", "missing/app", nullptr, 3,
                 "appgen: missing/app: not saved: No such file or directory\n", {}},
        NameCase{"Directory", "sub", [](const ScratchDirectory& d) { fs::create_directory(d / "sub"); }, 2,
                 "appgen: sub: not saved: Is a directory\n", {{"sub", "<directory>"}}},
        NameCase{"Fifo", "fifo", [](const ScratchDirectory& d) { mkfifo((d / "fifo").c_str(), 0666); }, 2,
                 "appgen: fifo: not saved: Not a regular file\n", {{"fifo", "<fifo>"}}},
        NameCase{"StandardOutput", "/dev/stdout", nullptr, 2, "appgen: /dev/stdout: not saved: Not a regular file\n",
                 {}},
        NameCase{"LinkToAFile", "link",
                 [](const ScratchDirectory& d) {
                     d.write("file", "old");
                     fs::create_symlink("file", d / "link");
                 },
                 0, "", {{"link", "-> file"}, {"file", example_record}}},
        NameCase{"DanglingLink", "link", [](const ScratchDirectory& d) { fs::create_symlink("nowhere", d / "link"); },
                 0, "", {{"link", "-> nowhere"}, {"nowhere", example_record}}},
        NameCase{"ExistingFile", "app", [](const ScratchDirectory& d) { d.write("app", std::string(5000, 'o')); }, 0,
                 "", {{"app", example_record}}},
        NameCase{"ReadOnlyFile", "app",
                 [](const ScratchDirectory& d) {
                     d.write("app", "old");
                     chmod((d / "app").c_str(), 0444);
                 },
                 4, "appgen: app: not saved: Read-only file\n", {{"app", "old"}}},
        NameCase{"ZeroByte", std::string("ap\0p", 4), nullptr, 2,
                 "appgen: ap\\000p: not saved: Zero byte in the name\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Saving, AFullDiskLeavesTheOldFileAndSaysSo) {
    ScratchDirectory directory;
    const fs::path disk = directory / "disk";
    fs::create_directory(disk);
    const MountedTmpfs tmpfs(disk, "size=8k");
    if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs was refused: " << std::strerror(tmpfs.error());
    // Two pages: one for the old file, one for the filler.
    directory.write("disk/app", "old");
    directory.write("disk/filler", std::string(4096, 'f'));
    struct statvfs room {};
    ASSERT_EQ(statvfs(disk.c_str(), &room), 0);
    ASSERT_EQ(room.f_bavail, 0u) << "the disk is full";

    const PipedRun run = run_example(disk, "app");
    EXPECT_EQ(exit_status_of(run.status), 5) << "wait status " << run.status;
    EXPECT_EQ(run.errors, "appgen: app: not saved: No space left on device\n");
    EXPECT_EQ(entries_of(disk), (Entries{{"app", "old"}, {"filler", std::string(4096, 'f')}}));
}

TEST(Saving, AFileSizeLimitUnderTheRecordLeavesTheOldFileAndSaysSo) {
    struct LimitCase {
        rlim_t limit;
        int status;
        std::string errors, app;
    };
    ASSERT_EQ(example_record.size(), 328u);
    for (const LimitCase& limit : {LimitCase{328, 0, "", example_record},
                                   LimitCase{327, 5, "appgen: app: not saved: File too large\n", "old"}}) {
        ScratchDirectory directory;
        directory.write("app", "old");
        const PipedRun run = run_piped(
            {.program = appgen_program, .directory = directory.path(), .file_size_limit = limit.limit},
            example_input_lines("app") + "ab");
        EXPECT_EQ(exit_status_of(run.status), limit.status) << "limit " << limit.limit << ", wait status " << run.status;
        EXPECT_EQ(run.errors, limit.errors) << "limit " << limit.limit;
        EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", limit.app}})) << "limit " << limit.limit;
    }
}

TEST(Saving, AFailedFlushLosesNothingOldAndAFailedRenameKeepsTheAnswers) {
    if (!strace_available()) GTEST_SKIP() << "strace is needed to fail the calls";
    {
        ScratchDirectory directory;
        directory.write("app", "old");
        const PipedRun run =
            run_piped({.program = appgen_program, .directory = directory.path(),
                       .wrapper = strace_with({"-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"})},
                      example_input_lines("app") + "ab");
        EXPECT_EQ(exit_status_of(run.status), 7) << "wait status " << run.status;
        EXPECT_EQ(run.errors, "appgen: app: not saved: Input/output error\n");
        EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", "old"}}));
    }
    {
        // As in a sticky directory where the old file is another user's.
        ScratchDirectory directory;
        directory.write("app", "old");
        const PipedRun run = run_piped(
            {.program = appgen_program, .directory = directory.path(),
             .wrapper = strace_with({"-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                                     "inject=rename,renameat,renameat2:error=EPERM"})},
            example_input_lines("app") + "ab");
        EXPECT_EQ(exit_status_of(run.status), 6) << "wait status " << run.status;
        Entries entries = entries_of(directory.path());
        EXPECT_EQ(entries.extract("app").mapped(), "old");
        ASSERT_EQ(entries.size(), 1u);
        const auto& [kept_in, kept] = *entries.begin();
        EXPECT_EQ(kept, example_record);
        EXPECT_EQ(run.errors, "appgen: app: not saved: Operation not permitted; the answers are in " + kept_in + "\n");
    }
}

// ---------------------------------------------------------------------------
// On a terminal
// ---------------------------------------------------------------------------

class TerminalSaving : public TerminalTest {
protected:
    std::string padded(std::string text) { return text.append(80 - text.size(), ' '); }
};

TEST_F(TerminalSaving, ANameThatCannotBeUsedIsSaidBelowThePromptWhichAsksAgain) {
    TerminalSession& session = start(appgen_plain_program);
    press("x");
    std::vector<std::string> title;
    for (int row = 1; row < 20; ++row) title.push_back(session.text(row));

    line("missing/app");
    EXPECT_EQ(session.text(21), padded("No such directory"));
    // Lettered as the prompt: "No" as its "of", then bright red, red, dark grey.
    for (const auto& [column, colour] : {std::pair{1, bright_red}, {2, dark_grey}, {4, bright_red}, {5, red}, {6, dark_grey}})
        EXPECT_EQ(session.cell(column, 21).foreground, colour) << "column " << column;
    EXPECT_EQ(session.text(20), padded("Enter Name of Application : "));
    EXPECT_EQ(session.cursor_column(), 29);
    EXPECT_EQ(session.cursor_row(), 20);
    for (int row = 1; row < 20; ++row) EXPECT_EQ(session.text(row), title[row - 1]) << "row " << row;

    line(".");
    EXPECT_EQ(session.text(21), padded("Is a directory")) << "the earlier reason is gone";
    EXPECT_EQ(session.text(20), padded("Enter Name of Application : "));
    EXPECT_EQ(directory_.entry_count(), 0u);

    line("app");
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ") << "the name was taken, the screen cleared";
    for (std::string_view answer : example_answers) line(answer);
    expect_clean_end_after("k");
    EXPECT_EQ(directory_.read("app"), example_record);
    EXPECT_EQ(session.output().find("not saved"), std::string::npos);
}

TEST_F(TerminalSaving, NoNameBeforeTheInputEndedIsReportedOnceTheTerminalIsItselfAgain) {
    TerminalSession& session = start(appgen_program);
    press("x");
    // Ctrl-D at the name prompt: every answer is empty, and no other name
    // can be asked for; nothing was saved, so neither the notice nor the
    // credits follow.
    session.type("\x04");
    const int status = session.wait_for_exit();
    EXPECT_EQ(exit_status_of(status), 2) << "wait status " << status;
    EXPECT_EQ(session.text(20), padded("Enter Name of Application : "));
    const std::string& output = session.output();
    EXPECT_EQ(output.find("ZIP"), std::string::npos);
    EXPECT_EQ(output.find("Vexil"), std::string::npos);
    const std::string message = "appgen: not saved: No file name\r\n";
    ASSERT_GE(output.size(), message.size());
    EXPECT_EQ(output.substr(output.size() - message.size()), message) << "the last thing written";
    EXPECT_LT(output.rfind("\033[0m"), output.size() - message.size()) << "after the colours are reset";
    expect_modes_restored();
    EXPECT_EQ(directory_.entry_count(), 0u);
}

struct SignalCase {
    const char* name;
    int signal_number;
    bool typed;             // the key sent as typed, not sent by kill
    std::size_t long_answers;  // 19-byte answers given before it: 18 pass the first block
};

class SignalWhileSaving : public TerminalSaving, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWhileSaving, LeavesTheOldFileAsItWasAndNoOther) {
    const SignalCase& param = GetParam();
    directory_.write("app", "old bytes");
    TerminalSession& session = start(appgen_program);
    press("\x03");  // Ctrl-C at the title is a key
    line("app");
    for (std::size_t i = 0; i < param.long_answers; ++i) line(std::string(19, static_cast<char>('a' + i)));
    EXPECT_FALSE(unfinished_file(session.pid(), directory_.path(), "app").empty()) << "the new file is there";
    if (param.typed) {
        session.type("Jo_\x03");
    } else {
        kill(session.pid(), param.signal_number);
    }
    const int status = session.wait_for_exit();
    EXPECT_TRUE(ended_by(status, param.signal_number)) << "status " << status;
    EXPECT_EQ(directory_.read("app"), "old bytes");
    EXPECT_EQ(directory_.entry_count(), 1u) << "the unfinished file is removed";
    expect_modes_restored();
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalWhileSaving,
                         ::testing::Values(SignalCase{"CtrlCWhileTyping", SIGINT, true, 1},
                                           SignalCase{"SigtermAfterTheFirstBlock", SIGTERM, false, 18}),
                         [](const auto& info) { return std::string(info.param.name); });
