#pragma once
// ============================================================================
// Telnet: the door's side of a caller's telnet connection
// ============================================================================
// Fed the caller's bytes as they come, the codec hands out the data in them
// and the answers the door owes: the option negotiation of RFC 854/855 kept
// loop-free in the manner of RFC 1143 (an option's state changes only on a
// request that changes it, and only a change is answered).  The door offers
// to echo (857) and to suppress go-ahead (858), and asks for binary both
// ways (856) and for the window size (1073); it agrees to the client's
// binary and go-ahead, and refuses every other option.  IAC IAC is the data
// byte 255; every other command (NOP, AYT, IP, GA, ...) is dropped, and a
// subnegotiation other than the window size is skipped.  Sent data has its
// 255s doubled.
//
// A subnegotiation that never ends (line noise made an IAC SB) would take
// every byte after it: it is over after 64 bytes, or at a silence of a
// second, whatever its bytes (a window size is binary, control keys and
// all), and what follows is data and commands again.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/window_size.h"

class Telnet {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t longest_subnegotiation = 64;
    static constexpr std::chrono::milliseconds subnegotiation_silence{1000};

    // What the door sends first: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and
    // DO BINARY, DO NAWS.
    static std::string_view opening();

    Telnet();

    // The caller's bytes, come at `now`: their data is appended to `data`,
    // the answers owed to `replies`.  A command cut between two calls acts
    // as one.
    void receive(std::span<const unsigned char> bytes, Clock::time_point now, std::string& data,
                 std::string& replies);

    // The time at which an unfinished subnegotiation is over unless more
    // comes, where one is under way.
    std::optional<Clock::time_point> unfinished_until() const;
    // The clock at `now`: an unfinished subnegotiation silent since
    // unfinished_until() is over.
    void time_passed(Clock::time_point now);

    // The size the client last reported, where it reported one of columns
    // and rows both more than 0.
    std::optional<WindowSize> window_size() const { return window_size_; }

    // Data for the caller, each 255 doubled.
    static void append_escaped(std::string& out, std::string_view data);

private:
    enum class Parser : std::uint8_t { data, command, option, subnegotiation, subnegotiation_command };
    // Either side of an option: off, asked for and not yet agreed, on.
    enum class State : std::uint8_t { no, asked, yes };

    bool in_subnegotiation() const {
        return parser_ == Parser::subnegotiation || parser_ == Parser::subnegotiation_command;
    }
    void take(unsigned char byte, std::string& data, std::string& replies);
    void negotiate(unsigned char verb, unsigned char option, std::string& replies);
    void end_subnegotiation();

    Parser parser_ = Parser::data;
    unsigned char verb_ = 0;
    std::array<State, 256> ours_{};    // options the door does
    std::array<State, 256> theirs_{};  // options the client does
    std::string subnegotiation_;       // its option byte first; what the door reads of it
    std::size_t subnegotiation_bytes_ = 0;  // every byte since IAC SB
    Clock::time_point last_byte_{};
    std::optional<WindowSize> window_size_;
};
