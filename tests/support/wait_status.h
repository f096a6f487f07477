#pragma once
// How a program ended, from its wait status.

#include <sys/wait.h>

inline bool exited_with_zero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
inline bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
inline bool ended_by(int status, int signal_number) { return WIFSIGNALED(status) && WTERMSIG(status) == signal_number; }
