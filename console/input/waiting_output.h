#pragma once
// ============================================================================
// Waiting output: bytes that a terminal has yet to take, sent during waits
// ============================================================================
// A terminal that reads slowly must not stop the keys, so what it has not
// taken of the screen waits, and goes out while the console waits for
// input: a byte source that waits on a descriptor watches this one's too
// (posix/terminal_output.h).

class WaitingOutput {
public:
    // The descriptor that bytes wait to be written to; -1 while none wait.
    virtual int waiting_fd() const = 0;
    // Writes what the terminal takes now: true once nothing waits, and the
    // screen may be shown again.
    virtual bool take_more() = 0;

protected:
    ~WaitingOutput() = default;
};
