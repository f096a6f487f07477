#pragma once
// ============================================================================
// Lettering: the two-tone words of the file-name prompt, for texts of a line
// ============================================================================
// Each word's first letter bright red, its second red, the rest and the
// blank after it dark grey; a word of two letters has no red one, as "of"
// in the prompt.  Made and laid out when the program is built.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/laid_out_text.h"
#include "screens/colours.h"

struct LetteredText {
    std::array<char, 256> bytes{};
    std::size_t size = 0;

    constexpr void append(std::string_view piece) {
        for (char c : piece) bytes[size++] = c;
    }
    constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr LetteredText two_tone(std::string_view words) {
    LetteredText text;
    while (!words.empty()) {
        const std::size_t end = std::min(words.find(' '), words.size());
        const std::string_view word = words.substr(0, end);
        text.append(colour::bright_red);
        text.append(word.substr(0, 1));
        if (word.size() > 2) {
            text.append(colour::red_on_black);
            text.append(word.substr(1, 1));
        }
        const std::size_t rest = word.size() > 2 ? 2 : 1;
        text.append(colour::dark_grey);
        text.append(word.substr(std::min(rest, word.size())));
        words.remove_prefix(end);
        if (!words.empty()) {
            text.append(" ");
            words.remove_prefix(1);
        }
    }
    return text;
}

// A lettered text as the console writes it.
template <LetteredText text>
inline constexpr LaidOutText<room_for(text.view())> lettered{text.view()};
