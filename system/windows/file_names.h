#pragma once
// A name of the program's, CP437 as it was typed or read, as Windows' wide
// calls take it: each character as the Unicode character it stands for.

#include <string>
#include <string_view>

#include "system/cp437.h"

inline std::wstring windows_name(std::string_view cp437_name) {
    std::wstring name;
    for (char c : cp437_name) name += static_cast<wchar_t>(cp437::to_unicode(static_cast<unsigned char>(c)));
    return name;
}
