// Key event records as a Windows console gives them, to PC key codes.
// The records are those of the Windows console host for a US keyboard, and
// a German one for AltGr and the dead keys; NumLock is on unless a case
// says otherwise.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/keys/windows_key_events.h"

namespace {

using namespace control_key;

constexpr bool down = true, up = false;

struct RecordCase {
    const char* name;
    WindowsKeyEvent record;
    std::optional<Key> key;
};

constexpr Key character(std::uint8_t code) { return {code, 0}; }
constexpr Key extended(std::uint8_t scan_code) { return {0, scan_code}; }

void expect_keys(const std::vector<RecordCase>& cases) {
    for (const RecordCase& c : cases) {
        const std::optional<Key> key = pc_key_of(c.record);
        EXPECT_EQ(key.has_value(), c.key.has_value()) << c.name;
        if (key && c.key) {
            EXPECT_EQ(*key, *c.key) << c.name << ": " << int{key->code} << ", " << int{key->scan_code};
        }
    }
}

}  // namespace

TEST(WindowsKeys, CharacterKeysGiveTheirCp437Codes) {
    expect_keys({
        {"a", {down, 0x41, 0x1E, u'a', num_lock}, character('a')},
        {"Shift-A", {down, 0x41, 0x1E, u'A', num_lock | shift}, character('A')},
        {"Caps Lock a", {down, 0x41, 0x1E, u'A', num_lock | caps_lock}, character('A')},
        {"Enter", {down, 0x0D, 0x1C, u'\r', num_lock}, character(13)},
        {"keypad Enter", {down, 0x0D, 0x1C, u'\r', num_lock | enhanced_key}, character(13)},
        {"Ctrl-Enter", {down, 0x0D, 0x1C, u'\n', num_lock | left_ctrl}, character(10)},
        {"Backspace", {down, 0x08, 0x0E, u'\b', num_lock}, character(8)},
        {"Escape", {down, 0x1B, 0x01, 0x1B, num_lock}, character(27)},
        {"Escape under wine 8, without its character", {down, 0x1B, 0x01, 0, 0}, character(27)},
        {"Tab", {down, 0x09, 0x0F, u'\t', num_lock}, character(9)},
        {"Ctrl-C", {down, 0x43, 0x2E, 0x03, num_lock | left_ctrl}, character(3)},
        {"Right Ctrl-S", {down, 0x53, 0x1F, 0x13, num_lock | right_ctrl}, character(19)},
        {"Ctrl-2", {down, 0x32, 0x03, 0, num_lock | left_ctrl}, extended(3)},
        {"Ctrl-Shift-2, Ctrl-@", {down, 0x32, 0x03, 0, num_lock | left_ctrl | shift}, extended(3)},
        {"keypad 8, NumLock on", {down, 0x68, 0x48, u'8', num_lock}, character('8')},
        {"keypad *", {down, 0x6A, 0x37, u'*', num_lock}, character('*')},
        {"keypad /", {down, 0x6F, 0x35, u'/', num_lock | enhanced_key}, character('/')},
        {"German \u00e4", {down, 0xDE, 0x28, u'\u00e4', num_lock}, character(132)},
        {"German \u00df", {down, 0xDB, 0x0C, u'\u00df', num_lock}, character(225)},
        {"AltGr-Q, German @", {down, 0x51, 0x10, u'@', num_lock | right_alt | left_ctrl}, character('@')},
        {"AltGr-2, German \u00b2", {down, 0x32, 0x03, u'\u00b2', num_lock | right_alt | left_ctrl}, character(253)},
        {"AltGr-E, German \u20ac, which the PC lacks", {down, 0x45, 0x12, u'\u20ac', num_lock | right_alt | left_ctrl},
         character('?')},
        {"Ctrl-Alt-Q, as AltGr-Q", {down, 0x51, 0x10, u'@', num_lock | left_alt | left_ctrl}, character('@')},
        {"a character from an input method", {down, 0, 0, u'\u2591', 0}, character(176)},
        {"a CJK character", {down, 0, 0, u'\u4e2d', 0}, character('?')},
    });
}

