#pragma once
// A terminal's terminfo entry from the tests' own terminfo folder (compiled
// from tests/terminfo at build time), never from the machine's: which
// entries a machine holds depends on its packages (kitty's comes with
// kitty-terminfo alone, foot's with foot-terminfo), and so would the tests.

#include <cstdio>
#include <string>
#include <string_view>

#ifdef TEST_TERMINFO

// A word as the shell takes it whole, whatever it holds: the build folder's
// path may have blanks or quotes in it.
inline std::string shell_quoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// The entry, one capability a line (infocmp -1 -x); empty where the folder
// has none.  infocmp's -A names the folder alone: with TERMINFO, ncurses
// still looks in the machine's folders for a name that is not there.
inline std::string terminfo_entry(std::string_view name) {
    const std::string command =
        "infocmp -1 -x -A " + shell_quoted(TEST_TERMINFO) + " " + shell_quoted(name) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string entry;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) entry.append(buffer, got);
    return pclose(pipe) == 0 ? entry : std::string();
}

#endif
