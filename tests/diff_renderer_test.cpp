// The diff engine against a real terminal emulator: whatever the screen
// went through, libvterm shows what the screen holds, in each dialect, in
// the terminal's palette or the PC's own, whether its erase fills in colour
// or not; and only what changed is sent.

#include <vterm.h>

#include <random>

#include <gtest/gtest.h>

#include "console/input/line_editor.h"
#include "console/render/ansi_sys_dialect.h"
#include "console/render/diff_renderer.h"
#include "console/render/vt_dialect.h"
#include "support/erase_without_colour.h"
#include "system/cp437.h"

namespace {

using namespace pc_colour;

// The colours that SGR selects, and the dialect that selects them so.
enum class Colours { terminal_palette, pc_palette, ansi_sys };

const Dialect& dialect_of(Colours colours) {
    switch (colours) {
    case Colours::terminal_palette: return vt_dialect(VtColours::terminal_palette);
    case Colours::pc_palette: return vt_dialect(VtColours::pc_palette);
    case Colours::ansi_sys: break;
    }
    return ansi_sys_dialect();
}

// libvterm's palette index of a PC colour: ANSI order, bright ones 8 up.
int palette_index(std::uint8_t pc) { return to_ansi[pc & 0x07] + (pc & bright ? 8 : 0); }

// Whether libvterm shows the PC colour as the renderer was set to send it.
bool shows(const VTermColor& shown, std::uint8_t pc, Colours colours) {
    if (colours != Colours::pc_palette)
        return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == palette_index(pc);
    const Rgb rgb = vga_palette[pc];
    return VTERM_COLOR_IS_RGB(&shown) && shown.rgb.red == rgb.red && shown.rgb.green == rgb.green &&
           shown.rgb.blue == rgb.blue;
}

// What the renderer is told of the terminal, and what libvterm is made to
// be: with its erase in colour or without.
struct Kind {
    bool line_feed_returns = true;
    bool erases_in_colour = true;
    Colours colours = Colours::terminal_palette;
};

// ANSI.SYS knows none of the VT's modes, and no one leaves them on it.
bool knows_vt_modes(const Kind& kind) { return kind.colours != Colours::ansi_sys; }

std::string describe(const Kind& kind) {
    constexpr auto palettes = std::to_array<std::string_view>({", the terminal's palette", ", the PC's palette", ", ANSI.SYS"});
    return std::string(kind.line_feed_returns ? "LF returns" : "LF only") +
           (kind.erases_in_colour ? ", erase in colour" : ", erase without colour") +
           std::string(palettes[static_cast<std::size_t>(kind.colours)]);
}

class Terminal {
public:
    explicit Terminal(Kind kind = {}, int columns = 80, int rows = 25)
        : kind_(kind),
          renderer_(dialect_of(kind.colours), Glyphs(Codeset::named("UTF-8")),
                    {.erases_in_colour = kind.erases_in_colour, .line_feed_returns = kind.line_feed_returns}, sent_,
                    [this] { return window_; }) {
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, 1);
        vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), kind.colours == Colours::ansi_sys);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_set_callbacks(screen_, &callbacks, this);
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
            if (c == '\n' && kind_.line_feed_returns) received += '\r';
            received += c;
        }
        if (!kind_.erases_in_colour) received = erase_without_colour_.pass(received);
        vterm_input_write(vterm_, received.data(), received.size());
    }
    void resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }
    DiffRenderer& renderer() { return renderer_; }

    // The first cell that does not look as the screen says, or "": its
    // character, its colours (a blank's background only), and no attribute
    // besides.
    std::string difference(const Screen& screen) const {
        for (int row = 1; row <= Screen::height; ++row)
            for (int column = 1; column <= Screen::width; ++column) {
                const Cell& want = screen.cell(column, row);
                VTermScreenCell got{};
                vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &got);
                const char32_t character = got.chars[0] ? static_cast<char32_t>(got.chars[0]) : U' ';
                const bool blank = want.character == ' ' || want.character == 0 || want.character == 255;
                const VTermScreenCellAttrs& attributes = got.attrs;
                const bool same = character == cp437::to_unicode(want.character) &&
                                  shows(got.bg, background(want.attribute), kind_.colours) &&
                                  (blank || shows(got.fg, foreground(want.attribute), kind_.colours)) &&
                                  // ANSI.SYS's bright is bold, which libvterm shows bright
                                  (kind_.colours == Colours::ansi_sys
                                       ? blank || attributes.bold == ((want.attribute & bright) != 0)
                                       : !attributes.bold) &&
                                  !attributes.underline && !attributes.italic &&
                                  !attributes.blink && !attributes.reverse && !attributes.strike &&
                                  attributes.font == 0;
                if (!same)
                    return "cell " + std::to_string(column) + "," + std::to_string(row) + ": wanted " +
                           std::to_string(want.character) + " in " + std::to_string(want.attribute) + ", shown U+" +
                           std::to_string(character);
            }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
        if (cursor.col + 1 != screen.cursor_column() || cursor.row + 1 != screen.cursor_row())
            return "cursor at " + std::to_string(cursor.col + 1) + "," + std::to_string(cursor.row + 1);
        if (!cursor_visible_) return "cursor hidden";
        return "";
    }

