#include "system/fatal_signals.h"

#include "system/fatal_signals_undo.h"

namespace fatal_signals {

namespace {

bool handlers_installed = false;

// The handlers stand from the first thing to undo to the end of the run:
// with nothing left to undo they end the process as the signal's default
// does, and one installation a run is all the calls they cost.
void install_handlers_once() {
    if (handlers_installed) return;
    undo::install_handlers();
    handlers_installed = true;
}

}  // namespace

void restore_terminal_on_death(void (*put_back)()) {
    const Held held;
    undo::terminal_put_back = put_back;
    install_handlers_once();
}

void forget_terminal() {
    const Held held;
    undo::terminal_put_back = nullptr;
}

void remove_file_on_death(const char* path) {
    const Held held;
    undo::file_set = undo::keep_file_path(path);
    install_handlers_once();
}

void forget_file() {
    const Held held;
    undo::file_set = false;
}

}  // namespace fatal_signals
