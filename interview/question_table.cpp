#include "interview/question_table.h"

using enum QuestionKey;

// The skill boxes line up under the first one's name at column 33, the blank
// inside each "[ ]" at column 44.  The profile questions put the cursor on the
// blank after their colon.
constexpr QuestionTable question_table = {{{
    {handle, {"\033[1;31mH\033[0;31ma\033[1;30mndle : "}, 9, 1},
    {full_name, {"\033[1;31mF\033[0;31mu\033[1;30mll \033[1;31mN\033[0;31ma\033[1;30mme : "}, 12, 2},
    {state, {"\033[1;31mS\033[0;31m\033[1;30mtate/\033[1;31mP\033[0;31mr\033[1;30movince : "}, 17, 3},
    {country, {"\033[1;31mC\033[0;31mo\033[1;30muntry : "}, 10, 4},
    {voice_number, {"\033[1;31mV\033[0;31mo\033[1;30mice \033[1;31mN\033[0;31mu\033[1;30mmber : "}, 15, 5},
    {birth_date,
     {"\033[1;31mD\033[0;31ma\033[1;30mte \033[1;31mof \033[1;31mb\033[0;31mi\033[1;30mrth : "}, 16, 6},
    {computer,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31mc\033[0;31mo\033[1;30mmputer \033[1;31md\033[1;30mo "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31mu\033[0;31ms\033[1;30me : "},
     27, 7},
    {computer_type,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31mt\033[0;31my\033[1;30mpe \033[1;31ma\033[0;31mn\033[1;30md "
      "\033[1;31ms\033[0;31mp\033[1;30meed : "},
     22, 8},
    {modem_rate,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31ms\033[0;31mp\033[1;30meed \033[1;31mo\033[1;30mf "
      "\033[1;31mm\033[0;31mo\033[1;30mdem : "},
     22, 9},
    {underground_time,
     {"\033[1;31mH\033[0;31mo\033[1;30mw \033[1;31ml\033[0;31mo\033[1;30mng \033[1;31mh\033[0;31ma\033[1;30mve "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31mb\033[0;31me\033[1;30men \033[1;31mi\033[0;31mn\033[1;30mterested "
      "\033[1;31mi",
      "\033[1;30mn \033[1;31mt\033[0;31mh\033[1;30me \033[1;31mc\033[0;31mo\033[1;30mmuter \033[1;31mu\033[0;31mn"
      "\033[1;30mderground : "},
     63, 10},
    {phreaking,
     {"\033[1;31mW\033[0;31mh\033[1;30mat \033[1;31ms\033[0;31mk\033[1;30mills \033[1;31mh\033[0;31ma\033[1;30mve "
      "\033[1;31my\033[0;31mo\033[1;30mu \033[1;31ma\033[0;31mq\033[1;30muired :  \033[1;31mP\033[0;31mH"
      "\033[1;30mREAKING \033[1;31m[ ]"},
     44, 11},
    {anarchy, {"                                \033[1;31mA\033[0;31mN\033[1;30mARCHY   \033[1;31m[ ]"}, 44, 12},
    {hacking, {"                                \033[1;31mH\033[0;31mA\033[1;30mCKING   \033[1;31m[ ]"}, 44, 13},
    {virii,
     {"                                \033[1;31mV\033[0;31mI\033[1;30mRII     \033[1;31m[ ] (\033[1;31mW\033[0;31mr"
      "\033[1;30miting)"},
     44, 14},
    {cracking, {"                                \033[1;31mC\033[0;31mR\033[1;30mACKING  \033[1;31m[ ]"}, 44, 15},
    {training, {"                                \033[1;31mT\033[0;31mR\033[1;30mAINING  \033[1;31m[ ]"}, 44, 16},
    {carding, {"                                \033[1;31mC\033[0;31mA\033[1;30mRDING   \033[1;31m[ ]"}, 44, 17},
    {vmb_hacking,
     {"                                \033[1;31mV\033[0;31mM\033[1;30mB \033[1;31mH\033[0;31mA\033[1;30mCK  "
      "\033[1;31m[ ]"},
     44, 18},
    {coding, {"                                \033[1;31mC\033[0;31mO\033[1;30mDING    \033[1;31m[ ]"}, 44, 19},
    {vga_graphics,
     {"                                \033[1;31mV\033[0;31mG\033[1;30mA \033[1;31mG\033[0;31mF\033[1;30mX   "
      "\033[1;31m[ ]"},
     44, 20},
    {.key = recent_1, .prompt = {}, .column = 2, .row = 2, .starts_free_text = true},
    {recent_2, {}, 2, 3},
    {recent_3, {}, 2, 4},
}},
// A heading, three boxes on rows 2 to 4, an empty row, and four lines about
// the group ending in a colour reset, so that the lines typed into the boxes
// echo light grey.
{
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
}};

static_assert([] {
    for (std::size_t i = 0; i < question_table.questions.size(); ++i)
        if (static_cast<std::size_t>(question_table.questions[i].key) != i) return false;
    return true;
}(), "each question's row is the place of its key");

constexpr std::array<SpokenWords<spoken_prompt_capacity>, question_count> spoken_prompts = [] {
    std::array<SpokenWords<spoken_prompt_capacity>, question_count> words{};
    for (std::size_t i = 0; i < question_count; ++i) {
        // Read from a copy: GCC 12 takes the table's own empty pieces, read
        // where they stand, for a change of the table.
        const Question question = question_table.questions[i];
        words[i] = question.starts_free_text ? spoken<spoken_prompt_capacity>(question_table.free_text_screen[0])
                                             : spoken<spoken_prompt_capacity>(question.prompt[0], question.prompt[1]);
    }
    return words;
}();

static_assert(spoken_prompts[static_cast<std::size_t>(handle)].view() == "Handle :");
static_assert(spoken_prompts[static_cast<std::size_t>(underground_time)].view() ==
              "How long have you been interested in the comuter underground :");
static_assert(spoken_prompts[static_cast<std::size_t>(anarchy)].view() == "ANARCHY [ ]");
static_assert(spoken_prompts[static_cast<std::size_t>(recent_1)].view() ==
              "Please elighten us on anything you have Cracked/Phreaked/Hacked/etc. recently");
static_assert(spoken_prompts[static_cast<std::size_t>(recent_2)].view().empty());
