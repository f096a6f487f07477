// ============================================================================
// Submission notice
// ============================================================================
// Two lines in bright blue asking for the application, zipped, at a support
// board, then a row per board: name in bright blue, number and operator in
// bright white.  The headquarters row carries its mark after the name and
// puts its operator's label after five blanks instead of a tab.

#include "screens/submission_notice.h"

#include "console/console.h"
#include "console/spoken_words.h"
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

namespace {

// The texts in the order written: the request, the heading, and the pieces
// of each board's row, of which the headquarters' number and the others'
// have one empty.
constexpr auto notice_texts = [] {
    std::array<ScreenText, 2 + 7 * support_boards.size()> texts{};
    std::size_t at = 0;
    texts[at++] = request;
    texts[at++] = heading;
    for (const SupportBoard& board : support_boards) {
        texts[at++] = row_start;
        texts[at++] = board.board_name;
        texts[at++] = board.is_headquarters ? headquarters_mark : before_number;
        texts[at++] = board.is_headquarters ? headquarters_before_number : ScreenText{};
        texts[at++] = board.phone_number;
        texts[at++] = board.is_headquarters ? headquarters_before_operator : before_operator;
        texts[at++] = board.sysop_handle;
    }
    return texts;
}();

constexpr auto notice_words = [] {
    spoken_words::Rows rows;
    for (const ScreenText& text : notice_texts) rows.read(text.text());
    return rows.words<256>();
}();
static_assert(notice_words.view().starts_with(
    "Now, Please ZIP your application and send it to ANY VoRN\nsupport Board:\n"
    "Cold Circuit (416) 555-0117 [S]: Marrow\n"));

}  // namespace

void show_submission_notice(Console& console) {
    for (const ScreenText& text : notice_texts)
        if (!text.empty()) console.write_text(text);
    console.say(notice_words.view());
}
