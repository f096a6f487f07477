#include "system/fatal_signals.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "system/fatal_signals_undo.h"

namespace {

using namespace fatal_signals;

// Every signal whose default action ends the process and that a handler
// may catch, but the real-time ones, which come as a range.  PIPE and XFSZ
// are not among them: the console ignores them, so that a write fails
// instead.  The faults (ABRT, BUS, FPE, ILL, SEGV, SYS, TRAP) come here
// too: the handler never returns into the fault, as it raises the signal
// again with its default action.
constexpr auto fixed_fatal_signals = std::to_array<int>({
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux; where SIGIO is apart from it, its default is to ignore
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#if defined(__linux__)
    SIGPWR, SIGSTKFLT,  // elsewhere ignored by default, or none
#endif
});

template <typename Act>
void for_each_fatal_signal(Act act) {
    for (int number : fixed_fatal_signals) act(number);
#ifdef SIGRTMIN
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) act(number);
#endif
}

char file_path[PATH_MAX];  // the handler's copy

int held_depth = 0;
sigset_t mask_before_held;

sigset_t all_fatal_signals() {
    sigset_t fatal;
    sigemptyset(&fatal);
    for_each_fatal_signal([&](int number) { sigaddset(&fatal, number); });
    return fatal;
}

void undo_what_is_noted() {
    if (undo::terminal_put_back) undo::terminal_put_back();
    if (undo::file_set) unlink(file_path);
}

// The signal again, with its default action and let through: the process
// ends by it as it would have without the program's handler.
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
    _exit(128 + signal_number);  // as a shell tells it, should the signal not end the process
}

void undo_and_die(int signal_number) {
    undo_what_is_noted();
    die_by(signal_number);
}

// One call installs a handler and tells what stood before it.  What the
// program was started to ignore is ignored again at once; the callers hold
// the fatal signals back, so none meets the handler meanwhile.
void install(int number) {
    struct sigaction action {};
    action.sa_handler = undo_and_die;
    sigfillset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(number, &action, &previous);
    if (previous.sa_handler == SIG_IGN) sigaction(number, &previous, nullptr);
}

}  // namespace

namespace fatal_signals {

// The outermost Held blocks the signals and puts the mask back.
Held::Held() {
    if (held_depth++ > 0) return;
    static const sigset_t fatal = all_fatal_signals();
    sigprocmask(SIG_BLOCK, &fatal, &mask_before_held);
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

// Always with the fatal signals held back.
void undo::install_handlers() { for_each_fatal_signal(install); }

void end_by_hang_up() {
    sigset_t everything;
    sigfillset(&everything);
    sigprocmask(SIG_BLOCK, &everything, nullptr);
    undo_what_is_noted();
    die_by(SIGHUP);
}

}  // namespace fatal_signals
