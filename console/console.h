#pragma once
// ============================================================================
// Console: all screen output and keyboard input of the program
// ============================================================================
// Five operations carry everything: write_text, clear_screen, move_cursor,
// read_key and read_word.  The screens are written as if to a PC text screen
// of 80 x 25 in CP437 with ANSI sequences; the console makes a modern
// terminal, or a file or pipe, behave like one.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/output_translator.h"

class Console {
public:
    // Set-up changes nothing on the screen.
    Console();
    // Sends whatever is still buffered.
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Writes the text byte for byte.  On a terminal it has acted on the
    // screen when the call returns.
    void write_text(std::string_view text);

    // Blanks the screen in the start-up colour and homes the cursor; the
    // current colour stays in effect for the next text.
    void clear_screen();

    // Moves the cursor to a 1-based cell; a cell off the screen is ignored.
    void move_cursor(std::int16_t column, std::int16_t row);

    // Waits for one key, unechoed: its code, or 0 and at the next call the
    // scan code of a key without a character.  27 also when the input ended.
    std::uint8_t read_key();

    // Stores the next white-space delimited word of the typed lines, cut to
    // destination.size() - 1 bytes and a terminating zero, and returns its
    // length, which counts any zero bytes in it; an empty word once the
    // input has ended.
    std::size_t read_word(std::span<char> destination);

    // Whether the words come from someone at a terminal, who can be asked
    // again.
    bool input_is_terminal() const { return input_is_terminal_; }

private:
    void send_buffered();
    void send_if_full();
    void send_if_terminal();

    std::uint8_t read_terminal_key();
    std::optional<unsigned char> next_input_byte();
    std::optional<unsigned char> next_terminal_byte();
    bool has_pending_input();
    bool read_line();

    static constexpr int input_fd = 0;
    static constexpr int output_fd = 1;
    static constexpr std::size_t output_buffer_size = 4096;
    static constexpr std::size_t input_chunk_size = 4096;

    bool output_is_terminal_;
    bool input_is_terminal_;
    bool utf8_terminal_;
    int width_ = 80;
    int height_ = 25;

    OutputTranslator translator_;
    std::string output_buffer_;
    bool output_failed_ = false;

    std::deque<char> unread_input_;  // read from the device, not yet a key or part of a line
    std::string pending_input_;  // the rest of the current line
    std::size_t pending_position_ = 0;
    bool input_ends_after_line_ = false;  // the line was cut by a byte 26 or the end of input
    bool input_ended_ = false;
    std::optional<std::uint8_t> held_key_code_;
};
