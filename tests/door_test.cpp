// appgen as a BBS door: started by a board's node with the caller's line,
// the caller a telnet client of its own reading through libvterm in CP437.
// The caller sees the native program's screen at every wait, in the
// vocabulary of ANSI.SYS; telnet is spoken properly, and line noise cannot
// deafen it; the boards' drop files run it as they write them; the board's
// files stay the board's, and a door killed frees the name it held; a
// hang-up, the end of the caller's time or a caller gone idle ends the run,
// and every way out hands the board its screen below the door's text; a
// drop file or a command line that cannot be used is said.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "support/board_drop_files.h"
#include "support/door_caller.h"
#include "support/example_application.h"
#include "support/recorded_run.h"
#include "support/scratch_directory.h"
#include "support/screen_comparison.h"
#include "support/wait_status.h"

namespace {

using namespace std::string_literals;

constexpr char IAC = '\xff', DONT = '\xfe', DO = '\xfd', WONT = '\xfc', WILL = '\xfb';
constexpr char BINARY = 0, TELNET_ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, LINEMODE = 34;

std::string command(char verb, char option) { return {IAC, verb, option}; }

// The first thing in the door's data that ANSI.SYS and the boards'
// terminals do not know, or "": SGR 0, 1, 5, 7, 30-37 and 40-47; CUP, CUU,
// CUD, CUF, CUB, ED 2 and EL; CR and LF, each LF after a CR.
std::string outside_ansi_sys(std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte == '\n') {
            if (i == 0 || data[i - 1] != '\r') return "an LF without a CR at " + std::to_string(i);
            continue;
        }
        if (byte == '\r' || byte >= 32) continue;
        if (byte != 27) return "the control byte " + std::to_string(byte) + " at " + std::to_string(i);
        const std::size_t end = data.find_first_not_of("0123456789;", i + 2);
        if (data.substr(i + 1, 1) != "[" || end == std::string_view::npos) return "ESC not CSI at " + std::to_string(i);
        const std::string_view parameters = data.substr(i + 2, end - i - 2);
        const std::string sequence(data.substr(i, end + 1 - i));
        const char final_byte = data[end];
        bool known = false;
        if (final_byte == 'm') {
            known = true;
            std::size_t from = 0;
            while (from <= parameters.size()) {
                const std::size_t to = std::min(parameters.find(';', from), parameters.size());
                const std::string parameter(parameters.substr(from, to - from));
                const int n = parameter.empty() ? 0 : std::stoi(parameter);
                known = known && (n == 0 || n == 1 || n == 5 || n == 7 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47));
                from = to + 1;
            }
        } else if (std::string_view("ABCD").find(final_byte) != std::string_view::npos) {
            known = parameters.find(';') == std::string_view::npos;
        } else if (final_byte == 'H') {
            known = std::count(parameters.begin(), parameters.end(), ';') <= 1;
        } else if (final_byte == 'J') {
            known = parameters == "2";
        } else if (final_byte == 'K') {
            known = parameters.empty() || parameters == "0";
        }
        if (!known) return testing::PrintToString(sequence) + " at " + std::to_string(i);
        i = end;
    }
    return "";
}

// What the door leaves the board's screen with, its last bytes: the colours
// reset and the cursor at column 1 of the row below the lowest that holds
// text, a row scrolled in below row 25.
std::string farewell_below(int lowest_row) {
    std::string bytes = "\033[0m\033[" + std::to_string(std::min(lowest_row + 1, 25)) + ";1H";
    if (lowest_row == 25) bytes += "\r\n";
    return bytes;
}

class Door : public ::testing::Test {
protected:
    DoorNode& start(DoorNode::Options options) {
        if (options.program.empty()) options.program = appgen_program;
        options.directory = directory_.path();
        nodes_.push_back(std::make_unique<DoorNode>(options));
        return *nodes_.back();
    }
    DoorNode& start(DoorNode::Line line = DoorNode::Line::telnet_socket) { return start({.line = line}); }
    DoorCaller& caller(std::size_t node = 0) { return nodes_[node]->caller(); }

