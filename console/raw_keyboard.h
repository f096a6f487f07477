#pragma once
// ============================================================================
// Raw keyboard mode: single keys without echo, for as long as one key is read
// ============================================================================
// The one place where the terminal's modes change.  While an object of this
// type lives, keys come one by one, unechoed, with Ctrl-C, Ctrl-S, Ctrl-Q and
// Ctrl-V as plain codes and Enter as CR.  The saved modes come back when it
// dies, when a signal ends the program meanwhile, and while a stop lasts.

#include <termios.h>

class RawKeyboardMode {
public:
    explicit RawKeyboardMode(int terminal);
    ~RawKeyboardMode();

    RawKeyboardMode(const RawKeyboardMode&) = delete;
    RawKeyboardMode& operator=(const RawKeyboardMode&) = delete;

    // The modes in force before, to learn the terminal's erase character.
    const termios& saved() const;
};
