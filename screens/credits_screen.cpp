// ============================================================================
// Credits screen
// ============================================================================
// The credit line Programmed by Vexil -/- [VoRN] on row 11, columns 24 to 53,
// written four times over: all dark grey, then light grey from the second
// character, then bright white from the third, then dark grey again on the
// first letters of the later words.  Each word ends up shaded from dark at
// its start to bright.  Its blanks are cursor moves and stay black.

#include "screens/credits_screen.h"

#include "console/console.h"
#include "console/spoken_words.h"
#include "screens/colours.h"

namespace {

using namespace colour;
using namespace layout;

constexpr ScreenText credits_screen = screen_text<
    black_background, clear, cursor_to<11, 24>,
    dark_grey_on_black, "Programmed", right<1>, "by", right<1>, "Vexil", right<1>, "-/-", right<1>, "[VoRN]",
    left<29>, normal, "rogrammed", right<1>, "by", right<1>, "Vexil", right<1>, "-/-", right<1>, "[VoRN]",
    left<29>, normal, "ro", bright_white_on_black, "grammed", right<2>, "y", right<3>, "xil", right<3>, "-",
    right<3>, "oRN]",
    left<19>, dark_grey_on_black, "b", right<2>, "V", right<5>, "-", right<3>, "[", normal>;

constexpr auto credits_words = spoken<48>(credits_screen);
static_assert(credits_words.view() == "Programmed by Vexil -/- [VoRN]");

}  // namespace

void show_credits(Console& console) {
    console.write_text(credits_screen);
    console.say(credits_words.view());
}
