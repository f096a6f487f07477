#pragma once
// ============================================================================
// VT renderer: the screen's cells on a terminal, what changed since last time
// ============================================================================
// The renderer remembers what the terminal shows: its cells, its cursor and
// the colours last selected.  Each update sends only the cells that now look
// different, moves the cursor the shortest way it knows, and selects a
// colour only where it changes.  A drawing of the whole window owes nothing
// to what the terminal held: it starts from the attributes reset and, where
// the terminal knows them, the character set, the scrolling region and the
// insert mode as a terminal starts with them.  The terminal's own wrap never
// matters, on or off: a write into its last column leaves the cursor
// unknown, and the next move is absolute.  Where the window is smaller than
// the screen needs, a short notice takes its place until the window is
// large enough again.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/codeset.h"
#include "console/render/renderer.h"
#include "console/screen.h"

struct WindowSize {
    int columns, rows;
};

class VtRenderer final : public Renderer {
public:
    // The terminal's bytes for each CP437 character.
    using Glyphs = std::array<std::string, 256>;

    // The colours that SGR selects: the sixteen of the terminal's own
    // palette (30-37, 90-97, 40-47); the PC's own as 24-bit RGB (38;2,
    // 48;2); or the sixteen as ANSI.SYS and the BBS terminals know them, the
    // bright ones as SGR 1 with 30-37, which only SGR 0 takes back.
    enum class Colours : std::uint8_t { terminal_palette, pc_palette, ansi_sys };

    // What the terminal takes; plain data, one field an option.
    struct Settings {
        Glyphs glyphs;
        bool line_feed_returns;  // the terminal's output processing turns LF into CR LF
        Colours colours = Colours::terminal_palette;
        // Whether an erase leaves its cells in the background colour in
        // effect; where not, the renderer writes the PC's black blanks itself.
        bool erases_in_colour = true;
        // Whether the terminal knows the VT's character sets (SI, ESC ( B),
        // scrolling region (DECSTBM) and insert mode (IRM), which a full
        // drawing puts back to a terminal's start; ANSI.SYS knows none.
        bool knows_vt_modes = true;
    };

    // The bytes go to the end of `out`, which the console sends; the
    // window's size is asked at each update.
    VtRenderer(Settings settings, std::string& out, std::function<WindowSize()> window_size);

    // The glyphs for a terminal of that codeset: printable ASCII as it is,
    // the upper half in the codeset's terms; the control characters, which
    // no cell holds, as '?'.
    static Glyphs glyphs_for(const Codeset& codeset);

    void update(const Screen& screen) override;
    void forget_what_is_shown() override;
    // Its own colours and a line of its own; the screen stays as the run
    // left it.
    void finish() override;

private:
    // What the terminal shows, as far as the renderer knows it.
    struct Terminal {
        bool known = false;  // whether cells holds what the terminal shows
        std::array<Cell, Screen::width * Screen::height> cells{};
        int cursor_column = 0;  // 0: not known
        int cursor_row = 0;
        int colour = -1;  // the attribute last selected; -1: not known, nor the rest of SGR
    };

    void erase_and_draw(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_changes(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_too_small_notice(int needed_columns, int needed_rows, int columns, int rows, std::string& out);
    void put_cell(Terminal& terminal, int column, const Cell& cell, int columns, std::string& out) const;
    bool pass_over(Terminal& terminal, const Screen& screen, int column, int row, std::string& out) const;
    static void move_to(Terminal& terminal, int column, int row, bool line_feed_returns, std::string& out);
    void select(Terminal& terminal, std::uint8_t attribute, std::string& out) const;
    void append_colour(std::uint8_t colour, bool foreground, std::string& out) const;
    void erase_window(Terminal& terminal, std::string& out) const;

    Settings settings_;
    std::string& out_;
    std::function<WindowSize()> window_size_;
    Terminal terminal_;
    std::string notice_;  // the too-small notice on the window, if it shows one
};

// The smallest window in which the screen shows whole: its rightmost and
// lowest cell that is not blank on black, and the cursor.
struct ScreenExtent {
    int columns, rows;
};
ScreenExtent extent_of(const Screen& screen);
