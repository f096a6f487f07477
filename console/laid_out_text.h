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
#include <optional>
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

// A laid-out text as the console takes it: one run of constant bytes, the
// text as written, then as a recording sends it, then its steps, so that a
// table of texts holds one address a text (each one the program's start
// has to fix up where it was loaded).
class ScreenText {
public:
    static constexpr std::size_t step_size = 5;  // the kind, then start and length low byte first

    constexpr ScreenText() = default;
    constexpr ScreenText(const char* bytes, std::uint16_t text_size, std::uint16_t recorded_size,
                         std::uint16_t step_count, ColourChange colour)
        : bytes_(bytes), text_size_(text_size), recorded_size_(recorded_size), step_count_(step_count),
          colour_(colour) {}

    constexpr std::string_view text() const { return {bytes_, text_size_}; }
    constexpr std::string_view recorded() const { return {bytes_ + text_size_, recorded_size_}; }
    constexpr std::size_t step_count() const { return step_count_; }
    constexpr TextStep step(std::size_t i) const {
        const char* at = bytes_ + text_size_ + recorded_size_ + i * step_size;
        const auto byte = [at](int n) { return static_cast<std::uint16_t>(static_cast<unsigned char>(at[n])); };
        const auto kind = static_cast<TextStep::Kind>(byte(0));
        if (kind == TextStep::Kind::colour)
            return TextStep::of(ColourChange{static_cast<std::uint8_t>(byte(1)), static_cast<std::uint8_t>(byte(3))});
        return TextStep::of(kind, static_cast<std::uint16_t>(byte(1) | byte(2) << 8),
                            static_cast<std::uint16_t>(byte(3) | byte(4) << 8));
    }
    // What all its SGR sequences do.
    constexpr ColourChange colour() const { return colour_; }
    constexpr bool empty() const { return text_size_ == 0; }

private:
    const char* bytes_ = nullptr;
    std::uint16_t text_size_ = 0, recorded_size_ = 0, step_count_ = 0;
    ColourChange colour_;
};

// How much a text's layout holds.
struct LayoutRoom {
    std::size_t text = 0, recorded = 0, steps = 0;
};

namespace text_layout {

// What a control sequence does to the screen: the one reading of it, for a
// text laid out and for one that Screen reads as it runs; none for a
// sequence that no screen uses.
constexpr std::optional<TextStep> step_of(char final_byte, std::string_view parameters) {
    auto count = [](int value) { return static_cast<std::uint16_t>(value > 999 ? 999 : value); };
    switch (final_byte) {
    case 'm': return TextStep::of(ColourChange::of_sgr(parameters));
    case 'C': return TextStep::of(TextStep::Kind::forward, count(first_parameter(parameters, 1)));
    case 'D': return TextStep::of(TextStep::Kind::back, count(first_parameter(parameters, 1)));
    case 'H':
    case 'f': {
        int row = 1, column = 1, seen = 0;
        for_each_parameter(parameters, [&](int value) { (seen++ == 0 ? row : column) = value < 1 ? 1 : value; });
        return TextStep::of(TextStep::Kind::position, count(row), count(column));
    }
    case 'J':
        if (first_parameter(parameters, 0) == 2) return TextStep::of(TextStep::Kind::erase);
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The text's steps, to found(step), as Screen would carry the text out:
// read as Screen reads it, whole.
template <typename Found>
constexpr void read_steps(std::string_view text, Found found) {
    ScreenTextReader reader;
    reader.read(
        text,
        [&](std::string_view run) {
            found(TextStep::of(TextStep::Kind::characters, static_cast<std::uint16_t>(run.data() - text.data()),
                               static_cast<std::uint16_t>(run.size())));
        },
        [&](char final_byte, std::string_view parameters) {
            if (const std::optional<TextStep> step = step_of(final_byte, parameters)) found(*step);
        });
    if (!reader.at_rest()) throw std::logic_error("a screen text ends inside a sequence");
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
        std::size_t at = 0;
        for (char c : text) bytes_[at++] = c;
        for (char c : text) {
            if (c == '\n') bytes_[at++] = '\r';
            bytes_[at++] = c;
        }
        text_size_ = static_cast<std::uint16_t>(text.size());
        recorded_size_ = static_cast<std::uint16_t>(at - text.size());
        text_layout::read_steps(text, [this, &at](const TextStep& step) {
            const bool is_colour = step.kind == TextStep::Kind::colour;
            const unsigned first = is_colour ? step.colour.keep : step.start;
            const unsigned second = is_colour ? step.colour.set : step.length;
            for (const unsigned value : {unsigned(step.kind), first & 0xFF, first >> 8, second & 0xFF, second >> 8})
                bytes_[at++] = static_cast<char>(value);
            ++step_count_;
            if (is_colour) colour_ = colour_.then(step.colour);
        });
    }

    constexpr operator ScreenText() const {
        return {bytes_.data(), text_size_, recorded_size_, step_count_, colour_};
    }

private:
    std::array<char, room.text + room.recorded + room.steps * ScreenText::step_size> bytes_{};
    std::uint16_t text_size_ = 0, recorded_size_ = 0, step_count_ = 0;
    ColourChange colour_;
};
