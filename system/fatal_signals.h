#pragma once
// ============================================================================
// Fatal signals: what an end by a signal undoes before it comes
// ============================================================================
// A signal whose default action ends the process finds the terminal in the
// program's modes and perhaps an application file half written.  Once
// either is so, a handler stands: it puts the terminal's own modes and
// colours back, removes the unfinished file, and ends the process as the
// signal would have, so that the parent sees the true cause; with nothing
// left to undo, the end is the signal's own.  What the program was started
// to ignore stays ignored.  The note of what there is to undo is kept the
// same way on every system (fatal_signals.cpp); each system holds the
// signals back and installs its handlers:
//
// POSIX (posix/fatal_signals.cpp): every signal that a handler may catch
// and whose default ends the process (HUP, INT, QUIT, TERM, USR1, USR2,
// ALRM, VTALRM, PROF, XCPU, the faults ABRT, BUS, FPE, ILL, SEGV, SYS and
// TRAP, POLL, Linux's PWR and STKFLT, and the real-time signals) but PIPE
// and XFSZ, which the console ignores; the process dies by the signal, a
// fault's without returning into it.  The handlers, once installed, stand to
// the end of the run.  They call only async-signal-safe functions:
// tcgetpgrp, getpgrp, tcsetattr, fcntl, write, send, unlink, sigaction,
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

// From now on a fatal end removes the file of this path (copied; on POSIX
// at most PATH_MAX bytes; on Windows CP437, as the record's names are).
void remove_file_on_death(const char* path);
// The file is finished, renamed or gone.
void forget_file();

// The terminal, or whatever else the keys came from, went away: the run
// ends as a hang-up signal ends it, whether or not that signal is ignored.
// The terminal is put back as far as it still takes anything, the
// unfinished file is removed, and the process dies by SIGHUP (Windows: ends
// as its console's closing ends it).  Nothing is saved: a hang-up is no end
// of the input.
[[noreturn]] void end_by_hang_up();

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
