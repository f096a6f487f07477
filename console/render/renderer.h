#pragma once
// ============================================================================
// Renderer: what shows the console's screen on a terminal
// ============================================================================
// The console keeps the PC's screen in memory, and a renderer shows it on
// the terminal at hand: the diff engine in the bytes of the terminal's
// dialect, VT or ANSI.SYS (diff_renderer.h, dialect.h), a Windows console
// through its API (windows/console_renderer.h).  The console calls update
// once before each wait for input, so that what the terminal shows changes
// once a wait, and a renderer sends only what changed since.

#include "console/screen.h"

class Renderer {
public:
    virtual ~Renderer() = default;

    // Shows the screen as it stands, cursor and all.
    virtual void update(const Screen& screen) = 0;
    // The next update draws everything anew: someone else changed what the
    // terminal shows (a shell after a stop, a new window size, Ctrl-L).
    virtual void forget_what_is_shown() = 0;
    // Hands the terminal back to what runs next, the screen as the run left
    // it and the cursor on a line of its own.
    virtual void finish() = 0;
};
