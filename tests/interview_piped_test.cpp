// The interview with its input from a pipe or file and its output redirected:
// the application file byte for byte, and the output as an ANSI recording.

#include <algorithm>
#include <clocale>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"
#include "support/unfinished_file.h"
#include "support/wait_status.h"

namespace {

using AnswerChanges = std::initializer_list<std::pair<std::size_t, std::string>>;

std::array<std::string, 23> changed(std::array<std::string, 23> answers, AnswerChanges changes) {
    for (const auto& [index, answer] : changes) answers[index] = answer;
    return answers;
}
std::array<std::string, 23> example_with(AnswerChanges changes) { return changed(example_up_to(23), changes); }

std::string words(std::size_t first, std::size_t last, std::string_view separator = " ") {
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) text += separator;
        text += example_answers[i];
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record file
// ---------------------------------------------------------------------------

TEST(PipedInterview, BothProgramsWriteTheExampleRecordByteForByte) {
    for (const auto& program : {appgen_program, appgen_plain_program}) {
        ScratchDirectory directory;
        const PipedRun run = run_piped(program, directory.path(), example_input_lines("APP.TXT"));
        EXPECT_TRUE(exited_with_zero(run.status)) << program;
        EXPECT_EQ(run.errors, "") << program;
        EXPECT_EQ(directory.read("APP.TXT"), example_record) << program;
        EXPECT_EQ(directory.read("APP.TXT").size(), 328u);
        EXPECT_EQ(directory.entry_count(), 1u) << "no extension added, no other file";
    }
}

struct RecordCase {
    const char* name;
    std::string input;  // everything after the title key
    std::string file_name;
    std::string expected;
    char title_key = 'k';
};

class RecordFromInput : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordFromInput, HoldsWhatEachReadReturned) {
    ScratchDirectory directory;
    const PipedRun run = run_piped(appgen_program, directory.path(), GetParam().title_key + GetParam().input);
    EXPECT_TRUE(exited_with_zero(run.status));
    ASSERT_TRUE(directory.exists(GetParam().file_name));
    const std::string record = directory.read(GetParam().file_name);
    EXPECT_EQ(record, GetParam().expected);
    // Whatever came in, the record keeps its shape.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 22);
    EXPECT_GE(record.size(), 238u);
    EXPECT_LE(record.size(), 675u);
}

const std::string nineteen = "ABCDEFGHIJKLMNOPQRS";
const std::string two_megabytes(2 << 20, 'w');

