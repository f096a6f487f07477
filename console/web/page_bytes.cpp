#include "console/web/page_bytes.h"

#include <algorithm>

#include "console/web/page_terminal.h"

ByteSource::Outcome PageBytes::read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
    for (;;) {
        int limit_ms = -1;
        if (limit) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            limit_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        switch (page_terminal::wait(limit_ms)) {
        case page_terminal::Wait::keys: {
            const std::size_t old_size = into.size();
            into.resize(old_size + room);
            const std::size_t count = page_terminal::take(into.data() + old_size, room);
            into.resize(old_size + count);
            if (count > 0) return Outcome::bytes;
            break;
        }
        case page_terminal::Wait::timed_out: return Outcome::timed_out;
        case page_terminal::Wait::resized: return Outcome::redraw;
        case page_terminal::Wait::ended: return Outcome::ended;
        }
    }
}
