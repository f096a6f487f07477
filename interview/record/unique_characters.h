#pragma once
// ============================================================================
// Unique characters: the part of a new file's name that no other file has
// ============================================================================
// Six letters and digits, as mkstemp's, from a generator that each system
// seeds with what tells its runs apart (the process and the time); the
// file's exclusive creation, tried again on a name taken, does the rest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class UniqueCharacters {
public:
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::size_t count = 6;

    explicit UniqueCharacters(std::uint64_t seed) : state_(seed) {}

    // Whether the characters could be such a part of a name.
    static constexpr bool could_be(std::string_view characters) {
        return characters.size() == count && characters.find_first_not_of(alphabet) == std::string_view::npos;
    }

    std::string next() {
        std::string characters;
        for (std::size_t i = 0; i < count; ++i) {
            state_ = state_ * 6364136223846793005u + 1442695040888963407u;
            characters += alphabet[(state_ >> 33) % alphabet.size()];
        }
        return characters;
    }

private:
    std::uint64_t state_;
};
