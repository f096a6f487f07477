// The interview in a pseudo-terminal: prompts at their cells, echo and its
// colours, keys at the title, words spread over lines, the end of input, and
// the terminal's modes after every way out.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "support/example_application.h"
#include "support/recorded_run.h"
#include "support/screen_comparison.h"
#include "support/terminal_test.h"
#include "support/wait_status.h"

namespace {

// The PC's colours as libvterm's palette indexes: ANSI order, the bright
// ones 8 up.
constexpr int dark_grey = 8, bright_red = 9, light_grey = 7;

class TerminalInterview : public TerminalTest {
protected:
    void at_answer(std::size_t index) {
        EXPECT_EQ(session_->cursor_column(), answer_cells[index].column) << "answer " << index + 1;
        EXPECT_EQ(session_->cursor_row(), answer_cells[index].row) << "answer " << index + 1;
    }
};

}  // namespace

TEST_F(TerminalInterview, EscapeAtTheTitleEndsTheRunWithNoFileAndTheModesAsBefore) {
    TerminalSession& session = start(appgen_program);
    EXPECT_EQ(session.cursor_column(), 1);
    EXPECT_EQ(session.cursor_row(), 20);

    expect_clean_end_after("\033");
    EXPECT_EQ(directory_.entry_count(), 0u);
    EXPECT_NE(session.text(18).find("APPLiCATiON"), std::string::npos) << "the title screen stays";
    EXPECT_EQ(session.text(20), std::string(80, ' '));
}

class TitleKey : public TerminalInterview, public ::testing::WithParamInterface<const char*> {};

TEST_P(TitleKey, LeadsToTheFileNamePrompt) {
    TerminalSession& session = start(appgen_plain_program);
    press(GetParam());
    EXPECT_EQ(session.text(20, 1, 28), "Enter Name of Application : ");
    EXPECT_EQ(session.cursor_column(), 29);
    EXPECT_EQ(session.cursor_row(), 20);
    EXPECT_EQ(session.cell(29, 20).character, U' ') << "nothing of the key leaked into the line";
    EXPECT_TRUE(in_key_mode()) << "lines are read in key mode too";
}

// Enter, Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V, a letter, arrows in normal and
// application mode, Home of the Linux console, F1 of xterm and rxvt, F5,
// Shift F5, Ctrl Left, and an unknown sequence followed by a key.
INSTANTIATE_TEST_SUITE_P(Keys, TitleKey,
                         ::testing::Values("\r", "\x03", "\x13", "\x11", "\x16", "x", "\033[A", "\033OB", "\033[1~",
                                           "\033OP", "\033[11~", "\033[15~", "\033[15;2~", "\033[1;5D",
                                           "\033[99;9z\r", "\u20ac", "\U0001F600", "\033x", "\033["));

TEST_F(TerminalInterview, StringsThatAreNoKeyAreTakenWholeAndTheTitleWaitsOn) {
    TerminalSession& session = start(appgen_plain_program);
    // An unknown key, a terminal's title string, and a control sequence
    // far longer than any key's.
    for (const std::string& no_key :
         {std::string("\033[57;3~"), std::string("\033]0;a title\007"), "\033[" + std::string(5000, '7') + "m"}) {
        press(no_key);
        EXPECT_EQ(session.text(20), std::string(80, ' ')) << testing::PrintToString(no_key.substr(0, 12));
    }
    press("\033[B");
    line("app");
    EXPECT_EQ(session.cursor_row(), 1) << "the name was read, the screen cleared";
    EXPECT_EQ(session.text(1, 1, 9), "Handle : ");
    press("\x04");
    EXPECT_TRUE(directory_.exists("app")) << "nothing of the strings leaked into the name";
}

TEST_F(TerminalInterview, AStringThatNeverEndsIsOverAtTheSilenceAfterItAndCtrlCKeepsItsMeaning) {
    TerminalSession& session = start(appgen_plain_program);
    press("x");
    press("\033]0;" + std::string(200, 'x'));  // a title string whose end never comes
    press("ap");
    EXPECT_EQ(session.text(20, 29, 31), "ap ") << "the keys after the silence are keys";
    session.type("\x03");
    EXPECT_TRUE(ended_by(session.wait_for_exit(), SIGINT));
    expect_modes_restored();
}

