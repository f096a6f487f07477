#pragma once
// ============================================================================
// Redirected input: keys and words from a file or pipe
// ============================================================================
// Each byte is a key, and words are taken straight from the bytes: what
// does not fit a word is skipped as it is read, so memory never grows with
// the input.  The keys after a word are the bytes after its line.  A byte
// 26 ends the input, as the end of a DOS text.  Nothing is echoed.

#include <memory>

#include "console/input/byte_queue.h"
#include "console/input/input.h"
#include "console/input/line_ends.h"

class RedirectedInput final : public Input {
public:
    RedirectedInput(std::unique_ptr<ByteSource> source, WaitHooks hooks)
        : bytes_(std::move(source), std::move(hooks)) {}

    void drop_rest_of_line() override;

private:
    Key next_key() override;
    std::size_t next_word(std::span<char> destination, Holding holding) override;

    ByteQueue bytes_;
    LineEnds line_ends_;
    bool mid_line_ = false;  // a word of the current line was taken
    bool ended_ = false;
};
