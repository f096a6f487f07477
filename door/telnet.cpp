/*
 * Separates a telnet caller's bytes into data and commands, one byte at a time. receive() first
 * lets a stale subnegotiation lapse, then passes each byte to take(), whose parser state lasts
 * from call to call; take() hands option requests to negotiate() and finished subnegotiations to
 * end_subnegotiation(). The constructor already counts the options of opening() as asked for, so
 * those bytes have to reach the client for the option states to be true.
 */
#include "door/telnet.h"

namespace {

// Commands (RFC 854) and options.
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, ECHO = 1, SUPPRESS_GO_AHEAD = 3, NAWS = 31;

// The constructor marks the same options as asked. One added here alone would have the client's
// agreement answered as if it were a new request.
constexpr unsigned char opening_bytes[] = {
    IAC, WILL, ECHO, IAC, WILL, SUPPRESS_GO_AHEAD, IAC, WILL, BINARY, IAC, DO, BINARY, IAC, DO, NAWS,
};

constexpr bool door_does(unsigned char option) {
    return option == ECHO || option == SUPPRESS_GO_AHEAD || option == BINARY;
}
constexpr bool client_may(unsigned char option) {
    return option == BINARY || option == SUPPRESS_GO_AHEAD || option == NAWS;
}

// No subnegotiation the door reads is longer: NAWS is its option and four
// bytes.
constexpr std::size_t longest_read = 16;

void append_command(std::string& out, unsigned char verb, unsigned char option) {
    out += static_cast<char>(IAC);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

}  // namespace

std::string_view Telnet::opening() {
    // The size is given outright because BINARY is a 0 byte, at which a C string would end.
    return {reinterpret_cast<const char*>(opening_bytes), sizeof opening_bytes};
}

Telnet::Telnet() {
    for (unsigned char option : {ECHO, SUPPRESS_GO_AHEAD, BINARY}) ours_[option] = State::asked;
    // The client's SUPPRESS_GO_AHEAD is not asked for, so it starts at no, and a WILL for it is
    // answered with DO.
    for (unsigned char option : {BINARY, NAWS}) theirs_[option] = State::asked;
}

void Telnet::receive(std::span<const unsigned char> bytes, Clock::time_point now, std::string& data,
                     std::string& replies) {
    time_passed(now);
    for (unsigned char byte : bytes) {
        // The count takes in every byte after IAC SB, stored or not. The 65th changes the state
        // before take() sees it, so it is itself read as data or as a command.
        if (in_subnegotiation() && ++subnegotiation_bytes_ > longest_subnegotiation) {
            // An IAC just before the bound keeps its meaning as a command.
            parser_ = parser_ == Parser::subnegotiation_command ? Parser::command : Parser::data;
        }
        take(byte, data, replies);
    }
    // An empty call leaves the time alone, so it does not prolong an unfinished subnegotiation.
    if (!bytes.empty()) last_byte_ = now;
}

std::optional<Telnet::Clock::time_point> Telnet::unfinished_until() const {
    if (!in_subnegotiation()) return std::nullopt;
    return last_byte_ + subnegotiation_silence;
}

void Telnet::time_passed(Clock::time_point now) {
    if (const auto until = unfinished_until(); until && now >= *until) parser_ = Parser::data;
}

void Telnet::take(unsigned char byte, std::string& data, std::string& replies) {
    switch (parser_) {
    case Parser::data:
        if (byte == IAC) parser_ = Parser::command;
        else data += static_cast<char>(byte);
        break;
    case Parser::command:
        // Set first, so that a command with no branch below is dropped and data resumes after it.
        parser_ = Parser::data;
        if (byte == IAC) {
            data += static_cast<char>(IAC);
        } else if (byte >= WILL && byte <= DONT) {
            verb_ = byte;
            parser_ = Parser::option;
        } else if (byte == SB) {
            subnegotiation_.clear();
            subnegotiation_bytes_ = 0;
            parser_ = Parser::subnegotiation;
        }
        break;
    case Parser::option:
        negotiate(verb_, byte, replies);
        parser_ = Parser::data;
        break;
    case Parser::subnegotiation:
        // Bytes past the 16th are passed over but not stored. The stored size then stays at 16,
        // which end_subnegotiation() cannot take for a window size.
        if (byte == IAC) parser_ = Parser::subnegotiation_command;
        else if (subnegotiation_.size() < longest_read) subnegotiation_ += static_cast<char>(byte);
        break;
    case Parser::subnegotiation_command:
        if (byte == SE) {
            end_subnegotiation();
            parser_ = Parser::data;
            break;
        }
        // IAC IAC is a 255 of the subnegotiation's data; anything else
        // is no part of it.
        if (byte == IAC && subnegotiation_.size() < longest_read) subnegotiation_ += static_cast<char>(IAC);
        parser_ = Parser::subnegotiation;
        break;
    }
}

void Telnet::negotiate(unsigned char verb, unsigned char option, std::string& replies) {
    const bool about_the_door = verb == DO || verb == DONT;
    const bool enable = verb == DO || verb == WILL;
    State& state = about_the_door ? ours_[option] : theirs_[option];
    const bool supported = about_the_door ? door_does(option) : client_may(option);
    const unsigned char yes = about_the_door ? WILL : DO;
    const unsigned char no = about_the_door ? WONT : DONT;

    if (enable) {
        if (state == State::yes) return;
        if (!supported) {
            // The state stays at no, so a later DONT or WONT for this option gets no answer.
            append_command(replies, no, option);
            return;
        }
        // The client's agreement to what the door asked is no request of
        // its own, and is not answered.
        if (state == State::no) append_command(replies, yes, option);
        state = State::yes;
    } else {
        if (state == State::no) return;
        // A refusal of what the door asked is not answered: WONT NAWS after the opening moves
        // asked to no in silence.
        if (state == State::yes) append_command(replies, no, option);
        state = State::no;
    }
}

void Telnet::end_subnegotiation() {
    // Doubled 255s are already single here, so a window size is 5 bytes whatever its values.
    // Anything else leaves the last size as it was.
    if (subnegotiation_.size() != 5 || static_cast<unsigned char>(subnegotiation_[0]) != NAWS) return;
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(subnegotiation_[i]); };
    // High byte first: 0, 80, 0, 24 is 80 columns by 24 rows, and 1, 4 would be 260.
    const WindowSize size{byte(1) << 8 | byte(2), byte(3) << 8 | byte(4)};
    if (size.columns > 0 && size.rows > 0) window_size_ = size;
    else window_size_.reset();
}

void Telnet::append_escaped(std::string& out, std::string_view data) {
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC) out += c;
    }
}
