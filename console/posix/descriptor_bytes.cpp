#include "console/input/descriptor_bytes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/select.h>
#include <unistd.h>
#include <utility>

#include "console/posix/terminal_mode.h"
#include "system/fd_io.h"

namespace {

constexpr std::chrono::milliseconds background_look{200};

// A read goes to a buffer of its own, and only what came is appended: a
// string grown for the read would fill its room with zeros first.
constexpr std::size_t buffer_size = 4096;

}  // namespace

// Asked at each look while in the background, where only a look tells
// that the foreground was given back without a continue; in the
// foreground, once a signal may have changed it.  The count is taken
// before the asking, so that a signal meanwhile has it asked again.
bool DescriptorBytes::in_background() {
    if (!in_background_ && foreground_asked_at_ == RedrawSignals::changes()) return false;
    foreground_asked_at_ = RedrawSignals::changes();
    return in_background_of(fd_);
}

ByteSource::Outcome DescriptorBytes::read(std::string& into, std::size_t room,
                                          std::optional<std::chrono::milliseconds> limit) {
    // Where no redraw signal is handled and no screen waits to be sent,
    // nothing but bytes ends a wait without a limit, and the read itself
    // waits for them.
    std::array<char, buffer_size> buffer;
    room = std::min(room, buffer.size());
    if (!limit && !RedrawSignals::wait_mask() && !output_) {
        const ssize_t count = read_some(fd_, buffer.data(), room);
        if (count > 0) into.append(buffer.data(), static_cast<std::size_t>(count));
        if (count < 0) return failed(errno);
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
        const bool watched = !terminal_ || !in_background();
        if (watched && std::exchange(in_background_, false)) {
            RedrawSignals::foreground_regained();
            continue;
        }
        in_background_ = !watched;
        fd_set readable, writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        if (watched) FD_SET(fd_, &readable);
        // In the background the screen is not written either.
        const int waiting = watched && output_ ? output_->waiting_fd() : -1;
        if (waiting >= 0) FD_SET(waiting, &writable);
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
        const int ready = pselect(std::max(watched ? fd_ + 1 : 0, waiting + 1), &readable,
                                  waiting >= 0 ? &writable : nullptr, nullptr, wait ? &time_left : nullptr,
                                  RedrawSignals::wait_mask());
        if (ready < 0) {
            if (errno != EINTR) return failed(errno);
            continue;
        }
        if (ready == 0) {
            if (limit && Clock::now() >= deadline) return Outcome::timed_out;
            continue;
        }
        if (waiting >= 0 && FD_ISSET(waiting, &writable) && output_->take_more()) return Outcome::screen_taken;
        if (!watched || !FD_ISSET(fd_, &readable)) continue;

        const ssize_t count = ::read(fd_, buffer.data(), room);
        if (count > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(count));
            return Outcome::bytes;
        }
        const int error = count < 0 ? errno : 0;
        // A read in the background that the foreground was not known to
        // be another's fails so too: the wait goes on as in the background.
        if (terminal_ && error == EIO) {
            foreground_asked_at_.reset();
            if (in_background()) continue;
        }
        if (terminal_ && (count == 0 || error == EIO)) return Outcome::hung_up;
        if (count == 0) return Outcome::ended;
        if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) return failed(error);
    }
}
