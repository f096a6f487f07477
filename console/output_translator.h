#pragma once
// ============================================================================
// Output translator: screen text bytes to what the output device needs
// ============================================================================
// The screen texts are CP437 with a few ANSI sequences (SGR, CUF, CUB, CUP,
// ED).  A recording (file or pipe) gets them as they are, so that an ANSI
// viewer replays the run.  A terminal gets them in its own terms: characters
// in its encoding, colours as explicit SGR, and the cursor homed after ED,
// which xterm and its descendants leave where it stood.  Both get CR LF for
// every line feed.  The translator is a byte stream parser: a sequence split
// between two texts still acts as one.

#include <array>
#include <string>
#include <string_view>

#include "console/colour_tracker.h"

// How bytes 128-255 of CP437 are written to the terminal.
class CharacterEncoder {
public:
    static CharacterEncoder utf8();
    // The locale's codeset by its name (nl_langinfo(CODESET)); characters the
    // codeset lacks become '?'.
    static CharacterEncoder for_codeset(const char* codeset);

    const std::string& encode(unsigned char upper_byte) const { return forms_[upper_byte - 128]; }

private:
    std::array<std::string, 128> forms_;
};

class OutputTranslator {
public:
    enum class Target { terminal, recording };

    OutputTranslator(Target target, CharacterEncoder encoder);

    void translate(std::string_view text, std::string& out);

    // The sequences that clear the screen to the start-up colour, home the
    // cursor and put the current colour back.
    void clear_screen(std::string& out);

    const ColourTracker& colour() const { return colour_; }

private:
    void finish_sequence(char final_byte, std::string& out);

    enum class State { ground, escape, control_sequence };

    Target target_;
    CharacterEncoder encoder_;
    ColourTracker colour_;
    State state_ = State::ground;
    std::string sequence_;  // the escape sequence read so far, ESC included
};
