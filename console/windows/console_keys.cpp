#include "console/windows/console_keys.h"

#include <algorithm>

#include "console/keys/windows_key_events.h"
#include "system/windows/errno_of.h"

namespace {

WindowsKeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
    return {
        .key_down = record.bKeyDown != FALSE,
        .virtual_key = record.wVirtualKeyCode,
        .scan_code = record.wVirtualScanCode,
        .character = static_cast<char16_t>(record.uChar.UnicodeChar),
        .control_keys = record.dwControlKeyState,
    };
}

}  // namespace

std::optional<Key> WindowsConsoleKeys::next_key() {
    for (;;) {
        if (repeats_left_ > 0) {
            --repeats_left_;
            return repeated_;
        }
        if (next_event_ == events_read_) {
            hooks_.before_wait();
            next_event_ = events_read_ = 0;
            if (!ReadConsoleInputW(input_, events_.data(), static_cast<DWORD>(events_.size()), &events_read_)) {
                error_ = errno_of(GetLastError());
                return std::nullopt;
            }
            continue;
        }
        const INPUT_RECORD& event = events_[next_event_++];
        if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            hooks_.redraw();
        } else if (event.EventType == KEY_EVENT) {
            if (const std::optional<Key> key = pc_key_of(key_event_of(event.Event.KeyEvent))) {
                repeated_ = *key;
                repeats_left_ = std::max<WORD>(event.Event.KeyEvent.wRepeatCount, 1);
            }
        }
    }
}
