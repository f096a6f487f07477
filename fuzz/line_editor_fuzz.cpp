// Any keys typed into a line that starts anywhere on a full screen.  A key
// the editor does not take must change nothing, and the line must never
// outgrow the longest line, nor its first word the room it is held to.
// After the last key (every shorter run of keys is an input of its own) the
// screen must show the line from its first cell, moved up by the rows its
// cells scrolled (its start with them, off the top), over the screen as it
// was, and the cursor must stand inside the line, on the top row where its
// place scrolled off.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/line_editor.h"

namespace {

constexpr int cells = Screen::width * Screen::height;

void check(bool condition) {
    if (!condition) std::abort();
}

int linear(int column, int row) { return (row - 1) * Screen::width + (column - 1); }
const Cell& cell_at(const Screen& screen, int at) { return screen.cell(at % Screen::width + 1, at / Screen::width + 1); }

// The line as the screen shows it, worked out apart from the editor: each
// character in the cell after the one before, the cells counted on past the
// screen's last as if it went on; TAB moves to the next tab stop of its row
// (every 8 columns, never past the last) over cells it leaves as they were,
// VT and FF move nothing.
void check_shown(const Screen& screen, const Screen& under, int start, std::string_view line) {
    std::vector<std::optional<unsigned char>> written;  // by cell, from the line's first
    int end = start;
    for (char c : line) {
        const auto character = static_cast<unsigned char>(c);
        const int column = end % Screen::width + 1;
        if (character == '\t') end += std::min(Screen::width, (column - 1) / 8 * 8 + 9) - column;
        else if (character >= ' ') {
            written.resize(static_cast<std::size_t>(end - start + 1));
            written.back() = character;
            ++end;
        }
    }
    written.resize(static_cast<std::size_t>(end - start));
    const int scrolled = std::max(0, end / Screen::width - (Screen::height - 1)) * Screen::width;
    for (int at = 0; at < cells; ++at) {
        const int unscrolled = at + scrolled;
        const Cell& shown = cell_at(screen, at);
        const bool in_line = unscrolled >= start && unscrolled < end;
        if (in_line && written[static_cast<std::size_t>(unscrolled - start)])
            check(shown == Cell{*written[static_cast<std::size_t>(unscrolled - start)], under.attribute()});
        else if (unscrolled < cells)
            check(shown == cell_at(under, unscrolled));
        else
            check(shown == Cell{' ', under.attribute()});
    }
    const int cursor = linear(screen.cursor_column(), screen.cursor_row()) + scrolled;
    check(cursor >= start && cursor <= end);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool holds_a_word(std::string_view line) { return !std::all_of(line.begin(), line.end(), is_blank); }

std::size_t first_word_length(std::string_view line) {
    const auto word = std::find_if_not(line.begin(), line.end(), is_blank);
    return static_cast<std::size_t>(std::find_if(word, line.end(), is_blank) - word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Every cell but the last holds a letter, so that each one that comes
    // back is seen to be the right one.
    Screen screen;
    for (int row = 1; row <= Screen::height; ++row) {
        screen.move_cursor(1, row);
        for (int column = 1; column <= Screen::width - (row == Screen::height); ++column)
            screen.put(static_cast<unsigned char>('A' + (row + column) % 26));
    }
    screen.write("\033[1;31m");
    // The first two bytes choose where the line starts; a first byte from
    // 160 up holds its first word to a file name's 13 characters.
    screen.move_cursor(1 + data[0] % Screen::width, 1 + data[1] % Screen::height);
    const Screen under = screen;
    const int start = linear(screen.cursor_column(), screen.cursor_row());

    const std::size_t room = data[0] >= 160 ? 13 : LineEditor::no_room_limit;
    LineEditor editor(screen, room);
    for (std::size_t i = 2; i < size; ++i) {
        // A 0 is an extended key, whose scan code is the next byte.
        const std::uint8_t code = data[i];
        const std::uint8_t scan_code = code == 0 && i + 1 < size ? data[++i] : 0;
        const Screen before = screen;
        const std::string line_before(editor.text());
        if (!editor.press({code, scan_code})) check(screen == before && editor.text() == line_before);
        check(editor.text().size() <= LineEditor::longest_line);
        check(editor.holds_no_word() == !holds_a_word(editor.text()));
        check(first_word_length(editor.text()) <= room);
    }
    check_shown(screen, under, start, editor.text());
    const std::string line(editor.text());
    check(editor.finish() == line);
    return 0;
}
