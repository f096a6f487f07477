#pragma once
// ============================================================================
// Windows console mode: the console's input in key mode for the whole run
// ============================================================================
// The one place where the console's input mode changes.  From set-up to the
// end its keys come as key events one at a time, unechoed, with Ctrl-C
// among them as a key (no line input, no echo, no processed input, no VT
// strings), and a new buffer size as an event of its own.  The console's
// own mode comes back at the end and when the run is ended (fatal_signals).
// Its output keeps its mode: the renderer writes cells, which no output
// mode acts on.

#include <windows.h>

class WindowsConsoleMode {
public:
    // Key mode on that handle, if it is a console's input; else nothing changes.
    explicit WindowsConsoleMode(HANDLE input);
    ~WindowsConsoleMode();
    WindowsConsoleMode(const WindowsConsoleMode&) = delete;
    WindowsConsoleMode& operator=(const WindowsConsoleMode&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
};
