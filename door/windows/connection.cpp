// ============================================================================
// A door's caller's line on Windows: a SOCKET, a COM port's HANDLE, or the
// standard handles
// ============================================================================
// The socket is made non-blocking for the run and waited on with select.
// A socket handle that Winsock does not know although it is one (wine's
// Winsock knows only the sockets that its own process made) is read and
// written as a file, overlapped, each call cancelled at its time.  A COM
// port is read and written with timeouts that end each call in time, its
// own timeouts put back at the end; the standard input, a pipe, is polled
// with PeekNamedPipe, as no wait with a limit takes an anonymous pipe.  A
// write to a pipe cannot be given a limit.  A fatal end sends the caller
// the door's farewell on the socket or the standard output.

#include "door/connection.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;

// Shared with the fatal ends, which come on a thread of their own: what the
// caller is sent before the process ends, on the socket or the standard
// output.  An overlapped socket handle and a COM port get nothing.
struct OnDeath {
    SOCKET socket = INVALID_SOCKET;
    HANDLE output = nullptr;
    char farewell[DoorConnection::longest_farewell] = {};
    int farewell_size = 0;
} on_death;

void put_line_back() {
    if (on_death.farewell_size <= 0) return;
    if (on_death.socket != INVALID_SOCKET) {
        ::send(on_death.socket, on_death.farewell, on_death.farewell_size, 0);
    } else if (on_death.output) {
        DWORD written = 0;
        WriteFile(on_death.output, on_death.farewell, static_cast<DWORD>(on_death.farewell_size), &written, nullptr);
    }
}

// The fatal ends' note of the line, for as long as it is the door's.
class LineOnDeath {
public:
    LineOnDeath(SOCKET socket, HANDLE output) {
        const fatal_signals::Held held;
        on_death = {.socket = socket, .output = output};
        fatal_signals::restore_terminal_on_death(put_line_back);
    }
    ~LineOnDeath() {
        const fatal_signals::Held held;
        on_death = {};
        fatal_signals::forget_terminal();
    }
    LineOnDeath(const LineOnDeath&) = delete;
    LineOnDeath& operator=(const LineOnDeath&) = delete;

    static void leave(std::string_view farewell) {
        const fatal_signals::Held held;
        on_death.farewell_size = static_cast<int>(std::min(farewell.size(), sizeof on_death.farewell));
        std::memcpy(on_death.farewell, farewell.data(), static_cast<std::size_t>(on_death.farewell_size));
    }
};

// Milliseconds left until then, for a call that takes a DWORD.
DWORD milliseconds_until(Clock::time_point until) {
    if (until == Clock::time_point::max()) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// Waits until the socket is ready to read or to write; false once the time
// has passed.
bool wait_for(SOCKET socket, bool write, Clock::time_point until) {
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(socket, &ready);
        const DWORD left = milliseconds_until(until);
        timeval limit{static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
        const int count = select(0, write ? nullptr : &ready, write ? &ready : nullptr, nullptr,
                                 left == INFINITE ? nullptr : &limit);
        if (count != 0) return true;  // ready, or an error that the call then meets
        if (Clock::now() >= until) return false;
    }
}

class SocketConnection final : public DoorConnection {
public:
    explicit SocketConnection(SOCKET socket) : socket_(socket), on_death_(socket, nullptr) {
        u_long on = 1;
        ioctlsocket(socket_, FIONBIO, &on);
    }
    // The board takes the socket back as it gave it.
    ~SocketConnection() override {
        u_long off = 0;
        ioctlsocket(socket_, FIONBIO, &off);
    }

    Result receive(std::string& into, std::size_t room, Clock::time_point until) override {
        for (;;) {
            if (!wait_for(socket_, false, until)) return Result::timed_out;
            const std::size_t old_size = into.size();
            into.resize(old_size + room);
            const int count = recv(socket_, into.data() + old_size, static_cast<int>(room), 0);
            into.resize(old_size + static_cast<std::size_t>(count > 0 ? count : 0));
            if (count > 0) return Result::done;
            if (count == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return Result::hung_up;
        }
    }

    Result send(std::string_view bytes, Clock::time_point until) override {
        while (!bytes.empty()) {
            const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
            const int sent = ::send(socket_, bytes.data(), size, 0);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            } else if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
                if (!wait_for(socket_, true, until)) return Result::timed_out;
            } else {
                return Result::hung_up;
            }
        }
        return Result::done;
    }

    void leave_on_death(std::string_view farewell) override { LineOnDeath::leave(farewell); }

private:
    SOCKET socket_;
    LineOnDeath on_death_;
};

