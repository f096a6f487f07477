#include "console/posix/terminal_mode.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "system/fatal_signals.h"

namespace {

// Shared with the handlers; set before they are installed.
int mode_terminal = -1;    // the keys', in key mode
int colour_terminal = -1;  // the screen's
std::string_view shared_colours_reset;  // the screen dialect's, constant
termios shared_own_modes;
termios key_modes;
volatile sig_atomic_t redraw_requested = 0;
volatile sig_atomic_t terminal_changes = 0;  // see RedrawSignals::changes

// The mask for a wait while the redraw signals are handled.
sigset_t wait_mask_while_handled;
bool redraw_handled = false;

// Whether the terminal is the program's to change: it runs in the
// terminal's foreground, or with no job control over it.
bool terminal_is_ours() {
    const int terminal = mode_terminal >= 0 ? mode_terminal : colour_terminal;
    return terminal < 0 || !in_background_of(terminal);
}

void take_key_modes() {
    if (mode_terminal >= 0) tcsetattr(mode_terminal, TCSANOW, &key_modes);
}

// A terminal that takes no output now (its reader stopped) is not waited
// for: the reset is lost then, and the run's end comes all the same.  The
// descriptor is shared with the shell, so it is non-blocking for this
// write alone.
void reset_colours() {
    const int flags = fcntl(colour_terminal, F_GETFL);
    if (flags < 0) return;
    fcntl(colour_terminal, F_SETFL, flags | O_NONBLOCK);
    [[maybe_unused]] const ssize_t ignored =
        write(colour_terminal, shared_colours_reset.data(), shared_colours_reset.size());
    fcntl(colour_terminal, F_SETFL, flags);
}

// The terminal's own modes and colours, unless it is another's by now;
// async-signal-safe.
void put_back_own_modes() {
    if (!terminal_is_ours()) return;
    if (mode_terminal >= 0) tcsetattr(mode_terminal, TCSANOW, &shared_own_modes);
    if (colour_terminal >= 0) reset_colours();
}

// Stops with the terminal's own modes and colours; the continue lands after
// raise().  In an orphaned process group the kernel drops the stop, and the
// run goes on as if nothing happened.  Continued in the background (`bg`),
// the run leaves the terminal alone: the continue of `fg` takes it back.
void stop_in_own_modes(int) {
    const int saved_errno = errno;
    put_back_own_modes();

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
    terminal_changes = terminal_changes + 1;

    if (terminal_is_ours()) {
        take_key_modes();
        redraw_requested = 1;
    }
    errno = saved_errno;
}

// After a SIGSTOP, which cannot be caught, the shell may have set its own
// modes and drawn over the screen.  A continue in the background is `bg`.
void continue_in_key_modes(int) {
    const int saved_errno = errno;
    terminal_changes = terminal_changes + 1;
    if (terminal_is_ours()) {
        take_key_modes();
        redraw_requested = 1;
    }
    errno = saved_errno;
}

void window_resized(int) {
    terminal_changes = terminal_changes + 1;
    redraw_requested = 1;
}

struct sigaction action_of(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    return action;
}

struct sigaction previous_stop;

}  // namespace

// ---------------------------------------------------------------------------
// Key mode
// ---------------------------------------------------------------------------

bool in_background_of(int terminal) {
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground >= 0 && foreground != getpgrp();
}

// The count is taken before the terminal is asked, so that a signal during
// the asking has it asked once more.
bool Foreground::in_background() {
    if (asked_ && !background_ && changes_seen_ == terminal_changes) return false;
    changes_seen_ = terminal_changes;
    background_ = in_background_of(terminal_);
    asked_ = true;
    return background_;
}

TerminalMode::TerminalMode(int keys, int screen, std::string_view colours_reset) {
    // Whether it is a terminal at all is this call's answer too.
    const bool typed = tcgetattr(keys, &own_modes_) == 0;
    if (!typed && screen < 0) return;
    colour_terminal = screen;
    shared_colours_reset = colours_reset;
    if (typed) {
        shared_own_modes = own_modes_;
        key_modes = own_modes_;
        key_modes.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
        key_modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
        key_modes.c_oflag |= OPOST | ONLCR;
        key_modes.c_oflag &= ~(OCRNL | ONOCR | ONLRET);
        key_modes.c_cc[VMIN] = 1;
        key_modes.c_cc[VTIME] = 0;
        mode_terminal = keys;
    }
    fatal_signals::restore_terminal_on_death(put_back_own_modes);
    registered_ = true;
    if (!typed) return;

    // Installed in one call; a stop that the program was started to ignore
    // is ignored again at once, and held back meanwhile, so that none meets
    // the handler.
    const struct sigaction stop = action_of(stop_in_own_modes);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_BLOCK, &tstp, &before);
    sigaction(SIGTSTP, &stop, &previous_stop);
    if (previous_stop.sa_handler == SIG_IGN) sigaction(SIGTSTP, &previous_stop, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    take_key_modes();
    active_ = true;
}

TerminalMode::~TerminalMode() {
    if (!registered_) return;
    sigset_t held, previous;
    sigfillset(&held);
    sigprocmask(SIG_BLOCK, &held, &previous);
    if (active_) {
        tcsetattr(mode_terminal, TCSANOW, &own_modes_);
        sigaction(SIGTSTP, &previous_stop, nullptr);
    }
    mode_terminal = -1;
    colour_terminal = -1;
    fatal_signals::forget_terminal();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// ---------------------------------------------------------------------------
// Redraw signals
// ---------------------------------------------------------------------------

RedrawSignals::RedrawSignals(bool wanted) : wanted_(wanted) {
    if (!wanted_) return;
    sigset_t redraw;
    sigemptyset(&redraw);
    sigaddset(&redraw, SIGCONT);
    sigaddset(&redraw, SIGWINCH);
    sigprocmask(SIG_BLOCK, &redraw, &previous_mask_);
    wait_mask_while_handled = previous_mask_;
    sigdelset(&wait_mask_while_handled, SIGCONT);
    sigdelset(&wait_mask_while_handled, SIGWINCH);
    redraw_handled = true;

    const struct sigaction on_continue = action_of(continue_in_key_modes);
    const struct sigaction on_resize = action_of(window_resized);
    sigaction(SIGCONT, &on_continue, &previous_continue_);
    sigaction(SIGWINCH, &on_resize, &previous_resize_);
}

RedrawSignals::~RedrawSignals() {
    if (!wanted_) return;
    sigaction(SIGCONT, &previous_continue_, nullptr);
    sigaction(SIGWINCH, &previous_resize_, nullptr);
    sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    redraw_handled = false;
}

const sigset_t* RedrawSignals::wait_mask() { return redraw_handled ? &wait_mask_while_handled : nullptr; }

void RedrawSignals::foreground_regained() { continue_in_key_modes(SIGCONT); }

int RedrawSignals::changes() { return terminal_changes; }

bool RedrawSignals::take() {
    const bool requested = redraw_requested != 0;
    redraw_requested = 0;
    return requested;
}
