#pragma once
// ============================================================================
// Keyboard: keys and words from the input, typed or redirected
// ============================================================================
// From a terminal, keys come from its key source and lines are read by the
// console's own line editor, echoed into the screen; the terminal's signal
// keys keep their meaning in a line.  What was typed ahead waits in the
// source, and is echoed when a line takes it.  From a file or pipe, each
// byte is a key and words are taken straight from the bytes: what does not
// fit a word is skipped as it is read, so memory never grows with the input.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "console/codeset.h"
#include "console/input_device.h"
#include "console/key_source.h"
#include "console/screen.h"

class Keyboard {
public:
    // What a terminal's keyboard needs beyond its keys.  A special
    // character of 0 is none.
    struct TerminalKeys {
        unsigned char erase = 127;
        unsigned char interrupt = 3;
        unsigned char quit = 28;
        unsigned char suspend = 26;
        unsigned char end_of_file = 4;
        Codeset codeset = Codeset::named("UTF-8");
        std::chrono::milliseconds escape_wait{20};
    };

    // Bytes from the device: a terminal's, decoded, or a redirected input's
    // when `terminal` is none.  Typed lines echo into `echo`.
    Keyboard(InputDevice device, std::optional<TerminalKeys> terminal, Screen& echo, WaitHooks hooks);
    // Keys from a source of their own, such as a console's key events.
    Keyboard(std::unique_ptr<KeySource> keys, TerminalKeys terminal, Screen& echo, WaitHooks hooks);

    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    std::uint8_t read_key();
    std::size_t read_word(std::span<char> destination);

private:
    // A terminal
    std::optional<Key> next_terminal_key();
    void read_line();

    // A file or pipe
    std::uint8_t read_redirected_key();
    std::size_t read_redirected_word(std::span<char> destination);
    void drop_rest_of_line();

    WaitHooks hooks_;
    std::optional<ByteQueue> bytes_;
    std::optional<TerminalKeys> terminal_;
    std::unique_ptr<KeySource> keys_;  // for a terminal
    Screen& echo_;

    bool input_ended_ = false;
    std::optional<std::uint8_t> held_key_code_;
    bool line_feed_swallowed_ = false;  // after a CR: CR LF is one line end

    std::string line_;  // the rest of the last typed line
    std::size_t line_position_ = 0;
    bool input_ends_after_line_ = false;

    bool mid_line_ = false;  // redirected: a word of the current line was taken
};
