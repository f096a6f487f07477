#pragma once
// ============================================================================
// Screen text: its control sequences as the PC's ANSI driver reads them
// ============================================================================
// A screen text is CP437 characters and control characters, with control
// sequences among them: ESC [, parameter bytes, a final byte.  The reader
// splits a text into the runs between sequences and the sequences, and a
// sequence cut between two texts acts as one.  ESC and a byte other than
// '[' make no sequence, and both are dropped.  Parameters past the longest
// that a screen uses are dropped too, so that no text grows the reader.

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
    void read(std::string_view text, Characters characters, Sequence sequence);

    friend bool operator==(const ScreenTextReader& a, const ScreenTextReader& b) {
        return a.state_ == b.state_ && a.parameters() == b.parameters();
    }

private:
    static constexpr char ESC = '\033';
    // No screen text has a longer sequence.
    static constexpr std::size_t longest_parameters = 16;

    std::string_view parameters() const { return {parameters_.data(), parameter_count_}; }
    static constexpr bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

    enum class State : std::uint8_t { ground, escape, control_sequence };
    State state_ = State::ground;
    std::array<char, longest_parameters> parameters_{};
    std::size_t parameter_count_ = 0;
};

template <typename Characters, typename Sequence>
void ScreenTextReader::read(std::string_view text, Characters characters, Sequence sequence) {
    while (!text.empty()) {
        switch (state_) {
        case State::ground: {
            const std::size_t run = std::min(text.find(ESC), text.size());
            if (run > 0) characters(text.substr(0, run));
            text.remove_prefix(run);
            if (!text.empty()) {
                state_ = State::escape;
                text.remove_prefix(1);
            }
            break;
        }
        case State::escape:
            parameter_count_ = 0;
            state_ = text.front() == '[' ? State::control_sequence : State::ground;
            text.remove_prefix(1);
            break;
        case State::control_sequence: {
            std::size_t end = 0;
            while (end < text.size() && !is_final_byte(text[end])) ++end;
            // The parameters are read where they stand, unless a text
            // before this one began them.
            const std::size_t kept = std::min(end, longest_parameters - parameter_count_);
            std::string_view parameters = text.substr(0, kept);
            if (parameter_count_ > 0 || end == text.size()) {
                std::copy_n(text.data(), kept, parameters_.data() + parameter_count_);
                parameter_count_ += kept;
                parameters = this->parameters();
            }
            if (end == text.size()) return;
            state_ = State::ground;
            sequence(text[end], parameters);
            text.remove_prefix(end + 1);
            break;
        }
        }
    }
}

// The numeric parameters of a control sequence, each to apply(value); an
// absent one is 0.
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
