// ============================================================================
// Title screen
// ============================================================================
// A black screen, five empty rows, the logo on rows 6 to 15, and the title
// line on row 18: the author and the group in two-tone lettering, then
// APPLiCATiON GENERAToR v.001 in brown, red and dark grey.  The cursor is
// left at column 1 of row 20 for the file-name prompt.  A screen reader
// hears the group's name and the title line.

#include "screens/title_screen.h"

#include <array>

#include "console/console.h"
#include "console/spoken_words.h"
#include "screens/colours.h"

namespace {

using namespace colour;
using namespace layout;

constexpr ScreenText opening = screen_text<black_background, clear, black_background, "\n\n\n\n\n">;

// VoRN in four boxes, columns 15-26, 30-35, 39-49 and 53-64: bright red
// over red above, dark grey over red below.  Each row starts 14 columns in;
// a row that ends on the red background sets black again before its line
// feed.
constexpr std::array<ScreenText, 10> logo_rows = {
    screen_text<bright_white_on_black, right<14>, bright_red_on_red, "\333\262\262\261", right<4>, "\333\262\262\261",
                right<3>, right<9>, "\333\262\262\262\262\262\262\261", bright_red_on_black, "\334", right<5>,
                bright_red_on_red, "\333\262\261\333\262", right<4>, "\333\262", bright_red_on_black, "\334\n">,
    screen_text<right<14>, bright_red_on_red, "\333\262\262\261", right<4>, "\333\262\262\261", right<3>, right<9>,
                "\333\262\262\261", right<3>, "\333\262\261", bright_red_on_black, "\334", right<3>, bright_red_on_red,
                "\333\262\261\333\262", bright_red_on_black, "\334", right<3>, bright_red_on_red, "\333\262\261",
                black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, bright_red_on_red, "\333\262\262\261", right<4>, "\333\262\262\261",
                right<4>, red_on_black, "\334\334\334\334", right<4>, bright_red_on_red, "\333\262\262\261", right<3>,
                "\333\262\262\261", right<3>, "\333\262\261", bright_red_on_black, "\337", bright_red_on_red,
                "\333\262", right<3>, "\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, bright_red_on_red, "\333\262\262\261", right<4>, "\333\262\262\261",
                right<3>, "\333\262\262\262\262\261", right<3>, "\333\262\262\261", red_on_black, "\334\334\334",
                bright_red_on_red, "\333\262\262\261", right<3>, "\333\262\261", bright_red_on_black, " ",
                bright_red_on_red, "\333\262", red_on_black, "\334  ", bright_red_on_red, "\333\262\261",
                black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, bright_red_on_red, "\333\262\262\261", right<4>, "\333\262\262",
                dark_grey_on_red, "\262", right<3>, bright_red_on_red, "\333\262", bright_red_on_black, "  ",
                bright_red_on_red, "\333\262", right<3>, "\333\262\262\262\262\262\262\262\262\261 ", right<3>,
                "\333\262\261", bright_red_on_black, "  ", bright_red_on_red, "\333\262", bright_red_on_black, "  ",
                bright_red_on_red, "\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, dark_grey_on_red, "\333\262\262\261", right<4>, "\333\262\262\261",
                right<3>, "\333\262", dark_grey_on_black, "  ", dark_grey_on_red, "\333\262", right<3>,
                "\333\262\262\261", red_on_black, "\337", dark_grey_on_red, "\333\262\262\261", red_on_black, "\337",
                right<4>, dark_grey_on_red, "\333\262\261", dark_grey_on_black, "  ", dark_grey_on_red, "\333\262",
                red_on_black, "\334 ", dark_grey_on_red, "\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, dark_grey_on_red, "\260\333\262\262\261", dark_grey_on_black, "  ",
                dark_grey_on_red, "\333\262\262\261", right<4>, "\333\262", dark_grey_on_black, "  ", dark_grey_on_red,
                "\333\262", right<3>, "\333\262\262\261", dark_grey_on_black, " ", dark_grey_on_red,
                "\260\333\262\262\261", right<4>, "\333\262\261", dark_grey_on_black, "  \337", dark_grey_on_red,
                "\333\262", dark_grey_on_black, " ", dark_grey_on_red, "\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, dark_grey_on_red, " \260\333\262\262\261\333\262\262\261", right<5>,
                "\333\262", dark_grey_on_black, "  ", dark_grey_on_red, "\333\262", right<3>, "\333\262\262\261",
                dark_grey_on_black, " ", dark_grey_on_red, " \260\333\262\262\261", right<3>, "\333\262\261", right<3>,
                "\333\262", dark_grey_on_black, " ", dark_grey_on_red, "\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, dark_grey_on_black, "\337", dark_grey_on_red,
                " \260\333\262\262\262\261", dark_grey_on_black, "\337", right<3>, right<3>, dark_grey_on_red,
                "\333\262\262\262\262\261", right<3>, "\333\262\262\261", dark_grey_on_black, "  ", dark_grey_on_red,
                " \260\333\262\261", right<3>, "\333\262\261", right<3>, dark_grey_on_black, "\337", dark_grey_on_red,
                "\333\262\333\262\261", black_background, "\n">,
    screen_text<bright_white_on_black, right<14>, dark_grey_on_black, "\337  \337", dark_grey_on_red, "\333\262\261",
                dark_grey_on_black, "\337", right<3>, right<4>, "\337", dark_grey_on_red, "\262\262\262\262",
                dark_grey_on_black, "\337", right<3>, "\337", dark_grey_on_red, "\262\261", dark_grey_on_black, "\337",
                right<3>, "\337", dark_grey_on_red, "\262\261", dark_grey_on_black, "\337", right<3>, "\337",
                dark_grey_on_red, "\262", dark_grey_on_black, "\337", right<4>, "\337", dark_grey_on_red,
                "\333\262\333", dark_grey_on_black, "\337\n">,
};

constexpr ScreenText title_line = screen_text<
    "\n\n",
    bright_red_on_black, "V", red_on_black, "e", dark_grey_on_black, "xiL ",
    red_on_black, "[", bright_red_on_black, "V", red_on_black, "o", dark_grey_on_black, "RN", red_on_black, "]",
    right<13>,
    brown_on_black, "A", red_on_black, "P", dark_grey_on_black, "PL", brown_on_black, "i", red_on_black, "C",
    dark_grey_on_black, "AT", brown_on_black, "i", red_on_black, "O", dark_grey_on_black, "N ",
    bright_red_on_black, "G", red_on_black, "E", dark_grey_on_black, "NERAT", brown_on_black, "o", red_on_black, "R ",
    brown_on_black, "v", red_on_black, ".0", dark_grey_on_black, "01\341\n">;

constexpr ScreenText closing = screen_text<"\n">;

// A screen reader is told the name that the logo's boxes spell, then the
// title line.
constexpr std::string_view logo_words = "VoRN";
constexpr auto title_words = spoken<64>(logo_words, "\n", title_line);
static_assert(title_words.view() == "VoRN\nVexiL [VoRN] APPLiCATiON GENERAToR v.001\341");

}  // namespace

void show_title_screen(Console& console) {
    console.write_text(opening);
    for (const ScreenText& row : logo_rows) console.write_text(row);
    console.write_text(title_line);
    console.write_text(closing);
    console.say(title_words.view());
}
