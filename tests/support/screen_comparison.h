#pragma once
// What a terminal shows against the screen the console holds: characters
// and colours cell by cell (a blank shows only its background), and the
// cursor.

#include <string>

#include "console/screen.h"
#include "support/terminal_session.h"

// The first difference on the window's rows, or "" where the terminal shows
// the screen.
std::string difference(const TerminalSession& session, const Screen& screen, int window_rows = Screen::height);
