// DOOR32.SYS as boards write it, and as they must not.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "door/drop_file.h"

namespace {

using std::chrono::milliseconds;

// A drop file of eleven lines with those three changed.
std::string door32(std::string comm_type, std::string handle, std::string minutes, std::string emulation,
                   std::string_view line_end = "\r\n") {
    std::string text;
    for (const std::string& line : {comm_type, handle, std::string("38400"), std::string("VoRN HQ"), std::string("7"),
                                    std::string("Jo Doe"), std::string("Nightowl"), std::string("10"), minutes,
                                    emulation, std::string("2")})
        text.append(line).append(line_end);
    return text;
}

struct WrongFile {
    std::string text;
    int line;
};

}  // namespace

TEST(DropFile, TheLineTheTimeAndTheTerminalAreRead) {
    const auto telnet = std::get<DropFile>(parse_door32(door32("2", "7", "45", "1")));
    EXPECT_EQ(telnet.comm_type, DropFile::CommType::telnet);
    EXPECT_EQ(telnet.handle, 7u);
    EXPECT_EQ(telnet.time_left, milliseconds(45 * 60'000));
    EXPECT_TRUE(telnet.ansi);

    // LF line ends, blanks around the values, no line end after the node,
    // a fraction of a minute, a Windows handle, RIP.
    std::string unix_file = door32(" 1 ", "1402", "0.05", "3\t", "\n");
    unix_file.pop_back();
    const auto serial = std::get<DropFile>(parse_door32(unix_file));
    EXPECT_EQ(serial.comm_type, DropFile::CommType::serial);
    EXPECT_EQ(serial.handle, 1402u);
    EXPECT_EQ(serial.time_left, milliseconds(3000));
    EXPECT_TRUE(serial.ansi);

    const auto local_ascii = std::get<DropFile>(parse_door32(door32("0", "0", "0", "0")));
    EXPECT_EQ(local_ascii.comm_type, DropFile::CommType::local);
    EXPECT_EQ(local_ascii.time_left, milliseconds(0));
    EXPECT_FALSE(local_ascii.ansi);
}

TEST(DropFile, AWrongFileNamesTheLineThatIsWrong) {
    const std::string whole = door32("2", "5", "30", "1");
    const auto wrong_files = std::to_array<WrongFile>({
        {"", 1},
        {whole.substr(0, whole.find("Nightowl")), 7},     // cut short
        {door32("2", "5", "30", "1").substr(0, whole.size() - 3), 11},  // the node's line missing
        {door32("3", "5", "30", "1"), 1},
        {door32("COM1:", "5", "30", "1"), 1},  // DOOR.SYS, say
        {door32("2", "-5", "30", "1"), 2},
        {door32("2", "99999999999999999999999", "30", "1"), 2},
        {door32("2", "5", "", "1"), 9},
        {door32("2", "5", "1.", "1"), 9},
        {door32("2", "5", "-1", "1"), 9},
        {door32("2", "5", "half", "1"), 9},
        {door32("2", "5", "30", "5"), 10},
        {door32("2", "5", "30", "ANSI"), 10},
    });
    for (const WrongFile& wrong : wrong_files) {
        const auto parsed = parse_door32(wrong.text);
        ASSERT_TRUE(std::holds_alternative<DropFileError>(parsed)) << testing::PrintToString(wrong.text);
        const DropFileError& error = std::get<DropFileError>(parsed);
        EXPECT_EQ(error.line, wrong.line) << testing::PrintToString(wrong.text);
        EXPECT_FALSE(error.reason.empty());
    }
}
