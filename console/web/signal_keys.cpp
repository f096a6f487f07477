// ============================================================================
// Signal keys in a web page: the interrupt key ends the run
// ============================================================================
// A page has no job control, and its terminal names no quit or suspend
// key.  The interrupt key raises SIGINT as on POSIX, and Emscripten's raise
// hands it to the fatal handler, where one stands, which removes the
// unfinished file (system/posix/fatal_signals.cpp); but the runtime gives
// SIGINT no default action, so the end that the signal would be comes
// here: at once, none of the run's closing steps, with a shell's status for
// a death by SIGINT.  The page then finds no file to offer.

#include "console/input/signal_keys.h"

#include <csignal>
#include <cstdlib>

void raise_signal_of(SignalKey key) {
    if (key != SignalKey::interrupt) return;
    std::raise(SIGINT);
    std::_Exit(128 + SIGINT);
}
