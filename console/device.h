#pragma once
// ============================================================================
// Device: what a system gives the console
// ============================================================================
// The console writes and reads through what its system sets up for the run:
// where the bytes go, the renderer when the output is a terminal, the input
// and whether someone types it.  posix/device.cpp sets up a POSIX terminal
// or a file or pipe; windows/device.cpp a Windows console or a file or
// pipe; door_device.h a BBS caller's line.  Whatever the set-up changed on
// the terminal is undone when the device goes, after the console's last
// bytes are out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/codeset.h"
#include "console/input.h"
#include "console/renderer.h"
#include "console/screen.h"

struct Device {
    virtual ~Device() = default;

    int output_fd = 1;              // where the console's bytes go
    bool output_is_device = false;  // a character device that is no terminal, as /dev/null
    // The screen that the console keeps, where a renderer shows it or a
    // typed line echoes into it; none where neither is (a recording of
    // redirected input).
    std::unique_ptr<Screen> screen;
    // The terminal's renderer of the screen, its bytes appended to the
    // console's output; none for a file, pipe or device, which get the
    // recording.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Input> input;  // a terminal's keyboard, or a redirected input
    bool input_is_terminal = false;
    // The character set a name typed at the terminal is taken in, where it
    // is not CP437.
    std::optional<Codeset> names_typed_in;

    // Sends the console's bytes to output_fd: false when not all went out.
    virtual bool send(std::string_view bytes);
    // Whether the input ended because the time allowed for it ran out.
    virtual bool time_is_up() const { return false; }
};

// What sets up a device for the console: the standard one below, or a
// door's (door_device.h).
using DeviceOpener = std::function<std::unique_ptr<Device>(std::string& out, WaitHooks hooks)>;

// The standard input and output.  The renderer appends its bytes to `out`;
// every wait for input calls the hooks.
std::unique_ptr<Device> open_standard_device(std::string& out, WaitHooks hooks);
