/*
 * Puts PC attributes into SGR codes, leaving the other sequences to ecma48::Dialect. The one
 * constant object holds no state, so what is in effect comes in with each call.
 */
#include "console/render/ansi_sys_dialect.h"

#include "console/render/ecma48.h"
#include "console/screen.h"

namespace {

using namespace pc_colour;
namespace sgr = ecma48::sgr;

class AnsiSysDialect final : public ecma48::Dialect {
public:
    void reset_to_start(std::string&) const override {}

    // Only what changes, but a bright foreground that goes takes SGR 0 and
    // both colours again; where nothing is known, all of it.
    void select(std::string& out, std::optional<std::uint8_t> in_effect, std::uint8_t attribute) const override {
        const bool is_bright = (foreground(attribute) & bright) != 0;
        const bool was_bright = in_effect && (foreground(*in_effect) & bright) != 0;
        // From 0x07 to 0x0F only bold is sent; from 0x0F to 0x07 the reset and both colours.
        const bool reset = !in_effect || (was_bright && !is_bright);
        ecma48::Sgr selection(out);
        if (reset) selection << sgr::reset;
        if (is_bright && (reset || !was_bright)) selection << sgr::bold;
        // `reset` is tested first because it is true whenever `in_effect` is empty, which must not
        // be dereferenced.
        if (reset || (foreground(*in_effect) & 0x07) != (foreground(attribute) & 0x07))
            selection << sgr::foreground + to_ansi[foreground(attribute) & 0x07];
        if (reset || background(*in_effect) != background(attribute))
            selection << sgr::background + to_ansi[background(attribute)];
        selection.end();
    }
};

constexpr AnsiSysDialect ansi_sys;

}  // namespace

const Dialect& ansi_sys_dialect() { return ansi_sys; }
