#pragma once
// ============================================================================
// Fatal signals: what a signal that ends the program undoes before it dies
// ============================================================================
// A signal whose default action ends the process (HUP, INT, QUIT, TERM,
// USR1, USR2, ALRM, VTALRM, PROF, XCPU) finds the terminal in the program's
// modes and perhaps an application file half written.  While either is so,
// a handler stands for each such signal: it puts the terminal's own modes
// and colours back, removes the unfinished file, and dies by the signal, so
// that the parent sees the true cause.  A signal the program was started to
// ignore (nohup) stays ignored.  The handlers call only async-signal-safe
// functions: tcsetattr, write, unlink, sigaction, sigprocmask and raise.

#include <signal.h>
#include <termios.h>

namespace fatal_signals {

// From now on a fatal signal puts these modes back on the terminal and
// resets its colours.  The modes are copied.
void restore_terminal_on_death(int terminal, const termios& modes);
// The terminal is in its own modes again.
void forget_terminal();

// From now on a fatal signal removes the file of this path (copied; at most
// PATH_MAX bytes).
void remove_file_on_death(const char* path);
// The file is finished, renamed or gone.
void forget_file();

// Holds the fatal signals back while it lives, so that a file and the
// handlers' note of it come and go together: no signal falls between the
// creation of a file and remove_file_on_death, or between its rename and
// forget_file.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t previous_;
};

}  // namespace fatal_signals
