// The terminal after the ways out that are no normal end: signals, a stop
// and a continue, a terminal that goes away, a descriptor left non-blocking,
// a terminal that reads slowly or not at all, and a screen that takes no
// output.

#include <signal.h>

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <thread>

#include "support/example_application.h"
#include "support/recorded_run.h"
#include "support/screen_comparison.h"
#include "support/terminal_test.h"
#include "support/wait_status.h"

namespace {

TerminalSession::Options options_for(const std::filesystem::path& program) {
    TerminalSession::Options options;
    options.program = program;
    return options;
}

class TerminalFaults : public TerminalTest {
protected:
    // Answers every item of the example and leaves the program at its
    // closing key.
    void answer_the_example(std::string_view file_name) {
        press("x");
        line(file_name);
        for (std::string_view answer : example_answers) line(answer);
    }

    void wait_until_stopped() {
        for (int i = 0; i < 1000 && !session_->stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(session_->stopped());
    }

    // Waits, reading nothing of the terminal, until the program waits for
    // keys with all that was typed taken: false when it does not within 5 s.
    bool wait_for_input_unread() {
        for (int i = 0; i < 1000; ++i) {
            if (session_->waits_for_input()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The terminal's reader stops, and Ctrl-L asks for the whole screen
    // again and again, a wait at a time, until the terminal takes no more of
    // what the program writes.  The program waits for keys all the while.
    void fill_the_terminal() {
        long written = -1;
        for (int same = 0, presses = 0; same < 10; ++presses) {
            ASSERT_LT(presses, 500) << "the terminal never filled";
            session_->type("\x0c");
            ASSERT_TRUE(wait_for_input_unread()) << "the program waits for the terminal, not for keys";
            const long now = session_->bytes_written();
            same = now == written ? same + 1 : 0;
            written = now;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Signals and stops while a key is awaited
// ---------------------------------------------------------------------------

TEST_F(TerminalFaults, ASignalThatEndsTheRunHandsBackTheModesAndColoursAndEndsItByThatSignal) {
    for (bool in_a_line : {false, true}) {
        for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
            TerminalSession& session = start(options_for(appgen_program));
            ASSERT_TRUE(in_key_mode());
            if (in_a_line) press("\r");
            kill(session.pid(), signal_number);
            const int status = session.wait_for_exit();
            const std::string where = std::string(in_a_line ? "in a line" : "at a key") + ", signal " + strsignal(signal_number);
            EXPECT_TRUE(ended_by(status, signal_number)) << where << ", status " << status;
            expect_modes_restored();
            EXPECT_TRUE(session.colours_are_default()) << where << ": the shell's text in its own colours";
        }
    }
}

// The faults, sent as a user or the kernel sends them, and the rarer signals,
// with the file being written: each ends the run as the ones above do, and
// the unfinished file goes too.
TEST_F(TerminalFaults, EveryOtherSignalThatEndsTheRunUndoesAllAndEndsItByThatSignal) {
    std::vector<int> signal_numbers = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP, SIGIO};
#if defined(SIGRTMIN)  // the real-time signals, which macOS has not
    signal_numbers.insert(signal_numbers.end(), {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX});
#endif
#if defined(__linux__)
    signal_numbers.insert(signal_numbers.end(), {SIGPWR, SIGSTKFLT});
#endif
    for (int signal_number : signal_numbers) {
        TerminalSession& session = start(options_for(appgen_program));
        press("x");
        line("app");
        line(example_answers[0]);
        press("Jo");
        kill(session.pid(), signal_number);
        const int status = session.wait_for_exit();
        const std::string which = std::string("signal ") + strsignal(signal_number);
        EXPECT_TRUE(ended_by(status, signal_number)) << which << ", status " << status;
        expect_modes_restored();
        EXPECT_TRUE(session.colours_are_default()) << which;
        EXPECT_EQ(directory_.entry_count(), 0u) << which << ": no file left";
    }
}

TEST_F(TerminalFaults, ATerminalStartedRawIsGivenTheModesTheConsoleNeedsAndGotBackRaw) {
    TerminalSession::Options options = options_for(appgen_program);
    options.raw_terminal = true;
    TerminalSession& session = start(options);
    press("x");
    line("app");
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ") << "Enter ends the line";
    line("Nightowl");
    EXPECT_EQ(session.text(2, 1, 12), "Full Name : ") << "each line end echoed as one";
    session.type("Jo\x03");  // the interrupt key, typed in a line
    EXPECT_TRUE(ended_by(session.wait_for_exit(), SIGINT));
    expect_modes_restored();
}

TEST_F(TerminalFaults, AStoppedRunGivesTheTerminalBackAndTakesItAgainOnTheContinue) {
    TerminalSession::Options options = options_for(appgen_program);
    options.job_control = true;
    TerminalSession& session = start(options);

    kill(session.pid(), SIGTSTP);
    wait_until_stopped();
    expect_modes_restored();
    kill(session.pid(), SIGCONT);
    session.wait_for_input();
    EXPECT_TRUE(in_key_mode()) << "the key is awaited in key mode again";

    // A stop that cannot be caught, and a shell that meanwhile set its own
    // modes: the continue brings key mode back all the same.
    kill(session.pid(), SIGSTOP);
    wait_until_stopped();
    session.set_modes(session.initial_modes());
    kill(session.pid(), SIGCONT);
    session.wait_for_input();
    EXPECT_TRUE(in_key_mode());

    press("x");
    EXPECT_EQ(session.text(20, 1, 28), "Enter Name of Application : ") << "the key after the continue works";
    EXPECT_TRUE(in_key_mode());
}

// A shell with job control, as a user has one: Ctrl-Z in a line, then `bg`,
// which continues the run in the background, then `fg`, which continues it
// again under dash and only gives it the terminal under bash.
TEST_F(TerminalFaults, ARunContinuedInTheBackgroundLeavesTheTerminalAloneUntilFg) {
    struct Shell {
        const char* program;
        std::vector<std::string> arguments;
    };
    const auto shells = std::to_array<Shell>({
        {"dash", {"-i"}},
        {"bash", {"--norc", "--noprofile", "--noediting", "-i"}},  // no line editor: no sequences of its own
    });
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.program);
        TerminalSession::Options options = options_for(shell.program);
        options.arguments = shell.arguments;
        // The program's path as the shell's variable, since a path typed in
        // may hold blanks.
        options.environment = {{"PS1", "$ "}, {"ENV", ""}, {"PROGRAM", appgen_program.string()}};
        TerminalSession& session = start(options);
        auto shell_prompts = [&session] {
            return session.wait_until([&session] {
                const std::string& output = session.output();
                return output.size() >= 2 && output.compare(output.size() - 2, 2, "$ ") == 0;
            });
        };
        ASSERT_TRUE(shell_prompts());
        session.type("\"$PROGRAM\"\r");
        ASSERT_TRUE(session.wait_until([&session] { return session.text(18).find("APPLiCATiON") != std::string::npos; }));
        ASSERT_TRUE(session.follow_the_shells_job());
        session.wait_for_input();
        press("x");
        session.type("ap\x1a");
        ASSERT_TRUE(shell_prompts()) << "the shell takes the terminal after the stop";
        expect_modes_restored();

        const std::size_t before_bg = session.output().size();
        session.type("bg\r");
        ASSERT_TRUE(shell_prompts());
        // The continue reaches the run, which then waits.
        for (int i = 0; i < 200 && session.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session.read_output();
        expect_modes_restored();
        EXPECT_EQ(session.output().find('\033', before_bg), std::string::npos)
            << "nothing drawn in the background: " << testing::PrintToString(session.output().substr(before_bg));
        EXPECT_FALSE(session.stopped()) << "the run waits for fg, not for a key it may not read";

        session.type("fg\r");
        session.wait_for_input();
        EXPECT_TRUE(session.wait_until([this] { return in_key_mode(); })) << "the terminal taken back";
        EXPECT_TRUE(session.wait_until([&session] { return session.text(20, 1, 30) == "Enter Name of Application : ap"; }))
            << "drawn again, the line as it was";
        line("p");
        EXPECT_EQ(session.text(1, 1, 9), "Handle : ");
        press("\x04");
        press("n");
        session.type("c");
        EXPECT_TRUE(shell_prompts());
        EXPECT_EQ(directory_.read("app"), record_of(example_up_to(0)));
    }
}

TEST_F(TerminalFaults, AStopThatTheKernelDropsLeavesTheKeyWaitAsItWas) {
    // Started without a shell, the program's process group is orphaned, and
    // the kernel does not stop it: nobody would continue it.
    TerminalSession& session = start(options_for(appgen_program));
    kill(session.pid(), SIGTSTP);
    session.wait_for_input();
    EXPECT_FALSE(session.stopped());
    EXPECT_TRUE(in_key_mode());
    press("x");
    EXPECT_EQ(session.text(20, 1, 28), "Enter Name of Application : ");
}

// ---------------------------------------------------------------------------
// The terminal going away
// ---------------------------------------------------------------------------

struct HangUpCase {
    const char* name;
    bool job_control;  // false: the program leads the session and gets the hang-up signal
    bool ignore_hangup;
    std::size_t answers_before;  // how many answers were given; none: it waits at the title
};

class TerminalGoesAway : public TerminalFaults, public ::testing::WithParamInterface<HangUpCase> {};

// Whether the hang-up signal comes or not (ignored, or sent to the session
// leader alone), the run ends as that signal ends it: nothing is saved, and
// an old application stays as it was.
TEST_P(TerminalGoesAway, EndsTheRunAsAHangUpAndKeepsTheOldFile) {
    const HangUpCase& param = GetParam();
    const std::string old_application = record_of(example_up_to(23));
    directory_.write("app", old_application);
    TerminalSession::Options options = options_for(appgen_program);
    options.job_control = param.job_control;
    options.ignore_hangup = param.ignore_hangup;
    TerminalSession& session = start(options);
    if (param.answers_before > 0) {
        press("x");
        line("app");
        for (std::size_t i = 0; i < param.answers_before; ++i) line(example_answers[i]);
        press("Jo");  // half of the next
    }

    session.hang_up();
    const int status = session.wait_for_exit();
    EXPECT_TRUE(ended_by(status, SIGHUP)) << "status " << status;
    EXPECT_EQ(directory_.read("app"), old_application);
    EXPECT_EQ(directory_.entry_count(), 1u) << "the unfinished file is removed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalGoesAway,
    ::testing::Values(HangUpCase{"KeyWaitSignalled", false, false, 0}, HangUpCase{"LineWaitSignalled", false, false, 3},
                      HangUpCase{"KeyWaitUnderNohup", false, true, 0}, HangUpCase{"LineWaitUnderNohup", false, true, 3},
                      HangUpCase{"KeyWaitInAJob", true, false, 0}, HangUpCase{"LineWaitInAJob", true, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Descriptors as a parent left them
// ---------------------------------------------------------------------------

TEST_F(TerminalFaults, ANonBlockingTerminalIsWaitedForAndWrittenWhole) {
    TerminalSession::Options options = options_for(appgen_program);
    options.nonblocking = true;
    TerminalSession& session = start(options);  // waiting proves there is no busy loop
    EXPECT_NE(session.text(18).find("APPLiCATiON"), std::string::npos);
    answer_the_example("app");
    press("n");
    EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]");
    expect_clean_end_after("\033");
    EXPECT_EQ(directory_.read("app"), example_record);
}

TEST_F(TerminalFaults, ASignalEndsTheRunAtOnceWhileTheTerminalTakesNoOutput) {
    TerminalSession& session = start(options_for(appgen_program));
    press("x");
    line("app");
    // The whole screen asked for with a long line on it, until the
    // terminal takes no more.
    press(std::string(1500, 'x'));
    fill_the_terminal();

    kill(session.pid(), SIGTERM);
    const int status = session.wait_for_exit_unread(std::chrono::seconds(2));
    EXPECT_TRUE(ended_by(status, SIGTERM)) << "status " << status << ": the handler waited for the terminal";
    EXPECT_EQ(directory_.entry_count(), 0u) << "the unfinished file is removed";
    session.wait_for_exit();
    expect_modes_restored();
}

// A terminal that reads a hundred bytes a second: what it has not taken of
// the screen waits while the keys are read and edited, the newest screen
// goes once it took the old one, and an Escape at the title ends the run at
// once, the last screen drawn whole after what the terminal had not read.
TEST_F(TerminalFaults, ATerminalThatReadsSlowlyNeverStopsTheKeys) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(options_for(appgen_program));
    fill_the_terminal();
    session.type("\r");
    ASSERT_TRUE(wait_for_input_unread()) << "the title's key is read";
    session.type("app\rNight");
    ASSERT_TRUE(wait_for_input_unread()) << "a line is typed and edited";
    session.type("owl\r");
    ASSERT_TRUE(wait_for_input_unread());
    session.wait_for_input();  // the terminal reads at full speed again
    EXPECT_EQ(difference(session, run.at_wait(3)), "") << "the screen as it now stands";

    TerminalSession& title = start(options_for(appgen_program));
    fill_the_terminal();
    const auto start = std::chrono::steady_clock::now();
    title.type("\033");
    int status = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5) && !title.has_exited()) {
        title.read_output_at_most(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Escape's own wait is 20 ms; a run that waited for the terminal would
    // take ten minutes at this speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    status = title.wait_for_exit();
    EXPECT_TRUE(exited_with_zero(status)) << "status " << status;
    EXPECT_NE(title.text(18).find("APPLiCATiON GENERAToR"), std::string::npos) << "the title, drawn whole at the end";
    expect_modes_restored();
}

// The output redirected, the screen on a terminal that takes nothing: the
// recording gets every byte all the same.
TEST_F(TerminalFaults, ATerminalThatTakesNothingLeavesTheRecordingWhole) {
    const RecordedRun run = recorded_example();
    directory_.write("screen.ans", "");
    TerminalSession::Options options = options_for(appgen_program);
    options.output = directory_ / "screen.ans";
    start(options);
    fill_the_terminal();
    session_->type("x");
    ASSERT_TRUE(wait_for_input_unread());
    session_->type("app\r");
    for (std::string_view answer : example_answers) {
        ASSERT_TRUE(wait_for_input_unread());
        session_->type(std::string(answer) + "\r");
    }
    ASSERT_TRUE(wait_for_input_unread());
    session_->type("n");
    ASSERT_TRUE(wait_for_input_unread());
    session_->type("c");
    EXPECT_TRUE(exited_with_zero(session_->wait_for_exit()));
    EXPECT_EQ(directory_.read("screen.ans"), run.recording);
    EXPECT_EQ(directory_.read("app"), example_record);
}

// A script's `appgen <&-` is a fault of the script's, which the terminal
// does not hide: nothing is read, nothing saved, and the run says why.
TEST_F(TerminalFaults, AClosedInputAtATerminalIsAnInputErrorAndTheTerminalIsLeftAsItWas) {
    TerminalSession::Options options = options_for(appgen_program);
    options.input_closed = true;
    options.directory = directory_.path();
    TerminalSession& session = session_.emplace(options);
    EXPECT_TRUE(exited_with(session.wait_for_exit(), 7));
    expect_modes_restored();
    EXPECT_TRUE(shows_a_row_starting("appgen: standard input: Bad file descriptor"));
    EXPECT_EQ(directory_.entry_count(), 0u);
}

TEST_F(TerminalFaults, ARecordingThatTakesNoOutputLeavesTheRunAndTheModesUnchangedAndIsTold) {
    TerminalSession::Options options = options_for(appgen_program);
    options.output = "/dev/full";
    start(options);
    answer_the_example("app");
    press("n");
    expect_end_after("c", 8, "appgen: standard output: No space left on device");
    EXPECT_EQ(directory_.read("app"), example_record);
}