TEST(WindowsKeys, ASurrogatePairGivesOneQuestionMark) {
    expect_keys({
        {"U+1F600's first half", {down, 0, 0, 0xD83D, 0}, std::nullopt},
        {"and its second", {down, 0, 0, 0xDE00, 0}, character('?')},
        {"the first half coming up", {up, 0, 0, 0xD83D, 0}, std::nullopt},
    });
}

TEST(WindowsKeys, DeadKeysGiveNothingAndTheirLetterItsAccentedForm) {
    expect_keys({
        {"German ^, dead", {down, 0xDC, 0x29, 0, num_lock}, std::nullopt},
        {"then e", {down, 0x45, 0x12, u'\u00ea', num_lock}, character(136)},
        {"German \u00b4, dead", {down, 0xDD, 0x0D, 0, num_lock}, std::nullopt},
        {"then e", {down, 0x45, 0x12, u'\u00e9', num_lock}, character(130)},
        {"then Shift-E", {down, 0x45, 0x12, u'\u00c9', num_lock | shift}, character(144)},
        {"German ^, then x: the accent alone first", {down, 0x58, 0x2D, u'^', num_lock}, character('^')},
    });
}

TEST(WindowsKeys, CursorKeysGiveTheirScanCodesWithOrWithoutEnhancedKey) {
    expect_keys({
        {"grey Up", {down, 0x26, 0x48, 0, num_lock | enhanced_key}, extended(72)},
        {"keypad Up, NumLock off", {down, 0x26, 0x48, 0, 0}, extended(72)},
        {"keypad 8 with Shift, NumLock on: Up", {down, 0x26, 0x48, 0, num_lock}, extended(72)},
        {"grey Down", {down, 0x28, 0x50, 0, num_lock | enhanced_key}, extended(80)},
        {"grey Left", {down, 0x25, 0x4B, 0, num_lock | enhanced_key}, extended(75)},
        {"grey Right", {down, 0x27, 0x4D, 0, num_lock | enhanced_key}, extended(77)},
        {"grey Home", {down, 0x24, 0x47, 0, num_lock | enhanced_key}, extended(71)},
        {"keypad End, NumLock off", {down, 0x23, 0x4F, 0, 0}, extended(79)},
        {"grey Insert", {down, 0x2D, 0x52, 0, num_lock | enhanced_key}, extended(82)},
        {"keypad 0, NumLock off: Insert", {down, 0x2D, 0x52, 0, 0}, extended(82)},
        {"grey Delete", {down, 0x2E, 0x53, 0, num_lock | enhanced_key}, extended(83)},
        {"keypad ., NumLock off: Delete", {down, 0x2E, 0x53, 0, 0}, extended(83)},
        {"grey Page Up", {down, 0x21, 0x49, 0, num_lock | enhanced_key}, extended(73)},
        {"grey Page Down", {down, 0x22, 0x51, 0, num_lock | enhanced_key}, extended(81)},
        {"Shift-Up", {down, 0x26, 0x48, 0, num_lock | enhanced_key | shift}, extended(72)},
        {"Ctrl-Left", {down, 0x25, 0x4B, 0, num_lock | enhanced_key | left_ctrl}, extended(115)},
        {"Ctrl-Right", {down, 0x27, 0x4D, 0, num_lock | enhanced_key | right_ctrl}, extended(116)},
        {"Ctrl-Page Up", {down, 0x21, 0x49, 0, num_lock | enhanced_key | left_ctrl}, extended(132)},
        {"Ctrl-keypad Home, NumLock off", {down, 0x24, 0x47, 0, left_ctrl}, extended(119)},
        {"Alt-grey Up", {down, 0x26, 0x48, 0, num_lock | enhanced_key | left_alt}, extended(152)},
        {"Alt-grey Delete", {down, 0x2E, 0x53, 0, num_lock | enhanced_key | left_alt}, extended(163)},
        {"Ctrl-Alt-grey Left: Alt wins", {down, 0x25, 0x4B, 0, num_lock | enhanced_key | left_alt | left_ctrl},
         extended(155)},
        {"keypad 5, NumLock off: no PC code", {down, 0x0C, 0x4C, 0, 0}, std::nullopt},
    });
}

