#pragma once
// ============================================================================
// The colour and layout vocabulary of every screen
// ============================================================================
// The screens are constant texts, and these are the only sequences in them.
// On the PC they give light grey 7, bright white 15, red 4, brown 6, dark
// grey 8, bright red 12 and bright blue 9, on black 0 or, in the logo only,
// red 4.

#include <array>
#include <string_view>

namespace colour {

// SGR, with the colour each gives on the PC.
inline constexpr std::array<std::string_view, 14> vocabulary = {
    "\033[0m",           // light grey on black
    "\033[0;0m",         // light grey on black
    "\033[40m",          // black background, foreground unchanged
    "\033[0;1m",         // bright white on black
    "\033[0;31m",        // red on black
    "\033[0;33m",        // brown on black
    "\033[1;30m",        // dark grey, background unchanged
    "\033[1;31m",        // bright red, background unchanged
    "\033[1;34m",        // bright blue, background unchanged
    "\033[1;37m",        // bright white, background unchanged
    "\033[0;1;30m",      // dark grey on black
    "\033[0;1;31m",      // bright red on black
    "\033[0;1;30;41m",   // dark grey on red
    "\033[0;1;31;41m",   // bright red on red
};

}  // namespace colour

namespace layout {

// CUF, CUB, CUP and ED, as the screens use them.
inline constexpr std::array<std::string_view, 13> vocabulary = {
    "\033[C", "\033[2C", "\033[3C", "\033[4C", "\033[5C", "\033[9C", "\033[10C", "\033[13C",
    "\033[14C", "\033[19D", "\033[29D", "\033[11;24H", "\033[2J",
};

}  // namespace layout
