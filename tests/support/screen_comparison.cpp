#include "support/screen_comparison.h"

#include <cstdio>

#include "support/door_caller.h"
#include "system/cp437.h"

namespace {

using namespace pc_colour;

// libvterm's palette index of a PC colour: ANSI order, the bright ones 8 up.
int palette_index(std::uint8_t pc) { return to_ansi[pc & 0x07] + (pc & bright ? 8 : 0); }

std::string describe(int column, int row) { return std::to_string(column) + "," + std::to_string(row); }

int rgb_of(std::uint8_t pc) {
    const Rgb rgb = vga_palette[pc];
    return rgb.red << 16 | rgb.green << 8 | rgb.blue;
}

// A palette index, or a 24-bit colour as #RRGGBB.
std::string colour_of(int index, int rgb) {
    if (rgb < 0) return std::to_string(index);
    char hex[12];
    std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(rgb));
    return hex;
}

enum class Bold { never, as_bright };

template <class Shown>
std::string first_difference(const Shown& session, const Screen& screen, int window_rows, DefaultColours defaults,
                             CellColours colours, Bold bold) {
    for (int row = 1; row <= window_rows; ++row)
        for (int column = 1; column <= Screen::width; ++column) {
            const Cell& want = screen.cell(column, row);
            ScreenCell shown = session.cell(column, row);
            if (defaults == DefaultColours::normal) {
                if (shown.foreground == -1) shown.foreground = palette_index(light_grey);
                if (shown.background == -1) shown.background = palette_index(black);
            }
            const bool blank = want.character == ' ' || want.character == 0 || want.character == 255;
            const bool bold_right = bold == Bold::never ? !shown.bold
                                                        : blank || shown.bold == ((want.attribute & bright) != 0);
            const bool in_palette = colours == CellColours::terminal_palette;
            const bool background_shown = in_palette ? shown.background == palette_index(background(want.attribute))
                                                     : shown.background_rgb == rgb_of(background(want.attribute));
            const bool foreground_shown = in_palette ? shown.foreground == palette_index(foreground(want.attribute))
                                                     : shown.foreground_rgb == rgb_of(foreground(want.attribute));
            if (shown.character != cp437::to_unicode(want.character) || !background_shown ||
                (!blank && !foreground_shown) || !bold_right || shown.decorated)
                return "cell " + describe(column, row) + ": shown " + session.text(row, column, column) + " in " +
                       colour_of(shown.foreground, shown.foreground_rgb) + " on " +
                       colour_of(shown.background, shown.background_rgb) + (shown.decorated ? ", decorated" : "") +
                       ", held " +
                       std::to_string(want.character) + " in attribute " + std::to_string(want.attribute);
        }
    if (session.cursor_column() != screen.cursor_column() || session.cursor_row() != screen.cursor_row())
        return "cursor shown at " + describe(session.cursor_column(), session.cursor_row()) + ", held at " +
               describe(screen.cursor_column(), screen.cursor_row());
    return "";
}

}  // namespace

std::string difference(const TerminalSession& session, const Screen& screen, int window_rows, DefaultColours defaults,
                       CellColours colours) {
    return first_difference(session, screen, window_rows, defaults, colours, Bold::never);
}

std::string difference(const DoorCaller& caller, const Screen& screen) {
    return first_difference(caller, screen, Screen::height, DefaultColours::none, CellColours::terminal_palette,
                            Bold::as_bright);
}
