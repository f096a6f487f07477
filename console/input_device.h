#pragma once
// ============================================================================
// Input device: bytes from the input descriptor, and the waits for them
// ============================================================================
// Every wait for input goes through here, so that the console can show its
// screen first and a redraw signal can cut a wait short.  The descriptor is
// passed in, and it may have been left non-blocking by a parent.  POSIX
// waits in pselect with the redraw signals let through while they are
// handled, and in the read itself where none are, as with a file or pipe
// and no terminal (posix/input_device.cpp); Windows reads its handle with
// ReadFile (windows/input_device.cpp); a web page's program sleeps until
// its terminal has keys, a timer runs out or the terminal takes a new size
// (web/input_device.cpp).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class InputDevice {
public:
    explicit InputDevice(int fd) : fd_(fd) {}
    // A terminal's, which can go away: its input, in key mode, never ends
    // but by a hang-up.  Once gone it no longer answers as a terminal.
    static InputDevice of_terminal(int fd) {
        InputDevice device(fd);
        device.terminal_ = true;
        return device;
    }

    enum class Outcome { bytes, ended, hung_up, timed_out, redraw };

    // Waits at most `limit` (none: as long as it takes) until there is
    // input, and appends what is there to `into`, at most `room` bytes.
    // ended: the end of the input, or a read that failed.  hung_up: the
    // terminal went away (an input error, or an end of its input, which in
    // key mode nothing else gives); the end of the run, never of the input.
    // Another device whose other side can go away (a caller's connection)
    // says so the same way.  On Windows,
    // where no terminal's key strings are decoded and nothing asks for a
    // limit, a read waits for its bytes.
    Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit);

    int fd() const { return fd_; }

private:
    int fd_;
    bool terminal_ = false;
};
