// The screen a terminal shows at every wait is the one the console holds,
// drawn once per wait, in the colours that the kind of terminal takes; it
// comes back whole after a stop, a new window size and Ctrl-L, whatever
// another writer left; a window too small shows the size it needs; and what
// is typed ahead is echoed where it is used.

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
    void expect_shows(const Screen& screen, const std::string& where, int window_rows = Screen::height,
                      CellColours colours = CellColours::terminal_palette) {
        EXPECT_EQ(difference(*session_, screen, window_rows, DefaultColours::none, colours), "") << where;
    }
};

// The answers after the name, each on its line, typed ahead at once.
std::string answer_lines() {
    std::string lines;
    for (std::string_view answer : example_answers) lines += std::string(answer) + "\r";
    return lines;
}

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

// Typed with the output redirected (appgen > screen.ans): the terminal
// shows every screen as when nothing is redirected, and the output is the
// recording that a redirected run writes, byte for byte.  With the output
// closed (appgen >&-) the terminal opened again for the screen is no
// standard output, and the recording is drawn over nothing.
// Under nohup at a terminal the input is /dev/null opened for writing alone
// and the output nohup.out: the keys come from the controlling terminal,
// as less takes them, and nohup.out gets the recording.
TEST_F(ScreenUpdates, WithTheOutputRedirectedOrClosedTheTerminalShowsTheScreensAndTheOutputGetsTheRecording) {
    const RecordedRun run = recorded_example();
    enum class Output { redirected, closed, under_nohup };
    for (const Output kind : {Output::redirected, Output::closed, Output::under_nohup}) {
        const std::string output = kind == Output::redirected ? "redirected: "
                                   : kind == Output::closed   ? "closed: "
                                                              : "under nohup: ";
        directory_.write("screen.ans", "");
        TerminalSession::Options options;
        options.program = appgen_program;
        if (kind == Output::closed) options.output_closed = true;
        if (kind == Output::redirected) options.output = directory_ / "screen.ans";
        if (kind == Output::under_nohup) {
            options.program = "nohup";
            options.arguments = {appgen_program.string()};
        }
        start(options);
        expect_shows(run.at_wait(0), output + "the title");
        press("\r");
        expect_shows(run.at_wait(1), output + "the name");
        line("app");
        for (std::size_t i = 0; i < example_answers.size(); ++i) {
            expect_shows(run.at_wait(2 + i), output + "answer " + std::to_string(i + 1));
            line(example_answers[i]);
        }
        expect_shows(run.at_wait(25), output + "the notice");
        press("n");
        expect_shows(run.at_wait(26), output + "the credits");
        if (kind == Output::closed) expect_end_after("c", 8, "appgen: standard output: Bad file descriptor");
        else expect_clean_end_after("c");
        EXPECT_EQ(directory_.read(kind == Output::under_nohup ? "nohup.out" : "screen.ans"),
                  kind == Output::closed ? "" : run.recording)
            << output;
        EXPECT_EQ(directory_.read("app"), example_record) << output;
    }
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

TEST_F(ScreenUpdates, CtrlLDrawsTheScreenAgainAtAnyWaitWhateverAnotherWriterLeft) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    // A message in reverse video, DEC graphics in G0, a scrolling region,
    // the whole screen reversed, mouse reports on.
    session.written_by_another("\033[2J\033[7m\033(0\033[5;12r\033[?5h\033[?1000hnoise");
    press("\x0c");
    expect_shows(run.at_wait(0), "at a key: Ctrl-L is no key");
    EXPECT_FALSE(session.screen_reversed());
    EXPECT_EQ(session.click(5, 5), "") << "no mouse reports";
    press("\r");
    press("ap");
    // DEC graphics in G1 shifted in, insert mode, bold underlined blinking.
    session.written_by_another("\033)0\016\033[4h\033[1;4;5m\033[5;5Hnoise");
    press("\x0c");
    Screen expected = run.at_wait(1);
    expected.write("ap");
    expect_shows(expected, "in a line: Ctrl-L enters nothing");
    line("p");
    expect_shows(run.at_wait(2), "the next screen");
}

// Ctrl-L held down: the requests read together draw the screen once, as a
// burst of new window sizes does.
TEST_F(ScreenUpdates, CtrlLReadManyTimesAtOnceDrawsTheScreenOnce) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    press("\r");
    press("ap");
    std::size_t sent = session.output().size();
    press("\x0c");
    const std::size_t one = session.output().size() - sent;
    ASSERT_GT(one, 1000u) << "Ctrl-L draws the screen whole";
    sent = session.output().size();
    press(std::string(60, '\x0c'));
    // The pseudo-terminal may hand the keys over in two reads; sixty
    // drawings would be sixty times as long.
    EXPECT_LT(session.output().size() - sent, 3 * one);
    Screen expected = run.at_wait(1);
    expected.write("ap");
    expect_shows(expected, "after the burst");
}

