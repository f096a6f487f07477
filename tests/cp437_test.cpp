// The CP437 table against the system's own converter.

#include <iconv.h>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/codeset.h"

namespace {

std::string iconv_convert(const char* to, const char* from, std::string input) {
    iconv_t conversion = iconv_open(to, from);
    if (conversion == reinterpret_cast<iconv_t>(-1)) return "(no conversion)";
    char output[16];
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output;
    std::size_t out_left = sizeof output;
    const std::size_t result = iconv(conversion, &in, &in_left, &out, &out_left);
    iconv_close(conversion);
    return result == static_cast<std::size_t>(-1) ? "(failed)" : std::string(output, out);
}

}  // namespace

TEST(Cp437, EveryUpperByteBecomesTheUtf8OfIconvsCp437) {
    const Codeset encoder = Codeset::named("UTF-8");
    for (int byte = 128; byte < 256; ++byte) {
        const std::string expected = iconv_convert("UTF-8", "CP437", std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(encoder.encode(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
        EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(static_cast<unsigned char>(byte))), byte);
    }
}

TEST(Cp437, TypedUtf8BecomesCp437AndWhatItLacksAQuestionMark) {
    EXPECT_EQ(cp437::from_utf8("Jos\u00e9 \u00df\u2591\n"), "Jos\x82 \xe1\xb0\n");
    EXPECT_EQ(cp437::from_utf8("\u20ac1"), "?1") << "no euro sign on the PC";
    EXPECT_EQ(cp437::from_utf8("a\xc3"), "a?") << "a cut character";
    EXPECT_EQ(cp437::from_utf8("\xff\xa9z"), "??z") << "bytes that are no UTF-8";
    EXPECT_EQ(cp437::from_utf8("\xe0\x80\x80" "a"), "???a") << "an overlong NUL is no NUL";
}
