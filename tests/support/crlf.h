#pragma once
// Text as the program writes it out: every line feed after a carriage return.

#include <string>
#include <string_view>

inline std::string with_crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
