#pragma once
// The notice exists only in the build that asks for the application.

#include <array>

#include "console/laid_out_text.h"

class Console;

struct SupportBoard {
    ScreenText board_name;
    ScreenText phone_number;
    ScreenText sysop_handle;
    bool is_headquarters;
};

extern const std::array<SupportBoard, 3> support_boards;

// Asks for the application to be zipped and sent to a support board, and
// lists them; the cursor stays after the last operator's handle.
void show_submission_notice(Console& console);
