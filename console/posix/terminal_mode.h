#pragma once
// ============================================================================
// Terminal mode: the terminal in key mode for the whole run, and back
// ============================================================================
// The one place where the terminal's modes change.  From set-up to the end
// the console reads single bytes, unechoed, with no signal keys, flow
// control or line-end translation on input; it echoes and edits lines
// itself.  Output keeps the kernel's LF to CR LF.  The terminal's own modes
// and colours come back at the end, when a signal ends the program
// (fatal_signals), and while a stop lasts; a continue takes key mode again,
// but only in the terminal's foreground: in the background the terminal is
// another's, and the console leaves it alone until `fg`.  A handler's
// writes never wait for a terminal that takes no output.
//
// Redraw signals: after a continue or a new window size the screen must be
// drawn again.  Their handlers only set a flag; the signals are held back
// except while the console waits for input, so that a wait never sleeps
// through one.  They are also all that can change the terminal's
// foreground or its window's size under a running program, so those are
// asked again only after one came (Foreground, and the set-up's window
// size), never at each key.

#include <csignal>
#include <string_view>
#include <termios.h>

// Whether the program runs in the background of that terminal: another
// process group is its foreground.  Async-signal-safe.
bool in_background_of(int terminal);

// The same, as last asked: asked again after a signal that can change it
// (a continue, a stop), and at each look while the program runs in the
// background, where only a look tells that the foreground was given back
// without a continue.
class Foreground {
public:
    explicit Foreground(int terminal) : terminal_(terminal) {}
    bool in_background();

private:
    int terminal_;
    bool asked_ = false;
    bool background_ = false;
    int changes_seen_ = 0;
};

class TerminalMode {
public:
    // Key mode on the keys' descriptor, if it is a terminal; else nothing
    // changes.  The screen's terminal, if any (-1: none), gets its own
    // colours back wherever the terminal gets its modes back: its
    // dialect's `colours_reset`, which must outlive the run.
    TerminalMode(int keys, int screen, std::string_view colours_reset);
    ~TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    bool active() const { return active_; }
    // The terminal's own modes, for its special characters (erase, interrupt,
    // quit, suspend, end of file).
    const termios& own_modes() const { return own_modes_; }

private:
    bool registered_ = false;  // with the fatal signals, to be put back
    bool active_ = false;      // in key mode
    termios own_modes_{};
};

class RedrawSignals {
public:
    // Nothing is changed unless wanted: where no terminal is involved.
    explicit RedrawSignals(bool wanted);
    ~RedrawSignals();
    RedrawSignals(const RedrawSignals&) = delete;
    RedrawSignals& operator=(const RedrawSignals&) = delete;

    // The signal mask for a wait, the redraw signals let through; null
    // while none are handled.
    static const sigset_t* wait_mask();
    // Whether a redraw signal came since the last call.
    static bool take();
    // How many came, and stops besides, since the program started: what
    // may have changed the terminal's foreground or its window since a
    // moment is told by this count's change.
    static int changes();
    // The program is in the terminal's foreground again without a continue
    // having said so: the terminal is taken back in key mode, and a redraw
    // is asked for, as a continue in the foreground does.
    static void foreground_regained();

private:
    bool wanted_;
    sigset_t previous_mask_;
    struct sigaction previous_continue_ {};
    struct sigaction previous_resize_ {};
};
