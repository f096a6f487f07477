#pragma once
// ============================================================================
// Input device: bytes from where the input comes, and the waits for them
// ============================================================================
// Every wait for input goes through here, so that the console can show its
// screen first and a redraw can cut a wait short.  A descriptor's input
// (DescriptorInput) is the standard input, which a parent may have left
// non-blocking: POSIX waits in pselect with the redraw signals let through
// while they are handled, and in the read itself where none are, as with a
// file or pipe and no terminal (posix/input_device.cpp); Windows reads its
// handle with ReadFile (windows/input_device.cpp).  A door's caller has an
// input of its own (door/door_device.h), and so has a web page's terminal
// (web/input_device.h).

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class InputDevice {
public:
    virtual ~InputDevice() = default;

    enum class Outcome { bytes, ended, hung_up, timed_out, redraw };

    // Waits at most `limit` (none: as long as it takes) until there is
    // input, and appends what is there to `into`, at most `room` bytes.
    // ended: the end of the input, or a read that failed.  hung_up: the
    // terminal went away (an input error, or an end of its input, which in
    // key mode nothing else gives); the end of the run, never of the input.
    // Another device whose other side can go away (a caller's connection)
    // says so the same way.
    virtual Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) = 0;
};

// The input of a descriptor passed in.  On Windows, where no terminal's key
// strings are decoded and nothing asks for a limit, a read waits for its
// bytes.
class DescriptorInput final : public InputDevice {
public:
    explicit DescriptorInput(int fd) : fd_(fd) {}
    // A terminal's, which can go away: its input, in key mode, never ends
    // but by a hang-up.  Once gone it no longer answers as a terminal.
    static std::unique_ptr<DescriptorInput> of_terminal(int fd) {
        auto device = std::make_unique<DescriptorInput>(fd);
        device->terminal_ = true;
        return device;
    }

    Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) override;

private:
    int fd_;
    bool terminal_ = false;
    bool in_background_ = false;  // a terminal's, as the last wait found it
};
