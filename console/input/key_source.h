#pragma once
// ============================================================================
// Key source: where a terminal's keys come from
// ============================================================================
// A VT terminal sends bytes, which the key decoder turns into keys
// (decoded_keys.h); a Windows console gives key events
// (windows/console_keys.h).  Either way the keyboard takes the same keys.
// Every wait for a key shows the screen first, and a wait that a redraw
// cut short draws it whole.

#include <optional>

#include "console/keys/pc_keys.h"

class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key pressed, or none once the input has ended.
    virtual std::optional<Key> next_key() = 0;
    // The errno of the read that failed and so ended the input; 0 where
    // none did.
    virtual int error() const = 0;
};
