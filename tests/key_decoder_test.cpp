// Key strings of real terminals to PC key codes, without a terminal.

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/key_decoder.h"

namespace {

using std::chrono::milliseconds;
using Outcome = DecodedKey::Outcome;

const KeyDecoder decoder({127, true});

DecodedKey decode(std::string_view bytes, milliseconds silence = milliseconds(0), const KeyDecoder& with = decoder) {
    return with.decode(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), silence);
}

// The two codes a key gives: its character, or 0 and its scan code.
std::pair<int, int> codes(std::string_view bytes) {
    const DecodedKey key = decode(bytes);
    EXPECT_EQ(key.outcome, Outcome::key) << "for " << testing::PrintToString(std::string(bytes));
    EXPECT_EQ(key.length, bytes.size()) << "for " << testing::PrintToString(std::string(bytes));
    return {key.code, key.scan_code};
}

}  // namespace

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

TEST(KeyDecoder, CharacterKeysGiveTheirPcCodes) {
    EXPECT_EQ(codes("\r"), std::make_pair(13, 0));
    EXPECT_EQ(codes("\x7f"), std::make_pair(8, 0)) << "the terminal's erase character is Backspace";
    EXPECT_EQ(codes("\b"), std::make_pair(8, 0));
    EXPECT_EQ(codes("\x03"), std::make_pair(3, 0));
    EXPECT_EQ(codes("\x13"), std::make_pair(19, 0));
    EXPECT_EQ(codes("\x11"), std::make_pair(17, 0));
    EXPECT_EQ(codes(std::string_view("\0", 1)), std::make_pair(0, 3)) << "Ctrl-2 is extended, as on the PC";
    EXPECT_EQ(codes("a"), std::make_pair(int{'a'}, 0));
    EXPECT_EQ(codes("\xc3\xa9"), std::make_pair(130, 0)) << "é is CP437 130";
    EXPECT_EQ(codes("\xe2\x96\x91"), std::make_pair(176, 0)) << "░ is CP437 176";

    const KeyDecoder vt220({8, true});
    EXPECT_EQ(decode("\x7f", milliseconds(0), vt220).code, 127) << "DEL is no Backspace where ^H erases";
    const KeyDecoder latin1({127, false});
    EXPECT_EQ(decode("\xe9", milliseconds(0), latin1).code, 0xe9);
}

