// Key strings of real terminals to PC key codes, without a terminal.

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/keys/key_decoder.h"
#include "support/terminfo_entry.h"

namespace {

using std::chrono::milliseconds;
using Outcome = DecodedKey::Outcome;

constexpr milliseconds default_wait{20};

std::span<const unsigned char> bytes_of(std::string_view bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// What a fresh decoder makes of some bytes.
DecodedKey decode(std::string_view bytes, milliseconds silence = milliseconds(0), KeyDecoder::Settings settings = {}) {
    return KeyDecoder(settings).decode(bytes_of(bytes), silence);
}

DecodedKey key(std::uint8_t code, std::size_t length) {
    return {.outcome = Outcome::key, .length = length, .key = {code}};
}
DecodedKey extended(std::uint8_t scan_code, std::size_t length) {
    return {.outcome = Outcome::key, .length = length, .key = {0, scan_code}};
}
DecodedKey rejected(std::size_t length) { return {.outcome = Outcome::reject, .length = length}; }
DecodedKey waiting(milliseconds wait) { return {.outcome = Outcome::need_more, .wait = wait}; }

std::string shown(std::string_view bytes) { return testing::PrintToString(std::string(bytes)); }

// The two codes a key gives: its character, or 0 and its scan code.
using Codes = std::pair<int, int>;

Codes codes(std::string_view bytes, KeyDecoder::Settings settings = {}) {
    const DecodedKey decoded = decode(bytes, milliseconds(0), settings);
    EXPECT_EQ(decoded.outcome, Outcome::key) << "for " << shown(bytes);
    EXPECT_EQ(decoded.length, bytes.size()) << "for " << shown(bytes);
    return {decoded.key.code, decoded.key.scan_code};
}

// The keys of a stream as a caller gets them that holds at most 64 bytes
// and reads `chunk` more whenever it has none or the decoder wants more:
// each read comes sooner than the escape wait, which is over once the
// stream has ended.
std::vector<Codes> keys_of(std::string_view stream, std::size_t chunk, KeyDecoder::Settings settings = {}) {
    constexpr std::size_t capacity = 64;
    KeyDecoder decoder(settings);
    std::vector<Codes> keys;
    std::string held;
    bool wants_bytes = true;
    while (!stream.empty() || !held.empty()) {
        if (wants_bytes || held.empty()) {
            const std::size_t arriving = std::min({chunk, capacity - held.size(), stream.size()});
            held += stream.substr(0, arriving);
            stream.remove_prefix(arriving);
        }
        const bool ended = stream.empty();
        const DecodedKey decoded = decoder.decode(bytes_of(held), ended ? settings.escape_wait : milliseconds(0));
        wants_bytes = decoded.outcome == Outcome::need_more;
        if (wants_bytes) {
            if (ended || held.size() == capacity) {
                ADD_FAILURE() << "undecided: " << shown(held);
                break;
            }
            continue;
        }
        if (decoded.outcome == Outcome::key) keys.emplace_back(decoded.key.code, decoded.key.scan_code);
        held.erase(0, decoded.length);
    }
    return keys;
}

const Codes up{0, 72};

}  // namespace

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

TEST(KeyDecoder, CharacterKeysGiveTheirPcCodes) {
    const std::vector<std::pair<std::string_view, Codes>> table = {
        {"\r", {13, 0}},
        {"\x7f", {8, 0}},  // the terminal's erase character is Backspace
        {"\b", {8, 0}},
        {"\x03", {3, 0}},
        {"\x13", {19, 0}},
        {"\x11", {17, 0}},
        {std::string_view("\0", 1), {0, 3}},  // Ctrl-2 is extended, as on the PC
        {"a", {'a', 0}},
        {"\xc3\xa9", {130, 0}},                // é
        {"\xe2\x96\x91", {176, 0}},            // ░
        {"\xc2\xa0", {255, 0}},                // no-break space
        {"\xe2\x82\xac", {'?', 0}},            // €, which the PC lacks, is typed all the same
        {"\xf0\x9f\x98\x80", {'?', 0}},        // an emoji
        {"\xc2\x85", {'?', 0}},                // a C1 control
    };
    for (const auto& [bytes, expected] : table) EXPECT_EQ(codes(bytes), expected) << shown(bytes);

    EXPECT_EQ(decode("\x7f", milliseconds(0), {.erase_character = 8}).key.code, 127) << "DEL is no Backspace where ^H erases";
    EXPECT_EQ(decode("\b", milliseconds(0), {.erase_character = 8}).key.code, 8);
}

TEST(KeyDecoder, ABytePastAsciiIsTheCodesetsCharacterInCp437) {
    struct Case {
        const char* codeset;
        unsigned char byte;
        int code;
    };
    for (const Case& c : std::vector<Case>{
             {"ISO-8859-1", 0xe9, 130}, {"ISO-8859-1", 0xdf, 225}, {"ISO-8859-15", 0xa4, '?'},
             {"CP1252", 0x80, '?'}, {"KOI8-R", 0x8d, 219}, {"IBM437", 0x82, 130}, {"EUC-JP", 0xe9, '?'}}) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(codes(byte, {.codeset = Codeset::named(c.codeset)}), Codes(c.code, 0))
            << c.codeset << " " << int{c.byte};
    }
}

