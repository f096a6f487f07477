#include "console/raw_keyboard.h"

#include <array>
#include <csignal>
#include <unistd.h>

namespace {

// Shared with the signal handler, which may run at any point in between.
int raw_terminal = -1;
termios saved_modes;
volatile std::sig_atomic_t raw_active = 0;

// Signals that end the program by default while a key is awaited.  The
// keyboard sends none of them in raw mode; another process may.
constexpr std::array<int, 4> fatal_signals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
std::array<struct sigaction, fatal_signals.size()> previous_actions;

void restore_and_die(int signal_number) {
    if (raw_active) tcsetattr(raw_terminal, TCSANOW, &saved_modes);
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

RawKeyboardMode::RawKeyboardMode(int terminal) {
    raw_terminal = terminal;
    tcgetattr(terminal, &saved_modes);

    struct sigaction action {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    // A signal the program was started to ignore (nohup) stays ignored.
    for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
        sigaction(fatal_signals[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler != SIG_IGN) sigaction(fatal_signals[i], &action, nullptr);
    }

    termios raw = saved_modes;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_active = 1;
    tcsetattr(terminal, TCSANOW, &raw);
}

RawKeyboardMode::~RawKeyboardMode() {
    tcsetattr(raw_terminal, TCSANOW, &saved_modes);
    raw_active = 0;
    for (std::size_t i = 0; i < fatal_signals.size(); ++i)
        sigaction(fatal_signals[i], &previous_actions[i], nullptr);
}

const termios& RawKeyboardMode::saved() const { return saved_modes; }
