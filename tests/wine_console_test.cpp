// The Windows programs in wine's console, in a pseudo-terminal read through
// libvterm.  Wine makes key events of the terminal's bytes and draws the
// console's cells on it, so that what ReadConsoleInputW gave the program
// and what WriteConsoleOutputW and SetConsoleCursorPosition drew can be
// typed and read here, against the same program built for Linux.  The
// Windows build's tests run this (tests/run-cross windows); they name wine
// and the two programs in WINE, APPGEN_WINDOWS_PROGRAM and
// APPGEN_PLAIN_WINDOWS_PROGRAM.  Wine's console makes key events only with
// its server's desktop, which a server left idle for a minute or two loses
// for good: tests/run-cross starts a new server for the tests.
//
// Wine 8 is not Windows, and these cannot be shown here:
// - Ctrl-C as a key.  Wine leaves the terminal's signal keys on and makes a
//   CTRL_C_EVENT of Ctrl-C at every wait, never a key record; Windows gives
//   read_key a 3, and a line the end of the run through SIGINT.  Both end
//   a line as the event does here.
// - Ctrl-Z on an empty line, the end of a console's input: the terminal
//   takes it as its suspend key, and wine gets nothing.
// - ENHANCED_KEY, Escape's own character and the keypad's Alt codes, which
//   wine never gives (windows_key_events_test has Windows' records of them).
// - A new buffer size: wine's terminal console reports none.
// - A closed console window: a hang-up of the terminal kills wine by
//   SIGHUP before any CTRL_CLOSE_EVENT.
// - How Windows' own console hosts draw the cells: fonts, and Windows
//   Terminal's translation into VT sequences.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "console/screen.h"
#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"
#include "support/screen_comparison.h"
#include "support/terminal_session.h"
#include "support/wait_status.h"

namespace {

constexpr int dark_grey = 8, bright_red = 9;

// STATUS_CONTROL_C_EXIT, of which a Linux parent of wine sees the low byte.
constexpr int control_c_exit_low_byte = 0xC000013A & 0xFF;

std::optional<std::filesystem::path> path_in(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

class WineConsole : public ::testing::Test {
protected:
    void SetUp() override {
        wine_ = path_in("WINE");
        appgen_ = path_in("APPGEN_WINDOWS_PROGRAM");
        appgen_plain_ = path_in("APPGEN_PLAIN_WINDOWS_PROGRAM");
        if (!wine_ || !appgen_ || !appgen_plain_)
            GTEST_SKIP() << "run from the Windows build's tests, which name wine and the programs";
    }

    // Starts the program, its output redirected where one is given, and
    // waits for the title screen's cursor.
    TerminalSession& start(const std::filesystem::path& program,
                           std::optional<std::filesystem::path> output = std::nullopt) {
        TerminalSession::Options options;
        options.program = *wine_;
        options.arguments = {program.string()};
        options.directory = directory_.path();
        options.output = output;
        session_.emplace(options);
        shows("the title screen", [this] { return at(1, 20) && session_->text(18).find("GENERAToR") != std::string::npos; });
        // Until then the terminal would echo what is typed.
        shows("wine's console in charge of the terminal", [this] { return (session_->modes().c_lflag & ECHO) == 0; });
        return *session_;
    }

    // Waits until the screen shows what `what` says; fails the test if it
    // does not.
    void shows(std::string_view what, const std::function<bool()>& condition) {
        EXPECT_TRUE(session_->wait_until(condition)) << "never shown: " << what << "\n" << screen_dump();
    }

    // Types a line and waits for the cursor at the next answer's cell.
    void answer(std::string_view typed, std::size_t next) {
        session_->type(std::string(typed) + "\r");
        if (next < answer_cells.size())
            shows("answer " + std::to_string(next + 1) + "'s cell",
                  [this, next] { return at(answer_cells[next].column, answer_cells[next].row); });
    }

    bool at(int column, int row) const {
        return session_->cursor_column() == column && session_->cursor_row() == row;
    }

    std::string screen_dump() const {
        std::string dump;
        for (int row = 1; row <= Screen::height; ++row) dump += session_->text(row) + "\n";
        return dump + "cursor " + std::to_string(session_->cursor_column()) + "," +
               std::to_string(session_->cursor_row());
    }

    std::optional<std::filesystem::path> wine_, appgen_, appgen_plain_;
    ScratchDirectory directory_;
    std::optional<TerminalSession> session_;
};

// The title screen that the Linux build writes, as the console holds it.
Screen linux_title_screen() {
    ScratchDirectory directory;
    Screen screen;
    screen.write(run_piped(appgen_program, directory.path(), "\033").output);
    return screen;
}

}  // namespace

TEST_F(WineConsole, TheTitleScreenShowsCellForCellAsTheLinuxBuildsAndEscapeEndsTheRun) {
    TerminalSession& session = start(*appgen_);
    // Wine's console may go over what it drew once more, its cursor with it:
    // the screen must come to rest as the Linux build's.
    const Screen title = linux_title_screen();
    session.wait_until([&] { return difference(session, title, Screen::height, DefaultColours::normal).empty(); });
    EXPECT_EQ(difference(session, title, Screen::height, DefaultColours::normal), "");

    session.type("\033");
    EXPECT_TRUE(exited_with_zero(session.wait_for_exit()));
    EXPECT_EQ(directory_.entry_count(), 0u) << "no file on the Escape path";
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes())) << "the terminal's modes as before";
}

