// The renderer against a real terminal emulator: whatever the screen went
// through, libvterm shows what the screen holds, and only what changed is
// sent.

#include <vterm.h>

#include <random>

#include <gtest/gtest.h>

#include "system/cp437.h"
#include "console/vt_renderer.h"

namespace {

using namespace pc_colour;

VtRenderer::Glyphs utf8_glyphs() {
    VtRenderer::Glyphs glyphs;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 32 || byte == 127) glyphs[byte] = byte == 0 ? " " : "?";
        else cp437::append_utf8(glyphs[byte], cp437::to_unicode(static_cast<unsigned char>(byte)));
    }
    return glyphs;
}

// libvterm's palette index of a PC colour: ANSI order, bright ones 8 up.
int palette_index(std::uint8_t pc) { return to_ansi[pc & 0x07] + (pc & bright ? 8 : 0); }

class Terminal {
public:
    explicit Terminal(bool line_feed_returns, int columns = 80, int rows = 25, bool bright_as_bold = false)
        : line_feed_returns_(line_feed_returns),
          bright_as_bold_(bright_as_bold),
          renderer_({utf8_glyphs(), line_feed_returns, bright_as_bold}, sent_, [this] { return window_; }) {
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, 1);
        vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), bright_as_bold ? 1 : 0);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vterm_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // What the renderer sent, as the program writes it.
    std::string show(const Screen& screen, int columns = 80, int rows = 25) {
        window_ = {columns, rows};
        sent_.clear();
        renderer_.update(screen);
        feed(sent_);
        return sent_;
    }
    // Bytes reaching the emulator, after the kernel's LF to CR LF if on.
    void feed(std::string_view bytes) {
        std::string received;
        for (char c : bytes) {
            if (c == '\n' && line_feed_returns_) received += '\r';
            received += c;
        }
        vterm_input_write(vterm_, received.data(), received.size());
    }
    void resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }
    VtRenderer& renderer() { return renderer_; }

    // The first cell that does not look as the screen says, or "".
    std::string difference(const Screen& screen) const {
        for (int row = 1; row <= Screen::height; ++row)
            for (int column = 1; column <= Screen::width; ++column) {
                const Cell& want = screen.cell(column, row);
                VTermScreenCell got{};
                vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &got);
                const char32_t character = got.chars[0] ? static_cast<char32_t>(got.chars[0]) : U' ';
                const bool blank = want.character == ' ' || want.character == 0 || want.character == 255;
                const bool same = character == cp437::to_unicode(want.character) &&
                                  VTERM_COLOR_IS_INDEXED(&got.bg) &&
                                  got.bg.indexed.idx == palette_index(background(want.attribute)) &&
                                  (blank || (VTERM_COLOR_IS_INDEXED(&got.fg) &&
                                             got.fg.indexed.idx == palette_index(foreground(want.attribute)))) &&
                                  (bright_as_bold_ ? blank || got.attrs.bold == ((want.attribute & bright) != 0)
                                                   : !got.attrs.bold);
                if (!same)
                    return "cell " + std::to_string(column) + "," + std::to_string(row) + ": wanted " +
                           std::to_string(want.character) + " in " + std::to_string(want.attribute) + ", shown U+" +
                           std::to_string(character);
            }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
        if (cursor.col + 1 != screen.cursor_column() || cursor.row + 1 != screen.cursor_row())
            return "cursor at " + std::to_string(cursor.col + 1) + "," + std::to_string(cursor.row + 1);
        return "";
    }

private:
    bool line_feed_returns_;
    bool bright_as_bold_;
    std::string sent_;
    WindowSize window_{80, 25};
    VtRenderer renderer_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// Screen texts of the kind the program writes: colours, moves, clears,
// CP437 characters, line ends (with a scroll now and then).
std::string random_text(std::mt19937& random) {
    static const auto pieces = std::to_array<std::string_view>({
        "\033[0;1;31m", "\033[0;31m", "\033[1;30m", "\033[0;1;30;41m", "\033[40m", "\033[1;34m", "\033[0m",
        "\033[0;33m", "\033[1;37m", "\033[3C", "\033[19D", "\033[C", "\n", "\t", " ", "   ", "\333\262\261\260",
        "\334\337", "Handle : ", "\341", "[ ]",
    });
    std::string text;
    const int count = std::uniform_int_distribution(1, 12)(random);
    for (int i = 0; i < count; ++i) {
        const int choice = std::uniform_int_distribution(0, 40)(random);
        if (choice < static_cast<int>(pieces.size())) text += pieces[static_cast<std::size_t>(choice)];
        else if (choice < 38) text += "\033[" + std::to_string(std::uniform_int_distribution(1, 25)(random)) + ";" +
                                      std::to_string(std::uniform_int_distribution(1, 80)(random)) + "H";
        else if (choice < 40) text += static_cast<char>(std::uniform_int_distribution(32, 255)(random));
        else text += "\033[2J";
    }
    return text;
}

}  // namespace