TEST_F(TerminalInterview, AltBracketIsAKeyOfItsOwnAndOverSshTheEscapeWaitIsLonger) {
    TerminalSession& session = start(appgen_plain_program);
    press("\033[");  // Alt-[: nothing follows within the wait
    press("x");
    EXPECT_EQ(session.text(20, 29, 29), "x") << "the key after Alt-[ is a key of its own";

    // Over ssh the bytes of one key may come apart: an arrow whose bytes
    // are 50 ms apart is still an arrow, where locally it would be Escape.
    TerminalSession::Options options;
    options.program = appgen_plain_program;
    options.environment = {{"SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22"}};
    TerminalSession& remote = start(options);
    remote.type("\033");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    press("[A");
    EXPECT_EQ(remote.text(20, 1, 28), "Enter Name of Application : ");

    // Locally the wait is short: the least of three runs from a lone
    // Escape at the title to the end of the run.
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        TerminalSession& local = start(appgen_plain_program);
        const auto typed = std::chrono::steady_clock::now();
        local.type("\033");
        while (!local.has_exited() && std::chrono::steady_clock::now() - typed < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fastest = std::min(fastest, std::chrono::steady_clock::now() - typed);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(150)) << "a lone Escape locally waits far less than 200 ms";
}

TEST_F(TerminalInterview, AnApplicantTypingLineByLineGetsTheExampleRecord) {
    TerminalSession& session = start(appgen_program);
    press("\033[A");  // an extended key: its second code is not a key of the closing screens
    line("app.txt");
    EXPECT_EQ(session.cursor_column(), 9);

    for (std::size_t i = 0; i < 23; ++i) {
        at_answer(i);
        const AnswerCell at = answer_cells[i];
        line(example_answers[i]);
        if (i == 0) {
            const std::string handle(example_answers[0]);
            EXPECT_EQ(session.text(1, 1, 9 + static_cast<int>(handle.size())), "Handle :" + handle + " ")
                << "the word covers the blank after the colon";
            EXPECT_EQ(session.cell(9, 1).foreground, dark_grey) << "profile answers echo dark grey";
        }
        if (i == 10) {
            EXPECT_EQ(session.cell(at.column, at.row).foreground, bright_red) << "skill marks echo bright red";
        }
        if (i == 13) {
            EXPECT_EQ(session.cell(at.column, at.row).foreground, dark_grey) << "box 14 echoes dark grey";
            EXPECT_EQ(session.text(14, 33, 55), "VIRII     [-] (Writing)");
        }
        if (i == 19) {
            // The free-text screen: heading, boxes, the text about the group.
            EXPECT_EQ(session.text(1, 1, 6), "Please");
            EXPECT_EQ(session.cell(1, 2).character, U'[');
            EXPECT_EQ(session.cell(72, 2).character, U']');
            EXPECT_EQ(session.cell(1, 4).foreground, bright_red);
            EXPECT_EQ(session.text(6, 1, 8), "Now, VoR");
            EXPECT_EQ(session.cell(1, 6).foreground, 12) << "bright blue";
        }
        if (i == 20) {
            EXPECT_EQ(session.text(2, 1, 8), "[nothing");
            EXPECT_EQ(session.cell(2, 2).foreground, light_grey) << "free text echoes light grey";
        }
    }

    // The notice waits for a key, then the credits for one more; a key
    // without a character is one key too.
    EXPECT_NE(session.text(1).find("Please ZIP your application"), std::string::npos);
    EXPECT_EQ(directory_.read("app.txt"), example_record) << "closed before the closing screens";
    press("\033OP");
    EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]");
    expect_clean_end_after("\033[15~");
}