// A read may end inside a character; its rest comes with the next.
TEST(KeyDecoder, ACutUtf8CharacterWaitsForItsRest) {
    for (std::string_view character : {"\xc3\xa9", "\xe2\x96\x91", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xe2\x82\xac",
                                       "\xf0\x90\x80\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf"}) {
        for (std::size_t cut = 1; cut < character.size(); ++cut) {
            const std::string_view part = character.substr(0, cut);
            EXPECT_EQ(decode(part), waiting(default_wait)) << shown(part);
            EXPECT_EQ(decode(part, default_wait), key('?', 1)) << shown(part) << ": its rest never came";
        }
        EXPECT_EQ(decode(character).length, character.size()) << shown(character);
        const std::string stream = "a" + std::string(character) + "b";
        for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
            const auto keys = keys_of(stream, chunk);
            ASSERT_EQ(keys.size(), 3u) << shown(character) << " in chunks of " << chunk;
            EXPECT_EQ(keys[0], Codes('a', 0));
            EXPECT_EQ(keys[2], Codes('b', 0));
        }
    }
}

// A Latin-1 byte typed under UTF-8, say: each byte was typed, and is kept.
TEST(KeyDecoder, EachBytePartOfNoUtf8CharacterIsAQuestionMarkAlone) {
    for (std::string_view malformed : {"\x80", "\xbf", "\xe9", "\xc0\x80", "\xc1\xbf", "\xf5\x80\x80\x80", "\xff",
                                       "\xc3", "\xe2\x82", "\xf0\x9f\x98",
                                       "\xe0\x80\x80", "\xf0\x80\x80\x80",  // overlong
                                       "\xed\xa0\x80",                      // a surrogate
                                       "\xf4\x90\x80\x80"}) {               // past Unicode
        for (std::string_view next : {"a", "\r", "\xc3\xa9", "\033[A"}) {
            const std::string bytes = std::string(malformed) + std::string(next);
            EXPECT_EQ(decode(bytes), key('?', 1)) << shown(bytes);
            std::vector<Codes> expected(malformed.size(), Codes('?', 0));
            expected.push_back(codes(next));
            EXPECT_EQ(keys_of(bytes, 64), expected) << shown(bytes) << ": the key after them is kept";
        }
    }
}

// ---------------------------------------------------------------------------
// Escape and the timing of sequences
// ---------------------------------------------------------------------------

TEST(KeyDecoder, ALoneEscapeIsToldApartByTheEscapeWait) {
    for (const milliseconds wait : {default_wait, milliseconds(100)}) {
        const KeyDecoder::Settings settings{.escape_wait = wait};
        EXPECT_EQ(decode("\033", milliseconds(0), settings), waiting(wait));
        EXPECT_EQ(decode("\033", milliseconds(12), settings), waiting(wait - milliseconds(12)));
        EXPECT_EQ(decode("\033", wait - milliseconds(1), settings), waiting(milliseconds(1)));
        EXPECT_EQ(decode("\033", wait, settings), key(27, 1));
    }
    EXPECT_EQ(KeyDecoder::Settings{}.escape_wait, default_wait);
    EXPECT_EQ(decode("\033\033"), key(27, 1)) << "the second Escape stays";
}

TEST(KeyDecoder, AnIntroducerFollowedBySilenceWasTypedWithAlt) {
    const std::vector<std::pair<std::string_view, DecodedKey>> table = {
        {"\033[", extended(26, 2)}, {"\033O", extended(24, 2)}, {"\033]", extended(27, 2)},
        {"\033P", extended(25, 2)}, {"\033X", extended(45, 2)}, {"\033_", rejected(2)},
        {"\033^", rejected(2)},
    };
    for (const auto& [bytes, alone] : table) {
        EXPECT_EQ(decode(bytes, milliseconds(5)), waiting(default_wait - milliseconds(5))) << shown(bytes);
        EXPECT_EQ(decode(bytes, default_wait), alone) << shown(bytes);
        EXPECT_EQ(decode(bytes, milliseconds(50), {.escape_wait = milliseconds(100)}), waiting(milliseconds(50)))
            << shown(bytes) << " over a slow link";
    }
    // What follows within the wait continues the sequence.
    EXPECT_EQ(decode("\033[x"), rejected(3));
    EXPECT_EQ(decode("\033[A"), extended(72, 3));
}

