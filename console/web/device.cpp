// ============================================================================
// The console's device in a web page: the page's terminal, xterm.js
// ============================================================================
// The page's terminal is a VT terminal that speaks UTF-8: the screen is
// drawn on it as on a POSIX terminal, and its keys come as a terminal's
// bytes, decoded.  A line feed there moves down alone, with no output
// processing to add a carriage return.  Its keys are xterm's: Backspace
// sends DEL, Ctrl-C interrupts, Ctrl-D ends the input; like a Windows
// console it has no quit or suspend key, so Ctrl-Z ends the input too.
// Beside the screen the page has a live region for a screen reader, which
// gets the console's words in UTF-8.

#include "console/device.h"

#include <sys/stat.h>

#include "console/input/keyboard.h"
#include "console/render/vt_renderer.h"
#include "console/web/input_device.h"
#include "console/web/page_terminal.h"

namespace {

struct WebDevice final : Device {
    WebDevice(std::string& out, WaitHooks hooks) {
        // The runtime starts with a umask of 0777, which would give the
        // application file no rights at all, and the page could not read
        // it back to offer it.
        umask(022);

        screen = std::make_unique<Screen>();
        // xterm.js erases in the colour in effect, and knows the VT's modes.
        VtRenderer::Settings settings{
            .glyphs = VtRenderer::glyphs_for(utf8_),
            .line_feed_returns = false,
            .colours = VtRenderer::Colours::terminal_palette,  // the page's palette is the VGA's
            .erases_in_colour = true,
            .knows_vt_modes = true,
        };
        renderer = std::make_unique<VtRenderer>(std::move(settings), out, [] {
            const page_terminal::Size size = page_terminal::size();
            return WindowSize{size.columns, size.rows};
        });
        const KeyDecoder::Settings decoding{.erase_character = 127, .codeset = utf8_};
        input = std::make_unique<Keyboard>(std::make_unique<DecodedKeys>(std::make_unique<PageKeys>(), hooks, decoding),
                                           Keyboard::TerminalKeys{.interrupt = 3, .quit = 0, .suspend = 0, .end_of_file = 4},
                                           *screen, hooks);
        input_is_terminal = true;
        names_typed_in = utf8_;
    }

    void say(std::string_view words) override {
        std::string utf8_words;
        for (const char c : words) {
            const auto character = static_cast<unsigned char>(c);
            if (character < 128) utf8_words += c;
            else utf8_words += utf8_.encode(character);
        }
        page_terminal::say(utf8_words);
    }

    bool send_screen(std::string_view bytes) override {
        page_terminal::write(bytes);
        return true;
    }

private:
    const Codeset utf8_ = Codeset::named("UTF-8");
};

}  // namespace

std::unique_ptr<Device> open_standard_device(std::string& out, WaitHooks hooks) {
    return std::make_unique<WebDevice>(out, std::move(hooks));
}
