#include "system/fatal_signals.h"

#include <windows.h>

#include <csignal>
#include <mutex>
#include <string>

#include "system/fatal_signals_undo.h"
#include "system/windows/file_names.h"

namespace {

using namespace fatal_signals;

// The note of what to undo changes only under the lock, which Held takes,
// so that the control handler waits until it is whole.
std::recursive_mutex lock;
std::wstring file_path;  // the handler's copy

// The process ends holding the lock.  TerminateProcess, not ExitProcess: no
// DLL's clean-up may wait for a lock that the interrupted thread holds.
[[noreturn]] void undo_and_end() {
    lock.lock();
    if (undo::terminal_put_back) undo::terminal_put_back();
    if (undo::file_set) DeleteFileW(file_path.c_str());
    TerminateProcess(GetCurrentProcess(), CONTROL_C_EXIT);
    for (;;) Sleep(INFINITE);  // the process is ending: TerminateProcess of itself does not return
}

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: undo_and_end(); return TRUE;
    default: return FALSE;
    }
}

void on_interrupt(int) { undo_and_end(); }

}  // namespace

namespace fatal_signals {

Held::Held() { lock.lock(); }

Held::~Held() { lock.unlock(); }

bool undo::keep_file_path(const char* path) {
    file_path = windows_name(path);
    return true;
}

void undo::install_handlers() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    std::signal(SIGINT, on_interrupt);
}

// As when its console window is closed.
void end_by_hang_up() { undo_and_end(); }

}  // namespace fatal_signals
