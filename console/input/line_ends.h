#pragma once
// ============================================================================
// Line ends: CR, LF and CR LF each end one line
// ============================================================================
// Whatever made the input (a DOS editor or a Unix one, a terminal, a
// script), CR, LF and CR LF are each one line end.  Fed the bytes or keys of
// an input in order, LineEnds tells the LF of a CR LF, which ends no line of
// its own.

class LineEnds {
public:
    static constexpr bool is_line_end(unsigned char c) { return c == '\r' || c == '\n'; }

    // Takes the next byte or key: whether it is the LF of a CR LF.
    constexpr bool second_half(unsigned char c) {
        const bool second = after_carriage_return_ && c == '\n';
        after_carriage_return_ = c == '\r';
        return second;
    }
    // What comes next follows no line end.
    constexpr void forget() { after_carriage_return_ = false; }

private:
    bool after_carriage_return_ = false;
};
