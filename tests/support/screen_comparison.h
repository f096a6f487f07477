#pragma once
// What a terminal shows against the screen the console holds: characters
// and colours cell by cell (a blank shows only its background), and the
// cursor.

#include <string>

#include "console/screen.h"
#include "support/terminal_session.h"

class DoorCaller;

// What a terminal's default colours stand for: no colour of the PC's, or
// light grey on black, as wine's console writes the PC's normal colours.
enum class DefaultColours { none, normal };

// How the PC's colours are to show: as the terminal's palette has them, or
// in the PC's own 24-bit colours.
enum class CellColours { terminal_palette, pc_palette };

// The first difference on the window's rows, or "" where the terminal shows
// the screen; no cell shows an attribute besides its colours.
std::string difference(const TerminalSession& session, const Screen& screen, int window_rows = Screen::height,
                       DefaultColours defaults = DefaultColours::none,
                       CellColours colours = CellColours::terminal_palette);

// The same for a door's caller, whose terminal shows bright as SGR 1: a
// cell in a bright colour is bold there, and only such a cell.
std::string difference(const DoorCaller& caller, const Screen& screen);
