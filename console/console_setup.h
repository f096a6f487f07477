#pragma once
// ============================================================================
// Console set-up: what a system gives the console
// ============================================================================
// The console writes and reads through what its system sets up for the run:
// where the bytes go, the renderer where a terminal shows the screen, the
// input and whether someone types it.  posix/console_setup.cpp sets up a
// POSIX terminal or a file or pipe; windows/console_setup.cpp a Windows
// console or a file or pipe; web/console_setup.cpp a web page's terminal;
// door/caller_console.h a BBS caller's line.  A terminal of bytes is made
// from its profile (terminal_profile.h).  Whatever the set-up changed on the
// terminal is undone when the set-up goes, after the console's last bytes
// are out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/codeset.h"
#include "console/input/input.h"
#include "console/input/wait_hooks.h"
#include "console/render/renderer.h"
#include "console/screen.h"

struct ConsoleSetup {
    virtual ~ConsoleSetup() = default;

    // The screen that the console keeps, where a renderer shows it or a
    // typed line echoes into it; none where neither is (a recording of
    // redirected input).
    std::unique_ptr<Screen> screen;
    // The terminal's renderer of the screen, its bytes appended to the
    // console's screen bytes and handed to send_screen (a Windows console's
    // renderer writes itself); none where no terminal shows the screen.
    // The screen is on the standard output when that is a terminal, else on
    // the terminal that the keys are typed at, if they are.
    std::unique_ptr<Renderer> renderer;
    // The recording of the texts, on a standard output that is no terminal:
    // a file, a pipe or a device; -1 when the standard output shows the
    // screen.
    int recording_fd = -1;
    bool recording_is_device = false;  // a character device, as /dev/null
    std::unique_ptr<Input> input;  // a terminal's keyboard, or a redirected input
    bool input_is_terminal = false;
    // The character set a name typed at the terminal is taken in, where it
    // is not CP437.
    std::optional<Codeset> names_typed_in;
    // Whether a screen reader beside the screen takes the console's words
    // (say): a web page's; the console gathers none for any other.
    bool has_screen_reader = false;

    // Whether the screen may be drawn now: not while the program runs in
    // the background of its terminal, whose screen belongs to another.
    virtual bool screen_is_ours() const { return true; }
    // Sends the renderer's bytes: false when not all went out.  Each set-up
    // whose renderer makes bytes sends them its own way: a POSIX terminal
    // as far as it takes them, the rest during the waits for input; a
    // door's caller's line; a page's terminal.  A renderer that writes
    // itself makes none.
    virtual bool send_screen(std::string_view) { return true; }
    // Whether bytes of an earlier screen wait to be sent: a newer screen
    // goes once they are out.
    virtual bool screen_busy() const { return false; }
    // At the end, where bytes still wait: after a moment they are dropped,
    // with what the terminal has not read, so that the last screen goes
    // out at once.  True where any were: what the terminal shows is then
    // not known.
    virtual bool settle_screen() { return false; }
    // Whether the input ended because the time allowed for it ran out.
    virtual bool time_is_up() const { return false; }
    // Hands a screen reader the console's words (Console::say), in the
    // terminal's character set (names_typed_in).  Only a web page's
    // terminal has one beside the screen; a terminal's own reader reads the
    // screen.
    virtual void say(std::string_view) {}
};

// What sets the console up: on the standard input and output below, or on
// a door's line (door/caller_console.h).
using ConsoleOpener = std::function<std::unique_ptr<ConsoleSetup>(std::string& screen_bytes, WaitHooks hooks)>;

// The standard input and output.  The renderer appends its bytes to
// `screen_bytes`; every wait for input calls the hooks.
std::unique_ptr<ConsoleSetup> open_standard_console(std::string& screen_bytes, WaitHooks hooks);
