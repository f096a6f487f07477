// ============================================================================
// The console's set-up on POSIX: a terminal on the standard input and
// output, or not
// ============================================================================
// A terminal is drawn on in the dialect and character set that its TERM,
// its environment and its locale tell (terminal_profile.h), and its keys
// come as bytes, decoded.  The terminal is in key mode for the whole run,
// and the console draws its screen again after a stop or a new window
// size.  Keys typed at a terminal with the output redirected draw
// the screen on that terminal, which is opened again for it, as
// interactive tools do; the output gets the recording.  The screen goes
// out as far as the terminal takes it, the rest during the waits for input
// (terminal_output.h).  A standard input open for writing alone (nohup's,
// where it was a terminal) leaves the keys to the controlling terminal, as
// less takes them.

#include "console/console_setup.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/input/descriptor_bytes.h"
#include "console/input/redirected_input.h"
#include "console/posix/terminal_mode.h"
#include "console/posix/terminal_output.h"
#include "console/terminal_profile.h"
#include "system/standard_descriptors.h"

namespace {

bool is_character_device(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

// The locale's character set, which the terminal is taken to speak.
Codeset locale_codeset() {
    std::setlocale(LC_CTYPE, "");
    return Codeset::named(nl_langinfo(CODESET));
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool line_feed_returns(int terminal) {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

// 80 x 25 where the terminal does not say.
WindowSize window_size_of(int terminal) {
    winsize size{};
    if (ioctl(terminal, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {Screen::width, Screen::height};
    return {size.ws_col, size.ws_row};
}

// The window's size as last asked, asked again only after a signal that
// may have changed it (RedrawSignals::changes).
std::function<WindowSize()> watched_window_size(int terminal) {
    return [terminal, size = std::optional<WindowSize>(), changes_seen = 0]() mutable {
        if (!size || changes_seen != RedrawSignals::changes()) {
            changes_seen = RedrawSignals::changes();
            size = window_size_of(terminal);
        }
        return *size;
    };
}

// What TERM, the environment and the locale say of the terminal.
TermEnvironment environment_of_term() {
    return {
        .term = environment("TERM"),
        .colorterm = environment("COLORTERM"),
        .appgen_colours = environment("APPGEN_COLOURS"),
        .codeset = locale_codeset(),
        .remote = std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr,
        .inside_tmux = std::getenv("TMUX") != nullptr,
    };
}

// What the line says once in key mode: the keys' special characters, and
// the screen's output processing.
TermLine line_of(const TerminalMode& mode, int screen) {
    TermLine line;
    line.line_feed_returns = screen >= 0 && line_feed_returns(screen);
    if (mode.active()) {
        const cc_t* special = mode.own_modes().c_cc;
        line.keys = {
            .interrupt = special[VINTR],
            .quit = special[VQUIT],
            .suspend = special[VSUSP],
            .end_of_file = special[VEOF],
        };
        line.erase_character = special[VERASE];
    }
    return line;
}

// The terminal that shows the screen: the standard output, or else the
// terminal that the keys come from, opened again for it; none where
// neither is one.
std::optional<TerminalOutput> screen_output_for(int keys, bool keys_are_typed, int output_fd, bool output_is_terminal) {
    if (output_is_terminal) return std::optional<TerminalOutput>(std::in_place, output_fd, open_terminal_anew(output_fd));
    if (!keys_are_typed) return std::nullopt;
    const int own = open_terminal_anew(keys);
    if (own < 0) return std::nullopt;
    return std::optional<TerminalOutput>(std::in_place, -1, own);
}

// Open, but not for reading: nohup gives such a /dev/null in place of a
// terminal, and `0>/dev/null` is one.  A closed descriptor is none.
bool open_but_unreadable(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
#ifdef O_PATH
    if (flags & O_PATH) return true;
#endif
    return (flags & O_ACCMODE) == O_WRONLY;
}

// The controlling terminal, for the keys where the standard input cannot
// give them; -1 where it gives them, or was closed at the start (which is
// an input error, told), or there is no such terminal.
int open_for_the_keys(int input) {
    if (held_closed(input) || !open_but_unreadable(input)) return -1;
    return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// A descriptor of the set-up's own, closed with it.
struct OwnDescriptor {
    explicit OwnDescriptor(int opened) : fd(opened) {}
    ~OwnDescriptor() {
        if (fd >= 0) close(fd);
    }
    OwnDescriptor(const OwnDescriptor&) = delete;
    OwnDescriptor& operator=(const OwnDescriptor&) = delete;
    const int fd;
};

// Only a terminal's character set matters, and the locale is looked up
// only where one is involved; a recording keeps CP437.
struct PosixConsoleSetup final : ConsoleSetup {
    PosixConsoleSetup(int input_fd, int output_fd, std::string& screen_bytes, WaitHooks hooks)
        : own_keys(open_for_the_keys(input_fd)),
          keys(own_keys.fd >= 0 ? own_keys.fd : input_fd),
          keys_are_typed(isatty(keys)),
          output_is_terminal(isatty(output_fd)),
          screen_output(screen_output_for(keys, keys_are_typed, output_fd, output_is_terminal)),
          screen_terminal(screen_output ? screen_output->fd() : -1),
          environment(screen_terminal >= 0 || keys_are_typed ? std::optional(environment_of_term()) : std::nullopt),
          terminal_mode(keys, screen_terminal,
                        environment ? term_dialect(*environment).attributes_reset() : std::string_view()),
          redraw_signals(environment.has_value()) {
        input_is_terminal = terminal_mode.active();
        std::optional<TerminalProfile> profile;
        if (environment) profile = profile_for_term(*environment, line_of(terminal_mode, screen_terminal));
        if (screen_terminal >= 0 || input_is_terminal) screen = std::make_unique<Screen>();
        if (screen_terminal >= 0) renderer = profile->renderer(screen_bytes, watched_window_size(screen_terminal));
        if (!output_is_terminal) {
            recording_fd = output_fd;
            recording_is_device = is_character_device(output_fd);
        }
        // Whatever the keys come from, their waits send what waits of the
        // screen.
        std::unique_ptr<DescriptorBytes> bytes =
            input_is_terminal ? DescriptorBytes::of_terminal(keys) : std::make_unique<DescriptorBytes>(keys);
        if (screen_output) bytes->send_while_waiting(*screen_output);
        if (input_is_terminal) {
            input = profile->keyboard(std::move(bytes), *screen, std::move(hooks));
            names_typed_in = profile->codeset;
        } else {
            input = std::make_unique<RedirectedInput>(std::move(bytes), std::move(hooks),
                                                      [] { return locale_codeset().utf8(); });
        }

        // A reader that went away, or a file size limit, must not end the
        // run: the write fails instead, and the end of the run reports it.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
    }

    bool screen_is_ours() const override { return screen_terminal < 0 || !screen_foreground.in_background(); }
    bool send_screen(std::string_view bytes) override { return !screen_output || screen_output->send(bytes); }
    bool screen_busy() const override { return screen_output && screen_output->busy(); }
    bool settle_screen() override { return screen_output && screen_output->settle(settling_patience); }

    // Little enough that an Escape ends the run at once on a terminal that
    // reads slowly; long enough for one that is only a little behind.
    static constexpr std::chrono::milliseconds settling_patience{10};

    const OwnDescriptor own_keys;    // the controlling terminal, where the standard input cannot be read
    const int keys;                  // the descriptor the input is read from
    const bool keys_are_typed;       // at a terminal
    const bool output_is_terminal;
    std::optional<TerminalOutput> screen_output;  // where a terminal shows the screen
    const int screen_terminal;                    // -1: no terminal shows the screen
    const std::optional<TermEnvironment> environment;  // where a terminal is involved
    TerminalMode terminal_mode;
    RedrawSignals redraw_signals;
    mutable Foreground screen_foreground{screen_terminal};
};

}  // namespace

std::unique_ptr<ConsoleSetup> open_standard_console(std::string& screen_bytes, WaitHooks hooks) {
    return std::make_unique<PosixConsoleSetup>(0, 1, screen_bytes, std::move(hooks));
}
