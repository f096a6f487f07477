#include "console/input/line_editor.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// ---------------------------------------------------------------------------
// The keys of line editing
// ---------------------------------------------------------------------------

enum class Edit : std::uint8_t { backspace, del, left, right, home, end, kill_to_start, rubout_word };

struct EditingKey {
    Key key;
    Edit edit;
};

using pc_keys::control;
using pc_keys::extended_key;
using pc_keys::Extended;

constexpr auto editing_keys = std::to_array<EditingKey>({
    // The terminal's erase character arrives as Backspace.
    {{pc_keys::backspace}, Edit::backspace},        {{pc_keys::ctrl_backspace}, Edit::backspace},
    {extended_key(Extended::del), Edit::del},       {extended_key(Extended::left), Edit::left},
    {extended_key(Extended::right), Edit::right},   {extended_key(Extended::home), Edit::home},
    {{control('A')}, Edit::home},                   {extended_key(Extended::end), Edit::end},
    {{control('E')}, Edit::end},                    {{control('U')}, Edit::kill_to_start},
    {{control('W')}, Edit::rubout_word},
});

// A character's key is its code alone: a second code comes with 0 only.
std::optional<Edit> edit_of(Key pressed) {
    for (const EditingKey& editing : editing_keys)
        if (editing.key.code == pressed.code && (pressed.code != 0 || editing.key.scan_code == pressed.scan_code))
            return editing.edit;
    return std::nullopt;
}

// What parts a line's words, and is typed into it as a character: the
// white space that is no line end.
constexpr bool is_white_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

constexpr bool is_character(std::uint8_t code) { return (code >= ' ' && code != 127) || is_white_space(code); }

// The cell after a character of the line, the screen's cells counted from
// 0 and on past its last row as if it went on: TAB goes to the next tab
// stop of its row, VT and FF nowhere, as the screen has them, and every
// other character takes a cell.
std::size_t cell_after(std::size_t cell, unsigned char c) {
    const int column = static_cast<int>(cell % Screen::width) + 1;
    if (c == '\t') return cell + static_cast<std::size_t>(Screen::next_tab_stop(column) - column);
    if (c < ' ') return cell;
    return cell + 1;
}

std::size_t cell_of(const Screen& screen) {
    return static_cast<std::size_t>((screen.cursor_row() - 1) * Screen::width + screen.cursor_column() - 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

LineEditor::LineEditor(Screen& screen, std::size_t first_word_room)
    : screen_(screen),
      under_(screen),
      first_cell_(cell_of(screen)),
      first_word_room_(first_word_room) {}

bool LineEditor::press(Key key) {
    if (is_character(key.code)) {
        insert(key.code);
        return true;
    }
    const auto edit = edit_of(key);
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

void LineEditor::take_back() {
    line_.clear();
    position_ = 0;
    show();
}

bool LineEditor::holds_no_word() const {
    return std::all_of(line_.begin(), line_.end(), [](char c) { return is_white_space(static_cast<unsigned char>(c)); });
}

// Whether the line's first word is within its room.
bool LineEditor::fits(std::string_view line) const {
    const auto blank = [](char c) { return is_white_space(static_cast<unsigned char>(c)); };
    const auto word = std::find_if_not(line.begin(), line.end(), blank);
    return static_cast<std::size_t>(std::find_if(word, line.end(), blank) - word) <= first_word_room_;
}

void LineEditor::insert(unsigned char character) {
    if (line_.size() == longest_line) return;
    // Typed at the end, as mostly: the line written again would write the
    // same cells up to here, so its echo goes on from where it stands, and a
    // paste costs its length, not its length's square.
    if (echo_ends_at_cursor_ && position_ == line_.size() && first_word_room_ == no_room_limit) {
        line_ += static_cast<char>(character);
        ++position_;
        screen_.write(std::string_view(line_).substr(line_.size() - 1));
        return;
    }
    std::string longer = line_;
    longer.insert(position_, 1, static_cast<char>(character));
    if (!fits(longer)) return;
    line_ = std::move(longer);
    ++position_;
    show();
}

// The cells a line takes from its first to where the cursor stands after it.
std::size_t LineEditor::cells_of(std::string_view line) const {
    std::size_t cell = first_cell_;
    for (char c : line) cell = cell_after(cell, static_cast<unsigned char>(c));
    return cell - first_cell_;
}

// An erase that joins two words into a first word past its room changes
// nothing.
void LineEditor::erase(std::size_t from, std::size_t to) {
    std::string shorter = line_;
    shorter.erase(from, to - from);
    if (!fits(shorter)) return;
    line_ = std::move(shorter);
    position_ = from;
}

std::size_t LineEditor::start_of_word_before(std::size_t position) const {
    const auto blank = [this](std::size_t at) { return is_white_space(static_cast<unsigned char>(line_[at])); };
    while (position > 0 && blank(position - 1)) --position;
    while (position > 0 && !blank(position - 1)) --position;
    return position;
}

// ---------------------------------------------------------------------------
// Echo
// ---------------------------------------------------------------------------

void LineEditor::show() {
    screen_ = under_;
    screen_.write(line_);
    // Counted back from the line's end, the editing position is found in
    // the right row even where the characters after it scrolled the screen.
    const std::size_t scrolled = first_cell_ + cells_of(line_) - cell_of(screen_);
    const std::size_t at = first_cell_ + cells_of(std::string_view(line_).substr(0, position_));
    const int row = at < scrolled ? 1 : static_cast<int>((at - scrolled) / Screen::width) + 1;
    screen_.move_cursor(static_cast<int>(at % Screen::width) + 1, row);
    echo_ends_at_cursor_ = position_ == line_.size();
}
