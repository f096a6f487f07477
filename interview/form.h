#pragma once
// ============================================================================
// The form: what the interview asks, where the answer is typed, and the
// label the record keeps it under
// ============================================================================
// One row a question, in the order asked.  Rows 1 to 20 are written as
// prompts, each followed by a cursor move to the cell where its word is
// typed; rows 21 to 23 are the free-text lines, typed into the boxes of the
// free-text screen, which is written before the first of them.  The driver
// walks the rows; the record writer looks up a row's label by its key.  The
// prompts are written in the screens' vocabulary and joined into their
// constant bytes when the program is built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screens/colours.h"

enum class QuestionKey : unsigned char {
    handle, full_name, state, country, voice_number, birth_date, computer, computer_type,
    modem_rate, underground_time, phreaking, anarchy, hacking, virii, cracking, training,
    carding, vmb_hacking, coding, vga_graphics, recent_1, recent_2, recent_3,
};

inline constexpr std::size_t answer_capacity = 20;  // 19 characters and the terminator

struct Question {
    QuestionKey key;
    std::array<ScreenText, 2> prompt;  // written one after the other; the second mostly empty
    std::int16_t column;  // where the word is typed, 1-based
    std::int16_t row;
    // Every label but the first starts the record's next line.
    std::string_view label;
    std::size_t capacity = answer_capacity;
    bool starts_free_text = false;  // the free-text screen is written before the row
};