// A socket's handle as a file, each call overlapped and waited for until
// its time, then cancelled.
class SocketFileConnection final : public DoorConnection {
public:
    explicit SocketFileConnection(HANDLE socket)
        : socket_(socket), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~SocketFileConnection() override { CloseHandle(done_); }

    Result receive(std::string& into, std::size_t room, Clock::time_point until) override {
        const std::size_t old_size = into.size();
        into.resize(old_size + room);
        DWORD count = 0;
        const Result result = overlapped(false, into.data() + old_size, static_cast<DWORD>(room), count, until);
        into.resize(old_size + count);
        return result == Result::done && count == 0 ? Result::hung_up : result;
    }

    Result send(std::string_view bytes, Clock::time_point until) override {
        while (!bytes.empty()) {
            DWORD count = 0;
            const Result result = overlapped(true, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                             count, until);
            bytes.remove_prefix(count);
            if (result != Result::done) return result;
            if (count == 0) return Result::hung_up;
        }
        return Result::done;
    }

    // An overlapped write cannot be left unwaited for in a fatal end.
    void leave_on_death(std::string_view) override {}

private:
    Result overlapped(bool write, char* bytes, DWORD size, DWORD& count, Clock::time_point until) {
        OVERLAPPED call{};
        call.hEvent = done_;
        ResetEvent(done_);
        const bool started = write ? WriteFile(socket_, bytes, size, nullptr, &call)
                                   : ReadFile(socket_, bytes, size, nullptr, &call);
        if (!started && GetLastError() != ERROR_IO_PENDING) return Result::hung_up;
        const bool in_time = WaitForSingleObject(done_, milliseconds_until(until)) == WAIT_OBJECT_0;
        if (!in_time) CancelIoEx(socket_, &call);
        // What the call did, cancelled or not.
        if (GetOverlappedResult(socket_, &call, &count, TRUE)) return Result::done;
        return GetLastError() == ERROR_OPERATION_ABORTED ? Result::timed_out : Result::hung_up;
    }

    HANDLE socket_;
    HANDLE done_;
};

// A COM port: each read returns once a byte is there, or at its time.
class SerialConnection final : public DoorConnection {
public:
    explicit SerialConnection(HANDLE port) : port_(port) { GetCommTimeouts(port_, &own_timeouts_); }
    ~SerialConnection() override { SetCommTimeouts(port_, &own_timeouts_); }

    Result receive(std::string& into, std::size_t room, Clock::time_point until) override {
        for (;;) {
            const DWORD left = milliseconds_until(until);
            COMMTIMEOUTS timeouts{};
            timeouts.ReadIntervalTimeout = MAXDWORD;
            timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
            timeouts.ReadTotalTimeoutConstant = std::clamp<DWORD>(left, 1, MAXDWORD - 1);
            SetCommTimeouts(port_, &timeouts);
            const std::size_t old_size = into.size();
            into.resize(old_size + room);
            DWORD count = 0;
            const bool read = ReadFile(port_, into.data() + old_size, static_cast<DWORD>(room), &count, nullptr);
            into.resize(old_size + (read ? count : 0));
            if (!read) return Result::hung_up;
            if (count > 0) return Result::done;
            if (left != INFINITE && Clock::now() >= until) return Result::timed_out;
        }
    }

