#pragma once
// ============================================================================
// Key decoder: terminal key strings to PC key codes
// ============================================================================
// A PC keyboard gives a character code, or 0 followed by a scan code for a
// key without a character.  A terminal gives a byte, or a string that starts
// with ESC.  The decoder maps one to the other from constant tables.  It is a
// pure function of the bytes received so far and of how long the input has
// been silent since the last of them, so that it can be tested without a
// terminal: it answers with a key, with a wish for more bytes (and how long
// to wait for them), or with a reject of bytes that are no key it knows.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace keys {

// An ESC that nothing follows within this time is the Escape key itself.
// A terminal sends a key's sequence in one write, so its bytes come
// together; the wait only bridges a link that splits them, and stays below
// what a user notices.
inline constexpr std::chrono::milliseconds lone_escape_wait{20};
// Once a sequence has begun, its remaining bytes may come this much later
// (a slow serial or network link) and still belong to it.
inline constexpr std::chrono::milliseconds sequence_wait{500};

inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t backspace = 8;
// Ctrl-2 (Ctrl-@, Ctrl-Space) sends NUL, which the PC gives as an extended
// key of its own; a 0 with a 0 after it would be no key at all.
inline constexpr std::uint8_t ctrl_2_scan_code = 3;

}  // namespace keys

struct DecodedKey {
    enum class Outcome { key, need_more, reject };

    Outcome outcome = Outcome::need_more;
    std::size_t length = 0;            // bytes taken, for key and reject
    std::uint8_t code = 0;             // the key's code; 0 announces an extended key
    std::uint8_t scan_code = 0;        // the second code of an extended key
    std::chrono::milliseconds wait{};  // for need_more: further silence before deciding

    friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
public:
    struct Settings {
        unsigned char erase_character = 127;  // the terminal's VERASE: Backspace
        bool utf8 = true;                     // characters arrive UTF-8 encoded
    };

    explicit KeyDecoder(Settings settings) : settings_(settings) {}

    // bytes is not empty; silence is the time since its last byte arrived.
    DecodedKey decode(std::span<const unsigned char> bytes, std::chrono::milliseconds silence) const;

private:
    Settings settings_;
};
