#include "door/caller_console.h"

#include <algorithm>
#include <utility>

#include "console/terminal_profile.h"
#include "door/telnet.h"
#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;
using std::chrono::milliseconds;

constexpr WindowSize board_screen{Screen::width, Screen::height};

// The question to an idle caller, on the row that no screen uses; short of
// column 80, whose last cell would scroll the screen.
constexpr int idle_row = Screen::height;
constexpr std::string_view idle_question =
    "\033[1;37;41m No key for a while: press one, or the door closes in a minute. \033[0m";
constexpr milliseconds longest_idle_grace = std::chrono::minutes(1);

// The board's screen after the door: SGR 0, and the cursor at column 1 of
// the row below the lowest that holds anything, a row scrolled in where
// that is the last.
std::string farewell(const Screen& screen, std::string_view line_end) {
    int lowest = 0;
    for (int row = Screen::height; row >= 1 && lowest == 0; --row)
        for (int column = 1; column <= Screen::width; ++column) {
            const Cell& cell = screen.cell(column, row);
            if ((cell.character != ' ' && cell.character != 0) || pc_colour::background(cell.attribute) != 0) {
                lowest = row;
                break;
            }
        }
    std::string bytes = "\033[0m\033[" + std::to_string(std::min(lowest + 1, Screen::height)) + ";1H";
    if (lowest == Screen::height) bytes += line_end;
    return bytes;
}

// The console's bytes as the caller's line takes them, in one pass: each LF
// as CR LF, and on telnet each 255 doubled.
std::string line_bytes(std::string_view bytes, bool telnet) {
    std::string line;
    line.reserve(bytes.size() + bytes.size() / 8);
    for (;;) {
        const std::size_t line_feed = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, line_feed);
        if (telnet) Telnet::append_escaped(line, piece);
        else line.append(piece);
        if (line_feed == std::string_view::npos) return line;
        line += "\r\n";
        bytes.remove_prefix(line_feed + 1);
    }
}

// The caller's bytes in and the screen's out, for the console and its input.
class CallerLine {
public:
    CallerLine(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind, CallerLimits limits)
        : connection_(std::move(connection)), limits_(limits), last_key_(Clock::now()) {
        if (kind == DoorLine::Kind::telnet_socket) {
            telnet_.emplace();
            send_as_is(Telnet::opening());
        }
    }

    // The screen that the idle question goes on.
    void show_questions_on(Screen& screen) { screen_ = &screen; }

    ByteSource::Outcome read(std::string& into, std::size_t room, std::optional<milliseconds> limit);

    bool send(std::string_view bytes) { return send_as_is(line_bytes(bytes, telnet_.has_value())); }

    // What a fatal end leaves the caller's screen with, for what is shown now.
    void leave_on_death(const Screen& screen) { connection_->leave_on_death(farewell(screen, "\r\n")); }

    WindowSize window_size() const { return telnet_ ? telnet_->window_size().value_or(board_screen) : board_screen; }
    bool time_is_up() const { return time_is_up_; }

private:
    bool send_as_is(std::string_view bytes) {
        switch (connection_->send(bytes, limits_.time_up_at)) {
        case Result::done: return true;
        case Result::timed_out: time_is_up_ = true; return false;
        case Result::hung_up: fatal_signals::end_by_hang_up();
        }
        return false;
    }
    void take(std::string_view data, std::string& into);
    // The time by which a key must come, or the door asks for one; and the
    // time by which it ends once it has asked.
    Clock::time_point idle_until() const;
    void ask_for_a_key();
    void take_question_back();

    std::shared_ptr<DoorConnection> connection_;
    const CallerLimits limits_;
    std::optional<Telnet> telnet_;
    bool time_is_up_ = false;
    bool redraw_owed_ = false;  // a new window size came with bytes, which went first
    bool after_carriage_return_ = false;
    std::string received_;
    Clock::time_point last_key_;
    Screen* screen_ = nullptr;
    std::optional<Screen> before_question_;  // the screen as it was, while row 25 asks for a key
};

Clock::time_point CallerLine::idle_until() const {
    if (limits_.idle <= milliseconds(0) || !screen_) return Clock::time_point::max();
    if (!before_question_) return last_key_ + limits_.idle;
    return last_key_ + limits_.idle + std::min(limits_.idle, longest_idle_grace);
}

// The question over row 25, the cursor left where it waits.  The screen is
// drawn whole: the console shows only what changed at its own waits.
void CallerLine::ask_for_a_key() {
    before_question_ = *screen_;
    screen_->move_cursor(1, idle_row);
    screen_->write(idle_question);
    screen_->move_cursor(before_question_->cursor_column(), before_question_->cursor_row());
}

