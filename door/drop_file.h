#pragma once
// ============================================================================
// Drop file: what a board tells its door about the caller, DOOR32.SYS
// ============================================================================
// Eleven lines, CR LF or LF: the comm type (0 a local log-on, 1 a serial
// line, 2 a telnet socket), the line's descriptor or handle, the baud rate,
// the board's name, the user's number, real name and alias, the security
// level, the minutes left, the emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP,
// 4 MaxGraphics) and the node.  The door reads the line, the time and the
// emulation; the other lines must be there, whatever they say.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <variant>

struct DropFile {
    enum class CommType : std::uint8_t { local, serial, telnet };

    CommType comm_type;
    std::uint64_t handle;  // a descriptor, or on Windows a SOCKET or a HANDLE
    // The minutes left, a decimal fraction allowed (boards write whole ones).
    std::chrono::milliseconds time_left;
    // ASCII alone cannot show the screens; Avatar, RIP and MaxGraphics
    // terminals show ANSI too.
    bool ansi;
};

// What is wrong with the file, and on which line (1-based).
struct DropFileError {
    int line;
    std::string_view reason;
};

std::variant<DropFile, DropFileError> parse_door32(std::string_view text);
