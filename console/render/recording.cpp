#include "console/render/recording.h"

#include <array>
#include <optional>

#include "console/render/ansi_sys_dialect.h"
#include "console/render/ecma48.h"

void Recording::write_text(const ScreenText& text) {
    out_ += text.recorded();
    attribute_ = text.colour()(attribute_);
}

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: in ANSI.SYS's words, the colour reset, the whole screen erased, the
// cursor home; then the colour in effect, all of it: "\033[0;1;31;41m".
void Recording::clear_screen() {
    const Dialect& ansi_sys = ansi_sys_dialect();
    out_ += ansi_sys.attributes_reset();
    ansi_sys.erase_window(out_);
    ansi_sys.move_to(out_, 1, 1);
    ansi_sys.select(out_, std::nullopt, attribute_);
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
