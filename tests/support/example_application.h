#pragma once
// The applicant of the record file's worked example, and the programs under test.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "example.h"  // example_answers, example_record: tests/example/, as the build was configured

inline const std::filesystem::path appgen_program = APPGEN_PROGRAM;
inline const std::filesystem::path appgen_plain_program = APPGEN_PLAIN_PROGRAM;

struct AnswerCell {
    int column, row;
};

// Where each of the 23 answers is typed.
inline constexpr std::array<AnswerCell, 23> answer_cells = {{
    {9, 1}, {12, 2}, {17, 3}, {10, 4}, {15, 5}, {16, 6}, {27, 7}, {22, 8}, {22, 9}, {63, 10},
    {44, 11}, {44, 12}, {44, 13}, {44, 14}, {44, 15}, {44, 16}, {44, 17}, {44, 18}, {44, 19}, {44, 20},
    {2, 2}, {2, 3}, {2, 4},
}};

// The record labels in file order, for records built in a test.
inline constexpr std::array<std::string_view, 23> record_line_starts = {
    "Handle : ", "Name : ", "State : ", "Country : ", "Phone : ", "DOB : ", "Computer : ", "Type : ",
    "Modem : ", "Underground : ", "Phreak : ", "Anarchy : ", "Hacking : ", "Virrii : ", "Crack : ",
    "Train : ", "Card : ", "VMB Hacking : ", "Coding : ", "VGA Grafix : ", " : ", " : ", " : ",
};

// The example's first answers, the rest left empty by an end of input.
inline std::array<std::string, 23> example_up_to(std::size_t count) {
    std::array<std::string, 23> answers;
    for (std::size_t i = 0; i < count; ++i) answers[i] = example_answers[i];
    return answers;
}

// The file that the given answers make, as an unbuffered writer would write it.
inline std::string record_of(const std::array<std::string, 23>& answers) {
    std::string record;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i > 0) record += "\r\n";
        record += record_line_starts[i];
        record += answers[i];
    }
    return record;
}

// Every answer on one line, and words after them until the line holds at
// least `length` characters: longer than the screen, it scrolls.
inline std::string example_on_one_line(std::size_t length) {
    std::string line;
    for (std::string_view answer : example_answers) line.append(answer).append(" ");
    while (line.size() < length) line += "more ";
    return line;
}

// One answer per line, as an applicant types them.
inline std::string example_input_lines(std::string_view file_name) {
    std::string input = "\r";
    input += file_name;
    input += '\n';
    for (std::string_view answer : example_answers) {
        input += answer;
        input += '\n';
    }
    return input;
}
