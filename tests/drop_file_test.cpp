// The drop files as the boards write them (tests/drop_files, byte for byte),
// and as they must not be.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "door/drop_file.h"
#include "support/board_drop_files.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Line = DoorLine::Kind;
// What a board's file says of the caller's line: a log-on at the board's
// own console names none.
constexpr std::optional<Line> local_console;

struct BoardsFile {
    std::string_view path;
    DropFileFormat format;
    std::optional<Line> line;
    std::uint64_t handle;
    milliseconds time_left;
};

// Every one takes ANSI: the boards' writers give the terminal's kind alone.
constexpr auto boards_files = std::to_array<BoardsFile>({
    {"enigma/door32.sys", DropFileFormat::door32_sys, Line::standard, 0, minutes(546)},
    {"enigma/DOOR.SYS", DropFileFormat::door_sys, Line::standard, 0, seconds(15360)},
    {"enigma/DORINFO1.DEF", DropFileFormat::dorinfo_def, Line::standard, 0, minutes(546)},
    {"synchronet/socket/DOOR32.SYS", DropFileFormat::door32_sys, Line::telnet_socket, 5, minutes(30)},
    {"synchronet/stdio/DOOR32.SYS", DropFileFormat::door32_sys, local_console, 0, minutes(30)},
    {"synchronet/DOOR.SYS", DropFileFormat::door_sys, Line::standard, 0, seconds(1800)},
    {"synchronet/DORINFO1.DEF", DropFileFormat::dorinfo_def, Line::standard, 0, minutes(30)},
    {"synchronet/CHAIN.TXT", DropFileFormat::chain_txt, Line::standard, 0, seconds(1800)},
    {"wwiv/chain.txt", DropFileFormat::chain_txt, Line::standard, 0, seconds(1800)},
    {"wwiv/door.sys", DropFileFormat::door_sys, Line::standard, 0, seconds(1740)},
    {"wwiv/dorinfo1.def", DropFileFormat::dorinfo_def, Line::standard, 0, minutes(29)},
    {"mystic/door32.sys", DropFileFormat::door32_sys, Line::standard, 0, minutes(30)},
    {"mystic/DOOR.SYS", DropFileFormat::door_sys, Line::standard, 0, seconds(1800)},
    {"mystic/DORINFO1.DEF", DropFileFormat::dorinfo_def, Line::standard, 0, minutes(30)},
    {"mystic/CHAIN.TXT", DropFileFormat::chain_txt, Line::standard, 0, seconds(1800)},
});

std::optional<Line> kind_of(const DropFile& file) {
    if (!file.line) return std::nullopt;
    return file.line->kind;
}

// A file of these lines, LF after each.
std::string lines_of(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) text.append(line) += '\n';
    return text;
}

// The file with one line (1-based) in place of its own, its line end kept;
// the line cut off the file, and all after it, where `text` is null.
std::string replaced(const std::string& file, int number, const char* text) {
    std::string result;
    std::size_t start = 0;
    for (int line = 1; start < file.size(); ++line) {
        const std::size_t end = file.find('\n', start);
        const std::size_t next = end == std::string::npos ? file.size() : end + 1;
        if (line == number) {
            if (!text) break;
            const bool cr = end != std::string::npos && end > start && file[end - 1] == '\r';
            result.append(text).append(cr ? "\r\n" : "\n");
        } else {
            result.append(file, start, next - start);
        }
        start = next;
    }
    return result;
}

std::string with_line(std::string_view path, int number, const char* text) {
    return replaced(board_drop_file(path), number, text);
}

struct WrongFile {
    std::string_view what;
    DropFileFormat format;
    std::string text;
    int line;
};

}  // namespace

