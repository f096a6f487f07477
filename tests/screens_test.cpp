// The title screen, the submission notice and the credits as a user sees
// them: cells, colours and the cursor through libvterm, for both programs;
// and the screen texts byte for byte in a redirected run.

#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "screens/colours.h"
#include "support/crlf.h"
#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"
#include "support/terminal_test.h"

namespace {

// The PC's colours as libvterm's palette indexes: ANSI order, the bright
// ones 8 up.
constexpr int black = 0, red = 1, brown = 3, light_grey = 7, dark_grey = 8, bright_red = 9, bright_blue = 12,
              bright_white = 15;

bool is_empty(const ScreenCell& cell) { return cell.character == U' ' && cell.background == black; }

// Whether the C library has the locale and converts in it as Latin-1: musl
// takes any name and speaks UTF-8 in it all the same.
bool converts_as_latin1(const char* locale) {
    if (!std::setlocale(LC_CTYPE, locale)) return false;
    wchar_t e_acute = 0;
    std::mbtowc(nullptr, nullptr, 0);
    const bool latin1 = std::mbtowc(&e_acute, "\xe9", 1) == 1 && e_acute == L'\xe9';
    std::setlocale(LC_CTYPE, "C");
    return latin1;
}

// All the answers on one line: the interview runs through without waiting.
std::string answers_on_one_line() {
    std::string line = "app";
    for (std::string_view answer : example_answers) {
        line += ' ';
        line += answer;
    }
    return line + "\r";
}

class Screens : public TerminalTest {
protected:
    // From the title to the first closing screen.
    TerminalSession& interview(const std::filesystem::path& program, bool bold_is_bright = true) {
        start(program, bold_is_bright);
        press("\r");
        press(answers_on_one_line());
        return *session_;
    }
};

// The recording of a whole run of a program.
std::string recording(const std::filesystem::path& program) {
    ScratchDirectory directory;
    return run_piped(program, directory.path(), example_input_lines("app") + "ab").output;
}

// The ten logo rows as the title screen wrote them, line ends left off.
std::vector<std::string> logo_rows(const std::string& recorded) {
    const std::string opening = with_crlf("\033[40m\033[2J\033[40m\n\n\n\n\n");
    std::size_t at = recorded.find(opening);
    EXPECT_NE(at, std::string::npos);
    at += opening.size();
    std::vector<std::string> rows;
    for (int i = 0; i < 10; ++i) {
        const std::size_t end = recorded.find("\r\n", at);
        rows.push_back(recorded.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(recorded.compare(at, 4, "\r\n\r\n"), 0) << "the title line follows";
    return rows;
}

std::vector<std::string> escape_sequences(const std::string& text) {
    static const std::regex sequence("\033\\[[0-9;]*[A-Za-z]");
    return {std::sregex_token_iterator(text.begin(), text.end(), sequence), std::sregex_token_iterator()};
}

}  // namespace

// ---------------------------------------------------------------------------
// Title screen
// ---------------------------------------------------------------------------

TEST_F(Screens, TheTitleLineHasItsTwentySevenRuns) {
    struct Run {
        int first, last;
        const char* text;
        int colour;
    };
    const Run runs[] = {
        {1, 1, "V", bright_red}, {2, 2, "e", red},          {3, 6, "xiL ", dark_grey}, {7, 7, "[", red},
        {8, 8, "V", bright_red}, {9, 9, "o", red},          {10, 11, "RN", dark_grey}, {12, 12, "]", red},
        {26, 26, "A", brown},    {27, 27, "P", red},        {28, 29, "PL", dark_grey}, {30, 30, "i", brown},
        {31, 31, "C", red},      {32, 33, "AT", dark_grey}, {34, 34, "i", brown},      {35, 35, "O", red},
        {36, 37, "N ", dark_grey}, {38, 38, "G", bright_red}, {39, 39, "E", red},      {40, 44, "NERAT", dark_grey},
        {45, 45, "o", brown},    {46, 47, "R ", red},       {48, 48, "v", brown},      {49, 50, ".0", red},
        {51, 53, "01\xc3\x9f", dark_grey},
    };
    for (const auto& [program, bold_is_bright] : {std::pair{appgen_program, true}, std::pair{appgen_plain_program, true},
                                                   std::pair{appgen_program, false}}) {
        TerminalSession& session = start(program, bold_is_bright);
        for (const Run& run : runs) {
            EXPECT_EQ(session.text(18, run.first, run.last), run.text);
            for (int column = run.first; column <= run.last; ++column) {
                if (session.cell(column, 18).character == U' ') continue;
                EXPECT_EQ(session.cell(column, 18).foreground, run.colour) << "column " << column;
                EXPECT_EQ(session.cell(column, 18).background, black) << "column " << column;
            }
        }
        for (int column = 13; column <= 25; ++column) EXPECT_TRUE(is_empty(session.cell(column, 18)));
        for (int column = 54; column <= 80; ++column) EXPECT_TRUE(is_empty(session.cell(column, 18)));
        for (int row : {16, 17, 19, 20, 21, 25}) EXPECT_EQ(session.text(row), std::string(80, ' ')) << row;
        EXPECT_EQ(session.cursor_column(), 1);
        EXPECT_EQ(session.cursor_row(), 20);
    }
}

TEST_F(Screens, TheLogoFollowsItsConstructionRules) {
    TerminalSession& session = start(appgen_program);
    const std::set<char32_t> on_red = {U'░', U'▒', U'▓', U'█', U' '};
    const std::set<char32_t> on_black = {U'▀', U'▄', U'█'};
    enum { BR, R, DG };
    auto tone = [](const ScreenCell& cell) {
        return std::make_pair(cell.foreground == bright_red ? BR : cell.foreground == red ? R : DG, cell.background);
    };
    using Tone = std::pair<int, int>;
    const std::vector<std::set<Tone>> row_tones = {
        {{BR, black}, {BR, red}},
        {{BR, red}, {BR, black}},
        {{BR, red}, {BR, black}, {R, black}},
        {{BR, red}, {R, black}},
        {{BR, red}, {DG, red}},
        {{DG, red}, {R, black}},
        {{DG, red}, {DG, black}},
        {{DG, red}},
        {{DG, red}, {DG, black}},
        {{DG, black}, {DG, red}},
    };
    for (int row = 1; row <= 25; ++row) {
        std::set<Tone> tones;
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell cell = session.cell(column, row);
            const bool in_a_box = (column >= 15 && column <= 26) || (column >= 30 && column <= 35) ||
                                  (column >= 39 && column <= 49) || (column >= 53 && column <= 64);
            if (row < 6 || row > 15 || !in_a_box) {
                if (row != 18) {
                    EXPECT_TRUE(is_empty(cell)) << "column " << column << " row " << row;
                }
                continue;
            }
            if (is_empty(cell)) continue;
            EXPECT_TRUE(cell.background == red ? on_red.contains(cell.character) : on_black.contains(cell.character))
                << "column " << column << " row " << row;
            EXPECT_TRUE(cell.foreground == bright_red || cell.foreground == red || cell.foreground == dark_grey);
            tones.insert(tone(cell));
            if (row == 10 && cell.foreground == dark_grey) {
                EXPECT_EQ(column, 26) << "the one dark-grey cell of row 10";
            }
        }
        if (row < 6 || row > 15) continue;
        EXPECT_EQ(tones, row_tones[row - 6]) << "logo row " << row - 5;
        EXPECT_FALSE(is_empty(session.cell(15, row))) << "column 15 is drawn on row " << row;
    }
    EXPECT_EQ(session.cell(26, 10).foreground, dark_grey);
    EXPECT_EQ(session.cell(26, 10).background, red);
}

TEST(TitleScreenText, RowsStartAndEndAsTheRulesSayAndUseOnlyTheirSequences) {
    const std::string recorded = recording(appgen_plain_program);
    const std::vector<std::string> rows = logo_rows(recorded);
    const std::set<std::string> row_colours = {"\033[0;1;31m", "\033[0;1;31;41m", "\033[0;31m", "\033[0;1;30m",
                                               "\033[0;1;30;41m"};
    const std::set<std::string> row_moves = {"\033[3C", "\033[4C", "\033[5C", "\033[9C", "\033[10C"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string start = i == 1 ? "\033[14C" : "\033[0;1m\033[14C";
        ASSERT_TRUE(rows[i].starts_with(start)) << "row " << i + 1;
        const std::string body = rows[i].substr(start.size());
        EXPECT_TRUE(body.starts_with("\033[0;")) << "a colour before the first cell of row " << i + 1;
        bool on_red = false;
        for (const std::string& sequence : escape_sequences(body)) {
            if (sequence == "\033[40m") {
                EXPECT_TRUE(body.ends_with("\033[40m")) << "black again only at the end of row " << i + 1;
                on_red = false;
                continue;
            }
            EXPECT_TRUE(row_colours.contains(sequence) || row_moves.contains(sequence))
                << testing::PrintToString(sequence) << " in row " << i + 1;
            if (row_colours.contains(sequence)) on_red = sequence.ends_with(";41m");
        }
        EXPECT_FALSE(on_red) << "row " << i + 1 << " ends its line with a black background";
    }
    EXPECT_FALSE(rows[0].ends_with("\033[40m"));
    EXPECT_FALSE(rows[9].ends_with("\033[40m"));
    for (std::size_t i = 1; i < 9; ++i) EXPECT_TRUE(rows[i].ends_with("\033[40m")) << "row " << i + 1;
    for (const std::string& row : rows)
        for (unsigned char c : row)
            EXPECT_TRUE(c == '\033' || (c >= '0' && c <= ';') || c == '[' || c == 'm' || c == 'C' || c == ' ' ||
                        c == 0xB0 || c == 0xB1 || c == 0xB2 || c == 0xDB || c == 0xDC || c == 0xDF)
                << "byte " << int(c);
}

// ---------------------------------------------------------------------------
// Closing screens
// ---------------------------------------------------------------------------

TEST_F(Screens, TheNoticeListsTheBoardsAtTheirTabStops) {
    TerminalSession& session = interview(appgen_program);
    struct Piece {
        int row, column;
        const char* text;
        int colour;
    };
    const Piece pieces[] = {
        {1, 9, "Now, Please ZIP your application and send it to ANY VoRN", bright_blue},
        {2, 9, "support Board:", bright_blue},
        {3, 9, "Cold Circuit", bright_blue}, {3, 25, "(416) 555-0117", bright_white},
        {3, 41, "[S]: ", bright_blue}, {3, 46, "Marrow", bright_white},
        {4, 9, "Dead Air BBS", bright_blue}, {4, 25, "(905) 555-0162", bright_white},
        {4, 41, "[S]: ", bright_blue}, {4, 46, "Kestrel", bright_white},
        {5, 9, "Static Pulse", bright_blue}, {5, 21, " (VoRN WHQ)  ", bright_white},
        {5, 34, "(613) 555-0190", bright_white}, {5, 48, "     ", bright_white},
        {5, 53, "[S]: ", bright_blue}, {5, 58, "Vexil", bright_white},
    };
    for (const Piece& piece : pieces) {
        const int last = piece.column + static_cast<int>(std::string_view(piece.text).size()) - 1;
        EXPECT_EQ(session.text(piece.row, piece.column, last), piece.text);
        for (int column = piece.column; column <= last; ++column) {
            const ScreenCell cell = session.cell(column, piece.row);
            // A blank shows only its background.
            if (cell.character != U' ') {
                EXPECT_EQ(cell.foreground, piece.colour) << piece.text << " column " << column;
            }
            EXPECT_EQ(cell.background, black);
        }
    }
    EXPECT_EQ(session.text(1, 1, 8), std::string(8, ' '));
    EXPECT_EQ(session.cursor_column(), 63) << "right after the headquarters operator's handle";
    EXPECT_EQ(session.cursor_row(), 5);
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(session.text(row), std::string(80, ' '));
}

TEST_F(Screens, TheCreditLineEndsShadedWordByWordWhateverTheTerminalMakesOfBold) {
    struct Span {
        int first, last;
        int colour;  // -1: never written
    };
    const Span spans[] = {
        {24, 24, dark_grey}, {25, 26, light_grey}, {27, 33, bright_white}, {34, 34, -1}, {35, 35, dark_grey},
        {36, 36, bright_white}, {37, 37, -1}, {38, 38, dark_grey}, {39, 39, light_grey}, {40, 42, bright_white},
        {43, 43, -1}, {44, 44, dark_grey}, {45, 45, light_grey}, {46, 46, bright_white}, {47, 47, -1},
        {48, 48, dark_grey}, {49, 49, light_grey}, {50, 53, bright_white},
    };
    for (bool bold_is_bright : {true, false}) {
        TerminalSession& session = interview(appgen_plain_program, bold_is_bright);
        EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]");
        for (const Span& span : spans) {
            for (int column = span.first; column <= span.last; ++column) {
                const ScreenCell cell = session.cell(column, 11);
                if (span.colour < 0) {
                    EXPECT_TRUE(is_empty(cell)) << "column " << column;
                } else {
                    EXPECT_EQ(cell.foreground, span.colour) << "column " << column << " bold-is-bright " << bold_is_bright;
                    EXPECT_FALSE(cell.bold) << "no heavier font";
                }
            }
        }
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (row != 11 || column < 24 || column > 53) {
                    EXPECT_TRUE(is_empty(session.cell(column, row))) << column << "," << row;
                }
            }
        }
        EXPECT_EQ(session.cursor_column(), 49);
        EXPECT_EQ(session.cursor_row(), 11);
    }
}

