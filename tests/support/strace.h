#pragma once
// strace as a wrapper of the program under test, to count or fail its calls.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/program_emulator.h"

// strace is there and may trace here (a sandbox can forbid it), and the
// program runs as it is: under an emulator strace would see the emulator's
// calls.
inline bool strace_available() {
    return program_emulator().empty() && std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// strace, quiet, with its own options; a sanitizer's leak check, which
// cannot run under a tracer, stays off.
inline std::vector<std::string> strace_with(std::initializer_list<std::string> options) {
    std::vector<std::string> words = {"strace", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    words.insert(words.end(), options);
    return words;
}
