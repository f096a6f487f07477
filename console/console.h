#pragma once
// ============================================================================
// Console: all screen output and keyboard input of the program
// ============================================================================
// Five operations carry everything: write_text, clear_screen, move_cursor,
// read_key and read_word.  The screens are written to a PC text screen of
// 80 x 25 in CP437 with ANSI sequences, which the console keeps in memory.
// A terminal is shown what changed once before each wait for input, and
// drawn whole again when it lost its screen; a file or pipe gets the
// recording of the texts, CP437 as it is.  Keys typed at a terminal with
// the output redirected get both: the screen on the terminal, the
// recording on the output.
//
// What the standard input and output are, what shows the screen on them
// and where the keys come from is the system's (console_setup.h):
// posix/console_setup.cpp for a POSIX terminal, windows/console_setup.cpp
// for a Windows console, either of them for a file or pipe,
// web/console_setup.cpp for a web page's terminal.  A terminal of bytes is
// described by its profile (terminal_profile.h), and its screen drawn by
// the diff engine in the terminal's dialect.  The rest is here, the same on
// every system:
//
//   write_text    --> Screen --> Renderer: DiffRenderer --> Dialect (VT,  --> terminal,
//   clear_screen   \                       ANSI.SYS), or a Windows        once a wait
//   move_cursor     \                      console's renderer
//                    \-> Recording (a file or pipe) --> output
//   read_key      <-- Input: Keyboard <-- KeySource <-- ByteQueue <-- ByteSource
//   read_word         (a terminal's keys decoded, or a Windows console's key
//                     events; lines edited into the screen)
//                 <-- Input: RedirectedInput <--------- ByteQueue <-- ByteSource
//                     (a file or pipe)

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console_setup.h"
#include "console/keys/pc_keys.h"
#include "console/laid_out_text.h"
#include "console/render/recording.h"
#include "console/screen.h"

class Console {
public:
    // Set-up changes nothing on the screen: on the standard input and
    // output, or as `open` sets it up.
    Console();
    explicit Console(const ConsoleOpener& open);
    // Finishes, if finish() did not.  The terminal's modes are its own again
    // once the console is gone.
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Writes the text byte for byte, as it was laid out when the program
    // was built (laid_out_text.h); on the screen before the next wait.
    void write_text(const ScreenText& text);

    // Blanks the screen in the start-up colour and homes the cursor; the
    // current colour stays in effect for the next text.
    void clear_screen();

    // Moves the cursor to a 1-based cell; a cell off the screen is ignored.
    void move_cursor(std::int16_t column, std::int16_t row);

    // Waits for one key, unechoed: its code, or 0 and at the next call the
    // scan code of a key without a character (pc_keys.h).  Escape also when
    // the input ended.
    std::uint8_t read_key();

    // Stores the next white-space delimited word, cut to destination.size()
    // - 1 bytes and a terminating zero, and returns its length, which counts
    // any zero bytes in it; an empty word once the input has ended.
    std::size_t read_word(std::span<char> destination);
    // The same for a word that is not to be cut (a file name): typed, never
    // longer than the room, and always typed where the read began; from a
    // redirected input cut, and said to be (Input::read_held_word).
    Input::HeldWord read_held_word(std::span<char> destination, Input::EmptyLines empty_lines);

    // Drops the words left on the line of the last word read, so that a
    // question asked again waits for a new line.
    void drop_rest_of_line();

    // Words for a screen reader, where the system has one that the program
    // can reach (a web page's live region): said once, as the console next
    // waits for a key or a line, after the screen is shown.  A line feed
    // parts sentences; CP437 characters are the screen's.
    void say(std::string_view words);

    // Whether the words come from someone at a terminal, who can be asked
    // again.
    bool input_is_terminal() const;

    // Whether the input ended because the time allowed for it ran out (a
    // door's caller's time).
    bool time_is_up() const;

    // A word as it was typed, for a name that the system takes as it is (a
    // file name).  POSIX: its CP437 characters in the terminal's own
    // character set; a redirected input's words are their bytes.  Windows:
    // the word as it is, CP437, which its file calls take as the Unicode
    // characters of CP437, from a console or not.
    std::string as_typed(std::string_view word) const;

    // What failed of the standard streams, each an errno, 0 where nothing did.
    struct StreamErrors {
        int input = 0;   // a read, which ended the input there
        int output = 0;  // a write of the recording, whose rest is lost
    };
    // Shows the screen as it stands, puts the terminal's attributes back
    // and sends all that is left; the console takes no more after it.
    StreamErrors finish();

private:
    void show();
    void redraw();
    void send_buffered();
    void send_recording();

    static constexpr std::size_t recording_buffer_size = 4096;

    // A buffer sent whole, until a send fails: then nothing more goes there.
    struct Output {
        std::string bytes;
        int error = 0;  // the errno of the send that failed
        // Hands the bytes to `sent_whole`, which says whether all went out.
        template <typename Send>
        void send(Send sent_whole);
    };

    Output screen_output_;     // the renderer's bytes, sent through the set-up before each wait
    Output recording_output_;  // sent before each wait, and when it fills
    // The system's side: the standard input and output, the terminal's
    // modes, what draws the screen on it and where keys come from.
    std::unique_ptr<ConsoleSetup> setup_;
    Screen* const screen_;                // the set-up's, if someone sees it or types into it
    const bool recording_is_device_;      // a character device, as /dev/null, which takes it at the end
    std::optional<Recording> recording_;  // for an output that is no terminal
    bool finished_ = false;
    std::string words_to_say_;            // until the next wait
};
