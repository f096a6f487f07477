#include "console/terminal_profile.h"

#include "console/input/decoded_keys.h"
#include "console/input/keyboard.h"
#include "console/render/ansi_sys_dialect.h"
#include "console/render/diff_renderer.h"
#include "console/render/glyphs.h"
#include "console/render/vt_dialect.h"

using std::chrono::milliseconds;

std::unique_ptr<Renderer> TerminalProfile::renderer(std::string& out, std::function<WindowSize()> window_size) const {
    return std::make_unique<DiffRenderer>(*dialect, Glyphs(codeset), traits, out, std::move(window_size));
}

std::unique_ptr<Input> TerminalProfile::keyboard(std::unique_ptr<ByteSource> bytes, Screen& echo,
                                                 WaitHooks hooks) const {
    const KeyDecoder::Settings decoding{
        .erase_character = erase_character,
        .codeset = codeset,
        .escape_wait = escape_wait,
    };
    return std::make_unique<Keyboard>(std::make_unique<DecodedKeys>(std::move(bytes), hooks, decoding), line_keys,
                                      echo, hooks);
}

const Dialect& term_dialect(const TermEnvironment& environment) {
    const ColourEnvironment colours{.term = environment.term,
                                    .colorterm = environment.colorterm,
                                    .appgen_colours = environment.appgen_colours,
                                    .inside_tmux = environment.inside_tmux};
    return vt_dialect(takes_pc_palette(colours) ? VtColours::pc_palette : VtColours::terminal_palette);
}

TerminalProfile profile_for_term(const TermEnvironment& environment, const TermLine& line) {
    return {
        .codeset = environment.codeset,
        .dialect = &term_dialect(environment),
        .traits = {.erases_in_colour = erases_in_colour(environment.term),
                   .line_feed_returns = line.line_feed_returns},
        .line_keys = line.keys,
        .erase_character = line.erase_character,
        .escape_wait = milliseconds(environment.remote ? 100 : 20),
    };
}

// The boards' terminals show CP437 as it stands, and the door's line puts
// CR before LF.
TerminalProfile profile_for_caller() {
    return {
        .codeset = Codeset::named("CP437"),
        .dialect = &ansi_sys_dialect(),
        .traits = {.erases_in_colour = true, .line_feed_returns = true},
        .line_keys = {
            .interrupt = 3,  // Ctrl-C ends the run, as at a terminal
            .quit = 0,       // no quit and no stop: nobody at the board's end could go on with it
            .suspend = 0,
            .end_of_file = 4,  // Ctrl-D; Ctrl-Z (26) ends the input as in a DOS text
        },
        .erase_character = 127,
        .escape_wait = milliseconds(100),  // the bytes of a key may come apart over a network
    };
}

// xterm.js speaks UTF-8, erases in the colour in effect and knows the VT's
// modes; the page's palette is the VGA's.  A line feed there moves down
// alone, with no output processing to add a carriage return.  Its keys are
// xterm's: Backspace sends DEL, Ctrl-C interrupts, Ctrl-D ends the input;
// like a Windows console it has no quit or suspend key.
TerminalProfile profile_for_page() {
    return {
        .codeset = Codeset::named("UTF-8"),
        .dialect = &vt_dialect(VtColours::terminal_palette),
        .traits = {.erases_in_colour = true, .line_feed_returns = false},
        .line_keys = {.interrupt = 3, .quit = 0, .suspend = 0, .end_of_file = 4},
        .erase_character = 127,
        .escape_wait = milliseconds(20),
    };
}
