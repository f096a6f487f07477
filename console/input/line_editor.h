#pragma once
// ============================================================================
// Line editor: a line typed at the cursor, edited, echoed into the screen
// ============================================================================
// The line is echoed where the cursor stands, in the current attribute, and
// edited as in a shell.  Its echo follows one rule: after every change the
// screen is put back as it was when the line began and the whole line is
// written again from its first cell as a screen text, wrapping and
// scrolling as the screen does; the cursor then stands on the editing
// position.  So a character taken back shows again what it covered, and no
// key can leave the screen in a state that typing the line afresh would not
// give.  White space typed is white space, as in a redirected input: TAB,
// VT and FF enter the line and part its words, and move the cursor as the
// screen moves it for them (TAB to the next tab stop, VT and FF nowhere).
//
// A line longer than the screen scrolls its start off the top, as the
// screen text does; an editing position up there puts the cursor on the
// top row, in its column, as a terminal's cursor stops there.  The line
// holds at most longest_line characters, as a terminal's own line does: a
// character past that is refused, so the memory of a line is bounded
// whatever is typed.  Its first word may be held to a room of its own (a
// file name's 13 characters): an edit that would make it longer is refused
// the same way, so that what shows is what is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys/pc_keys.h"
#include "console/screen.h"

class LineEditor {
public:
    static constexpr std::size_t no_room_limit = static_cast<std::size_t>(-1);
    // Linux's line discipline holds 4095 characters and the line's end.
    static constexpr std::size_t longest_line = 4095;

    // Starts a line at the screen's cursor, in its current attribute.  What
    // the screen shows under the line is kept, so that a character taken
    // back shows it again (the "]" of a skill box comes back after a
    // Backspace).
    explicit LineEditor(Screen& screen, std::size_t first_word_room = no_room_limit);

    // One key: a CP437 character code, or 0 and a scan code for an
    // extended key.
    //
    // Returns true for a key of line editing, which is then taken whether or
    // not it could change anything (Backspace at the line's start, a
    // character past the longest line): the characters 32-255 but 127, and
    // the white space TAB, VT and FF;
    // Backspace (8, 127); Delete; Left, Right; Home and Ctrl-A; End and
    // Ctrl-E; Ctrl-U (from the line's start to the editing position); Ctrl-W
    // (the word before the editing position, and the blanks after it).
    // Returns false for every other key, which changes nothing, neither the
    // line nor the screen: such keys never enter a line.  Enter is one of
    // them; finish() ends the line.
    bool press(Key key);

    // Enter: the cursor to the line's end, a line end echoed; returns the
    // line's bytes (CP437, without a line end).  The editor takes no more
    // keys after it.
    std::string_view finish();

    // Everything typed is taken back, and the screen is as it was when the
    // line began; the line goes on from there.
    void take_back();

    std::string_view text() const { return line_; }
    // Nothing typed, or white space alone.
    bool holds_no_word() const;

private:
    bool fits(std::string_view line) const;
    void insert(unsigned char character);
    void erase(std::size_t from, std::size_t to);
    std::size_t start_of_word_before(std::size_t position) const;
    std::size_t cells_of(std::string_view line) const;
    void show();

    Screen& screen_;
    const Screen under_;  // the screen as it was when the line began
    const std::size_t first_cell_;  // the line's, counted from the screen's first
    const std::size_t first_word_room_;
    std::string line_;
    std::size_t position_ = 0;  // where the next character goes, 0 to the line's length
    bool echo_ends_at_cursor_ = true;  // the screen's cursor stands where the line's echo ends
};
