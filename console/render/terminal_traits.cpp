#include "console/render/terminal_traits.h"

#include <algorithm>
#include <array>

namespace {

// The families of terminal names whose terminfo entries lack bce.  A name
// is of a family where it begins with the family's name and goes on with
// anything but a letter: vt100 and vt220 are of "vt", vte is not.  kitty's
// entry lacks bce too, for the lines that kitty scrolls in, but its erases
// fill in the colour in effect, which is all that the drawing asks of bce.
constexpr auto erasing_in_default_colours = std::to_array<std::string_view>({
    "screen", "tmux", "vt", "ansi", "eterm", "kterm", "cygwin", "xterm-color",
});

bool of_family(std::string_view term, std::string_view family) {
    if (!term.starts_with(family)) return false;
    if (term.size() == family.size()) return true;
    const char next = term[family.size()];
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

}  // namespace

bool erases_in_colour(std::string_view term) {
    // screen's entries for a screen set to erase in colour (defbce on).
    if (term.find("-bce") != std::string_view::npos) return true;
    return std::none_of(erasing_in_default_colours.begin(), erasing_in_default_colours.end(),
                        [term](std::string_view family) { return of_family(term, family); });
}

bool keeps_terminal_palette(std::string_view appgen_colours) { return appgen_colours == "terminal"; }

bool takes_pc_palette(const ColourEnvironment& environment) {
    const bool of_screen = of_family(environment.term, "screen");
    if (keeps_terminal_palette(environment.appgen_colours) || (of_screen && !environment.inside_tmux)) return false;
    if (environment.appgen_colours == "pc") return true;
    return (environment.colorterm == "truecolor" || environment.colorterm == "24bit") && !of_screen;
}
