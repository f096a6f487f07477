#include "console/console.h"

#include <csignal>
#include <cstdlib>
#include <clocale>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/crlf.h"
#include "console/fd_io.h"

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

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: the colour reset, the whole screen erased, the cursor home.
constexpr std::string_view recorded_clear = "\033[0m\033[2J\033[H";

// The current colour as the PC's texts say it: "\033[0;1;31;41m".
std::string pc_sgr(std::uint8_t attribute) {
    using namespace pc_colour;
    std::string sgr = "\033[0";
    if (foreground(attribute) & bright) sgr += ";1";
    sgr += ";3" + std::to_string(to_ansi[foreground(attribute) & 0x07]);
    sgr += ";4" + std::to_string(to_ansi[background(attribute)]);
    return sgr + "m";
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

// Only a terminal's character set matters, and the locale is looked up
// only where one is involved; a recording keeps CP437.
Console::Console()
    : output_is_terminal_(isatty(output_fd)),
      output_is_device_(!output_is_terminal_ && is_device(output_fd)),
      terminal_mode_(input_fd),
      codeset_(output_is_terminal_ || terminal_mode_.active() ? locale_codeset() : Codeset::named("CP437")),
      redraw_signals_(output_is_terminal_ || terminal_mode_.active()),
      renderer_(output_is_terminal_ ? std::optional<VtRenderer>(VtRenderer::Settings{VtRenderer::glyphs_for(codeset_),
                                                                                     line_feed_returns(output_fd)})
                                    : std::nullopt),
      keyboard_(InputDevice(input_fd, redraw_signals_.wait_mask()), terminal_keys(terminal_mode_, codeset_), screen_,
                {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }}) {
    // A reader that went away must not end the run: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
}

Console::~Console() {
    if (renderer_) {
        show();
        renderer_->finish(output_buffer_);
    }
    send_buffered();
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

void Console::send_buffered() {
    if (!output_failed_ && !output_buffer_.empty())
        output_failed_ = write_all(output_fd, output_buffer_) != output_buffer_.size();
    output_buffer_.clear();
}

// Before each wait and at the end: a terminal gets what changed on its
// screen, a recording what it holds so far.
void Console::show() {
    if (renderer_) {
        winsize size{};
        if (ioctl(output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            size.ws_col = Screen::width;
            size.ws_row = Screen::height;
        }
        renderer_->update(screen_, size.ws_col, size.ws_row, output_buffer_);
    }
    send_buffered();
}

void Console::redraw() {
    if (renderer_) renderer_->forget_what_is_shown();
    show();
}

void Console::write_text(std::string_view text) {
    screen_.write(text);
    if (renderer_) return;
    append_with_crlf(output_buffer_, text);
    if (!output_is_device_ && output_buffer_.size() >= recording_buffer_size) send_buffered();
}

void Console::clear_screen() {
    screen_.clear(pc_colour::normal);
    if (renderer_) return;
    output_buffer_ += recorded_clear;
    output_buffer_ += pc_sgr(screen_.attribute());
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > Screen::width || row < 1 || row > Screen::height) return;
    screen_.move_cursor(column, row);
    if (renderer_) return;
    output_buffer_ += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() { return keyboard_.read_key(); }

std::size_t Console::read_word(std::span<char> destination) { return keyboard_.read_word(destination); }

std::string Console::as_typed(std::string_view word) const {
    if (!terminal_mode_.active()) return std::string(word);
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += codeset_.encode(character);
    }
    return typed;
}
