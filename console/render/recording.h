#pragma once
// ============================================================================
// Recording: the screens as an ANSI file, for an output that is no terminal
// ============================================================================
// A file, pipe or device gets the texts byte for byte, CP437 as it stands
// and each LF as CR LF, with the console's own clears and cursor moves
// between them, so that an ANSI viewer replays the run.  It is made of the
// texts' bytes as they were laid out when the program was built: no cell
// of the screen is kept for it, and nothing is read.  The one thing of the
// screen that it says is the colour in effect at a clear, which it follows
// through what the texts' SGR sequences do to it.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/laid_out_text.h"
#include "console/screen.h"

class Recording {
public:
    // Appends to `out`, which the console sends.
    explicit Recording(std::string& out) : out_(out) {}

    void write_text(const ScreenText& text);
    void clear_screen();
    void move_cursor(int column, int row);

private:
    std::string& out_;
    std::uint8_t attribute_ = pc_colour::normal;
};
