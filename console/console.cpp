#include "console/console.h"

#include "console/crlf.h"
#include "system/fd_io.h"

namespace {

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
// Output
// ---------------------------------------------------------------------------

void Console::send_buffered() {
    if (!output_failed_ && !output_buffer_.empty())
        output_failed_ = write_all(output_fd, output_buffer_) != output_buffer_.size();
    output_buffer_.clear();
}

void Console::write_text(std::string_view text) {
    screen_.write(text);
    if (screen_drawn_) return;
    append_with_crlf(output_buffer_, text);
    if (!output_is_device_ && output_buffer_.size() >= recording_buffer_size) send_buffered();
}

void Console::clear_screen() {
    screen_.clear(pc_colour::normal);
    if (screen_drawn_) return;
    output_buffer_ += recorded_clear;
    output_buffer_ += pc_sgr(screen_.attribute());
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > Screen::width || row < 1 || row > Screen::height) return;
    screen_.move_cursor(column, row);
    if (screen_drawn_) return;
    output_buffer_ += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() { return keyboard_.read_key(); }

std::size_t Console::read_word(std::span<char> destination) { return keyboard_.read_word(destination); }
