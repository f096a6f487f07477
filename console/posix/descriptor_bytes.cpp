#include "console/input/descriptor_bytes.h"

#include <algorithm>
#include <cerrno>
#include <sys/select.h>
#include <unistd.h>
#include <utility>

#include "console/posix/terminal_mode.h"
#include "system/fd_io.h"

namespace {

constexpr std::chrono::milliseconds background_look{200};

}  // namespace

ByteSource::Outcome DescriptorBytes::read(std::string& into, std::size_t room,
                                          std::optional<std::chrono::milliseconds> limit) {
    // Where no redraw signal is handled, nothing but bytes ends a wait
    // without a limit, and the read itself waits for them.
    if (!limit && !RedrawSignals::wait_mask()) {
        const std::size_t old_size = into.size();
        into.resize(old_size + room);
        const ssize_t count = read_some(fd_, into.data() + old_size, room);
        into.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
        return count > 0 ? Outcome::bytes : Outcome::ended;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
    for (;;) {
        if (RedrawSignals::take()) return Outcome::redraw;
        // In the background the terminal's keys are another's: the wait
        // watches the signals alone, and never reads, which would stop the
        // program or change the terminal.  It looks again now and then, for
        // a terminal gone meanwhile and for the foreground given back with
        // no continue (bash's `fg` of a job that runs in the background
        // sends none): then the terminal is taken back as after one.
        const bool watched = !terminal_ || !in_background_of(fd_);
        if (watched && std::exchange(in_background_, false)) {
            RedrawSignals::foreground_regained();
            continue;
        }
        in_background_ = !watched;
        fd_set readable;
        FD_ZERO(&readable);
        if (watched) FD_SET(fd_, &readable);
        std::optional<std::chrono::nanoseconds> wait;
        if (limit) wait = std::max<std::chrono::nanoseconds>(deadline - Clock::now(), std::chrono::nanoseconds(0));
        if (!watched) wait = std::min<std::chrono::nanoseconds>(wait.value_or(background_look), background_look);
        timespec time_left{};
        if (wait) {
            time_left.tv_sec = static_cast<time_t>(wait->count() / 1'000'000'000);
            time_left.tv_nsec = static_cast<long>(wait->count() % 1'000'000'000);
        }
        // pselect lets the redraw signals in only while it waits, so that
        // none is missed between the check and the sleep.
        const int ready = pselect(watched ? fd_ + 1 : 0, &readable, nullptr, nullptr, wait ? &time_left : nullptr,
                                  RedrawSignals::wait_mask());
        if (ready < 0) {
            if (errno != EINTR) return Outcome::ended;
            continue;
        }
        if (ready == 0) {
            if (limit && Clock::now() >= deadline) return Outcome::timed_out;
            continue;
        }

        const std::size_t old_size = into.size();
        into.resize(old_size + room);
        const ssize_t count = ::read(fd_, into.data() + old_size, room);
        into.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
        if (count > 0) return Outcome::bytes;
        if (count == 0 || errno == EIO) return terminal_ ? Outcome::hung_up : Outcome::ended;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::ended;
    }
}
