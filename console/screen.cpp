#include "console/screen.h"

#include <algorithm>

namespace {

constexpr char ESC = '\033';
constexpr int tab_width = 8;
// No screen text has a longer sequence; a longer one is no sequence of ours
// and must not grow the parser's memory.
constexpr std::size_t longest_parameters = 16;

// The numeric parameters of a control sequence; an absent one is 0.
template <typename Apply>
void for_each_parameter(std::string_view parameters, Apply apply) {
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

int first_parameter(std::string_view parameters, int absent) {
    int first = -1;
    bool seen = false;
    for_each_parameter(parameters, [&](int value) {
        if (!seen) first = value;
        seen = true;
    });
    return first <= 0 ? absent : first;
}

}  // namespace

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
    for (char c : text) {
        switch (parser_) {
        case Parser::ground:
            if (c == ESC) parser_ = Parser::escape;
            else if (c == '\n') new_line();
            else if (c == '\r') cursor_column_ = 1;
            else if (c == '\t') cursor_column_ = std::min(width, (cursor_column_ - 1) / tab_width * tab_width + tab_width + 1);
            else if (static_cast<unsigned char>(c) >= ' ') put(static_cast<unsigned char>(c));
            break;
        case Parser::escape:
            parameters_.clear();
            parser_ = c == '[' ? Parser::control_sequence : Parser::ground;
            break;
        case Parser::control_sequence:
            if (c >= 0x40 && c <= 0x7E) {
                control_sequence(c);
                parser_ = Parser::ground;
            } else if (parameters_.size() < longest_parameters) {
                parameters_ += c;
            }
            break;
        }
    }
}

void Screen::control_sequence(char final_byte) {
    switch (final_byte) {
    case 'm': select_graphic_rendition(); break;
    case 'C': cursor_column_ = std::min(width, cursor_column_ + first_parameter(parameters_, 1)); break;
    case 'D': cursor_column_ = std::max(1, cursor_column_ - first_parameter(parameters_, 1)); break;
    case 'H':
    case 'f': {
        int row = 1, column = 1, seen = 0;
        for_each_parameter(parameters_, [&](int value) {
            (seen++ == 0 ? row : column) = std::max(1, value);
        });
        cursor_row_ = std::min(height, row);
        cursor_column_ = std::min(width, column);
        break;
    }
    case 'J':
        if (first_parameter(parameters_, 0) == 2) clear(attribute_);
        break;
    default: break;  // no sequence of the screens
    }
}

// 0 normal, 1 bright, 30-37 foreground, 40-47 background; each keeps what
// it does not name.
void Screen::select_graphic_rendition() {
    for_each_parameter(parameters_, [this](int value) {
        using namespace pc_colour;
        if (value == 0) {
            attribute_ = normal;
        } else if (value == 1) {
            attribute_ |= bright;
        } else if (value >= 30 && value <= 37) {
            attribute_ = static_cast<std::uint8_t>((attribute_ & ~0x07) | from_ansi[value - 30]);
        } else if (value >= 40 && value <= 47) {
            attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | from_ansi[value - 40] << 4);
        }
    });
}
