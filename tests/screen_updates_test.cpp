// The screen a terminal shows at every wait is the one the console holds,
// drawn once per wait; it comes back whole after a stop, a new window size
// and Ctrl-L; a window too small shows the size it needs; and what is typed
// ahead is echoed where it is used.

#include <signal.h>

#include <thread>

#include <gtest/gtest.h>

#include "support/example_application.h"
#include "support/recorded_run.h"
#include "support/screen_comparison.h"
#include "support/terminal_test.h"

namespace {

class ScreenUpdates : public TerminalTest {
protected:
    void expect_shows(const Screen& screen, const std::string& where, int window_rows = Screen::height) {
        EXPECT_EQ(difference(*session_, screen, window_rows), "") << where;
    }
};

}  // namespace

TEST_F(ScreenUpdates, EveryWaitShowsTheScreenTheConsoleHoldsSentInOneWrite) {
    const RecordedRun run = recorded_example();
    ASSERT_EQ(run.waits.size(), 27u);
    TerminalSession& session = start(appgen_program);
    // The write calls, counted where the kernel counts them for the process
    // and nothing else writes.
    const bool count_writes = session.write_calls() >= 0 && !PROGRAMS_SANITIZED;
    long writes = session.write_calls();
    if (count_writes) {
        EXPECT_EQ(writes, 1) << "the title screen in one write";
    }
    auto expect_one_write = [&](const std::string& where, long allowed = 1) {
        const long now = session.write_calls();
        if (count_writes) {
            EXPECT_LE(now - writes, allowed) << where;
        }
        writes = now;
    };
    expect_shows(run.at_wait(0), "the title");
    press("\r");
    expect_shows(run.at_wait(1), "the name");
    expect_one_write("the name");
    line("app");
    for (std::size_t i = 0; i < example_answers.size(); ++i) {
        expect_shows(run.at_wait(2 + i), "answer " + std::to_string(i + 1));
        expect_one_write("answer " + std::to_string(i + 1));
        line(example_answers[i]);
    }
    expect_shows(run.at_wait(25), "the notice");
    expect_one_write("the notice, after the application file's own writes", 4);
    press("n");
    expect_shows(run.at_wait(26), "the credits");
    expect_one_write("the credits");
    expect_clean_end_after("c");
    EXPECT_EQ(session.output().find("\r\r\n"), std::string::npos) << "no line end translated twice";
    EXPECT_EQ(directory_.read("app"), example_record);
}

TEST_F(ScreenUpdates, AStoppedRunIsDrawnAgainOnTheContinueAndTheLineGoesOn) {
    const RecordedRun run = recorded_example();
    TerminalSession::Options options;
    options.program = appgen_program;
    options.job_control = true;
    TerminalSession& session = start(options);
    press("\r");
    session.type("ap\x1a");  // the terminal's suspend character, typed in a line
    for (int i = 0; i < 1000 && !session.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(session.stopped());
    expect_modes_restored();
    session.written_by_another("");
    EXPECT_EQ(session.text(20, 29, 30), "ap") << "what was typed shows while the run is stopped";
    session.written_by_another("\r\n[1]+  Stopped                 appgen\r\n$ fg\r\nappgen\r\n");

    kill(session.pid(), SIGCONT);
    session.wait_for_input();
    Screen expected = run.at_wait(1);
    expected.write("ap");
    expect_shows(expected, "after the continue");
    EXPECT_TRUE(in_key_mode());
    line("p");
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ") << "the line went on as typed";
    press("\x04");
    EXPECT_TRUE(directory_.exists("app"));
}

TEST_F(ScreenUpdates, ATooSmallWindowShowsTheSizeNeededAndTheScreenComesBackWhole) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    session.resize(60, 20);
    session.wait_for_input();
    EXPECT_EQ(session.text(1, 1, 17), "Window too small:");
    EXPECT_EQ(session.text(2, 1, 13), "needs 64 x 20") << "the logo's right edge and the cursor's row";

    session.resize(80, 24);  // the usual default: no screen draws on row 25
    session.wait_for_input();
    expect_shows(run.at_wait(0), "the title, back whole", 24);
    press("\r");
    line("app");
    expect_shows(run.at_wait(2), "the questions fit 80 x 24", 24);
}

TEST_F(ScreenUpdates, CtrlLDrawsTheScreenAgainAtAnyWait) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    session.written_by_another("\033[2Jnoise");
    press("\x0c");
    expect_shows(run.at_wait(0), "at a key: Ctrl-L is no key");
    press("\r");
    press("ap");
    session.written_by_another("\033[5;5Hnoise");
    press("\x0c");
    Screen expected = run.at_wait(1);
    expected.write("ap");
    expect_shows(expected, "in a line: Ctrl-L enters nothing");
    line("p");
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ");
}

TEST_F(ScreenUpdates, WhatIsTypedAheadIsEchoedWhereItIsUsed) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    // A paste, or a fast typist: the title key, the name and the handle at once.
    press("\rapp\rNightowl\r");
    expect_shows(run.at_wait(3), "the name and the handle echoed");
    EXPECT_EQ(session.text(1, 1, 17), "Handle :Nightowl ");
}
