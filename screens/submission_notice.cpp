// ============================================================================
// Submission notice
// ============================================================================
// Two lines in bright blue asking for the application, zipped, at a support
// board, then a row per board: name in bright blue, number and operator in
// bright white.  The headquarters row carries its mark after the name and
// puts its operator's label after five blanks instead of a tab.

#include "screens/submission_notice.h"

#include "console/console.h"
#include "screens/colours.h"

namespace {

using namespace colour;

constexpr ScreenText request =
    screen_text<bright_blue, "\tNow, Please ZIP your application and send it to ANY VoRN\n">;
constexpr ScreenText heading = screen_text<bright_blue, "\tsupport Board:">;

constexpr ScreenText row_start = screen_text<bright_blue, "\n\t">;
constexpr ScreenText before_number = screen_text<"\t", bright_white>;
constexpr ScreenText before_operator = screen_text<"\t", bright_blue, "[S]: ", bright_white>;

constexpr ScreenText headquarters_mark = screen_text<bright_white, " (VoRN WHQ)  ">;
constexpr ScreenText headquarters_before_number = screen_text<bright_white>;
constexpr ScreenText headquarters_before_operator = screen_text<blanks<5>, bright_blue, "[S]: ", bright_white>;

}  // namespace

// Invented boards; 555-0100 to 555-0199 are numbers no one answers.
constexpr std::array<SupportBoard, 3> support_boards = {{
    {screen_text<"Cold Circuit">, screen_text<"(416) 555-0117">, screen_text<"Marrow">, false},
    {screen_text<"Dead Air BBS">, screen_text<"(905) 555-0162">, screen_text<"Kestrel">, false},
    {screen_text<"Static Pulse">, screen_text<"(613) 555-0190">, screen_text<"Vexil">, true},
}};

void show_submission_notice(Console& console) {
    console.write_text(request);
    console.write_text(heading);
    for (const SupportBoard& board : support_boards) {
        console.write_text(row_start);
        console.write_text(board.board_name);
        console.write_text(board.is_headquarters ? headquarters_mark : before_number);
        if (board.is_headquarters) console.write_text(headquarters_before_number);
        console.write_text(board.phone_number);
        console.write_text(board.is_headquarters ? headquarters_before_operator : before_operator);
        console.write_text(board.sysop_handle);
    }
}
