#pragma once
// ============================================================================
// Signal keys: what a terminal's interrupt, quit and suspend keys do in a line
// ============================================================================
// The console reads every key itself, these too, and in a line gives each
// the meaning it has on the system: the signal it stands for, with its
// default action.  The terminal's mode decides it (posix/terminal_mode.cpp for
// POSIX, windows/console_mode.cpp for Windows).

#include <cstdint>

enum class SignalKey : std::uint8_t { interrupt, quit, suspend };

void raise_signal_of(SignalKey key);
