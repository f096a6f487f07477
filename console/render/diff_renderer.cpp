#include "console/render/diff_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

using namespace pc_colour;
using Direction = Dialect::Direction;

// The controls that move the cursor alike in every dialect.
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';

bool is_blank(const Cell& cell) { return cell.character == ' ' || cell.character == 0 || cell.character == 255; }

// What an erase leaves on a terminal that erases in its own default
// colours: a cell like none of the screen's, whose attributes never have
// bit 7.
constexpr Cell erased_in_default_colours{' ', 0x80};

// A blank shows its background only.
bool looks_the_same(const Cell& a, const Cell& b) {
    if (a == erased_in_default_colours || b == erased_in_default_colours) return false;
    if (is_blank(a) && is_blank(b)) return background(a.attribute) == background(b.attribute);
    return a.character == b.character && a.attribute == b.attribute;
}

constexpr Cell blank_on_black{' ', normal};

// What looks_the_same(cell, blank_on_black) says of a screen's cell, which
// is never one that an erase without colour leaves.
bool looks_blank_on_black(const Cell& cell) { return is_blank(cell) && background(cell.attribute) == black; }

}  // namespace

// Each row that differs from what the last update saw is seen anew; all of
// them where the window is not the one the last update drew in.  A row is
// compared as its bytes, which are the cells'.
static_assert(std::has_unique_object_representations_v<Cell>);
DiffRenderer::Rows DiffRenderer::see(const Screen& screen, WindowSize window) {
    Rows changed = 0;
    const bool all = !seen_.known || seen_.window != window;
    for (int row = 1; row <= Screen::height; ++row) {
        const Cell* const cells = &screen.cell(1, row);
        Cell* const seen = &seen_.cells[static_cast<std::size_t>((row - 1) * Screen::width)];
        const bool same = std::memcmp(cells, seen, sizeof(Cell) * Screen::width) == 0;
        if (same && !all) continue;
        changed |= Rows{1} << (row - 1);
        if (same) continue;
        std::copy_n(cells, Screen::width, seen);
        std::uint8_t last_column = 0, drawn = 0;
        for (int column = 1; column <= Screen::width; ++column)
            if (!looks_blank_on_black(cells[column - 1])) {
                last_column = static_cast<std::uint8_t>(column);
                ++drawn;
            }
        seen_.last_column[static_cast<std::size_t>(row - 1)] = last_column;
        seen_.drawn[static_cast<std::size_t>(row - 1)] = drawn;
    }
    seen_.known = true;
    seen_.window = window;
    return changed;
}

// Fewer bytes than a drawing of the whole window can take: its erase, and
// a byte at least for each cell that the erase leaves unlike the screen's.
std::size_t DiffRenderer::least_drawing_anew(int columns, int rows) const {
    if (!traits_.erases_in_colour) return erase_size_ + static_cast<std::size_t>(columns * rows);
    std::size_t cells = 0;
    for (int row = 0; row < rows; ++row) cells += seen_.drawn[static_cast<std::size_t>(row)];
    return erase_size_ + cells;
}

// ---------------------------------------------------------------------------
// Updates
// ---------------------------------------------------------------------------

DiffRenderer::DiffRenderer(const Dialect& dialect, Glyphs glyphs, TerminalTraits traits, std::string& out,
                           std::function<WindowSize()> window_size)
    : dialect_(dialect), glyphs_(glyphs), traits_(traits), out_(out), window_size_(std::move(window_size)),
      erase_size_([&dialect] {
          std::string erase;
          dialect.erase_window(erase);
          return erase.size();
      }()) {}

void DiffRenderer::forget_what_is_shown() {
    terminal_ = Terminal{};
    notice_.reset();
}

void DiffRenderer::finish() {
    out_ += dialect_.attributes_reset();
    if (!traits_.line_feed_returns) out_ += carriage_return;
    out_ += line_feed;
}

