#include "console/output_translator.h"

#include <iconv.h>

#include "console/cp437.h"

namespace {

constexpr char ESC = '\033';
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view ED_whole_screen = "\033[2J";
constexpr std::string_view CUP_home = "\033[H";
constexpr std::string_view SGR_reset = "\033[0m";

bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

// ---------------------------------------------------------------------------
// Character encoder
// ---------------------------------------------------------------------------

CharacterEncoder CharacterEncoder::utf8() {
    CharacterEncoder encoder;
    for (int byte = 128; byte < 256; ++byte)
        cp437::append_utf8(encoder.forms_[byte - 128], cp437::to_unicode(static_cast<unsigned char>(byte)));
    return encoder;
}

CharacterEncoder CharacterEncoder::for_codeset(const char* codeset) {
    CharacterEncoder encoder = utf8();
    iconv_t conversion = iconv_open(codeset, "UTF-8");
    if (conversion == reinterpret_cast<iconv_t>(-1)) return encoder;
    for (std::string& form : encoder.forms_) {
        std::string utf8_form = form;
        char converted[16];
        char* in = utf8_form.data();
        std::size_t in_left = utf8_form.size();
        char* out = converted;
        std::size_t out_left = sizeof converted;
        iconv(conversion, nullptr, nullptr, nullptr, nullptr);
        const bool whole = iconv(conversion, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                           iconv(conversion, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
        form = whole ? std::string(converted, out) : std::string("?");
    }
    iconv_close(conversion);
    return encoder;
}

// ---------------------------------------------------------------------------
// Translator
// ---------------------------------------------------------------------------

OutputTranslator::OutputTranslator(Target target, CharacterEncoder encoder)
    : target_(target), encoder_(std::move(encoder)) {}

void OutputTranslator::translate(std::string_view text, std::string& out) {
    for (char c : text) {
        switch (state_) {
        case State::ground:
            if (c == ESC) {
                sequence_.assign(1, c);
                state_ = State::escape;
            } else if (c == '\n') {
                out += CRLF;
            } else if (static_cast<unsigned char>(c) >= 128 && target_ == Target::terminal) {
                out += encoder_.encode(static_cast<unsigned char>(c));
            } else {
                out += c;
            }
            break;
        case State::escape:
            sequence_ += c;
            if (c == '[') {
                state_ = State::control_sequence;
            } else {
                out += sequence_;
                state_ = State::ground;
            }
            break;
        case State::control_sequence:
            sequence_ += c;
            if (is_final_byte(c)) {
                finish_sequence(c, out);
                state_ = State::ground;
            }
            break;
        }
    }
}

void OutputTranslator::finish_sequence(char final_byte, std::string& out) {
    const std::string_view parameters = std::string_view(sequence_).substr(2, sequence_.size() - 3);
    if (final_byte == 'm') {
        colour_.apply_sgr(parameters);
        out += target_ == Target::terminal ? colour_.terminal_sgr() : sequence_;
        return;
    }
    out += sequence_;
    if (final_byte == 'J' && parameters == "2" && target_ == Target::terminal) out += CUP_home;
}

void OutputTranslator::clear_screen(std::string& out) {
    if (target_ == Target::terminal) {
        out += ColourTracker().terminal_sgr();
    } else {
        out += SGR_reset;
    }
    out += ED_whole_screen;
    out += CUP_home;
    out += target_ == Target::terminal ? colour_.terminal_sgr() : colour_.pc_sgr();
}
