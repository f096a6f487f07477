#include "console/line_editor.h"

#include <array>
#include <optional>

namespace {

// ---------------------------------------------------------------------------
// The keys of line editing
// ---------------------------------------------------------------------------

enum class Edit : std::uint8_t { backspace, del, left, right, home, end, kill_to_start, rubout_word };

struct EditingKey {
    std::uint8_t code;
    std::uint8_t scan_code;  // with code 0: the extended key's PC scan code
    Edit edit;
};

constexpr auto editing_keys = std::to_array<EditingKey>({
    {8, 0, Edit::backspace},  {127, 0, Edit::backspace},  // the terminal's erase character arrives as 8
    {0, 83, Edit::del},       {0, 75, Edit::left},         {0, 77, Edit::right},
    {0, 71, Edit::home},      {1, 0, Edit::home},          // Ctrl-A
    {0, 79, Edit::end},       {5, 0, Edit::end},           // Ctrl-E
    {21, 0, Edit::kill_to_start},                          // Ctrl-U
    {23, 0, Edit::rubout_word},                            // Ctrl-W
});

std::optional<Edit> edit_of(std::uint8_t code, std::uint8_t scan_code) {
    for (const EditingKey& key : editing_keys)
        if (key.code == code && (code != 0 || key.scan_code == scan_code)) return key.edit;
    return std::nullopt;
}

constexpr bool is_character(std::uint8_t code) { return code >= ' ' && code != 127; }

// Words are what blanks part, as for the shell's Ctrl-W.
constexpr char blank = ' ';

}  // namespace

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

LineEditor::LineEditor(Screen& screen)
    : screen_(screen),
      under_(screen),
      longest_(static_cast<std::size_t>(Screen::width * Screen::height - screen.cursor_column())) {}

bool LineEditor::press(std::uint8_t code, std::uint8_t scan_code) {
    if (is_character(code)) {
        insert(code);
        return true;
    }
    const auto edit = edit_of(code, scan_code);
    if (!edit) return false;
    switch (*edit) {
    case Edit::backspace:
        if (position_ > 0) erase(position_ - 1, position_);
        break;
    case Edit::del:
        if (position_ < line_.size()) erase(position_, position_ + 1);
        break;
    case Edit::left:
        if (position_ > 0) --position_;
        break;
    case Edit::right:
        if (position_ < line_.size()) ++position_;
        break;
    case Edit::home: position_ = 0; break;
    case Edit::end: position_ = line_.size(); break;
    case Edit::kill_to_start: erase(0, position_); break;
    case Edit::rubout_word: erase(start_of_word_before(position_), position_); break;
    }
    show();
    return true;
}

std::string_view LineEditor::finish() {
    position_ = line_.size();
    show();
    screen_.new_line();
    return line_;
}

void LineEditor::insert(unsigned char character) {
    if (line_.size() == longest_) return;
    line_.insert(position_++, 1, static_cast<char>(character));
    show();
}

void LineEditor::erase(std::size_t from, std::size_t to) {
    line_.erase(from, to - from);
    position_ = from;
}

std::size_t LineEditor::start_of_word_before(std::size_t position) const {
    while (position > 0 && line_[position - 1] == blank) --position;
    while (position > 0 && line_[position - 1] != blank) --position;
    return position;
}

// ---------------------------------------------------------------------------
// Echo
// ---------------------------------------------------------------------------

void LineEditor::show() {
    screen_ = under_;
    for (char c : line_) screen_.put(static_cast<unsigned char>(c));
    // Counted back from the line's end, the editing position is found in
    // the right row even where the characters after it scrolled the screen.
    const auto end = static_cast<std::size_t>((screen_.cursor_row() - 1) * Screen::width + screen_.cursor_column() - 1);
    const std::size_t at = end - (line_.size() - position_);
    screen_.move_cursor(static_cast<int>(at % Screen::width) + 1, static_cast<int>(at / Screen::width) + 1);
}