void DiffRenderer::update(const Screen& screen) {
    const WindowSize window = window_size_();
    const Rows changed = see(screen, window);
    // The smallest window that shows the screen whole: its rightmost and
    // lowest cell not blank on black, and the cursor.
    WindowSize needed{screen.cursor_column(), screen.cursor_row()};
    for (int row = 1; row <= Screen::height; ++row)
        if (const int last_column = seen_.last_column[static_cast<std::size_t>(row - 1)]) {
            needed.columns = std::max(needed.columns, last_column);
            needed.rows = std::max(needed.rows, row);
        }
    if (window.columns < needed.columns || window.rows < needed.rows) {
        draw_too_small_notice(needed, window);
        return;
    }
    notice_.reset();
    const int columns = std::min(window.columns, Screen::width);
    const int rows = std::min(window.rows, Screen::height);

    // What changed, or everything on an erased window: whichever is shorter
    // (a new screen mostly blanks the old one).  The drawing anew is made
    // only where the changes are longer than the least it could take.
    std::optional<Terminal> after_changes;
    if (terminal_.known) {
        const int column_before = terminal_.cursor_column, row_before = terminal_.cursor_row;
        const std::optional<std::uint8_t> attribute_before = terminal_.attribute;
        changes_.clear();
        draw_changes(screen, changed, columns, rows, changes_);
        move_to_cursor(screen, changes_);
        if (changes_.size() <= least_drawing_anew(columns, rows)) {
            out_ += changes_;
            return;
        }
        after_changes = terminal_;
        terminal_.cursor_column = column_before;
        terminal_.cursor_row = row_before;
        terminal_.attribute = attribute_before;
    }
    drawn_anew_.clear();
    erase_and_draw(screen, columns, rows, drawn_anew_);
    move_to_cursor(screen, drawn_anew_);
    if (after_changes && changes_.size() <= drawn_anew_.size()) {
        terminal_ = *after_changes;
        out_ += changes_;
    } else {
        out_ += drawn_anew_;
    }
}

// Where the terminal is not known, whatever it held is put right first.
void DiffRenderer::erase_window(std::string& out) {
    if (!terminal_.known) {
        dialect_.reset_to_start(out);
        terminal_.attribute.reset();
    }
    select(normal, out);
    dialect_.erase_window(out);
    terminal_.cells.fill(traits_.erases_in_colour ? blank_on_black : erased_in_default_colours);
    terminal_.cursor_column = terminal_.cursor_row = 0;  // some terminals home it, others do not
    terminal_.known = true;
}

void DiffRenderer::erase_and_draw(const Screen& screen, int columns, int rows, std::string& out) {
    erase_window(out);
    draw_changes(screen, all_rows, columns, rows, out);
}

// Only the rows that changed: the others look as the terminal shows them.
void DiffRenderer::draw_changes(const Screen& screen, Rows changed, int columns, int rows, std::string& out) {
    for (int row = 1; row <= rows; ++row) {
        if (!(changed & Rows{1} << (row - 1))) continue;
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = screen.cell(column, row);
            Cell& shown = terminal_.cells[static_cast<std::size_t>((row - 1) * Screen::width + column - 1)];
            // Most cells are as they were, byte for byte.
            if (cell == shown || looks_the_same(cell, shown)) continue;
            if (!pass_over(screen, column, row, out)) move_to(column, row, out);
            put_cell(column, cell, columns, out);
            shown = cell;
        }
    }
}

// A few unchanged cells before the next change on the cursor's row are
// written again where that is shorter than moving over them: blanks on the
// background in effect, and one-byte characters in the attribute in effect.
bool DiffRenderer::pass_over(const Screen& screen, int column, int row, std::string& out) {
    constexpr int farthest = 4;
    if (terminal_.cursor_row != row || terminal_.cursor_column >= column ||
        column - terminal_.cursor_column > farthest || !terminal_.attribute)
        return false;
    const std::uint8_t attribute = *terminal_.attribute;
    std::string written;
    for (int between = terminal_.cursor_column; between < column; ++between) {
        const Cell& cell = screen.cell(between, row);
        const std::string_view glyph = glyphs_[cell.character];
        if (is_blank(cell) ? background(cell.attribute) != background(attribute)
                           : cell.attribute != attribute || glyph.size() != 1)
            return false;
        written += glyph;
    }
    std::string moved;
    dialect_.move(moved, Direction::forward, column - terminal_.cursor_column);
    if (written.size() > moved.size()) return false;
    out += written;
    terminal_.cursor_column = column;
    return true;
}

