#pragma once
// ============================================================================
// The colour and layout vocabulary of every screen
// ============================================================================
// The screens are constant texts, and these are the only sequences in them:
// each text is written as screen_text<...> of these names and its
// characters, and a sequence of any other spelling in one is a build error.
// On the PC they give light grey 7, bright white 15, red 4, brown 6, dark
// grey 8, bright red 12 and bright blue 9, on black 0 or, in the logo only,
// red 4.

#include <array>
#include <string_view>

#include "console/laid_out_text.h"
#include "screens/constant_text.h"

namespace colour {

// SGR, named for the colour each gives on the PC.  Those that start with 0
// set black behind it; the others leave the background as it was.
inline constexpr ConstantText normal = "\033[0m";                   // light grey on black
inline constexpr ConstantText normal_twice = "\033[0;0m";           // the same, as the free-text screen says it
inline constexpr ConstantText black_background = "\033[40m";        // the foreground as it was
inline constexpr ConstantText bright_white_on_black = "\033[0;1m";
inline constexpr ConstantText red_on_black = "\033[0;31m";
inline constexpr ConstantText brown_on_black = "\033[0;33m";
inline constexpr ConstantText dark_grey_on_black = "\033[0;1;30m";
inline constexpr ConstantText bright_red_on_black = "\033[0;1;31m";
inline constexpr ConstantText dark_grey_on_red = "\033[0;1;30;41m";
inline constexpr ConstantText bright_red_on_red = "\033[0;1;31;41m";
inline constexpr ConstantText dark_grey = "\033[1;30m";
inline constexpr ConstantText bright_red = "\033[1;31m";
inline constexpr ConstantText bright_blue = "\033[1;34m";
inline constexpr ConstantText bright_white = "\033[1;37m";

inline constexpr std::array<std::string_view, 14> vocabulary = {
    normal,         normal_twice,        black_background, bright_white_on_black, red_on_black,
    brown_on_black, dark_grey_on_black,  bright_red_on_black, dark_grey_on_red,   bright_red_on_red,
    dark_grey,      bright_red,          bright_blue,      bright_white,
};

}  // namespace colour

namespace layout {

// ED: the screen cleared, the cursor home.
inline constexpr ConstantText clear = "\033[2J";

// CUF and CUB: the cursor so many columns right or left, over cells that
// keep what they hold.  A move of one is the sequence without its number.
template <char final_byte, int columns>
consteval auto cursor_move() {
    if constexpr (columns == 1)
        return control_sequence<final_byte>();
    else
        return control_sequence<final_byte, columns>();
}
template <int columns>
inline constexpr auto right = cursor_move<'C', columns>();
template <int columns>
inline constexpr auto left = cursor_move<'D', columns>();

// CUP, the row first.
template <int row, int column>
inline constexpr auto cursor_to = control_sequence<'H', row, column>();

// The moves that the screens make.
inline constexpr std::array<std::string_view, 13> vocabulary = {
    right<1>, right<2>,  right<3>,  right<4>, right<5>, right<9>,          right<10>,
    right<13>, right<14>, left<19>, left<29>, cursor_to<11, 24>, clear,
};

}  // namespace layout

// Whether each control sequence in the text is one of the vocabulary's.
consteval bool uses_only_the_vocabulary(std::string_view text) {
    for (std::size_t at = text.find('\033'); at != std::string_view::npos; at = text.find('\033', at)) {
        std::size_t end = at + 1;
        if (end == text.size() || text[end] != '[') return false;
        while (++end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) {
        }
        if (end == text.size()) return false;
        const std::string_view sequence = text.substr(at, end + 1 - at);
        bool known = false;
        for (std::string_view word : colour::vocabulary) known = known || word == sequence;
        for (std::string_view word : layout::vocabulary) known = known || word == sequence;
        if (!known) return false;
        at = end + 1;
    }
    return true;
}

// A screen text of its pieces, joined and laid out when the program is
// built.
template <ConstantText... pieces>
inline constexpr auto screen_text = [] {
    constexpr auto text = joined(pieces...);
    static_assert(uses_only_the_vocabulary(text), "a sequence in a screen text is none of the vocabulary");
    return LaidOutText<room_for(text)>(text);
}();
