#include "system/fatal_signals.h"

#include "system/fatal_signals_undo.h"

namespace fatal_signals {

namespace {

bool handlers_installed = false;

// The handlers stand while there is something to undo, and only then.
void update_handlers() {
    const bool wanted = undo::terminal_put_back != nullptr || undo::file_set;
    if (wanted == handlers_installed) return;
    undo::install_handlers(wanted);
    handlers_installed = wanted;
}

}  // namespace

void restore_terminal_on_death(void (*put_back)()) {
    const Held held;
    undo::terminal_put_back = put_back;
    update_handlers();
}

void forget_terminal() {
    const Held held;
    undo::terminal_put_back = nullptr;
    update_handlers();
}

void remove_file_on_death(const char* path) {
    const Held held;
    undo::file_set = undo::keep_file_path(path);
    update_handlers();
}

void forget_file() {
    const Held held;
    undo::file_set = false;
    update_handlers();
}

}  // namespace fatal_signals
