#include "system/fatal_signals.h"

#include <windows.h>

#include <csignal>
#include <mutex>
#include <string>

#include "system/windows/file_names.h"

namespace {

// Shared with the control handler, which runs on a thread of its own.  They
// change only under the lock, which Held takes too, so the handler waits
// until they are whole.
std::recursive_mutex lock;
void (*terminal_put_back)() = nullptr;
bool file_set = false;
std::wstring file_path;

bool handlers_installed = false;
using SignalHandler = void (*)(int);
SignalHandler previous_interrupt = SIG_DFL;

// The process ends holding the lock.  TerminateProcess, not ExitProcess: no
// DLL's clean-up may wait for a lock that the interrupted thread holds.
[[noreturn]] void undo_and_end() {
    lock.lock();
    if (terminal_put_back) terminal_put_back();
    if (file_set) DeleteFileW(file_path.c_str());
    TerminateProcess(GetCurrentProcess(), CONTROL_C_EXIT);
    ExitProcess(CONTROL_C_EXIT);  // never reached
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

// The handlers stand while there is something to undo, and only then.
void update_handlers() {
    const bool wanted = terminal_put_back != nullptr || file_set;
    if (wanted == handlers_installed) return;
    SetConsoleCtrlHandler(on_console_event, wanted ? TRUE : FALSE);
    if (wanted) previous_interrupt = std::signal(SIGINT, on_interrupt);
    else std::signal(SIGINT, previous_interrupt);
    handlers_installed = wanted;
}

}  // namespace

namespace fatal_signals {

Held::Held() { lock.lock(); }

Held::~Held() { lock.unlock(); }

void restore_terminal_on_death(void (*put_back)()) {
    const Held held;
    terminal_put_back = put_back;
    update_handlers();
}

void forget_terminal() {
    const Held held;
    terminal_put_back = nullptr;
    update_handlers();
}

void remove_file_on_death(const char* path) {
    const Held held;
    file_path = windows_name(path);
    file_set = true;
    update_handlers();
}

void end_as_hang_up() { undo_and_end(); }

void forget_file() {
    const Held held;
    file_set = false;
    update_handlers();
}

}  // namespace fatal_signals
