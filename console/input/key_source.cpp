#include "console/input/key_source.h"

#include <algorithm>

#include "system/fatal_signals.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t read_room = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// Byte queue
// ---------------------------------------------------------------------------

bool ByteQueue::fill(std::optional<milliseconds> limit) {
    if (ended_) return false;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
    for (;;) {
        hooks_.before_wait();
        switch (device_->read(bytes_, read_room, limit)) {
        case InputDevice::Outcome::bytes: last_arrival_ = Clock::now(); return true;
        case InputDevice::Outcome::timed_out: return false;
        case InputDevice::Outcome::ended: ended_ = true; return false;
        case InputDevice::Outcome::hung_up: fatal_signals::end_by_hang_up();
        case InputDevice::Outcome::redraw: hooks_.redraw(); break;
        }
    }
}

milliseconds ByteQueue::silence() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - last_arrival_);
}

// ---------------------------------------------------------------------------
// Decoded keys
// ---------------------------------------------------------------------------

std::optional<Key> DecodedKeys::next_key() {
    for (;;) {
        if (queue_.bytes().empty()) {
            // The rest of an escape string comes at once, or never.
            std::optional<milliseconds> limit;
            if (decoder_.inside_escape_string()) limit = std::max(milliseconds(0), escape_wait_ - queue_.silence());
            if (!queue_.fill(limit)) {
                if (queue_.ended()) return std::nullopt;
                if (limit) decoder_.silence_came();
                continue;
            }
        }
        // Once the input has ended, nothing more is coming to decide a key.
        const milliseconds silence = queue_.ended() ? escape_wait_ : queue_.silence();
        const DecodedKey decoded = decoder_.decode(queue_.bytes(), silence);
        switch (decoded.outcome) {
        case DecodedKey::Outcome::key: queue_.drop(decoded.length); return Key{decoded.code, decoded.scan_code};
        case DecodedKey::Outcome::reject: queue_.drop(decoded.length); break;
        case DecodedKey::Outcome::need_more: queue_.fill(decoded.wait); break;
        }
    }
}