    Result send(std::string_view bytes, Clock::time_point until) override {
        while (!bytes.empty()) {
            COMMTIMEOUTS timeouts{};
            timeouts.ReadIntervalTimeout = MAXDWORD;
            timeouts.WriteTotalTimeoutConstant = std::clamp<DWORD>(milliseconds_until(until), 1, MAXDWORD - 1);
            SetCommTimeouts(port_, &timeouts);
            DWORD written = 0;
            if (!WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
                return Result::hung_up;
            bytes.remove_prefix(written);
            if (!bytes.empty() && Clock::now() >= until) return Result::timed_out;
        }
        return Result::done;
    }

    // A COM port's write takes its timeouts, which a fatal end has no time to set.
    void leave_on_death(std::string_view) override {}

private:
    HANDLE port_;
    COMMTIMEOUTS own_timeouts_{};
};

// The standard handles, which a board fills with pipes.
class StandardConnection final : public DoorConnection {
public:
    StandardConnection(HANDLE input, HANDLE output) : input_(input), output_(output), on_death_(INVALID_SOCKET, output) {}

    Result receive(std::string& into, std::size_t room, Clock::time_point until) override {
        constexpr DWORD poll_interval = 10;
        if (GetFileType(input_) == FILE_TYPE_PIPE) {
            for (;;) {
                DWORD available = 0;
                if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) return Result::hung_up;
                if (available > 0) {
                    room = std::min<std::size_t>(room, available);
                    break;
                }
                if (Clock::now() >= until) return Result::timed_out;
                Sleep(std::min(poll_interval, milliseconds_until(until)));
            }
        }
        const std::size_t old_size = into.size();
        into.resize(old_size + room);
        DWORD count = 0;
        const bool read = ReadFile(input_, into.data() + old_size, static_cast<DWORD>(room), &count, nullptr);
        into.resize(old_size + (read ? count : 0));
        return read && count > 0 ? Result::done : Result::hung_up;
    }

    Result send(std::string_view bytes, Clock::time_point) override {
        while (!bytes.empty()) {
            DWORD written = 0;
            if (!WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
                return Result::hung_up;
            bytes.remove_prefix(written);
        }
        return Result::done;
    }

    void leave_on_death(std::string_view farewell) override { LineOnDeath::leave(farewell); }

private:
    HANDLE input_, output_;
    LineOnDeath on_death_;
};

bool is_socket(SOCKET socket) {
    int type = 0;
    int length = sizeof type;
    return getsockopt(socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0;
}

// A socket that this process's Winsock does not know: a handle of a pipe's
// kind, as sockets are, and not a named pipe.
bool is_socket_unknown_to_winsock(HANDLE handle) {
    return GetFileType(handle) == FILE_TYPE_PIPE && !GetNamedPipeInfo(handle, nullptr, nullptr, nullptr, nullptr);
}

// Winsock for the rest of the run.
bool start_winsock() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

}  // namespace

std::variant<std::unique_ptr<DoorConnection>, std::string> open_door_connection(const DoorLine& line) {
    const std::string handle = "handle " + std::to_string(line.handle);
    switch (line.kind) {
    case DoorLine::Kind::telnet_socket: {
        const auto socket = static_cast<SOCKET>(line.handle);
        if (start_winsock() && is_socket(socket))
            return std::unique_ptr<DoorConnection>(std::make_unique<SocketConnection>(socket));
        const auto socket_handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(line.handle));
        if (is_socket_unknown_to_winsock(socket_handle))
            return std::unique_ptr<DoorConnection>(std::make_unique<SocketFileConnection>(socket_handle));
        return handle + " is not a socket";
    }
    case DoorLine::Kind::serial: {
        const auto port = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(line.handle));
        DCB state{};
        state.DCBlength = sizeof state;
        if (!GetCommState(port, &state)) return handle + " is not a serial line";
        return std::unique_ptr<DoorConnection>(std::make_unique<SerialConnection>(port));
    }
    case DoorLine::Kind::standard: break;
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE), output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr || output == INVALID_HANDLE_VALUE)
        return std::string("the standard input or output is not open");
    return std::unique_ptr<DoorConnection>(std::make_unique<StandardConnection>(input, output));
}
