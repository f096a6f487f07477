#include "console/input/decoded_keys.h"

#include <algorithm>

using std::chrono::milliseconds;

std::optional<Key> DecodedKeys::next_key() {
    for (;;) {
        if (queue_.bytes().empty()) {
            // The rest of an escape string comes at once, or never.
            std::optional<milliseconds> limit;
            if (decoder_.inside_escape_string())
                limit = std::max(milliseconds(0), decoder_.escape_wait() - queue_.silence());
            if (!queue_.fill(limit)) {
                if (queue_.ended()) return std::nullopt;
                if (limit) decoder_.silence_came();
                continue;
            }
        }
        // Once the input has ended, nothing more is coming to decide a key.
        const milliseconds silence = queue_.ended() ? decoder_.escape_wait() : queue_.silence();
        const DecodedKey decoded = decoder_.decode(queue_.bytes(), silence);
        switch (decoded.outcome) {
        case DecodedKey::Outcome::key: queue_.drop(decoded.length); return decoded.key;
        case DecodedKey::Outcome::reject: queue_.drop(decoded.length); break;
        case DecodedKey::Outcome::need_more: queue_.fill(decoded.wait); break;
        }
    }
}
