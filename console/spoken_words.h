#pragma once
// ============================================================================
// Spoken words: a screen text as a screen reader should say it
// ============================================================================
// What the eye reads in a text, made when the program is built: its
// characters where the text leaves them on its rows, without its colours.
// A cursor move forward or a tab shows blanks; a move back lets the next
// characters overwrite the row (the credits write one line four times over);
// a line feed, or a cursor position on another row, starts a new row.  Runs
// of blanks are one, each row is trimmed, and the rows that hold a word are
// parted by line feeds, each a sentence to pause after.  CP437 characters
// stay CP437, for the console's device to say in its own character set.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/laid_out_text.h"

template <std::size_t capacity>
struct SpokenWords {
    std::array<char, capacity> bytes{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {bytes.data(), size}; }
};

namespace spoken_words {

class Rows {
public:
    // Read as Screen reads it, a sequence cut between two texts as one.
    constexpr void read(std::string_view text) {
        reader_.read(
            text, [this](std::string_view run) { characters(run); },
            [this](char final_byte, std::string_view parameters) {
                if (const std::optional<TextStep> step = text_layout::step_of(final_byte, parameters)) act(*step);
            });
    }

    // The words of the rows read, once the last has ended.
    template <std::size_t capacity>
    constexpr SpokenWords<capacity> words() {
        end_row();
        SpokenWords<capacity> spoken;
        for (std::size_t i = 0; i < size_; ++i) spoken.bytes[spoken.size++] = words_[i];
        return spoken;
    }

private:
    static constexpr std::size_t width = 80;
    static constexpr std::size_t tab_width = 8;
    static constexpr std::size_t longest = 512;

    constexpr void characters(std::string_view run) {
        for (const char c : run) {
            if (c == '\n') new_row(row_ < 0 ? row_ : row_ + 1);
            else if (c == '\r') column_ = 0;
            else if (c == '\t') column_ = std::min(width, (column_ / tab_width + 1) * tab_width);
            else if (static_cast<unsigned char>(c) >= ' ') put(c);
        }
    }

    // The steps that move the cursor or clear; colours say nothing.
    constexpr void act(const TextStep& step) {
        switch (step.kind) {
        case TextStep::Kind::forward: column_ = std::min(width, column_ + step.start); break;
        case TextStep::Kind::back: column_ -= std::min<std::size_t>(column_, step.start); break;
        case TextStep::Kind::position:
            if (step.start != row_) new_row(step.start);
            column_ = std::min<std::size_t>(width, step.length) - 1;
            break;
        case TextStep::Kind::erase: new_row(row_); break;
        case TextStep::Kind::characters:
        case TextStep::Kind::colour: break;
        }
    }

    constexpr void put(char c) {
        if (column_ == width) new_row(row_ < 0 ? row_ : row_ + 1);
        cells_[column_++] = c;
        used_ = std::max(used_, column_);
    }

    constexpr void new_row(int row) {
        end_row();
        row_ = row;
        column_ = 0;
    }

    constexpr void end_row() {
        bool blank = true;  // the last byte kept, or the row's start
        const std::size_t row_start = size_;
        for (std::size_t i = 0; i < used_; ++i) {
            const bool is_blank = cells_[i] == ' ' || cells_[i] == '\0';
            if (is_blank && blank) continue;
            if (size_ == row_start && size_ > 0) words_[size_++] = '\n';
            words_[size_++] = is_blank ? ' ' : cells_[i];
            blank = is_blank;
        }
        if (size_ > row_start && words_[size_ - 1] == ' ') --size_;
        cells_ = {};
        used_ = 0;
    }

    ScreenTextReader reader_;

    std::array<char, width> cells_{};
    std::size_t used_ = 0;
    std::size_t column_ = 0;
    int row_ = -1;  // not known until a cursor position names one

    std::array<char, longest> words_{};
    std::size_t size_ = 0;
};

// A text's bytes as written, whether laid out or not.
constexpr std::string_view written(std::string_view text) { return text; }
constexpr std::string_view written(const ScreenText& text) { return text.text(); }

}  // namespace spoken_words

// The words of texts written one after the other, as one text.
template <std::size_t capacity, typename... Texts>
constexpr SpokenWords<capacity> spoken(const Texts&... texts) {
    spoken_words::Rows rows;
    (rows.read(spoken_words::written(texts)), ...);
    return rows.words<capacity>();
}

// The words of many texts in one array of their exact length, so that the
// program holds no room left over; looked up by place.
template <std::size_t total, std::size_t count>
struct SpokenTable {
    std::array<char, total> bytes{};
    std::array<std::size_t, count + 1> starts{};

    constexpr std::string_view operator[](std::size_t i) const {
        return {bytes.data() + starts[i], starts[i + 1] - starts[i]};
    }
};

template <std::size_t count, std::size_t capacity>
constexpr std::size_t total_size(const std::array<SpokenWords<capacity>, count>& words) {
    std::size_t total = 0;
    for (const SpokenWords<capacity>& one : words) total += one.size;
    return total;
}

template <std::size_t total, std::size_t count, std::size_t capacity>
constexpr SpokenTable<total, count> packed(const std::array<SpokenWords<capacity>, count>& words) {
    SpokenTable<total, count> table;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        table.starts[i] = at;
        for (std::size_t j = 0; j < words[i].size; ++j) table.bytes[at++] = words[i].bytes[j];
    }
    table.starts[count] = at;
    return table;
}
