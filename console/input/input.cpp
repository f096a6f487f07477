#include "console/input/input.h"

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
    return next_word(destination);
}
