#pragma once
// ============================================================================
// Decoded keys: a terminal's bytes, decoded into keys
// ============================================================================
// The bytes wait in a queue until the key decoder decides them; the
// silence that tells a lone Escape from a key's string is measured from
// the last bytes that came.

#include <memory>
#include <optional>

#include "console/input/byte_queue.h"
#include "console/input/key_source.h"
#include "console/keys/key_decoder.h"

class DecodedKeys final : public KeySource {
public:
    DecodedKeys(std::unique_ptr<ByteSource> source, WaitHooks hooks, KeyDecoder::Settings settings)
        : queue_(std::move(source), std::move(hooks)), decoder_(settings) {}

    std::optional<Key> next_key() override;
    int error() const override { return queue_.error(); }

private:
    ByteQueue queue_;
    KeyDecoder decoder_;
};
