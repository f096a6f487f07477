#pragma once
// ============================================================================
// ECMA-48: the control functions that ANSI terminals share, by name
// ============================================================================
// ANSI.SYS, the VT terminals and the terminals of today all take these;
// what one adds to them is its dialect's (dialect.h).  A parameter of 1,
// which is the default, is left out where the terminals take it so.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/render/dialect.h"

namespace ecma48 {

inline constexpr char BS = '\b';
inline constexpr std::string_view CSI = "\033[";

// The final bytes of the control sequences.
inline constexpr char CUU = 'A';  // cursor up
inline constexpr char CUD = 'B';  // cursor down
inline constexpr char CUF = 'C';  // cursor forward
inline constexpr char CUB = 'D';  // cursor back
inline constexpr char CUP = 'H';  // cursor position: row, column
inline constexpr char SGR = 'm';  // select graphic rendition

inline constexpr std::string_view SGR_reset = "\033[0m";
inline constexpr std::string_view ED_whole_screen = "\033[2J";

// The parameters of SGR that the screens' colours take.
namespace sgr {
inline constexpr int reset = 0;
inline constexpr int bold = 1;
inline constexpr int foreground = 30;         // + the ANSI colour
inline constexpr int background = 40;         // + the ANSI colour
inline constexpr int bright_foreground = 90;  // aixterm's, + the ANSI colour
inline constexpr int extended_foreground = 38;
inline constexpr int extended_background = 48;
inline constexpr int rgb = 2;  // after 38 or 48: red, green, blue
}  // namespace sgr

void append_number(std::string& out, int n);

// CSI n F, with n left out where it is 1.
void append_sequence(std::string& out, int n, char final_byte);

// CUP, with what is 1 left out.
void append_cup(std::string& out, int column, int row);

// One SGR, its parameters added one by one with ';' between them.
class Sgr {
public:
    explicit Sgr(std::string& out) : out_(out), first_(out.size() + CSI.size()) { out_ += CSI; }
    Sgr& operator<<(int parameter) {
        if (out_.size() > first_) out_ += ';';
        append_number(out_, parameter);
        return *this;
    }
    void end() { out_ += SGR; }

private:
    std::string& out_;
    const std::size_t first_;
};

// What every dialect of ECMA-48 says alike: the moves, the erase and the
// reset of the attributes.
class Dialect : public ::Dialect {
public:
    void erase_window(std::string& out) const override { out += ED_whole_screen; }
    void move_to(std::string& out, int column, int row) const override { append_cup(out, column, row); }
    void move(std::string& out, Direction direction, int cells) const override {
        append_sequence(out, cells, moves[static_cast<std::size_t>(direction)]);
    }
    std::string_view attributes_reset() const override { return SGR_reset; }

protected:
    ~Dialect() = default;

private:
    static constexpr auto moves = std::to_array<char>({CUU, CUD, CUF, CUB});
    static_assert(moves.size() == static_cast<std::size_t>(Direction::back) + 1);
};

}  // namespace ecma48
