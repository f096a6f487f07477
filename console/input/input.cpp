#include "console/input/input.h"

#include <algorithm>
#include <utility>

std::uint8_t Input::read_key() {
    if (second_code_) return *std::exchange(second_code_, std::nullopt);
    const Key key = next_key();
    if (key.code == 0) second_code_ = key.scan_code;
    return key.code;
}

std::size_t Input::read_word(std::span<char> destination) {
    // The second code of an extended key pressed for an earlier key is no
    // key of a later screen.
    second_code_.reset();
    destination[0] = '\0';
    return std::min(next_word(destination, {}), destination.size() - 1);
}

Input::HeldWord Input::read_held_word(std::span<char> destination, EmptyLines empty_lines) {
    second_code_.reset();
    destination[0] = '\0';
    const std::size_t whole = next_word(destination, {.held = true, .empty_lines = empty_lines});
    return {.length = std::min(whole, destination.size() - 1), .cut = whole >= destination.size()};
}
