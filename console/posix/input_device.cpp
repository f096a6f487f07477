#include "console/input_device.h"

#include <cerrno>
#include <sys/select.h>
#include <unistd.h>

#include "console/posix/terminal_mode.h"
#include "system/fd_io.h"

InputDevice::Outcome DescriptorInput::read(std::string& into, std::size_t room,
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
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd_, &readable);
        timespec time_left{};
        if (limit) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            if (left.count() > 0) {
                time_left.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
                time_left.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            }
        }
        // pselect lets the redraw signals in only while it waits, so that
        // none is missed between the check and the sleep.
        const int ready = pselect(fd_ + 1, &readable, nullptr, nullptr, limit ? &time_left : nullptr,
                                  RedrawSignals::wait_mask());
        if (ready < 0) {
            if (errno != EINTR) return Outcome::ended;
            continue;
        }
        if (ready == 0) return Outcome::timed_out;

        const std::size_t old_size = into.size();
        into.resize(old_size + room);
        const ssize_t count = ::read(fd_, into.data() + old_size, room);
        into.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
        if (count > 0) return Outcome::bytes;
        if (count == 0) return Outcome::ended;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::ended;
    }
}
