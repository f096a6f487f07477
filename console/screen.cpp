#include "console/screen.h"

#include <algorithm>

#include "console/laid_out_text.h"

// ---------------------------------------------------------------------------
// Characters and the cursor
// ---------------------------------------------------------------------------

void Screen::put(unsigned char character) {
    cells_[index(cursor_column_, cursor_row_)] = {character, attribute_};
    if (++cursor_column_ > width) new_line();
}

void Screen::new_line() {
    cursor_column_ = 1;
    if (cursor_row_ == height) scroll_up();
    else ++cursor_row_;
}

void Screen::scroll_up() {
    std::copy(cells_.begin() + width, cells_.end(), cells_.begin());
    std::fill(cells_.end() - width, cells_.end(), Cell{' ', attribute_});
}

void Screen::clear(std::uint8_t attribute) {
    cells_.fill({' ', attribute});
    cursor_column_ = 1;
    cursor_row_ = 1;
}

void Screen::move_cursor(int column, int row) {
    if (column < 1 || column > width || row < 1 || row > height) return;
    cursor_column_ = column;
    cursor_row_ = row;
}

// ---------------------------------------------------------------------------
// Screen text
// ---------------------------------------------------------------------------

void Screen::write(std::string_view text) {
    reader_.read(
        text, [this](std::string_view run) { characters(run); },
        [this](char final_byte, std::string_view parameters) {
            // A sequence does what the layout of a text with it would do.
            if (const std::optional<TextStep> step = text_layout::step_of(final_byte, parameters)) carry_out(*step, {});
        });
}

// Read when the program was built; a sequence that a text written before
// left cut goes on in it, as the reader has it.
void Screen::write(const ScreenText& text) {
    if (!reader_.at_rest()) return write(text.text());
    for (std::size_t i = 0; i < text.step_count(); ++i) carry_out(text.step(i), text.text());
}

void Screen::characters(std::string_view run) {
    for (char c : run) {
        if (c == '\n') new_line();
        else if (c == '\r') cursor_column_ = 1;
        else if (c == '\t') cursor_column_ = next_tab_stop(cursor_column_);
        else if (static_cast<unsigned char>(c) >= ' ') put(static_cast<unsigned char>(c));
    }
}

void Screen::carry_out(const TextStep& step, std::string_view text) {
    switch (step.kind) {
    case TextStep::Kind::characters: characters(text.substr(step.start, step.length)); break;
    case TextStep::Kind::colour: attribute_ = step.colour(attribute_); break;
    case TextStep::Kind::forward: cursor_column_ = std::min(width, cursor_column_ + step.start); break;
    case TextStep::Kind::back: cursor_column_ = std::max(1, cursor_column_ - step.start); break;
    case TextStep::Kind::position:
        cursor_row_ = std::min<int>(height, step.start);
        cursor_column_ = std::min<int>(width, step.length);
        break;
    case TextStep::Kind::erase: clear(attribute_); break;
    }
}
