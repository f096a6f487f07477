#pragma once
// ============================================================================
// Terminal traits: what a terminal does that its dialect does not say
// ============================================================================
// Terminals of one dialect differ in how they erase and in what their line
// does to a line feed.  A terminal cannot be asked, so the console goes by
// what its environment says: TERM names the terminal and with it whether
// an erase fills in colour, COLORTERM says whether it takes 24-bit colour,
// and APPGEN_COLOURS is the user's own word on the colours (appgen(6)).

#include <string_view>

struct TerminalTraits {
    // Whether an erase leaves its cells in the background colour in effect;
    // where not, the renderer writes the PC's black blanks itself.
    bool erases_in_colour = true;
    // Whether the line turns LF into CR LF (a terminal's output processing,
    // a door's line).
    bool line_feed_returns = true;
};

// Whether an erase (ED, EL) leaves its cells in the background colour in
// effect, as terminfo's bce says of a terminal of that name.  GNU screen,
// tmux, the VT terminals and a few more erase in the terminal's own
// default colours.
bool erases_in_colour(std::string_view term);

// APPGEN_COLOURS=terminal: the colours as the terminal's own palette has
// them, never the PC's.
bool keeps_terminal_palette(std::string_view appgen_colours);

// Whether the cells go out in the PC's own colours as 24-bit RGB: where
// COLORTERM says the terminal takes them (truecolor, 24bit), or where
// APPGEN_COLOURS=pc asks for them; never under APPGEN_COLOURS=terminal, and
// never under GNU screen, which passes the COLORTERM of the terminal it
// runs in but drops 24-bit colour, whatever is asked: a TERM of screen's
// family outside tmux (whose older TERM is "screen" too, and which takes
// 24-bit colour where asked).  Where COLORTERM alone says so, no TERM of
// screen's family takes them.
struct ColourEnvironment {
    std::string_view term, colorterm, appgen_colours;
    bool inside_tmux = false;  // TMUX is set
};
bool takes_pc_palette(const ColourEnvironment& environment);
