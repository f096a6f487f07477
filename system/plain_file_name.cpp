#include "system/plain_file_name.h"

#include <array>

namespace {

constexpr bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

constexpr auto device_names = std::to_array<std::string_view>({"CON", "PRN", "AUX", "NUL"});
constexpr auto numbered_device_names = std::to_array<std::string_view>({"COM", "LPT"});

// Windows takes the part before the first dot for the device's name.
constexpr bool names_a_windows_device(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('.'));
    for (std::string_view device : device_names)
        if (same_letters(base, device)) return true;
    for (std::string_view device : numbered_device_names)
        if (base.size() == 4 && same_letters(base.substr(0, 3), device) && base[3] >= '0' && base[3] <= '9')
            return true;
    return false;
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (!is_name_character(c)) return false;
    return !names_a_windows_device(name);
}
