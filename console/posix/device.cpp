// ============================================================================
// The console's device on POSIX: a terminal on the standard input and
// output, or not
// ============================================================================
// A terminal is drawn on with VT sequences in its own character set, and
// its keys come as bytes, decoded.  The terminal is in key mode for the
// whole run, and the console draws its screen again after a stop or a new
// window size.  Keys typed at a terminal with the output redirected draw
// the screen on that terminal, which is opened again for it, as
// interactive tools do; the output gets the recording.

#include "console/device.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <climits>
#include <clocale>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/input/keyboard.h"
#include "console/posix/terminal_mode.h"
#include "console/input/redirected_input.h"
#include "console/render/terminal_traits.h"
#include "console/render/vt_renderer.h"

namespace {

bool is_device(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

// The locale's character set, which the terminal is taken to speak.
Codeset locale_codeset() {
    std::setlocale(LC_CTYPE, "");
    return Codeset::named(nl_langinfo(CODESET));
}

// A lone ESC is told from a key's string by a short silence after it; over
// a network link the bytes of one key may come further apart.
std::chrono::milliseconds escape_wait() {
    const bool remote = std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr;
    return std::chrono::milliseconds(remote ? 100 : 20);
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

// The terminal's keyboard, as its special characters say.
std::unique_ptr<Input> keyboard_of(int input, const TerminalMode& mode, const Codeset& codeset, Screen& echo,
                                   WaitHooks hooks) {
    const cc_t* special = mode.own_modes().c_cc;
    const KeyDecoder::Settings decoding{
        .erase_character = special[VERASE],
        .codeset = codeset,
        .escape_wait = escape_wait(),
    };
    const Keyboard::TerminalKeys keys{
        .interrupt = special[VINTR],
        .quit = special[VQUIT],
        .suspend = special[VSUSP],
        .end_of_file = special[VEOF],
    };
    return std::make_unique<Keyboard>(std::make_unique<DecodedKeys>(DescriptorInput::of_terminal(input), hooks, decoding),
                                      keys, echo, hooks);
}

// The VT renderer for a terminal of that codeset, with what its name and
// the environment tell of it.  A function of its own, not inlined: its
// glyphs take 8 KiB of stack on the way, which a run without a terminal
// should not touch.
[[gnu::noinline]] std::unique_ptr<Renderer> vt_renderer_for(int terminal, const Codeset& codeset, std::string& out) {
    const std::string_view term = environment("TERM");
    VtRenderer::Settings settings{
        .glyphs = VtRenderer::glyphs_for(codeset),
        .line_feed_returns = line_feed_returns(terminal),
        .colours = takes_pc_palette(term, environment("COLORTERM"), environment("APPGEN_COLOURS"))
                       ? VtRenderer::Colours::pc_palette
                       : VtRenderer::Colours::terminal_palette,
        .erases_in_colour = erases_in_colour(term),
        .knows_vt_modes = true,
    };
    return std::make_unique<VtRenderer>(std::move(settings), out, [terminal] { return window_size_of(terminal); });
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

// A descriptor of the device's own, closed with it.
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
struct PosixDevice final : Device {
    PosixDevice(int input_fd, int output_fd, std::string& screen_bytes, WaitHooks hooks)
        : output_is_terminal(isatty(output_fd)),
          own_screen(!output_is_terminal && isatty(input_fd) ? open_for_the_screen(input_fd) : -1),
          screen_terminal(output_is_terminal ? output_fd : own_screen.fd),
          terminal_mode(input_fd, screen_terminal),
          codeset(screen_terminal >= 0 || terminal_mode.active() ? locale_codeset() : Codeset::named("CP437")),
          redraw_signals(screen_terminal >= 0 || terminal_mode.active()) {
        input_is_terminal = terminal_mode.active();
        if (screen_terminal >= 0 || input_is_terminal) screen = std::make_unique<Screen>();
        if (screen_terminal >= 0) {
            screen_fd = screen_terminal;
            renderer = vt_renderer_for(screen_terminal, codeset, screen_bytes);
        }
        if (!output_is_terminal) {
            recording_fd = output_fd;
            recording_is_device = is_device(output_fd);
        }
        if (input_is_terminal) {
            input = keyboard_of(input_fd, terminal_mode, codeset, *screen, std::move(hooks));
            names_typed_in = codeset;
        } else {
            input = std::make_unique<RedirectedInput>(std::make_unique<DescriptorInput>(input_fd), std::move(hooks));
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
    TerminalMode terminal_mode;
    const Codeset codeset;  // the terminal's character set
    RedrawSignals redraw_signals;
};

}  // namespace

std::unique_ptr<Device> open_standard_device(std::string& screen_bytes, WaitHooks hooks) {
    return std::make_unique<PosixDevice>(0, 1, screen_bytes, std::move(hooks));
}
