#include "console/render/vt_renderer.h"

#include <algorithm>
#include <array>

namespace {

using namespace pc_colour;

// ---------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------

constexpr std::string_view CSI = "\033[";
constexpr std::string_view ED_whole_screen = "\033[2J";
// What another writer may have left that would draw the cells elsewhere or
// as other characters, or hide where the answer goes: G1 shifted in (SI
// gives G0 back), another set in G0 (ESC ( B: ASCII), a scrolling region
// (DECSTBM, whole window), insert mode (IRM off) and a hidden cursor
// (DECTCEM on).  The attributes go with the first colour selected.
constexpr std::string_view VT_modes_reset = "\017\033(B\033[r\033[4l\033[?25h";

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

VtRenderer::VtRenderer(Settings settings, std::string& out, std::function<WindowSize()> window_size)
    : settings_(std::move(settings)), out_(out), window_size_(std::move(window_size)) {}

VtRenderer::Glyphs VtRenderer::glyphs_for(const Codeset& codeset) {
    Glyphs glyphs;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 128) glyphs[byte] = codeset.encode(static_cast<unsigned char>(byte));
        else if (byte >= ' ' && byte < 127) glyphs[byte] = std::string(1, static_cast<char>(byte));
        else glyphs[byte] = byte == 0 ? " " : "?";
    }
    return glyphs;
}

void VtRenderer::forget_what_is_shown() {
    terminal_ = Terminal{};
    notice_.clear();
}

void VtRenderer::finish() {
    out_ += "\033[0m";
    out_ += settings_.line_feed_returns ? "\n" : "\r\n";
}

void VtRenderer::update(const Screen& screen) {
    const auto [window_columns, window_rows] = window_size_();
    const ScreenExtent needed = extent_of(screen);
    if (window_columns < needed.columns || window_rows < needed.rows) {
        draw_too_small_notice(needed.columns, needed.rows, window_columns, window_rows, out_);
        return;
    }
    notice_.clear();
    const int columns = std::min(window_columns, Screen::width);
    const int rows = std::min(window_rows, Screen::height);

    // What changed, or everything on an erased window: whichever is shorter
    // (a new screen mostly blanks the old one).
    Terminal anew = terminal_;
    std::string drawn_anew;
    erase_and_draw(anew, screen, columns, rows, drawn_anew);
    move_to(anew, screen.cursor_column(), screen.cursor_row(), settings_.line_feed_returns, drawn_anew);
    if (terminal_.known) {
        Terminal changed = terminal_;
        std::string changes;
        draw_changes(changed, screen, columns, rows, changes);
        move_to(changed, screen.cursor_column(), screen.cursor_row(), settings_.line_feed_returns, changes);
        if (changes.size() <= drawn_anew.size()) {
            terminal_ = changed;
            out_ += changes;
            return;
        }
    }
    terminal_ = anew;
    out_ += drawn_anew;
}

// Where the terminal is not known, whatever it held is put right first.
void VtRenderer::erase_window(Terminal& terminal, std::string& out) const {
    if (!terminal.known) {
        if (settings_.knows_vt_modes) out += VT_modes_reset;
        terminal.colour = -1;
    }
    select(terminal, normal, out);
    out += ED_whole_screen;
    terminal.cells.fill(settings_.erases_in_colour ? blank_on_black : erased_in_default_colours);
    terminal.cursor_column = terminal.cursor_row = 0;  // some terminals home it, others do not
    terminal.known = true;
}

