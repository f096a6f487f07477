// The PC text screen in memory: the ANSI driver's rules for the screens'
// texts, without a terminal.

#include <gtest/gtest.h>

#include "console/laid_out_text.h"
#include "console/screen.h"
#include "screens/constant_text.h"
#include "support/screen_text.h"

namespace {

using namespace pc_colour;

Screen after(std::initializer_list<std::string_view> texts) {
    Screen screen;
    for (std::string_view text : texts) screen.write(text);
    return screen;
}


}  // namespace

TEST(Screen, SgrSetsThePcAttributeLeftToRightKeepingWhatItDoesNotName) {
    struct Case {
        std::vector<std::string_view> texts;
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {{"\033[0;1;31;41m"}, attribute(bright_red, red)},
        {{"\033[0;1;31;41m", "\033[40m"}, attribute(bright_red, black)},
        {{"\033[0;1;31;41m", "\033[1;30m"}, attribute(dark_grey, red)},
        {{"\033[0;31m", "\033[1;30m"}, attribute(dark_grey, black)},
        {{"\033[1;37m", "\033[0;0m"}, normal},
        {{"\033[1;34m", "\033[0m"}, normal},
        {{"\033[0;1m"}, attribute(bright_white, black)},
        {{"\033[0;33m"}, attribute(brown, black)},
        {{"\033[1;34m"}, attribute(bright_blue, black)},
        {{"\033[0;1;30;41m"}, attribute(dark_grey, red)},
        {{"\033[0;", "1;3", "1m"}, attribute(bright_red, black)},  // cut between texts
        {{"\033[5;7;99m"}, normal},                                 // parameters the screens never use
    };
    for (const Case& c : cases) {
        Screen screen;
        for (std::string_view text : c.texts) screen.write(text);
        EXPECT_EQ(screen.attribute(), c.attribute) << testing::PrintToString(std::string(c.texts[0]));
    }
}

TEST(Screen, CharactersAndCursorMovesFollowThePcDriver) {
    Screen screen = after({"\033[0;1;31mab\033[3C\033[0;33mc"});
    EXPECT_EQ(row_text(screen, 1, 1, 7), "ab   c ");
    EXPECT_EQ(screen.cell(1, 1).attribute, attribute(bright_red, black));
    EXPECT_EQ(screen.cell(4, 1), Cell{}) << "a cursor move writes nothing";
    EXPECT_EQ(screen.cell(6, 1).attribute, attribute(brown, black));
    EXPECT_EQ(screen.cursor_column(), 7);

    screen.write("\033[29D");
    EXPECT_EQ(screen.cursor_column(), 1) << "not past column 1";
    screen.write("\033[99C");
    EXPECT_EQ(screen.cursor_column(), 80) << "not past column 80";
    screen.write("\033[11;24H");
    EXPECT_EQ(screen.cursor_column(), 24);
    EXPECT_EQ(screen.cursor_row(), 11);
    screen.write("\tx\t");
    EXPECT_EQ(screen.cell(25, 11).character, 'x');
    EXPECT_EQ(screen.cursor_column(), 33) << "tab stops every 8 columns";
    screen.write("\n");
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 12);

    for (int row : {0, 26}) screen.move_cursor(5, row);
    for (int column : {0, 81}) screen.move_cursor(column, 5);
    EXPECT_EQ(screen.cursor_column(), 1) << "a cell off the screen leaves the cursor";
    EXPECT_EQ(screen.cursor_row(), 12);
}

TEST(Screen, TheLastColumnWrapsAtOnceAndTheLastRowScrolls) {
    Screen screen = after({"\033[1;80H", "x"});
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 2) << "the cursor is on the next row at once";

    screen.write("\033[25;1Hbottom\n");
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(row_text(screen, 24, 1, 6), "bottom") << "the screen scrolled up a row";
    EXPECT_EQ(screen.cell(80, 24).character, ' ');
    EXPECT_EQ(screen.cell(80, 1).character, ' ') << "row 1 went off the top";

    screen.write("\033[25;80Hy");
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cell(80, 24).character, 'y') << "a character in the last cell scrolls too";
}

