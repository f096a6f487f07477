#pragma once
// ============================================================================
// VT dialect: the ANSI and VT terminals of today
// ============================================================================
// xterm and every terminal that takes its sequences (VTE, kitty, the Linux
// console, tmux, GNU screen, the page's xterm.js): ECMA-48 and the VT's
// modes, which a drawing of the whole window puts back to the terminal's
// start.  Bright foregrounds are colours of their own, never SGR 1, which
// many terminals draw as bold type in the same colour: aixterm's 90-97 of
// the terminal's palette, or the PC's own colours as 24-bit RGB.

#include <cstdint>

#include "console/render/dialect.h"

// The sixteen colours of the terminal's own palette (30-37, 90-97, 40-47),
// or the PC's as 24-bit RGB (38;2, 48;2).
enum class VtColours : std::uint8_t { terminal_palette, pc_palette };

const Dialect& vt_dialect(VtColours colours);
