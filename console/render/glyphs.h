#pragma once
// ============================================================================
// Glyphs: the terminal's bytes for each character of a cell
// ============================================================================
// Printable ASCII as it is, the upper half of CP437 in the terminal's
// codeset (codeset.h), the control characters, which no cell holds, as
// '?', and a cell's zero as a blank.  Each is a view into constant tables:
// nothing is built at run time.

#include <array>
#include <cstddef>
#include <string_view>

#include "console/codeset.h"

class Glyphs {
public:
    explicit Glyphs(Codeset codeset) : codeset_(codeset) {}

    std::string_view operator[](unsigned char character) const {
        if (character >= 128) return codeset_.encode(character);
        if (character == 0) return " ";
        if (character < ' ' || character == 127) return "?";
        return {&ascii[character], 1};
    }

private:
    static constexpr auto ascii = [] {
        std::array<char, 128> characters{};
        for (std::size_t i = 0; i < characters.size(); ++i) characters[i] = static_cast<char>(i);
        return characters;
    }();

    Codeset codeset_;
};
