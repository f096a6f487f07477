// A line typed, edited and echoed into the screen model, without a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/screen_text.h"

#include "console/input/line_editor.h"

namespace {

constexpr Key backspace{8}, erase{127}, del{0, 83}, left{0, 75}, right{0, 77}, home{0, 71}, end{0, 79}, ctrl_a{1},
    ctrl_e{5}, ctrl_u{21}, ctrl_w{23};

void append(std::vector<Key>& keys, std::string_view text) {
    for (char c : text) keys.push_back({static_cast<std::uint8_t>(c)});
}
void append(std::vector<Key>& keys, Key key) { keys.push_back(key); }

// Typed text and keys in the order given.
template <typename... Parts>
std::vector<Key> keys(const Parts&... parts) {
    std::vector<Key> all;
    (append(all, parts), ...);
    return all;
}

void press(LineEditor& editor, const std::vector<Key>& keys) {
    for (const Key& key : keys) EXPECT_TRUE(editor.press(key)) << int{key.code} << "," << int{key.scan_code};
}


using pc_colour::attribute;
constexpr std::uint8_t typed_colour = attribute(pc_colour::bright_red, pc_colour::black);

// A field of dots on row 3 after "Name: ", the cursor on its first dot and
// bright red current.
Screen name_field() {
    Screen screen;
    screen.write("\033[3;1HName: ..............................\033[1;31m");
    screen.move_cursor(7, 3);
    return screen;
}

}  // namespace

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

TEST(LineEditor, EditsAsAShellDoesAndShowsTheLineOverWhatItCovered) {
    struct Case {
        std::vector<Key> keys;
        std::string_view text;
        std::size_t position;
        std::size_t first_word_room = LineEditor::no_room_limit;
    };
    const std::vector<Case> cases = {
        {keys("abc"), "abc", 3},
        {keys("abc", left, left, "X"), "aXbc", 2},
        {keys("abc", home, "X"), "Xabc", 1},
        {keys("abc", ctrl_a, ctrl_e, "X"), "abcX", 4},
        {keys("abc", left, backspace), "ac", 1},
        {keys("abc", erase), "ab", 2},
        {keys("abc", home, del), "bc", 0},
        {keys("abc", del, right), "abc", 3},
        {keys("abc", home, left, backspace, right), "abc", 1},
        {keys(backspace, del, left, right, ctrl_w, ctrl_u), "", 0},
        {keys("one two", left, left, ctrl_u), "wo", 0},
        {keys("one two", ctrl_u), "", 0},
        {keys("one two  ", ctrl_w), "one ", 4},
        {keys("one two", left, ctrl_w), "one o", 4},
        {keys("a b", ctrl_w, ctrl_w), "", 0},
        {keys("one", home, ctrl_w), "one", 0},
        {keys("\x82t\xe9", left, "\xb0"), "\x82t\xb0\xe9", 3},
        // A first word held to 13 characters, as a file name is: what would
        // make it longer is refused, a joining erase too; the words after
        // it and the blanks before it are not held.
        {keys("abcdefghijklmn"), "abcdefghijklm", 13, 13},
        {keys("  abcdefghijklmn"), "  abcdefghijklm", 15, 13},
        {keys("abc def", home, "1234567890XY"), "1234567890abc def", 10, 13},
        {keys("abcdefghijklm x", left, backspace), "abcdefghijklm x", 14, 13},
        {keys("abcdefghijklm x", ctrl_u), "", 0, 13},
        {keys("abcdefghijklm xyzxyzxyzxyzxyz"), "abcdefghijklm xyzxyzxyzxyzxyz", 29, 13},
    };
    for (const Case& c : cases) {
        Screen screen = name_field();
        LineEditor editor(screen, c.first_word_room);
        press(editor, c.keys);
        const std::string trace = testing::PrintToString(std::string(c.text));
        EXPECT_EQ(editor.text(), c.text) << trace;
        EXPECT_EQ(editor.holds_no_word(), c.text.find_first_not_of(' ') == std::string_view::npos) << trace;
        EXPECT_EQ(screen.cursor_column(), 7 + static_cast<int>(c.position)) << trace;
        EXPECT_EQ(screen.cursor_row(), 3) << trace;
        const int line_end = 7 + static_cast<int>(c.text.size());
        EXPECT_EQ(row_text(screen, 3, 7, line_end - 1), c.text) << trace;
        EXPECT_EQ(row_text(screen, 3, line_end, 36), std::string(static_cast<std::size_t>(37 - line_end), '.'))
            << trace << ": the dots come back";
        for (int column = 7; column <= 36; ++column)
            EXPECT_EQ(screen.cell(column, 3).attribute, column < line_end ? typed_colour : pc_colour::normal)
                << trace << " column " << column;
    }
}