private:
    Kind kind_;
    EraseWithoutColour erase_without_colour_;
    std::string sent_;
    WindowSize window_{80, 25};
    DiffRenderer renderer_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;

    static int set_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) static_cast<Terminal*>(user)->cursor_visible_ = value->boolean;
        return 1;
    }
    static inline const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks all{};
        all.settermprop = set_property;
        return all;
    }();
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

// Every kind of terminal the renderer is set up for.
constexpr auto kinds = std::to_array<Kind>({
    {},
    {.line_feed_returns = false},
    {.erases_in_colour = false},
    {.colours = Colours::pc_palette},
    {.line_feed_returns = false, .erases_in_colour = false, .colours = Colours::pc_palette},
    {.colours = Colours::ansi_sys},  // a BBS caller's
});

// What was sent that ANSI.SYS does not know: any escape sequence but SGR 0,
// 1, 30-37 and 40-47, CUP, CUU, CUD, CUF, CUB and ED 2.
std::string beyond_ansi_sys(std::string_view sent) {
    for (std::size_t at = sent.find('\033'); at != std::string_view::npos; at = sent.find('\033', at + 1)) {
        const std::size_t end = sent.find_first_not_of("0123456789;", at + 2);
        const std::string sequence(sent.substr(at, end == std::string_view::npos ? end : end + 1 - at));
        if (sent.substr(at + 1, 1) != "[" || end == std::string_view::npos) return sequence;
        std::string_view parameters = sent.substr(at + 2, end - at - 2);
        if (sent[end] == 'J' && parameters == "2") continue;
        if (std::string_view("ABCDH").find(sent[end]) != std::string_view::npos) continue;
        if (sent[end] != 'm') return sequence;
        while (!parameters.empty()) {
            const std::string_view parameter = parameters.substr(0, parameters.find(';'));
            const int n = std::stoi(std::string(parameter));
            if (!(n == 0 || n == 1 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47))) return sequence;
            parameters.remove_prefix(std::min(parameter.size() + 1, parameters.size()));
        }
    }
    return "";
}

// Where a drawing of the whole window starts: the character set, the
// scrolling region, insert mode, the screen not reversed, the cursor and
// no mouse reports, as at the terminal's start,
// then the attributes reset with the first colour.
constexpr std::string_view vt_modes_reset =
    "\017\033(B\033[r\033[4l\033[?5l\033[?25h\033[?9l\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l\033[?1015l";

TEST(DiffRenderer, TheTerminalShowsWhatTheScreenHoldsAfterEveryUpdate) {
    for (const Kind& kind : kinds) {
        std::mt19937 random(1987);
        Terminal terminal(kind);
        Screen screen;
        for (int update = 0; update < 400; ++update) {
            screen.write(random_text(random));
            if (update % 97 == 0) screen.clear(normal);
            const std::string sent = terminal.show(screen);
            ASSERT_EQ(terminal.difference(screen), "") << "update " << update << ", " << describe(kind);
            if (kind.colours == Colours::ansi_sys) {
                ASSERT_EQ(beyond_ansi_sys(sent), "") << "update " << update;
            }
        }
    }
}

