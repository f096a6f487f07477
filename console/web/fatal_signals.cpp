// ============================================================================
// Fatal ends in a web page: the interrupt key
// ============================================================================
// A page sends its program no signals.  The one end that comes from outside
// the run is the terminal's interrupt key in a line, which ends it at once
// as SIGINT does on POSIX: the unfinished file removed, none of the run's
// closing steps, the status of a death by SIGINT as a shell gives it.  The
// page then finds no file to offer.  Its terminal needs nothing put back:
// the page starts every run on a terminal of its own.

#include "console/fatal_signals.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "console/signal_keys.h"

namespace {

std::string unfinished_file;

}  // namespace

namespace fatal_signals {

Held::Held() = default;
Held::~Held() = default;

void restore_terminal_on_death(void (*)()) {}
void forget_terminal() {}

void remove_file_on_death(const char* path) { unfinished_file = path; }
void forget_file() { unfinished_file.clear(); }

}  // namespace fatal_signals

// A page has no job control, and its terminal names no quit or suspend key.
void raise_signal_of(SignalKey key) {
    if (key != SignalKey::interrupt) return;
    if (!unfinished_file.empty()) unlink(unfinished_file.c_str());
    std::_Exit(128 + SIGINT);
}
