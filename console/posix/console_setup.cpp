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
// interactive tools do; the output gets the recording.

#include "console/console_setup.h"

#include <climits>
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
#include "console/terminal_profile.h"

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

// What TERM, the environment and the locale say of the terminal.
TermEnvironment environment_of_term() {
    return {
        .term = environment("TERM"),
        .colorterm = environment("COLORTERM"),
        .appgen_colours = environment("APPGEN_COLOURS"),
        .codeset = locale_codeset(),
        .remote = std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr,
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

// The terminal that the keys come from, opened again to show the screen:
// by its name, or as the controlling terminal where it is that; -1 where
// neither opens.
int open_for_the_screen(int keys) {
    struct stat keys_status {};
    if (fstat(keys, &keys_status) != 0) return -1;
    char name[PATH_MAX];
    if (ttyname_r(keys, name, sizeof name) == 0) {
        const int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_rdev == keys_status.st_rdev) return fd;
        if (fd >= 0) close(fd);
    }
    if (tcgetsid(keys) < 0) return -1;
    return open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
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
        : output_is_terminal(isatty(output_fd)),
          own_screen(!output_is_terminal && isatty(input_fd) ? open_for_the_screen(input_fd) : -1),
          screen_terminal(output_is_terminal ? output_fd : own_screen.fd),
          environment(screen_terminal >= 0 || isatty(input_fd) ? std::optional(environment_of_term()) : std::nullopt),
          terminal_mode(input_fd, screen_terminal,
                        environment ? term_dialect(*environment).attributes_reset() : std::string_view()),
          redraw_signals(environment.has_value()) {
        input_is_terminal = terminal_mode.active();
        std::optional<TerminalProfile> profile;
        if (environment) profile = profile_for_term(*environment, line_of(terminal_mode, screen_terminal));
        if (screen_terminal >= 0 || input_is_terminal) screen = std::make_unique<Screen>();
        if (screen_terminal >= 0) {
            screen_fd = screen_terminal;
            renderer = profile->renderer(screen_bytes, [terminal = screen_terminal] { return window_size_of(terminal); });
        }
        if (!output_is_terminal) {
            recording_fd = output_fd;
            recording_is_device = is_character_device(output_fd);
        }
        if (input_is_terminal) {
            input = profile->keyboard(DescriptorBytes::of_terminal(input_fd), *screen, std::move(hooks));
            names_typed_in = profile->codeset;
        } else {
            input = std::make_unique<RedirectedInput>(std::make_unique<DescriptorBytes>(input_fd), std::move(hooks));
        }

        // A reader that went away, or a file size limit, must not end the
        // run: the write fails instead, and the end of the run reports it.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
    }

    bool screen_is_ours() const override { return screen_terminal < 0 || !in_background_of(screen_terminal); }

    const bool output_is_terminal;
    const OwnDescriptor own_screen;  // the keys' terminal opened again, where the output is redirected
    const int screen_terminal;       // -1: no terminal shows the screen
    const std::optional<TermEnvironment> environment;  // where a terminal is involved
    TerminalMode terminal_mode;
    RedrawSignals redraw_signals;
};

}  // namespace

std::unique_ptr<ConsoleSetup> open_standard_console(std::string& screen_bytes, WaitHooks hooks) {
    return std::make_unique<PosixConsoleSetup>(0, 1, screen_bytes, std::move(hooks));
}