TEST(DiffRenderer, OnlyWhatChangedIsSentAndAColourOnlyWhereItChanges) {
    Terminal terminal;
    Screen screen;
    screen.write("\033[0;1;31mHello\033[5;10Hworld");
    EXPECT_TRUE(terminal.show(screen).starts_with(std::string(vt_modes_reset) + "\033[0;37;40m\033[2J"))
        << "the first drawing starts from the terminal's start";
    EXPECT_EQ(terminal.show(screen), "") << "nothing changed, nothing sent";

    screen.write("\033[1;3HL");
    EXPECT_EQ(terminal.show(screen), "\033[1;3HL") << "one cell, in the colour in effect";
    screen.write("\033[0;33m\033[1;6HW");
    EXPECT_EQ(terminal.show(screen), "lo\033[33mW") << "cells passed over by writing them, then the foreground alone";
    screen.write("\033[0;1;30;41m\033[1;1HH\033[5;15H");
    EXPECT_EQ(terminal.show(screen), "\r\033[90;41mH\033[5;15H");
    EXPECT_EQ(terminal.difference(screen), "");
}

TEST(DiffRenderer, AnsiSysBrightIsSgr1WithItsColourAndOnlySgr0TakesItBack) {
    Terminal terminal({.colours = Colours::ansi_sys});
    Screen screen;
    screen.write("\033[0;1;31;41mA");
    EXPECT_EQ(terminal.show(screen), "\033[0;37;40m\033[2J\033[H\033[1;31;41mA") << "no VT modes for ANSI.SYS";
    struct Change {
        std::string_view text, sent;
    };
    const auto changes = std::to_array<Change>({
        {"\033[1;30mB", "\033[30mB"},         // dark grey: bright stays on
        {"\033[0;33mC", "\033[0;33;40mC"},    // brown on black: SGR 0 first
        {"\033[1mD", "\033[1mD"},             // yellow: bright alone
        {"\033[0;1;33;41mE", "\033[41mE"},   // the background alone
    });
    for (const Change& change : changes) {
        screen.write(change.text);
        EXPECT_EQ(terminal.show(screen), change.sent) << testing::PrintToString(std::string(change.text));
    }
    EXPECT_EQ(terminal.difference(screen), "");
}

TEST(DiffRenderer, ThePcPaletteGoesOutIn24BitColourOnlyWhereItChanges) {
    Terminal terminal({.colours = Colours::pc_palette});
    Screen screen;
    screen.write("\033[0;1;31;41mA");
    EXPECT_EQ(terminal.show(screen), std::string(vt_modes_reset) +
                                         "\033[0;38;2;170;170;170;48;2;0;0;0m\033[2J\033[H"
                                         "\033[38;2;255;85;85;48;2;170;0;0mA");
    struct Change {
        std::string_view text, sent;
    };
    const auto changes = std::to_array<Change>({
        {"\033[1;30mB", "\033[38;2;85;85;85mB"},   // dark grey on the red
        {"\033[40mC", "\033[48;2;0;0;0mC"},        // the background alone
        {"\033[0;33mD", "\033[38;2;170;85;0mD"},   // brown, the black kept
        {"\033[1;34mE", "\033[38;2;85;85;255mE"},  // bright blue
        {"\033[0;1;31;41mF", "\033[38;2;255;85;85;48;2;170;0;0mF"},
    });
    for (const Change& change : changes) {
        screen.write(change.text);
        EXPECT_EQ(terminal.show(screen), change.sent);
    }
    EXPECT_EQ(terminal.difference(screen), "");
}

TEST(DiffRenderer, ATooSmallWindowShowsTheSizeNeededUntilItIsLargeEnough) {
    Terminal terminal;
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
    Terminal whole({}, 64, 20);
    whole.show(screen, 64, 20);
    for (int row = 1; row <= 20; ++row)
        EXPECT_EQ(terminal.show(screen, 64, 20), "") << "the screen is back whole";
    terminal.resize(80, 25);
    terminal.renderer().forget_what_is_shown();
    terminal.show(screen);
    EXPECT_EQ(terminal.difference(screen), "");
}

