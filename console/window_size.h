#pragma once
// ============================================================================
// Window size: how many columns and rows a terminal's window shows
// ============================================================================
// As the terminal says it (TIOCGWINSZ, a telnet client's NAWS, the page's
// terminal), and as the screen needs it.

struct WindowSize {
    int columns, rows;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
