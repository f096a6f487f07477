#pragma once
// ============================================================================
// Colour tracker: the current colour as the SGR sequences of the texts set it
// ============================================================================
// The PC has one attribute per cell: a foreground of eight colours with a
// bright flag, and a background of eight.  The screens set it with SGR 0, 1,
// 30-37 and 40-47 only.  Tracking it lets the console re-establish the colour
// after a clear and say it to a terminal in a form that cannot be mistaken
// for a heavier font.

#include <string>
#include <string_view>

struct Colour {
    int foreground = 7;  // ANSI order: black, red, green, yellow, blue, magenta, cyan, white
    bool bright = false;
    int background = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};

// What SGR 0 gives on the PC: light grey on black.
inline constexpr Colour normal_colour{};

class ColourTracker {
public:
    // Applies the parameters of one SGR sequence ("0;1;31"), left to right.
    // An empty parameter counts as 0; parameters the screens never use are
    // passed over.
    void apply_sgr(std::string_view parameters);

    Colour current() const { return colour_; }

    // The current colour as the PC texts say it: "\033[0;1;31;41m".
    std::string pc_sgr() const;

    // The current colour for a modern terminal: explicit colours only, bright
    // foregrounds as 90-97, never SGR 1, so that terminals drawing SGR 1 as
    // bold type still show the PC's bright colours.
    std::string terminal_sgr() const;

private:
    Colour colour_ = normal_colour;
};