// The SGR parameters in what was sent that ANSI.SYS does not know.
std::string beyond_ansi_sys(std::string_view sent) {
    std::string beyond;
    for (std::size_t at = sent.find("\033["); at != std::string_view::npos; at = sent.find("\033[", at + 1)) {
        const std::size_t end = sent.find_first_not_of("0123456789;", at + 2);
        if (end == std::string_view::npos || sent[end] != 'm') continue;
        std::string_view parameters = sent.substr(at + 2, end - at - 2);
        while (!parameters.empty()) {
            const std::string_view parameter = parameters.substr(0, parameters.find(';'));
            const int n = std::stoi(std::string(parameter));
            if (!(n == 0 || n == 1 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47)))
                beyond += std::string(parameter) + " ";
            parameters.remove_prefix(std::min(parameter.size() + 1, parameters.size()));
        }
    }
    return beyond;
}

TEST(VtRenderer, TheTerminalShowsWhatTheScreenHoldsAfterEveryUpdate) {
    for (const auto& [line_feed_returns, bright_as_bold] : {std::pair{true, false}, {false, false}, {true, true}}) {
        std::mt19937 random(1987);
        Terminal terminal(line_feed_returns, 80, 25, bright_as_bold);
        Screen screen;
        for (int update = 0; update < 400; ++update) {
            screen.write(random_text(random));
            if (update % 97 == 0) screen.clear(normal);
            const std::string sent = terminal.show(screen);
            ASSERT_EQ(terminal.difference(screen), "")
                << "update " << update << ", LF returns " << line_feed_returns << ", bright as bold " << bright_as_bold;
            if (bright_as_bold) {
                ASSERT_EQ(beyond_ansi_sys(sent), "") << "update " << update;
            }
        }
    }
}

TEST(VtRenderer, OnlyWhatChangedIsSentAndAColourOnlyWhereItChanges) {
    Terminal terminal(true);
    Screen screen;
    screen.write("\033[0;1;31mHello\033[5;10Hworld");
    terminal.show(screen);
    EXPECT_EQ(terminal.show(screen), "") << "nothing changed, nothing sent";

    screen.write("\033[1;3HL");
    EXPECT_EQ(terminal.show(screen), "\033[1;3HL") << "one cell, in the colour in effect";
    screen.write("\033[0;33m\033[1;6HW");
    EXPECT_EQ(terminal.show(screen), "lo\033[33mW") << "cells passed over by writing them, then the foreground alone";
    screen.write("\033[0;1;30;41m\033[1;1HH\033[5;15H");
    EXPECT_EQ(terminal.show(screen), "\r\033[90;41mH\033[5;15H");
    EXPECT_EQ(terminal.difference(screen), "");
}

TEST(VtRenderer, ATooSmallWindowShowsTheSizeNeededUntilItIsLargeEnough) {
    Terminal terminal(true);
    Screen screen;
    screen.write("\033[20;64Hx\033[1;1H");  // needs 64 x 20
    terminal.show(screen);

    terminal.resize(60, 20);
    const std::string notice = terminal.show(screen, 60, 20);
    EXPECT_NE(notice.find("Window too small:"), std::string::npos);
    EXPECT_NE(notice.find("needs 64 x 20"), std::string::npos);
    EXPECT_EQ(terminal.show(screen, 60, 20), "") << "shown once";

    terminal.resize(64, 20);
    terminal.show(screen, 64, 20);
    Terminal whole(true, 64, 20);
    whole.show(screen, 64, 20);
    for (int row = 1; row <= 20; ++row)
        EXPECT_EQ(terminal.show(screen, 64, 20), "") << "the screen is back whole";
    terminal.resize(80, 25);
    terminal.renderer().forget_what_is_shown();
    terminal.show(screen);
    EXPECT_EQ(terminal.difference(screen), "");

    const ScreenExtent extent = extent_of(screen);
    EXPECT_EQ(extent.columns, 64);
    EXPECT_EQ(extent.rows, 20);
}

TEST(VtRenderer, ATerminalThatLostItsScreenIsDrawnWholeAgain) {
    Terminal terminal(true);
    Screen screen;
    screen.write("\033[0;1;31;41m\333\262\261\033[40m\n\033[1;30mEnter Name : ");
    terminal.show(screen);
    terminal.feed("\033[0m\033[2J\033[H[1]+  Stopped   appgen\r\n$ fg\r\n");  // a shell meanwhile
    EXPECT_NE(terminal.difference(screen), "");
    terminal.renderer().forget_what_is_shown();
    terminal.show(screen);
    EXPECT_EQ(terminal.difference(screen), "");
}