TEST(DropFile, EachFormatIsKnownByItsNameInAnyCase) {
    EXPECT_EQ(drop_file_format("DOOR32.SYS"), DropFileFormat::door32_sys);
    EXPECT_EQ(drop_file_format("/bbs/node1/door32.sys"), DropFileFormat::door32_sys);
    EXPECT_EQ(drop_file_format("C:\\BBS\\NODE1\\Door.Sys"), DropFileFormat::door_sys);
    EXPECT_EQ(drop_file_format("dorinfo1.def"), DropFileFormat::dorinfo_def);
    EXPECT_EQ(drop_file_format("DORINFOA.DEF"), DropFileFormat::dorinfo_def);  // Synchronet's node 10
    EXPECT_EQ(drop_file_format("drop/chain.txt"), DropFileFormat::chain_txt);
    for (std::string_view other : {"DORINFO.DEF", "DORINFO10.DEF", "DOOR32.SYS.bak", "EXITINFO.BBS", "door", ""})
        EXPECT_EQ(drop_file_format(other), std::nullopt) << other;
}

TEST(DropFile, TheBoardsFilesGiveTheLineTheTimeAndAnsi) {
    for (const BoardsFile& board : boards_files) {
        SCOPED_TRACE(board.path);
        EXPECT_EQ(drop_file_format(board.path), board.format);
        const auto parsed = parse_drop_file(board.format, board_drop_file(board.path));
        ASSERT_TRUE(std::holds_alternative<DropFile>(parsed)) << std::get<DropFileError>(parsed).line << ": "
                                                              << std::get<DropFileError>(parsed).reason;
        const DropFile& file = std::get<DropFile>(parsed);
        EXPECT_EQ(kind_of(file), board.line);
        EXPECT_EQ(file.line ? file.line->handle : 0, board.handle);
        EXPECT_EQ(file.time_left, board.time_left);
        EXPECT_TRUE(file.ansi);
    }
    // DOOR.SYS's seconds win over its minutes, which boards round down.
    const auto rounded = parse_drop_file(DropFileFormat::door_sys, with_line("synchronet/DOOR.SYS", 18, "1799"));
    ASSERT_TRUE(std::holds_alternative<DropFile>(rounded));
    EXPECT_EQ(std::get<DropFile>(rounded).time_left, seconds(1799));
}

TEST(DropFile, TheTerminalsThatTakeNoAnsiAreKnownInEachFormat) {
    struct Terminal {
        std::string_view path;
        int line;
        const char* value;
        bool ansi;
    };
    const auto terminals = std::to_array<Terminal>({
        {"synchronet/socket/DOOR32.SYS", 10, "0", false},
        {"synchronet/socket/DOOR32.SYS", 10, "3", true},  // RIP
        {"synchronet/DOOR.SYS", 20, "NG", false},
        {"synchronet/DOOR.SYS", 20, "7E", false},
        {"synchronet/DOOR.SYS", 20, "RIP", true},
        // ANSI without colour: Synchronet's NG with its line 39 Y.
        {"enigma/DOOR.SYS", 20, "NG", true},
        {"synchronet/DORINFO1.DEF", 10, "0", false},
        {"synchronet/CHAIN.TXT", 14, "0", false},
    });
    for (const Terminal& terminal : terminals) {
        const auto format = *drop_file_format(terminal.path);
        const auto parsed = parse_drop_file(format, with_line(terminal.path, terminal.line, terminal.value));
        ASSERT_TRUE(std::holds_alternative<DropFile>(parsed)) << terminal.path << " " << terminal.value;
        EXPECT_EQ(std::get<DropFile>(parsed).ansi, terminal.ansi) << terminal.path << " " << terminal.value;
    }
}

TEST(DropFile, Door32sLineIsStandardForAHandleOfNoneAndNotReadWhereTheLineIsKnown) {
    const auto read = [](const char* comm_type, const char* handle, LineFrom from = LineFrom::drop_file) {
        return parse_drop_file(DropFileFormat::door32_sys,
                               replaced(with_line("synchronet/socket/DOOR32.SYS", 1, comm_type), 2, handle), from);
    };
    EXPECT_EQ(kind_of(std::get<DropFile>(read("1", "7"))), Line::serial);
    EXPECT_EQ(kind_of(std::get<DropFile>(read("1", "-1"))), Line::standard);
    EXPECT_EQ(kind_of(std::get<DropFile>(read("2", "0"))), Line::standard);
    EXPECT_EQ(kind_of(std::get<DropFile>(read("0", "-1"))), local_console);
    const auto unread = read("COM1:", "x", LineFrom::standard);
    ASSERT_TRUE(std::holds_alternative<DropFile>(unread));
    EXPECT_EQ(kind_of(std::get<DropFile>(unread)), Line::standard);
    EXPECT_EQ(std::get<DropFile>(unread).time_left, minutes(30));
}

