// ============================================================================
// Console in a web page: the page's terminal, xterm.js
// ============================================================================
// The page's terminal is a VT terminal that speaks UTF-8: the screen is
// drawn on it as on a POSIX terminal, and its keys come as a terminal's
// bytes, decoded.  A line feed there moves down alone, with no output
// processing to add a carriage return.  Its keys are xterm's: Backspace
// sends DEL, Ctrl-C interrupts, Ctrl-D ends the input; like a Windows
// console, it has no quit or suspend key, so Ctrl-Z ends the input too.

#include "console/console.h"

#include <sys/stat.h>

#include "console/codeset.h"
#include "console/vt_renderer.h"
#include "console/web/page_terminal.h"

namespace {

const Codeset& page_codeset() {
    static const Codeset utf8 = Codeset::named("UTF-8");
    return utf8;
}

Keyboard::TerminalKeys page_keys() {
    return Keyboard::TerminalKeys{
        .erase = 127,
        .interrupt = 3,
        .quit = 0,
        .suspend = 0,
        .end_of_file = 4,
        .codeset = page_codeset(),
        .escape_wait = std::chrono::milliseconds(20),
    };
}

}  // namespace

struct Console::Device {
    Device() {
        // The runtime starts with a umask of 0777, which would give the
        // application file no rights at all, and the page could not read
        // it back to offer it.
        umask(022);
    }

    VtRenderer renderer{{VtRenderer::glyphs_for(page_codeset()), false}};
};

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console()
    : device_(std::make_unique<Device>()),
      screen_drawn_(true),
      output_is_device_(false),
      keyboard_(InputDevice(input_fd), page_keys(), screen_,
                {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }}) {}

Console::~Console() {
    show();
    device_->renderer.finish(output_buffer_);
    page_terminal::write(output_buffer_);
    output_buffer_.clear();
}

// ---------------------------------------------------------------------------
// The screen on the page's terminal
// ---------------------------------------------------------------------------

void Console::show() {
    device_->renderer.update(screen_, page_terminal::columns(), page_terminal::rows(), output_buffer_);
    if (!output_buffer_.empty()) page_terminal::write(output_buffer_);
    output_buffer_.clear();
}

void Console::redraw() {
    device_->renderer.forget_what_is_shown();
    show();
}

// ---------------------------------------------------------------------------
// Typed words
// ---------------------------------------------------------------------------

bool Console::input_is_terminal() const { return true; }

std::string Console::as_typed(std::string_view word) const {
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += page_codeset().encode(character);
    }
    return typed;
}
