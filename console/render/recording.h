#pragma once
// ============================================================================
// Recording: the screens as an ANSI file, for an output that is no terminal
// ============================================================================
// A file, pipe or device gets the texts byte for byte, CP437 as it stands
// and each LF as CR LF, with the console's own clears and cursor moves
// between them, so that an ANSI viewer replays the run.  It is made of the
// texts alone, by runs: no cell of the screen is kept for it.  The one
// thing of the screen that it says is the colour in effect at a clear,
// which it follows through the texts' SGR sequences as the screen does.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

class Recording {
public:
    // Appends to `out`, which the console sends.
    explicit Recording(std::string& out) : out_(out) {}

    void write_text(std::string_view text);
    void clear_screen();
    void move_cursor(int column, int row);

private:
    std::string& out_;
    ScreenTextReader reader_;
    std::uint8_t attribute_ = pc_colour::normal;
};
