#pragma once
// ============================================================================
// Door connection: a BBS caller's line as the system gives it
// ============================================================================
// Bytes in and bytes out, and no wait longer than the caller is given: each
// call takes the time by which it must be done.  A line that hung up says
// so.  posix/connection.cpp and windows/connection.cpp open one
// of the three kinds; a serial line or a terminal is put in raw mode for
// the run (no echo, no line editing, no output processing) and given back
// as it was, and nothing is changed on a socket, which the board shares.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct DoorLine {
    enum class Kind : std::uint8_t {
        telnet_socket,  // the socket of `handle`, telnet spoken on it
        serial,         // the serial line of `handle`
        standard,       // the standard input and output, whatever they are
    };
    Kind kind;
    std::uint64_t handle = 0;  // a descriptor; on Windows a SOCKET or a HANDLE
};

class DoorConnection {
public:
    using Clock = std::chrono::steady_clock;
    enum class Result { done, timed_out, hung_up };

    virtual ~DoorConnection() = default;

    // Waits until the caller's bytes come, at most until `until`, and
    // appends what came, at most `room` bytes.
    virtual Result receive(std::string& into, std::size_t room, Clock::time_point until) = 0;
    // Sends all of the bytes, waiting at most until `until` for the line to
    // take them; a time already past makes one try.
    virtual Result send(std::string_view bytes, Clock::time_point until) = 0;

    // What a fatal end sends the caller, as far as the line takes it at
    // once, before the line goes back to the board; at most
    // `longest_farewell` bytes, which stand in place of any before.
    static constexpr std::size_t longest_farewell = 32;
    virtual void leave_on_death(std::string_view farewell) = 0;
};

// The line, or why its handle is none of that kind.
std::variant<std::unique_ptr<DoorConnection>, std::string> open_door_connection(const DoorLine& line);
