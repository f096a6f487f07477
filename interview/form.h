#pragma once
// ============================================================================
// The form: what the interview asks, where the answer is typed, and the
// label the record keeps it under
// ============================================================================
// One row a question, in the order asked.  Rows 1 to 20 are written as
// prompts, each followed by a cursor move to the cell where its word is
// typed; rows 21 to 23 are the free-text lines, typed into the boxes of the
// free-text screen, which is written before the first of them.  The driver
// walks the rows; the record writer looks up a row's label by its key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class QuestionKey : unsigned char {
    handle, full_name, state, country, voice_number, birth_date, computer, computer_type,
    modem_rate, underground_time, phreaking, anarchy, hacking, virii, cracking, training,
    carding, vmb_hacking, coding, vga_graphics, recent_1, recent_2, recent_3,
};

inline constexpr std::size_t answer_capacity = 20;  // 19 characters and the terminator

struct Question {
    QuestionKey key;
    std::array<std::string_view, 2> prompt;  // written one after the other; the second mostly empty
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
    return std::to_array<Question>({
    {handle, {"\033[1;31mH\033[0;31ma\033[1;30mndle : "}, 9, 1, "Handle : "},
    {full_name, {"\033[1;31mF\033[0;31mu\033[1;30mll \033[1;31mN\033[0;31ma\033[1;30mme : "}, 12, 2, "\nName : "},
    {state, {"\033[1;31mS\033[0;31m\033[1;30mtate/\033[1;31mP\033[0;31mr\033[1;30movince : "}, 17, 3, "\nState : "},
    {country, {"\033[1;31mC\033[0;31mo\033[1;30muntry : "}, 10, 4, "\nCountry : "},
    {voice_number, {"\033[1;31mV\033[0;31mo\033[1;30mice \033[1;31mN\033[0;31mu\033[1;30mmber : "}, 15, 5,
     "\nPhone : "},
    {birth_date, {"\033[1;31mD\033[0;31ma\033[1;30mte \033[1;31mof \033[1;31mb\033[0;31mi\033[1;30mrth : "},
     16, 6, "\nDOB : "},
    {computer,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31mc\033[0;31mo\033[1;30mmputer \033[1;31md\033[1;30mo "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31mu\033[0;31ms\033[1;30me : "},
     27, 7, "\nComputer : "},
    {computer_type,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31mt\033[0;31my\033[1;30mpe \033[1;31ma\033[0;31mn\033[1;30md "
      "\033[1;31ms\033[0;31mp\033[1;30meed : "},
     22, 8, "\nType : "},
    {modem_rate,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31ms\033[0;31mp\033[1;30meed \033[1;31mo\033[1;30mf "
      "\033[1;31mm\033[0;31mo\033[1;30mdem : "},
     22, 9, "\nModem : "},
    {underground_time,
     {"\033[1;31mH\033[0;31mo\033[1;30mw \033[1;31ml\033[0;31mo\033[1;30mng \033[1;31mh\033[0;31ma\033[1;30mve "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31mb\033[0;31me\033[1;30men \033[1;31mi\033[0;31mn\033[1;30mterested "
      "\033[1;31mi",
      "\033[1;30mn \033[1;31mt\033[0;31mh\033[1;30me \033[1;31mc\033[0;31mo\033[1;30mmuter \033[1;31mu\033[0;31mn"
      "\033[1;30mderground : "},
     63, 10, "\nUnderground : "},
    {phreaking,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31ms\033[0;31mk\033[1;30mills \033[1;31mh\033[0;31ma\033[1;30mve "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31ma\033[0;31mq\033[1;30muired :  \033[1;31mP\033[0;31mH"
      "\033[1;30mREAKING \033[1;31m[ ]"},
     44, 11, "\nPhreak : "},
    {anarchy, {"                                \033[1;31mA\033[0;31mN\033[1;30mARCHY   \033[1;31m[ ]"}, 44, 12,
     "\nAnarchy : "},
    {hacking, {"                                \033[1;31mH\033[0;31mA\033[1;30mCKING   \033[1;31m[ ]"}, 44, 13,
     "\nHacking : "},
    {virii,
     {"                                \033[1;31mV\033[0;31mI\033[1;30mRII     \033[1;31m[ ] (\033[1;31mW\033[0;31mr"
      "\033[1;30miting)"},
     44, 14, "\nVirrii : "},
    {cracking, {"                                \033[1;31mC\033[0;31mR\033[1;30mACKING  \033[1;31m[ ]"}, 44, 15,
     "\nCrack : "},
    {training, {"                                \033[1;31mT\033[0;31mR\033[1;30mAINING  \033[1;31m[ ]"}, 44, 16,
     "\nTrain : "},
    {carding, {"                                \033[1;31mC\033[0;31mA\033[1;30mRDING   \033[1;31m[ ]"}, 44, 17,
     "\nCard : "},
    {vmb_hacking,
     {"                                \033[1;31mV\033[0;31mM\033[1;30mB \033[1;31mH\033[0;31mA\033[1;30mCK  "
      "\033[1;31m[ ]"},
     44, 18, "\nVMB Hacking : "},
    {coding, {"                                \033[1;31mC\033[0;31mO\033[1;30mDING    \033[1;31m[ ]"}, 44, 19,
     "\nCoding : "},
    {vga_graphics,
     {"                                \033[1;31mV\033[0;31mG\033[1;30mA \033[1;31mG\033[0;31mF\033[1;30mX   "
      "\033[1;31m[ ]"},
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
inline constexpr auto free_text_screen = std::to_array<std::string_view>({
    "\033[1;31mP\033[1;30mlease \033[1;31me\033[1;30mlighten \033[1;31mu\033[1;30ms \033[1;31mo\033[1;30mn "
    "\033[1;31ma\033[1;30mnything \033[1;31my\033[1;30mou \033[1;31mh\033[1;30mave \033[1;31mC\033[1;30mracked/"
    "\033[1;31mP\033[1;30mhreaked/\033[1;31mH\033[1;30macked/\033[1;31me\033[1;30mtc. \033[1;31mr\033[1;30mecently",
    "\n\033[1;31m[\033[1;34m                                                                      \033[1;31m]",
    "\n\033[1;31m[\033[1;34m                                                                      \033[1;31m]",
    "\n\033[1;31m[\033[1;34m                                                                      \033[1;31m]",
    "\n",
    "\n\033[1;34mNow, VoRN is NOT an ELiT3 r0d3nt group, you dont have to be really good",
    "\nat anything, if you want to lend a hand, or learn more about CUD trades",
    "\nno problem, dont be intimidated by the large PC groups that call",
    "\neveryone LAMERS ... Although if you are a true lamer : 'hEy gOt AnY wAreZ?'\n\033[0;0m",
});

// ---------------------------------------------------------------------------
// What the driver and the record writer take for granted of the rows
// ---------------------------------------------------------------------------

namespace form_checks {

// The characters a text puts on the screen: its control sequences left out.
constexpr std::size_t visible_length(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\033') {
            ++length;
            continue;
        }
        while (++at < text.size() && !(text[at] >= 0x40 && text[at] <= 0x7E && text[at] != '[')) {
        }
    }
    return length;
}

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
        const std::string_view last = question.prompt[1].empty() ? question.prompt[0] : question.prompt[1];
        if (!last.ends_with(" : ")) continue;
        const std::size_t length = visible_length(question.prompt[0]) + visible_length(question.prompt[1]);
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
static_assert(form_checks::answers_fit(), "an answer's room is more than the driver holds");
static_assert(form_checks::cells_follow_colons(), "a question's cell is not after its colon");
static_assert(form_checks::free_text_starts_once(), "one row starts the free text");
