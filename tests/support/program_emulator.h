#pragma once
// The command that runs the programs under test where they are built for
// another processor, as qemu-aarch64 -L /usr/aarch64-linux-gnu; empty where
// they run as they are.  No binfmt handler can be counted on to start them.

#include <sstream>
#include <string>
#include <vector>

#ifndef APPGEN_PROGRAM_EMULATOR
#define APPGEN_PROGRAM_EMULATOR ""
#endif

// Its words, which hold no blank of their own.
inline const std::vector<std::string>& program_emulator() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> split;
        std::istringstream in(APPGEN_PROGRAM_EMULATOR);
        for (std::string word; in >> word;) split.push_back(word);
        return split;
    }();
    return words;
}
