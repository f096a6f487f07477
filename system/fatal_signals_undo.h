#pragma once
// ============================================================================
// Fatal signals: what a fatal end undoes, between the two halves
// ============================================================================
// fatal_signals.cpp keeps the note of what there is to undo and installs
// the handlers at the first thing to undo; each system's fatal_signals.cpp
// (posix/, windows/) holds the signals back, keeps the file's path where
// its handler can reach it, and installs the handlers, which undo and end.

namespace fatal_signals::undo {

// What a fatal end undoes.  Changed only while the fatal ends are held
// back, so that a handler never sees it half changed.
inline void (*terminal_put_back)() = nullptr;
inline bool file_set = false;

// Keeps a copy of the path for the handler; false where it cannot.
bool keep_file_path(const char* path);
// The handlers in place, once a run; what the program was started to
// ignore stays ignored.
void install_handlers();

}  // namespace fatal_signals::undo
