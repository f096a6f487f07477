// What the terminal's name and the environment tell: the names against
// terminfo's own word on bce, in the entries that the terminals ship, and
// the colours that COLORTERM and APPGEN_COLOURS choose.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "console/render/terminal_traits.h"
#include "support/terminfo_entry.h"

TEST(TerminalTraits, ATerminalErasesInColourWhereItsTerminfoEntryHasBce) {
    struct Name {
        const char* term;
        bool erases_in_colour;
        // false: the terminal does otherwise than its entry's bce says.
        // kitty erases in the colour in effect, but its entry leaves bce out,
        // as a line that kitty scrolls in comes in the default colours.
        bool as_terminfo = true;
    };
    const auto names = std::to_array<Name>({
        {"xterm", true}, {"xterm-256color", true}, {"xterm-direct", true}, {"xterm-kitty", true, false},
        {"alacritty", true}, {"foot", true}, {"wezterm", true}, {"st-256color", true},
        {"rxvt-unicode-256color", true}, {"putty-256color", true}, {"linux", true}, {"konsole-256color", true},
        {"gnome-256color", true}, {"vte-256color", true}, {"ms-terminal", true}, {"Eterm", true},
        {"screen", false}, {"screen-256color", false}, {"screen.xterm-256color", false}, {"screen.linux", false},
        {"screen2", false}, {"screen-bce", true}, {"screen-256color-bce", true}, {"screen.putty-256color", false, false},
        {"tmux", false}, {"tmux-256color", false}, {"vt100", false}, {"vt220", false}, {"vt52", false},
        {"ansi", false}, {"eterm-color", false}, {"kterm", false}, {"cygwin", false}, {"xterm-color", false},
        {"", true},
    });
    for (const Name& name : names) {
        EXPECT_EQ(erases_in_colour(name.term), name.erases_in_colour) << name.term;
        if (*name.term == '\0') continue;
        const std::string entry = terminfo_entry(name.term);
        ASSERT_FALSE(entry.empty()) << "no terminfo entry for " << name.term << " in tests/terminfo";
        const bool bce = entry.find("\tbce,\n") != std::string::npos;
        EXPECT_EQ(bce, name.erases_in_colour == name.as_terminfo) << name.term << " in terminfo";
    }
}

TEST(TerminalTraits, ThePcPaletteGoesWhereTheTerminalTakes24BitColourUnlessTheUserKeepsItsOwn) {
    struct Environment {
        const char *term, *colorterm, *appgen_colours;
        bool pc_palette;
        bool inside_tmux = false;
    };
    const auto environments = std::to_array<Environment>({
        {"xterm-256color", "", "", false},
        {"xterm-256color", "truecolor", "", true},
        {"xterm-256color", "24bit", "", true},
        {"xterm-256color", "yes", "", false},
        {"tmux-256color", "truecolor", "", true},
        {"xterm-256color", "truecolor", "terminal", false},
        {"xterm-256color", "", "pc", true},
        {"xterm-256color", "", "PC", false},
        // GNU screen passes COLORTERM on, but drops 24-bit colour even where asked.
        {"screen-256color", "truecolor", "", false},
        {"screen", "", "pc", false},
        {"screen.xterm-256color", "truecolor", "pc", false},
        {"screen", "", "pc", true, true},  // tmux under its older TERM: asked, it takes them
        {"screen", "truecolor", "", false, true},
    });
    for (const Environment& environment : environments) {
        EXPECT_EQ(takes_pc_palette({.term = environment.term,
                                    .colorterm = environment.colorterm,
                                    .appgen_colours = environment.appgen_colours,
                                    .inside_tmux = environment.inside_tmux}),
                  environment.pc_palette)
            << "TERM=" << environment.term << " COLORTERM=" << environment.colorterm
            << " APPGEN_COLOURS=" << environment.appgen_colours << (environment.inside_tmux ? " in tmux" : "");
    }
    EXPECT_TRUE(keeps_terminal_palette("terminal"));
    EXPECT_FALSE(keeps_terminal_palette(""));
    EXPECT_FALSE(keeps_terminal_palette("pc"));
}
