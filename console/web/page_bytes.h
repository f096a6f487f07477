#pragma once
// ============================================================================
// Page bytes: the keys of a web page's terminal, as a terminal's bytes
// ============================================================================
// The terminal gives each key as the bytes a VT terminal sends for it,
// which the key decoder reads as it reads a POSIX terminal's.  A wait with
// a limit (the silence that tells a lone Escape from a key's string) is a
// timer of the page's; a new size of the page's terminal cuts a wait short,
// as a new window size does on POSIX.  The input ends when the page lets
// the program go, for a new run.

#include "console/input/byte_source.h"

class PageBytes final : public ByteSource {
public:
    Outcome read(std::string& into, std::size_t room, std::optional<std::chrono::milliseconds> limit) override;
};
