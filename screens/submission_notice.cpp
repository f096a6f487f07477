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

constexpr std::string_view request =
    screen_text<bright_blue, "\tNow, Please ZIP your application and send it to ANY VoRN\n">;
constexpr std::string_view heading = screen_text<bright_blue, "\tsupport Board:">;

constexpr std::string_view row_start = screen_text<bright_blue, "\n\t">;
constexpr std::string_view before_number = screen_text<"\t", bright_white>;
constexpr std::string_view before_operator = screen_text<"\t", bright_blue, "[S]: ", bright_white>;

constexpr std::string_view headquarters_mark = screen_text<bright_white, " (VoRN WHQ)  ">;
constexpr std::string_view headquarters_before_number = bright_white;
constexpr std::string_view headquarters_before_operator = screen_text<blanks<5>, bright_blue, "[S]: ", bright_white>;

}  // namespace

// Invented boards; 555-0100 to 555-0199 are numbers no one answers.
constexpr std::array<SupportBoard, 3> support_boards = {{
    {"Cold Circuit", "(416) 555-0117", "Marrow", false},
    {"Dead Air BBS", "(905) 555-0162", "Kestrel", false},
    {"Static Pulse", "(613) 555-0190", "Vexil", true},
}};

namespace {

// The texts in the order written: the request, the heading, and the pieces
// of each board's row, of which the headquarters' number and the others'
// have one empty.
constexpr auto notice_texts = [] {
    std::array<std::string_view, 2 + 7 * support_boards.size()> texts{};
    std::size_t at = 0;
    texts[at++] = request;
    texts[at++] = heading;
    for (const SupportBoard& board : support_boards) {
        texts[at++] = row_start;
        texts[at++] = board.board_name;
        texts[at++] = board.is_headquarters ? headquarters_mark : before_number;
        texts[at++] = board.is_headquarters ? headquarters_before_number : "";
        texts[at++] = board.phone_number;
        texts[at++] = board.is_headquarters ? headquarters_before_operator : before_operator;
        texts[at++] = board.sysop_handle;
    }
    return texts;
}();

constexpr auto notice_words = [] {
    spoken_words::Rows rows;
    for (std::string_view text : notice_texts) rows.read(text);
    return rows.words<256>();
}();
static_assert(notice_words.view().starts_with(
    "Now, Please ZIP your application and send it to ANY VoRN\nsupport Board:\n"
    "Cold Circuit (416) 555-0117 [S]: Marrow\n"));

}  // namespace

void show_submission_notice(Console& console) {
    for (std::string_view text : notice_texts)
        if (!text.empty()) console.write_text(text);
    console.say(notice_words.view());
}
