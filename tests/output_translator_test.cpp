// Screen text bytes to terminal bytes, and the colour the console tracks.

#include <gtest/gtest.h>

#include "console/colour_tracker.h"
#include "console/output_translator.h"

namespace {

std::string to_terminal(std::initializer_list<std::string_view> texts) {
    OutputTranslator translator(OutputTranslator::Target::terminal, CharacterEncoder::utf8());
    std::string out;
    for (std::string_view text : texts) translator.translate(text, out);
    return out;
}

std::string to_recording(std::string_view text) {
    OutputTranslator translator(OutputTranslator::Target::recording, CharacterEncoder::utf8());
    std::string out;
    translator.translate(text, out);
    return out;
}

Colour after(std::initializer_list<std::string_view> parameter_lists) {
    ColourTracker tracker;
    for (std::string_view parameters : parameter_lists) tracker.apply_sgr(parameters);
    return tracker.current();
}

}  // namespace

TEST(ColourTracker, AppliesParametersLeftToRightAndKeepsWhatASequenceDoesNotName) {
    EXPECT_EQ(after({"0;1;31;41"}), (Colour{1, true, 1}));
    EXPECT_EQ(after({"0;1;31;41", "40"}), (Colour{1, true, 0})) << "40 alone changes only the background";
    EXPECT_EQ(after({"0;1;31;41", "1;30"}), (Colour{0, true, 1})) << "a 1; sequence keeps the background";
    EXPECT_EQ(after({"0;1;31;41", "0;31", "1;30"}), (Colour{0, true, 0}));
    EXPECT_EQ(after({"1;37", "0;0"}), normal_colour);
    EXPECT_EQ(after({"1;34", "0"}), normal_colour);
    EXPECT_EQ(after({"0;1"}), (Colour{7, true, 0})) << "bright white";
    EXPECT_EQ(after({"0;33"}), (Colour{3, false, 0})) << "brown";
}

TEST(OutputTranslator, GivesATerminalExplicitColoursWithBrightForegroundsAs90To97) {
    struct Case {
        std::string_view text;
        std::string_view terminal;
    };
    const Case cases[] = {
        {"\033[0;1;31m", "\033[0;91;40m"}, {"\033[0;1;30m", "\033[0;90;40m"}, {"\033[1;30m", "\033[0;90;40m"},
        {"\033[0;1;31;41m", "\033[0;91;41m"}, {"\033[0;1;30;41m", "\033[0;90;41m"}, {"\033[0;31m", "\033[0;31;40m"},
        {"\033[0;33m", "\033[0;33;40m"}, {"\033[1;34m", "\033[0;94;40m"}, {"\033[1;37m", "\033[0;97;40m"},
        {"\033[0;1m", "\033[0;97;40m"}, {"\033[0m", "\033[0;37;40m"}, {"\033[0;0m", "\033[0;37;40m"},
        {"\033[40m", "\033[0;37;40m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_terminal({c.text}), c.terminal) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(to_recording(c.text), c.text);
    }
    EXPECT_EQ(to_terminal({"\033[0;1;31;41m", "\033[40m"}), "\033[0;91;41m\033[0;91;40m");
}

TEST(OutputTranslator, AddsTheCursorHomeAfterEraseDisplayOnlyOnATerminal) {
    EXPECT_EQ(to_terminal({"\033[2J"}), "\033[2J\033[H");
    EXPECT_EQ(to_recording("\033[2J"), "\033[2J");
    for (std::string_view move : {"\033[14C", "\033[29D", "\033[11;24H", "\033[C"}) {
        EXPECT_EQ(to_terminal({move}), move);
        EXPECT_EQ(to_recording(move), move);
    }
}

TEST(OutputTranslator, LineFeedsBecomeCrLfAndCp437BecomesUtf8OnATerminal) {
    EXPECT_EQ(to_terminal({"a\nb\n"}), "a\r\nb\r\n");
    EXPECT_EQ(to_recording("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(to_terminal({"\333\260\341\t"}), "\u2588\u2591\u00df\t");
    EXPECT_EQ(to_recording("\333\260\341\t"), "\333\260\341\t");
}

TEST(OutputTranslator, ASequenceSplitBetweenTwoTextsActsAsOne) {
    EXPECT_EQ(to_terminal({"x\033", "[0;1", ";31mV"}), "x\033[0;91;40mV");
    EXPECT_EQ(to_terminal({"\033[2", "J"}), "\033[2J\033[H");
}

TEST(OutputTranslator, ClearScreenBlanksInTheStartUpColourAndPutsTheCurrentOneBack) {
    OutputTranslator terminal(OutputTranslator::Target::terminal, CharacterEncoder::utf8());
    OutputTranslator recording(OutputTranslator::Target::recording, CharacterEncoder::utf8());
    std::string out, recorded;
    terminal.translate("\033[0;1;31;41m", out);
    recording.translate("\033[0;1;31;41m", recorded);
    out.clear();
    recorded.clear();
    terminal.clear_screen(out);
    recording.clear_screen(recorded);
    EXPECT_EQ(out, "\033[0;37;40m\033[2J\033[H\033[0;91;41m");
    EXPECT_EQ(recorded, "\033[0m\033[2J\033[H\033[0;1;31;41m");
}
