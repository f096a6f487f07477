#pragma once
// ============================================================================
// ANSI.SYS dialect: DOS's console driver, and the BBS terminals that speak it
// ============================================================================
// What the boards' callers' terminals (SyncTERM, NetRunner, the boards' own)
// expect: SGR 0, 1, 30-37 and 40-47, the cursor's position and moves, and
// the erase of the display; none of the VT's modes, which nothing leaves
// on such a terminal.  Bright is SGR 1 with the colour, which only SGR 0
// takes back, the colours with it.

#include "console/render/dialect.h"

const Dialect& ansi_sys_dialect();
