#pragma once
// ============================================================================
// Key sources: where a terminal's keys come from
// ============================================================================
// A POSIX terminal sends bytes, which the key decoder turns into keys; a
// Windows console gives key events.  Either way the line editor and the
// key reads above take the same keys: a character code, or 0 and a scan
// code.  Every wait for input shows the screen first, and a wait that a
// redraw signal cut short draws it whole.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "console/input/input.h"
#include "console/input/input_device.h"
#include "console/keys/key_decoder.h"

class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key pressed, or none once the input has ended.
    virtual std::optional<Key> next_key() = 0;
};

// ---------------------------------------------------------------------------
// Byte queue: the bytes as read, not yet taken by a key or a word
// ---------------------------------------------------------------------------
// It is read only when the bytes in it do not suffice, a chunk at a time,
// so that it never holds much whatever comes.
class ByteQueue {
public:
    ByteQueue(std::unique_ptr<InputDevice> device, WaitHooks hooks)
        : device_(std::move(device)), hooks_(std::move(hooks)) {}

    // Reads more, waiting at most `limit` (none: as long as it takes); a
    // device that went away ends the run there, as a hang-up does
    // (fatal_signals::end_by_hang_up);
    // false when nothing came.
    bool fill(std::optional<std::chrono::milliseconds> limit);
    // The next byte, waiting for it; none at the end of the input.
    std::optional<unsigned char> peek() {
        if (head_ == bytes_.size() && !fill(std::nullopt)) return std::nullopt;
        return static_cast<unsigned char>(bytes_[head_]);
    }
    void drop(std::size_t count) { head_ += count; }

    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(bytes_.data()) + head_, bytes_.size() - head_};
    }
    bool ended() const { return ended_; }
    // How long nothing has come since the last bytes.
    std::chrono::milliseconds silence() const;

private:
    std::unique_ptr<InputDevice> device_;
    WaitHooks hooks_;
    std::string bytes_;
    std::size_t head_ = 0;
    std::chrono::steady_clock::time_point last_arrival_{};
    bool ended_ = false;
};

// ---------------------------------------------------------------------------
// A terminal's bytes, decoded
// ---------------------------------------------------------------------------
class DecodedKeys final : public KeySource {
public:
    DecodedKeys(std::unique_ptr<InputDevice> device, WaitHooks hooks, KeyDecoder::Settings settings)
        : queue_(std::move(device), std::move(hooks)), escape_wait_(settings.escape_wait), decoder_(settings) {}

    std::optional<Key> next_key() override;

private:
    ByteQueue queue_;
    std::chrono::milliseconds escape_wait_;
    KeyDecoder decoder_;
};
