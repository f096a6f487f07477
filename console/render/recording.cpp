#include "console/render/recording.h"

#include <array>

#include "console/render/ecma48.h"

namespace {

using ecma48::append_number;
namespace sgr = ecma48::sgr;

}  // namespace

void Recording::write_text(const ScreenText& text) {
    out_ += text.recorded();
    attribute_ = text.colour()(attribute_);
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

// Both numbers, as the PC's texts write them.  Made whole and appended
// once, as a run makes many: a cell's numbers have two digits at most.
void Recording::move_cursor(int column, int row) {
    static_assert(Screen::width < 100 && Screen::height < 100);
    std::array<char, 8> sequence{'\033', '['};
    std::size_t length = 2;
    auto put = [&sequence, &length](int number) {
        if (number >= 10) sequence[length++] = static_cast<char>('0' + number / 10);
        sequence[length++] = static_cast<char>('0' + number % 10);
    };
    put(row);
    sequence[length++] = ';';
    put(column);
    sequence[length++] = ecma48::CUP;
    out_.append(sequence.data(), length);
}
