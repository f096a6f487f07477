#include "console/input/byte_queue.h"

#include "system/fatal_signals.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t read_room = 4096;

}  // namespace

bool ByteQueue::fill(std::optional<milliseconds> limit) {
    if (ended_) return false;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
    for (;;) {
        hooks_.before_wait();
        switch (source_->read(bytes_, read_room, limit)) {
        case ByteSource::Outcome::bytes: last_arrival_ = Clock::now(); return true;
        case ByteSource::Outcome::timed_out: return false;
        case ByteSource::Outcome::ended: ended_ = true; return false;
        case ByteSource::Outcome::hung_up: fatal_signals::end_by_hang_up();
        case ByteSource::Outcome::redraw: hooks_.redraw(); break;
        }
    }
}

milliseconds ByteQueue::silence() const {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - last_arrival_);
}
