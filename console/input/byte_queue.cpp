#include "console/input/byte_queue.h"

#include <algorithm>

#include "system/fatal_signals.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t read_room = 4096;

}  // namespace

// A wait that the screen cut short goes on for what is left of its limit.
bool ByteQueue::fill(std::optional<milliseconds> limit) {
    if (ended_) return false;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
    const auto deadline = limit ? std::optional(Clock::now() + *limit) : std::nullopt;
    for (;;) {
        hooks_.before_wait();
        std::optional<milliseconds> left;
        if (deadline) left = std::max(milliseconds(0), std::chrono::ceil<milliseconds>(*deadline - Clock::now()));
        switch (source_->read(bytes_, read_room, left)) {
        case ByteSource::Outcome::bytes: last_arrival_ = Clock::now(); return true;
        case ByteSource::Outcome::timed_out: return false;
        case ByteSource::Outcome::ended:
        case ByteSource::Outcome::failed: ended_ = true; return false;
        case ByteSource::Outcome::hung_up: fatal_signals::end_by_hang_up();
        case ByteSource::Outcome::redraw: hooks_.redraw(); break;
        case ByteSource::Outcome::screen_taken: break;
        }
    }
}

milliseconds ByteQueue::silence() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - last_arrival_);
}