// The skill boxes line up under the first one's name at column 33, the blank
// inside each "[ ]" at column 44.  The profile questions put the cursor on the
// blank after their colon.
inline constexpr auto form = [] {
    using enum QuestionKey;
    using namespace colour;
    return std::to_array<Question>({
        {handle, {screen_text<bright_red, "H", red_on_black, "a", dark_grey, "ndle : ">}, 9, 1, "Handle : "},
        {full_name,
         {screen_text<bright_red, "F", red_on_black, "u", dark_grey, "ll ",
                      bright_red, "N", red_on_black, "a", dark_grey, "me : ">},
         12, 2, "\nName : "},
        {state,
         {screen_text<bright_red, "S", red_on_black, dark_grey, "tate/",
                      bright_red, "P", red_on_black, "r", dark_grey, "ovince : ">},
         17, 3, "\nState : "},
        {country, {screen_text<bright_red, "C", red_on_black, "o", dark_grey, "untry : ">}, 10, 4, "\nCountry : "},
        {voice_number,
         {screen_text<bright_red, "V", red_on_black, "o", dark_grey, "ice ",
                      bright_red, "N", red_on_black, "u", dark_grey, "mber : ">},
         15, 5, "\nPhone : "},
        {birth_date,
         {screen_text<bright_red, "D", red_on_black, "a", dark_grey, "te ",
                      bright_red, "of ",
                      bright_red, "b", red_on_black, "i", dark_grey, "rth : ">},
         16, 6, "\nDOB : "},
        {computer,
         {screen_text<bright_red, "W", red_on_black, "h", dark_grey, "at ",
                      bright_red, "c", red_on_black, "o", dark_grey, "mputer ",
                      bright_red, "d", dark_grey, "o ",
                      bright_red, "y", red_on_black, "o", dark_grey, "u ",
                      bright_red, "u", red_on_black, "s", dark_grey, "e : ">},
         27, 7, "\nComputer : "},
        {computer_type,
         {screen_text<bright_red, "W", red_on_black, "h", dark_grey, "at ",
                      bright_red, "t", red_on_black, "y", dark_grey, "pe ",
                      bright_red, "a", red_on_black, "n", dark_grey, "d ",
                      bright_red, "s", red_on_black, "p", dark_grey, "eed : ">},
         22, 8, "\nType : "},
        {modem_rate,
         {screen_text<bright_red, "W", red_on_black, "h", dark_grey, "at ",
                      bright_red, "s", red_on_black, "p", dark_grey, "eed ",
                      bright_red, "o", dark_grey, "f ",
                      bright_red, "m", red_on_black, "o", dark_grey, "dem : ">},
         22, 9, "\nModem : "},
        {underground_time,
         {screen_text<bright_red, "H", red_on_black, "o", dark_grey, "w ",
                      bright_red, "l", red_on_black, "o", dark_grey, "ng ",
                      bright_red, "h", red_on_black, "a", dark_grey, "ve ",
                      bright_red, "y", red_on_black, "o", dark_grey, "u ",
                      bright_red, "b", red_on_black, "e", dark_grey, "en ",
                      bright_red, "i", red_on_black, "n", dark_grey, "terested ",
                      bright_red, "i">,
          screen_text<dark_grey, "n ",
                      bright_red, "t", red_on_black, "h", dark_grey, "e ",
                      bright_red, "c", red_on_black, "o", dark_grey, "muter ",
                      bright_red, "u", red_on_black, "n", dark_grey, "derground : ">},
         63, 10, "\nUnderground : "},
        {phreaking,
         {screen_text<bright_red, "W", red_on_black, "h", dark_grey, "at ",
                      bright_red, "s", red_on_black, "k", dark_grey, "ills ",
                      bright_red, "h", red_on_black, "a", dark_grey, "ve ",
                      bright_red, "y", red_on_black, "o", dark_grey, "u ",
                      bright_red, "a", red_on_black, "q", dark_grey, "uired :  ",
                      bright_red, "P", red_on_black, "H", dark_grey, "REAKING ",
                      bright_red, "[ ]">},
         44, 11, "\nPhreak : "},
        {anarchy,
         {screen_text<blanks<32>, bright_red, "A", red_on_black, "N", dark_grey, "ARCHY   ", bright_red, "[ ]">},
         44, 12, "\nAnarchy : "},
        {hacking,
         {screen_text<blanks<32>, bright_red, "H", red_on_black, "A", dark_grey, "CKING   ", bright_red, "[ ]">},
         44, 13, "\nHacking : "},
        {virii,
         {screen_text<blanks<32>, bright_red, "V", red_on_black, "I", dark_grey, "RII     ", bright_red, "[ ] (",
                      bright_red, "W", red_on_black, "r", dark_grey, "iting)">},
         44, 14, "\nVirrii : "},
        {cracking,
         {screen_text<blanks<32>, bright_red, "C", red_on_black, "R", dark_grey, "ACKING  ", bright_red, "[ ]">},
         44, 15, "\nCrack : "},
        {training,
         {screen_text<blanks<32>, bright_red, "T", red_on_black, "R", dark_grey, "AINING  ", bright_red, "[ ]">},
         44, 16, "\nTrain : "},
        {carding,
         {screen_text<blanks<32>, bright_red, "C", red_on_black, "A", dark_grey, "RDING   ", bright_red, "[ ]">},
         44, 17, "\nCard : "},
        {vmb_hacking,
         {screen_text<blanks<32>, bright_red, "V", red_on_black, "M", dark_grey, "B ",
                      bright_red, "H", red_on_black, "A", dark_grey, "CK  ", bright_red, "[ ]">},
         44, 18, "\nVMB Hacking : "},
        {coding,
         {screen_text<blanks<32>, bright_red, "C", red_on_black, "O", dark_grey, "DING    ", bright_red, "[ ]">},
         44, 19, "\nCoding : "},
        {vga_graphics,
         {screen_text<blanks<32>, bright_red, "V", red_on_black, "G", dark_grey, "A ",
                      bright_red, "G", red_on_black, "F", dark_grey, "X   ", bright_red, "[ ]">},
         44, 20, "\nVGA Grafix : "},
        // The free-text lines carry no name.
        {.key = recent_1, .prompt = {}, .column = 2, .row = 2, .label = "\n : ", .starts_free_text = true},
        {.key = recent_2, .prompt = {}, .column = 2, .row = 3, .label = "\n : "},
        {.key = recent_3, .prompt = {}, .column = 2, .row = 4, .label = "\n : "},
    });
}();

