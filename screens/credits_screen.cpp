// ============================================================================
// Credits screen
// ============================================================================
// The credit line Programmed by Vexil -/- [VoRN] on row 11, columns 24 to 53,
// written four times over: all dark grey, then light grey from the second
// character, then bright white from the third, then dark grey again on the
// first letters of the later words.  Each word ends up shaded from dark at
// its start to bright.  Its blanks are cursor moves and stay black.

#include "screens/credits_screen.h"

#include <string_view>

#include "console/console.h"
#include "console/spoken_words.h"

namespace {

constexpr std::string_view credits_screen =
    "\033[40m\033[2J\033[11;24H"
    "\033[0;1;30mProgrammed\033[Cby\033[CVexil\033[C-/-\033[C[VoRN]\033[29D"
    "\033[0mrogrammed\033[Cby\033[CVexil\033[C-/-\033[C[VoRN]\033[29D"
    "\033[0mro\033[0;1mgrammed\033[2Cy\033[3Cxil\033[3C-\033[3CoRN]\033[19D"
    "\033[0;1;30mb\033[2CV\033[5C-\033[3C[\033[0m";

constexpr auto credits_words = spoken<48>(credits_screen);
static_assert(credits_words.view() == "Programmed by Vexil -/- [VoRN]");

}  // namespace

void show_credits(Console& console) {
    console.write_text(credits_screen);
    console.say(credits_words.view());
}
