#pragma once
// ============================================================================
// Constant text: a screen text joined from its pieces when the program is
// built
// ============================================================================
// The screens write their colours and cursor moves by name (colours.h)
// beside the characters they show.  The compiler joins the pieces into one
// constant of exactly their length, so that the program holds the very bytes
// that the text written out whole would be, and nothing is put together
// while it runs.

#include <algorithm>
#include <cstddef>
#include <string_view>

template <std::size_t N>
struct ConstantText {
    static constexpr std::size_t length = N;
    // A value of a template argument: its bytes are public, and one more
    // holds the zero that ends a literal.
    char bytes[N + 1]{};

    constexpr ConstantText() = default;
    constexpr ConstantText(const char (&text)[N + 1]) { std::copy_n(text, N, bytes); }

    constexpr std::string_view view() const { return {bytes, N}; }
    constexpr operator std::string_view() const { return view(); }
};

template <std::size_t M>
ConstantText(const char (&)[M]) -> ConstantText<M - 1>;

template <std::size_t... N>
consteval ConstantText<(N + ... + 0)> joined(const ConstantText<N>&... pieces) {
    ConstantText<(N + ... + 0)> text;
    std::size_t at = 0;
    ((std::copy_n(pieces.bytes, N, text.bytes + at), at += N), ...);
    return text;
}

// ESC [, the numbers parted by ';', and the final byte.
template <char final_byte, int... numbers>
consteval auto control_sequence() {
    constexpr auto digit_count = [](int number) {
        std::size_t count = 1;
        while (number >= 10) {
            number /= 10;
            ++count;
        }
        return count;
    };
    constexpr std::size_t parts = sizeof...(numbers);
    ConstantText<3 + (digit_count(numbers) + ... + 0) + (parts > 0 ? parts - 1 : 0)> text;
    std::size_t at = 0;
    text.bytes[at++] = '\033';
    text.bytes[at++] = '[';
    if constexpr (parts > 0) {
        bool first = true;
        for (int number : {numbers...}) {
            if (!first) text.bytes[at++] = ';';
            first = false;
            const std::size_t count = digit_count(number);
            for (std::size_t digit = count; digit-- > 0; number /= 10)
                text.bytes[at + digit] = static_cast<char>('0' + number % 10);
            at += count;
        }
    }
    text.bytes[at] = final_byte;
    return text;
}

// So many blanks, written rather than skipped.
template <std::size_t count>
inline constexpr auto blanks = [] {
    ConstantText<count> text;
    for (std::size_t i = 0; i < count; ++i) text.bytes[i] = ' ';
    return text;
}();

// The characters that a text puts on the screen: its control sequences
// left out.
constexpr std::size_t visible_length(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\033') {
            ++length;
            continue;
        }
        // To the final byte; '[' is none, though in their range.
        while (++at < text.size() && (text[at] < 0x40 || text[at] > 0x7E || text[at] == '[')) {
        }
    }
    return length;
}
