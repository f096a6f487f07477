#pragma once
// ============================================================================
// VT renderer: the screen's cells on a terminal, what changed since last time
// ============================================================================
// The renderer remembers what the terminal shows: its cells, its cursor and
// the colours last selected.  Each update sends only the cells that now look
// different, moves the cursor the shortest way it knows, and selects a
// colour only where it changes.  The terminal's own wrap never matters: a
// write into its last column leaves the cursor unknown, and the next move
// is absolute.  Where the window is smaller than the screen needs, a short
// notice takes its place until the window is large enough again.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/codeset.h"
#include "console/renderer.h"
#include "console/screen.h"

struct WindowSize {
    int columns, rows;
};

class VtRenderer final : public Renderer {
public:
    // The terminal's bytes for each CP437 character.
    using Glyphs = std::array<std::string, 256>;

    // What the terminal takes; plain data, one field an option.
    struct Settings {
        Glyphs glyphs;
        bool line_feed_returns;  // the terminal's output processing turns LF into CR LF
        // The bright colours as SGR 1 with 30-37, as ANSI.SYS and the BBS
        // terminals know them, and not as 90-97; bright goes off with SGR 0.
        bool bright_as_bold = false;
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
        int colour = -1;  // the attribute last selected; -1: not known
    };

    void erase_and_draw(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_changes(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_too_small_notice(int needed_columns, int needed_rows, int columns, int rows, std::string& out);
    void put_cell(Terminal& terminal, int column, const Cell& cell, int columns, std::string& out) const;
    bool pass_over(Terminal& terminal, const Screen& screen, int column, int row, std::string& out) const;
    static void move_to(Terminal& terminal, int column, int row, bool line_feed_returns, std::string& out);
    void select(Terminal& terminal, std::uint8_t attribute, std::string& out) const;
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