    // Until the caller sees that screen.
    void expect_shows(const Screen& screen, const std::string& where, std::size_t node = 0) {
        std::string last;
        const bool shown = caller(node).wait_until([&] {
            last = difference(caller(node), screen);
            return last.empty();
        });
        EXPECT_TRUE(shown) << where << ": " << last;
    }
    // Until the row shows the text.
    bool expect_row(int row, std::string_view text, std::size_t node = 0) {
        const bool shown =
            caller(node).wait_until([&] { return caller(node).text(row).find(text) != std::string::npos; });
        EXPECT_TRUE(shown) << "row " << row << " shows " << testing::PrintToString(caller(node).text(row))
                           << ", not " << testing::PrintToString(std::string(text));
        return shown;
    }
    void expect_name_prompt(std::size_t node = 0) {
        expect_row(20, "Enter Name of Application : ", node);
        EXPECT_TRUE(caller(node).wait_until([&] {
            return caller(node).cursor_column() == 29 && caller(node).cursor_row() == 20;
        })) << "the name is asked for at column 29";
    }

    // Ctrl-D on an empty line ends the input; the closing screens' keys.
    void end_input_and_close(std::size_t node = 0) {
        caller(node).type("\x04");
        expect_row(1, "Please ZIP", node);
        caller(node).type("n");
        expect_row(11, "                       Programmed by Vexil", node);
        caller(node).type("c");
        EXPECT_TRUE(exited_with_zero(nodes_[node]->wait_for_exit()));
    }

    ScratchDirectory directory_;
    std::vector<std::unique_ptr<DoorNode>> nodes_;
};

}  // namespace

// ---------------------------------------------------------------------------
// What the caller sees
// ---------------------------------------------------------------------------

class DoorLine : public Door, public ::testing::WithParamInterface<DoorNode::Line> {};

