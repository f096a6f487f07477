#include "console/windows/console_mode.h"

#include "system/fatal_signals.h"

namespace {

// Shared with the control handler's thread; set before it is installed.
HANDLE mode_input = INVALID_HANDLE_VALUE;
DWORD own_mode = 0;

void put_back_own_mode() {
    if (mode_input != INVALID_HANDLE_VALUE) SetConsoleMode(mode_input, own_mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Key mode
// ---------------------------------------------------------------------------

WindowsConsoleMode::WindowsConsoleMode(HANDLE input) {
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return;
    const DWORD key_mode =
        (mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
        ENABLE_WINDOW_INPUT;
    {
        const fatal_signals::Held held;
        mode_input = input;
        own_mode = mode;
        fatal_signals::restore_terminal_on_death(put_back_own_mode);
    }
    SetConsoleMode(input, key_mode);
    active_ = true;
}

WindowsConsoleMode::~WindowsConsoleMode() {
    if (!active_) return;
    const fatal_signals::Held held;
    put_back_own_mode();
    mode_input = INVALID_HANDLE_VALUE;
    fatal_signals::forget_terminal();
}
