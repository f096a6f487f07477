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
        [this](char final_byte, std::string_view parameters) { control_sequence(final_byte, parameters); });
}

// Read when the program was built; a sequence that a text written before
// left cut goes on in it, as the reader has it.
void Screen::write(const ScreenText& text) {
    if (!reader_.at_rest()) return write(text.text());
    for (std::size_t i = 0; i < text.step_count(); ++i) {
        const TextStep step = text.step(i);
        switch (step.kind) {
        case TextStep::Kind::characters: characters(text.text().substr(step.start, step.length)); break;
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
}

void Screen::characters(std::string_view run) {
    for (char c : run) {
        if (c == '\n') new_line();
        else if (c == '\r') cursor_column_ = 1;
        else if (c == '\t') cursor_column_ = next_tab_stop(cursor_column_);
        else if (static_cast<unsigned char>(c) >= ' ') put(static_cast<unsigned char>(c));
    }
}

void Screen::control_sequence(char final_byte, std::string_view parameters) {
    switch (final_byte) {
    case 'm': attribute_ = after_sgr(attribute_, parameters); break;
    case 'C': cursor_column_ = std::min(width, cursor_column_ + first_parameter(parameters, 1)); break;
    case 'D': cursor_column_ = std::max(1, cursor_column_ - first_parameter(parameters, 1)); break;
    case 'H':
    case 'f': {
        int row = 1, column = 1, seen = 0;
        for_each_parameter(parameters, [&](int value) {
            (seen++ == 0 ? row : column) = std::max(1, value);
        });
        cursor_row_ = std::min(height, row);
        cursor_column_ = std::min(width, column);
        break;
    }
    case 'J':
        if (first_parameter(parameters, 0) == 2) clear(attribute_);
        break;
    default: break;  // no sequence of the screens
    }
}
