// Redirected runs against faults of their surroundings: an output that takes
// nothing, interrupted and partial reads and writes, non-blocking pipes, and
// records on both sides of the 512-byte block.

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"
#include "support/strace.h"
#include "support/wait_status.h"

namespace {

PipedProcess::Options options_in(const ScratchDirectory& directory) {
    return {.program = appgen_program, .directory = directory.path()};
}

// The answers of a record with this many bytes of text: the labels' 216,
// and the rest spread evenly over the 23 answers.
std::array<std::string, 23> answers_for_text_of(std::size_t text_bytes) {
    std::array<std::string, 23> answers;
    const std::size_t answer_bytes = text_bytes - 216;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const std::size_t length = answer_bytes / 23 + (i < answer_bytes % 23);
        answers[i] = std::string(length, static_cast<char>('a' + i));
    }
    return answers;
}

std::string input_of(std::string_view file_name, const std::array<std::string, 23>& answers) {
    std::string input = "k" + std::string(file_name) + "\n";
    for (const std::string& answer : answers) input += answer + "\n";
    return input;
}

// How many write calls of the run reached a file in the directory (the new
// file, named or not), from strace's log, which names each descriptor's
// file.
std::size_t writes_in(const std::filesystem::path& log, const std::filesystem::path& directory) {
    std::ifstream in(log);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.starts_with("write(") && line.find("<" + directory.string() + "/") != std::string::npos;
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// An output that takes nothing
// ---------------------------------------------------------------------------

// The application is saved all the same, and the run says what became of
// the recording, with a status of its own.
TEST(PipedFaults, AnOutputThatTakesNothingOrPartLeavesTheRecordWholeAndIsTold) {
    struct OutputCase {
        const char* name;
        bool reader_gone, closed;
        std::optional<std::filesystem::path> file;
        std::optional<rlim_t> file_size_limit;
        std::string_view reason;
    };
    ScratchDirectory outputs;
    outputs.write("screen.ans", "");
    for (const OutputCase& output : {
             OutputCase{"a reader that went away", true, false, std::nullopt, std::nullopt, "Broken pipe"},
             OutputCase{"descriptor 1 closed", false, true, std::nullopt, std::nullopt, "Bad file descriptor"},
             OutputCase{"a full device", false, false, "/dev/full", std::nullopt, "No space left on device"},
             // Room for the record, not for the recording.
             OutputCase{"a file size limit", false, false, outputs / "screen.ans", 1024, "File too large"}}) {
        if (output.file && !std::filesystem::exists(*output.file)) continue;  // /dev/full is Linux's
        ScratchDirectory directory;
        PipedProcess::Options options = options_in(directory);
        options.output_reader_gone = output.reader_gone;
        options.output_closed = output.closed;
        options.output_file = output.file;
        options.file_size_limit = output.file_size_limit;
        const PipedRun run = run_piped(options, example_input_lines("app") + "ab");
        EXPECT_TRUE(exited_with(run.status, 8)) << output.name << ": status " << run.status;
        EXPECT_EQ(run.errors, "appgen: standard output: " + std::string(output.reason) + "\n") << output.name;
        EXPECT_EQ(directory.read("app"), example_record) << output.name;
        EXPECT_EQ(directory.entry_count(), 1u) << output.name;
    }
    EXPECT_EQ(outputs.read("screen.ans").size(), 1024u) << "the recording cut at the limit";
}

// An input that cannot be read at all is no end of the answers: nothing is
// saved, and the run says why.  Without a terminal to take the keys from,
// an input open for writing alone is one.
TEST(PipedFaults, AnInputThatCannotBeReadEndsTheRunWithStatus7AndItsReason) {
    struct InputCase {
        const char* name;
        bool closed;
        std::optional<std::filesystem::path> file;
        bool write_only;
        std::string_view reason;
    };
    ScratchDirectory directory;
    for (const InputCase& input : {InputCase{"descriptor 0 closed", true, std::nullopt, false, "Bad file descriptor"},
                                   InputCase{"a directory", false, directory.path(), false, "Is a directory"},
                                   InputCase{"the null device for writing", false, "/dev/null", true,
                                             "Bad file descriptor"}}) {
        PipedProcess::Options options = options_in(directory);
        options.input_closed = input.closed;
        options.input_file = input.file;
        options.input_write_only = input.write_only;
        const PipedRun run = run_piped(options, "");
        EXPECT_TRUE(exited_with(run.status, 7)) << input.name << ": status " << run.status;
        EXPECT_EQ(run.errors, "appgen: standard input: " + std::string(input.reason) + "\n") << input.name;
        EXPECT_EQ(directory.entry_count(), 0u) << input.name;
    }
}

// ---------------------------------------------------------------------------
// Interrupted, partial and non-blocking reads and writes
// ---------------------------------------------------------------------------

TEST(PipedFaults, RefusedAndInterruptedCallsChangeNoByte) {
    ScratchDirectory reference_directory;
    const std::string input = example_input_lines("app") + "ab";
    const PipedRun reference = run_piped(options_in(reference_directory), input);
    ASSERT_TRUE(exited_with_zero(reference.status));
    ASSERT_GT(reference.output.size(), 4096u) << "more than the small pipe below takes";

    {
        // Non-blocking pipes: no input yet, and an output of one page that
        // nobody reads for a while.  The calls say "try again".
        ScratchDirectory directory;
        PipedProcess::Options options = options_in(directory);
        options.nonblocking = true;
        options.output_pipe_size = 4096;
        PipedProcess process(options);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        process.send(input);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(exited_with_zero(process.finish()));
        EXPECT_EQ(process.output(), reference.output) << "non-blocking pipes";
        EXPECT_EQ(directory.read("app"), example_record) << "non-blocking pipes";
    }

    if (!strace_available()) GTEST_SKIP() << "strace is needed to interrupt the calls";
    // Every other read of the input, and every other write, fails with
    // EINTR, as if a signal came; each is tried again and the next one
    // fails.  The reads are those of the input file alone, so that the
    // loader's and a sanitizer's go untouched; the program's only writes
    // are the screen's and the record's.  Input and output are files here,
    // so that the failures hit only the program's own calls.
    struct Interrupted {
        const char* calls;
        bool input_alone;
    };
    for (const Interrupted& interrupted : {Interrupted{"read", true}, Interrupted{"write", false}}) {
        ScratchDirectory directory;
        directory.write("answers", input);
        directory.write("screen", "");
        PipedProcess::Options options = options_in(directory);
        options.input_file = directory / "answers";
        options.output_file = directory / "screen";
        options.wrapper = strace_with({"-o", "/dev/null", "-e", std::string("trace=") + interrupted.calls, "-e",
                                       std::string("inject=") + interrupted.calls + ":error=EINTR:when=1+2"});
        if (interrupted.input_alone) options.wrapper.insert(options.wrapper.end(), {"-P", directory / "answers"});
        PipedProcess process(options);
        const int status = process.finish();
        EXPECT_TRUE(exited_with_zero(status)) << interrupted.calls << ": status " << status;
        EXPECT_EQ(directory.read("screen"), reference.output) << "interrupted " << interrupted.calls;
        EXPECT_EQ(directory.read("app"), example_record) << "interrupted " << interrupted.calls;
        EXPECT_EQ(process.errors(), "") << "interrupted " << interrupted.calls;
    }
}

// ---------------------------------------------------------------------------
// Records around the 512-byte block
// ---------------------------------------------------------------------------

TEST(PipedFaults, RecordsAroundTheBlockAreWhatAnUnbufferedWriterGives) {
    const bool count_writes = strace_available();
    struct BlockCase {
        std::size_t text_bytes, writes;
    };
    for (const BlockCase& size : {BlockCase{511, 1}, BlockCase{512, 1}, BlockCase{513, 2}, BlockCase{653, 2}}) {
        ScratchDirectory directory;
        const auto answers = answers_for_text_of(size.text_bytes);
        PipedProcess::Options options = options_in(directory);
        const std::filesystem::path log = directory / "strace.log";
        if (count_writes) options.wrapper = strace_with({"-y", "-e", "trace=write", "-o", log.string()});
        const PipedRun run = run_piped(options, input_of("rec", answers) + "ab");
        EXPECT_TRUE(exited_with_zero(run.status)) << size.text_bytes;
        const std::string expected = record_of(answers);
        EXPECT_EQ(expected.size(), size.text_bytes + 22);
        EXPECT_EQ(directory.read("rec"), expected) << size.text_bytes << " bytes of text";
        if (count_writes) {
            EXPECT_EQ(writes_in(log, directory.path()), size.writes) << size.text_bytes << " bytes of text";
        }
    }
}