TEST_P(DoorLine, TheExampleShowsTheNativeScreenAtEveryWaitAndSavesTheExampleRecord) {
    const RecordedRun run = recorded_example();
    ASSERT_EQ(run.waits.size(), 27u);
    DoorNode& node = start(GetParam());
    DoorCaller& caller = node.caller();

    expect_shows(run.at_wait(0), "the title");
    caller.line("");  // Enter, which a telnet client sends as CR NUL
    expect_shows(run.at_wait(1), "the name");
    caller.line("app");
    for (std::size_t i = 0; i < example_answers.size(); ++i) {
        expect_shows(run.at_wait(2 + i), "answer " + std::to_string(i + 1));
        ASSERT_FALSE(HasFailure()) << "the screens part ways here";
        caller.line(example_answers[i]);
    }
    expect_shows(run.at_wait(25), "the notice");
    caller.type("n");
    expect_shows(run.at_wait(26), "the credits");
    caller.type("c");
    EXPECT_TRUE(exited_with_zero(node.wait_for_exit()));
    EXPECT_EQ(directory_.read("app"), example_record);

    EXPECT_EQ(outside_ansi_sys(caller.data()), "");
    EXPECT_EQ(caller.data().find("\r\r\n"), std::string::npos) << "no line end of the kernel's beside the door's";
    EXPECT_TRUE(caller.data().ends_with(farewell_below(11))) << "below the credits";
    if (GetParam() == DoorNode::Line::standard_terminal || GetParam() == DoorNode::Line::serial_terminal) {
        EXPECT_TRUE(same_modes(node.terminal_modes(), node.terminal_modes_at_start())) << "the line's modes back";
    }
    if (GetParam() == DoorNode::Line::telnet_socket) {
        EXPECT_TRUE(caller.commands().starts_with(command(WILL, TELNET_ECHO) + command(WILL, SGA) +
                                                  command(WILL, BINARY) + command(DO, BINARY) + command(DO, NAWS)));
    } else {
        EXPECT_EQ(caller.data().find(IAC), std::string::npos) << "no telnet on a line without it";
    }
    // A pseudo-terminal stays open: the node holds it, as a board does.
    if (GetParam() == DoorNode::Line::telnet_socket || GetParam() == DoorNode::Line::standard_socket) {
        EXPECT_TRUE(caller.closed()) << "the line is the board's again";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DoorLine,
                         ::testing::Values(DoorNode::Line::telnet_socket, DoorNode::Line::standard_socket,
                                           DoorNode::Line::standard_terminal, DoorNode::Line::serial_terminal),
                         [](const auto& info) {
                             switch (info.param) {
                             case DoorNode::Line::telnet_socket: return "TelnetSocket";
                             case DoorNode::Line::standard_socket: return "StdioSocketPair";
                             case DoorNode::Line::standard_terminal: return "StdioTerminal";
                             case DoorNode::Line::serial_terminal: return "SerialTerminal";
                             }
                             return "";
                         });

// The echo is the terminal's: a caller's long line wraps and scrolls as it
// does there.
TEST_F(Door, ALineLongerThanTheScreenWrapsAndScrollsAsAtATerminal) {
    const RecordedRun run = recorded_example();
    DoorNode& node = start();
    expect_shows(run.at_wait(0), "the title");
    caller().line("");
    caller().line("app");
    expect_shows(run.at_wait(2), "the first question");
    const std::string long_line = example_on_one_line(2100);
    caller().type(long_line);
    Screen typed = run.at_wait(2);
    typed.write(long_line);
    expect_shows(typed, "the long line");
    caller().line("");
    expect_row(1, "Please ZIP");
    caller().type("nc");
    EXPECT_TRUE(exited_with_zero(node.wait_for_exit()));
    EXPECT_EQ(directory_.read("app"), example_record);
}

TEST_F(Door, TelnetOffersAreAnsweredWindowSizesRedrawAndIacIacIsA255) {
    DoorNode& node = start();
    DoorCaller& caller = node.caller();
    expect_row(18, "APPLiCATiON GENERAToR v.001");
    caller.send_raw(command(WILL, TTYPE) + command(DO, LINEMODE));
    EXPECT_TRUE(caller.wait_until([&] {
        return caller.commands().find(command(DONT, TTYPE) + command(WONT, LINEMODE)) != std::string::npos;
    })) << "options the door does not know are refused";

    caller.resize(60, 18);
    expect_row(1, "Window too small:");
    expect_row(2, "needs 64 x 20");
    caller.resize(80, 25);
    expect_row(18, "APPLiCATiON GENERAToR v.001");
    caller.resize(80, 19);  // the height alone
    expect_row(1, "Window too small:");
    caller.resize(80, 25);
    expect_row(18, "APPLiCATiON GENERAToR v.001");

    caller.line("");
    caller.line("app");
    caller.line("Nig\xffht");  // typed as IAC IAC
    expect_row(2, "Full Name :");
    end_input_and_close();
    EXPECT_TRUE(directory_.read("app").starts_with("Handle : Nig\xffht\r\nName : \r\n"));
    // Every command the door sent is one of negotiation: a 255 of its data
    // never went out alone.
    const std::string& commands = caller.commands();
    for (std::size_t i = 0; i < commands.size(); i += 3)
        EXPECT_TRUE(commands[i] == IAC && commands[i + 1] >= WILL && commands[i + 1] <= DONT) << "at " << i;
    EXPECT_NE(caller.data().find('\xff'), std::string::npos) << "the echo of the 255 went out doubled";
    EXPECT_EQ(outside_ansi_sys(caller.data()), "");
}

TEST_F(Door, LineNoiseThatOpensASubnegotiationCannotDeafenTheDoor) {
    const std::string opening{IAC, '\xfa'};  // IAC SB, and no IAC SE to come
    {
        SCOPED_TRACE("a silence of a second ends it");
        DoorNode& node = start();
        DoorCaller& caller = node.caller();
        expect_row(18, "APPLiCATiON GENERAToR v.001");
        caller.send_raw(opening + "\x18garbage\r");
        caller.read_for(std::chrono::milliseconds(2000));
        caller.line("");
        expect_name_prompt();
        caller.line("app");
        expect_row(1, "Handle : ");
    }
    {
        SCOPED_TRACE("64 bytes end it, and a Ctrl-C after them ends the run");
        DoorNode& node = start({.drop_file = "node2.sys"});
        expect_row(18, "APPLiCATiON GENERAToR v.001", 1);
        node.caller().line("");
        expect_name_prompt(1);
        node.caller().send_raw(opening + std::string(64, '\x03') + "\x03");
        EXPECT_TRUE(ended_by(node.wait_for_exit(), SIGINT));
    }
}

// ---------------------------------------------------------------------------
// The board's files
// ---------------------------------------------------------------------------

TEST_F(Door, NamesThatAreNoPlainNewFileAreRefusedAndAskedAgain) {
    directory_.write("taken", "another caller's application");
    start();
    caller().line("");
    struct Refused {
        std::string name;
        std::string_view reason;
    };
    for (const Refused& refused : {Refused{"a/b", "Not a plain file name"}, Refused{"..", "Not a plain file name"},
                                   Refused{".app", "Not a plain file name"}, Refused{"../up", "Not a plain file name"},
                                   Refused{"con.txt", "Not a plain file name"}, Refused{"taken", "File exists"}}) {
        expect_name_prompt();
        caller().line(refused.name);
        // The reason below the prompt, and the prompt afresh.
        EXPECT_TRUE(caller().wait_until([&] {
            return caller().text(21).starts_with(refused.reason) && caller().text(20, 29) == std::string(52, ' ') &&
                   caller().cursor_row() == 20;
        })) << refused.name << ": row 20 " << caller().text(20) << ", row 21 " << caller().text(21);
    }
    expect_name_prompt();
    caller().line("app");
    expect_row(1, "Handle : ");
    end_input_and_close();
    EXPECT_EQ(directory_.read("app"), record_of(example_up_to(0)));
    EXPECT_EQ(directory_.read("taken"), "another caller's application");
    EXPECT_FALSE(std::filesystem::exists(directory_.path().parent_path() / "up"));
    EXPECT_EQ(directory_.entry_count(), 3u) << "door32.sys, taken and app";
}

TEST_F(Door, OfTwoCallersWhoTypeOneNameAtOnceOneGetsItAndTheOtherIsAskedAgain) {
    start({.drop_file = "node1.sys"});
    start({.drop_file = "node2.sys"});
    for (std::size_t node : {0u, 1u}) {
        expect_row(18, "APPLiCATiON GENERAToR v.001", node);
        caller(node).line("");
        expect_name_prompt(node);
    }
    caller(0).line("app");
    caller(1).line("app");
    std::size_t winner = 2;
    for (std::size_t node : {0u, 1u}) {
        EXPECT_TRUE(caller(node).wait_until([&] {
            return caller(node).text(1).starts_with("Handle : ") || caller(node).text(21).starts_with("File exists");
        }));
        if (caller(node).text(1).starts_with("Handle : ")) winner = node;
    }
    ASSERT_LT(winner, 2u);
    const std::size_t loser = 1 - winner;
    EXPECT_TRUE(caller(loser).text(21).starts_with("File exists")) << "only one gets the name";
    expect_name_prompt(loser);
    caller(loser).line("app2");
    expect_row(1, "Handle : ", loser);
    caller(winner).line("first");
    caller(loser).line("second");
    end_input_and_close(winner);
    end_input_and_close(loser);
    EXPECT_EQ(directory_.read("app"), record_of({"first"}));
    EXPECT_EQ(directory_.read("app2"), record_of({"second"}));
}

TEST_F(Door, ADoorKilledAnywhereLeavesNoFileThatRefusesTheNextCaller) {
    struct Killed {
        std::string_view where;
        std::size_t answers;  // typed before the kill
    };
    for (const Killed& killed : {Killed{"at the first question", 0}, Killed{"at the last answer", 22}}) {
        SCOPED_TRACE(killed.where);
        ScratchDirectory directory;
        DoorNode first({.program = appgen_program, .directory = directory.path()});
        std::string typed = "\r\0app\r\0"s;
        for (std::size_t i = 0; i < killed.answers; ++i) typed += std::string(example_answers[i]) + "\r\0"s;
        first.caller().send_raw(typed);
        ASSERT_TRUE(first.caller().wait_until([&] {
            return first.caller().cursor_column() == answer_cells[killed.answers].column &&
                   first.caller().cursor_row() == answer_cells[killed.answers].row;
        }));
        kill(first.pid(), SIGKILL);
        EXPECT_TRUE(ended_by(first.wait_for_exit(), SIGKILL));
        EXPECT_EQ(directory.read("app"), "") << "nothing half-written";

        DoorNode second({.program = appgen_program, .directory = directory.path(), .drop_file = "node2.sys"});
        second.caller().send_raw("\r\0app\r\0Dayowl\r\0\x04nc"s);
        EXPECT_TRUE(exited_with_zero(second.wait_for_exit()));
        EXPECT_EQ(directory.read("app"), record_of({"Dayowl"})) << "the name is the next caller's";
    }
    // A file that only looks like a claim is nobody's to take: not empty,
    // or in another mode.
    directory_.write("kept", "");
    chmod((directory_ / "kept").c_str(), 0644);
    directory_.write("partly", "Handle : ");
    chmod((directory_ / "partly").c_str(), 0600);
    start();
    caller().line("");
    for (const char* name : {"kept", "partly"}) {
        expect_name_prompt();
        caller().line(name);
        EXPECT_TRUE(caller().wait_until([&] { return caller().text(21).starts_with("File exists"); })) << name;
    }
}

// ---------------------------------------------------------------------------
// Ends
// ---------------------------------------------------------------------------

TEST_F(Door, AHangUpEndsTheRunAtOnceAsATerminalsDoes) {
    struct HangUp {
        std::string_view where;
        std::size_t answers;  // typed before it
    };
    for (const HangUp& hang_up : {HangUp{"at a prompt", 3}, HangUp{"at the notice", 23}}) {
        SCOPED_TRACE(hang_up.where);
        ScratchDirectory directory;
        DoorNode node({.program = appgen_program, .directory = directory.path()});
        DoorCaller& caller = node.caller();
        std::string typed = "\r\0app\r\0"s;
        for (std::size_t i = 0; i < hang_up.answers; ++i) typed += std::string(example_answers[i]) + "\r\0"s;
        caller.send_raw(typed);
        if (hang_up.answers < 23) {
            EXPECT_TRUE(caller.wait_until([&] {
                return caller.cursor_column() == answer_cells[hang_up.answers].column &&
                       caller.cursor_row() == answer_cells[hang_up.answers].row;
            }));
        } else {
            EXPECT_TRUE(caller.wait_until([&] { return caller.text(1).find("Please ZIP") != std::string::npos; }));
        }
        caller.hang_up();
        EXPECT_TRUE(ended_by(node.wait_for_exit(), SIGHUP));
        if (hang_up.answers < 23) {
            EXPECT_EQ(directory.entry_count(), 1u) << "the unfinished file is gone; door32.sys stays";
        } else {
            EXPECT_EQ(directory.read("app"), example_record) << "a saved application stays";
        }
    }
}

TEST_F(Door, WhenTheCallersTimeIsUpTheAnswersSoFarAreSavedAndTheRunEnds) {
    DoorNode& node = start({.minutes = "0.05"});  // 3 s
    DoorCaller& caller = node.caller();
    expect_row(18, "APPLiCATiON GENERAToR v.001");
    caller.send_raw("\r\0app\r\0"s + std::string(example_answers[0]) + "\r\0"s + std::string(example_answers[1]) +
                    "\r\0"s);
    expect_row(3, "State/Province :");
    EXPECT_TRUE(exited_with_zero(node.wait_for_exit())) << "no key is waited for";
    EXPECT_EQ(directory_.read("app"), record_of(example_up_to(2)));
    // The board's next line goes below the message, which a new row pushed up.
    EXPECT_EQ(caller.text(10, 24, 53), "Programmed by Vexil -/- [VoRN]") << "the run went to its end";
    EXPECT_EQ(caller.text(24, 1, 45), "Your time is up: the answers so far are saved");
    EXPECT_TRUE(caller.data().ends_with(farewell_below(25)));
}

TEST_F(Door, ACallerWhoTypesNothingIsAskedForAKeyAndThenTheRunEndsAsWhenTheTimeIsUp) {
    // Asked after 3 s without a key, and the run ends 3 s after that.
    DoorNode& node = start({.more_arguments = {"--idle-minutes", "0.05"}});
    DoorCaller& caller = node.caller();
    const auto asked = [&] { return caller.text(25).find("press one, or the door closes") != std::string::npos; };
    const std::string blank_row(80, ' ');
    // At a key's wait, and at a line's.
    EXPECT_TRUE(caller.wait_until(asked));
    caller.line("");
    expect_name_prompt();
    EXPECT_EQ(caller.text(25), blank_row) << "the question goes with the key";
    caller.line("app");
    caller.line("Nightowl");
    expect_row(2, "Full Name :");
    EXPECT_TRUE(caller.wait_until(asked));
    EXPECT_EQ(caller.cursor_column(), answer_cells[1].column) << "the cursor stays at the question";
    caller.type("J");
    EXPECT_TRUE(caller.wait_until([&] { return caller.text(25) == blank_row && caller.text(2, 12, 12) == "J"; }))
        << "the row as it was: " << caller.text(25);
    EXPECT_EQ(caller.cursor_column(), answer_cells[1].column + 1);
    EXPECT_TRUE(caller.wait_until(asked)) << "and asked again";
    EXPECT_TRUE(exited_with_zero(node.wait_for_exit()));
    EXPECT_EQ(directory_.read("app"), record_of({"Nightowl", "J"}));
    EXPECT_EQ(caller.text(24, 1, 45), "Your time is up: the answers so far are saved");
}

TEST_F(Door, EveryWayOutHandsTheBoardItsScreenBelowTheDoorsTextAndItsLineAsItWas) {
    struct WayOut {
        std::string_view what;
        std::string typed;       // after the title's key
        std::string then;        // once the second question shows
        int signal_number;       // sent then, or 0
        std::string minutes;
        int lowest_row;          // of the screen it ends on
        int status_signal;       // the signal that ends it, or 0 for an exit with `status`
        int status;
        std::string_view last_row_24;
    };
    const auto ways_out = std::to_array<WayOut>({
        // No name, and so status 2, as for any run that ends before one.
        {"the time up before a name", "", "", 0, "0.03", 25, 0, 2, "Your time is up: no answers are saved"},
        {"Ctrl-C at a question", "app\rNightowl\r", "\x03", 0, "30", 2, SIGINT, 0, ""},
        {"SIGTERM at a question", "app\rNightowl\r", "", SIGTERM, "30", 2, SIGTERM, 0, ""},
    });
    for (const WayOut& way : ways_out) {
        SCOPED_TRACE(way.what);
        ScratchDirectory directory;
        DoorNode node({.program = appgen_program, .directory = directory.path(),
                       .line = DoorNode::Line::serial_terminal, .minutes = way.minutes});
        DoorCaller& caller = node.caller();
        ASSERT_TRUE(caller.wait_until([&] { return caller.text(18).find("GENERAToR") != std::string::npos; }));
        caller.send_raw("\r" + way.typed);
        if (!way.typed.empty()) {
            ASSERT_TRUE(caller.wait_until([&] { return caller.text(2).starts_with("Full Name :"); }));
            if (!way.then.empty()) caller.send_raw(way.then);
            if (way.signal_number != 0) kill(node.pid(), way.signal_number);
        }
        const int status = node.wait_for_exit();
        EXPECT_TRUE(way.status_signal ? ended_by(status, way.status_signal)
                                      : WIFEXITED(status) && WEXITSTATUS(status) == way.status)
            << status;
        EXPECT_TRUE(caller.data().ends_with(farewell_below(way.lowest_row)))
            << testing::PrintToString(caller.data().substr(caller.data().size() - std::min<std::size_t>(40, caller.data().size())));
        if (!way.last_row_24.empty()) {
            EXPECT_EQ(caller.text(24, 1, static_cast<int>(way.last_row_24.size())), way.last_row_24);
        }
        EXPECT_TRUE(same_modes(node.terminal_modes(), node.terminal_modes_at_start())) << "the line's modes back";
        EXPECT_EQ(directory.entry_count(), 1u) << "only door32.sys: nothing saved, nothing left";
    }
}

TEST_F(Door, ACallerWhoStopsReadingCannotHoldTheDoorPastTheTimeLeft) {
    // Small buffers both ways, and a redraw asked for again and again.
    DoorNode& node = start({.minutes = "0.05", .door_send_buffer = 4096, .caller_receive_buffer = 4096});
    node.caller().send_raw(std::string(300, '\x0c'));
    EXPECT_TRUE(exited_with_zero(node.wait_for_exit(DoorNode::Reading::stopped)));
    EXPECT_EQ(directory_.entry_count(), 1u) << "only door32.sys: the run ended at the title";
}

// ---------------------------------------------------------------------------
// The boards' drop files
// ---------------------------------------------------------------------------

TEST_F(Door, EachBoardsDropFileRunsTheDoorAsTheBoardSetsItUp) {
    struct Board {
        std::string_view file;  // in tests/drop_files
        DoorNode::Line line;
        std::vector<std::string> arguments;  // the drop file's name after them
    };
    using enum DoorNode::Line;
    const std::vector<std::string> drop_file = {"--drop-file"};
    const std::vector<std::string> stdio_and_drop_file = {"--stdio-door", "--drop-file"};
    const auto boards = std::to_array<Board>({
        // ENiGMA½ runs its doors in a pseudo-terminal of node-pty's.
        {"enigma/door32.sys", standard_terminal, drop_file},
        {"enigma/DOOR.SYS", standard_terminal, drop_file},
        {"enigma/DORINFO1.DEF", standard_terminal, drop_file},
        // Synchronet hands a native socket door its socket by number, and
        // runs a stdio door in a pseudo-terminal.
        {"synchronet/socket/DOOR32.SYS", telnet_socket, drop_file},
        {"synchronet/stdio/DOOR32.SYS", standard_terminal, stdio_and_drop_file},
        {"synchronet/DOOR.SYS", standard_terminal, drop_file},
        {"synchronet/DORINFO1.DEF", standard_terminal, drop_file},
        {"synchronet/CHAIN.TXT", standard_terminal, drop_file},
        {"wwiv/chain.txt", standard_terminal, drop_file},
        {"wwiv/door.sys", standard_terminal, drop_file},
        {"wwiv/dorinfo1.def", standard_terminal, drop_file},
        {"mystic/door32.sys", standard_socket, drop_file},
        {"mystic/DOOR.SYS", standard_socket, drop_file},
        {"mystic/DORINFO1.DEF", standard_socket, drop_file},
        {"mystic/CHAIN.TXT", standard_socket, drop_file},
    });
    for (const Board& board : boards) {
        SCOPED_TRACE(board.file);
        ScratchDirectory directory;
        const std::string name = std::filesystem::path(board.file).filename().string();
        std::vector<std::string> arguments = board.arguments;
        arguments.push_back(name);
        DoorNode node({.program = appgen_program, .directory = directory.path(), .line = board.line,
                       .drop_file = name, .drop_file_text = board_drop_file(board.file), .arguments = arguments,
                       .door_descriptor = 5});
        DoorCaller& caller = node.caller();
        ASSERT_TRUE(caller.wait_until([&] { return caller.text(18).find("GENERAToR v.001") != std::string::npos; }))
            << node.errors();
        caller.line("");
        caller.line("app");
        caller.line("Nightowl");
        ASSERT_TRUE(caller.wait_until([&] { return caller.text(2).starts_with("Full Name :"); }));
        caller.type("\x04nc");
        EXPECT_TRUE(exited_with_zero(node.wait_for_exit()));
        EXPECT_EQ(directory.read("app"), record_of({"Nightowl"}));
        EXPECT_EQ(directory.read(name), board_drop_file(board.file)) << "the board's file as it was";
    }
}

// ---------------------------------------------------------------------------
// What cannot be used
// ---------------------------------------------------------------------------

TEST_F(Door, ACallerWhoseTerminalIsNoAnsiOneIsToldSoInOnePlainLine) {
    DoorNode& node = start({.emulation = "0"});
    const int status = node.wait_for_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    EXPECT_EQ(node.caller().data(),
              "Sorry: this door needs an ANSI terminal. Switch your terminal to ANSI and come back.\r\n");
    EXPECT_EQ(node.caller().commands(), "");
    // At the board's own console too.
    directory_.write("local.sys", "0\r\n0\r\n0\r\nVoRN HQ\r\n1\r\nSysop\r\nVexil\r\n255\r\n30\r\n0\r\n1\r\n");
    const RefusedDoor local = run_refused_door(appgen_program, directory_.path(), {"--door32", "local.sys"});
    EXPECT_TRUE(WIFEXITED(local.status) && WEXITSTATUS(local.status) == 2) << local.status;
}

TEST_F(Door, ADropFileOrCommandLineThatCannotBeUsedIsSaidInOneLine) {
    directory_.write("short.sys", "2\r\n5\r\n38400\r\nVoRN HQ\r\n7\r\n");
    directory_.write("comm.sys", "9\n5\n38400\nVoRN HQ\n7\nJo\nNightowl\n10\n30\n1\n1\n");
    directory_.write("closed.sys", "2\n99\n38400\nVoRN HQ\n7\nJo\nNightowl\n10\n30\n1\n1\n");
    directory_.write("file.sys", "2\n1\n38400\nVoRN HQ\n7\nJo\nNightowl\n10\n30\n1\n1\n");
    std::string door_sys = board_drop_file("synchronet/DOOR.SYS");
    door_sys.replace(door_sys.find("\n1800\n"), 6, "\nsoon\n");
    directory_.write("DOOR.SYS", door_sys);
    directory_.write("EXITINFO.BBS", "");
    constexpr std::string_view usage =
        "appgen: usage: [--stdio-door] [--drop-file FILE | --door32 DOOR32.SYS] [--idle-minutes N]\n";
    struct Refused {
        std::vector<std::string> arguments;
        std::string error;
    };
    const auto refused = std::to_array<Refused>({
        {{"--door32", "missing.sys"}, "appgen: missing.sys: No such file or directory\n"},
        {{"--door32", "short.sys"}, "appgen: short.sys: line 6: missing\n"},
        {{"--door32", "comm.sys"}, "appgen: comm.sys: line 1: the comm type is not 0, 1 or 2\n"},
        {{"--door32", "closed.sys"}, "appgen: closed.sys: line 2: descriptor 99 is not open\n"},
        {{"--door32", "file.sys"}, "appgen: file.sys: line 2: descriptor 1 is not a socket\n"},
        {{"--drop-file", "DOOR.SYS"}, "appgen: DOOR.SYS: line 18: the seconds left are not a number\n"},
        {{"--drop-file", "EXITINFO.BBS"},
         "appgen: EXITINFO.BBS: not a drop file by its name: DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT\n"},
        {{"--door32"}, std::string(usage)},
        {{"--stdio-door", "app.txt"}, std::string(usage)},
        {{"--door32", "comm.sys", "--drop-file", "DOOR.SYS"}, std::string(usage)},
        {{"--idle-minutes", "5"}, std::string(usage)},
        {{"--stdio-door", "--idle-minutes", "soon"}, std::string(usage)},
    });
    for (const Refused& wrong : refused) {
        const RefusedDoor door = run_refused_door(appgen_program, directory_.path(), wrong.arguments);
        EXPECT_TRUE(WIFEXITED(door.status) && WEXITSTATUS(door.status) == 2) << wrong.error;
        EXPECT_EQ(door.errors, wrong.error);
    }
    EXPECT_EQ(directory_.entry_count(), 6u) << "nothing made";
}

TEST_F(Door, AFileSizeLimitFailsTheSaveAndLeavesNoFile) {
    DoorNode& node = start({.file_size_limit = 100});
    DoorCaller& caller = node.caller();
    std::string typed = "\r\0app\r\0"s;
    for (std::string_view answer : example_answers) typed += std::string(answer) + "\r\0"s;
    caller.send_raw(typed);
    // The reason below the prompt, which asks for another name; none comes.
    EXPECT_TRUE(caller.wait_until([&] { return caller.text(21).starts_with("File too large"); })) << caller.text(21);
    caller.type("\x04");
    const int status = node.wait_for_exit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << "not ended by SIGXFSZ: " << status;
    EXPECT_EQ(node.errors(), "appgen: app: not saved: File too large\n");
    EXPECT_EQ(directory_.entry_count(), 1u) << "only door32.sys: no empty file left";
}
