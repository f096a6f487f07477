// What the terminal's name and the environment tell: the names against
// terminfo's own word on bce, where this machine has the entry, and the
// colours that COLORTERM and APPGEN_COLOURS choose.

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/render/terminal_traits.h"

namespace {

// Whether infocmp knows the entry, and whether it has bce.
std::optional<bool> terminfo_bce(const std::string& name) {
    const std::string command = "infocmp -1 '" + name + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string entry;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) entry.append(buffer, got);
    if (pclose(pipe) != 0 || entry.empty()) return std::nullopt;
    return entry.find("\tbce,\n") != std::string::npos;
}

}  // namespace

TEST(TerminalTraits, ATerminalErasesInColourWhereItsTerminfoEntryHasBce) {
    struct Name {
        const char* term;
        bool erases_in_colour;
        bool as_terminfo = true;  // false: terminfo has bce, the black is painted all the same
    };
    const auto names = std::to_array<Name>({
        {"xterm", true}, {"xterm-256color", true}, {"xterm-direct", true}, {"xterm-kitty", true},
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
        if (const auto bce = terminfo_bce(name.term)) {
            EXPECT_EQ(*bce, name.erases_in_colour == name.as_terminfo) << name.term << " in terminfo";
        }
    }
}

TEST(TerminalTraits, ThePcPaletteGoesWhereTheTerminalTakes24BitColourUnlessTheUserKeepsItsOwn) {
    struct Environment {
        const char *term, *colorterm, *appgen_colours;
        bool pc_palette;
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
        {"screen-256color", "truecolor", "", false},  // screen passes COLORTERM on, but no 24-bit colour
        {"screen", "", "pc", true},
    });
    for (const Environment& environment : environments) {
        EXPECT_EQ(takes_pc_palette(environment.term, environment.colorterm, environment.appgen_colours),
                  environment.pc_palette)
            << "TERM=" << environment.term << " COLORTERM=" << environment.colorterm
            << " APPGEN_COLOURS=" << environment.appgen_colours;
    }
    EXPECT_TRUE(keeps_terminal_palette("terminal"));
    EXPECT_FALSE(keeps_terminal_palette(""));
    EXPECT_FALSE(keeps_terminal_palette("pc"));
}