TEST(LineEditor, ABackspaceOverABoxShowsItsBracketAgain) {
    Screen screen;
    screen.write("Skill [ ] next");
    screen.move_cursor(8, 1);
    LineEditor editor(screen);
    press(editor, keys("abc"));
    EXPECT_EQ(row_text(screen, 1, 1, 14), "Skill [abcnext") << "the answer overwrites the blank, the ] and the cell after";
    press(editor, keys(backspace, backspace));
    EXPECT_EQ(row_text(screen, 1, 1, 14), "Skill [a] next");
    EXPECT_EQ(screen.cursor_column(), 9);
}

// TAB, VT and FF are white space, as in a redirected input: they part the
// line's words and move the cursor as the screen moves it for them.
TEST(LineEditor, WhiteSpaceTypedMovesTheCursorAsTheScreenDoesAndBackspaceTakesItBack) {
    Screen screen = name_field();
    LineEditor editor(screen);
    press(editor, keys("Jo\tDoe"));
    EXPECT_EQ(row_text(screen, 3, 7, 20), "Jo........Doe.") << "TAB to column 17, over the dots";
    EXPECT_EQ(screen.cursor_column(), 20);
    press(editor, keys(left, left, left, left));
    EXPECT_EQ(screen.cursor_column(), 9) << "Left over the TAB";
    press(editor, keys(end, backspace, backspace, backspace));
    EXPECT_EQ(screen.cursor_column(), 17);
    press(editor, keys(backspace));
    EXPECT_EQ(screen.cursor_column(), 9) << "Backspace takes the TAB back";
    press(editor, keys("\v\fX"));
    EXPECT_EQ(editor.text(), "Jo\v\fX");
    EXPECT_EQ(row_text(screen, 3, 7, 10), "JoX.") << "VT and FF move nothing";
    press(editor, keys(ctrl_w));
    EXPECT_EQ(editor.text(), "Jo\v\f") << "Ctrl-W stops at white space";
    EXPECT_FALSE(editor.holds_no_word());
    press(editor, keys(ctrl_w));
    EXPECT_TRUE(editor.holds_no_word());
    press(editor, keys("\t "));
    EXPECT_TRUE(editor.holds_no_word());

    // At the end of a row TAB stays in the last column; the next character
    // wraps, and on row 25 scrolls, with the editing position found again.
    Screen bottom;
    bottom.move_cursor(75, 25);
    LineEditor at_the_bottom(bottom);
    press(at_the_bottom, keys("\t\tab"));
    EXPECT_EQ(bottom.cell(80, 24).character, 'a');
    EXPECT_EQ(bottom.cell(1, 25).character, 'b');
    press(at_the_bottom, keys(left, left));
    EXPECT_EQ(bottom.cursor_column(), 80);
    EXPECT_EQ(bottom.cursor_row(), 24);
}

TEST(LineEditor, KeysWithoutAPlaceInALineChangeNothing) {
    Screen screen = name_field();
    LineEditor editor(screen);
    press(editor, keys("ab", left));
    const Screen before = screen;
    for (const Key key : std::vector<Key>{
             {13}, {10}, {27}, {3}, {4}, {26}, {31},                // Enter, Escape, Ctrl-C, Ctrl-D ...
             {0, 3}, {0, 59}, {0, 134}, {0, 72}, {0, 80}, {0, 73},  // Ctrl-2, F1, F12, Up, Down, Page Up
             {0, 81}, {0, 82}, {0, 45}, {0, 115}, {0, 147}}) {      // Page Down, Insert, Alt-X, Ctrl-Left, Ctrl-Delete
        EXPECT_FALSE(editor.press(key)) << int{key.code} << "," << int{key.scan_code};
        EXPECT_EQ(editor.text(), "ab");
        EXPECT_TRUE(screen == before) << int{key.code} << "," << int{key.scan_code};
    }
}

// ---------------------------------------------------------------------------
// Lines longer than a row
// ---------------------------------------------------------------------------

