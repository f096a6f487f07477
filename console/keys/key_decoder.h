#pragma once
// ============================================================================
// Key decoder: terminal key strings to PC key codes
// ============================================================================
// A PC keyboard gives a character code, or 0 followed by a scan code for a
// key without a character.  A terminal gives a byte, a character in its
// codeset, or a string that starts with ESC.  The decoder maps one to the
// other from constant tables.  It depends only on the bytes received and on
// how long the input has been silent since the last of them, so that it is
// tested without a terminal.
//
// How to use it.  Hand decode() the bytes received and not yet taken, from
// the first, and the time since the last of them arrived:
//   key        the first `length` bytes are a key: take them;
//   reject     the first `length` bytes are no key (an unknown sequence, a
//              terminal's report, a mouse click's, a byte that is no
//              character): drop them;
//   need_more  the bytes begin a key's string but do not decide it: call
//              again once more bytes have come, or once `wait` has passed
//              without any (0 < wait <= escape_wait); it then decides.
// need_more is never the answer for longest_sequence bytes or more, so a
// caller that holds at least that many is never stuck.  An escape string
// longer than that (a CSI of 5000 digits, an OSC title, a DCS report) is
// taken whole all the same: it is rejected in parts as its bytes come, the
// decoder remembering that it is inside one until its end.  That is the one
// state the decoder keeps between calls: a key or a reject must be acted on
// before the next call (a need_more changes nothing).  A terminal sends a
// string in one write, so a silence ends one that was never terminated:
// while inside_escape_string(), a caller that has handed over every byte
// waits at most escape_wait for more, and calls silence_came() when none
// came.  A control character that no string holds (the signal keys, CAN
// and SUB among them) ends one too, and is a key of its own: no string
// takes the keyboard.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/codeset.h"
#include "console/keys/pc_keys.h"

struct DecodedKey {
    enum class Outcome : std::uint8_t { key, need_more, reject };

    Outcome outcome = Outcome::need_more;
    std::size_t length = 0;            // bytes taken, for key and reject
    Key key{0};                        // for key
    std::chrono::milliseconds wait{};  // for need_more: further silence before deciding

    friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
public:
    struct Settings {
        unsigned char erase_character = 127;  // the terminal's VERASE: Backspace
        Codeset codeset = Codeset::named("UTF-8");
        // An ESC that nothing follows within this time is the Escape key, and
        // a sequence whose next byte does not come within it is given up.  A
        // terminal sends a key's string in one write; the wait only bridges a
        // link that splits it, and stays below what a user notices.
        std::chrono::milliseconds escape_wait{20};
    };

    // No key's string is longer.
    static constexpr std::size_t longest_sequence = 16;

    explicit KeyDecoder(Settings settings) : settings_(settings) {}

    // bytes is not empty; silence is the time since its last byte arrived.
    DecodedKey decode(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);

    std::chrono::milliseconds escape_wait() const { return settings_.escape_wait; }

    // Whether the bytes taken so far end inside an escape string.
    bool inside_escape_string() const { return skipping_ != Skipping::nothing; }
    // Nothing came within the escape wait after the last byte: the string
    // is over.
    void silence_came() { skipping_ = Skipping::nothing; }

private:
    DecodedKey decode_escape(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);
    DecodedKey decode_control_sequence(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);
    DecodedKey decode_x10_mouse(std::span<const unsigned char> bytes, std::chrono::milliseconds silence) const;
    DecodedKey decode_single_shift(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);
    DecodedKey decode_string(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);
    DecodedKey decode_utf8(std::span<const unsigned char> bytes, std::chrono::milliseconds silence) const;
    DecodedKey skip(std::span<const unsigned char> bytes, std::chrono::milliseconds silence);
    DecodedKey alt_key(unsigned char character) const;
    DecodedKey incomplete(std::size_t length, std::chrono::milliseconds silence) const;

    // The escape string too long to hold, whose rest is being dropped.
    enum class Skipping : std::uint8_t { nothing, control_sequence, string, string_or_bel };

    Settings settings_;
    Skipping skipping_ = Skipping::nothing;
};
