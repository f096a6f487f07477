#include "console/windows/console_mode.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "system/fatal_signals.h"
#include "console/screen.h"

namespace {

using ColourTable = std::array<COLORREF, 16>;

// The PC's colours in the console's terms, by PC colour as its attributes
// number them.
const ColourTable pc_colour_table = [] {
    ColourTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const pc_colour::Rgb rgb = pc_colour::vga_palette[i];
        table[i] = RGB(rgb.red, rgb.green, rgb.blue);
    }
    return table;
}();
static_assert(pc_colour::vga_palette.size() == std::tuple_size_v<ColourTable>);

// Shared with the control handler's thread; set before it is installed.
HANDLE mode_input = INVALID_HANDLE_VALUE;
DWORD own_mode = 0;
HANDLE colours_output = INVALID_HANDLE_VALUE;
ColourTable own_colour_table{};

// The table in place, all else as it was.  SetConsoleScreenBufferInfoEx
// takes the window's right and bottom edge one cell further out than
// GetConsoleScreenBufferInfoEx gives them, so the window is put back after.
void set_colour_table(HANDLE output, const ColourTable& table) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(output, &info)) return;
    const SMALL_RECT window = info.srWindow;
    std::copy(table.begin(), table.end(), std::begin(info.ColorTable));
    if (SetConsoleScreenBufferInfoEx(output, &info)) SetConsoleWindowInfo(output, TRUE, &window);
}

void put_back_own_modes() {
    if (mode_input != INVALID_HANDLE_VALUE) SetConsoleMode(mode_input, own_mode);
    if (colours_output != INVALID_HANDLE_VALUE) set_colour_table(colours_output, own_colour_table);
}

}  // namespace

// ---------------------------------------------------------------------------
// Key mode and colours
// ---------------------------------------------------------------------------

WindowsConsoleMode::WindowsConsoleMode(HANDLE input, HANDLE output, bool pc_colours) {
    DWORD mode = 0;
    active_ = GetConsoleMode(input, &mode) != FALSE;
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    colours_set_ = pc_colours && GetConsoleScreenBufferInfoEx(output, &info);
    if (!active_ && !colours_set_) return;
    {
        const fatal_signals::Held held;
        if (active_) {
            mode_input = input;
            own_mode = mode;
        }
        if (colours_set_) {
            colours_output = output;
            std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), own_colour_table.begin());
        }
        fatal_signals::restore_terminal_on_death(put_back_own_modes);
    }
    if (active_) {
        const DWORD key_mode = (mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                         ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                               ENABLE_WINDOW_INPUT;
        SetConsoleMode(input, key_mode);
    }
    if (colours_set_) set_colour_table(output, pc_colour_table);
}

WindowsConsoleMode::~WindowsConsoleMode() {
    if (!active_ && !colours_set_) return;
    const fatal_signals::Held held;
    put_back_own_modes();
    mode_input = colours_output = INVALID_HANDLE_VALUE;
    fatal_signals::forget_terminal();
}
