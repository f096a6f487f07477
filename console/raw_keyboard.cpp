#include "console/raw_keyboard.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "console/fatal_signals.h"

namespace {

// Shared with the signal handlers.  These are in place only while the raw
// modes are, and both change with the signals held back, so a handler always
// finds the terminal in raw mode and these set.
int raw_terminal = -1;
termios saved_modes;
termios raw_modes;

// Stops with the saved modes in force; the continue lands after raise().
// In an orphaned process group the kernel drops the stop, and the key is
// then read on as if nothing happened.
void stop_in_saved_modes(int) {
    const int saved_errno = errno;
    tcsetattr(raw_terminal, TCSANOW, &saved_modes);

    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);

    tcsetattr(raw_terminal, TCSANOW, &raw_modes);
    errno = saved_errno;
}

// After a SIGSTOP, which cannot be caught, the shell may have set its own
// modes; the key is still awaited in raw mode.
void resume_raw(int) {
    const int saved_errno = errno;
    tcsetattr(raw_terminal, TCSANOW, &raw_modes);
    errno = saved_errno;
}

struct HandledSignal {
    int number;
    void (*handler)(int);
};

// A stop (kill -TSTP, or SIGSTOP and a continue) hands the terminal back to
// the shell and takes it again afterwards.  The signals that end the program
// restore the modes through fatal_signals.
constexpr auto handled_signals = std::to_array<HandledSignal>({
    {SIGTSTP, stop_in_saved_modes},
    {SIGCONT, resume_raw},
});
std::array<struct sigaction, handled_signals.size()> previous_actions;

// Holds the handled signals back while the modes and the handlers change
// together, so that no handler sees one without the other.
class HandledSignalsHeld {
public:
    HandledSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const HandledSignal& handled : handled_signals) sigaddset(&held, handled.number);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~HandledSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

}  // namespace

RawKeyboardMode::RawKeyboardMode(int terminal) {
    raw_terminal = terminal;
    tcgetattr(terminal, &saved_modes);
    raw_modes = saved_modes;
    raw_modes.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw_modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;

    const HandledSignalsHeld held;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        action.sa_handler = handled_signals[i].handler;
        sigaction(handled_signals[i].number, nullptr, &previous_actions[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (previous_actions[i].sa_handler != SIG_IGN) sigaction(handled_signals[i].number, &action, nullptr);
    }

    fatal_signals::restore_terminal_on_death(terminal, saved_modes);
    tcsetattr(terminal, TCSANOW, &raw_modes);
}

RawKeyboardMode::~RawKeyboardMode() {
    const HandledSignalsHeld held;
    tcsetattr(raw_terminal, TCSANOW, &saved_modes);
    fatal_signals::forget_terminal();
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i].number, &previous_actions[i], nullptr);
}

const termios& RawKeyboardMode::saved() const { return saved_modes; }