// Over the cells before it on its row too, where writing them is shorter.
void DiffRenderer::move_to_cursor(const Screen& screen, std::string& out) {
    if (!pass_over(screen, screen.cursor_column(), screen.cursor_row(), out))
        move_to(screen.cursor_column(), screen.cursor_row(), out);
}

void DiffRenderer::put_cell(int column, const Cell& cell, int columns, std::string& out) {
    // A blank's foreground does not show: keep the attribute in effect if
    // it has the right background.
    if (!(is_blank(cell) && terminal_.attribute && background(*terminal_.attribute) == background(cell.attribute)))
        select(cell.attribute, out);
    out += glyphs_[cell.character];
    // In the last column terminals differ: wrap at once, wait, or stay.
    if (column == columns) terminal_.cursor_column = terminal_.cursor_row = 0;
    else ++terminal_.cursor_column;
}

void DiffRenderer::select(std::uint8_t attribute, std::string& out) {
    if (terminal_.attribute == attribute) return;
    dialect_.select(out, terminal_.attribute, attribute);
    terminal_.attribute = attribute;
}

// The shortest of: an absolute move; CR, or forward or back on the row; LF
// or down and then along the row; up and then along the row.
void DiffRenderer::move_to(int column, int row, std::string& out) {
    if (terminal_.cursor_column == column && terminal_.cursor_row == row) return;
    std::string best;
    dialect_.move_to(best, column, row);

    auto along_the_row = [this, column](std::string& way, int from) {
        if (from == column) return;
        if (column == 1) way += carriage_return;
        else if (from < column) dialect_.move(way, Direction::forward, column - from);
        else if (from - column < column - 1) dialect_.move(way, Direction::back, from - column);
        else {
            way += carriage_return;
            dialect_.move(way, Direction::forward, column - 1);
        }
    };
    auto consider = [&best](std::string way) {
        if (way.size() < best.size()) best = std::move(way);
    };

    if (terminal_.cursor_row > 0) {
        const int from = terminal_.cursor_column;
        if (terminal_.cursor_row == row) {
            std::string way;
            along_the_row(way, from);
            consider(way);
        } else if (row > terminal_.cursor_row) {
            const int down = row - terminal_.cursor_row;
            std::string by_line_feeds(static_cast<std::size_t>(down), line_feed);
            along_the_row(by_line_feeds, traits_.line_feed_returns ? 1 : from);
            consider(by_line_feeds);
            std::string by_moving_down;
            dialect_.move(by_moving_down, Direction::down, down);
            along_the_row(by_moving_down, from);
            consider(by_moving_down);
        } else {
            std::string by_moving_up;
            dialect_.move(by_moving_up, Direction::up, terminal_.cursor_row - row);
            along_the_row(by_moving_up, from);
            consider(by_moving_up);
        }
    }
    out += best;
    terminal_.cursor_column = column;
    terminal_.cursor_row = row;
}

// ---------------------------------------------------------------------------
// Too small a window
// ---------------------------------------------------------------------------

void DiffRenderer::draw_too_small_notice(WindowSize needed, WindowSize window) {
    if (notice_ == needed) return;
    const std::string asked = "needs " + std::to_string(needed.columns) + " x " + std::to_string(needed.rows);
    const auto lines = std::to_array<std::string_view>({"Window too small:", asked});

    erase_window(out_);
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < window.rows; ++i) {
        dialect_.move_to(out_, 1, static_cast<int>(i) + 1);
        out_ += lines[i].substr(0, static_cast<std::size_t>(std::max(window.columns - 1, 0)));
    }
    // What the notice covers is drawn again once the window is large enough.
    terminal_ = Terminal{.attribute = terminal_.attribute};
    notice_ = needed;
}
