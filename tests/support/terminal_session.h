#pragma once
// ============================================================================
// A program run in a pseudo-terminal of 80 x 25, its screen kept by libvterm
// ============================================================================
// What a user sees: every byte the program writes goes through a real
// terminal emulator, and the test reads back cells, colours and the cursor.
// Typed bytes go in through the terminal's line discipline, with its echo
// and editing, just as from a keyboard.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/erase_without_colour.h"

struct VTerm;
struct VTermScreen;

// Colours are palette indexes: 0-7 normal, 8-15 bright; -1 the default;
// -2 a 24-bit colour, whose 0xRRGGBB is in the _rgb field.
struct ScreenCell {
    char32_t character;
    int foreground;
    int background;
    bool bold;
    bool decorated;  // underlined, italic, blinking, reversed, struck out or in another font
    int foreground_rgb = -1;
    int background_rgb = -1;
};

class TerminalSession {
public:
    struct Options {
        std::filesystem::path program;
        std::vector<std::string> arguments{};
        std::filesystem::path directory;
        bool bold_is_bright = true;  // whether the emulator shows SGR 1 as a bright colour
        // Whether an erase fills in the background colour in effect, or in
        // the default colours, as GNU screen's (whose TERM is then screen*).
        bool erases_in_colour = true;
        std::string locale = "C.UTF-8";
        // Started as a shell with job control starts a job: the session
        // leader waits while the program runs in a foreground process group
        // of its own, which a stop then really stops.  The leader ignores
        // the hang-up, so that the program meets a dead terminal alone.
        bool job_control = false;
        bool nonblocking = false;                   // O_NONBLOCK left set on the shared terminal
        bool ignore_hangup = false;                 // started under nohup
        bool raw_terminal = false;                  // started on a terminal already raw (stty raw -echo)
        std::vector<int> keys_switched_off{};       // special characters undefined (stty intr undef): VINTR, ...
        std::string typed_before_start{};           // keys typed before the program starts, in the terminal's modes
        std::string shown_before_start{};           // what another program left on the terminal: modes, text
        std::optional<std::filesystem::path> output;  // standard output redirected there
        bool input_closed = false;                    // started with descriptor 0 closed
        bool output_closed = false;                   // started with descriptor 1 closed (appgen >&-)
        std::optional<rlim_t> file_size_limit;        // RLIMIT_FSIZE, in bytes
        std::vector<std::pair<std::string, std::string>> environment{};  // set for the program
    };

    explicit TerminalSession(const Options& options);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void type(std::string_view bytes);
    // Bytes that another program (a shell, a job-control notice) writes to
    // the terminal meanwhile.
    void written_by_another(std::string_view bytes);
    // A click of the left button on a cell, 1-based: the terminal's report
    // of it is typed, as the terminal's modes make it; "" where they ask
    // for none.
    std::string click(int column, int row);
    // The window takes a new size, as when the user drags it; the program
    // gets SIGWINCH.
    void resize(int columns, int rows);
    // Closes the terminal's other side, as when its window is closed.
    void hang_up();

    // Returns once the program waits in a read of its terminal with all it
    // wrote on the screen; fails the test if it ends instead.
    void wait_for_input();
    // Takes in what the program has written so far.
    void read_output() { pump(0); }
    // Takes in at most that many bytes of it, as a terminal that reads
    // slowly: whether any were there.
    bool read_output_at_most(std::size_t bytes);
    // Returns true once the condition holds of the screen, for a program
    // whose waits cannot be seen (one under wine); false when it does not
    // within 10 s, or the program ended first.
    bool wait_until(const std::function<bool()>& condition);
    // The program's wait status once it has ended; fails the test after 10 s.
    int wait_for_exit();
    // The same, without reading what the program writes meanwhile, as a
    // terminal whose reader stopped: -1 when it did not end within the time.
    int wait_for_exit_unread(std::chrono::milliseconds patience);
    bool has_exited();
    // Whether the program is stopped, waiting for a continue.
    bool stopped() const;
    // How many write calls the program has made so far (Linux's /proc).
    long write_calls() const;
    // How many bytes it has written so far, to any file (Linux's /proc).
    long bytes_written() const;
    // Whether it is asleep in a wait for input that has no time limit.
    bool waits_for_input() const;

    ScreenCell cell(int column, int row) const;       // 1-based, column first
    std::string text(int row, int first_column = 1, int last_column = 80) const;  // UTF-8, blanks kept
    int cursor_column() const;
    int cursor_row() const;
    // Whether what the shell writes next shows in the terminal's own colours.
    bool colours_are_default() const;
    // Whether the whole screen is shown in reverse video (DECSCNM).
    bool screen_reversed() const { return screen_modes_.reversed; }

    // The modes that libvterm leaves to the program it shows.
    struct ScreenModes {
        bool reversed = false;
        bool mouse_reported = false;
    };

    termios modes() const;          // the terminal's modes now
    void set_modes(const termios& modes);  // as a shell does for itself
    const termios& initial_modes() const { return initial_modes_; }
    const std::string& output() const { return output_; }  // every byte the program wrote
    pid_t pid() const { return program_pid_; }  // the program's own process
    // For a session that runs a shell: its waits, stops and end are watched
    // in the one program it runs now instead (Linux's /proc); false where
    // it runs none.
    bool follow_the_shells_job();

private:
    bool pump(int timeout_ms);
    void show(std::string_view bytes);  // to libvterm, as the terminal takes them
    char process_state() const;

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;          // the child: the program, or the leader that waits for it
    pid_t program_pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    termios initial_modes_{};
    std::string output_;
    std::optional<EraseWithoutColour> erase_without_colour_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    ScreenModes screen_modes_;
};

// A cell of a libvterm screen, 1-based, column first: what the sessions
// here and a door's caller read.
ScreenCell cell_of(VTermScreen* screen, int column, int row);

// Why a session here cannot see the program wait for input, which every
// wait_for_input needs; empty where it can.
std::string_view waits_hidden_because();

// The whole of the modes, compared before and after a run: flags, line
// discipline, control characters and speeds.
bool same_modes(const termios& a, const termios& b);
