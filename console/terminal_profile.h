#pragma once
// ============================================================================
// Terminal profile: what the console takes a terminal of bytes to be
// ============================================================================
// A terminal that speaks in bytes (a POSIX terminal, a BBS caller's, the
// web page's xterm.js) is drawn on by the diff engine in its dialect and
// glyphs, and typed at in keys decoded from its bytes, its lines edited by
// the console.  All that tells one such terminal from another is gathered
// here, and each kind is made by one function below.  A Windows console
// is none of them: its API draws its cells and gives its keys (windows/).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/codeset.h"
#include "console/input/byte_source.h"
#include "console/input/input.h"
#include "console/input/terminal_keys.h"
#include "console/input/wait_hooks.h"
#include "console/render/dialect.h"
#include "console/render/renderer.h"
#include "console/render/terminal_traits.h"
#include "console/screen.h"
#include "console/window_size.h"

struct TerminalProfile {
    Codeset codeset;         // the glyphs it shows and the characters typed on it
    const Dialect* dialect;  // and with it, the colours it takes
    TerminalTraits traits;
    // What its signal keys and its end of file are in a line, and its erase.
    TerminalKeys line_keys;
    unsigned char erase_character;
    // The silence after an ESC that tells the Escape key from a key's string.
    std::chrono::milliseconds escape_wait;

    // The screen on it, its bytes appended to `out`; the window's size is
    // asked at each update.
    std::unique_ptr<Renderer> renderer(std::string& out, std::function<WindowSize()> window_size) const;
    // Its keys, decoded from `bytes`; its lines echo into `echo`.
    std::unique_ptr<Input> keyboard(std::unique_ptr<ByteSource> bytes, Screen& echo, WaitHooks hooks) const;
};

// ---------------------------------------------------------------------------
// A terminal that TERM names
// ---------------------------------------------------------------------------

// What its environment says.
struct TermEnvironment {
    std::string_view term, colorterm, appgen_colours;
    Codeset codeset;  // the locale's
    bool remote;      // reached over ssh, where a key's bytes may come further apart
    bool inside_tmux = false;
};

// What its line's modes say, in the console's key mode.
struct TermLine {
    TerminalKeys keys;
    unsigned char erase_character = 127;
    bool line_feed_returns = true;
};

// Its dialect, of its environment alone: what gives its colours back is
// known before its line is read.
const Dialect& term_dialect(const TermEnvironment& environment);

TerminalProfile profile_for_term(const TermEnvironment& environment, const TermLine& line);

// ---------------------------------------------------------------------------
// A BBS caller's terminal, and the web page's
// ---------------------------------------------------------------------------

TerminalProfile profile_for_caller();
TerminalProfile profile_for_page();