TEST(Screen, EraseAndClearBlankEveryCell) {
    Screen screen = after({"text\033[0;1;31;41m\033[2J"});
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', attribute(bright_red, red)})) << "ED blanks in the current colour";
    EXPECT_EQ(screen.cell(80, 25), screen.cell(1, 1));
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);

    screen.write("\033[5;5Hz");
    screen.clear(normal);
    EXPECT_EQ(screen.cell(5, 5), Cell{}) << "clear_screen blanks in the start-up colour";
    EXPECT_EQ(screen.attribute(), attribute(bright_red, red)) << "and keeps the current colour";
    EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(Screen, ControlBytesLeaveNoMarkAndALongSequenceIsStillOne) {
    Screen screen = after({"a\x01\x07\x1b" "cb", "\033[" + std::string(5000, '1') + "Cz"});
    EXPECT_EQ(row_text(screen, 1, 1, 2), "ab");
    EXPECT_EQ(screen.cell(80, 1).character, 'z') << "a long parameter is still one move, its memory bounded";
}

// ---------------------------------------------------------------------------
// Texts laid out when the program is built
// ---------------------------------------------------------------------------

namespace {

template <ConstantText text>
constexpr LaidOutText<room_for(text)> laid_out{text};

}  // namespace

TEST(LaidOutText, DoesToTheScreenAndTheRecordingWhatItsBytesDo) {
    // Each with every sequence the screens use, those they do not, and the
    // bytes that make no sequence.
    const auto texts = std::to_array<ScreenText>({
        laid_out<"\033[40m\033[2J\033[40m\n\n\033[0;1;31;41mab\033[14C\033[0;1;30mc\n">,
        laid_out<"\033[11;24H\033[0;1;30mProgrammed\033[Cby\033[29D\033[0mro\033[0;1mg\033[19D\033[0;0m">,
        laid_out<"\033[1;34m\tNow\n\033[1;37m\t(416)\t\033[1;34m[S]: \033[0;33mx\r\033[1;31my">,
        laid_out<"z\033[5;7;99m\033[1J\033[3;5fq\033[Hr\033[;9Hs\033(B\x01t\033[0;1;31;41m\033[2J">,
        laid_out<"\033[25;80Hab\n\033[1;30m\033[99Cc\033[40m">,
    });
    for (const ScreenText& text : texts) {
        for (const std::uint8_t start : {normal, attribute(bright_red, red), attribute(dark_grey, black)}) {
            Screen from_bytes = after({"\033[5;5Hold", "\033[13;40Hrows"});
            Screen from_layout = from_bytes;
            from_bytes.write("\033[0m");
            from_layout.write("\033[0m");
            const std::string sgr = "\033[0;" + std::to_string(30 + to_ansi[foreground(start) & 7]) + ";" +
                                    std::to_string(40 + to_ansi[background(start)]) + (start & bright ? ";1m" : "m");
            from_bytes.write(sgr);
            from_layout.write(sgr);
            from_bytes.write(text.text());
            from_layout.write(text);
            EXPECT_EQ(from_layout, from_bytes) << testing::PrintToString(std::string(text.text()));
            EXPECT_EQ(text.colour()(start), from_bytes.attribute()) << testing::PrintToString(std::string(text.text()));
        }
        std::string recorded;
        for (char c : text.text()) recorded += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(text.recorded(), recorded);
    }
}

TEST(LaidOutText, GoesOnASequenceThatATextBeforeLeftCut) {
    constexpr ScreenText rest = laid_out<"1;31mx">;
    Screen screen = after({"\033[0;"});
    screen.write(rest);
    EXPECT_EQ(screen.cell(1, 1), (Cell{'x', attribute(bright_red, black)}));
}
