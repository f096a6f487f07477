#pragma once
// ============================================================================
// Caller console: the console on a BBS caller's line
// ============================================================================
// The caller sees what a local applicant sees: the console's screen, drawn
// for the terminals of the boards (a caller's profile, terminal_profile.h:
// CP437 as it stands, the sequences of ANSI.SYS alone, bright as SGR 1, CR
// LF), 80 x 25 unless a telnet client reports its size, with the console's
// own echo and line editing.  On a telnet socket the door speaks telnet (telnet.h): its bytes
// never reach a line or a key, and a new window size redraws the screen.
// CR LF and CR NUL are one Enter.
//
// Nothing the caller does can hold the run past the time the board gave:
// once it is up, the input has ended, and output that the line does not
// take by then is dropped.  Nor can a caller who types nothing hold the
// node: after the idle limit without a byte from them, row 25 asks for a
// key, and without one within a minute (or the limit, where that is less)
// the input has ended as when the time is up.  A key takes the question
// back, the row as it was.  A caller who hangs up (the line closed or
// reset, at a wait or while the screen goes out) ends the run at once, as
// a terminal's hang-up does (fatal_signals.h).
//
// However the run ends, the board's screen gets its colours back and the
// cursor at the start of the row below the door's lowest text (a new row
// scrolled in below row 25), so that what the board writes next lands
// below the door's last screen: at the end of the run, and from the fatal
// signals' handler.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "console/console_setup.h"
#include "door/connection.h"

struct CallerLimits {
    DoorConnection::Clock::time_point time_up_at = DoorConnection::Clock::time_point::max();
    std::chrono::milliseconds idle{};  // 0: no limit
};

// The console on the line, whose input ends at the limits.
ConsoleOpener caller_console_opener(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind,
                                    CallerLimits limits);

// One plain line to the caller (CR LF added), for a run that cannot be
// theirs; it waits at most until `until`.
void tell_caller(DoorConnection& connection, DoorLine::Kind kind, std::string_view line,
                 DoorConnection::Clock::time_point until);
