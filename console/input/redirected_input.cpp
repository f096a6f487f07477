#include "console/input/redirected_input.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "system/cp437.h"

namespace {

constexpr std::array<unsigned char, 3> byte_order_mark = {0xEF, 0xBB, 0xBF};

std::string_view text_of(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Key RedirectedInput::next_key() {
    drop_rest_of_line();
    skip_byte_order_mark();
    if (ended_) return {pc_keys::escape};
    for (;;) {
        const auto byte = bytes_.peek();
        if (!byte) {
            ended_ = true;
            return {pc_keys::escape};
        }
        if (*byte >= 0x80) return key_past_ascii(*byte);
        bytes_.drop(1);
        if (line_ends_.second_half(*byte)) continue;
        // A NUL is Ctrl-2, which the PC gives as an extended key of its own.
        if (*byte == 0) return {0, pc_keys::ctrl_2_scan_code};
        return {LineEnds::is_line_end(*byte) ? pc_keys::enter : *byte};
    }
}

// The key that starts with a byte past ASCII: a whole UTF-8 character, as
// its CP437 code, where the keys are written so, else that byte alone.  The
// character's rest is waited for only as far as its first byte says.
Key RedirectedInput::key_past_ascii(unsigned char first) {
    if (!utf8_) utf8_ = keys_in_utf8_ && keys_in_utf8_();
    for (std::size_t wanted = 2; *utf8_; ++wanted) {
        const auto ahead = bytes_.ahead(wanted);
        const cp437::Utf8Character typed = cp437::first_utf8_character(text_of(ahead));
        if (typed.status == cp437::Utf8Character::Status::whole) {
            bytes_.drop(typed.length);
            return {cp437::from_unicode(typed.code_point).value_or('?')};
        }
        if (typed.status == cp437::Utf8Character::Status::invalid || ahead.size() < wanted) break;
    }
    bytes_.drop(1);
    return {first};
}

void RedirectedInput::skip_byte_order_mark() {
    if (std::exchange(started_, true)) return;
    const auto first = bytes_.peek();
    if (!first || *first != byte_order_mark[0]) return;
    const auto ahead = bytes_.ahead(byte_order_mark.size());
    if (ahead.size() >= byte_order_mark.size() && std::equal(byte_order_mark.begin(), byte_order_mark.end(), ahead.begin()))
        bytes_.drop(byte_order_mark.size());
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

// The bytes are taken as they stand in the queue, a run at a time.
std::size_t RedirectedInput::next_word(std::span<char> destination, Holding) {
    skip_byte_order_mark();
    if (ended_) return 0;
    for (bool at_word = false; !at_word;) {
        if (!bytes_.peek()) {
            ended_ = true;
            return 0;
        }
        const auto bytes = bytes_.bytes();
        std::size_t taken = 0;
        for (; taken < bytes.size(); ++taken) {
            const unsigned char byte = bytes[taken];
            if (byte == end_of_text) {
                bytes_.drop(taken + 1);
                ended_ = true;
                return 0;
            }
            if (!is_white_space(byte)) break;
            if (!line_ends_.second_half(byte) && LineEnds::is_line_end(byte)) mid_line_ = false;
        }
        at_word = taken < bytes.size();
        bytes_.drop(taken);
    }
    line_ends_.forget();
    mid_line_ = true;
    std::size_t length = 0;
    const std::size_t room = destination.size() - 1;
    for (bool word_ended = false; !word_ended;) {
        if (!bytes_.peek()) {
            ended_ = true;
            break;
        }
        const auto bytes = bytes_.bytes();
        std::size_t taken = 0;
        for (; taken < bytes.size(); ++taken, ++length) {
            const unsigned char byte = bytes[taken];
            if (is_white_space(byte) || byte == end_of_text) break;
            if (length < room) destination[length] = static_cast<char>(byte);
        }
        word_ended = taken < bytes.size();
        if (word_ended && bytes[taken] == end_of_text) {
            ++taken;
            ended_ = true;
        }
        bytes_.drop(taken);
    }
    destination[std::min(length, room)] = '\0';
    return length;
}
