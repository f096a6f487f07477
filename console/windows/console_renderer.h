#pragma once
// ============================================================================
// Windows renderer: the screen's cells in a console's screen buffer
// ============================================================================
// The console holds cells of a Unicode character and a PC attribute, whose
// colour bits are the screen's own, so the screen goes in as it is, its
// CP437 characters as the Unicode characters they stand for.  Each update
// writes the rows that changed (WriteConsoleOutputW) and places the cursor.
// The screen's top row is the window's when first drawn: a first drawing,
// and one after the buffer changed its size, blanks the whole window and
// draws every row.  What the buffer lacks of 80 x 25 is cut off.  The
// console's current colours are never changed.

#include <windows.h>

#include <array>

#include "console/render/renderer.h"
#include "console/screen.h"

class WindowsRenderer final : public Renderer {
public:
    explicit WindowsRenderer(HANDLE output) : output_(output) {}

    void update(const Screen& screen) override;
    void forget_what_is_shown() override { known_ = false; }
    // The cursor on a line of its own below the screen's cursor, for what
    // the shell writes next.
    void finish() override;

private:
    void draw_window(const Screen& screen);
    void draw_rows(const Screen& screen, int first_row, int last_row);

    HANDLE output_;
    bool known_ = false;        // whether shown_ holds what the console shows
    COORD origin_{};            // the buffer cell of the screen's column 1, row 1
    COORD buffer_size_{};
    std::array<Cell, Screen::width * Screen::height> shown_{};
};
