#pragma once
// The characters of some cells of a screen row, as CP437 bytes.

#include <string>

#include "console/screen.h"

inline std::string row_text(const Screen& screen, int row, int first_column, int last_column) {
    std::string text;
    for (int column = first_column; column <= last_column; ++column)
        text += static_cast<char>(screen.cell(column, row).character);
    return text;
}