TEST(KeyDecoder, AnIncompleteUtf8CharacterWaitsAndAStrayByteIsRejected) {
    EXPECT_EQ(decode("\xc3").outcome, Outcome::need_more);
    EXPECT_EQ(decode("\xc3", keys::sequence_wait).outcome, Outcome::reject);
    EXPECT_EQ(decode("\xa9").outcome, Outcome::reject);
    EXPECT_EQ(decode("\xe2\x82\xac"), (DecodedKey{Outcome::reject, 3, 0, 0, {}})) << "€ has no CP437 code";
    for (std::string_view malformed : {"\xe0\x80\x80", "\xf0\x80\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
        EXPECT_EQ(decode(malformed), (DecodedKey{Outcome::reject, malformed.size(), 0, 0, {}}))
            << "overlong, surrogate or past Unicode: " << testing::PrintToString(std::string(malformed));
}

// ---------------------------------------------------------------------------
// Escape and the timing of sequences
// ---------------------------------------------------------------------------

TEST(KeyDecoder, ALoneEscapeIsToldApartByOneShortWait) {
    static_assert(keys::lone_escape_wait <= milliseconds(30));
    EXPECT_EQ(decode("\033"), (DecodedKey{Outcome::need_more, 0, 0, 0, keys::lone_escape_wait}));
    EXPECT_EQ(decode("\033", milliseconds(12)).wait, keys::lone_escape_wait - milliseconds(12));
    EXPECT_EQ(decode("\033", keys::lone_escape_wait), (DecodedKey{Outcome::key, 1, 27, 0, {}}));
    EXPECT_EQ(decode("\033\033"), (DecodedKey{Outcome::key, 1, 27, 0, {}})) << "the second Escape stays";
}

TEST(KeyDecoder, AStartedSequenceIsAwaitedLongerThanALoneEscape) {
    static_assert(keys::sequence_wait > 5 * keys::lone_escape_wait);
    for (const char* start : {"\033[", "\033O", "\033[1", "\033[1;", "\033[15;2", "\033[["}) {
        const DecodedKey waiting = decode(start, milliseconds(100));
        EXPECT_EQ(waiting.outcome, Outcome::need_more) << start;
        EXPECT_EQ(waiting.wait, keys::sequence_wait - milliseconds(100)) << start;
    }
    // Given up on, a sequence is taken whole; an introducer alone was typed with Alt.
    EXPECT_EQ(decode("\033[15;2", keys::sequence_wait), (DecodedKey{Outcome::reject, 6, 0, 0, {}}));
    EXPECT_EQ(decode("\033O", keys::sequence_wait), (DecodedKey{Outcome::key, 2, 0, 24, {}}));
    EXPECT_EQ(decode("\033[", keys::sequence_wait), (DecodedKey{Outcome::key, 2, 0, 26, {}}));
}

TEST(KeyDecoder, UnknownSequencesAreTakenWhole) {
    for (const char* unknown : {"\033[99~", "\033[57;3~", "\033[E", "\033[G", "\033[Z", "\033[?1;2c", "\033[<0;3;4M",
                                "\033OE", "\033[[F", "\033[2;3;4~", "\033[1;5z", "\033O5j", "\033#",
                                "\033[66666666662~", "\033O66666666666P"}) {
        const DecodedKey key = decode(unknown);
        EXPECT_EQ(key.outcome, Outcome::reject) << testing::PrintToString(std::string(unknown));
        EXPECT_EQ(key.length, std::string_view(unknown).size()) << testing::PrintToString(std::string(unknown));
    }
    EXPECT_EQ(decode(std::string("\033[") + std::string(40, '1')).outcome, Outcome::reject) << "no endless sequence";
}

TEST(KeyDecoder, OnlyTheKeysBytesAreTaken) {
    EXPECT_EQ(decode("\033[Ax").length, 3u);
    EXPECT_EQ(decode("ab").length, 1u);
    EXPECT_EQ(decode("\033[15~\033[A").length, 5u);
}

// ---------------------------------------------------------------------------
// Extended keys
// ---------------------------------------------------------------------------

TEST(KeyDecoder, ExtendedKeysGiveZeroAndTheirScanCode) {
    const std::map<std::string, int> table = {
        {"\033[A", 72}, {"\033[B", 80}, {"\033[D", 75}, {"\033[C", 77},          // xterm normal mode
        {"\033OA", 72}, {"\033OB", 80}, {"\033OD", 75}, {"\033OC", 77},          // application mode
        {"\033[H", 71}, {"\033[F", 79}, {"\033OH", 71}, {"\033OF", 79},
        {"\033[1~", 71}, {"\033[4~", 79}, {"\033[7~", 71}, {"\033[8~", 79},      // VT220, rxvt
        {"\033[2~", 82}, {"\033[3~", 83}, {"\033[5~", 73}, {"\033[6~", 81},
        {"\033OP", 59}, {"\033OS", 62}, {"\033[11~", 59}, {"\033[14~", 62},      // F1-F4 both ways
        {"\033[[A", 59}, {"\033[[E", 63},                                        // the Linux console
        {"\033[15~", 63}, {"\033[21~", 68}, {"\033[23~", 133}, {"\033[24~", 134},
        {"\033[1;2P", 84}, {"\033[15;2~", 88}, {"\033[21;2~", 93},               // Shift F-keys
        {"\033[23;2~", 135}, {"\033[24;2~", 136}, {"\033[25~", 86}, {"\033[34~", 93},
        {"\033[1;5P", 94}, {"\033[21;5~", 103}, {"\033[23;5~", 137}, {"\033[24;5~", 138},  // Ctrl
        {"\033[1;3P", 104}, {"\033[21;3~", 113}, {"\033[23;3~", 139}, {"\033[24;3~", 140},  // Alt
        {"\033[11^", 94}, {"\033[23$", 135}, {"\033[24^", 138}, {"\033[23@", 137},           // rxvt
        {"\033[1;5D", 115}, {"\033[1;5C", 116}, {"\033[1;5H", 119}, {"\033[1;5F", 117},    // Ctrl cursor
        {"\033[5;5~", 132}, {"\033[6;5~", 118}, {"\033[1;5A", 141}, {"\033[1;5B", 145},
        {"\033Od", 115}, {"\033Oc", 116}, {"\033[7^", 119}, {"\033[8^", 117},
        {"\033[1;2A", 72}, {"\033[a", 72}, {"\033[d", 75}, {"\033[3$", 83},                  // Shift cursor
        {"\033[1;3A", 152}, {"\033[1;9D", 155}, {"\033[3;3~", 163},                          // Alt cursor
        {"\033x", 45}, {"\033A", 30}, {"\0331", 120}, {"\033=", 131},                        // Alt letters
    };
    for (const auto& [bytes, scan_code] : table)
        EXPECT_EQ(codes(bytes), std::make_pair(0, scan_code)) << testing::PrintToString(bytes);
}

// ---------------------------------------------------------------------------
// The key strings that the terminfo entries of real terminals list
// ---------------------------------------------------------------------------

namespace {

// Turns terminfo's notation (\E, ^X, \\, \^, \,, \072) into bytes.
std::string terminfo_string(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '^' && i + 1 < value.size()) {
            bytes += static_cast<char>(value[++i] == '?' ? 127 : value[i] & 0x1f);
        } else if (c == '\\' && i + 1 < value.size()) {
            const char e = value[++i];
            if (e == 'E' || e == 'e') bytes += '\033';
            else if (e >= '0' && e <= '7') {
                int octal = 0;
                for (int digits = 0; digits < 3 && i < value.size() && value[i] >= '0' && value[i] <= '7'; ++digits)
                    octal = octal * 8 + (value[i++] - '0');
                --i;
                bytes += static_cast<char>(octal);
            } else bytes += e;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

std::map<std::string, std::string> key_capabilities(const std::string& terminal) {
    std::map<std::string, std::string> capabilities;
    FILE* pipe = popen(("infocmp -1 -x " + terminal + " 2>/dev/null").c_str(), "r");
    if (!pipe) return capabilities;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string_view entry(line);
        while (!entry.empty() && (entry.front() == '\t' || entry.front() == ' ')) entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == ',')) entry.remove_suffix(1);
        const auto equals = entry.find('=');
        if (entry.starts_with("k") && equals != std::string_view::npos)
            capabilities[std::string(entry.substr(0, equals))] = terminfo_string(entry.substr(equals + 1));
    }
    pclose(pipe);
    return capabilities;
}

enum class Family { xterm, vt220, rxvt };

// The PC code each terminal's key capability stands for.
std::optional<int> expected_scan_code(Family family, const std::string& capability) {
    static const std::map<std::string, int> shared = {
        {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
        {"kich1", 82}, {"kdch1", 83}, {"kpp", 73}, {"knp", 81}, {"kf11", 133}, {"kf12", 134},
        {"kLFT", 75}, {"kRIT", 77}, {"kUP", 72}, {"kDN", 80}, {"kri", 72}, {"kind", 80},
        {"kHOM", 71}, {"kEND", 79}, {"kIC", 82}, {"kDC", 83}, {"kPRV", 73}, {"kNXT", 81},
        {"kLFT5", 115}, {"kRIT5", 116}, {"kUP5", 141}, {"kDN5", 145}, {"kHOM5", 119}, {"kEND5", 117},
        {"kPRV5", 132}, {"kNXT5", 118}, {"kLFT3", 155}, {"kRIT3", 157}, {"kUP3", 152}, {"kDN3", 160},
        {"kHOM3", 151}, {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161}, {"kIC3", 162}, {"kDC3", 163},
        {"kIC5", 146}, {"kDC5", 147},
    };
    if (auto found = shared.find(capability); found != shared.end()) return found->second;
    if (!capability.starts_with("kf") || capability.size() < 3 ||
        capability.find_first_not_of("0123456789", 2) != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(capability.substr(2));
    if (n >= 1 && n <= 10) return 58 + n;
    switch (family) {
    case Family::xterm:  // kf13-24 Shift, kf25-36 Ctrl, kf49-60 Alt
        if (n >= 13 && n <= 22) return 84 + n - 13;
        if (n >= 23 && n <= 24) return 135 + n - 23;
        if (n >= 25 && n <= 34) return 94 + n - 25;
        if (n >= 35 && n <= 36) return 137 + n - 35;
        if (n >= 49 && n <= 58) return 104 + n - 49;
        if (n >= 59 && n <= 60) return 139 + n - 59;
        return std::nullopt;
    case Family::vt220:  // F13-F20 are Shift F3-F10
    case Family::rxvt:
        if (n >= 13 && n <= 20) return 86 + n - 13;
        if (family == Family::vt220) return std::nullopt;
        if (n >= 21 && n <= 22) return 135 + n - 21;      // \E[23$ \E[24$
        if (n >= 23 && n <= 32) return 94 + n - 23;       // \E[11^ to \E[21^
        if (n >= 33 && n <= 34) return 137 + n - 33;      // \E[23^ \E[24^
        if (n >= 35 && n <= 42) return 96 + n - 35;       // Ctrl Shift F3-F10: Ctrl wins
        if (n >= 43 && n <= 44) return 137 + n - 43;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

TEST(KeyDecoder, DecodesEveryKeyThatRealTerminalsListInTerminfo) {
    const std::vector<std::pair<std::string, Family>> terminals = {
        {"xterm", Family::xterm}, {"xterm-256color", Family::xterm}, {"tmux", Family::xterm},
        {"screen", Family::xterm}, {"linux", Family::vt220}, {"vt220", Family::vt220}, {"rxvt", Family::rxvt},
    };
    for (const auto& [terminal, family] : terminals) {
        const auto capabilities = key_capabilities(terminal);
        ASSERT_FALSE(capabilities.empty()) << "no terminfo entry for " << terminal << " (package ncurses-term)";
        int checked = 0;
        for (const auto& [capability, bytes] : capabilities) {
            if (capability == "kbs") {
                const KeyDecoder with_erase({static_cast<unsigned char>(bytes[0]), true});
                EXPECT_EQ(decode(bytes, milliseconds(0), with_erase).code, 8) << terminal;
                continue;
            }
            const auto scan_code = expected_scan_code(family, capability);
            if (!scan_code) continue;
            const DecodedKey key = decode(bytes);
            EXPECT_EQ(key, (DecodedKey{Outcome::key, bytes.size(), 0, static_cast<std::uint8_t>(*scan_code), {}}))
                << terminal << " " << capability << " " << testing::PrintToString(bytes);
            ++checked;
        }
        EXPECT_GE(checked, 20) << terminal;
    }
}
