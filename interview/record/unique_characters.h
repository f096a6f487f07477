#pragma once
// ============================================================================
// Unique characters: the part of a new file's name that no other file has
// ============================================================================
// Six letters and digits, as mkstemp's, from a generator that each system
// seeds with what tells its runs apart (the process and the time); the
// file's exclusive creation, tried again on a name taken, does the rest.

#include <cstdint>
#include <string>
#include <string_view>

class UniqueCharacters {
public:
    explicit UniqueCharacters(std::uint64_t seed) : state_(seed) {}

    std::string next() {
        constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string characters;
        for (int i = 0; i < 6; ++i) {
            state_ = state_ * 6364136223846793005u + 1442695040888963407u;
            characters += alphabet[(state_ >> 33) % alphabet.size()];
        }
        return characters;
    }

private:
    std::uint64_t state_;
};
