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

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/window_size.h"

class Telnet {
public:
    // What the door sends first: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and
    // DO BINARY, DO NAWS.
    static std::string_view opening();

    Telnet();

    // The caller's bytes: their data is appended to `data`, the answers owed
    // to `replies`.  A command cut between two calls acts as one.
    void receive(std::span<const unsigned char> bytes, std::string& data, std::string& replies);

    // The size the client last reported, where it reported one of columns
    // and rows both more than 0.
    std::optional<WindowSize> window_size() const { return window_size_; }

    // Data for the caller, each 255 doubled.
    static void append_escaped(std::string& out, std::string_view data);

private:
    enum class Parser : std::uint8_t { data, command, option, subnegotiation, subnegotiation_command };
    // Either side of an option: off, asked for and not yet agreed, on.
    enum class State : std::uint8_t { no, asked, yes };

    void negotiate(unsigned char verb, unsigned char option, std::string& replies);
    void end_subnegotiation();

    Parser parser_ = Parser::data;
    unsigned char verb_ = 0;
    std::array<State, 256> ours_{};    // options the door does
    std::array<State, 256> theirs_{};  // options the client does
    std::string subnegotiation_;       // its option byte first; bounded
    std::optional<WindowSize> window_size_;
};
