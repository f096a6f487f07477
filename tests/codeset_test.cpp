// The built-in codesets against the system's own converter.

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/codeset.h"

namespace {

// The system's converter from one codeset to another, opened once.  The PC's
// codeset is IBM437 to glibc and CP437 to musl: both names are tried.
class Conversion {
public:
    Conversion(const char* to, const char* from) {
        for (const char* to_name : spellings(to))
            for (const char* from_name : spellings(from))
                if (conversion_ == closed) conversion_ = iconv_open(to_name, from_name);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion() {
        if (conversion_ != closed) iconv_close(conversion_);
    }

    explicit operator bool() const { return conversion_ != closed; }

    // One character converted, or nothing where the target lacks it: glibc
    // refuses such a character, musl writes a '*' and counts it as a
    // conversion that is not exact.
    std::optional<std::string> operator()(std::string input) const {
        iconv(conversion_, nullptr, nullptr, nullptr, nullptr);
        char output[16];
        char* in = input.data();
        std::size_t in_left = input.size();
        char* out = output;
        std::size_t out_left = sizeof output;
        const bool whole = iconv(conversion_, &in, &in_left, &out, &out_left) == 0 &&
                           iconv(conversion_, nullptr, nullptr, &out, &out_left) == 0;
        return whole ? std::optional(std::string(output, out)) : std::nullopt;
    }

private:
    static std::vector<const char*> spellings(const char* name) {
        if (std::string_view(name) == "IBM437") return {"IBM437", "CP437"};
        return {name};
    }

    static inline const iconv_t closed = reinterpret_cast<iconv_t>(-1);
    iconv_t conversion_ = closed;
};

std::string byte(int value) { return std::string(1, static_cast<char>(value)); }

}  // namespace

TEST(Codeset, EveryEightBitTableAgreesWithIconv) {
    for (const char* name : {"ISO-8859-1", "ISO-8859-15", "CP1252", "KOI8-R", "IBM437"}) {
        const Codeset codeset = Codeset::named(name);
        EXPECT_FALSE(codeset.utf8()) << name;
        const Conversion from_pc(name, "IBM437"), to_pc("IBM437", name);
        if (!from_pc || !to_pc) {
            ADD_FAILURE() << "iconv converts neither way between " << name << " and the PC's IBM437 (CP437)";
            continue;
        }
        for (int c = 128; c < 256; ++c) {
            const auto own = from_pc(byte(c));
            const std::string_view encoded = codeset.encode(static_cast<unsigned char>(c));
            if (own) {
                EXPECT_EQ(encoded, *own) << name << ", CP437 " << c;
            } else {
                ASSERT_EQ(encoded.size(), 1u) << name << ", CP437 " << c;
                EXPECT_LT(static_cast<unsigned char>(encoded[0]), 128) << name << ", CP437 " << c << ": a stand-in";
            }
            EXPECT_EQ(byte(codeset.typed(static_cast<unsigned char>(c))), to_pc(byte(c)).value_or("?"))
                << name << ", byte " << c;
        }
    }
}

TEST(Codeset, Utf8GetsTheUtf8FormOfEveryCharacter) {
    const Codeset utf8 = Codeset::named("UTF-8");
    const Conversion from_pc("UTF-8", "IBM437");
    ASSERT_TRUE(from_pc) << "iconv cannot convert the PC's IBM437 (CP437) to UTF-8";
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(utf8.encode(static_cast<unsigned char>(c)), from_pc(byte(c)).value_or("(none)")) << c;
}

TEST(Codeset, TheLocalesNamesInTheirSpellings) {
    struct Case {
        const char* name;
        bool utf8;
        std::string_view e_acute;  // how CP437 130 is sent
    };
    for (const Case& c : std::vector<Case>{
             {"UTF-8", true, "\xc3\xa9"}, {"utf8", true, "\xc3\xa9"}, {"ANSI_X3.4-1968", true, "\xc3\xa9"},
             {"US-ASCII", true, "\xc3\xa9"}, {"ascii", true, "\xc3\xa9"}, {"ISO8859-1", false, "\xe9"},
             {"iso-8859-15", false, "\xe9"}, {"windows-1252", false, "\xe9"}, {"koi8r", false, "?"},
             {"cp437", false, "\x82"}, {"EUC-JP", false, "?"}, {"", false, "?"}, {"UTF-16", false, "?"}}) {
        const Codeset codeset = Codeset::named(c.name);
        EXPECT_EQ(codeset.utf8(), c.utf8) << c.name;
        EXPECT_EQ(codeset.encode(130), c.e_acute) << c.name;
    }
}

TEST(Codeset, WhatACodesetLacksHasAnAsciiStandIn) {
    struct Case {
        unsigned char character;
        std::string_view latin_1, ascii;
    };
    for (const Case& c : std::vector<Case>{
             {219, "#", "#"}, {178, "%", "%"}, {177, ":", ":"}, {176, ".", "."}, {220, "_", "_"},
             {223, "\"", "\""}, {179, "|", "|"}, {186, "|", "|"}, {196, "-", "-"}, {205, "-", "-"},
             {218, "+", "+"}, {197, "+", "+"}, {206, "+", "+"}, {221, "?", "?"}, {225, "\xdf", "?"},
             {224, "?", "?"}, {255, "\xa0", "?"}}) {
        EXPECT_EQ(Codeset::named("ISO-8859-1").encode(c.character), c.latin_1) << int{c.character};
        EXPECT_EQ(Codeset::named("EUC-JP").encode(c.character), c.ascii) << int{c.character};
    }
    // KOI8-R has the PC's lines and blocks of its own.
    EXPECT_EQ(Codeset::named("KOI8-R").encode(219), "\x8d");
    EXPECT_EQ(Codeset::named("KOI8-R").encode(205), "\xa0");
}

TEST(Codeset, ATypedByteIsTheCodesetsCharacterInCp437) {
    EXPECT_EQ(Codeset::named("ISO-8859-1").typed(0xe9), 0x82) << "é";
    EXPECT_EQ(Codeset::named("ISO-8859-1").typed(0xdf), 0xe1) << "ß";
    EXPECT_EQ(Codeset::named("ISO-8859-1").typed(0x85), '?') << "a C1 control";
    EXPECT_EQ(Codeset::named("ISO-8859-15").typed(0xa4), '?') << "€";
    EXPECT_EQ(Codeset::named("CP1252").typed(0x81), '?') << "no character at all";
    EXPECT_EQ(Codeset::named("KOI8-R").typed(0x8d), 219) << "█";
    EXPECT_EQ(Codeset::named("KOI8-R").typed(0xc1), '?') << "а";
    EXPECT_EQ(Codeset::named("EUC-JP").typed(0xe9), '?');
    EXPECT_EQ(Codeset::named("UTF-8").typed(0xe9), '?') << "a lone byte is no UTF-8 character";
}