TEST_F(TerminalInterview, WordsSpreadOverLinesAnswerTheItemsInOrder) {
    TerminalSession& session = start(appgen_plain_program);
    press("\r");
    line("");  // an empty line at the name prompt
    EXPECT_EQ(session.cursor_column(), 1);
    EXPECT_EQ(session.cursor_row(), 21) << "an empty line is skipped, the read goes on below";
    line("  app   Nightowl ");
    at_answer(1);
    line("");
    EXPECT_EQ(session.cursor_row(), 3);
    line("Jo_Doe Ontario Canada");
    // State and Country took their words without waiting; Country's prompt
    // stood where State's cursor was, and Voice Number follows it there.
    at_answer(4);
    EXPECT_EQ(session.text(3, 1, 26), "Jo_Doe Ontario CCountry : ");
    EXPECT_EQ(session.text(4, 1, 23), "State/ProVoice Number :");
    line("555-0142");
    for (std::size_t i = 5; i < 20; ++i) line(example_answers[i]);
    at_answer(20);
    line("nothing much lately and more words");
    EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]");
    expect_clean_end_after("q");
    EXPECT_EQ(directory_.read("app"), example_record);
}

// White space typed is white space: TAB and VT part words as they do in a
// redirected input, and the echo moves as the screen moves for them.
TEST_F(TerminalInterview, TabAndVtTypedPartWordsAsInARedirectedInput) {
    TerminalSession& session = start(appgen_plain_program);
    press("x");
    line("app");
    press("Nightowl\t");
    EXPECT_EQ(session.cursor_column(), 25) << "TAB to the next tab stop";
    press("\x7f");
    EXPECT_EQ(session.cursor_column(), 17) << "Backspace takes it back";
    line("\tJo_Doe");
    EXPECT_EQ(session.text(1, 1, 31), "Handle :Nightowl        Jo_Doe ");
    line("Ontario\vCanada");
    EXPECT_EQ(session.text(3, 17, 30), "OntarioCanada ") << "VT moves nothing";
    press("\x04");
    EXPECT_EQ(directory_.read("app"), record_of(example_up_to(4)));
}

TEST_F(TerminalInterview, EndOfInputEmptiesTheRestButTheClosingScreensWaitForKeys) {
    TerminalSession& session = start(appgen_program);
    press("x");
    line("app");
    for (std::size_t i = 0; i < 4; ++i) line(example_answers[i]);
    press("\x04");  // Ctrl-D on an empty line
    EXPECT_NE(session.text(1).find("Please ZIP"), std::string::npos);
    EXPECT_EQ(directory_.read("app"), record_of(example_up_to(4)));
    press("\033");  // even Escape is just a key here
    EXPECT_EQ(session.cursor_column(), 49);
    EXPECT_EQ(session.cursor_row(), 11);
    expect_clean_end_after("\r");
}

// A terminal that a crashed program left in mouse mode reports no clicks
// once the run has started; and a report that comes all the same, in any
// of the encodings, is no key: not a character of it reaches an answer.
TEST_F(TerminalInterview, AClickIsNoKeyWhateverMouseModeTheTerminalIsIn) {
    TerminalSession::Options options;
    options.program = appgen_plain_program;
    options.shown_before_start = "\033[?1000h\033[?1006h";
    TerminalSession& session = start(options);
    EXPECT_EQ(session.click(10, 10), "") << "mouse reports switched off at the start";
    session.resize(120, 30);  // columns past 95, whose X10 values are bytes past 127
    session.wait_for_input();
    press("x");
    line("app");
    const auto encodings = std::to_array<std::string_view>({"", "\033[?1005h", "\033[?1006h", "\033[?1015h"});
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        session.written_by_another("\033[?1005l\033[?1006l\033[?1015l\033[?1000h" + std::string(encodings[i]));
        const std::string_view answer = example_answers[i];
        press(answer.substr(0, 2));
        const std::string report = session.click(110, 28);
        EXPECT_TRUE(report.starts_with("\033[")) << "the terminal reports the click: " << testing::PrintToString(report);
        line(answer.substr(2));
    }
    EXPECT_EQ(session.text(1, 1, 17), "Handle :Nightowl ");
    press("\x04");
    EXPECT_EQ(directory_.read("app"), record_of(example_up_to(4)));
}

