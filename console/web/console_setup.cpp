// ============================================================================
// The console's set-up in a web page: the page's terminal, xterm.js
// ============================================================================
// The page's terminal is a VT terminal that speaks UTF-8 (its profile is
// terminal_profile.h's): the screen is drawn on it as on a POSIX terminal,
// and its keys come as a terminal's bytes, decoded.  With no quit or
// suspend key, Ctrl-Z ends the input there, as in a Windows console.
// Beside the screen the page has a live region for a screen reader, which
// gets the console's words in UTF-8.

#include "console/console_setup.h"

#include <sys/stat.h>

#include "console/terminal_profile.h"
#include "console/web/page_bytes.h"
#include "console/web/page_terminal.h"

namespace {

struct WebConsoleSetup final : ConsoleSetup {
    WebConsoleSetup(std::string& out, WaitHooks hooks) {
        // The runtime starts with a umask of 0777, which would give the
        // application file no rights at all, and the page could not read
        // it back to offer it.
        umask(022);

        const TerminalProfile profile = profile_for_page();
        screen = std::make_unique<Screen>();
        renderer = profile.renderer(out, page_terminal::size);
        input = profile.keyboard(std::make_unique<PageBytes>(), *screen, std::move(hooks));
        input_is_terminal = true;
        names_typed_in = profile.codeset;
        has_screen_reader = true;
    }

    bool send_screen(std::string_view bytes) override {
        page_terminal::write(bytes);
        return true;
    }

    void say(std::string_view words) override { page_terminal::say(words); }
};

}  // namespace

std::unique_ptr<ConsoleSetup> open_standard_console(std::string& out, WaitHooks hooks) {
    return std::make_unique<WebConsoleSetup>(out, std::move(hooks));
}
