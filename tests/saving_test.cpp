// Saving the application as a user meets it: names that cannot be used, a
// full disk, a file size limit, a flush or rename that fails, and signals
// while the file is written; the message, the exit status and what is left
// on the disk, piped and on a terminal.

#include <fcntl.h>
#include <signal.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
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

// Every entry of a directory and of its subdirectories, by its path in it:
// a file as its bytes, anything else by its kind.
std::map<std::string, std::string> entries_of(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        std::string& described = entries[entry.path().lexically_relative(directory)];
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

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int exit_status_of(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

PipedRun run_example(const fs::path& directory, std::string_view name) {
    return run_piped(appgen_program, directory, example_input_lines(name) + "ab");
}

// What appgen says of a file that a failed call kept from its name: the C
// library's words for the error (glibc's "Input/output error" is musl's
// "I/O error").
std::string not_saved(std::string_view name, int error) {
    return "appgen: " + std::string(name) + ": not saved: " + std::strerror(error);
}

#if defined(__linux__)
// A tmpfs mounted for one test, and unmounted after it.
class MountedTmpfs {
public:
    MountedTmpfs(const fs::path& at, const char* options) : at_(at), options_(options) {
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
        error_ = errno;
    }
    bool make_read_only() const {
        return mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_) == 0;
    }
    ~MountedTmpfs() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    std::string why_not() const { return std::string("mounting a tmpfs was refused: ") + std::strerror(error_); }

private:
    fs::path at_;
    const char* options_;
    bool mounted_;
    int error_;
};
#else
// Mounted by a test on Linux alone.
class MountedTmpfs {
public:
    MountedTmpfs(const fs::path&, const char*) {}
    bool make_read_only() const { return false; }
    bool mounted() const { return false; }
    std::string why_not() const { return "a tmpfs is mounted for a test on Linux alone"; }
};
#endif

// Fills a tmpfs of 8 KiB but for an old file "app" in it: two pages, one
// for the old file, one for the filler.
bool fill(const fs::path& disk) {
    std::ofstream(disk / "app", std::ios::binary) << "old";
    std::ofstream(disk / "filler", std::ios::binary) << std::string(4096, 'f');
    struct statvfs room {};
    return statvfs(disk.c_str(), &room) == 0 && room.f_bavail == 0;
}

mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

struct stat facts_of(const fs::path& path) {
    struct stat facts {};
    EXPECT_EQ(lstat(path.c_str(), &facts), 0) << path;
    return facts;
}

// Whether a file made in the directory can be unnamed (Linux's O_TMPFILE).
bool unnamed_files_in([[maybe_unused]] const fs::path& directory) {
#ifdef O_TMPFILE
    const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    return false;
#endif
}

constexpr uid_t nobody = 65534;  // a user of no files, and a group of that number

// Another user cannot reach root's checkout, nor a TMPDIR private to root:
// the program runs from a copy in the directory, which must be one that all
// may reach (ScratchDirectory::reachable_by_all), its TMPDIR there too.
void run_as_nobody(PipedProcess::Options& options, const ScratchDirectory& directory) {
    options.program = directory / "appgen";
    fs::copy_file(appgen_program, options.program);
    chmod(options.program.c_str(), 0755);
    options.user = nobody;
    options.environment.emplace_back("TMPDIR", directory.path().string());
}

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
    bool answers_in_a_file = false;  // "answers", rather than a pipe
};