TEST(KeyDecoder, ASequenceWhoseNextByteIsLateIsGivenUpWhole) {
    for (std::string_view start : {"\033[1", "\033[1;", "\033[15;2", "\033[[", "\033O5", "\033[?1;2", "\033]0;ti",
                                   "\033P1$", "\033]0;\033"}) {
        EXPECT_EQ(decode(start, milliseconds(15)), waiting(milliseconds(5))) << shown(start);
        const std::size_t taken = start.size() - start.ends_with("\033");
        EXPECT_EQ(decode(start, default_wait), rejected(taken)) << shown(start);
    }
}

TEST(KeyDecoder, UnknownSequencesAreTakenWhole) {
    for (std::string_view unknown : {"\033[99~", "\033[57;3~", "\033[E", "\033[G", "\033[Z", "\033[?1;2c",
                                     "\033[<0;3;4M", "\033[>41;330;0c", "\033[?1;2$y", "\033OE", "\033[[F",
                                     "\033[2;3;4~", "\033[1;5z", "\033O5j", "\033#", "\033[66666666662~",
                                     "\033O66666666666P", "\033]0;title\a", "\033]0;title\033\\", "\033P1$r0m\033\\",
                                     "\033_app\033\\", "\033^private\033\\", "\033Xstring\033\\", "\033]\033\\"}) {
        EXPECT_EQ(decode(unknown), rejected(unknown.size())) << shown(unknown);
        EXPECT_EQ(keys_of(std::string(unknown) + "a", 1), (std::vector<Codes>{{'a', 0}})) << shown(unknown);
    }
}

TEST(KeyDecoder, EscapeStringsOfAnyLengthAreTakenWholeThroughASmallBuffer) {
    const std::string digits(5000, '1');
    const std::string text(5000, 'x');
    for (const std::string& string : {
             "\033[" + digits + "~", "\033[?" + digits + "h", "\033[?" + digits + "$y", "\033O" + digits + "P",
             "\033]0;" + text + "\a", "\033]0;" + text + "\033\\", "\033]52;c;" + text + "\xc3\xa9\033\\",
             "\033P" + text + "\a\r\n" + text + "\033\\", "\033_" + text + "\033\\", "\033^" + text + "\033\\",
             "\033X" + text + "\033\\"}) {
        for (std::size_t chunk : {1, 7, 64}) {
            EXPECT_EQ(keys_of(string + "a\033[A", chunk), (std::vector<Codes>{{'a', 0}, up}))
                << shown(string.substr(0, 12)) << " in chunks of " << chunk;
        }
    }
}

// A terminal sends a string in one write: one that never ends is over
// once the input falls silent, however long it was.
TEST(KeyDecoder, AnUnterminatedStringEndsAtTheSilenceAfterIt) {
    for (const std::string& string : {"\033]0;" + std::string(100, 'x'), "\033P" + std::string(100, 'x'),
                                      "\033_" + std::string(100, 'x'), "\033[" + std::string(100, '1')}) {
        for (bool silence : {false, true}) {
            KeyDecoder decoder({});
            for (std::size_t at = 0; at < string.size();) {
                const DecodedKey decoded = decoder.decode(bytes_of(string).subspan(at), milliseconds(0));
                ASSERT_EQ(decoded.outcome, Outcome::reject) << shown(string.substr(0, 4));
                at += decoded.length;
            }
            EXPECT_TRUE(decoder.inside_escape_string()) << shown(string.substr(0, 4));
            if (silence) decoder.silence_came();
            EXPECT_EQ(decoder.decode(bytes_of("a"), milliseconds(0)), silence ? key('a', 1) : rejected(1))
                << shown(string.substr(0, 4)) << (silence ? ": the key after the silence" : ": no silence yet");
        }
    }
}

TEST(KeyDecoder, AByteThatNoSequenceHoldsEndsItAndIsAKeyOfItsOwn) {
    struct Case {
        std::string_view start, end;
        Codes last;
        bool may_be_long;  // the same with 100 more bytes inside the sequence
    };
    for (const Case& c : std::vector<Case>{
             {"\033[1", "\r", {13, 0}, true}, {"\033[12", "\x7f", {8, 0}, true}, {"\033[1;", "\033[A", up, true},
             {"\033[1", "\xc3\xa9", {130, 0}, true}, {"\033[[", "\r", {13, 0}, false}, {"\033O", "\r", {13, 0}, true},
             {"\033O5", "\x03", {3, 0}, true}, {"\033]0;title", "\033[A", up, true},
             {"\033Pdata", "\033", {27, 0}, true},
             // The signal keys, end of file, CAN and SUB: no string holds them.
             {"\033]0;title", "\x03", {3, 0}, true}, {"\033_app", "\x1c", {28, 0}, true},
             {"\033^private", "\x1a", {26, 0}, true}, {"\033Xstring", "\x04", {4, 0}, true},
             {"\033Pdata", "\x18", {24, 0}, true}}) {
        const std::string stream = std::string(c.start) + std::string(c.end);
        for (std::size_t chunk : {1, 64}) EXPECT_EQ(keys_of(stream, chunk), std::vector<Codes>{c.last}) << shown(stream);
        if (!c.may_be_long) continue;
        const char inside = c.start[1] == '[' || c.start[1] == 'O' ? '1' : 'x';
        const std::string long_one = std::string(c.start) + std::string(100, inside) + std::string(c.end);
        for (std::size_t chunk : {1, 64})
            EXPECT_EQ(keys_of(long_one, chunk), std::vector<Codes>{c.last}) << shown(long_one);
    }
}

