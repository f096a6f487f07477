#pragma once
// ============================================================================
// Byte source: the bytes of an input as they come, and the waits for them
// ============================================================================
// Every wait for input goes through here, so that the console can show its
// screen first and a redraw can cut a wait short.  The standard input is a
// descriptor's bytes (descriptor_bytes.h); a door's caller has a source of
// its own (door/caller_console.cpp), and so has a web page's terminal
// (web/page_bytes.h).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    enum class Outcome { bytes, ended, failed, hung_up, timed_out, redraw, screen_taken };

    // Waits at most `limit` (none: as long as it takes) until there is
    // input, and appends what is there to `into`, at most `room` bytes.
    // ended: the end of the input.  failed: a read that failed, which ends
    // the input too, its error kept in error().  hung_up: the
    // terminal went away (an input error, or an end of its input, which in
    // key mode nothing else gives); the end of the run, never of the input.
    // Another source whose other side can go away (a caller's connection)
    // says so the same way.  screen_taken: the terminal took what waited of
    // the screen (waiting_output.h), which may be shown again.
    virtual Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) = 0;

    // The errno of the read that failed; 0 while none has.
    int error() const { return error_; }

protected:
    Outcome failed(int error) {
        error_ = error;
        return Outcome::failed;
    }

private:
    int error_ = 0;
};