inline constexpr std::size_t question_count = form.size();

// A heading, three boxes on rows 2 to 4, an empty row, and four lines about
// the group ending in a colour reset, so that the lines typed into the boxes
// echo light grey.
inline constexpr auto free_text_screen = [] {
    using namespace colour;
    return std::to_array<ScreenText>({
        screen_text<bright_red, "P", dark_grey, "lease ", bright_red, "e", dark_grey, "lighten ",
                    bright_red, "u", dark_grey, "s ", bright_red, "o", dark_grey, "n ",
                    bright_red, "a", dark_grey, "nything ", bright_red, "y", dark_grey, "ou ",
                    bright_red, "h", dark_grey, "ave ", bright_red, "C", dark_grey, "racked/",
                    bright_red, "P", dark_grey, "hreaked/", bright_red, "H", dark_grey, "acked/",
                    bright_red, "e", dark_grey, "tc. ", bright_red, "r", dark_grey, "ecently">,
        screen_text<"\n", bright_red, "[", bright_blue, blanks<70>, bright_red, "]">,
        screen_text<"\n", bright_red, "[", bright_blue, blanks<70>, bright_red, "]">,
        screen_text<"\n", bright_red, "[", bright_blue, blanks<70>, bright_red, "]">,
        screen_text<"\n">,
        screen_text<"\n", bright_blue, "Now, VoRN is NOT an ELiT3 r0d3nt group, you dont have to be really good">,
        screen_text<"\nat anything, if you want to lend a hand, or learn more about CUD trades">,
        screen_text<"\nno problem, dont be intimidated by the large PC groups that call">,
        screen_text<"\neveryone LAMERS ... Although if you are a true lamer : 'hEy gOt AnY wAreZ?'\n", normal_twice>,
    });
}();

// ---------------------------------------------------------------------------
// What the driver and the record writer take for granted of the rows
// ---------------------------------------------------------------------------

namespace form_checks {

constexpr bool keys_are_places() {
    for (std::size_t i = 0; i < form.size(); ++i)
        if (static_cast<std::size_t>(form[i].key) != i) return false;
    return true;
}

constexpr bool labels_make_lines() {
    for (std::size_t i = 0; i < form.size(); ++i) {
        const std::string_view label = form[i].label;
        if (!label.ends_with(" : ") || label.starts_with('\n') != (i > 0)) return false;
        if (label.find('\n', 1) != std::string_view::npos) return false;
    }
    return true;
}

constexpr bool answers_fit() {
    for (const Question& question : form)
        if (question.capacity < 2 || question.capacity > answer_capacity) return false;
    return true;
}

// A prompt that ends in its colon puts the cursor on the colon's blank.
constexpr bool cells_follow_colons() {
    for (std::size_t i = 0; i < form.size(); ++i) {
        // A copy: GCC 12 cannot read the pieces that a row left out through
        // a reference to the row.
        const Question question = form[i];
        const std::string_view last = (question.prompt[1].empty() ? question.prompt[0] : question.prompt[1]).text();
        if (!last.ends_with(" : ")) continue;
        const std::size_t length = visible_length(question.prompt[0].text()) + visible_length(question.prompt[1].text());
        if (question.column != static_cast<std::int16_t>(length)) return false;
    }
    return true;
}

constexpr bool free_text_starts_once() {
    std::size_t starts = 0;
    for (const Question& question : form) starts += question.starts_free_text;
    return starts == 1;
}

}  // namespace form_checks

static_assert(form_checks::keys_are_places(), "each row's key is its place: a row was left out or moved");
static_assert(form.back().key == QuestionKey::recent_3, "every key has its row");
static_assert(form_checks::labels_make_lines(), "a label is missing, or does not start its line");
static_assert(form_checks::answers_fit(), "an answer's room is none, or more than the driver holds");
static_assert(form_checks::cells_follow_colons(), "a question's cell is not after its colon");
static_assert(form_checks::free_text_starts_once(), "one row starts the free text");
