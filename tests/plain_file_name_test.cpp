// The names a door saves under, and those it refuses on every system.

#include <gtest/gtest.h>

#include <string>

#include "system/plain_file_name.h"

TEST(PlainFileName, LettersDigitsDashUnderscoreAndDotsNotFirst) {
    for (std::string_view plain : {"app", "app.txt", "Jo_Doe-1.app.zip", "a", "x.", "nul1", "comx", "con_1", "LPT10",
                                   "1234567890123"})
        EXPECT_TRUE(is_plain_file_name(plain)) << plain;
    using namespace std::string_view_literals;
    for (std::string_view refused : {""sv, "."sv, ".."sv, ".app"sv, "../app"sv, "a/b"sv, "/etc/x"sv, "a\\b"sv,
                                     "c:app"sv, "app txt"sv, "caf\x82"sv, "a*"sv, "tab\t"sv, "a\0b"sv})
        EXPECT_FALSE(is_plain_file_name(refused)) << testing::PrintToString(std::string(refused));
}

TEST(PlainFileName, WindowsDeviceNamesAreRefusedInAnyCaseAndWithAnExtension) {
    for (std::string_view device : {"CON", "con", "Prn", "aux", "NUL", "nul.txt", "NUL.tar.gz", "com1", "COM9.log",
                                    "lpt0", "LPT5."})
        EXPECT_FALSE(is_plain_file_name(device)) << device;
}
