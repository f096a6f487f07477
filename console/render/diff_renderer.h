#pragma once
// ============================================================================
// Diff renderer: the screen's cells on a terminal, what changed since last time
// ============================================================================
// The engine for every terminal that takes bytes, in whatever dialect it
// speaks (dialect.h).  It remembers what the terminal shows: its cells, its
// cursor and the attribute last selected.  Each update sends only the cells
// that now look different, moves the cursor the shortest way the dialect
// offers, and selects an attribute only where it changes; or, where that
// is shorter, erases the window and draws it anew.  The changes are found
// first, in the rows that changed since the last update, and the drawing
// anew is made only where it may be the shorter: a keystroke costs its row,
// not the screen.  A drawing of the whole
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

    // The screen as the last update saw it, and of each row what it needs
    // of the window and of a drawing of the whole window, so that an update
    // looks again only at the rows that changed since.
    struct Seen {
        bool known = false;
        std::array<Cell, Screen::width * Screen::height> cells{};
        std::array<std::uint8_t, Screen::height> last_column{};  // of a cell not blank on black; 0: none
        std::array<std::uint8_t, Screen::height> drawn{};        // its cells not blank on black
        WindowSize window{0, 0};
    };
    // A bit a row, row 1 the lowest.
    using Rows = std::uint32_t;
    static_assert(Screen::height < 32);
    static constexpr Rows all_rows = (Rows{1} << Screen::height) - 1;

    Rows see(const Screen& screen, WindowSize window);
    std::size_t least_drawing_anew(int columns, int rows) const;
    void erase_and_draw(const Screen& screen, int columns, int rows, std::string& out);
    void draw_changes(const Screen& screen, Rows changed, int columns, int rows, std::string& out);
    void draw_too_small_notice(WindowSize needed, WindowSize window);
    void put_cell(int column, const Cell& cell, int columns, std::string& out);
    bool pass_over(const Screen& screen, int column, int row, std::string& out);
    void move_to(int column, int row, std::string& out);
    void move_to_cursor(const Screen& screen, std::string& out);
    void select(std::uint8_t attribute, std::string& out);
    void erase_window(std::string& out);

    const Dialect& dialect_;
    const Glyphs glyphs_;
    const TerminalTraits traits_;
    std::string& out_;
    std::function<WindowSize()> window_size_;
    Terminal terminal_;
    Seen seen_;
    std::size_t erase_size_;  // the dialect's erase of the window, in bytes
    std::string changes_, drawn_anew_;  // kept from update to update, so that they are allocated once
    std::optional<WindowSize> notice_;  // the size that the too-small notice on the window asks for
};
