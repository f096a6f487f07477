#pragma once
// ============================================================================
// Laid-out text: a constant screen text, read when the program is built
// ============================================================================
// Every screen text is constant, so the compiler reads it once, by the rules
// that Screen carries out, and a run only does what was found: the text's
// steps for the screen (runs of characters, and the control sequences that
// act between them), its bytes as a recording sends them (each LF as CR
// LF), and what its SGR sequences together do to the colour in effect.  A
// text is read whole: one that ends inside a sequence is a build error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "console/screen.h"

// What SGR sequences do to a PC attribute.  Each of their parameters sets,
// clears or keeps each bit whatever the others hold (Screen::after_sgr), so
// any number of them come to one mask of the bits kept and the bits set.
struct ColourChange {
    std::uint8_t keep = 0xFF;
    std::uint8_t set = 0;

    constexpr std::uint8_t operator()(std::uint8_t attribute) const {
        return static_cast<std::uint8_t>((attribute & keep) | set);
    }
    // This change, then `next`.
    constexpr ColourChange then(ColourChange next) const {
        return {static_cast<std::uint8_t>(keep & next.keep), static_cast<std::uint8_t>((set & next.keep) | next.set)};
    }
    // What an SGR sequence with these parameters does, read off what it does
    // to no bit and to every bit.
    static constexpr ColourChange of_sgr(std::string_view parameters) {
        const std::uint8_t from_none = Screen::after_sgr(0x00, parameters);
        return {static_cast<std::uint8_t>(Screen::after_sgr(0xFF, parameters) & ~from_none), from_none};
    }

    friend bool operator==(const ColourChange&, const ColourChange&) = default;
};

// One thing that a text does to the screen.
struct TextStep {
    enum class Kind : std::uint8_t { characters, colour, forward, back, position, erase };
    Kind kind = Kind::characters;
    // characters: a run of the text's bytes between its sequences, its
    // control characters among them; forward, back: the cells; position:
    // the row and the column; colour: the change
    std::uint16_t start = 0, length = 0;
    ColourChange colour;

    static constexpr TextStep of(Kind kind, std::uint16_t start = 0, std::uint16_t length = 0) {
        TextStep step;
        step.kind = kind;
        step.start = start;
        step.length = length;
        return step;
    }
    static constexpr TextStep of(ColourChange colour) {
        TextStep step = of(Kind::colour);
        step.colour = colour;
        return step;
    }
};

// A laid-out text as the console takes it: views into constant data.
struct ScreenText {
    std::string_view text;  // its bytes as written
    std::span<const TextStep> steps;
    std::string_view recorded;  // its bytes as a recording sends them
    ColourChange colour;        // of all its SGR sequences

    constexpr bool empty() const { return text.empty(); }
};

// How much a text's layout holds.
struct LayoutRoom {
    std::size_t text = 0, recorded = 0, steps = 0;
};

namespace text_layout {

// The text's steps, to found(step), as Screen would carry the text out.
template <typename Found>
constexpr void read_steps(std::string_view text, Found found) {
    constexpr char ESC = '\033';
    constexpr std::size_t longest_parameters = 16;  // as ScreenTextReader keeps them
    auto is_final_byte = [](char c) { return c >= 0x40 && c <= 0x7E; };
    auto count = [](int value) { return static_cast<std::uint16_t>(value > 999 ? 999 : value); };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        while (at < text.size() && text[at] != ESC) ++at;
        if (at > start)
            found(TextStep::of(TextStep::Kind::characters, static_cast<std::uint16_t>(start),
                               static_cast<std::uint16_t>(at - start)));
        if (at == text.size()) return;
        if (++at == text.size()) throw std::logic_error("a screen text ends inside a sequence");
        if (text[at++] != '[') continue;  // ESC and the byte after it make nothing
        const std::size_t parameters_start = at;
        while (at < text.size() && !is_final_byte(text[at])) ++at;
        if (at == text.size()) throw std::logic_error("a screen text ends inside a sequence");
        const std::string_view parameters = text.substr(
            parameters_start, at - parameters_start < longest_parameters ? at - parameters_start : longest_parameters);
        switch (text[at++]) {
        case 'm': found(TextStep::of(ColourChange::of_sgr(parameters))); break;
        case 'C': found(TextStep::of(TextStep::Kind::forward, count(first_parameter(parameters, 1)))); break;
        case 'D': found(TextStep::of(TextStep::Kind::back, count(first_parameter(parameters, 1)))); break;
        case 'H':
        case 'f': {
            int row = 1, column = 1, seen = 0;
            for_each_parameter(parameters, [&](int value) { (seen++ == 0 ? row : column) = value < 1 ? 1 : value; });
            found(TextStep::of(TextStep::Kind::position, count(row), count(column)));
            break;
        }
        case 'J':
            if (first_parameter(parameters, 0) == 2) found(TextStep::of(TextStep::Kind::erase));
            break;
        default: break;  // no sequence of the screens
        }
    }
}

}  // namespace text_layout

// The room that a text's layout takes.
consteval LayoutRoom room_for(std::string_view text) {
    LayoutRoom room{.text = text.size(), .recorded = text.size()};
    for (char c : text) room.recorded += c == '\n';
    text_layout::read_steps(text, [&room](const TextStep&) { ++room.steps; });
    return room;
}

// The layout itself, in a room that holds it: a constant of static
// storage, which ScreenText views.
template <LayoutRoom room>
class LaidOutText {
public:
    consteval explicit LaidOutText(std::string_view text) {
        if (text.size() > room.text) throw std::logic_error("a screen text larger than its room");
        for (char c : text) {
            text_[text_size_++] = c;
            if (c == '\n') recorded_[recorded_size_++] = '\r';
            recorded_[recorded_size_++] = c;
        }
        text_layout::read_steps(text, [this](const TextStep& step) {
            steps_[step_count_++] = step;
            if (step.kind == TextStep::Kind::colour) colour_ = colour_.then(step.colour);
        });
    }

    constexpr operator ScreenText() const {
        return {.text = text(),
                .steps = {steps_.data(), step_count_},
                .recorded = {recorded_.data(), recorded_size_},
                .colour = colour_};
    }
    constexpr std::string_view text() const { return {text_.data(), text_size_}; }

private:
    std::array<char, room.text> text_{};
    std::array<char, room.recorded> recorded_{};
    std::array<TextStep, room.steps> steps_{};
    std::size_t text_size_ = 0, recorded_size_ = 0, step_count_ = 0;
    ColourChange colour_;
};