TEST(DropFile, AWrongFileNamesTheLineThatIsWrong) {
    using enum DropFileFormat;
    const auto wrong_files = std::to_array<WrongFile>({
        {"empty", door32_sys, "", 1},
        {"cut short", door32_sys, with_line("mystic/door32.sys", 7, nullptr), 7},
        {"a comm type of 3", door32_sys, with_line("mystic/door32.sys", 1, "3"), 1},
        {"DOOR.SYS as DOOR32.SYS", door32_sys, board_drop_file("synchronet/DOOR.SYS"), 1},
        {"a handle of -5", door32_sys, with_line("mystic/door32.sys", 2, "-5"), 2},
        {"a handle too large", door32_sys, with_line("mystic/door32.sys", 2, "99999999999999999999999"), 2},
        {"no minutes", door32_sys, with_line("mystic/door32.sys", 9, ""), 9},
        {"minutes 1.", door32_sys, with_line("mystic/door32.sys", 9, "1."), 9},
        {"minutes -1", door32_sys, with_line("mystic/door32.sys", 9, "-1"), 9},
        {"an emulation of 5", door32_sys, with_line("mystic/door32.sys", 10, "5"), 10},
        {"DOOR.SYS of 31 lines", door_sys, with_line("synchronet/DOOR.SYS", 32, nullptr), 32},
        {"no COM port", door_sys, with_line("synchronet/DOOR.SYS", 1, "38400"), 1},
        {"seconds as words", door_sys, with_line("synchronet/DOOR.SYS", 18, "half an hour"), 18},
        {"minutes as words", door_sys, with_line("synchronet/DOOR.SYS", 19, "thirty"), 19},
        {"a graphics mode of ANSI", door_sys, with_line("synchronet/DOOR.SYS", 20, "ANSI"), 20},
        {"DORINFO1.DEF of 11 lines", dorinfo_def, with_line("wwiv/dorinfo1.def", 12, nullptr), 12},
        {"DORINFO1.DEF's COM port", dorinfo_def, with_line("wwiv/dorinfo1.def", 4, "COM1:"), 4},
        {"graphics Y", dorinfo_def, with_line("wwiv/dorinfo1.def", 10, "Y"), 10},
        {"minutes in DORINFO1.DEF", dorinfo_def, with_line("wwiv/dorinfo1.def", 12, "29 min"), 12},
        {"CHAIN.TXT of 29 lines", chain_txt, with_line("synchronet/CHAIN.TXT", 30, nullptr), 30},
        {"DOOR.SYS as CHAIN.TXT", chain_txt, board_drop_file("synchronet/DOOR.SYS"), 1},
        {"ANSI of 2", chain_txt, with_line("wwiv/chain.txt", 14, "2"), 14},
        {"seconds in CHAIN.TXT", chain_txt, with_line("wwiv/chain.txt", 16, "1800 s"), 16},
        {"a year and a day", chain_txt, with_line("wwiv/chain.txt", 16, "31708800"), 16},
    });
    for (const WrongFile& wrong : wrong_files) {
        const auto parsed = parse_drop_file(wrong.format, wrong.text);
        ASSERT_TRUE(std::holds_alternative<DropFileError>(parsed)) << wrong.what;
        const DropFileError& error = std::get<DropFileError>(parsed);
        EXPECT_EQ(error.line, wrong.line) << wrong.what;
        EXPECT_FALSE(error.reason.empty());
    }
    // LF line ends and no line end after the last, a fraction of a minute,
    // blanks around the values.
    const auto fraction = parse_drop_file(DropFileFormat::door32_sys,
                                          lines_of({" 2 ", "1402", "38400", "VoRN HQ", "7", "Jo Doe", "Nightowl", "10",
                                                    "0.05", "1\t"}) + "1");
    ASSERT_TRUE(std::holds_alternative<DropFile>(fraction));
    EXPECT_EQ(std::get<DropFile>(fraction).time_left, milliseconds(3000));
    EXPECT_EQ(std::get<DropFile>(fraction).line->handle, 1402u);
}
