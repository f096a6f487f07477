#include "console/render/recording.h"

#include "console/render/ecma48.h"

namespace {

using ecma48::append_number;
namespace sgr = ecma48::sgr;

// The PC's line end, on every system.
constexpr std::string_view line_end = "\r\n";

}  // namespace

void Recording::write_text(std::string_view text) {
    reader_.read(
        text, [](std::string_view) {},
        [this](char final_byte, std::string_view parameters) {
            if (final_byte == ecma48::SGR) attribute_ = Screen::after_sgr(attribute_, parameters);
        });
    for (std::size_t line_feed; (line_feed = text.find('\n')) != std::string_view::npos;) {
        out_.append(text.substr(0, line_feed)).append(line_end);
        text.remove_prefix(line_feed + 1);
    }
    out_.append(text);
}

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: the colour reset, the whole screen erased, the cursor home; then the
// colour in effect, as the PC's texts say it: "\033[0;1;31;41m".
void Recording::clear_screen() {
    using namespace pc_colour;
    out_ += ecma48::SGR_reset;
    out_ += ecma48::ED_whole_screen;
    out_ += ecma48::cursor_home;
    ecma48::Sgr selection(out_);
    selection << sgr::reset;
    if (foreground(attribute_) & bright) selection << sgr::bold;
    selection << sgr::foreground + to_ansi[foreground(attribute_) & 0x07]
              << sgr::background + to_ansi[background(attribute_)];
    selection.end();
}

// Both numbers, as the PC's texts write them.
void Recording::move_cursor(int column, int row) {
    out_ += ecma48::CSI;
    append_number(out_, row);
    out_ += ';';
    append_number(out_, column);
    out_ += ecma48::CUP;
}
