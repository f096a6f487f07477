#pragma once
// ============================================================================
// A BBS caller and the board's node that starts a door for them
// ============================================================================
// The caller is the far end of the door's line: a telnet client of its own
// (it answers the door's offers as a client does, reports a window size on
// request, ends its lines with CR NUL and doubles its 255s) or a plain line,
// reading what comes through libvterm, CP437 decoded, as an ANSI-BBS
// terminal of 80 x 25 that shows SGR 1 as bright.  The node is the board: it
// listens on 127.0.0.1, takes the caller's connection, writes DOOR32.SYS
// with the accepted socket's number and starts the door with that
// descriptor inherited, as Synchronet and Maximus do; or it starts the door
// on a socket pair or a pseudo-terminal of its own, as its standard input
// and output (ENiGMA½'s, Synchronet's stdio doors) or as a serial line.
//
// Every wait is bounded, and a test fails at the first that runs out: after
// it the caller waits no more, and the node ends the door at once.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_session.h"

struct VTerm;
struct VTermScreen;

class DoorCaller {
public:
    // The caller's end of a line, which it owns.
    DoorCaller(int line, bool telnet);
    ~DoorCaller();
    DoorCaller(const DoorCaller&) = delete;
    DoorCaller& operator=(const DoorCaller&) = delete;

    // Keys as a client sends them: on telnet each 255 doubled.
    void type(std::string_view keys);
    // A line and Enter: CR NUL on telnet, CR otherwise.
    void line(std::string_view text);
    // Bytes as they stand, telnet commands included.
    void send_raw(std::string_view bytes);
    // The window takes a new size and the client reports it (NAWS).
    void resize(int columns, int rows);
    // The line closed from the caller's end.
    void hang_up();

    // Reads what comes until the condition holds of the screen; false when
    // it does not within 10 s, and at once after any wait that ran out.
    bool wait_until(const std::function<bool()>& condition);
    bool gave_up() const { return gave_up_; }
    // Reads what comes for that long.
    void read_for(std::chrono::milliseconds time);
    // Whether the door's end closed the line (after a read that found it so).
    bool closed() const { return closed_; }

    ScreenCell cell(int column, int row) const;  // 1-based, column first
    std::string text(int row, int first_column = 1, int last_column = 80) const;  // UTF-8
    int cursor_column() const;
    int cursor_row() const;

    const std::string& data() const { return data_; }                // the door's bytes, telnet taken out
    const std::string& commands() const { return commands_; }        // the telnet commands the door sent

private:
    bool pump(int timeout_ms);
    void take(std::string_view bytes);
    void report_size();

    int line_ = -1;
    bool telnet_;
    bool closed_ = false;
    std::string data_, commands_;
    // The telnet parser's state across reads.
    enum class Parser { data, command, option, subnegotiation, subnegotiation_command } parser_ = Parser::data;
    unsigned char verb_ = 0;
    bool size_asked_ = false;
    bool gave_up_ = false;
    int columns_ = 80, rows_ = 25;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// A door started by a board's node, and its caller.
class DoorNode {
public:
    enum class Line { telnet_socket, standard_socket, standard_terminal, serial_terminal };

    struct Options {
        std::filesystem::path program{};
        std::filesystem::path directory{};
        Line line = Line::telnet_socket;
        std::string drop_file = "door32.sys";  // in the directory, as a node's own
        std::string minutes = "30";  // DOOR32.SYS's lines 9 and 10
        std::string emulation = "1";
        // A board's own drop file in place of the DOOR32.SYS written for the
        // line, and the door's command line in place of the line's.
        std::optional<std::string> drop_file_text{};
        std::optional<std::vector<std::string>> arguments{};
        std::vector<std::string> more_arguments{};  // after the line's
        int door_descriptor = -1;  // the number of the door's end of a socket in the door, as the board's
        int door_send_buffer = 0;  // SO_SNDBUF of the door's socket, if set
        int caller_receive_buffer = 0;  // SO_RCVBUF of the caller's
        long file_size_limit = -1;  // RLIMIT_FSIZE, in bytes
    };

    explicit DoorNode(const Options& options);
    ~DoorNode();
    DoorNode(const DoorNode&) = delete;
    DoorNode& operator=(const DoorNode&) = delete;

    DoorCaller& caller() { return *caller_; }
    // The door's wait status, the caller reading meanwhile or not; fails
    // the test after 10 s.
    enum class Reading { on, stopped };
    int wait_for_exit(Reading reading = Reading::on);
    bool has_exited();
    // What the door wrote on standard error.
    std::string errors();
    pid_t pid() const { return pid_; }
    // The modes of a pseudo-terminal line, at the start and now.
    const termios& terminal_modes_at_start() const { return modes_at_start_; }
    termios terminal_modes() const;

private:
    pid_t pid_ = -1;
    int terminal_ = -1;  // the door's end of a pseudo-terminal, kept open here
    termios modes_at_start_{};
    bool exited_ = false;
    int status_ = 0;
    int errors_ = -1;
    std::optional<DoorCaller> caller_;
};

// The door started with these arguments and no line (a drop file that is
// refused, a wrong command line): its wait status and standard error.
struct RefusedDoor {
    int status;
    std::string errors;
};
RefusedDoor run_refused_door(const std::filesystem::path& program, const std::filesystem::path& directory,
                             const std::vector<std::string>& arguments);