TEST_F(Screens, AppgenWaitsForTwoKeysAtTheEndAndAppgenPlainForOne) {
    for (const auto& [program, keys] : {std::pair{appgen_program, 2}, std::pair{appgen_plain_program, 1}}) {
        TerminalSession& session = interview(program);
        for (int key = 1; key < keys; ++key) {
            press("k");
        }
        EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]") << program;
        session.type("k");
        const int status = session.wait_for_exit();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
        EXPECT_EQ(session.text(11, 24, 53), "Programmed by Vexil -/- [VoRN]") << "the credits stay";
        EXPECT_EQ(session.cursor_column(), 1) << "the shell's prompt gets a line of its own";
        EXPECT_EQ(session.cursor_row(), 12);
    }
}

TEST(ClosingScreens, OnlyAppgenHoldsTheNoticeAndItsBoards) {
    auto binary = [](const std::filesystem::path& program) {
        std::ifstream in(program, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string appgen = binary(appgen_program), plain = binary(appgen_plain_program);
    for (const char* text : {"ZIP your application", "support Board:", "(VoRN WHQ)", "[S]: ", "Cold Circuit",
                             "Static Pulse", "555-0190", "Kestrel"}) {
        EXPECT_NE(appgen.find(text), std::string::npos) << text;
        EXPECT_EQ(plain.find(text), std::string::npos) << text;
    }
    EXPECT_NE(plain.find("Programmed"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Screen texts in a redirected run
// ---------------------------------------------------------------------------

TEST(ScreenTexts, ARedirectedRunHoldsEachScreenTextByteForByteWithCrLf) {
    const std::string title_line =
        "\n\n\033[0;1;31mV\033[0;31me\033[0;1;30mxiL \033[0;31m[\033[0;1;31mV\033[0;31mo\033[0;1;30mRN\033[0;31m]"
        "\033[13C\033[0;33mA\033[0;31mP\033[0;1;30mPL\033[0;33mi\033[0;31mC\033[0;1;30mAT\033[0;33mi\033[0;31mO"
        "\033[0;1;30mN \033[0;1;31mG\033[0;31mE\033[0;1;30mNERAT\033[0;33mo\033[0;31mR \033[0;33mv\033[0;31m.0"
        "\033[0;1;30m01\341\n\n";
    const std::string notice =
        "\033[1;34m\tNow, Please ZIP your application and send it to ANY VoRN\n\033[1;34m\tsupport Board:"
        "\033[1;34m\n\tCold Circuit\t\033[1;37m(416) 555-0117\t\033[1;34m[S]: \033[1;37mMarrow"
        "\033[1;34m\n\tDead Air BBS\t\033[1;37m(905) 555-0162\t\033[1;34m[S]: \033[1;37mKestrel"
        "\033[1;34m\n\tStatic Pulse\033[1;37m (VoRN WHQ)  \033[1;37m(613) 555-0190     \033[1;34m[S]: \033[1;37mVexil";
    const std::string credits =
        "\033[40m\033[2J\033[11;24H\033[0;1;30mProgrammed\033[Cby\033[CVexil\033[C-/-\033[C[VoRN]\033[29D"
        "\033[0mrogrammed\033[Cby\033[CVexil\033[C-/-\033[C[VoRN]\033[29D"
        "\033[0mro\033[0;1mgrammed\033[2Cy\033[3Cxil\033[3C-\033[3CoRN]\033[19D"
        "\033[0;1;30mb\033[2CV\033[5C-\033[3C[\033[0m";

    const std::string with_notice = recording(appgen_program);
    const std::string plain = recording(appgen_plain_program);
    for (const std::string* recorded : {&with_notice, &plain}) {
        EXPECT_TRUE(recorded->starts_with(with_crlf("\033[40m\033[2J\033[40m\n\n\n\n\n\033[0;1m\033[14C")));
        EXPECT_NE(recorded->find(with_crlf(title_line)), std::string::npos);
        EXPECT_TRUE(recorded->ends_with(credits));
    }
    const std::size_t at = with_notice.find(with_crlf(notice));
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(with_notice.substr(at + with_crlf(notice).size()), credits) << "the credits follow the notice";
    EXPECT_EQ(plain.find("ZIP"), std::string::npos);

    // The texts use their vocabulary and no other sequence.
    std::set<std::string_view> vocabulary(colour::vocabulary.begin(), colour::vocabulary.end());
    vocabulary.insert(layout::vocabulary.begin(), layout::vocabulary.end());
    for (const std::string& text : {title_line, notice, credits})
        for (const std::string& sequence : escape_sequences(text))
            EXPECT_TRUE(vocabulary.contains(sequence)) << testing::PrintToString(sequence);

    // The terminal's name and colours leave a recording as it is.
    ScratchDirectory directory;
    const PipedRun under_screen =
        run_piped({.program = appgen_program,
                   .directory = directory.path(),
                   .wrapper = {"env", "TERM=screen", "COLORTERM=truecolor", "APPGEN_COLOURS=pc"}},
                  example_input_lines("app") + "ab");
    EXPECT_EQ(under_screen.output, with_notice);
}

// ---------------------------------------------------------------------------
// A terminal of another character set
// ---------------------------------------------------------------------------

TEST_F(Screens, ALatin1TerminalGetsItsOwnBytesAndStandInsForTheBlocks) {
    TerminalSession::Options options;
    options.program = appgen_plain_program;
    options.locale = "en_US.ISO-8859-1";
    if (!converts_as_latin1(options.locale.c_str()))
        GTEST_SKIP() << "no Latin-1 locale (glibc's localedef -i en_US -f ISO-8859-1)";
    TerminalSession& session = start(options);
    EXPECT_EQ(session.output().find('\xe2'), std::string::npos) << "no UTF-8";
    EXPECT_EQ(session.text(6, 15, 18), "#%%:") << "the logo reads in ASCII stand-ins";
    // libvterm shows only 7 bits of a byte that is no UTF-8: the bytes tell.
    EXPECT_NE(session.output().find("01\xdf"), std::string::npos) << "Latin-1 has the title's sharp s";

    press("\r");
    line("caf\xe9");  // typed in Latin-1
    line("Jos\xe9");
    EXPECT_NE(session.output().find("Jos\xe9"), std::string::npos) << "echoed in Latin-1";
    press("\x04");
    EXPECT_TRUE(directory_.read("caf\xe9").starts_with("Handle : Jos\x82\r\n")) << "a file name as typed, the answer in CP437";
}