TEST(WindowsKeys, FunctionKeysGiveTheirScanCodesForEachModifier) {
    struct FunctionKey {
        std::uint16_t virtual_key, scan_code;
        std::uint8_t plain, shifted, with_ctrl, with_alt;
    };
    for (const FunctionKey& f : {FunctionKey{0x70, 0x3B, 59, 84, 94, 104}, FunctionKey{0x71, 0x3C, 60, 85, 95, 105},
                                 FunctionKey{0x74, 0x3F, 63, 88, 98, 108}, FunctionKey{0x79, 0x44, 68, 93, 103, 113},
                                 FunctionKey{0x7A, 0x57, 133, 135, 137, 139}, FunctionKey{0x7B, 0x58, 134, 136, 138, 140}}) {
        const std::string name = "F" + std::to_string(f.virtual_key - 0x6F);
        expect_keys({
            {name.c_str(), {down, f.virtual_key, f.scan_code, 0, num_lock}, extended(f.plain)},
            {name.c_str(), {down, f.virtual_key, f.scan_code, 0, num_lock | shift}, extended(f.shifted)},
            {name.c_str(), {down, f.virtual_key, f.scan_code, 0, num_lock | left_ctrl}, extended(f.with_ctrl)},
            {name.c_str(), {down, f.virtual_key, f.scan_code, 0, num_lock | right_alt}, extended(f.with_alt)},
            {name.c_str(), {down, f.virtual_key, f.scan_code, 0, num_lock | left_ctrl | shift}, extended(f.with_ctrl)},
        });
    }
}

TEST(WindowsKeys, AltWithAKeyOfTheMainBlockGivesItsScanCode) {
    expect_keys({
        {"Alt-X", {down, 0x58, 0x2D, u'x', num_lock | left_alt}, extended(45)},
        {"Alt-Shift-X", {down, 0x58, 0x2D, u'X', num_lock | left_alt | shift}, extended(45)},
        {"Alt-Q", {down, 0x51, 0x10, u'q', num_lock | left_alt}, extended(16)},
        {"Alt-1", {down, 0x31, 0x02, u'1', num_lock | left_alt}, extended(120)},
        {"Alt-=", {down, 0xBB, 0x0D, u'=', num_lock | left_alt}, extended(131)},
        {"Alt-/", {down, 0xBF, 0x35, u'/', num_lock | left_alt}, extended(53)},
        {"Alt-Enter", {down, 0x0D, 0x1C, u'\r', num_lock | left_alt}, extended(28)},
        {"Right Alt-A on a US keyboard", {down, 0x41, 0x1E, u'a', num_lock | right_alt}, extended(30)},
        {"Alt-Space: no Alt code", {down, 0x20, 0x39, u' ', num_lock | left_alt}, character(' ')},
    });
}