// A terminal that takes 24-bit colour gets the PC's own palette unless its
// user keeps the terminal's; GNU screen, which erases in its own default
// colours, gets every black cell written.
TEST_F(ScreenUpdates, EachKindOfTerminalShowsTheScreensInTheColoursItTakes) {
    struct Kind {
        const char* what;
        std::vector<std::pair<std::string, std::string>> environment;
        bool erases_in_colour;
        CellColours colours;
    };
    const auto kinds = std::to_array<Kind>({
        {"a terminal of 24-bit colour", {{"COLORTERM", "truecolor"}}, true, CellColours::pc_palette},
        {"its palette kept", {{"COLORTERM", "24bit"}, {"APPGEN_COLOURS", "terminal"}}, true,
         CellColours::terminal_palette},
        {"GNU screen", {{"TERM", "screen"}}, false, CellColours::terminal_palette},
        {"GNU screen in a terminal of 24-bit colour", {{"TERM", "screen.xterm-256color"}, {"COLORTERM", "truecolor"}},
         false, CellColours::terminal_palette},
        {"GNU screen, the PC's colours asked", {{"TERM", "screen"}, {"APPGEN_COLOURS", "pc"}}, false,
         CellColours::terminal_palette},
        {"tmux under screen's TERM, the PC's colours asked",
         {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-1000/default,1,0"}, {"APPGEN_COLOURS", "pc"}}, false,
         CellColours::pc_palette},
    });
    const RecordedRun run = recorded_example();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        TerminalSession::Options options;
        options.program = appgen_program;
        options.environment = kind.environment;
        options.erases_in_colour = kind.erases_in_colour;
        TerminalSession& session = start(options);
        expect_shows(run.at_wait(0), "the title", Screen::height, kind.colours);
        press("\r");
        line("app");
        expect_shows(run.at_wait(2), "the first question", Screen::height, kind.colours);
        press(answer_lines());
        expect_shows(run.at_wait(25), "the notice", Screen::height, kind.colours);
        press("n");
        expect_shows(run.at_wait(26), "the credits", Screen::height, kind.colours);
        expect_clean_end_after("c");
        EXPECT_TRUE(session.colours_are_default());
    }
}

// The title in the PC's palette, whatever the terminal's own: brown is
// brown, dark grey shows on black.
TEST_F(ScreenUpdates, ATerminalOf24BitColourShowsTheTitleInThePcsOwnColours) {
    TerminalSession::Options options;
    options.program = appgen_program;
    options.environment = {{"COLORTERM", "truecolor"}};
    TerminalSession& session = start(options);
    struct Characteristic {
        const char* what;
        int column, row;
        int foreground, background;
    };
    const auto cells = std::to_array<Characteristic>({
        {"the brown A of APPLiCATiON", 26, 18, 0xAA5500, 0x000000},
        {"its red P", 27, 18, 0xAA0000, 0x000000},
        {"its dark grey L", 29, 18, 0x555555, 0x000000},
        {"the bright red V of VoRN", 8, 18, 0xFF5555, 0x000000},
        {"the dark grey on red of the logo's lower rows", 26, 10, 0x555555, 0xAA0000},
    });
    for (const Characteristic& cell : cells) {
        const ScreenCell shown = session.cell(cell.column, cell.row);
        EXPECT_EQ(shown.foreground_rgb, cell.foreground) << cell.what;
        EXPECT_EQ(shown.background_rgb, cell.background) << cell.what;
    }
    int bright_red_on_red = 0;
    for (int row = 6; row <= 15; ++row)
        for (int column = 1; column <= Screen::width; ++column) {
            const ScreenCell shown = session.cell(column, row);
            if (shown.character != U' ' && shown.foreground_rgb == 0xFF5555 && shown.background_rgb == 0xAA0000)
                ++bright_red_on_red;
        }
    EXPECT_GT(bright_red_on_red, 0) << "the logo's upper rows, bright red on red";
    EXPECT_EQ(session.cell(1, 1).background_rgb, 0x000000) << "the black drawn as the PC's black";
}

TEST_F(ScreenUpdates, KeysTypedBeforeTheProgramStartedReachTheTitleAndTheName) {
    TerminalSession::Options options;
    options.program = appgen_program;
    options.typed_before_start = "\rapp\r";
    TerminalSession& session = start(options);
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ") << "the title key and the name were taken";
    press("\x04");
    EXPECT_TRUE(directory_.exists("app"));
}

TEST_F(ScreenUpdates, WhatIsTypedAheadIsEchoedWhereItIsUsed) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    // A paste, or a fast typist: the title key, the name and the handle at once.
    const std::string handle(example_answers[0]);
    press("\rapp\r" + handle + "\r");
    expect_shows(run.at_wait(3), "the name and the handle echoed");
    EXPECT_EQ(session.text(1, 1, 9 + static_cast<int>(handle.size())), "Handle :" + handle + " ");
}
