#pragma once
// ============================================================================
// Signal keys: what a terminal's interrupt, quit and suspend keys do in a line
// ============================================================================
// The console reads every key itself, these too, and in a line gives each
// the meaning it has on the system: the signal it stands for, with its
// default action (posix/signal_keys.cpp, windows/signal_keys.cpp,
// web/signal_keys.cpp).

#include <cstdint>

enum class SignalKey : std::uint8_t { interrupt, quit, suspend };

void raise_signal_of(SignalKey key);
