#include "system/fatal_signals.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr auto fatal_signal_numbers = std::to_array<int>({
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
});

// Shared with the handler.  They change only with the fatal signals held
// back, so the handler never sees one half changed.
void (*terminal_put_back)() = nullptr;
bool file_set = false;
char file_path[PATH_MAX];

std::array<struct sigaction, fatal_signal_numbers.size()> previous_actions;
bool handlers_installed = false;

int held_depth = 0;
sigset_t mask_before_held;

// By the signal's default action, whatever the process was started with.
[[noreturn]] void die_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t this_one;
    sigemptyset(&this_one);
    sigaddset(&this_one, signal_number);
    sigprocmask(SIG_UNBLOCK, &this_one, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

[[noreturn]] void undo_and_die(int signal_number) {
    if (terminal_put_back) terminal_put_back();
    if (file_set) unlink(file_path);
    die_by(signal_number);
}

// The handlers stand while there is something to undo, and only then.
// Always called with the fatal signals held back.
void update_handlers() {
    const bool wanted = terminal_put_back != nullptr || file_set;
    if (wanted == handlers_installed) return;
    struct sigaction action {};
    action.sa_handler = undo_and_die;
    sigfillset(&action.sa_mask);
    for (std::size_t i = 0; i < fatal_signal_numbers.size(); ++i) {
        if (wanted) {
            // Installed in one call, and the old action put back where it
            // ignored the signal; held back meanwhile, a signal that came
            // is dropped as an ignored one is.
            const int number = fatal_signal_numbers[i];
            sigaction(number, &action, &previous_actions[i]);
            if (previous_actions[i].sa_handler == SIG_IGN) sigaction(number, &previous_actions[i], nullptr);
        } else {
            sigaction(fatal_signal_numbers[i], &previous_actions[i], nullptr);
        }
    }
    handlers_installed = wanted;
}

}  // namespace

namespace fatal_signals {

// The outermost Held blocks the signals and puts the mask back.
Held::Held() {
    if (held_depth++ > 0) return;
    sigset_t held;
    sigemptyset(&held);
    for (int number : fatal_signal_numbers) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &mask_before_held);
}

Held::~Held() {
    if (--held_depth == 0) sigprocmask(SIG_SETMASK, &mask_before_held, nullptr);
}

void restore_terminal_on_death(void (*put_back)()) {
    const Held held;
    terminal_put_back = put_back;
    update_handlers();
}

void forget_terminal() {
    const Held held;
    terminal_put_back = nullptr;
    update_handlers();
}

void remove_file_on_death(const char* path) {
    const Held held;
    const std::size_t length = strnlen(path, sizeof file_path);
    file_set = length < sizeof file_path;
    if (file_set) std::memcpy(file_path, path, length + 1);
    update_handlers();
}

void end_as_hang_up() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    undo_and_die(SIGHUP);
}

void forget_file() {
    const Held held;
    file_set = false;
    update_handlers();
}

}  // namespace fatal_signals
