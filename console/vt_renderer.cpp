#include "console/vt_renderer.h"

#include <algorithm>
#include <array>

namespace {

using namespace pc_colour;

// ---------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------

constexpr std::string_view CSI = "\033[";
constexpr std::string_view ED_whole_screen = "\033[2J";

void append_number(std::string& out, int n) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digits[--length];
}

// CSI n F, with n left out where it is 1.
void append_csi(std::string& out, int n, char final_byte) {
    out += CSI;
    if (n != 1) append_number(out, n);
    out += final_byte;
}

// CUP, with what is 1 left out.
void append_cup(std::string& out, int column, int row) {
    out += CSI;
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

// SGR with explicit colours, bright foregrounds as 90-97: never SGR 1, which
// many terminals draw as bold type in the same colour.
int sgr_foreground(std::uint8_t attribute) {
    const std::uint8_t colour = foreground(attribute);
    return (colour & bright ? 90 : 30) + to_ansi[colour & 0x07];
}
int sgr_background(std::uint8_t attribute) { return 40 + to_ansi[background(attribute)]; }

bool is_blank(const Cell& cell) { return cell.character == ' ' || cell.character == 0 || cell.character == 255; }

// A blank shows its background only.
bool looks_the_same(const Cell& a, const Cell& b) {
    if (is_blank(a) && is_blank(b)) return background(a.attribute) == background(b.attribute);
    return a.character == b.character && a.attribute == b.attribute;
}

constexpr Cell blank_on_black{' ', normal};

}  // namespace

// ---------------------------------------------------------------------------
// Extent
// ---------------------------------------------------------------------------

ScreenExtent extent_of(const Screen& screen) {
    ScreenExtent extent{screen.cursor_column(), screen.cursor_row()};
    for (int row = 1; row <= Screen::height; ++row)
        for (int column = 1; column <= Screen::width; ++column)
            if (!looks_the_same(screen.cell(column, row), blank_on_black)) {
                extent.columns = std::max(extent.columns, column);
                extent.rows = std::max(extent.rows, row);
            }
    return extent;
}

// ---------------------------------------------------------------------------
// Updates
// ---------------------------------------------------------------------------

VtRenderer::VtRenderer(Settings settings) : settings_(std::move(settings)) {}

void VtRenderer::update(const Screen& screen, int window_columns, int window_rows, std::string& out) {
    const ScreenExtent needed = extent_of(screen);
    if (window_columns < needed.columns || window_rows < needed.rows) {
        draw_too_small_notice(needed.columns, needed.rows, window_columns, window_rows, out);
        return;
    }
    const int columns = std::min(window_columns, Screen::width);
    const int rows = std::min(window_rows, Screen::height);
    if (!known_) draw_all(screen, columns, rows, out);
    else draw_changes(screen, columns, rows, out);
    move_to(screen.cursor_column(), screen.cursor_row(), out);
}

void VtRenderer::forget_what_is_shown() {
    known_ = false;
    notice_.clear();
    cursor_column_ = cursor_row_ = 0;
    colour_ = -1;
}

void VtRenderer::erase_window(std::string& out) {
    select(normal, out);
    out += ED_whole_screen;
    shown_.fill(blank_on_black);
    cursor_column_ = cursor_row_ = 0;  // some terminals home it, others do not
    known_ = true;
}

void VtRenderer::draw_all(const Screen& screen, int columns, int rows, std::string& out) {
    notice_.clear();
    erase_window(out);
    draw_changes(screen, columns, rows, out);
}

void VtRenderer::draw_changes(const Screen& screen, int columns, int rows, std::string& out) {
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = screen.cell(column, row);
            Cell& shown = shown_[static_cast<std::size_t>((row - 1) * Screen::width + column - 1)];
            if (looks_the_same(cell, shown)) continue;
            put_cell(column, row, cell, columns, out);
            shown = cell;
        }
}

void VtRenderer::put_cell(int column, int row, const Cell& cell, int window_columns, std::string& out) {
    move_to(column, row, out);
    // A blank's foreground does not show: keep the colour in effect if it
    // has the right background.
    if (!(is_blank(cell) && colour_ >= 0 && background(static_cast<std::uint8_t>(colour_)) == background(cell.attribute)))
        select(cell.attribute, out);
    out += settings_.glyphs[cell.character];
    // In the last column terminals differ: wrap at once, wait, or stay.
    if (column == window_columns) cursor_column_ = cursor_row_ = 0;
    else ++cursor_column_;
}

void VtRenderer::select(std::uint8_t attribute, std::string& out) {
    if (colour_ == attribute) return;
    const bool foreground_changes = colour_ < 0 || foreground(static_cast<std::uint8_t>(colour_)) != foreground(attribute);
    const bool background_changes = colour_ < 0 || background(static_cast<std::uint8_t>(colour_)) != background(attribute);
    out += CSI;
    if (foreground_changes) append_number(out, sgr_foreground(attribute));
    if (foreground_changes && background_changes) out += ';';
    if (background_changes) append_number(out, sgr_background(attribute));
    out += 'm';
    colour_ = attribute;
}

// The shortest of: an absolute move; CR, LF, or CUF/CUB on the row; LF or
// CUD down and then along the row.
void VtRenderer::move_to(int column, int row, std::string& out) {
    if (cursor_column_ == column && cursor_row_ == row) return;
    std::string best;
    append_cup(best, column, row);

    auto along_the_row = [column](std::string& way, int from) {
        if (from == column) return;
        if (column == 1) way += '\r';
        else if (from < column) append_csi(way, column - from, 'C');
        else if (from - column < column - 1) append_csi(way, from - column, 'D');
        else {
            way += '\r';
            append_csi(way, column - 1, 'C');
        }
    };
    auto consider = [&best](std::string way) {
        if (way.size() < best.size()) best = std::move(way);
    };

    if (cursor_row_ > 0) {
        if (cursor_row_ == row) {
            std::string way;
            along_the_row(way, cursor_column_);
            consider(way);
        } else if (row > cursor_row_) {
            const int down = row - cursor_row_;
            std::string by_line_feeds(static_cast<std::size_t>(down), '\n');
            along_the_row(by_line_feeds, settings_.line_feed_returns ? 1 : cursor_column_);
            consider(by_line_feeds);
            std::string by_cud;
            append_csi(by_cud, down, 'B');
            along_the_row(by_cud, cursor_column_);
            consider(by_cud);
        } else {
            std::string by_cuu;
            append_csi(by_cuu, cursor_row_ - row, 'A');
            along_the_row(by_cuu, cursor_column_);
            consider(by_cuu);
        }
    }
    out += best;
    cursor_column_ = column;
    cursor_row_ = row;
}

// ---------------------------------------------------------------------------
// Too small a window
// ---------------------------------------------------------------------------

void VtRenderer::draw_too_small_notice(int needed_columns, int needed_rows, int columns, int rows,
                                       std::string& out) {
    std::string needed = "needs ";
    append_number(needed, needed_columns);
    needed += " x ";
    append_number(needed, needed_rows);
    const auto lines = std::to_array<std::string>({"Window too small:", needed});
    if (notice_ == needed) return;

    erase_window(out);
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
        move_to(1, static_cast<int>(i) + 1, out);
        out += std::string_view(lines[i]).substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
        cursor_column_ = cursor_row_ = 0;
    }
    // What the notice covers is drawn again once the window is large enough.
    known_ = false;
    notice_ = needed;
}
