#pragma once
// ============================================================================
// Terminal output: the screen's bytes as the terminal takes them
// ============================================================================
// A terminal that reads slowly (a stopped reader, a slow line, a phone over
// a bad connection) never stops the keys.  The screen's bytes are written as
// far as the terminal takes them at once, and the rest waits, written
// during the waits for input, while the keys are read and edited as ever;
// the console draws no newer screen meanwhile, and once the terminal took
// the old one whole, the newest goes in its place, as one diff (console.h).
// For that the terminal is opened anew by its name, non-blocking: the
// descriptor that the shell shares keeps the modes the shell gave it.
// Where it cannot be opened anew, the shared descriptor is written a piece
// at a time, each when poll says the terminal takes more.  At the end of
// the run a terminal that still has not taken it all has its queue
// flushed, where the system allows, so that the last screen goes out at
// once and the run ends.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/input/waiting_output.h"

class TerminalOutput final : public WaitingOutput {
public:
    // The screen's terminal as the program was given it, and the same one
    // opened anew, non-blocking (open_terminal_anew), which it then owns;
    // -1 for the one that there is not.
    TerminalOutput(int shared, int own);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // What the screen's writes go to.
    int fd() const { return own_ >= 0 ? own_ : shared_; }
    // Takes the bytes, and writes what the terminal takes now; false once
    // the terminal failed (it went away), from when nothing is written.
    bool send(std::string_view bytes);
    // Bytes of an earlier screen still wait.
    bool busy() const { return sent_ < waiting_.size(); }

    int waiting_fd() const override { return busy() && !failed_ ? fd() : -1; }
    bool take_more() override;

    // At the end: waits at most `patience` for the terminal to take what
    // waits, then drops it and flushes the terminal's queue.  True where it
    // dropped anything: what the terminal shows is then not known.
    bool settle(std::chrono::milliseconds patience);

private:
    void write_what_is_taken();
    // How much of the bytes the terminal takes now.
    std::size_t write_taken(std::string_view bytes);

    const int shared_;
    const int own_;
    std::string waiting_;
    std::size_t sent_ = 0;
    bool failed_ = false;
};

// The terminal on that descriptor opened anew, for writing, non-blocking:
// by its name, or as the controlling terminal where it is that; -1 where
// neither opens.
int open_terminal_anew(int terminal);
