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

inline constexpr std::string_view light_grey = "\033[0m";
inline constexpr std::string_view light_grey_reset = "\033[0;0m";
inline constexpr std::string_view black_background = "\033[40m";
inline constexpr std::string_view bright_white_on_black = "\033[0;1m";
inline constexpr std::string_view red_on_black = "\033[0;31m";
inline constexpr std::string_view brown_on_black = "\033[0;33m";
inline constexpr std::string_view dark_grey = "\033[1;30m";
inline constexpr std::string_view bright_red = "\033[1;31m";
inline constexpr std::string_view bright_blue = "\033[1;34m";
inline constexpr std::string_view bright_white = "\033[1;37m";
inline constexpr std::string_view dark_grey_on_black = "\033[0;1;30m";
inline constexpr std::string_view bright_red_on_black = "\033[0;1;31m";
inline constexpr std::string_view dark_grey_on_red = "\033[0;1;30;41m";
inline constexpr std::string_view bright_red_on_red = "\033[0;1;31;41m";

inline constexpr std::array<std::string_view, 14> vocabulary = {
    light_grey, light_grey_reset, black_background, bright_white_on_black, red_on_black,
    brown_on_black, dark_grey, bright_red, bright_blue, bright_white, dark_grey_on_black,
    bright_red_on_black, dark_grey_on_red, bright_red_on_red,
};

}  // namespace colour

namespace layout {

// CUF, CUB, CUP and ED, as the screens use them.
inline constexpr std::array<std::string_view, 13> vocabulary = {
    "\033[C", "\033[2C", "\033[3C", "\033[4C", "\033[5C", "\033[9C", "\033[10C", "\033[13C",
    "\033[14C", "\033[19D", "\033[29D", "\033[11;24H", "\033[2J",
};

}  // namespace layout
