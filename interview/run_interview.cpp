// ============================================================================
// Interview driver: the one path through the program
// ============================================================================
// Title screen and a key (Escape ends the run), the file name, the twenty
// questions, the free-text screen and its three lines, then the record's
// close and the closing screens.  Every word read is appended at once.

#include "interview/run_interview.h"

#include <array>

#include "console/console.h"
#include "console/key_decoder.h"
#include "interview/application_record.h"
#include "interview/question_table.h"
#include "screens/credits_screen.h"
#include "screens/title_screen.h"
#if SUBMISSION_NOTICE
#include "screens/submission_notice.h"
#endif

namespace {

constexpr std::string_view file_name_prompt =
    "\033[1;31mE\033[0;31mn\033[1;30mter \033[1;31mN\033[0;31ma\033[1;30mme \033[1;31mo\033[1;30mf "
    "\033[1;31mA\033[0;31mp\033[1;30mplication : ";

constexpr std::size_t file_name_capacity = 14;  // 13 characters and the terminator

using Answer = std::array<char, answer_capacity>;

}  // namespace

int run_interview() {
    Console console;
    std::array<char, file_name_capacity> application_name{};
    std::array<Answer, question_count> answers{};

    show_title_screen(console);
    if (console.read_key() == keys::escape) return 0;

    console.write_text(file_name_prompt);
    console.read_word(application_name);
    console.clear_screen();
    console.move_cursor(1, 1);

    ApplicationRecord record;
    record.open_record(application_name.data());

    for (const Question& question : question_table.questions) {
        if (question.key == QuestionKey::recent_1) {
            console.clear_screen();
            console.move_cursor(1, 1);
            for (std::string_view text : question_table.free_text_screen) console.write_text(text);
        }
        for (std::string_view piece : question.prompt)
            if (!piece.empty()) console.write_text(piece);

        Answer& answer = answers[question.number - 1];
        console.move_cursor(question.column, question.row);
        const std::size_t length = console.read_word(std::span(answer).first(question.capacity));
        record.append_answer(question.key, std::string_view(answer.data(), length));
    }

    record.close_record();
    console.clear_screen();

#if SUBMISSION_NOTICE
    show_submission_notice(console);
    console.read_key();
#endif
    show_credits(console);
    console.read_key();
    return 0;
}
