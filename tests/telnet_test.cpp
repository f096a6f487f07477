// The door's telnet: the data a client's bytes carry, the answers owed, and
// the window size, however the bytes are cut.

#include <gtest/gtest.h>

#include <string>

#include "door/telnet.h"

namespace {

constexpr char IAC = '\xff', DONT = '\xfe', DO = '\xfd', WONT = '\xfc', WILL = '\xfb', SB = '\xfa', SE = '\xf0';
constexpr char BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, LINEMODE = 34;

std::string command(char verb, char option) { return {IAC, verb, option}; }

struct Received {
    std::string data, replies;
};

// The bytes fed whole, and again one at a time: the same must come out.
Received receive(Telnet& telnet, std::string_view bytes) {
    Received whole;
    telnet.receive({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, Telnet::Clock::now(),
                   whole.data, whole.replies);
    return whole;
}

Received receive_byte_by_byte(std::string_view bytes) {
    Telnet telnet;
    Received parts;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        telnet.receive({&byte, 1}, Telnet::Clock::now(), parts.data, parts.replies);
    }
    return parts;
}

struct Exchange {
    std::string_view what;
    std::string client;
    std::string data;
    std::string replies;
};

}  // namespace

TEST(Telnet, TheDoorOffersEchoAndGoAheadAndAsksForBinaryAndTheWindowSize) {
    EXPECT_EQ(Telnet::opening(), command(WILL, ECHO) + command(WILL, SGA) + command(WILL, BINARY) +
                                     command(DO, BINARY) + command(DO, NAWS));
}

TEST(Telnet, DataComesOutAndOnlyTheAnswersOwedGoBack) {
    const auto exchanges = std::to_array<Exchange>({
        {"plain data, CR NUL and all", std::string("ab\r\0c\r\n", 7), std::string("ab\r\0c\r\n", 7), ""},
        {"IAC IAC is 255", std::string{'x', IAC, IAC, 'y'}, "x\xffy", ""},
        {"the client agrees to what the door asked: no answer",
         command(DO, ECHO) + command(DO, SGA) + command(DO, BINARY) + command(WILL, BINARY) + command(WILL, NAWS), "",
         ""},
        {"the client offers go-ahead suppression: taken", command(WILL, SGA), "", command(DO, SGA)},
        {"options the door does not know are refused", command(WILL, TTYPE) + command(DO, LINEMODE), "",
         command(DONT, TTYPE) + command(WONT, LINEMODE)},
        {"a refusal of what the door asked is not answered", command(DONT, ECHO) + command(WONT, NAWS), "", ""},
        {"an option taken back once agreed is confirmed",
         command(DO, ECHO) + command(DONT, ECHO) + command(DONT, ECHO), "", command(WONT, ECHO)},
        {"a request for what is already so is not answered again",
         command(WILL, SGA) + command(WILL, SGA) + command(DO, ECHO) + command(DO, ECHO), "", command(DO, SGA)},
        {"commands are dropped: NOP, AYT, IP, GA, and an unknown one",
         std::string{'a', IAC, '\xf1', IAC, '\xf6', IAC, '\xf4', IAC, '\xf9', IAC, '\x07', 'b'}, "ab", ""},
        {"a subnegotiation of another option is skipped, a 255 in it too",
         std::string{'a', IAC, SB, TTYPE, 0, 'x', IAC, IAC, 'y', IAC, SE, 'b'}, "ab", ""},
        {"a subnegotiation that never ends is over after 64 bytes, Ctrl-C after them a key again",
         std::string{IAC, SB, TTYPE} + std::string(63, 'z') + "\x03k" + std::string{IAC, SE}, "\x03k", ""},
        {"an IAC at the bound is a command", std::string{IAC, SB, TTYPE} + std::string(63, 'z') + std::string{IAC, IAC},
         "\xff", ""},
    });
    for (const Exchange& exchange : exchanges) {
        Telnet telnet;
        const Received whole = receive(telnet, exchange.client);
        EXPECT_EQ(whole.data, exchange.data) << exchange.what;
        EXPECT_EQ(whole.replies, exchange.replies) << exchange.what;
        const Received parts = receive_byte_by_byte(exchange.client);
        EXPECT_EQ(parts.data, exchange.data) << exchange.what << ", byte by byte";
        EXPECT_EQ(parts.replies, exchange.replies) << exchange.what << ", byte by byte";
    }
}

TEST(Telnet, AWindowSizeReportGivesTheSizeAndAZeroForgetsIt) {
    Telnet telnet;
    EXPECT_EQ(telnet.window_size(), std::nullopt);
    receive(telnet, command(WILL, NAWS) + std::string{IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE});
    EXPECT_EQ(telnet.window_size(), (WindowSize{80, 25}));
    // 255 columns are sent as IAC IAC inside the report.
    const Received received = receive(telnet, std::string{'a', IAC, SB, NAWS, 0, IAC, IAC, 1, 0, IAC, SE, 'b'});
    EXPECT_EQ(received.data, "ab");
    EXPECT_EQ(telnet.window_size(), (WindowSize{255, 256}));
    receive(telnet, std::string{IAC, SB, NAWS, 0, 0, 0, 0, IAC, SE});
    EXPECT_EQ(telnet.window_size(), std::nullopt) << "a client that does not know its size";
    receive(telnet, std::string{IAC, SB, NAWS, 0, 80, IAC, SE});
    EXPECT_EQ(telnet.window_size(), std::nullopt) << "a short report is no size";
}

TEST(Telnet, ASubnegotiationThatNeverEndsIsOverAtASilenceOfASecond) {
    using std::chrono::milliseconds;
    const Telnet::Clock::time_point start = Telnet::Clock::now();
    const auto feed = [](Telnet& telnet, std::string_view bytes, Telnet::Clock::time_point at) {
        std::string data, replies;
        telnet.receive({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, at, data, replies);
        return data;
    };
    Telnet telnet;
    EXPECT_EQ(telnet.unfinished_until(), std::nullopt);
    // A window size is binary: its control bytes are no end of it.
    EXPECT_EQ(feed(telnet, std::string{IAC, SB, NAWS, 0, 3, 0}, start), "");
    EXPECT_EQ(telnet.unfinished_until(), start + Telnet::subnegotiation_silence);
    EXPECT_EQ(feed(telnet, std::string{'\x1b', IAC, SE}, start + milliseconds(900)), "") << "a pause short of a second";
    EXPECT_EQ(telnet.window_size(), (WindowSize{3, 27}));

    EXPECT_EQ(feed(telnet, std::string{IAC, SB, NAWS, 0, 80}, start), "");
    telnet.time_passed(start + milliseconds(999));
    EXPECT_EQ(feed(telnet, "x", start + milliseconds(999)), "");
    telnet.time_passed(start + milliseconds(999) + Telnet::subnegotiation_silence);
    EXPECT_EQ(telnet.unfinished_until(), std::nullopt);
    EXPECT_EQ(feed(telnet, "\x03", start + milliseconds(2500)), "\x03") << "the keys come back";
    // Bytes that come after the silence find it over too, with no tick between.
    feed(telnet, std::string{IAC, SB, NAWS}, start);
    EXPECT_EQ(feed(telnet, "ok", start + milliseconds(1500)), "ok");
    EXPECT_EQ(telnet.window_size(), (WindowSize{3, 27}));
}

TEST(Telnet, EverySentByte255IsDoubled) {
    std::string out = "x";
    Telnet::append_escaped(out, std::string_view("\xff\x01\xff\xff", 4));
    EXPECT_EQ(out, std::string_view("x\xff\xff\x01\xff\xff\xff\xff", 8));
}
