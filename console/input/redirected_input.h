#pragma once
// ============================================================================
// Redirected input: keys and words from a file or pipe
// ============================================================================
// Each character is a key, and words are taken straight from the bytes:
// what does not fit a word is skipped as it is read, so memory never grows
// with the input.  The keys after a word are the bytes after its line.  A
// byte 26 ends the input, as the end of a DOS text.  Nothing is echoed.  A
// byte-order mark, which editors put before a UTF-8 text, is no key.
//
// A character of the keys is a byte, or in a UTF-8 locale the bytes of a
// UTF-8 character, as a terminal's keyboard gives it: the title key must
// not take half a character and leave the rest to the file name.  The
// locale is asked only at the first key past ASCII.

#include <functional>
#include <memory>
#include <optional>

#include "console/input/byte_queue.h"
#include "console/input/input.h"
#include "console/input/line_ends.h"

class RedirectedInput final : public Input {
public:
    // Whether the keys are written in UTF-8; none: each byte is a key.
    using KeysInUtf8 = std::function<bool()>;

    RedirectedInput(std::unique_ptr<ByteSource> source, WaitHooks hooks, KeysInUtf8 keys_in_utf8 = {})
        : bytes_(std::move(source), std::move(hooks)), keys_in_utf8_(std::move(keys_in_utf8)) {}

    void drop_rest_of_line() override;
    int error() const override { return bytes_.error(); }

private:
    Key next_key() override;
    std::size_t next_word(std::span<char> destination, Holding holding) override;
    void skip_byte_order_mark();
    Key key_past_ascii(unsigned char first);

    ByteQueue bytes_;
    KeysInUtf8 keys_in_utf8_;
    std::optional<bool> utf8_;  // the answer, once asked
    bool started_ = false;
    LineEnds line_ends_;
    bool mid_line_ = false;  // a word of the current line was taken
    bool ended_ = false;
};
