#include "system/fatal_signals.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "system/fatal_signals_undo.h"

namespace {

using namespace fatal_signals;

constexpr auto fatal_signal_numbers = std::to_array<int>({
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
});

char file_path[PATH_MAX];  // the handler's copy
std::array<struct sigaction, fatal_signal_numbers.size()> previous_actions;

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
    if (undo::terminal_put_back) undo::terminal_put_back();
    if (undo::file_set) unlink(file_path);
    die_by(signal_number);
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

bool undo::keep_file_path(const char* path) {
    const std::size_t length = strnlen(path, sizeof file_path);
    if (length == sizeof file_path) return false;
    std::memcpy(file_path, path, length + 1);
    return true;
}

void end_as_hang_up() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    undo_and_die(SIGHUP);
}

// Always with the fatal signals held back.
void undo::install_handlers(bool wanted) {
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
}

}  // namespace fatal_signals
