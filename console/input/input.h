#pragma once
// ============================================================================
// Input: where the console's keys and words come from
// ============================================================================
// Two kinds, one each run: a redirected input (redirected_input.h), whose
// bytes are the keys and the words as they stand, and a terminal's keyboard
// (keyboard.h), whose keys are decoded and whose lines are typed, edited
// and echoed.  The PC's two codes for a key without a character are handed
// out here, for both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/keys/pc_keys.h"

class Input {
public:
    virtual ~Input() = default;

    // One key, unechoed: its code, or 0 and at the next call the second
    // code of a key without a character.  27 also once the input has ended.
    std::uint8_t read_key();
    // Stores the next white-space delimited word, cut to destination.size()
    // - 1 bytes and a terminating zero, and returns its length, which counts
    // any zero bytes in it; an empty word once the input has ended.
    std::size_t read_word(std::span<char> destination);

    // A word that is not to be cut, as a file name, which cut would be
    // another file's: typed at a terminal, it is never longer than the room
    // of destination (its echo stops there); a redirected input's longer
    // word is cut to the room, and said to be.  Enter alone echoes a line
    // end as for any word, or, for a word asked again, is taken back, so
    // that the word is typed where the read began however often it is
    // pressed, never over what stands below.
    enum class EmptyLines : bool { echoed, taken_back };
    struct HeldWord {
        std::size_t length;  // as read_word's
        bool cut;            // it went on past the room
    };
    HeldWord read_held_word(std::span<char> destination, EmptyLines empty_lines);
    // The words left on the line of the last word are dropped: the next
    // read_word takes the first word of a line yet to come.
    virtual void drop_rest_of_line() = 0;
    // The errno of the read that failed and so ended the input; 0 where
    // none did.
    virtual int error() const = 0;

protected:
    // How next_word reads a word: cut to its room, or held to it.
    struct Holding {
        bool held = false;
        EmptyLines empty_lines = EmptyLines::echoed;
    };
    // A word holds none of these: the blank, and TAB to CR.
    static constexpr bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
    // Ctrl-Z, the DOS end of a text.
    static constexpr unsigned char end_of_text = 26;

private:
    // The next key, Escape once the input has ended.
    virtual Key next_key() = 0;
    // The next word, into a destination of at least one byte that holds an
    // empty word, as much of it as fits with a terminating zero; returns its
    // whole length.  A held word is typed no longer than fits.
    virtual std::size_t next_word(std::span<char> destination, Holding holding) = 0;

    std::optional<std::uint8_t> second_code_;
};
