#pragma once
// ============================================================================
// Windows console keys: a console's key events as the keyboard's keys
// ============================================================================
// ReadConsoleInputW gives the events in the order typed; each key event
// becomes a PC key (keys/windows_key_events.h), as often as it repeats, and a new
// buffer size draws the screen whole.  The events come a batch at a time,
// and the screen is shown before each wait for one.

#include <windows.h>

#include <array>
#include <optional>

#include "console/input/key_source.h"
#include "console/input/wait_hooks.h"

class WindowsConsoleKeys final : public KeySource {
public:
    WindowsConsoleKeys(HANDLE input, WaitHooks hooks) : input_(input), hooks_(std::move(hooks)) {}

    // None when the console's input fails, which counts as its end.
    std::optional<Key> next_key() override;
    int error() const override { return error_; }

private:
    HANDLE input_;
    WaitHooks hooks_;
    std::array<INPUT_RECORD, 64> events_{};
    DWORD events_read_ = 0;
    DWORD next_event_ = 0;
    Key repeated_{0};
    WORD repeats_left_ = 0;
    int error_ = 0;
};
