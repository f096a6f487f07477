#pragma once
// ============================================================================
// Keyboard: keys and words typed at a terminal
// ============================================================================
// Keys come from the terminal's key source; lines are read by the console's
// own line editor and echoed into the screen, and the terminal's signal
// keys keep their meaning in a line.  What was typed ahead waits in the
// source, and is echoed when a line takes it.  Ctrl-L at any wait draws the
// screen anew: in a line it is that key, not the white space FF that the
// same byte is in a redirected input.  The terminal's end-of-file key
// (Ctrl-D; a Windows console's Ctrl-Z) ends the input on a line that holds
// no word.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "console/input/input.h"
#include "console/input/key_source.h"
#include "console/input/line_ends.h"
#include "console/input/terminal_keys.h"
#include "console/input/wait_hooks.h"
#include "console/screen.h"

class Keyboard final : public Input {
public:
    // Typed lines echo into `echo`.
    Keyboard(std::unique_ptr<KeySource> keys, TerminalKeys terminal, Screen& echo, WaitHooks hooks)
        : keys_(std::move(keys)), terminal_(terminal), echo_(echo), hooks_(std::move(hooks)) {}

    void drop_rest_of_line() override { line_position_ = line_.size(); }
    int error() const override { return keys_->error(); }

private:
    Key next_key() override;
    std::size_t next_word(std::span<char> destination, Holding holding) override;
    std::optional<Key> next_typed_key();
    void read_line(std::size_t first_word_room, EmptyLines empty_lines);

    std::unique_ptr<KeySource> keys_;
    const TerminalKeys terminal_;
    Screen& echo_;
    WaitHooks hooks_;

    LineEnds line_ends_;
    std::string line_;  // the last typed line, its words taken up to line_position_
    std::size_t line_position_ = 0;
    bool input_ends_after_line_ = false;
    bool ended_ = false;
};