class NameTyped : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTyped, SavesOrSaysWhyNotAndTheRunGoesToItsEnd) {
    const NameCase& param = GetParam();
    ScratchDirectory directory;
    if (param.prepare) param.prepare(directory);
    PipedProcess::Options options{.program = appgen_program, .directory = directory.path()};
    const std::string input = example_input_lines(param.typed) + "ab";
    if (param.answers_in_a_file) {
        directory.write("answers", input);
        options.input_file = directory / "answers";
    }
    const PipedRun run = run_piped(options, param.answers_in_a_file ? "" : input);
    EXPECT_EQ(exit_status_of(run.status), param.status) << "wait status " << run.status;
    EXPECT_EQ(run.errors, param.errors);
    EXPECT_EQ(entries_of(directory.path()), param.after);
    EXPECT_NE(run.output.find("\033[11;24H"), std::string::npos) << "the credits were shown";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTyped,
    ::testing::Values(
        NameCase{"MissingDirectory", "missing/app", nullptr, 3,
                 not_saved("missing/app", ENOENT) + "\n", {}},
        NameCase{"Directory", "sub", [](const ScratchDirectory& d) { fs::create_directory(d / "sub"); }, 2,
                 "appgen: sub: not saved: Is a directory\n", {{"sub", "<directory>"}}},
        NameCase{"Fifo", "fifo", [](const ScratchDirectory& d) { mkfifo((d / "fifo").c_str(), 0666); }, 2,
                 "appgen: fifo: not saved: Not a regular file\n", {{"fifo", "<fifo>"}}},
        NameCase{"StandardOutput", "/dev/stdout", nullptr, 2, "appgen: /dev/stdout: not saved: Not a regular file\n",
                 {}},
        NameCase{"StandardInputAFile", "/dev/stdin", nullptr, 2,
                 "appgen: /dev/stdin: not saved: The program's input or output\n",
                 {{"answers", example_input_lines("/dev/stdin") + "ab"}}, true},
        NameCase{"LinkToAFile", "link",
                 [](const ScratchDirectory& d) {
                     d.write("file", "old");
                     fs::create_symlink("file", d / "link");
                 },
                 0, "", {{"link", "-> file"}, {"file", example_record}}},
        NameCase{"DanglingLink", "link", [](const ScratchDirectory& d) { fs::create_symlink("nowhere", d / "link"); },
                 0, "", {{"link", "-> nowhere"}, {"nowhere", example_record}}},
        NameCase{"RelativeLinkInASubdirectory", "sub/link",
                 [](const ScratchDirectory& d) {
                     d.write("file", "unrelated");
                     fs::create_directory(d / "sub");
                     d.write("sub/file", "old");
                     fs::create_symlink("file", d / "sub/link");
                 },
                 0, "",
                 {{"file", "unrelated"}, {"sub", "<directory>"}, {"sub/file", example_record}, {"sub/link", "-> file"}}},
        // The new file's name is never longer than the longest the
        // directory takes.
        NameCase{"LinkToTheLongestName", "link",
                 [](const ScratchDirectory& d) { fs::create_symlink(std::string(255, 'n'), d / "link"); }, 0, "",
                 {{"link", "-> " + std::string(255, 'n')}, {std::string(255, 'n'), example_record}}},
        NameCase{"ExistingFile", "app", [](const ScratchDirectory& d) { d.write("app", std::string(5000, 'o')); }, 0,
                 "", {{"app", example_record}}},
        NameCase{"ReadOnlyFile", "app",
                 [](const ScratchDirectory& d) {
                     d.write("app", "old");
                     chmod((d / "app").c_str(), 0444);
                 },
                 4, "appgen: app: not saved: Read-only file\n", {{"app", "old"}}},
        // Cut, it would be another file's name.
        NameCase{"LongerThan13Characters", "notes.txt.bak2",
                 [](const ScratchDirectory& d) { d.write("notes.txt.bak", "notes"); }, 2,
                 "appgen: notes.txt.bak...: not saved: Name too long\n", {{"notes.txt.bak", "notes"}}},
        NameCase{"ZeroByte", std::string("ap\0p", 4), nullptr, 2,
                 "appgen: ap\\000p: not saved: Zero byte in the name\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Saving, AFullOrReadOnlyDiskLeavesTheOldFileAndSaysSo) {
    ScratchDirectory directory;
    const fs::path disk = directory / "disk";
    fs::create_directory(disk);
    const MountedTmpfs tmpfs(disk, "size=8k");
    if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
    ASSERT_TRUE(fill(disk)) << "the disk is full";

    const PipedRun run = run_example(disk, "app");
    EXPECT_EQ(exit_status_of(run.status), 5) << "wait status " << run.status;
    EXPECT_EQ(run.errors, not_saved("app", ENOSPC) + "\n");
    const Entries before = {{"app", "old"}, {"filler", std::string(4096, 'f')}};
    EXPECT_EQ(entries_of(disk), before);

    // Said as the system says it.
    ASSERT_TRUE(tmpfs.make_read_only());
    const PipedRun read_only = run_example(disk, "app");
    EXPECT_EQ(exit_status_of(read_only.status), 4) << "wait status " << read_only.status;
    EXPECT_EQ(read_only.errors, not_saved("app", EROFS) + "\n");
    EXPECT_EQ(entries_of(disk), before);
}

TEST(Saving, AFileSizeLimitUnderTheRecordLeavesTheOldFileAndSaysSo) {
    struct LimitCase {
        rlim_t limit;
        int status;
        std::string errors, app;
    };
    ASSERT_EQ(example_record.size(), 328u);
    for (const LimitCase& limit : {LimitCase{328, 0, "", example_record},
                                   LimitCase{327, 5, not_saved("app", EFBIG) + "\n", "old"}}) {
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
        EXPECT_EQ(run.errors, not_saved("app", EIO) + "\n");
        EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", "old"}}));
    }
    {
        // As in a sticky directory where the old file is another user's.
        // The file that keeps the answers is private, whatever the old
        // file's mode.
        ScratchDirectory directory;
        directory.write("app", "old");
        chmod((directory / "app").c_str(), 0666);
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
        EXPECT_EQ(mode_of(directory / kept_in), 0600u);
        EXPECT_EQ(run.errors, not_saved("app", EPERM) + "; the answers are in " + kept_in + "\n");
    }
}

TEST(Saving, TheRecordIsOnTheDiskBeforeItTakesTheNameAndTheNameAfter) {
    if (!strace_available()) GTEST_SKIP() << "strace is needed to see the calls";
    ScratchDirectory directory;
    directory.write("app", "old");
    const fs::path log = directory / "strace.log";
    const PipedRun run = run_piped({.program = appgen_program, .directory = directory.path(),
                                    .wrapper = strace_with({"-y", "-o", log.string(), "-e",
                                                            "trace=fsync,fdatasync,rename,renameat,renameat2"})},
                                   example_input_lines("app") + "ab");
    EXPECT_TRUE(exited_with_zero(run.status)) << "wait status " << run.status;
    EXPECT_EQ(directory.read("app"), example_record);
    // The calls on the directory and its files, each by its name and the
    // file of its first descriptor, as strace -y gives it: 3</dir/file>.
    std::vector<std::string> calls;
    std::ifstream in(log);
    const std::string directory_file = "<" + directory.path().string();
    for (std::string line; std::getline(in, line);) {
        const std::size_t arguments = line.find('(');
        const std::size_t file = line.find('<');
        if (file == std::string::npos || file < arguments || line.compare(file, directory_file.size(), directory_file) != 0)
            continue;
        const char after = line[file + directory_file.size()];
        calls.push_back(line.substr(0, arguments) + (after == '>' ? " the directory" : " a file in it"));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync a file in it", "renameat the directory", "fsync the directory"}));
}

// In a sticky directory that all may write (/tmp), as Linux's
// fs.protected_symlinks and fs.protected_regular have it, however they are
// set: another user's link there is followed nowhere, whether it is the
// name's last part or a directory on the way, and another user's file
// there, which that user may have made to be given the record, is not
// replaced.  The directory owner's are.
TEST(Saving, InAStickyDirectoryAnotherUsersLinkOrFileIsRefusedAndTheOwnersIsNot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link or a file to another user";
    struct StickyCase {
        const char* name;
        std::string typed;                   // the name, from the directory that holds the sticky "s"
        void (*plant)(const fs::path& home);  // the other user's link or file in home / "s"
        std::string reason;                  // why it is refused
        std::string changed;                 // the file that the record goes to where it is not
    };
    const auto cases = std::to_array<StickyCase>({
        {"a link as the last part", "s/app",
         [](const fs::path& home) { fs::create_symlink(home / "notes", home / "s/app"); }, "Another user's link",
         "notes"},
        {"a link as a directory on the way", "s/link/notes",
         [](const fs::path& home) { fs::create_symlink(home, home / "s/link"); }, "Another user's link", "notes"},
        {"a file", "s/app",
         [](const fs::path& home) {
             std::ofstream(home / "s/app") << "the other user's";
             chmod((home / "s/app").c_str(), 0666);
         },
         "Another user's file", "s/app"},
    });
    for (const StickyCase& sticky : cases) {
        for (const uid_t directory_owner : {uid_t{0}, nobody}) {
            const bool refused = directory_owner != nobody;
            const std::string where = std::string(sticky.name) + (refused ? ", another user's" : ", the directory owner's");
            ScratchDirectory directory;
            const fs::path shared = directory / "s";
            fs::create_directory(shared);
            ASSERT_EQ(chown(shared.c_str(), directory_owner, directory_owner), 0);
            ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
            directory.write("notes", "notes");
            sticky.plant(directory.path());
            for (const fs::directory_entry& planted : fs::directory_iterator(shared))
                ASSERT_EQ(lchown(planted.path().c_str(), nobody, nobody), 0);
            const std::string before = directory.read(sticky.changed);

            const PipedRun run = run_example(directory.path(), sticky.typed);
            EXPECT_EQ(exit_status_of(run.status), refused ? 2 : 0) << where << ": wait status " << run.status;
            EXPECT_EQ(run.errors, refused ? "appgen: " + sticky.typed + ": not saved: " + sticky.reason + "\n" : "")
                << where;
            EXPECT_EQ(directory.read(sticky.changed), refused ? before : example_record) << where;
            EXPECT_EQ(facts_of(directory / sticky.changed).st_uid, sticky.changed == "notes" ? 0 : nobody) << where;
        }
    }
}

// Files of the kernel's take a write as a command: /proc/sys/kernel/hostname
// would take the record's first line as the host's name.  A directory that
// was removed takes no file.
TEST(Saving, TheKernelsFilesAndARemovedDirectoryAreRefused) {
    {
        // The test's own name, which the record would change.
        ScratchDirectory directory;
        const std::string comm = "/proc/" + std::to_string(getpid()) + "/comm";
        if (!fs::exists(comm)) GTEST_SKIP() << "no /proc";
        fs::create_symlink(comm, directory / "comm");
        const std::string before = read_file(comm);
        const PipedRun run = run_example(directory.path(), "comm");
        EXPECT_EQ(exit_status_of(run.status), 2) << "wait status " << run.status;
        EXPECT_EQ(run.errors, "appgen: comm: not saved: Kernel file system\n");
        EXPECT_EQ(read_file(comm), before);
    }
    {
        ScratchDirectory directory;
        fs::create_directory(directory / "gone");
        PipedProcess process({.program = appgen_program, .directory = directory / "gone"});
        process.send("x");
        ASSERT_TRUE(process.read_until("\033[1;30mplication : "));
        fs::remove(directory / "gone");
        process.send(example_input_lines("app").substr(1) + "ab");
        const int status = process.finish();
        EXPECT_EQ(exit_status_of(status), 2) << "wait status " << status;
        EXPECT_EQ(process.errors(), "appgen: app: not saved: Directory removed\n");
    }
}

// What a kill between naming the new file and its rename leaves is taken
// away by the next save of the name, and nothing that only looks like it.
TEST(Saving, TheNextSaveTakesAwayAKilledRunsWholeRecordBesideTheNameAndNothingElse) {
    ScratchDirectory directory;
    directory.write("app", "old");
    const auto leave = [&](const std::string& name, const std::string& bytes, mode_t mode) {
        directory.write(name, bytes);
        chmod((directory / name).c_str(), mode);
    };
    leave("app.a1B2c3", example_record, 0600);
    Entries kept = {
        {"app.a1B2c4", example_record},        // readable by others
        {"app.a1B2c5", example_record.substr(0, 200)},  // a part of one
        {"app.a1B2c6", example_record + "\r\n"},
        {"app.a1B2c", example_record},         // five characters
        {"app.~1~", example_record},           // a backup
        {"other.a1B2c3", example_record},      // another name's
    };
    for (const auto& [name, bytes] : kept) leave(name, bytes, name == "app.a1B2c4" ? 0644 : 0600);
    if (geteuid() == 0) {
        leave("app.a1B2c7", example_record, 0600);
        ASSERT_EQ(chown((directory / "app.a1B2c7").c_str(), nobody, nobody), 0);
        kept["app.a1B2c7"] = example_record;
    }
    const PipedRun run = run_example(directory.path(), "app");
    EXPECT_TRUE(exited_with_zero(run.status)) << "wait status " << run.status;
    kept["app"] = example_record;
    EXPECT_EQ(entries_of(directory.path()), kept);
}

// Written in place, the old bytes are in a backup on the disk before the
// file is cut, and the backup goes once the record is there: beside the
// file, or in the user's state directory where the file's directory takes
// no new file.  Where neither takes one, the name is refused.
TEST(Saving, WhatARenameWouldNotReplaceAsItStandsIsWrittenInPlaceAfterABackup) {
    // A directory that the user may not write, with the user's file in it:
    // root runs the program as another user for that, who gets a copy of it
    // and a directory to reach (root's checkout and TMPDIR may be private).
    const bool as_root = geteuid() == 0;
    struct InPlaceCase {
        const char* name;
        std::optional<rlim_t> file_size_limit;
        bool state_directory;  // XDG_STATE_HOME given, or neither it nor HOME
        int status;
        std::string errors, app;
    };
    const std::string old(1000, 'o');
    for (const InPlaceCase& param :
         {InPlaceCase{"saved", std::nullopt, true, 0, "", example_record},
          InPlaceCase{"a file size limit below the record, found before the cut", 327, true, 5,
                      not_saved("locked/app", EFBIG) + "\n", old},
          InPlaceCase{"no place for a backup", std::nullopt, false, 4,
                      "appgen: locked/app: not saved: No place for a backup\n", old}}) {
        const ScratchDirectory directory = as_root ? ScratchDirectory::reachable_by_all() : ScratchDirectory();
        const fs::path locked = directory / "locked", state = directory / "state";
        fs::create_directory(locked);
        fs::create_directory(state);
        directory.write("locked/app", old);
        if (as_root) {
            chmod(locked.c_str(), 0755);  // whatever the umask
            ASSERT_EQ(chown((locked / "app").c_str(), nobody, nobody), 0);
            ASSERT_EQ(chown(state.c_str(), nobody, nobody), 0);
        } else {
            chmod(locked.c_str(), 0555);
        }
        const ino_t inode = facts_of(locked / "app").st_ino;

        PipedProcess::Options options{.program = appgen_program, .directory = directory.path(),
                                      .file_size_limit = param.file_size_limit};
        if (param.state_directory) options.environment = {{"XDG_STATE_HOME", state.string()}};
        else options.environment = {{"XDG_STATE_HOME", ""}, {"HOME", ""}};
        if (as_root) run_as_nobody(options, directory);
        const PipedRun run = run_piped(options, example_input_lines("locked/app") + "ab");
        chmod(locked.c_str(), 0755);
        EXPECT_EQ(exit_status_of(run.status), param.status) << param.name << ": wait status " << run.status;
        EXPECT_EQ(run.errors, param.errors) << param.name;
        EXPECT_EQ(entries_of(locked), (Entries{{"app", param.app}})) << param.name;
        EXPECT_EQ(facts_of(locked / "app").st_ino, inode) << param.name;
        const Entries state_after = param.state_directory ? Entries{{"appgen", "<directory>"}} : Entries{};
        EXPECT_EQ(entries_of(state), state_after) << param.name << ": the backup gone";
        if (param.state_directory) {
            EXPECT_EQ(mode_of(state / "appgen"), 0700u) << param.name;
        }
    }

    // A file of two names: both hold the new record, and the backup beside
    // them is gone.
    ScratchDirectory directory;
    directory.write("app", "old");
    fs::create_hard_link(directory / "app", directory / "twin");
    const PipedRun run = run_example(directory.path(), "app");
    EXPECT_TRUE(exited_with_zero(run.status)) << "wait status " << run.status;
    EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", example_record}, {"twin", example_record}}));
    EXPECT_EQ(facts_of(directory / "app").st_nlink, 2u);
}

TEST(Saving, AWriteInPlaceThatFailsAfterTheCutPutsTheOldBytesBackOrLeavesThemInTheBackup) {
    if (!strace_available()) GTEST_SKIP() << "strace is needed to fail the writes";
    struct FailedWrite {
        const char* name;
        const char* when;  // the writes to the file that fail
        std::string errors;
        Entries after;
    };
    for (const FailedWrite& failed :
         {FailedWrite{"the record's write", "1", not_saved("app", ENOSPC) + "\n",
                      {{"app", "old bytes"}, {"twin", "old bytes"}}},
          FailedWrite{"and the old bytes' write", "1+",
                      not_saved("app", ENOSPC) + "; written in place, it is left cut; its old contents are in app.~1~\n",
                      {{"app", ""}, {"app.~1~", "old bytes"}, {"twin", ""}}}}) {
        ScratchDirectory directory;
        directory.write("app", "old bytes");
        fs::create_hard_link(directory / "app", directory / "twin");
        const std::string file = (directory / "app").string();
        const PipedRun run = run_piped(
            {.program = appgen_program, .directory = directory.path(),
             .wrapper = strace_with({"-o", "/dev/null", "-P", file, "-e", "trace=write", "-e",
                                     std::string("inject=write:error=ENOSPC:when=") + failed.when})},
            example_input_lines("app") + "ab");
        EXPECT_EQ(exit_status_of(run.status), 5) << failed.name << ": wait status " << run.status;
        EXPECT_EQ(run.errors, failed.errors) << failed.name;
        EXPECT_EQ(entries_of(directory.path()), failed.after) << failed.name;
    }
}

// SIGKILL at the start of any call of the save that changes a file, in
// turn (what the OOM killer or a power cut could do between two calls):
// each name holds its old bytes or the whole record, or a backup holds
// the old bytes; what else is left is a whole record, this user's alone,
// beside the name, which the next save of the name takes away.
TEST(Saving, AKillAtAnyCallOfTheSaveLosesNeitherTheOldBytesNorTheRecord) {
    if (!strace_available()) GTEST_SKIP() << "strace is needed to kill the program at its calls";
    const bool as_root = geteuid() == 0;
    struct KillSetup {
        const char* name;
        std::vector<std::string> names;  // the file's names, in the names' directory
        bool locked;                     // a directory that takes no new file: the backup goes to the state directory
    };
    const auto setups = std::to_array<KillSetup>({
        {"replaced by a rename", {"app"}, false},
        {"written in place, the backup beside it", {"app", "twin"}, false},
        {"written in place, the backup in the state directory", {"app"}, true},
    });
    const auto calls =
        std::to_array<std::string>({"openat", "mkdir", "write", "ftruncate", "fsync", "linkat", "renameat", "fchmod", "unlinkat"});
    const std::string old = "old bytes";

    for (const KillSetup& setup : setups) {
        // What a name's bytes may be; anything else there is told.
        const auto described = [&](const std::string& bytes) {
            return bytes == old ? std::string("old") : bytes == example_record ? std::string("record") : "[" + bytes + "]";
        };
        for (const std::string& call : calls) {
            for (int when = 1;; ++when) {
                const std::string where = std::string(setup.name) + ", " + call + " " + std::to_string(when);
                const ScratchDirectory directory =
                    setup.locked && as_root ? ScratchDirectory::reachable_by_all() : ScratchDirectory();
                const fs::path names_directory = directory / "names";
                const fs::path state = directory / "state";
                fs::create_directories(names_directory);
                chmod(names_directory.c_str(), 0755);  // whatever the umask
                fs::create_directory(state);
                directory.write(fs::relative(names_directory / setup.names[0], directory.path()), old);
                for (std::size_t i = 1; i < setup.names.size(); ++i)
                    fs::create_hard_link(names_directory / setup.names[0], names_directory / setup.names[i]);
                PipedProcess::Options options{.program = appgen_program, .directory = directory.path(),
                                              .environment = {{"XDG_STATE_HOME", state.string()}}};
                if (setup.locked && as_root) {
                    ASSERT_EQ(chown((names_directory / "app").c_str(), nobody, nobody), 0);
                    ASSERT_EQ(chown(state.c_str(), nobody, nobody), 0);
                    run_as_nobody(options, directory);
                } else if (setup.locked) {
                    chmod(names_directory.c_str(), 0555);
                }
                const std::string name = fs::relative(names_directory / "app", directory.path());
                options.wrapper = strace_with({"-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                               "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when)});
                const PipedRun run = run_piped(options, example_input_lines(name) + "ab");
                if (!ended_by(run.status, SIGKILL)) {
                    // Past the last such call: saved.
                    EXPECT_TRUE(exited_with_zero(run.status)) << where << ": wait status " << run.status;
                    for (const std::string& each : setup.names)
                        EXPECT_EQ(described(read_file(names_directory / each)), "record") << where << ": " << each;
                    break;
                }

                Entries left = entries_of(names_directory);
                Entries backups = setup.locked ? entries_of(state) : Entries{};
                bool old_in_a_backup = false;
                for (auto entry = left.begin(); entry != left.end();) {
                    if (entry->first.starts_with("app.~")) {
                        backups.insert(*entry);
                        entry = left.erase(entry);
                    } else {
                        ++entry;
                    }
                }
                for (const auto& [backup, bytes] : backups)
                    if (backup != "appgen") old_in_a_backup = old_in_a_backup || bytes == old;
                std::size_t leftovers = 0;
                for (const auto& [entry, bytes] : left) {
                    const bool is_name = std::find(setup.names.begin(), setup.names.end(), entry) != setup.names.end();
                    if (is_name) {
                        EXPECT_TRUE(bytes == old || bytes == example_record || old_in_a_backup)
                            << where << ": " << entry << " holds " << described(bytes);
                        continue;
                    }
                    ++leftovers;
                    EXPECT_TRUE(entry.starts_with("app.") && entry.size() == 10) << where << ": " << entry;
                    EXPECT_EQ(described(bytes), "record") << where << ": " << entry;
                    EXPECT_EQ(mode_of(names_directory / entry), 0600u) << where << ": " << entry;
                }
                for (const auto& [backup, bytes] : backups) {
                    if (backup != "appgen") {
                        EXPECT_EQ(described(bytes), "old") << where << ": backup " << backup;
                    }
                }
                if (leftovers == 0) continue;

                // The next save of the name takes the leftover away.
                options.wrapper.clear();
                const PipedRun again = run_piped(options, example_input_lines(name) + "ab");
                EXPECT_TRUE(exited_with_zero(again.status)) << where << ": saved again, wait status " << again.status;
                Entries expected;
                for (const std::string& each : setup.names) expected[each] = example_record;
                EXPECT_EQ(entries_of(names_directory), expected) << where << ": saved again";
            }
        }
    }
}

TEST(Saving, AReplacedFileKeepsItsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file";
    ScratchDirectory directory;
    directory.write("app", "old");
    ASSERT_EQ(chown((directory / "app").c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod((directory / "app").c_str(), 0640), 0);
    const ino_t old_inode = facts_of(directory / "app").st_ino;
    const PipedRun run = run_example(directory.path(), "app");
    EXPECT_TRUE(exited_with_zero(run.status)) << "wait status " << run.status;
    EXPECT_EQ(directory.read("app"), example_record);
    const struct stat facts = facts_of(directory / "app");
    EXPECT_NE(facts.st_ino, old_inode) << "replaced, not written in place";
    EXPECT_EQ(facts.st_uid, nobody);
    EXPECT_EQ(facts.st_gid, nobody);
    EXPECT_EQ(facts.st_mode & 07777, 0640u);
    EXPECT_EQ(directory.entry_count(), 1u);
}

TEST(Saving, WithoutUnnamedFilesTheNewFileIsNamedBesideTheOld) {
    if (!strace_available()) GTEST_SKIP() << "strace is needed to refuse an unnamed file";
    ScratchDirectory directory;
    directory.write("app", "old");
    // The first call on the directory's descriptor asks for the unnamed
    // file; a file system without them says so.
    PipedProcess process({.program = appgen_program, .directory = directory.path(),
                          .wrapper = strace_with({"-o", "/dev/null", "-P", directory.path().string(), "-e",
                                                  "trace=openat", "-e", "inject=openat:error=EOPNOTSUPP:when=1"})});
    process.send("\rapp\n" + std::string(example_answers[0]) + "\n");
    ASSERT_TRUE(process.read_until("\033[1;31mF\033[0;31mu\033[1;30mll"));  // waits for the second answer
    const fs::path unfinished = unfinished_file(process.pid(), directory.path(), "app");
    EXPECT_EQ(unfinished.parent_path(), directory.path()) << "a name of its own beside the old: " << unfinished;
    EXPECT_EQ(mode_of(unfinished), 0600u);
    std::string rest;
    for (std::size_t i = 1; i < example_answers.size(); ++i) rest.append(example_answers[i]).append("\n");
    process.send(rest + "ab");
    EXPECT_TRUE(exited_with_zero(process.finish()));
    EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", example_record}}));
}

TEST(Saving, ASigkillWhileTheAnswersAreWrittenLeavesTheOldFileAndNothingElse) {
    ScratchDirectory directory;
    if (!unnamed_files_in(directory.path())) GTEST_SKIP() << "no unnamed files here: the new file is named at once";
    directory.write("app", "old");
    PipedProcess process({.program = appgen_program, .directory = directory.path()});
    // 19-byte answers: the first block is on the disk at the eighteenth.
    process.send("\rapp\n");
    for (int i = 0; i < 18; ++i) process.send(std::string(19, static_cast<char>('a' + i)) + "\n");
    ASSERT_TRUE(process.read_until("\033[1;31mC\033[0;31mO\033[1;30mDING"));  // waits for the 19th
    kill(process.pid(), SIGKILL);
    EXPECT_TRUE(ended_by(process.finish(), SIGKILL));
    EXPECT_EQ(entries_of(directory.path()), (Entries{{"app", "old"}}));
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
    session.resize(80, 24);  // enough, however many lines are typed for the name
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

    // Enter alone is taken back: the next name is typed on the prompt's
    // row, never over the reason.
    for (int i = 0; i < 6; ++i) line("");
    press("ok");
    EXPECT_EQ(session.text(20), padded("Enter Name of Application : ok"));
    EXPECT_EQ(session.text(21), padded("No such directory"));
    EXPECT_EQ(session.text(24), padded(""));
    press("\x7f\x7f");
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

// A save that fails at the close: said on the file-name prompt, alone on
// the screen as below the title, before any closing screen; the prompt
// asks for another name, and the answers go there.
class SaveFailingAtTheClose : public TerminalSaving {
protected:
    // Answers every question, with a word more on the last line, which is
    // no name, and expects the prompt again with the reason below it.
    void answer_all_and_expect_the_prompt_saying(std::string_view reason) {
        for (std::size_t i = 0; i + 1 < example_answers.size(); ++i) line(example_answers[i]);
        line(std::string(example_answers.back()) + " more");
        expect_the_prompt_saying(reason);
    }

    void expect_the_prompt_saying(std::string_view reason) {
        TerminalSession& session = *session_;
        for (int row = 1; row <= 25; ++row) {
            if (row == 20) EXPECT_EQ(session.text(row), padded("Enter Name of Application : "));
            else if (row == 21) EXPECT_EQ(session.text(row), padded(std::string(reason)));
            else EXPECT_EQ(session.text(row), padded("")) << "row " << row;
        }
        EXPECT_EQ(session.cell(1, 20).foreground, bright_red);
        EXPECT_EQ(session.cell(1, 21).foreground, bright_red);
        EXPECT_EQ(session.cell(2, 21).foreground, red);
        EXPECT_EQ(session.cursor_column(), 29);
        EXPECT_EQ(session.cursor_row(), 20);
        EXPECT_EQ(session.output().find("ZIP"), std::string::npos) << "no notice yet";
    }
};

TEST_F(SaveFailingAtTheClose, AFullDiskIsSaidAndTheAnswersGoToAnotherName) {
    const fs::path disk = directory_ / "disk";
    fs::create_directory(disk);
    const MountedTmpfs tmpfs(disk, "size=8k");
    if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
    ASSERT_TRUE(fill(disk)) << "the disk is full";

    TerminalSession& session = start(appgen_program);
    press("x");
    line("disk/app");
    answer_all_and_expect_the_prompt_saying("Disk full");
    line("app");
    EXPECT_NE(session.output().find("ZIP"), std::string::npos) << "the notice, once saved";
    press("k");
    EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]");
    expect_clean_end_after("k");
    EXPECT_EQ(directory_.read("app"), example_record);
    EXPECT_EQ(directory_.read("disk/app"), "old");
    EXPECT_EQ(session.output().find("not saved"), std::string::npos);
}

TEST_F(SaveFailingAtTheClose, AFileSizeLimitIsSaidAtEveryNameUntilTheInputEnds) {
    // A file of two names is written in place, and the limit is found
    // before it is cut.
    directory_.write("app", "old");
    fs::create_hard_link(directory_ / "app", directory_ / "twin");
    TerminalSession::Options options;
    options.program = appgen_program;
    options.file_size_limit = 327;
    TerminalSession& session = start(options);
    press("x");
    line("app");
    answer_all_and_expect_the_prompt_saying("File too large");
    EXPECT_EQ(directory_.read("twin"), "old");
    line("other");
    expect_the_prompt_saying("File too large");
    session.type("\x04");
    const int status = session.wait_for_exit();
    EXPECT_EQ(exit_status_of(status), 5) << "wait status " << status;
    const std::string message = not_saved("other", EFBIG) + "\r\n";
    const std::string& output = session.output();
    ASSERT_GE(output.size(), message.size());
    EXPECT_EQ(output.substr(output.size() - message.size()), message);
    EXPECT_EQ(output.find("ZIP"), std::string::npos);
    EXPECT_EQ(output.find("Vexil"), std::string::npos);
    expect_modes_restored();
    EXPECT_EQ(directory_.entry_count(), 2u) << "app and twin alone";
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
