#pragma once
// ============================================================================
// Screen text: its control sequences as the PC's ANSI driver reads them
// ============================================================================
// A screen text is CP437 characters and control characters, with control
// sequences among them: ESC [, parameter bytes, a final byte.  The reader
// splits a text into the runs between sequences and the sequences, and a
// sequence cut between two texts acts as one.  ESC and a byte other than
// '[' make no sequence, and both are dropped.  Parameter bytes past the
// longest that a screen uses are dropped too, so that no text grows the
// reader.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class ScreenTextReader {
public:
    // Calls characters(run) for each run of bytes outside a sequence, and
    // sequence(final_byte, parameters) at the end of each sequence.
    template <typename Characters, typename Sequence>
    constexpr void read(std::string_view text, Characters characters, Sequence sequence);

    // Whether no sequence that a text began waits for its end.
    constexpr bool at_rest() const { return state_ == State::ground; }

    friend bool operator==(const ScreenTextReader& a, const ScreenTextReader& b) {
        return a.state_ == b.state_ && a.parameters() == b.parameters();
    }

private:
    static constexpr char ESC = '\033';
    // No screen text has a longer sequence.
    static constexpr std::size_t longest_parameters = 16;

    static constexpr bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }
    constexpr std::string_view parameters() const { return {parameters_.data(), parameter_count_}; }

    enum class State : std::uint8_t { ground, escape, control_sequence };
    State state_ = State::ground;
    // Those of a sequence that the text before began.
    std::array<char, longest_parameters> parameters_{};
    std::size_t parameter_count_ = 0;
};

template <typename Characters, typename Sequence>
constexpr void ScreenTextReader::read(std::string_view text, Characters characters, Sequence sequence) {
    std::size_t at = 0;
    // The rest of a sequence that the text before began.
    if (state_ == State::escape && at < text.size()) {
        state_ = text[at++] == '[' ? State::control_sequence : State::ground;
        parameter_count_ = 0;
    }
    if (state_ == State::control_sequence) {
        const std::size_t start = at;
        while (at < text.size() && !is_final_byte(text[at])) ++at;
        const std::size_t kept = std::min(at - start, longest_parameters - parameter_count_);
        std::copy_n(text.data() + start, kept, parameters_.data() + parameter_count_);
        parameter_count_ += kept;
        if (at == text.size()) return;
        state_ = State::ground;
        sequence(text[at++], parameters());
    }
    if (state_ != State::ground) return;

    // Whole sequences are read where they stand.
    while (at < text.size()) {
        const std::size_t start = at;
        while (at < text.size() && text[at] != ESC) ++at;
        if (at > start) characters(text.substr(start, at - start));
        if (at == text.size()) return;
        if (++at == text.size()) {
            state_ = State::escape;
            return;
        }
        if (text[at++] != '[') continue;
        const std::size_t parameters_start = at;
        while (at < text.size() && !is_final_byte(text[at])) ++at;
        const std::size_t kept = std::min(at - parameters_start, longest_parameters);
        if (at == text.size()) {
            std::copy_n(text.data() + parameters_start, kept, parameters_.data());
            parameter_count_ = kept;
            state_ = State::control_sequence;
            return;
        }
        sequence(text[at++], text.substr(parameters_start, kept));
    }
}

// The numbers of a control sequence's parameters, each to apply(value):
// ';' parts them, and an absent one is 0.
template <typename Apply>
constexpr void for_each_parameter(std::string_view parameters, Apply apply) {
    int value = 0;
    for (char c : parameters) {
        if (c == ';') {
            apply(value);
            value = 0;
        } else if (c >= '0' && c <= '9' && value < 1000) {
            value = value * 10 + (c - '0');
        }
    }
    apply(value);
}

// The first parameter, or `absent` where it is absent or 0.
constexpr int first_parameter(std::string_view parameters, int absent) {
    int first = -1;
    bool seen = false;
    for_each_parameter(parameters, [&](int value) {
        if (!seen) first = value;
        seen = true;
    });
    return first <= 0 ? absent : first;
}
