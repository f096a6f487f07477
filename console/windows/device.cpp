// ============================================================================
// Console on Windows: a console on the standard input and output, or not
// ============================================================================
// A console (as GetConsoleMode tells it: NUL is a device and no console) is
// drawn on through the console API, cell by cell, and its keys come as key
// events.  A file or pipe is read and written in binary mode, as on POSIX:
// the recording goes out byte for byte, and a byte 26 in the input is the
// keyboard's to see.

#include "console/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <optional>

#include "console/windows/console_keys.h"
#include "console/windows/console_mode.h"
#include "console/windows_keys.h"
#include "console/windows/console_renderer.h"

namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace

struct Console::Device {
    Device()
        : input(GetStdHandle(STD_INPUT_HANDLE)),
          output(GetStdHandle(STD_OUTPUT_HANDLE)),
          output_is_console(is_console(output)),
          output_is_device(!output_is_console && GetFileType(output) == FILE_TYPE_CHAR),
          console_mode(input) {
        // The C runtime's text mode would end a read at a byte 26 and put a
        // CR before each LF written: a file or pipe is taken in binary mode.
        if (!console_mode.active()) _setmode(input_fd, _O_BINARY);
        if (!output_is_console) _setmode(output_fd, _O_BINARY);
        if (output_is_console) renderer.emplace(output);
    }

    const HANDLE input;
    const HANDLE output;
    const bool output_is_console;
    const bool output_is_device;  // a character device that is no console, as NUL
    WindowsConsoleMode console_mode;
    std::optional<WindowsRenderer> renderer;  // for a console
};

namespace {

Keyboard keyboard_for(const WindowsConsoleMode& mode, HANDLE input, int input_fd, Screen& echo, WaitHooks hooks) {
    if (!mode.active()) return Keyboard(InputDevice(input_fd), std::nullopt, echo, std::move(hooks));
    return Keyboard(std::make_unique<WindowsConsoleKeys>(input, hooks), windows_line_keys(), echo, hooks);
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console()
    : device_(std::make_unique<Device>()),
      screen_drawn_(device_->output_is_console),
      output_is_device_(device_->output_is_device),
      keyboard_(keyboard_for(device_->console_mode, device_->input, input_fd, screen_,
                             {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }})) {}

Console::~Console() {
    if (device_->renderer) {
        show();
        device_->renderer->finish();
    }
    send_buffered();
}

// ---------------------------------------------------------------------------
// The screen on the console
// ---------------------------------------------------------------------------

void Console::show() {
    if (device_->renderer) device_->renderer->update(screen_);
    send_buffered();
}

void Console::redraw() {
    if (device_->renderer) device_->renderer->forget_what_is_shown();
    show();
}

// ---------------------------------------------------------------------------
// Typed words
// ---------------------------------------------------------------------------

bool Console::input_is_terminal() const { return device_->console_mode.active(); }

std::string Console::as_typed(std::string_view word) const { return std::string(word); }
