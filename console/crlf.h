#pragma once
// The PC's line end, on every platform: the screens' recording and the
// application file both write each line feed as CR LF.

#include <string>
#include <string_view>

inline void append_with_crlf(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
}
