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

// The first difference on the window's rows, or "" where the terminal shows
// the screen.
std::string difference(const TerminalSession& session, const Screen& screen, int window_rows = Screen::height,
                       DefaultColours defaults = DefaultColours::none);

// The same for a door's caller, whose terminal shows bright as SGR 1: a
// cell in a bright colour is bold there, and only such a cell.
std::string difference(const DoorCaller& caller, const Screen& screen);
