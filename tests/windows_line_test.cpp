// A Windows console's keys through the keyboard: keys from a source of
// their own, with the line keys of Windows' own line input.  Wine's console
// gives neither Ctrl-Z nor Ctrl-C as a key (wine_console_test says why), so
// they are typed here, as Windows gives them, wherever the tests run.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/fatal_signals.h"
#include "console/input/keyboard.h"

namespace {

class TypedKeys final : public KeySource {
public:
    explicit TypedKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}
    std::optional<Key> next_key() override {
        if (next_ == keys_.size()) return std::nullopt;
        return keys_[next_++];
    }
    int error() const override { return 0; }

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};

// Characters as keys; "\x01" stands for Up, an extended key.
std::vector<Key> keys_of(std::string_view typed) {
    std::vector<Key> keys;
    for (char c : typed) keys.push_back(c == '\x01' ? Key{0, 72} : Key{static_cast<std::uint8_t>(c)});
    return keys;
}

class ConsoleKeyboard {
public:
    explicit ConsoleKeyboard(std::string_view typed)
        : keyboard_(std::make_unique<TypedKeys>(keys_of(typed)), windows_line_keys, screen_,
                    {.before_wait = [] {}, .redraw = [] {}}) {}

    std::string word() {
        std::array<char, 20> destination{};
        return {destination.data(), keyboard_.read_word(destination)};
    }
    int key() { return keyboard_.read_key(); }

private:
    Screen screen_;
    Keyboard keyboard_;
};

// How the system's own Ctrl-C ends a program.
#if defined(_WIN32)
const auto ended_by_ctrl_c = ::testing::ExitedWithCode(static_cast<int>(0xC000013A));  // STATUS_CONTROL_C_EXIT
#else
const auto ended_by_ctrl_c = ::testing::KilledBySignal(SIGINT);
#endif

}  // namespace

TEST(WindowsLine, AtAKeyEveryKeyIsItsCodeCtrlCAndCtrlZAmongThem) {
    ConsoleKeyboard keyboard("\x03\x01\x1a\x1b");
    EXPECT_EQ(keyboard.key(), 3);
    EXPECT_EQ(keyboard.key(), 0);
    EXPECT_EQ(keyboard.key(), 72);
    EXPECT_EQ(keyboard.key(), 26);
    EXPECT_EQ(keyboard.key(), 27);
}

TEST(WindowsLine, CtrlZEndsTheInputOnAnEmptyLineAndAfterTheLineItEnds) {
    struct Case {
        const char* typed;
        std::vector<std::string> words;
    };
    for (const Case& c : {Case{"ab\bc\r\x1a" "late\r", {"ac", "", ""}},
                          Case{"one two\x1a" "late\r", {"one", "two", "", ""}},
                          Case{"\x1a" "late\r", {"", ""}}}) {
        ConsoleKeyboard keyboard(c.typed);
        for (const std::string& word : c.words) EXPECT_EQ(keyboard.word(), word) << c.typed;
    }
}

TEST(WindowsLineDeathTest, CtrlCInALineEndsTheRunAsTheSystemsCtrlCAndRemovesTheUnfinishedFile) {
    // The same name in the process that dies, which runs this test anew.
    const std::filesystem::path unfinished = std::filesystem::temp_directory_path() / "appgen-windows-line-test.XXXXXX";
    std::ofstream(unfinished) << "Handle : Nightowl";
    EXPECT_EXIT(
        {
            fatal_signals::remove_file_on_death(unfinished.string().c_str());
            ConsoleKeyboard keyboard("Jo\x03");
            keyboard.word();
        },
        ended_by_ctrl_c, "");
    EXPECT_FALSE(std::filesystem::exists(unfinished));
}
