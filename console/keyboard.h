#pragma once
// ============================================================================
// Keyboard: keys and words from the input, typed or redirected
// ============================================================================
// One queue holds the bytes as read; a key or a line takes them from it, so
// that what was typed ahead is neither lost nor read twice.  From a
// terminal, keys are decoded from its key strings and lines are read by
// the console's own line editor, echoed into the screen; the terminal's
// signal keys keep their meaning in a line.  From a file or pipe, each byte
// is a key and words are taken straight from the bytes: what does not fit
// a word is skipped as it is read, so memory never grows with the input.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "console/input_device.h"
#include "console/key_decoder.h"
#include "console/screen.h"

class Keyboard {
public:
    // What a terminal's keyboard needs beyond its bytes.  A special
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

    struct Hooks {
        std::function<void()> before_wait;  // shows the screen
        std::function<void()> redraw;       // the terminal lost its screen: draw it whole
    };

    // terminal: none for a file or pipe.  Typed lines echo into `echo`.
    Keyboard(InputDevice device, std::optional<TerminalKeys> terminal, Screen& echo, Hooks hooks);

    std::uint8_t read_key();
    std::size_t read_word(std::span<char> destination);

private:
    // The byte queue
    bool fill(std::optional<std::chrono::milliseconds> limit);
    std::optional<unsigned char> peek();
    void drop(std::size_t count);
    std::size_t queued() const { return bytes_.size() - head_; }

    // A terminal
    std::optional<DecodedKey> next_terminal_key();
    void read_line();

    // A file or pipe
    std::uint8_t read_redirected_key();
    std::size_t read_redirected_word(std::span<char> destination);
    void drop_rest_of_line();

    InputDevice device_;
    std::optional<TerminalKeys> terminal_;
    std::optional<KeyDecoder> decoder_;
    Screen& echo_;
    Hooks hooks_;

    std::string bytes_;
    std::size_t head_ = 0;
    std::chrono::steady_clock::time_point last_arrival_{};
    bool device_ended_ = false;

    bool input_ended_ = false;
    std::optional<std::uint8_t> held_key_code_;
    bool line_feed_swallowed_ = false;  // after a CR: CR LF is one line end

    std::string line_;  // the rest of the last typed line
    std::size_t line_position_ = 0;
    bool input_ends_after_line_ = false;

    bool mid_line_ = false;  // redirected: a word of the current line was taken
};
