// ============================================================================
// Interview driver: the one path through the program
// ============================================================================
// Title screen and a key (Escape ends the run), the file name, the twenty
// questions, the free-text screen and its three lines, then the record's
// close and the closing screens.  Every word read is appended at once.  At
// a terminal a save that failed at the close is said before any closing
// screen, and another name asked for; only a saved application is followed
// by them.  A run whose answers did not reach their name says so once the
// terminal is itself again, and ends with a status that tells why.  When
// the caller's time ran out (a door's), the last row says so on the screen
// the run ends on.

#include "interview/run_interview.h"

#include <array>

#include "console/console.h"
#include "console/spoken_words.h"
#include "interview/form.h"
#include "interview/lettering.h"
#include "interview/not_saved.h"
#include "interview/record/application_record.h"
#include "screens/colours.h"
#include "screens/credits_screen.h"
#include "screens/title_screen.h"
#if SUBMISSION_NOTICE
#include "screens/submission_notice.h"
#endif

namespace {

using namespace colour;

constexpr ScreenText file_name_prompt = screen_text<
    bright_red, "E", red_on_black, "n", dark_grey, "ter ",
    bright_red, "N", red_on_black, "a", dark_grey, "me ",
    bright_red, "o", dark_grey, "f ",
    bright_red, "A", red_on_black, "p", dark_grey, "plication : ">;
constexpr auto file_name_words = spoken<32>(file_name_prompt);
static_assert(file_name_words.view() == "Enter Name of Application :");

// What a screen reader says as each row's wait starts: the prompt's words,
// the free-text screen's heading before its first line, and nothing before
// the lines that follow it.
constexpr std::size_t spoken_prompt_capacity = 96;
constexpr auto prompt_words = [] {
    std::array<SpokenWords<spoken_prompt_capacity>, question_count> words{};
    for (std::size_t i = 0; i < question_count; ++i) {
        // A copy: GCC 12 cannot read the pieces that a row left out through
        // a reference to the row.
        const Question question = form[i];
        words[i] = question.starts_free_text ? spoken<spoken_prompt_capacity>(free_text_screen[0])
                                             : spoken<spoken_prompt_capacity>(question.prompt[0], question.prompt[1]);
    }
    return words;
}();
constexpr auto spoken_prompts = packed<total_size(prompt_words)>(prompt_words);
static_assert(spoken_prompts[static_cast<std::size_t>(QuestionKey::handle)] == "Handle :");
static_assert(spoken_prompts[static_cast<std::size_t>(QuestionKey::underground_time)] ==
              "How long have you been interested in the comuter underground :");
static_assert(spoken_prompts[static_cast<std::size_t>(QuestionKey::anarchy)] == "ANARCHY [ ]");
static_assert(spoken_prompts[static_cast<std::size_t>(QuestionKey::recent_1)] ==
              "Please elighten us on anything you have Cracked/Phreaked/Hacked/etc. recently");
static_assert(spoken_prompts[static_cast<std::size_t>(QuestionKey::recent_2)].empty());

// The title screen leaves the cursor at the start of row 20.
constexpr std::int16_t prompt_row = 20;
constexpr std::int16_t reason_row = prompt_row + 1;

constexpr ScreenText blank_row = screen_text<blanks<80>>;

// The time's end, on the row that no screen uses.
constexpr std::int16_t time_up_row = 25;
constexpr ScreenText time_up_saved = lettered<two_tone("Your time is up: the answers so far are saved")>;
constexpr ScreenText time_up_unsaved = lettered<two_tone("Your time is up: no answers are saved")>;

constexpr std::size_t file_name_capacity = 14;  // 13 characters and the terminator

using Answer = std::array<char, answer_capacity>;

void blank_row_at(Console& console, std::int16_t row) {
    console.move_cursor(1, row);
    console.write_text(blank_row);
    console.move_cursor(1, row);
}

// The file-name prompt at row 20 of the screen as it stands, with the
// reason why the last name was not used below it.  Words typed after that
// name are not taken for the next one: the prompt waits for a new line.
void ask_again(Console& console, const SaveFailure& failure) {
    console.drop_rest_of_line();
    blank_row_at(console, reason_row);
    console.write_text(screen_reason(failure));
    if (const ScreenText note = screen_note(failure); !note.empty()) console.write_text(note);
    blank_row_at(console, prompt_row);
    console.write_text(file_name_prompt);
    console.say(spoken_reason(failure));
    console.say(file_name_words.view());
}

// Someone at a terminal is told at once why a name cannot be used, and asked
// again.  Redirected answers would shift if asked again, and an ended input
// gives no other name: there the run goes on, and its end tells.
// The first name is typed as every word is, Enter alone going down a row;
// one asked again is typed on the prompt's row, above its reason.
void open_named_record(Console& console, ApplicationRecord& record, std::span<char> application_name) {
    for (Input::EmptyLines empty_lines = Input::EmptyLines::echoed;; empty_lines = Input::EmptyLines::taken_back) {
        const Input::HeldWord name = console.read_held_word(application_name, empty_lines);
        record.open_record(console.as_typed({application_name.data(), name.length}), name.cut);
        if (!record.failure() || !console.input_is_terminal() || name.length == 0) return;
        ask_again(console, *record.failure());
    }
}

// A save that failed at the close, at a terminal: the reason on a screen of
// its own, at the file-name prompt as it stood below the title, and the
// answers, which the driver still holds, saved again under the name typed
// there.  Until a name takes them, or the input ends.
void save_under_another_name(Console& console, ApplicationRecord& record, std::span<char> application_name,
                             std::span<const Answer> answers, std::span<const std::size_t> lengths) {
    while (record.failure()) {
        console.clear_screen();
        ask_again(console, *record.failure());
        const Input::HeldWord name = console.read_held_word(application_name, Input::EmptyLines::taken_back);
        // The failure that the end of the run reports stays the save's.
        if (name.length == 0) return;
        record.open_record(console.as_typed({application_name.data(), name.length}), name.cut);
        for (const Question& question : form) {
            const auto answer = static_cast<std::size_t>(question.key);
            record.append_answer(question.key, std::string_view(answers[answer].data(), lengths[answer]));
        }
        record.close_record();
    }
}

// A closing screen goes at one key: an extended key's second code is no
// key of the next screen.
void wait_for_a_key(Console& console) {
    if (console.read_key() == 0) console.read_key();
}

// The run on the console; false when Escape ended it at the title.
bool interview(Console& console, ApplicationRecord& record) {
    std::array<char, file_name_capacity> application_name{};
    std::array<Answer, question_count> answers{};
    std::array<std::size_t, question_count> lengths{};

    show_title_screen(console);
    if (console.read_key() == pc_keys::escape) return false;

    console.write_text(file_name_prompt);
    console.say(file_name_words.view());
    open_named_record(console, record, application_name);
    console.clear_screen();
    console.move_cursor(1, 1);

    for (const Question& question : form) {
        if (question.starts_free_text) {
            console.clear_screen();
            console.move_cursor(1, 1);
            for (const ScreenText& text : free_text_screen) console.write_text(text);
        }
        for (const ScreenText& piece : question.prompt)
            if (!piece.empty()) console.write_text(piece);

        const auto answer = static_cast<std::size_t>(question.key);
        console.say(spoken_prompts[answer]);
        console.move_cursor(question.column, question.row);
        lengths[answer] = console.read_word(std::span(answers[answer]).first(question.capacity));
        record.append_answer(question.key, std::string_view(answers[answer].data(), lengths[answer]));
    }

    record.close_record();
    if (console.input_is_terminal()) {
        save_under_another_name(console, record, application_name, answers, lengths);
        // The notice asks for a file that is not there; the credits would
        // hide the screen that says why.
        if (record.failure()) return true;
    }
    console.clear_screen();

#if SUBMISSION_NOTICE
    show_submission_notice(console);
    wait_for_a_key(console);
#endif
    show_credits(console);
    wait_for_a_key(console);
    return true;
}

// Said where the run ends, which waits for no more keys.
void tell_time_is_up(Console& console, bool saved) {
    console.move_cursor(1, time_up_row);
    console.write_text(saved ? time_up_saved : time_up_unsaved);
}

}  // namespace

std::string_view program_name() { return SUBMISSION_NOTICE ? "appgen" : "appgen-plain"; }

// An input error comes first: the answers after it were never typed, and a
// name it left empty is none that was refused.  Each failure has its line.
int run_interview(const ConsoleOpener& open_console, ApplicationRecord::Saving saving) {
    ApplicationRecord record(saving);
    bool went_on = false;
    Console::StreamErrors stream_errors;
    {
        Console console(open_console);
        went_on = interview(console, record);
        const bool saved = went_on && record.state() == ApplicationRecord::State::closed && !record.failure();
        if (console.time_is_up()) tell_time_is_up(console, saved);
        stream_errors = console.finish();
    }
    // The console is gone here, and with it the program's terminal modes.
    int status = 0;
    if (stream_errors.input != 0) {
        report_stream_error(program_name(), "standard input", stream_errors.input);
        status = exit_status::failed;
    }
    if (went_on && record.failure()) {
        const int not_saved = report_not_saved(program_name(), record.name(), *record.failure());
        if (status == 0) status = not_saved;
    }
    if (stream_errors.output != 0) {
        report_stream_error(program_name(), "standard output", stream_errors.output);
        if (status == 0) status = exit_status::output_lost;
    }
    return status;
}
