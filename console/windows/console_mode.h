#pragma once
// ============================================================================
// Windows console mode: the console's input in key mode and its colours the
// PC's for the whole run, and back
// ============================================================================
// The one place where the console's modes change.  From set-up to the end
// its keys come as key events one at a time, unechoed, with Ctrl-C among
// them as a key (no line input, no echo, no processed input, no VT
// strings), and a new buffer size as an event of its own.  Its colour
// table holds the PC's own sixteen colours, where the user did not keep
// the console's (APPGEN_COLOURS=terminal): the renderer writes the PC's
// attributes, which the table makes colours.  The console's own mode and
// colour table come back at the end and when the run is ended
// (fatal_signals).  Its output keeps its mode: the renderer writes cells,
// which no output mode acts on.
//
// A console that Windows Terminal shows (through ConPTY) keeps its colour
// table to itself, as far as its versions tell: there the terminal's own
// scheme may stay.

#include <windows.h>

class WindowsConsoleMode {
public:
    // Key mode on the input, if it is a console's; the PC's colours in the
    // output's table, if it is a console's and they are wanted.  Else
    // nothing changes.
    WindowsConsoleMode(HANDLE input, HANDLE output, bool pc_colours);
    ~WindowsConsoleMode();
    WindowsConsoleMode(const WindowsConsoleMode&) = delete;
    WindowsConsoleMode& operator=(const WindowsConsoleMode&) = delete;

    // Whether the input is in key mode.
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool colours_set_ = false;
};