TEST(WindowsKeys, KeysComingUpAndModifiersAloneGiveNothingButAnAltCode) {
    expect_keys({
        {"a coming up", {up, 0x41, 0x1E, u'a', num_lock}, std::nullopt},
        {"Up coming up", {up, 0x26, 0x48, 0, num_lock | enhanced_key}, std::nullopt},
        {"Shift", {down, 0x10, 0x2A, 0, num_lock | shift}, std::nullopt},
        {"right Ctrl", {down, 0x11, 0x1D, 0, num_lock | right_ctrl | enhanced_key}, std::nullopt},
        {"Alt", {down, 0x12, 0x38, 0, num_lock | left_alt}, std::nullopt},
        {"Caps Lock", {down, 0x14, 0x3A, 0, caps_lock}, std::nullopt},
        {"Num Lock", {down, 0x90, 0x45, 0, num_lock | enhanced_key}, std::nullopt},
        {"the Windows key", {down, 0x5B, 0x5B, 0, num_lock | enhanced_key}, std::nullopt},
        {"the menu key", {down, 0x5D, 0x5D, 0, num_lock | enhanced_key}, std::nullopt},
        {"F13, which the PC lacks", {down, 0x7C, 0x64, 0, num_lock}, std::nullopt},
        // Alt-1-3-0 on the keypad: the digits give nothing, and Alt coming
        // up gives the character they spell.
        {"Alt down", {down, 0x12, 0x38, 0, num_lock | left_alt}, std::nullopt},
        {"keypad 1 under Alt", {down, 0x61, 0x4F, 0, num_lock | left_alt}, std::nullopt},
        {"keypad 3 under Alt", {down, 0x63, 0x51, 0, num_lock | left_alt}, std::nullopt},
        {"keypad 0 under Alt, NumLock off", {down, 0x2D, 0x52, 0, left_alt}, std::nullopt},
        {"keypad 8 under Alt, NumLock off", {down, 0x26, 0x48, 0, left_alt}, std::nullopt},
        {"Alt coming up with \u00e9", {up, 0x12, 0x38, u'\u00e9', num_lock}, character(130)},
        {"Alt coming up after Alt-X", {up, 0x12, 0x38, 0, num_lock}, std::nullopt},
    });
}

// What wine 8's console made of keys typed into the terminal it runs in
// (tmux): no key carries ENHANCED_KEY, Escape comes without its character,
// typed characters come without a key, and keys it does not know come as
// a record of no key at all.
TEST(WindowsKeys, RecordsOfWine8GiveWhatTheyCan) {
    expect_keys({
        {"a", {down, 0x41, 0x1E, u'a', 0}, character('a')},
        {"Escape", {down, 0x1B, 0x01, 0, 0}, character(27)},
        {"Enter", {down, 0x0D, 0x1C, u'\r', 0}, character(13)},
        {"Backspace", {down, 0x08, 0x0E, u'\b', 0}, character(8)},
        {"Ctrl-A", {down, 0x41, 0x1E, 0x01, left_ctrl}, character(1)},
        {"Up", {down, 0x26, 0x48, 0, 0}, extended(72)},
        {"Shift-Up", {down, 0x26, 0x48, 0, shift}, extended(72)},
        {"Ctrl-Left", {down, 0x25, 0x4B, 0, left_ctrl}, extended(115)},
        {"Delete", {down, 0x2E, 0x53, 0, 0}, extended(83)},
        {"Page Up", {down, 0x21, 0x49, 0, 0}, extended(73)},
        {"F1", {down, 0x70, 0x3B, 0, 0}, extended(59)},
        {"Shift-F1", {down, 0x70, 0x3B, 0, shift}, extended(84)},
        {"Ctrl-F1", {down, 0x70, 0x3B, 0, left_ctrl}, extended(94)},
        {"Alt-F1", {down, 0x70, 0x3B, 0, left_alt}, extended(104)},
        {"F11", {down, 0x7A, 0x57, 0, 0}, extended(133)},
        {"F12", {down, 0x7B, 0x58, 0, 0}, extended(134)},
        {"Alt-X", {down, 0x58, 0x2D, u'x', left_alt}, extended(45)},
        {"Alt-1", {down, 0x31, 0x02, u'1', left_alt}, extended(120)},
        {"\u00e9 typed", {down, 0, 0, u'\u00e9', 0}, character(130)},
        {"\u2591 typed", {down, 0, 0, u'\u2591', 0}, character(176)},
        {"Alt-Up: without ENHANCED_KEY, a keypad digit of an Alt code", {down, 0x26, 0x48, 0, left_alt}, std::nullopt},
        {"Home as ESC [ 1 ~, unknown to wine", {down, 0, 0, 0, 0}, std::nullopt},
    });
}
