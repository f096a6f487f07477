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
#include <optional>

#include "console/input/byte_source.h"
#include "console/input/waiting_output.h"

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

    // POSIX: its waits also send what waits of the screen, and end with
    // screen_taken once it is out.
    void send_while_waiting(WaitingOutput& output) { output_ = &output; }

private:
    // POSIX: whether the program runs in the background of the terminal,
    // asked again only once something may have changed it.
    bool in_background();

    int fd_;
    bool terminal_ = false;
    bool in_background_ = false;  // a terminal's, as the last wait found it
    // When the foreground was last asked, by the count of what can change
    // it (POSIX: RedrawSignals::changes); none: it is to be asked.
    std::optional<int> foreground_asked_at_;
    WaitingOutput* output_ = nullptr;
};
