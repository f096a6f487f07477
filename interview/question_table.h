#pragma once
// ============================================================================
// Question table: what the interview asks, and where the answer is typed
// ============================================================================
// Rows 1 to 20 are written as prompts, each followed by a cursor move to the
// cell where its word is typed; rows 21 to 23 are the free-text lines, typed
// into the boxes of the free-text screen.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/spoken_words.h"
#include "interview/question_key.h"

inline constexpr std::size_t answer_capacity = 20;  // 19 characters and the terminator

// Each row's key is its place in the table.
struct Question {
    QuestionKey key;
    std::array<std::string_view, 2> prompt;  // written one after the other; the second mostly empty
    std::int16_t column;
    std::int16_t row;
    bool starts_free_text = false;  // the free-text screen is written before the row
    std::size_t capacity = answer_capacity;
};

struct QuestionTable {
    std::array<Question, question_count> questions;
    // The free-text screen, written once, before the row that starts it.
    std::array<std::string_view, 9> free_text_screen;
};

extern const QuestionTable question_table;

// What a screen reader says as each row's wait starts: the prompt's words,
// the free-text screen's heading before its first line, and nothing before
// the lines that follow it.
inline constexpr std::size_t spoken_prompt_capacity = 96;
extern const std::array<SpokenWords<spoken_prompt_capacity>, question_count> spoken_prompts;