// What another writer may leave behind: attributes, another character set,
// a scrolling region, insert mode, a hidden cursor.
TEST(DiffRenderer, ATerminalThatLostItsScreenIsDrawnWholeAgainWhateverItWasLeftIn) {
    struct Garbling {
        std::string_view what, bytes;
        bool vt_mode = false;  // of the VT's, which an ANSI.SYS terminal has not and no one leaves on it
    };
    const auto garblings = std::to_array<Garbling>({
        {"a shell after a stop", "\033[0m\033[2J\033[H[1]+  Stopped   appgen\r\n$ fg\r\n"},
        {"reverse video", "\033[7mmessage from root\r\n"},
        {"bold, underline, blink, italic", "\033[1;4;5;3mmessage\r\n"},
        {"DEC graphics in G0", "\033(0lqqk\r\n", true},
        {"DEC graphics in G1, shifted in", "\033)0\016lqqk\r\n", true},
        {"a scrolling region", "\033[3;10r\033[10;1H", true},
        {"insert mode", "\033[4h", true},
        {"the cursor hidden", "\033[?25l", true},
    });
    for (const Kind& kind : kinds) {
        Terminal terminal(kind);
        Screen screen;
        for (int row = 1; row <= Screen::height; ++row)
            screen.write("\033[0;1;31;41m\333\262\261\033[40m \033[1;30mEnter\033[0;33m name\033[0m ~ row " +
                         std::to_string(row) + (row < Screen::height ? "\n" : ""));
        terminal.show(screen);
        char changed = 'A';
        for (const Garbling& garbling : garblings) {
            if (garbling.vt_mode && !knows_vt_modes(kind)) continue;
            terminal.feed(garbling.bytes);
            terminal.renderer().forget_what_is_shown();
            terminal.show(screen);
            EXPECT_EQ(terminal.difference(screen), "") << "after " << garbling.what << ", " << describe(kind);
            // And a change after it lands where it is written.
            screen.write("\033[12;2H" + std::string(1, changed++) + "\033[25;1H");
            terminal.show(screen);
            EXPECT_EQ(terminal.difference(screen), "") << "a change after " << garbling.what << ", " << describe(kind);
        }
    }
}

// A line typed after a prompt, as the terminal's own echo would send it:
// each editing key the fewest bytes that put the terminal right.
TEST(DiffRenderer, EachEditingKeyOfALineIsEchoedInItsFewestBytes) {
    using pc_keys::control;
    using pc_keys::extended_key;
    using pc_keys::Extended;
    Terminal terminal;
    Screen screen;
    screen.write("\033[1;31mH\033[0;31ma\033[1;30mndle : [ ]");
    screen.move_cursor(10, 1);
    terminal.show(screen);
    LineEditor editor(screen);
    struct Press {
        std::string_view what;
        Key key;
        std::string_view sent;
    };
    const auto presses = std::to_array<Press>({
        {"a", {'a'}, "a"},
        {"b", {'b'}, "b"},
        {"c", {'c'}, "c"},
        {"Backspace at the end", {pc_keys::backspace}, "\b]\b"},
        {"Left", extended_key(Extended::left), "\b"},
        {"Right", extended_key(Extended::right), "b"},
        {"Home", extended_key(Extended::home), "\b\b"},
        {"End", extended_key(Extended::end), "ab"},
        {"Home again", extended_key(Extended::home), "\b\b"},
        {"x", {'x'}, "xab\b\b"},
        {"Delete", extended_key(Extended::del), "b]\b\b"},
        {"Backspace inside", {pc_keys::backspace}, "\bb \b\b"},
        {"Ctrl-E", {control('E')}, "b"},
        {"Ctrl-W", {control('W')}, "\b[\b"},
    });
    for (const Press& press : presses) {
        ASSERT_TRUE(editor.press(press.key)) << press.what;
        EXPECT_EQ(testing::PrintToString(terminal.show(screen)), testing::PrintToString(std::string(press.sent)))
            << press.what;
        EXPECT_EQ(terminal.difference(screen), "") << press.what;
    }
}
