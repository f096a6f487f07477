// The Windows door under wine, on a Windows board's socket: the board
// (support/door_board_windows.cpp) listens, says its port, takes the
// connection, writes DOOR32.SYS with the accepted SOCKET and starts the
// door with it inherited; the caller here is the same telnet client as for
// the Linux door, against the same screens.  The Windows build's tests run
// it (tests/run-cross windows), naming wine, the door and the board in
// WINE, APPGEN_WINDOWS_PROGRAM and DOOR_BOARD_WINDOWS_PROGRAM.
//
// What wine cannot show: the door's Winsock calls on the socket, as wine's
// Winsock knows no socket that another process made, and the door reads
// and writes it as a file there; and a caller's hang-up at a wait, as wine
// completes no read of such a socket at its end.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/child_process.h"
#include "support/cloexec_pipe.h"
#include "support/door_caller.h"
#include "support/example_application.h"
#include "support/recorded_run.h"
#include "support/scratch_directory.h"
#include "support/screen_comparison.h"
#include "support/wait_status.h"

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

class WineDoor : public ::testing::Test {
protected:
    void SetUp() override {
        wine_ = variable("WINE");
        door_ = variable("APPGEN_WINDOWS_PROGRAM");
        board_ = variable("DOOR_BOARD_WINDOWS_PROGRAM");
        if (!wine_ || !door_ || !board_)
            GTEST_SKIP() << "run from the Windows build's tests, which name wine, the door and the board";
    }
    void TearDown() override {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The board started under wine, and its caller connected.
    DoorCaller& call() {
        int port_pipe[2];
        if (!cloexec_pipe(port_pipe)) throw std::runtime_error("pipe");
        const CommandLine command(wine_, {board_, door_, "30"});
        pid_ = fork();
        if (pid_ == 0) {
            dup2(port_pipe[1], 1);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, 0);
            start_in(directory_.path(), {}, command);
        }
        close(port_pipe[1]);
        std::string port;
        for (char c; read(port_pipe[0], &c, 1) == 1 && c != '\n';) port += c;
        close(port_pipe[0]);
        if (port.empty()) throw std::runtime_error("the board said no port");

        const int line = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
        if (connect(line, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("the caller cannot connect");
        caller_.emplace(line, true);
        return *caller_;
    }

    void expect_shows(const Screen& screen, const std::string& where) {
        std::string last;
        EXPECT_TRUE(caller_->wait_until([&] {
            last = difference(*caller_, screen);
            return last.empty();
        })) << where << ": " << last;
    }

    // The board's status, which is the door's; -1 after 10 s.
    int board_status() {
        int status = -1;
        for (int waited = 0; waited < 1000; ++waited) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) return status;
            usleep(10'000);
        }
        return -1;
    }

    const char* wine_ = nullptr;
    const char* door_ = nullptr;
    const char* board_ = nullptr;
    pid_t pid_ = -1;
    ScratchDirectory directory_;
    std::optional<DoorCaller> caller_;
};

}  // namespace

TEST_F(WineDoor, TheExampleOnTheBoardsSocketShowsTheLinuxScreensAndSavesTheExample) {
    const RecordedRun run = recorded_example();
    DoorCaller& caller = call();
    expect_shows(run.at_wait(0), "the title");
    caller.line("");
    expect_shows(run.at_wait(1), "the name");
    caller.line("nul.txt");  // a device on Windows
    EXPECT_TRUE(caller.wait_until([&] { return caller.text(21).starts_with("Not a plain file name"); }));
    caller.line("app");
    for (std::size_t i = 0; i < example_answers.size(); ++i) {
        expect_shows(run.at_wait(2 + i), "answer " + std::to_string(i + 1));
        ASSERT_FALSE(HasFailure());
        caller.line(example_answers[i]);
    }
    expect_shows(run.at_wait(25), "the notice");
    caller.type("n");
    expect_shows(run.at_wait(26), "the credits");
    caller.type("c");
    EXPECT_TRUE(exited_with_zero(board_status()));
    EXPECT_EQ(directory_.read("app"), example_record);
    EXPECT_FALSE(directory_.exists("nul.txt"));
}
