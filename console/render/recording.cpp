#include "console/render/recording.h"

#include "console/render/ecma48.h"

namespace {

using ecma48::append_number;
namespace sgr = ecma48::sgr;

}  // namespace

void Recording::write_text(const ScreenText& text) {
    out_ += text.recorded;
    attribute_ = text.colour(attribute_);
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
