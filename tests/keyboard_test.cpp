// Keys and words on a pipe passed in: a redirected input byte by byte, and
// a terminal's bytes through the key decoder and the line editor.

#include <unistd.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "support/screen_text.h"

#include "console/input/decoded_keys.h"
#include "console/input/descriptor_bytes.h"
#include "console/input/keyboard.h"
#include "console/input/redirected_input.h"

namespace {

// A keyboard reading the given bytes from a pipe, then the end of input
// unless the pipe is kept open.
class KeyboardOn {
public:
    KeyboardOn(std::string_view bytes, std::optional<TerminalKeys> terminal, bool keep_open = false) {
        if (pipe(fds_) != 0) throw std::runtime_error("pipe");
        if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("write");
        if (!keep_open) close_input();
        const WaitHooks hooks{.before_wait = [this] { ++waits_; }, .redraw = [this] { ++redraws_; }};
        auto source = std::make_unique<DescriptorBytes>(fds_[0]);
        if (terminal)
            input_ = std::make_unique<Keyboard>(
                std::make_unique<DecodedKeys>(std::move(source), hooks, KeyDecoder::Settings{}), *terminal, screen_, hooks);
        else
            input_ = std::make_unique<RedirectedInput>(std::move(source), hooks);
    }
    ~KeyboardOn() {
        close_input();
        close(fds_[0]);
    }
    void close_input() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

    std::string word() {
        std::array<char, 20> destination{};
        const std::size_t length = input_->read_word(destination);
        EXPECT_EQ(destination[length], '\0');
        return {destination.data(), length};
    }
    int key() { return input_->read_key(); }

    const Screen& screen() const { return screen_; }
    int waits() const { return waits_; }
    int redraws() const { return redraws_; }

private:
    int fds_[2] = {-1, -1};
    Screen screen_;
    int waits_ = 0, redraws_ = 0;
    std::unique_ptr<Input> input_;
};

const TerminalKeys terminal_keys{};


}  // namespace

// ---------------------------------------------------------------------------
// Redirected
// ---------------------------------------------------------------------------

TEST(RedirectedKeyboard, EachByteIsAKeyAndCrLfIsOneEnter) {
    KeyboardOn keyboard(std::string("\r\nx\n\0y", 6), std::nullopt);
    EXPECT_EQ(keyboard.key(), 13);
    EXPECT_EQ(keyboard.key(), 'x');
    EXPECT_EQ(keyboard.key(), 13);
    EXPECT_EQ(keyboard.key(), 0) << "NUL is Ctrl-2, an extended key";
    EXPECT_EQ(keyboard.key(), 3);
    EXPECT_EQ(keyboard.key(), 'y');
    EXPECT_EQ(keyboard.key(), 27) << "the end of the input";
}

TEST(RedirectedKeyboard, WordsComeInOrderAndAKeyTakesTheByteAfterTheirLine) {
    KeyboardOn keyboard("k  one\n\n\ttwo three four\r\nab", std::nullopt);
    EXPECT_EQ(keyboard.key(), 'k');
    EXPECT_EQ(keyboard.word(), "one");
    EXPECT_EQ(keyboard.word(), "two");
    EXPECT_EQ(keyboard.key(), 'a') << "the rest of the line is dropped";
    EXPECT_EQ(keyboard.key(), 'b');
    EXPECT_EQ(keyboard.waits(), 1) << "the screen is shown before each read, and one read took it all";
}

TEST(RedirectedKeyboard, AWordIsCutToItsRoomAndByte26EndsTheInput) {
    KeyboardOn keyboard(std::string(5000, 'w') + " next\x1a" "after", std::nullopt);
    EXPECT_EQ(keyboard.word(), std::string(19, 'w'));
    EXPECT_EQ(keyboard.word(), "next");
    EXPECT_EQ(keyboard.word(), "");
    EXPECT_EQ(keyboard.key(), 27);
}

// ---------------------------------------------------------------------------
// A terminal
// ---------------------------------------------------------------------------

TEST(TerminalKeyboard, ALineIsEditedEchoedAndCutIntoWords) {
    KeyboardOn keyboard("ab\x7f" "c  de\033]0;title\007f\x04\r\nk", terminal_keys);
    EXPECT_EQ(keyboard.word(), "ac");
    EXPECT_EQ(row_text(keyboard.screen(), 1, 1, 7), "ac  def") << "an escape string and a late Ctrl-D enter nothing";
    EXPECT_EQ(keyboard.screen().cursor_row(), 2) << "Enter echoed as a line end";
    EXPECT_EQ(keyboard.screen().cursor_column(), 1);
    EXPECT_EQ(keyboard.word(), "def") << "the next word without waiting";
    EXPECT_EQ(keyboard.key(), 'k') << "the LF after the CR was part of the line end";
}

TEST(TerminalKeyboard, CtrlDOnAnEmptyLineEndsTheInputAndCtrlLRedraws) {
    KeyboardOn keyboard("\x0c\x04", terminal_keys);
    EXPECT_EQ(keyboard.word(), "");
    EXPECT_EQ(keyboard.redraws(), 1);
    EXPECT_EQ(row_text(keyboard.screen(), 1, 1, 3), "   ");
    EXPECT_EQ(keyboard.word(), "") << "and stays ended";
}

TEST(TerminalKeyboard, KeysAreDecodedAndALoneEscapeIsTheEscapeKey) {
    KeyboardOn keyboard("\033[A\x0c\x03\033", terminal_keys, true);
    EXPECT_EQ(keyboard.key(), 0);
    EXPECT_EQ(keyboard.key(), 72) << "cursor up's scan code";
    EXPECT_EQ(keyboard.key(), 3) << "Ctrl-C is a key here; Ctrl-L drew the screen again";
    EXPECT_EQ(keyboard.redraws(), 1);
    EXPECT_EQ(keyboard.key(), 27) << "once the escape wait is over";
}
