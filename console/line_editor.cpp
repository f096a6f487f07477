#include "console/line_editor.h"

LineEditor::LineEditor(Screen& screen) : screen_(screen), before_(screen) {}

bool LineEditor::press(std::uint8_t code, std::uint8_t) {
    if (code == 8 || code == 127) {
        if (position_ == 0) return true;
        text_.erase(--position_, 1);
    } else if (code >= 32) {
        if (text_.size() >= static_cast<std::size_t>(Screen::width * Screen::height - before_.cursor_column())) return true;
        text_.insert(position_++, 1, static_cast<char>(code));
    } else {
        return false;
    }
    show();
    return true;
}

void LineEditor::show() {
    screen_ = before_;
    int column = screen_.cursor_column(), row = screen_.cursor_row();
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (i == position_) column = screen_.cursor_column(), row = screen_.cursor_row();
        screen_.put(static_cast<unsigned char>(text_[i]));
    }
    if (position_ == text_.size()) return;
    screen_.move_cursor(column, row);
}

std::string_view LineEditor::finish() {
    position_ = text_.size();
    show();
    screen_.new_line();
    return text_;
}
