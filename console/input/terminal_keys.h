#pragma once
// ============================================================================
// Terminal keys: the keys that a terminal's line gives a meaning of its own
// ============================================================================
// A terminal's line discipline takes some keys for itself (its special
// characters, `stty -a`); the keyboard reads every key, these too, and
// gives them that meaning in a line (keyboard.h).  A key of 0 is none, as
// a special character switched off is.

#include "console/keys/pc_keys.h"

struct TerminalKeys {
    unsigned char interrupt = pc_keys::control('C');
    unsigned char quit = pc_keys::control('\\');
    unsigned char suspend = pc_keys::control('Z');
    unsigned char end_of_file = pc_keys::control('D');
};

// A Windows console's line, as in Windows' own line input: Ctrl-C ends the
// run, and Ctrl-Z on an empty line ends the input.  Windows has neither a
// quit nor a suspend key.
inline constexpr TerminalKeys windows_line_keys{
    .interrupt = pc_keys::control('C'),
    .quit = 0,
    .suspend = 0,
    .end_of_file = pc_keys::control('Z'),
};