// The echo wraps at column 80 and scrolls at row 25, however long the
// line: the terminal shows the line typed afresh over the screen it began
// on, and its words answer the items in order.
TEST_F(TerminalInterview, ALineLongerThanTheScreenWrapsAndScrollsAsTheEchoRuleSays) {
    const RecordedRun run = recorded_example();
    TerminalSession& session = start(appgen_program);
    press("\r");
    line("app");
    const std::string long_line = example_on_one_line(2100);
    press(long_line);
    Screen typed = run.at_wait(2);
    typed.write(long_line);
    EXPECT_EQ(difference(session, typed), "");
    press("\r");
    EXPECT_NE(session.text(1).find("Please ZIP"), std::string::npos);
    EXPECT_EQ(directory_.read("app"), example_record);
}

TEST_F(TerminalInterview, TypedLinesAreEditedByTheConsoleAndStoredInCp437) {
    TerminalSession& session = start(appgen_plain_program);
    press("x");
    line("ap\x7fpp");
    // Left, Right, Home, End, Delete and Ctrl-W in a line, and keys that
    // never enter one: F1, Alt-x, Page Up, an unknown sequence.
    line("Nigtowl\033[D\033[D\033[D\033[Dh\033OP\033x\033[5~\033[99;9z\033[F\033[H\033[3~N");
    EXPECT_EQ(session.text(1, 1, 17), "Handle :Nightowl ");
    line("Jo_Doe extra\x17 \u00e9t\u00e9\u2591\u20ac");
    EXPECT_EQ(session.text(2, 1, 24), "Full Name :Jo_Doe  \u00e9t\u00e9\u2591?") << "the echo shows what is stored";
    press("\x04");
    const std::string first_lines = "Handle : Nightowl\r\nName : Jo_Doe\r\nState : \x82t\x82\xb0?\r\n";
    EXPECT_EQ(directory_.read("app").substr(0, first_lines.size()), first_lines);
}

// The name shown is the name saved: a byte that is no character of the
// terminal's (a Latin-1 byte under UTF-8) is a '?' in both, as a character
// the PC lacks is.
// A special character that the terminal has switched off matches no key:
// the arrow's first code, 0, is no interrupt.
TEST_F(TerminalInterview, WithTheSignalKeysSwitchedOffAnArrowInALineIsAnArrow) {
    TerminalSession::Options options;
    options.program = appgen_plain_program;
    options.keys_switched_off = {VINTR, VQUIT, VSUSP};
    start(options);
    press("x");
    line("ab\033[Dc");
    press("\x04");
    EXPECT_TRUE(directory_.exists("acb"));
    session_->type("k");
    EXPECT_TRUE(exited_with_zero(session_->wait_for_exit()));
}

// What shows is what is saved: the echo of a name stops at its 13
// characters, so that a longer one is never cut onto another file's name.
TEST_F(TerminalInterview, TheFileNameIsTheNameShownAndItsEchoStopsAt13Characters) {
    struct NameCase {
        std::string typed, created;
        int characters;
    };
    const std::string e13 = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
    for (const NameCase& name : {NameCase{"caf\u00e9.txt", "caf\u00e9.txt", 8}, NameCase{"caf\xe9.txt", "caf?.txt", 8},
                                 NameCase{"caf\u20ac.txt", "caf?.txt", 8},
                                 NameCase{e13 + "\u00e9\u00e9", e13, 13},
                                 NameCase{"notes.txt.bak2", "notes.txt.bak", 13}}) {
        const std::string& created = name.created;
        TerminalSession& session = start(appgen_plain_program);
        press("\r");
        press(name.typed);
        EXPECT_EQ(session.text(20, 29, 28 + name.characters), created) << "shown";
        EXPECT_EQ(session.text(20, 29 + name.characters), std::string(52 - name.characters, ' ')) << created;
        EXPECT_EQ(session.cursor_column(), 29 + name.characters) << created;
        line("");
        press("\x04");
        EXPECT_EQ(directory_.read(created), record_of(example_up_to(0))) << created;
        EXPECT_EQ(directory_.entry_count(), 1u) << created << ": no other name";
        session_->type("k");
        EXPECT_TRUE(exited_with_zero(session_->wait_for_exit()));
        std::filesystem::remove(directory_ / created);
    }
}