TEST(LineEditor, ALineWrapsPastColumn80AndIsEditedAcrossTheRows) {
    Screen screen;
    screen.move_cursor(75, 10);
    LineEditor editor(screen);
    press(editor, keys("abcdefghij"));
    EXPECT_EQ(row_text(screen, 10, 75, 80), "abcdef");
    EXPECT_EQ(row_text(screen, 11, 1, 4), "ghij");
    EXPECT_EQ(screen.cursor_column(), 5);
    press(editor, keys(left, left, left, left, left));
    EXPECT_EQ(screen.cursor_column(), 80);
    EXPECT_EQ(screen.cursor_row(), 10);
    press(editor, keys("X"));
    EXPECT_EQ(row_text(screen, 10, 75, 80), "abcdeX");
    EXPECT_EQ(row_text(screen, 11, 1, 6), "fghij ");
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 11);
    press(editor, keys(home));
    EXPECT_EQ(screen.cursor_column(), 75);
    EXPECT_EQ(screen.cursor_row(), 10);
}

TEST(LineEditor, ALineThatScrollsAtRow25IsEditedWhereItMovedTo) {
    Screen screen;
    screen.write("top\nsecond");
    screen.move_cursor(75, 25);
    LineEditor editor(screen);
    press(editor, keys("abcdefghij"));
    EXPECT_EQ(row_text(screen, 1, 1, 6), "second") << "scrolled up a row";
    EXPECT_EQ(row_text(screen, 24, 75, 80), "abcdef");
    EXPECT_EQ(row_text(screen, 25, 1, 4), "ghij");
    press(editor, keys(home, "X"));
    EXPECT_EQ(editor.text(), "Xabcdefghij");
    EXPECT_EQ(row_text(screen, 24, 75, 80), "Xabcde");
    EXPECT_EQ(row_text(screen, 25, 1, 5), "fghij");
    EXPECT_EQ(screen.cursor_column(), 76);
    EXPECT_EQ(screen.cursor_row(), 24);
    press(editor, keys(end, backspace, backspace, backspace, backspace, backspace, backspace));
    EXPECT_EQ(row_text(screen, 1, 1, 3), "top") << "short enough for its row again, the line scrolls nothing";
    EXPECT_EQ(row_text(screen, 25, 75, 80), "Xabcd ");
    EXPECT_EQ(screen.cursor_column(), 80);
    EXPECT_EQ(screen.cursor_row(), 25);
}

// The echo rule: a character in the last column takes the cursor to the
// next row, and on the last row the screen scrolls, however long the line.
// What shows is the line typed afresh over the screen it began on.
TEST(LineEditor, ALineLongerThanTheScreenScrollsItsStartOffAsTheScreenDoes) {
    Screen screen;
    screen.write("\033[25;1Hab");
    const Screen under = screen;
    LineEditor editor(screen);
    std::string line;
    for (int i = 0; i < 2100; ++i) line += static_cast<char>('a' + i % 26);
    press(editor, keys(line));
    Screen afresh = under;
    afresh.write(line);
    EXPECT_TRUE(screen == afresh) << "2100 characters from column 3 of the last row";
    EXPECT_EQ(screen.cursor_column(), 23);
    EXPECT_EQ(screen.cursor_row(), 25);

    // The line's start is above the top row: the cursor stops there, in
    // its column, and what is typed there moves all that shows.
    press(editor, keys(home));
    EXPECT_EQ(screen.cursor_column(), 3);
    EXPECT_EQ(screen.cursor_row(), 1);
    press(editor, keys("Y", right, right, backspace));
    afresh = under;
    afresh.write("Ya" + line.substr(2));
    afresh.move_cursor(5, 1);
    EXPECT_TRUE(screen == afresh) << "edited above the screen";

    // As long as a terminal's own line, and no longer.
    press(editor, keys(end, std::string(LineEditor::longest_line, 'x')));
    EXPECT_EQ(editor.text().size(), LineEditor::longest_line);
    const Screen full = screen;
    EXPECT_TRUE(editor.press({'z'})) << "refused, but a key of the line";
    EXPECT_TRUE(screen == full);
}

// ---------------------------------------------------------------------------
// Enter
// ---------------------------------------------------------------------------

TEST(LineEditor, FinishingEchoesALineEndAfterTheLine) {
    struct Case {
        int column;
        std::vector<Key> keys;
        int cursor_row;
    };
    for (const Case& c : std::vector<Case>{
             {7, keys("ab", left, left), 4},
             {79, keys("ab"), 5},  // the last column already took the cursor to the next row, as on the PC
         }) {
        Screen screen;
        screen.move_cursor(c.column, 3);
        LineEditor editor(screen);
        press(editor, c.keys);
        EXPECT_EQ(editor.finish(), "ab");
        EXPECT_EQ(row_text(screen, 3, c.column, c.column + 1), "ab");
        EXPECT_EQ(screen.cursor_column(), 1) << c.column;
        EXPECT_EQ(screen.cursor_row(), c.cursor_row) << c.column;
    }
}
