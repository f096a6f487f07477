#pragma once
// ============================================================================
// Fatal signals: what an end by a signal undoes before it comes
// ============================================================================
// A signal whose default action ends the process finds the terminal in the
// program's modes and perhaps an application file half written.  While
// either is so, a handler stands: it puts the terminal's own modes and
// colours back, removes the unfinished file, and ends the process as the
// signal would have, so that the parent sees the true cause.  What the
// program was started to ignore stays ignored.  The note of what there is
// to undo is kept the same way on every system (fatal_signals.cpp); each
// system holds the signals back and installs its handlers:
//
// POSIX (posix/fatal_signals.cpp): HUP, INT, QUIT, TERM, USR1, USR2, ALRM,
// VTALRM, PROF and XCPU; the process dies by the signal.  The handlers call
// only async-signal-safe functions: tcsetattr, write, unlink, sigaction,
// sigprocmask and raise.
//
// Windows (windows/fatal_signals.cpp): the console's control events (Ctrl-C,
// Ctrl-Break, its window closed, logoff, shutdown), which come on a thread
// of their own, and SIGINT, which the line editor's interrupt key raises.
// The process ends with STATUS_CONTROL_C_EXIT (0xC000013A), the status that
// Windows' own handling of Ctrl-C gives.

namespace fatal_signals {

// From now on a fatal end first calls put_back, which puts the terminal's
// own modes and colours back; on POSIX it must be async-signal-safe.
void restore_terminal_on_death(void (*put_back)());
// The terminal is in its own modes again.
void forget_terminal();

// Ends the run at once as a hang-up of its terminal does, for a line that
// hung up without one (a door's caller): the same undoing, then on POSIX
// the end by SIGHUP, ignored or not; on Windows the status of a closed
// console.
[[noreturn]] void end_as_hang_up();

// From now on a fatal end removes the file of this path (copied; on POSIX
// at most PATH_MAX bytes; on Windows CP437, as the record's names are).
void remove_file_on_death(const char* path);
// The file is finished, renamed or gone.
void forget_file();

// Holds the fatal ends back while it lives, so that a file and the
// handlers' note of it come and go together: no signal falls between the
// creation of a file and remove_file_on_death, or between its rename and
// forget_file.  One may live inside another.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

}  // namespace fatal_signals
