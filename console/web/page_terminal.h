#pragma once
// ============================================================================
// Page terminal: the web page's terminal (xterm.js), as the program meets it
// ============================================================================
// The page hands the program an object, Module.pageTerminal, that holds
// its terminal's keys and takes its output: the calls below are the whole
// of what passes between them.  The page's side is page/page.js.

#include <cstddef>
#include <string_view>

#include "console/window_size.h"

namespace page_terminal {

// The terminal parses these bytes, UTF-8 and VT sequences, as they come.
void write(std::string_view bytes);

WindowSize size();

enum class Wait { keys = 1, timed_out = 0, resized = 2, ended = -1 };

// Waits until keys are there, the terminal took a new size or the page let
// the program go; at most limit_ms, or as long as it takes where it is -1.
// The program sleeps meanwhile and the page runs on (ASYNCIFY).
Wait wait(int limit_ms);

// Hands the page words for its screen reader: UTF-8, a line feed between
// sentences.  The page says them once, in a live region beside the screen.
void say(std::string_view words);

// Moves the keys' bytes that are there into `into`, at most `room`; their count.
std::size_t take(char* into, std::size_t room);

}  // namespace page_terminal
