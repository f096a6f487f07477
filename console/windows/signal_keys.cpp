// Windows has Ctrl-C's SIGINT, and neither a quit nor a suspend signal: its
// console names no key for them, and the console passes none (0).

#include "console/input/signal_keys.h"

#include <csignal>

void raise_signal_of(SignalKey key) {
    if (key == SignalKey::interrupt) std::raise(SIGINT);
}
