#include "console/windows/console_renderer.h"

#include <algorithm>
#include <vector>

#include "system/cp437.h"

namespace {

// As a terminal shows them: the control characters, which no cell holds,
// as '?', and a zero as a blank.
constexpr auto unicode_of = [] {
    std::array<wchar_t, 256> characters{};
    for (int byte = 0; byte < 256; ++byte) {
        const bool control = byte < ' ' || byte == 127;
        characters[byte] = byte == 0 ? L' ' : control ? L'?' : static_cast<wchar_t>(cp437::to_unicode(byte));
    }
    return characters;
}();

CHAR_INFO char_info_of(const Cell& cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = unicode_of[cell.character];
    info.Attributes = cell.attribute;
    return info;
}

constexpr CHAR_INFO blank_on_black = {{L' '}, pc_colour::normal};

std::size_t index(int column, int row) { return static_cast<std::size_t>((row - 1) * Screen::width + column - 1); }

}  // namespace

void WindowsRenderer::update(const Screen& screen) {
    if (!known_) {
        draw_window(screen);
        if (!known_) return;  // no screen buffer to draw in
    } else {
        int first = 0, last = 0;
        for (int row = 1; row <= Screen::height; ++row)
            for (int column = 1; column <= Screen::width; ++column)
                if (screen.cell(column, row) != shown_[index(column, row)]) {
                    if (first == 0) first = row;
                    last = row;
                    break;
                }
        if (first != 0) draw_rows(screen, first, last);
    }
    const auto column = static_cast<SHORT>(std::min<int>(origin_.X + screen.cursor_column() - 1, buffer_size_.X - 1));
    const auto row = static_cast<SHORT>(std::min<int>(origin_.Y + screen.cursor_row() - 1, buffer_size_.Y - 1));
    SetConsoleCursorPosition(output_, COORD{column, row});
}

// The window blanked and the screen at its top, or as near the top as the
// buffer leaves room for 25 rows below it.
void WindowsRenderer::draw_window(const Screen& screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    buffer_size_ = info.dwSize;
    origin_ = {info.srWindow.Left,
               static_cast<SHORT>(std::max(0, std::min<int>(info.srWindow.Top, info.dwSize.Y - Screen::height)))};
    const int window_rows = std::max<int>(info.srWindow.Bottom + 1 - origin_.Y, Screen::height);
    const int window_columns = std::max<int>(info.srWindow.Right + 1 - origin_.X, Screen::width);

    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(window_rows * window_columns), blank_on_black);
    for (int row = 1; row <= Screen::height; ++row)
        for (int column = 1; column <= Screen::width; ++column)
            cells[static_cast<std::size_t>((row - 1) * window_columns + column - 1)] = char_info_of(screen.cell(column, row));
    SMALL_RECT region{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + window_columns - 1),
                      static_cast<SHORT>(origin_.Y + window_rows - 1)};
    WriteConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(window_columns), static_cast<SHORT>(window_rows)},
                        COORD{0, 0}, &region);
    for (int row = 1; row <= Screen::height; ++row)
        for (int column = 1; column <= Screen::width; ++column) shown_[index(column, row)] = screen.cell(column, row);
    known_ = true;
}

void WindowsRenderer::draw_rows(const Screen& screen, int first_row, int last_row) {
    const int rows = last_row - first_row + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows * Screen::width));
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 1; column <= Screen::width; ++column) {
            const Cell& cell = screen.cell(column, row);
            cells[static_cast<std::size_t>((row - first_row) * Screen::width + column - 1)] = char_info_of(cell);
            shown_[index(column, row)] = cell;
        }
    SMALL_RECT region{origin_.X, static_cast<SHORT>(origin_.Y + first_row - 1),
                      static_cast<SHORT>(origin_.X + Screen::width - 1), static_cast<SHORT>(origin_.Y + last_row - 1)};
    WriteConsoleOutputW(output_, cells.data(), COORD{Screen::width, static_cast<SHORT>(rows)}, COORD{0, 0}, &region);
}

// The console's own line end moves on a row, scrolling at the bottom.
void WindowsRenderer::finish() {
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
}
