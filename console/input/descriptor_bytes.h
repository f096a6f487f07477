#pragma once
// ============================================================================
// Descriptor bytes: the input of a descriptor passed in
// ============================================================================
// The standard input, which a parent may have left non-blocking: POSIX
// waits in pselect with the redraw signals let through while they are
// handled, and in the read itself where none are, as with a file or pipe
// and no terminal (posix/descriptor_bytes.cpp).  Windows reads its handle
// with ReadFile (windows/descriptor_bytes.cpp); there no terminal's key
// strings are decoded and nothing asks for a limit, so a read waits for its
// bytes.

#include <memory>

#include "console/input/byte_source.h"

class DescriptorBytes final : public ByteSource {
public:
    explicit DescriptorBytes(int fd) : fd_(fd) {}
    // A terminal's, which can go away: its input, in key mode, never ends
    // but by a hang-up.  Once gone it no longer answers as a terminal.
    static std::unique_ptr<DescriptorBytes> of_terminal(int fd) {
        auto source = std::make_unique<DescriptorBytes>(fd);
        source->terminal_ = true;
        return source;
    }

    Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) override;

private:
    int fd_;
    bool terminal_ = false;
    bool in_background_ = false;  // a terminal's, as the last wait found it
};
