// ============================================================================
// Console on POSIX: a terminal on the standard input and output, or not
// ============================================================================
// A terminal is drawn on with VT sequences in its own character set, and
// its keys come as bytes, decoded.  The terminal is in key mode for the
// whole run, and the console draws its screen again after a stop or a new
// window size.

#include "console/console.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <clocale>
#include <langinfo.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/codeset.h"
#include "console/posix/terminal_mode.h"
#include "console/vt_renderer.h"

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

bool line_feed_returns(int terminal) {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

std::optional<Keyboard::TerminalKeys> terminal_keys(const TerminalMode& mode, const Codeset& codeset) {
    if (!mode.active()) return std::nullopt;
    const cc_t* special = mode.own_modes().c_cc;
    return Keyboard::TerminalKeys{
        .erase = special[VERASE],
        .interrupt = special[VINTR],
        .quit = special[VQUIT],
        .suspend = special[VSUSP],
        .end_of_file = special[VEOF],
        .codeset = codeset,
        .escape_wait = escape_wait(),
    };
}

}  // namespace

// Only a terminal's character set matters, and the locale is looked up
// only where one is involved; a recording keeps CP437.
struct Console::Device {
    Device(int input, int output)
        : output_is_terminal(isatty(output)),
          output_is_device(!output_is_terminal && is_device(output)),
          terminal_mode(input),
          codeset(output_is_terminal || terminal_mode.active() ? locale_codeset() : Codeset::named("CP437")),
          redraw_signals(output_is_terminal || terminal_mode.active()) {
        if (output_is_terminal)
            renderer.emplace(VtRenderer::Settings{VtRenderer::glyphs_for(codeset), line_feed_returns(output)});
    }

    const bool output_is_terminal;
    const bool output_is_device;  // a character device that is no terminal, as /dev/null
    TerminalMode terminal_mode;
    const Codeset codeset;  // the terminal's character set
    RedrawSignals redraw_signals;
    std::optional<VtRenderer> renderer;  // for a terminal
};

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console()
    : device_(std::make_unique<Device>(input_fd, output_fd)),
      screen_drawn_(device_->output_is_terminal),
      output_is_device_(device_->output_is_device),
      keyboard_(InputDevice(input_fd), terminal_keys(device_->terminal_mode, device_->codeset), screen_,
                {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }}) {
    // A reader that went away, or a file size limit, must not end the run:
    // the write fails instead, and the end of the run reports it.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

Console::~Console() {
    if (device_->renderer) {
        show();
        device_->renderer->finish(output_buffer_);
    }
    send_buffered();
}

// ---------------------------------------------------------------------------
// The screen on the terminal
// ---------------------------------------------------------------------------

// Before each wait and at the end: a terminal gets what changed on its
// screen, a recording what it holds so far.
void Console::show() {
    if (device_->renderer) {
        winsize size{};
        if (ioctl(output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            size.ws_col = Screen::width;
            size.ws_row = Screen::height;
        }
        device_->renderer->update(screen_, size.ws_col, size.ws_row, output_buffer_);
    }
    send_buffered();
}

void Console::redraw() {
    if (device_->renderer) device_->renderer->forget_what_is_shown();
    show();
}

// ---------------------------------------------------------------------------
// Typed words
// ---------------------------------------------------------------------------

bool Console::input_is_terminal() const { return device_->terminal_mode.active(); }

std::string Console::as_typed(std::string_view word) const {
    if (!device_->terminal_mode.active()) return std::string(word);
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += device_->codeset.encode(character);
    }
    return typed;
}