void CallerLine::take_question_back() {
    if (!before_question_) return;
    *screen_ = *before_question_;
    before_question_.reset();
}

ByteSource::Outcome CallerLine::read(std::string& into, std::size_t room, std::optional<milliseconds> limit) {
    if (time_is_up_) return ByteSource::Outcome::ended;
    if (redraw_owed_) {
        redraw_owed_ = false;
        return ByteSource::Outcome::redraw;
    }
    const Clock::time_point limit_at = limit ? Clock::now() + *limit : Clock::time_point::max();
    for (;;) {
        const Clock::time_point idle_at = idle_until();
        Clock::time_point until = std::min({limit_at, limits_.time_up_at, idle_at});
        if (telnet_) until = std::min(until, telnet_->unfinished_until().value_or(Clock::time_point::max()));

        received_.clear();
        switch (connection_->receive(received_, room, until)) {
        case Result::done: break;
        case Result::timed_out: {
            const Clock::time_point now = Clock::now();
            if (now >= limits_.time_up_at || (before_question_ && now >= idle_at)) {
                take_question_back();
                time_is_up_ = true;
                return ByteSource::Outcome::ended;
            }
            if (telnet_) telnet_->time_passed(now);
            if (now >= idle_at) {
                ask_for_a_key();
                return ByteSource::Outcome::redraw;
            }
            if (now >= limit_at) return ByteSource::Outcome::timed_out;
            continue;
        }
        case Result::hung_up: return ByteSource::Outcome::hung_up;
        }
        const std::size_t old_size = into.size();
        if (!telnet_) {
            take(received_, into);
        } else {
            const WindowSize before = window_size();
            std::string data, replies;
            telnet_->receive({reinterpret_cast<const unsigned char*>(received_.data()), received_.size()},
                             Clock::now(), data, replies);
            if (!replies.empty()) send_as_is(replies);
            take(data, into);
            redraw_owed_ = window_size() != before;
        }
        if (into.size() > old_size) {
            last_key_ = Clock::now();
            take_question_back();
            return ByteSource::Outcome::bytes;
        }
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

// The caller's renderer, and at the end the board's screen handed back
// below the door's text: the same bytes that a fatal end sends, noted at
// each update.
class CallerRenderer final : public Renderer {
public:
    CallerRenderer(std::unique_ptr<Renderer> renderer, std::shared_ptr<CallerLine> line, const Screen& screen,
                   std::string& out)
        : renderer_(std::move(renderer)), line_(std::move(line)), screen_(screen), out_(out) {}

    void update(const Screen& screen) override {
        renderer_->update(screen);
        line_->leave_on_death(screen);
    }
    void forget_what_is_shown() override { renderer_->forget_what_is_shown(); }
    // LF, which the line sends as CR LF.
    void finish() override { out_ += farewell(screen_, "\n"); }

private:
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<CallerLine> line_;
    const Screen& screen_;
    std::string& out_;
};

struct CallerConsoleSetup final : ConsoleSetup {
    CallerConsoleSetup(std::shared_ptr<CallerLine> caller_line, std::string& out, WaitHooks hooks)
        : line(std::move(caller_line)) {
        const TerminalProfile profile = profile_for_caller();
        screen = std::make_unique<Screen>();
        renderer = std::make_unique<CallerRenderer>(
            profile.renderer(out, [line = line] { return line->window_size(); }), line, *screen, out);
        line->show_questions_on(*screen);
        input = profile.keyboard(std::make_unique<CallerBytes>(line), *screen, std::move(hooks));
        input_is_terminal = true;
    }

    bool send_screen(std::string_view bytes) override { return line->send(bytes); }
    bool time_is_up() const override { return line->time_is_up(); }

    std::shared_ptr<CallerLine> line;
};

}  // namespace

ConsoleOpener caller_console_opener(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind,
                                    CallerLimits limits) {
    return [connection = std::move(connection), kind, limits](std::string& out, WaitHooks hooks) {
        return std::unique_ptr<ConsoleSetup>(std::make_unique<CallerConsoleSetup>(
            std::make_shared<CallerLine>(connection, kind, limits), out, std::move(hooks)));
    };
}

void tell_caller(DoorConnection& connection, DoorLine::Kind kind, std::string_view line, Clock::time_point until) {
    connection.send(line_bytes(std::string(line) + '\n', kind == DoorLine::Kind::telnet_socket), until);
}