// A click on a terminal that another program left in mouse mode: its
// report, in each of the forms a terminal may send, is no key and takes
// none of the keys around it.
TEST(KeyDecoder, MouseReportsAreTakenWholeInEveryEncoding) {
    for (std::string_view report : {
             "\033[M !!", "\033[M#!!", "\033[M`!!",           // X10: press, release, wheel
             "\033[M \x7f\xff", "\033[M\xff\xff\xff",       // values up to 223, bytes up to 255
             "\033[M \xc4\x80\xc3\xbf", "\033[M\xc2\xa0!!",  // 1005: values past 95 in UTF-8
             "\033[M !\xc2",                                 // a lead byte as the last value
             "\033[<0;12;5M", "\033[<0;12;5m", "\033[<64;300;200M", "\033[<35;2000;1000M",  // SGR 1006
             "\033[32;12;5M", "\033[35;300;200M"}) {           // urxvt 1015
        for (std::size_t chunk : {1, 3, 64}) {
            EXPECT_EQ(keys_of("N" + std::string(report) + "i\033[A", chunk), (std::vector<Codes>{{'N', 0}, {'i', 0}, up}))
                << shown(report) << " in chunks of " << chunk;
        }
    }
    // Cut short: by a silence, or by a control character, which stays a key.
    EXPECT_EQ(decode("\033[M !", milliseconds(5)), waiting(default_wait - milliseconds(5)));
    EXPECT_EQ(decode("\033[M !", default_wait), rejected(5));
    EXPECT_EQ(decode("\033[M !\xc2", milliseconds(5)), waiting(default_wait - milliseconds(5)))
        << "a lead byte waits for the rest of its value";
    EXPECT_EQ(keys_of("\033[M !\r", 64), (std::vector<Codes>{{13, 0}}));
    EXPECT_EQ(keys_of("\033[M\x03", 64), (std::vector<Codes>{{3, 0}}));
}

TEST(KeyDecoder, OnlyTheKeysBytesAreTaken) {
    EXPECT_EQ(decode("\033[Ax").length, 3u);
    EXPECT_EQ(decode("ab").length, 1u);
    EXPECT_EQ(decode("\033[15~\033[A").length, 5u);
    EXPECT_EQ(decode("\xc3\xa9" "a").length, 2u);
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
    EXPECT_EQ(decode("\033\b", milliseconds(0), {.erase_character = 8}), extended(14, 2))
        << "Alt-Backspace where ^H erases";
}

// ---------------------------------------------------------------------------
// The key strings that the terminfo entries of real terminals list (where
// the tests' entries are compiled: on the POSIX systems, which have tic)
// ---------------------------------------------------------------------------

#ifdef TEST_TERMINFO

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
    std::istringstream lines(terminfo_entry(terminal));
    for (std::string line; std::getline(lines, line);) {
        std::string_view entry(line);
        while (!entry.empty() && (entry.front() == '\t' || entry.front() == ' ')) entry.remove_prefix(1);
        if (entry.ends_with(',')) entry.remove_suffix(1);
        const auto equals = entry.find('=');
        if (entry.starts_with("k") && equals != std::string_view::npos)
            capabilities[std::string(entry.substr(0, equals))] = terminfo_string(entry.substr(equals + 1));
    }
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
        ASSERT_FALSE(capabilities.empty()) << "no terminfo entry for " << terminal << " in tests/terminfo";
        int checked = 0;
        for (const auto& [capability, bytes] : capabilities) {
            if (capability == "kbs") {
                EXPECT_EQ(decode(bytes, milliseconds(0), {.erase_character = static_cast<unsigned char>(bytes[0])}).key.code, 8)
                    << terminal;
                continue;
            }
            const auto scan_code = expected_scan_code(family, capability);
            if (!scan_code) continue;
            EXPECT_EQ(decode(bytes), extended(static_cast<std::uint8_t>(*scan_code), bytes.size()))
                << terminal << " " << capability << " " << testing::PrintToString(bytes);
            ++checked;
        }
        EXPECT_GE(checked, 20) << terminal;
    }
}

#endif
