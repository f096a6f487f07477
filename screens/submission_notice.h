#pragma once
// The notice exists only in the build that asks for the application.

#include <array>
#include <string_view>

class Console;

struct SupportBoard {
    std::string_view board_name;
    std::string_view phone_number;
    std::string_view sysop_handle;
    bool is_headquarters;
};

extern const std::array<SupportBoard, 3> support_boards;

// Asks for the application to be zipped and sent to a support board, and
// lists them; the cursor stays after the last operator's handle.
void show_submission_notice(Console& console);
