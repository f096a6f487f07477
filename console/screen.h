#pragma once
// ============================================================================
// Screen: the PC's text memory, 80 x 25 cells, kept by the console
// ============================================================================
// Each cell holds a CP437 character and a PC attribute.  The screen texts
// change the cells by the rules of the PC's ANSI driver: CP437 characters
// at the cursor, LF (to column 1 of the next row), CR, TAB, and the
// sequences SGR, CUF, CUB, CUP and ED.  A character written in column 80
// moves the cursor to the next row at once, and a line end on row 25
// scrolls.  The screen knows no terminal: a renderer shows it on one.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen_text.h"

class ScreenText;
struct TextStep;

// ---------------------------------------------------------------------------
// PC attributes
// ---------------------------------------------------------------------------
// An attribute byte holds the foreground in bits 0-3, bit 3 its bright
// form, and the background in bits 4-6.  The PC numbers its colours blue 1,
// green 2, red 4; ANSI numbers them red 1, green 2, blue 4.
namespace pc_colour {

inline constexpr std::uint8_t black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                              light_grey = 7, dark_grey = 8, bright_blue = 9, bright_green = 10,
                              bright_cyan = 11, bright_red = 12, bright_magenta = 13, yellow = 14,
                              bright_white = 15;
inline constexpr std::uint8_t bright = 8;

// The PC colour of ANSI colour n (SGR 30 + n, 40 + n).
inline constexpr auto from_ansi = std::to_array<std::uint8_t>({black, red, green, brown, blue, magenta, cyan, light_grey});
// The ANSI colour of PC colour n, bright left off.
inline constexpr auto to_ansi = std::to_array<std::uint8_t>({0, 4, 2, 6, 1, 5, 3, 7});

constexpr std::uint8_t attribute(std::uint8_t foreground, std::uint8_t background) {
    return static_cast<std::uint8_t>(foreground | background << 4);
}
constexpr std::uint8_t foreground(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr std::uint8_t background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// What SGR 0 gives: light grey on black.
inline constexpr std::uint8_t normal = attribute(light_grey, black);

// The PC's own colours, as its VGA text mode shows them, by PC colour.
struct Rgb {
    std::uint8_t red, green, blue;
};
inline constexpr auto vga_palette = std::to_array<Rgb>({
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   // black, blue, green, cyan
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170}, // red, magenta, brown, light grey
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},  // dark grey, bright blue, green, cyan
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}, // bright red, magenta, yellow, white
});
static_assert(vga_palette.size() == bright_white + 1);

}  // namespace pc_colour

struct Cell {
    unsigned char character = ' ';
    std::uint8_t attribute = pc_colour::normal;

    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
public:
    static constexpr int width = 80;
    static constexpr int height = 25;

    // Carries out screen text.  A sequence cut between two calls acts as one.
    void write(std::string_view text);
    // The same for a text laid out when the program was built.
    void write(const ScreenText& text);

    // One character at the cursor in the current attribute, the cursor one
    // cell on: past column 80 to the next row, past row 25 with a scroll.
    void put(unsigned char character);
    // Column 1 of the next row; on row 25 the screen scrolls up a row.
    void new_line();
    // Every cell blank in that attribute, the cursor at column 1, row 1;
    // the current attribute stays.
    void clear(std::uint8_t attribute);
    // 1-based, column first; a cell off the screen leaves the cursor.
    void move_cursor(int column, int row);

    // The column that TAB moves the cursor to from a column: the next tab
    // stop, every 8 columns, but never past the last column.
    static constexpr int next_tab_stop(int column) {
        constexpr int tab_width = 8;
        return std::min(width, (column - 1) / tab_width * tab_width + tab_width + 1);
    }

    const Cell& cell(int column, int row) const { return cells_[index(column, row)]; }
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    std::uint8_t attribute() const { return attribute_; }

    // The attribute that an SGR sequence with these parameters gives where
    // `attribute` is in effect: 0 normal, 1 bright, 30-37 foreground, 40-47
    // background; each keeps what it does not name.
    static constexpr std::uint8_t after_sgr(std::uint8_t attribute, std::string_view parameters) {
        for_each_parameter(parameters, [&attribute](int value) {
            using namespace pc_colour;
            if (value == 0) {
                attribute = normal;
            } else if (value == 1) {
                attribute |= bright;
            } else if (value >= 30 && value <= 37) {
                attribute = static_cast<std::uint8_t>((attribute & ~0x07) | from_ansi[value - 30]);
            } else if (value >= 40 && value <= 47) {
                attribute = static_cast<std::uint8_t>((attribute & 0x0F) | from_ansi[value - 40] << 4);
            }
        });
        return attribute;
    }

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    static constexpr std::size_t index(int column, int row) {
        return static_cast<std::size_t>((row - 1) * width + (column - 1));
    }
    void scroll_up();
    void characters(std::string_view run);
    // `text` is the one whose step it is, for a run of its characters.
    void carry_out(const TextStep& step, std::string_view text);

    std::array<Cell, width * height> cells_{};
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    std::uint8_t attribute_ = pc_colour::normal;
    ScreenTextReader reader_;
};
