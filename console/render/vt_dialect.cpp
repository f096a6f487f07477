#include "console/render/vt_dialect.h"

#include <array>
#include <string_view>

#include "console/render/ecma48.h"
#include "console/screen.h"

namespace {

using namespace pc_colour;
namespace sgr = ecma48::sgr;

// What another writer may have left that would draw the cells elsewhere,
// as other characters or in other colours, hide where the answer goes, or
// type a click's report among the keys, as a terminal starts.
constexpr auto start = std::to_array<std::string_view>({
    "\017",        // SI: G0 shifted in again, where G1 was
    "\033(B",      // G0 ASCII, where another set was designated
    "\033[r",      // DECSTBM: the whole window scrolls
    "\033[4l",     // IRM: replace, not insert
    "\033[?5l",    // DECSCNM: the screen not reversed
    "\033[?25h",   // DECTCEM: the cursor shown
    "\033[?9l",    // no mouse reports: X10's on a press,
    "\033[?1000l", // on a press and a release,
    "\033[?1002l", // on a drag,
    "\033[?1003l", // on any motion;
    "\033[?1005l", // and none of their encodings: UTF-8,
    "\033[?1006l", // SGR,
    "\033[?1015l", // urxvt's
});

class VtDialect final : public ecma48::Dialect {
public:
    constexpr explicit VtDialect(VtColours colours) : colours_(colours) {}

    void reset_to_start(std::string& out) const override {
        for (const std::string_view sequence : start) out += sequence;
    }

    // Left by a BS a cell where that is shorter than CUB: the echo of a
    // Backspace, "\b \b", as a terminal's own.  ANSI.SYS's boards'
    // terminals are not all taken to know BS as a move.
    void move(std::string& out, Direction direction, int cells) const override {
        if (direction == Direction::back && cells < 4) out.append(static_cast<std::size_t>(cells), ecma48::BS);
        else ecma48::Dialect::move(out, direction, cells);
    }

    // Only what changes; where nothing is known, all of it reset and both
    // colours.
    void select(std::string& out, std::optional<std::uint8_t> in_effect, std::uint8_t attribute) const override {
        ecma48::Sgr selection(out);
        if (!in_effect) selection << sgr::reset;
        if (!in_effect || foreground(*in_effect) != foreground(attribute))
            add_colour(selection, foreground(attribute), true);
        if (!in_effect || background(*in_effect) != background(attribute))
            add_colour(selection, background(attribute), false);
        selection.end();
    }

private:
    void add_colour(ecma48::Sgr& selection, std::uint8_t colour, bool foreground) const {
        if (colours_ == VtColours::pc_palette) {
            const Rgb rgb = vga_palette[colour];
            selection << (foreground ? sgr::extended_foreground : sgr::extended_background) << sgr::rgb << rgb.red
                      << rgb.green << rgb.blue;
            return;
        }
        const int base = !foreground ? sgr::background : colour & bright ? sgr::bright_foreground : sgr::foreground;
        selection << base + to_ansi[colour & 0x07];
    }

    VtColours colours_;
};

constexpr VtDialect in_terminal_palette{VtColours::terminal_palette};
constexpr VtDialect in_pc_palette{VtColours::pc_palette};

}  // namespace

const Dialect& vt_dialect(VtColours colours) {
    return colours == VtColours::pc_palette ? in_pc_palette : in_terminal_palette;
}