void VtRenderer::erase_and_draw(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const {
    erase_window(terminal, out);
    draw_changes(terminal, screen, columns, rows, out);
}

void VtRenderer::draw_changes(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const {
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = screen.cell(column, row);
            Cell& shown = terminal.cells[static_cast<std::size_t>((row - 1) * Screen::width + column - 1)];
            if (looks_the_same(cell, shown)) continue;
            if (!pass_over(terminal, screen, column, row, out))
                move_to(terminal, column, row, settings_.line_feed_returns, out);
            put_cell(terminal, column, cell, columns, out);
            shown = cell;
        }
}

// A few unchanged cells before the next change on the cursor's row are
// written again where that is shorter than moving over them: blanks on the
// background in effect, and one-byte characters in the colour in effect.
bool VtRenderer::pass_over(Terminal& terminal, const Screen& screen, int column, int row, std::string& out) const {
    constexpr int farthest = 4;
    if (terminal.cursor_row != row || terminal.cursor_column >= column || column - terminal.cursor_column > farthest ||
        terminal.colour < 0)
        return false;
    const auto colour = static_cast<std::uint8_t>(terminal.colour);
    std::string written;
    for (int between = terminal.cursor_column; between < column; ++between) {
        const Cell& cell = screen.cell(between, row);
        const std::string& glyph = settings_.glyphs[cell.character];
        if (is_blank(cell) ? background(cell.attribute) != background(colour)
                           : cell.attribute != colour || glyph.size() != 1)
            return false;
        written += glyph;
    }
    std::string moved;
    append_csi(moved, column - terminal.cursor_column, 'C');
    if (written.size() > moved.size()) return false;
    out += written;
    terminal.cursor_column = column;
    return true;
}

void VtRenderer::put_cell(Terminal& terminal, int column, const Cell& cell, int columns, std::string& out) const {
    // A blank's foreground does not show: keep the colour in effect if it
    // has the right background.
    if (!(is_blank(cell) && terminal.colour >= 0 &&
          background(static_cast<std::uint8_t>(terminal.colour)) == background(cell.attribute)))
        select(terminal, cell.attribute, out);
    out += settings_.glyphs[cell.character];
    // In the last column terminals differ: wrap at once, wait, or stay.
    if (column == columns) terminal.cursor_column = terminal.cursor_row = 0;
    else ++terminal.cursor_column;
}

// One SGR, with only what changes; where the terminal's SGR state is not
// known, all of it reset and both colours.  Bright foregrounds are explicit
// colours, never SGR 1, which many terminals draw as bold type in the same
// colour; but ANSI.SYS's bright is SGR 1, which only SGR 0 takes back, the
// colours with it.
void VtRenderer::select(Terminal& terminal, std::uint8_t attribute, std::string& out) const {
    if (terminal.colour == attribute) return;
    const auto old = static_cast<std::uint8_t>(terminal.colour);
    const bool bright_is_bold = settings_.colours == Colours::ansi_sys;
    const bool is_bright = (foreground(attribute) & bright) != 0;
    const bool was_bright = terminal.colour >= 0 && (foreground(old) & bright) != 0;
    const bool reset = terminal.colour < 0 || (bright_is_bold && was_bright && !is_bright);
    const std::uint8_t colour_bits = bright_is_bold ? 0x07 : 0x0F;
    const bool foreground_changes =
        reset || (foreground(old) & colour_bits) != (foreground(attribute) & colour_bits);
    const bool background_changes = reset || background(old) != background(attribute);
    out += CSI;
    const std::size_t parameters = out.size();
    const auto next = [&out, parameters] {
        if (out.size() > parameters) out += ';';
    };
    if (reset) out += '0';
    if (bright_is_bold && is_bright && (reset || !was_bright)) {
        next();
        out += '1';
    }
    if (foreground_changes) {
        next();
        append_colour(foreground(attribute), true, out);
    }
    if (background_changes) {
        next();
        append_colour(background(attribute), false, out);
    }
    out += 'm';
    terminal.colour = attribute;
}

void VtRenderer::append_colour(std::uint8_t colour, bool foreground, std::string& out) const {
    if (settings_.colours == Colours::pc_palette) {
        const Rgb rgb = vga_palette[colour];
        out += foreground ? "38;2;" : "48;2;";
        append_number(out, rgb.red);
        out += ';';
        append_number(out, rgb.green);
        out += ';';
        append_number(out, rgb.blue);
        return;
    }
    const bool aixterm_bright = foreground && (colour & bright) && settings_.colours == Colours::terminal_palette;
    append_number(out, (foreground ? (aixterm_bright ? 90 : 30) : 40) + to_ansi[colour & 0x07]);
}

// The shortest of: an absolute move; CR, or CUF/CUB on the row; LF or CUD
// down and then along the row; CUU up and then along the row.
void VtRenderer::move_to(Terminal& terminal, int column, int row, bool line_feed_returns, std::string& out) {
    if (terminal.cursor_column == column && terminal.cursor_row == row) return;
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

    if (terminal.cursor_row > 0) {
        const int from = terminal.cursor_column;
        if (terminal.cursor_row == row) {
            std::string way;
            along_the_row(way, from);
            consider(way);
        } else if (row > terminal.cursor_row) {
            const int down = row - terminal.cursor_row;
            std::string by_line_feeds(static_cast<std::size_t>(down), '\n');
            along_the_row(by_line_feeds, line_feed_returns ? 1 : from);
            consider(by_line_feeds);
            std::string by_cud;
            append_csi(by_cud, down, 'B');
            along_the_row(by_cud, from);
            consider(by_cud);
        } else {
            std::string by_cuu;
            append_csi(by_cuu, terminal.cursor_row - row, 'A');
            along_the_row(by_cuu, from);
            consider(by_cuu);
        }
    }
    out += best;
    terminal.cursor_column = column;
    terminal.cursor_row = row;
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

    Terminal& terminal = terminal_;
    erase_window(terminal, out);
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
        append_cup(out, 1, static_cast<int>(i) + 1);
        out += std::string_view(lines[i]).substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
    }
    // What the notice covers is drawn again once the window is large enough.
    terminal = Terminal{.colour = terminal.colour};
    notice_ = needed;
}
