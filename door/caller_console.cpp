#include "door/caller_console.h"

#include <utility>

#include "console/terminal_profile.h"
#include "door/telnet.h"
#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;
using std::chrono::milliseconds;

constexpr WindowSize board_screen{Screen::width, Screen::height};

// The caller's bytes in and the screen's out, for the console and its input.
class CallerLine {
public:
    CallerLine(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind, Clock::time_point time_up_at)
        : connection_(std::move(connection)), time_up_at_(time_up_at) {
        if (kind == DoorLine::Kind::telnet_socket) {
            telnet_.emplace();
            send_as_is(Telnet::opening());
        }
    }

    ByteSource::Outcome read(std::string& into, std::size_t room, std::optional<milliseconds> limit);

    // The console's bytes: each LF as CR LF, and on telnet each 255 doubled.
    bool send(std::string_view bytes) {
        std::string line_bytes;
        line_bytes.reserve(bytes.size() + bytes.size() / 8);
        for (char c : bytes) {
            if (c == '\n') line_bytes += '\r';
            line_bytes += c;
        }
        if (!telnet_) return send_as_is(line_bytes);
        std::string escaped;
        Telnet::append_escaped(escaped, line_bytes);
        return send_as_is(escaped);
    }

    WindowSize window_size() const { return telnet_ ? telnet_->window_size().value_or(board_screen) : board_screen; }
    bool time_is_up() const { return time_is_up_; }

private:
    bool send_as_is(std::string_view bytes) {
        switch (connection_->send(bytes, time_up_at_)) {
        case Result::done: return true;
        case Result::timed_out: time_is_up_ = true; return false;
        case Result::hung_up: fatal_signals::end_by_hang_up();
        }
        return false;
    }
    void take(std::string_view data, std::string& into);

    std::shared_ptr<DoorConnection> connection_;
    const Clock::time_point time_up_at_;
    std::optional<Telnet> telnet_;
    bool time_is_up_ = false;
    bool redraw_owed_ = false;  // a new window size came with bytes, which went first
    bool after_carriage_return_ = false;
    std::string received_;
};

ByteSource::Outcome CallerLine::read(std::string& into, std::size_t room, std::optional<milliseconds> limit) {
    if (time_is_up_) return ByteSource::Outcome::ended;
    if (redraw_owed_) {
        redraw_owed_ = false;
        return ByteSource::Outcome::redraw;
    }
    const Clock::time_point until =
        limit && *limit < time_up_at_ - Clock::now() ? Clock::now() + *limit : time_up_at_;
    for (;;) {
        received_.clear();
        switch (connection_->receive(received_, room, until)) {
        case Result::done: break;
        case Result::timed_out:
            if (Clock::now() < time_up_at_) return ByteSource::Outcome::timed_out;
            time_is_up_ = true;
            return ByteSource::Outcome::ended;
        case Result::hung_up: return ByteSource::Outcome::hung_up;
        }
        const std::size_t old_size = into.size();
        if (!telnet_) {
            take(received_, into);
        } else {
            const WindowSize before = window_size();
            std::string data, replies;
            telnet_->receive({reinterpret_cast<const unsigned char*>(received_.data()), received_.size()}, data,
                             replies);
            if (!replies.empty()) send_as_is(replies);
            take(data, into);
            redraw_owed_ = window_size() != before;
        }
        if (into.size() > old_size) return ByteSource::Outcome::bytes;
        if (std::exchange(redraw_owed_, false)) return ByteSource::Outcome::redraw;
        // Only telnet's own bytes came: the wait goes on.
    }
}

// CR LF and CR NUL, a telnet client's Enter, are one CR.
void CallerLine::take(std::string_view data, std::string& into) {
    for (char c : data) {
        const bool second_half = after_carriage_return_ && (c == '\n' || c == '\0');
        after_carriage_return_ = c == '\r';
        if (!second_half) into += c;
    }
}

class CallerBytes final : public ByteSource {
public:
    explicit CallerBytes(std::shared_ptr<CallerLine> line) : line_(std::move(line)) {}
    Outcome read(std::string& into, std::size_t room, std::optional<milliseconds> limit) override {
        return line_->read(into, room, limit);
    }

private:
    std::shared_ptr<CallerLine> line_;
};

struct CallerConsoleSetup final : ConsoleSetup {
    CallerConsoleSetup(std::shared_ptr<CallerLine> caller_line, std::string& out, WaitHooks hooks)
        : line(std::move(caller_line)) {
        const TerminalProfile profile = profile_for_caller();
        screen = std::make_unique<Screen>();
        renderer = profile.renderer(out, [line = line] { return line->window_size(); });
        input = profile.keyboard(std::make_unique<CallerBytes>(line), *screen, std::move(hooks));
        input_is_terminal = true;
    }

    bool send_screen(std::string_view bytes) override { return line->send(bytes); }
    bool time_is_up() const override { return line->time_is_up(); }

    std::shared_ptr<CallerLine> line;
};

}  // namespace

ConsoleOpener caller_console_opener(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind,
                                    Clock::time_point time_up_at) {
    return [connection = std::move(connection), kind, time_up_at](std::string& out, WaitHooks hooks) {
        return std::unique_ptr<ConsoleSetup>(std::make_unique<CallerConsoleSetup>(
            std::make_shared<CallerLine>(connection, kind, time_up_at), out, std::move(hooks)));
    };
}

void tell_caller(DoorConnection& connection, DoorLine::Kind kind, std::string_view line, Clock::time_point until) {
    std::string bytes;
    if (kind == DoorLine::Kind::telnet_socket) Telnet::append_escaped(bytes, line);
    else bytes = line;
    bytes += "\r\n";
    connection.send(bytes, until);
}
