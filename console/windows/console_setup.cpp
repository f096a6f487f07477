// ============================================================================
// The console's set-up on Windows: a console on the standard input and
// output, or not
// ============================================================================
// A console (as GetConsoleMode tells it: NUL is a device and no console) is
// drawn on through the console API, cell by cell, and its keys come as key
// events.  A file or pipe is read and written in binary mode, as on POSIX:
// the recording goes out byte for byte, and a byte 26 in the input is the
// keyboard's to see.  Keys typed at a console with the output redirected
// draw the screen on that console's own screen buffer (CONOUT$), and the
// output gets the recording.

#include "console/console_setup.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "console/input/descriptor_bytes.h"
#include "console/input/keyboard.h"
#include "console/input/redirected_input.h"
#include "console/render/terminal_traits.h"
#include "console/windows/console_keys.h"
#include "console/windows/console_mode.h"
#include "console/windows/console_renderer.h"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != FALSE;
}

// The console's active screen buffer, opened for the screen where the
// standard output is redirected; closed with the set-up.
struct ConsoleOutput {
    ConsoleOutput()
        : handle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr)) {}
    ~ConsoleOutput() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;
    const HANDLE handle;
};

struct WindowsConsoleSetup final : ConsoleSetup {
    WindowsConsoleSetup(int input_fd, int output_fd, WaitHooks hooks)
        : input_handle(GetStdHandle(STD_INPUT_HANDLE)),
          output_handle(GetStdHandle(STD_OUTPUT_HANDLE)),
          console_mode(input_handle, output_handle, !keeps_terminal_palette(environment("APPGEN_COLOURS"))) {
        const bool output_is_console = is_console(output_handle);
        // The C runtime's text mode would end a read at a byte 26 and put a
        // CR before each LF written: a file or pipe is taken in binary mode.
        if (!console_mode.active()) _setmode(input_fd, _O_BINARY);
        input_is_terminal = console_mode.active();
        if (!output_is_console) {
            _setmode(output_fd, _O_BINARY);
            recording_fd = output_fd;
            recording_is_device = GetFileType(output_handle) == FILE_TYPE_CHAR;
        }
        if (output_is_console || input_is_terminal) screen = std::make_unique<Screen>();
        if (output_is_console) {
            renderer = std::make_unique<WindowsRenderer>(output_handle);
        } else if (input_is_terminal) {
            own_screen = std::make_unique<ConsoleOutput>();
            if (is_console(own_screen->handle)) renderer = std::make_unique<WindowsRenderer>(own_screen->handle);
        }
        if (input_is_terminal)
            input = std::make_unique<Keyboard>(std::make_unique<WindowsConsoleKeys>(input_handle, hooks),
                                               windows_line_keys, *screen, hooks);
        else
            input = std::make_unique<RedirectedInput>(std::make_unique<DescriptorBytes>(input_fd), std::move(hooks));
    }

    const HANDLE input_handle;
    const HANDLE output_handle;
    std::unique_ptr<ConsoleOutput> own_screen;  // where the output is redirected
    WindowsConsoleMode console_mode;
};

}  // namespace

// The console's renderer writes its cells itself; nothing goes to `out`.
std::unique_ptr<ConsoleSetup> open_standard_console(std::string&, WaitHooks hooks) {
    return std::make_unique<WindowsConsoleSetup>(0, 1, std::move(hooks));
}
