// The CP437 table against the system's own converter: iconv's CP437, or
// Windows' code page 437.

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "system/cp437.h"
#include "console/codeset.h"

namespace {

// The UTF-8 of a CP437 byte as the system converts it; empty where it fails,
// nothing where the system has no such conversion.
std::optional<std::string> system_utf8(unsigned char byte) {
    char narrow = static_cast<char>(byte);
#if defined(_WIN32)
    wchar_t wide = 0;
    if (MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &narrow, 1, &wide, 1) != 1) return std::string();
    char output[8];
    const int length = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, output, sizeof output, nullptr, nullptr);
    return std::string(output, static_cast<std::size_t>(length > 0 ? length : 0));
#else
    iconv_t conversion = iconv_open("UTF-8", "CP437");
    if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char output[16];
    char* in = &narrow;
    std::size_t in_left = 1;
    char* out = output;
    std::size_t out_left = sizeof output;
    const std::size_t result = iconv(conversion, &in, &in_left, &out, &out_left);
    iconv_close(conversion);
    return result == static_cast<std::size_t>(-1) ? std::string() : std::string(output, out);
#endif
}

}  // namespace

TEST(Cp437, EveryUpperByteBecomesTheUtf8OfTheSystemsCp437) {
    const Codeset encoder = Codeset::named("UTF-8");
    for (int byte = 128; byte < 256; ++byte) {
        const auto expected = system_utf8(static_cast<unsigned char>(byte));
        ASSERT_TRUE(expected) << "the system converts no CP437 to UTF-8";
        EXPECT_EQ(encoder.encode(static_cast<unsigned char>(byte)), *expected) << "byte " << byte;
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
