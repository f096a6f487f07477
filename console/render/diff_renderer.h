#pragma once
// ============================================================================
// Diff renderer: the screen's cells on a terminal, what changed since last time
// ============================================================================
// The engine for every terminal that takes bytes, in whatever dialect it
// speaks (dialect.h).  It remembers what the terminal shows: its cells, its
// cursor and the attribute last selected.  Each update sends only the cells
// that now look different, moves the cursor the shortest way the dialect
// offers, and selects an attribute only where it changes; or, where that
// is shorter, erases the window and draws it anew.  A drawing of the whole
// window owes nothing to what the terminal held: it starts from the
// terminal's start as the dialect puts it back.  The terminal's own wrap
// never matters, on or off: a write into its last column leaves the cursor
// unknown, and the next move is absolute.  Where the window is smaller than
// the screen needs, a short notice takes its place until the window is
// large enough again.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/render/dialect.h"
#include "console/render/glyphs.h"
#include "console/render/renderer.h"
#include "console/render/terminal_traits.h"
#include "console/screen.h"
#include "console/window_size.h"

class DiffRenderer final : public Renderer {
public:
    // The bytes go to the end of `out`, which the console sends; the
    // window's size is asked at each update.
    DiffRenderer(const Dialect& dialect, Glyphs glyphs, TerminalTraits traits, std::string& out,
                 std::function<WindowSize()> window_size);

    void update(const Screen& screen) override;
    void forget_what_is_shown() override;
    // Its own attributes and a line of its own; the screen stays as the
    // run left it.
    void finish() override;

private:
    // What the terminal shows, as far as the renderer knows it.
    struct Terminal {
        bool known = false;  // whether cells holds what the terminal shows
        std::array<Cell, Screen::width * Screen::height> cells{};
        int cursor_column = 0;  // 0: not known
        int cursor_row = 0;
        std::optional<std::uint8_t> attribute;  // the one last selected; none: not known, nor the rest of SGR
    };

    void erase_and_draw(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_changes(Terminal& terminal, const Screen& screen, int columns, int rows, std::string& out) const;
    void draw_too_small_notice(WindowSize needed, WindowSize window, std::string& out);
    void put_cell(Terminal& terminal, int column, const Cell& cell, int columns, std::string& out) const;
    bool pass_over(Terminal& terminal, const Screen& screen, int column, int row, std::string& out) const;
    void move_to(Terminal& terminal, int column, int row, std::string& out) const;
    void select(Terminal& terminal, std::uint8_t attribute, std::string& out) const;
    void erase_window(Terminal& terminal, std::string& out) const;

    const Dialect& dialect_;
    const Glyphs glyphs_;
    const TerminalTraits traits_;
    std::string& out_;
    std::function<WindowSize()> window_size_;
    Terminal terminal_;
    std::optional<WindowSize> notice_;  // the size that the too-small notice on the window asks for
};

// The smallest window in which the screen shows whole: its rightmost and
// lowest cell that is not blank on black, and the cursor.
WindowSize extent_of(const Screen& screen);