TEST_F(WineConsole, AnApplicantTypingAndEditingLinesGetsTheExampleRecord) {
    for (const bool notice : {true, false}) {
        directory_.write("app.txt", "the old application");
        TerminalSession& session = start(notice ? *appgen_ : *appgen_plain_);
        session.type("\033[A");  // an extended key goes on too
        shows("the file-name prompt", [&] { return at(29, 20) && session.text(20, 1, 28) == "Enter Name of Application : "; });
        answer("app.txt", 0);

        // Backspace, Left, Right, Home and Delete through the console's key
        // events, and F1, which never enters a line.
        const std::string handle(example_answers[0]), name(example_answers[1]);
        answer(handle.substr(0, handle.size() - 2) + "x\x7f" + handle.substr(handle.size() - 2), 1);
        EXPECT_EQ(session.text(1, 1, 9 + static_cast<int>(handle.size())), "Handle :" + handle + " ");
        EXPECT_EQ(session.cell(9, 1).foreground, dark_grey) << "profile answers echo dark grey";
        answer(name.substr(0, name.size() - 2) + name.back() + "\033[D" + name[name.size() - 2] + "\033[C\033OP", 2);
        answer("x" + std::string(example_answers[2]) + "\033[H\033[3~", 3);
        for (std::size_t i = 3; i < 20; ++i) {
            answer(example_answers[i], i + 1);
            if (i == 10) {
                EXPECT_EQ(session.cell(44, 11).foreground, bright_red) << "skill marks echo bright red";
            }
        }
        EXPECT_EQ(session.text(1, 1, 6), "Please") << "the free-text screen";
        answer("nothing much lately", 23);

        if (notice) {
            shows("the submission notice",
                  [&] { return session.text(1).find("Please ZIP your application") != std::string::npos; });
            session.type("\033OP");
        }
        shows("the credits", [&] { return session.text(11, 24, 53) == "Programmed by Vexil -/- [VoRN]"; });
        EXPECT_EQ(directory_.read("app.txt"), example_record) << "closed before the closing screens";
        session.type("q");
        EXPECT_TRUE(exited_with_zero(session.wait_for_exit()));
        EXPECT_EQ(directory_.entry_count(), 1u) << "nothing but the application";
    }
}

TEST_F(WineConsole, TypedCharactersAndTheFileNameAreTheConsolesOwn) {
    TerminalSession& session = start(*appgen_plain_);
    session.type("x");
    shows("the file-name prompt", [&] { return at(29, 20); });
    answer("caf\u00e9.txt", 0);
    session.type("\033");  // Escape is no key of a line
    answer("\u00e9t\u00e9\u2591\u20ac", 1);
    EXPECT_EQ(session.text(1, 1, 13), "Handle :\u00e9t\u00e9\u2591?") << "the echo shows what is stored";
    std::string rest;  // Tab parts words as a blank does
    for (std::size_t i = 1; i < example_answers.size(); ++i) rest += std::string(example_answers[i]) + "\t";
    session.type(rest + "\r");
    shows("the credits", [&] { return session.text(11, 24, 53) == "Programmed by Vexil -/- [VoRN]"; });
    session.type("q");
    EXPECT_TRUE(exited_with_zero(session.wait_for_exit()));

    // The name as Windows has it, which wine keeps as UTF-8; the answers CP437.
    const std::string record = directory_.read("caf\u00e9.txt");
    EXPECT_EQ(record.substr(0, 16), "Handle : \x82t\x82\xb0?\r\n");
    EXPECT_EQ(record.size(), example_record.size() - example_answers[0].size() + 5);
}

// Keys typed at the console with the output redirected: the screen on the
// console, the recording on the output, as the Linux build writes it.
TEST_F(WineConsole, WithTheOutputRedirectedTheConsoleShowsTheScreensAndTheOutputGetsTheRecording) {
    directory_.write("screen.ans", "");
    TerminalSession& session = start(*appgen_, directory_ / "screen.ans");
    session.type("x");
    shows("the file-name prompt", [&] { return at(29, 20) && session.text(20, 1, 28) == "Enter Name of Application : "; });
    answer("app.txt", 0);
    for (std::size_t i = 0; i < 23; ++i) answer(example_answers[i], i + 1);
    shows("the submission notice", [&] { return session.text(1).find("Please ZIP your application") != std::string::npos; });
    session.type("n");
    shows("the credits", [&] { return session.text(11, 24, 53) == "Programmed by Vexil -/- [VoRN]"; });
    session.type("q");
    EXPECT_TRUE(exited_with_zero(session.wait_for_exit()));
    EXPECT_EQ(directory_.read("app.txt"), example_record);
    ScratchDirectory linux_directory;
    EXPECT_EQ(directory_.read("screen.ans"),
              run_piped(appgen_program, linux_directory.path(), example_input_lines("app.txt") + "nq").output);
}

TEST_F(WineConsole, CtrlCInALineEndsTheRunAndRemovesTheUnfinishedFile) {
    directory_.write("app.txt", "the old application");
    TerminalSession& session = start(*appgen_);
    session.type("x");
    shows("the file-name prompt", [&] { return at(29, 20); });
    answer("app.txt", 0);
    answer("Nightowl", 1);
    session.type("Jo_");
    shows("the echo", [&] { return session.text(2, 12, 14) == "Jo_"; });

    session.type("\x03");
    const int status = session.wait_for_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == control_c_exit_low_byte) << "status " << status;
    EXPECT_EQ(directory_.read("app.txt"), "the old application");
    EXPECT_EQ(directory_.entry_count(), 1u) << "the unfinished file is gone";
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes())) << "the terminal's modes as before";
}
