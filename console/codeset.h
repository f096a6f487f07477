#pragma once
// ============================================================================
// Codeset: the terminal's character set, between it and CP437
// ============================================================================
// The screens are CP437 and so are the answers, on every terminal.  A UTF-8
// terminal gets each CP437 character as its UTF-8 form; a terminal of an
// 8-bit codeset gets the codeset's byte for it, or an ASCII stand-in that
// keeps the screens' shades and blocks readable; and a byte typed on such a
// terminal becomes the CP437 byte of its character.  The few codesets that
// terminals still use are tables built in, so that no converter is loaded
// at run time.

#include <string_view>

class Codeset {
public:
    struct Tables;

    // By the locale's name for it (nl_langinfo(CODESET)): UTF-8 (also "utf8");
    // ISO-8859-1, ISO-8859-15, CP1252/WINDOWS-1252, KOI8-R, IBM437/CP437;
    // the C locale's ASCII (ANSI_X3.4-1968, US-ASCII, ASCII) counts as UTF-8,
    // since today's terminals speak UTF-8 when no locale was chosen.  Any other
    // name: plain ASCII.  Case, '-' and '_' do not matter.
    static Codeset named(std::string_view name);

    bool utf8() const { return utf8_; }

    // The terminal's bytes for a CP437 character 128-255: its UTF-8 form, the
    // codeset's own byte, or an ASCII stand-in where the codeset lacks it
    // (full block '#', dark shade '%', medium shade ':', light shade '.',
    // lower half block '_', upper half block '"', box lines '+' '-' '|', and
    // '?' for the rest), so that the logo still reads VoRN on Latin-1.
    std::string_view encode(unsigned char cp437_character) const;

    // A byte 128-255 typed on a terminal of this codeset (not UTF-8, where a
    // lone byte is no character), as CP437; '?' where the PC lacks it.
    unsigned char typed(unsigned char byte) const;

private:
    Codeset(const Tables& tables, bool utf8) : tables_(&tables), utf8_(utf8) {}

    const Tables* tables_;
    bool utf8_;
};
