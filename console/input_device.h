#pragma once
// ============================================================================
// Input device: bytes from the input descriptor, and the waits for them
// ============================================================================
// Every wait for input goes through here, so that the console can show its
// screen first and a redraw signal can cut a wait short.  The descriptor is
// passed in, and it may have been left non-blocking by a parent.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>

class InputDevice {
public:
    // wait_mask: the signal mask while waiting (the redraw signals let
    // through), or null.
    InputDevice(int fd, const sigset_t* wait_mask) : fd_(fd), wait_mask_(wait_mask) {}

    enum class Outcome { bytes, ended, timed_out, redraw };

    // Waits at most `limit` (none: as long as it takes) until there is
    // input, and appends what is there to `into`, at most `room` bytes.
    // ended: the end of the input, or a read that failed.
    Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit);

    int fd() const { return fd_; }

private:
    int fd_;
    const sigset_t* wait_mask_;
};
