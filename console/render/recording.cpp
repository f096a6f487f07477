#include "console/render/recording.h"

namespace {

// The PC's line end, on every system.
constexpr std::string_view line_end = "\r\n";

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: the colour reset, the whole screen erased, the cursor home.
constexpr std::string_view recorded_clear = "\033[0m\033[2J\033[H";

void append_number(std::string& out, int n) {
    if (n >= 10) append_number(out, n / 10);
    out += static_cast<char>('0' + n % 10);
}

}  // namespace

void Recording::write_text(std::string_view text) {
    reader_.read(
        text, [](std::string_view) {},
        [this](char final_byte, std::string_view parameters) {
            if (final_byte == 'm') attribute_ = Screen::after_sgr(attribute_, parameters);
        });
    for (std::size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
        out_.append(text.substr(0, line_feed)).append(line_end);
        text.remove_prefix(line_feed + 1);
    }
    out_.append(text);
}

// Then the colour in effect, as the PC's texts say it: "\033[0;1;31;41m".
void Recording::clear_screen() {
    using namespace pc_colour;
    out_ += recorded_clear;
    out_ += "\033[0";
    if (foreground(attribute_) & bright) out_ += ";1";
    out_ += ";3";
    append_number(out_, to_ansi[foreground(attribute_) & 0x07]);
    out_ += ";4";
    append_number(out_, to_ansi[background(attribute_)]);
    out_ += 'm';
}

void Recording::move_cursor(int column, int row) {
    out_ += "\033[";
    append_number(out_, row);
    out_ += ';';
    append_number(out_, column);
    out_ += 'H';
}