// Every byte from 128 to 255, in words of 19 and a last one of 14.
std::array<std::string, 23> high_byte_answers() {
    std::array<std::string, 23> answers = example_with({{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}});
    for (int byte = 128; byte < 256; ++byte) answers[(byte - 128) / 19] += static_cast<char>(byte);
    return answers;
}
std::string high_byte_words() {
    std::string text;
    for (int byte = 128; byte < 256; ++byte) {
        if (byte > 128 && (byte - 128) % 19 == 0) text += ' ';
        text += static_cast<char>(byte);
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFromInput,
    ::testing::Values(
        RecordCase{"WordsSpreadOverLinesAndBlankLines",
                   "  app\n\n" + words(0, 3) + "\n\n\n\t" + words(3, 10, "\t") + "   \n" + words(10, 20, "\n\n") +
                       " " + words(20, 23) + "\n",
                   "app", example_record},
        RecordCase{"DosLineEnds", "app\r\n" + words(0, 23, "\r\n") + "\r\n", "app", example_record},
        RecordCase{"InputEndsEarly", "app\n" + words(0, 5) + "\n", "app", record_of(example_up_to(5))},
        RecordCase{"Byte26EndsTheInput", "app\n" + words(0, 3) + "\x1a" + words(3, 23) + "\n", "app",
                   record_of(example_up_to(3))},
        RecordCase{"LastWordWithoutLineEnd", "app\n" + words(0, 23), "app", example_record},
        RecordCase{"AnswerCutAt19AndTheRestDropped",
                   "app\n" + nineteen + "TUVWXYZ " + words(1, 23) + "\n", "app", record_of(example_with({{0, nineteen}}))},
        RecordCase{"FileNameOf13Characters", "abcdefghijklm " + words(0, 23) + "\n", "abcdefghijklm", example_record},
        RecordCase{"BytesAbove127Unchanged", "app\n\x82t\xe9 " + words(1, 23) + "\n", "app",
                   record_of(example_with({{0, "\x82t\xe9"}}))},
        RecordCase{"EveryByteAbove127", "app\n" + high_byte_words() + " " + words(7, 23) + "\n", "app",
                   record_of(high_byte_answers())},
        RecordCase{"ZeroBytesKept", "app\n" + std::string("Nigh\0towl \0Jo ", 14) + words(2, 23) + "\n", "app",
                   record_of(example_with({{0, std::string("Nigh\0towl", 9)}, {1, std::string("\0Jo", 3)}}))},
        RecordCase{"CarriageReturnsWithoutLineFeeds", "app\r" + words(0, 23, "\r") + "\rxy", "app", example_record},
        RecordCase{"OnlyWhiteSpaceAfterTheName", "app\n \t\r\n\v\f \n\n\t", "app", record_of(example_up_to(0))},
        RecordCase{"ATwoMegabyteWord", "app\n" + two_megabytes + " " + words(1, 23) + "\n", "app",
                   record_of(example_with({{0, std::string(19, 'w')}}))},
        RecordCase{"ATwoMegabyteWordEndsTheInput", "app\n" + words(0, 3) + " " + two_megabytes, "app",
                   record_of(changed(example_up_to(3), {{3, std::string(19, 'w')}}))},
        RecordCase{"Byte26AsTheTitleKey", "app\n" + words(0, 23) + "\n", "app", example_record, '\x1a'},
        RecordCase{"Byte26InTheName", "ap\x1ap\n" + words(0, 23) + "\n", "ap", record_of(example_up_to(0))},
        RecordCase{"Byte26InAWord", "app\n" + words(0, 3) + " Can\x1a" + "ada\n", "app",
                   record_of(changed(example_up_to(3), {{3, "Can"}}))},
        RecordCase{"Byte26AfterTheLastAnswer", "app\n" + words(0, 23) + "\n\x1a\x1a", "app", example_record},
        RecordCase{"EndsInTheMiddleOfAKeySequence", "app\n" + words(0, 23) + "\n\033[1;", "app", example_record},
        RecordCase{"EndsInTheMiddleOfAUtf8Character", "app\n" + words(0, 22) + " \xe2\x96", "app",
                   record_of(example_with({{22, "\xe2\x96"}}))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PipedInterview, AnExistingLongerFileHoldsOnlyTheNewRecord) {
    ScratchDirectory directory;
    directory.write("app", std::string(5000, 'x'));
    const PipedRun run = run_piped(appgen_program, directory.path(), example_input_lines("app"));
    EXPECT_TRUE(exited_with_zero(run.status));
    EXPECT_EQ(directory.read("app"), example_record);
}

TEST(PipedInterview, TheFirst512BytesOfTextReachTheNewFileWhileTheInterviewRuns) {
    ScratchDirectory directory;
    directory.write("big", "old");
    PipedProcess process({.program = appgen_program, .directory = directory.path()});
    process.send("\rbig\n");
    // 19-byte answers: labels and answers pass 512 bytes of text at the
    // eighteenth answer, and a record of 653 bytes of text results.
    std::array<std::string, 23> answers;
    for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = std::string(19, static_cast<char>('a' + i));
    for (std::size_t i = 0; i < 17; ++i) process.send(answers[i] + "\n");
    ASSERT_TRUE(process.read_until("\033[1;31mV\033[0;31mM\033[1;30mB"));  // waits for the 18th
    const std::filesystem::path unfinished = unfinished_file(process.pid(), directory.path(), "big");
    ASSERT_FALSE(unfinished.empty()) << "the new file, beside the old or unnamed";
    EXPECT_EQ(std::filesystem::status(unfinished).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "readable by its owner alone while it is written";
    EXPECT_EQ(directory.read(unfinished).size(), 0u) << "nothing before the buffer is full";

    process.send(answers[17] + "\n");
    ASSERT_TRUE(process.read_until("\033[1;31mC\033[0;31mO\033[1;30mDING"));  // waits for the 19th
    const std::string whole = record_of(answers);
    const std::string first_block = directory.read(unfinished);
    std::size_t text_bytes = 0;
    for (char c : first_block) text_bytes += c != '\r';
    EXPECT_EQ(text_bytes, 512u);
    EXPECT_EQ(first_block, whole.substr(0, first_block.size()));
    EXPECT_EQ(directory.read("big"), "old") << "the name keeps its old contents until the close";

    for (std::size_t i = 18; i < 23; ++i) process.send(answers[i] + "\n");
    EXPECT_TRUE(exited_with_zero(process.finish()));
    EXPECT_EQ(directory.read("big"), whole);
    EXPECT_EQ(whole.size(), 653u + 22u);
    EXPECT_EQ(directory.entry_count(), 1u);
}

TEST(PipedInterview, MemoryDoesNotGrowWithTheInput) {
    // The first answer sent a megabyte at a time, so that this process
    // stays small too (a child's peak counts what it held before its exec).
    auto peak_for = [](std::size_t answer_megabytes) {
        ScratchDirectory directory;
        PipedProcess process({.program = appgen_program, .directory = directory.path()});
        process.send("kapp\nNightowl");
        const std::string megabyte(1 << 20, 'n');
        for (std::size_t i = 0; i < answer_megabytes; ++i) process.send(megabyte);
        process.send(" " + words(1, 23) + "\nab");
        EXPECT_TRUE(exited_with_zero(process.finish()));
        EXPECT_EQ(directory.entry_count(), 1u);
        return process.peak_kilobytes();
    };
    const long small = peak_for(0);
    // An answer of 100 MB with no line end: its bytes past 19 are skipped
    // as they are read.
    const long large = peak_for(100);
    EXPECT_LT(large, small + 4096) << small << " KiB for a short answer, " << large << " KiB for 100 MB";
}

TEST(PipedInterview, CrLfIsOneEnterAtAKeyAndTheRunWaitsForTheNext) {
    ScratchDirectory directory;
    PipedProcess process({.program = appgen_program, .directory = directory.path()});
    process.send("\r\napp\r\n" + words(0, 23, "\r\n") + "\r\n\r\n");
    ASSERT_TRUE(process.read_until("\033[11;24H")) << "the notice took one Enter, the credits show";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(process.running()) << "the credits wait for their own key";
    process.send("x");
    EXPECT_TRUE(exited_with_zero(process.finish()));
    EXPECT_EQ(directory.read("app"), example_record);
}

TEST(PipedInterview, AnInputFileWorksLikeAPipe) {
    ScratchDirectory directory;
    directory.write("answers", example_input_lines("app") + "xy");
    PipedProcess process({.program = appgen_program, .directory = directory.path(), .input_file = directory / "answers"});
    EXPECT_TRUE(exited_with_zero(process.finish()));
    EXPECT_EQ(directory.read("app"), example_record);
}

// The title key is a character as a terminal's keyboard gives it: in a
// UTF-8 locale all the bytes of a UTF-8 character, so that none of it is
// left to start the file name; elsewhere a byte.  A byte-order mark before
// the answers is none of them.
TEST(PipedInterview, ATitleKeyPastAsciiIsOneCharacterAndAByteOrderMarkIsNoKey) {
    struct KeyCase {
        std::string start;  // before the name
        std::string locale;
    };
    for (const KeyCase& key : {KeyCase{"\xef\xbb\xbf\r", ""}, KeyCase{"\xef\xbb\xbf\xc3\xa9", ""},
                               KeyCase{"\xc3\xa9", ""}, KeyCase{"\xe2\x96\x91", ""}, KeyCase{"\xf0\x9f\x98\x80", ""},
                               KeyCase{"\xe2\x82\xac", ""},  // a character the PC lacks
                               KeyCase{"\xe9", "en_US.ISO-8859-1"}}) {
        if (!key.locale.empty() && !std::setlocale(LC_CTYPE, key.locale.c_str())) continue;  // made by tests/run-all
        std::setlocale(LC_CTYPE, "C");
        ScratchDirectory directory;
        PipedProcess::Options options{.program = appgen_program, .directory = directory.path()};
        if (!key.locale.empty()) options.environment = {{"LC_ALL", key.locale}};
        std::string input = example_input_lines("app");
        input.replace(0, 1, key.start);
        const PipedRun run = run_piped(options, input + "ab");
        const std::string shown = testing::PrintToString(key.start);
        EXPECT_TRUE(exited_with_zero(run.status)) << shown;
        EXPECT_EQ(directory.read("app"), example_record) << shown;
        EXPECT_EQ(directory.entry_count(), 1u) << shown;
    }
}

TEST(PipedInterview, EscapeOrNoInputAtTheTitleEndsTheRunWithoutAFile) {
    for (const std::string& input : {"\033app\n" + words(0, 23) + "\n", std::string()}) {
        ScratchDirectory directory;
        directory.write("app", "kept");
        const PipedRun run = run_piped(appgen_program, directory.path(), input);
        EXPECT_TRUE(exited_with_zero(run.status));
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(directory.read("app"), "kept");
        EXPECT_EQ(directory.entry_count(), 1u);
        EXPECT_EQ(run.output.find("Enter"), std::string::npos) << "nothing after the title screen";
        EXPECT_NE(run.output.find("\033[0;1;30m01\341\r\n"), std::string::npos);
    }
}

// --help and --version answer on standard output and ask nothing; any
// other command line but the door's is ignored.
TEST(PipedInterview, HelpAndVersionAskNothingAndAnyOtherCommandLineIsIgnored) {
    struct CommandCase {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::string output_pattern;  // the whole output; empty: the interview ran
    };
    const auto commands = std::to_array<CommandCase>({
        {appgen_program, {"--version"}, "appgen [0-9]+\\.[0-9]+\\.[0-9]+\n"},
        {appgen_plain_program, {"--version", "--help"}, "appgen-plain [0-9]+\\.[0-9]+\\.[0-9]+\n"},
        {appgen_program, {"--help"}, "Usage: appgen\n       appgen --drop-file FILE \\[--idle-minutes N\\]\n[\\s\\S]*--version[\\s\\S]*"},
        {appgen_plain_program, {"--help"}, "Usage: appgen-plain\n[\\s\\S]*"},
        {appgen_program, {"--versions"}, ""},
        {appgen_program, {"app.txt", "--help"}, ""},
    });
    for (const CommandCase& command : commands) {
        const std::string described = command.program.filename().string() + " " + command.arguments[0];
        ScratchDirectory directory;
        const PipedRun run =
            run_piped({.program = command.program, .arguments = command.arguments, .directory = directory.path()},
                      example_input_lines("app") + "ab");
        EXPECT_TRUE(exited_with_zero(run.status)) << described;
        EXPECT_EQ(run.errors, "") << described;
        if (command.output_pattern.empty()) {
            EXPECT_EQ(directory.read("app"), example_record) << described;
        } else {
            EXPECT_TRUE(std::regex_match(run.output, std::regex(command.output_pattern))) << described << ": " << run.output;
            EXPECT_EQ(directory.entry_count(), 0u) << described;
        }
    }
}

// ---------------------------------------------------------------------------
// The output as a recording
// ---------------------------------------------------------------------------

TEST(PipedInterview, ThePromptIsSentBeforeTheNameIsRead) {
    ScratchDirectory directory;
    PipedProcess process({.program = appgen_program, .directory = directory.path()});
    process.send("\r");
    EXPECT_TRUE(process.read_until("\033[1;30mplication : "));
    const std::string& output = process.output();
    EXPECT_EQ(output.find('\n'), output.find("\r\n") + 1) << "line feeds go out as CR LF";
    for (std::size_t at = output.find('\n'); at != std::string::npos; at = output.find('\n', at + 1))
        EXPECT_EQ(output[at - 1], '\r');
}

TEST(PipedInterview, TheRecordingHoldsEveryTextAndTheConsoleSequences) {
    ScratchDirectory directory;
    const PipedRun run = run_piped(appgen_plain_program, directory.path(), example_input_lines("app"));
    const std::string& output = run.output;
    // The title line with its ß as the CP437 byte, the free-text screen's
    // last text, and the cursor moves of the answers, in order.
    const auto title = output.find("\033[0;1;30m01\341\r\n");
    const auto name_prompt = output.find("\033[1;30mplication : ");
    const auto cleared = output.find("\033[0m\033[2J\033[H", name_prompt);
    const auto handle = output.find("\033[1;31mH\033[0;31ma\033[1;30mndle : \033[1;9H", cleared);
    const auto box_14 = output.find("\033[1;30miting)\033[14;44H", handle);
    const auto free_text = output.find("wAreZ?'\r\n\033[0;0m\033[2;2H", box_14);
    const auto credits = output.find("\033[40m\033[2J\033[11;24H\033[0;1;30mProgrammed", free_text);
    EXPECT_NE(title, std::string::npos);
    EXPECT_LT(title, name_prompt);
    EXPECT_NE(cleared, std::string::npos);
    EXPECT_NE(handle, std::string::npos);
    EXPECT_NE(box_14, std::string::npos);
    EXPECT_NE(free_text, std::string::npos);
    EXPECT_NE(credits, std::string::npos);
    EXPECT_EQ(output.find("\xe2\x96"), std::string::npos) << "no UTF-8 in a recording";
}
