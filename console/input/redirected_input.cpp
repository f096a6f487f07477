#include "console/input/redirected_input.h"

#include <algorithm>

Key RedirectedInput::next_key() {
    drop_rest_of_line();
    if (ended_) return {pc_keys::escape};
    for (;;) {
        const auto byte = bytes_.peek();
        if (!byte) {
            ended_ = true;
            return {pc_keys::escape};
        }
        bytes_.drop(1);
        if (line_ends_.second_half(*byte)) continue;
        // A NUL is Ctrl-2, which the PC gives as an extended key of its own.
        if (*byte == 0) return {0, pc_keys::ctrl_2_scan_code};
        return {LineEnds::is_line_end(*byte) ? pc_keys::enter : *byte};
    }
}

void RedirectedInput::drop_rest_of_line() {
    while (mid_line_) {
        const auto byte = bytes_.peek();
        if (!byte) return;
        bytes_.drop(1);
        if (*byte == end_of_text) {
            ended_ = true;
            return;
        }
        line_ends_.second_half(*byte);
        if (LineEnds::is_line_end(*byte)) mid_line_ = false;
    }
}

std::size_t RedirectedInput::next_word(std::span<char> destination, Holding) {
    if (ended_) return 0;
    for (;;) {
        const auto byte = bytes_.peek();
        if (!byte || *byte == end_of_text) {
            if (byte) bytes_.drop(1);
            ended_ = true;
            return 0;
        }
        if (!is_white_space(*byte)) break;
        bytes_.drop(1);
        if (!line_ends_.second_half(*byte) && LineEnds::is_line_end(*byte)) mid_line_ = false;
    }
    line_ends_.forget();
    mid_line_ = true;
    std::size_t length = 0;
    for (;;) {
        const auto byte = bytes_.peek();
        if (!byte || *byte == end_of_text) {
            if (byte) bytes_.drop(1);
            ended_ = true;
            break;
        }
        if (is_white_space(*byte)) break;
        if (length + 1 < destination.size()) destination[length] = static_cast<char>(*byte);
        ++length;
        bytes_.drop(1);
    }
    destination[std::min(length, destination.size() - 1)] = '\0';
    return length;
}
