#pragma once
// ============================================================================
// Dialect: the few things a terminal is told, in its own sequences
// ============================================================================
// The diff engine (diff_renderer.h) decides what to draw and where; a
// dialect says it in the terminal's bytes, as a libtickit driver does.
// Each is constant, shared by every renderer that speaks it: the ANSI and
// VT terminals of today (vt_dialect.h), ANSI.SYS and the BBS terminals
// that speak as it does (ansi_sys_dialect.h).  A dialect knows nothing of
// what the terminal shows; the engine gives it what is in effect.  The
// characters themselves are no dialect's: they are the glyphs of the
// terminal's character set (glyphs.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Dialect {
public:
    enum class Direction : std::uint8_t { up, down, forward, back };

    // Puts back what another writer may have left that would draw the
    // cells elsewhere or as other characters, or hide the cursor; the
    // attributes are the first selection's.  A drawing of the whole window
    // starts so where the terminal's state is not known.
    virtual void reset_to_start(std::string& out) const = 0;
    // Selects a PC attribute, where `in_effect` is the one last selected
    // (none: the terminal's attributes are not known, nor the rest of its
    // rendition).  The two differ.
    virtual void select(std::string& out, std::optional<std::uint8_t> in_effect, std::uint8_t attribute) const = 0;
    // Erases the whole window; where the cursor is then, terminals differ.
    virtual void erase_window(std::string& out) const = 0;
    // The cursor to a cell, 1-based.
    virtual void move_to(std::string& out, int column, int row) const = 0;
    // The cursor `cells` cells on, within the window.
    virtual void move(std::string& out, Direction direction, int cells) const = 0;
    // What gives the terminal its own attributes back: at the end of a run,
    // and from a signal handler, for which it is constant.
    virtual std::string_view attributes_reset() const = 0;

protected:
    ~Dialect() = default;
};
