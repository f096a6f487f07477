#pragma once
// ============================================================================
// Byte queue: the bytes of an input as read, not yet taken by a key or a word
// ============================================================================
// It is read only when the bytes in it do not suffice, a chunk at a time,
// so that it never holds much whatever comes.  Every read shows the screen
// first, and a read that a redraw cut short draws it whole.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "console/input/byte_source.h"
#include "console/input/wait_hooks.h"

class ByteQueue {
public:
    ByteQueue(std::unique_ptr<ByteSource> source, WaitHooks hooks)
        : source_(std::move(source)), hooks_(std::move(hooks)) {}

    // Reads more, waiting at most `limit` (none: as long as it takes); a
    // source whose other side went away ends the run there, as a hang-up
    // does (fatal_signals::end_by_hang_up); false when nothing came.
    bool fill(std::optional<std::chrono::milliseconds> limit);
    // The next byte, waiting for it; none at the end of the input.
    std::optional<unsigned char> peek() {
        if (head_ == bytes_.size() && !fill(std::nullopt)) return std::nullopt;
        return static_cast<unsigned char>(bytes_[head_]);
    }
    void drop(std::size_t count) { head_ += count; }
    // The bytes not yet taken, waiting until there are `count` of them or
    // the input ends.
    std::span<const unsigned char> ahead(std::size_t count) {
        while (bytes().size() < count && fill(std::nullopt)) {
        }
        return bytes();
    }

    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(bytes_.data()) + head_, bytes_.size() - head_};
    }
    bool ended() const { return ended_; }
    // The errno of the read that ended the input by failing; 0 for none.
    int error() const { return source_->error(); }
    // How long nothing has come since the last bytes.
    std::chrono::milliseconds silence() const;

private:
    std::unique_ptr<ByteSource> source_;
    WaitHooks hooks_;
    std::string bytes_;
    std::size_t head_ = 0;
    std::chrono::steady_clock::time_point last_arrival_{};
    bool ended_ = false;
};
