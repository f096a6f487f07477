/*
 * Turns a caller's connection into a Device that the console can run on. DoorDevice builds the
 * screen, a VtRenderer and a Keyboard around one shared CallerLine: keys come in through
 * CallerInput and CallerLine::read, and the screen goes out through send_screen and
 * CallerLine::send. The line also holds the telnet state and the end of the caller's time, so a
 * send that runs out of time makes the next read report the end of the input. tell_caller needs
 * none of this and writes straight to the connection.
 */
#include "door/door_device.h"

#include <utility>

#include "console/input/keyboard.h"
#include "console/input/key_source.h"
#include "door/telnet.h"
#include "console/render/vt_renderer.h"
#include "system/fatal_signals.h"

namespace {

using Clock = DoorConnection::Clock;
using Result = DoorConnection::Result;
using std::chrono::milliseconds;

// The bytes of a key may come apart over a network.
constexpr milliseconds escape_wait{100};

constexpr Keyboard::TerminalKeys caller_keys{
    .interrupt = 3,  // Ctrl-C ends the run, as at a terminal
    .quit = 0,       // no quit and no stop: nobody at the board's end could go on with it
    .suspend = 0,
    .end_of_file = 4,  // Ctrl-D; Ctrl-Z (26) ends the input as in a DOS text
};

constexpr Telnet::WindowSize board_screen{Screen::width, Screen::height};

// The caller's bytes in and the screen's out, for the device and its input.
class CallerLine {
public:
    CallerLine(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind, Clock::time_point time_up_at)
        : connection_(std::move(connection)), time_up_at_(time_up_at) {
        if (kind == DoorLine::Kind::telnet_socket) {
            telnet_.emplace();
            // Telnet's commands begin with byte 255, so the opening bypasses send(), which would
            // double that byte and turn the command into data.
            send_as_is(Telnet::opening());
        }
    }

    InputDevice::Outcome read(std::string& into, std::size_t room, std::optional<milliseconds> limit);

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

    WindowSize window_size() const {
        const Telnet::WindowSize size = telnet_ ? telnet_->window_size().value_or(board_screen) : board_screen;
        return {size.columns, size.rows};
    }
    bool time_is_up() const { return time_is_up_; }

private:
    // Waits at most until the end of the caller's time, never for a shorter limit, so a timeout
    // here means that the time is up. time_is_up_ keeps that, and the next read ends the input
    // without touching the connection. A hang-up ends the run from here, while read() hands it
    // back as an outcome.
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
    // Kept between calls of take(), because the two bytes of one Enter may arrive in separate
    // receives.
    bool after_carriage_return_ = false;
    std::string received_;
};

InputDevice::Outcome CallerLine::read(std::string& into, std::size_t room, std::optional<milliseconds> limit) {
    if (time_is_up_) return InputDevice::Outcome::ended;
    if (redraw_owed_) {
        redraw_owed_ = false;
        return InputDevice::Outcome::redraw;
    }
    // The deadline is set once, before the loop, so telnet traffic cannot stretch the wait. With
    // 30 s left, a limit of 100 ms gives now + 100 ms; with 40 ms left, the end of the time wins.
    // The sum is formed only when the limit is the shorter, so it cannot overflow where the end is
    // time_point::max().
    const Clock::time_point until =
        limit && *limit < time_up_at_ - Clock::now() ? Clock::now() + *limit : time_up_at_;
    for (;;) {
        received_.clear();
        switch (connection_->receive(received_, room, until)) {
        case Result::done: break;
        case Result::timed_out:
            // The same timeout has two meanings: before the end of the time only the limit of this
            // read has passed and the caller may read again, after it the input is over for good.
            if (Clock::now() < time_up_at_) return InputDevice::Outcome::timed_out;
            time_is_up_ = true;
            return InputDevice::Outcome::ended;
        case Result::hung_up: return InputDevice::Outcome::hung_up;
        }
        const std::size_t old_size = into.size();
        if (!telnet_) {
            take(received_, into);
        } else {
            const WindowSize before = window_size();
            std::string data, replies;
            telnet_->receive({reinterpret_cast<const unsigned char*>(received_.data()), received_.size()}, data,
                             replies);
            // Replies are telnet commands and go out unescaped. A failed send needs no check here:
            // a timeout has set time_is_up_, which the next read sees.
            if (!replies.empty()) send_as_is(replies);
            take(data, into);
            const WindowSize after = window_size();
            // Bytes and a new size can come in one receive, but a read returns one outcome. The
            // bytes are returned now and the flag makes the next read return the redraw; with no
            // bytes, the redraw is returned below at once.
            redraw_owed_ = after.columns != before.columns || after.rows != before.rows;
        }
        if (into.size() > old_size) return InputDevice::Outcome::bytes;
        if (std::exchange(redraw_owed_, false)) return InputDevice::Outcome::redraw;
        // Only telnet's own bytes came: the wait goes on.
    }
}

// CR LF and CR NUL, a telnet client's Enter, are one CR.
void CallerLine::take(std::string_view data, std::string& into) {
    // The flag follows the byte just seen, so a CR swallows one byte at most: CR LF LF gives CR
    // LF, and CR CR LF gives CR CR.
    for (char c : data) {
        const bool second_half = after_carriage_return_ && (c == '\n' || c == '\0');
        after_carriage_return_ = c == '\r';
        if (!second_half) into += c;
    }
}

class CallerInput final : public InputDevice {
public:
    explicit CallerInput(std::shared_ptr<CallerLine> line) : line_(std::move(line)) {}
    Outcome read(std::string& into, std::size_t room, std::optional<milliseconds> limit) override {
        return line_->read(into, room, limit);
    }

private:
    std::shared_ptr<CallerLine> line_;
};

// The renderer's characters: CP437 as it stands, as the boards' terminals
// show it.
VtRenderer::Glyphs cp437_glyphs() {
    VtRenderer::Glyphs glyphs;
    // Control bytes would act on the terminal instead of showing a character (27 starts an escape
    // sequence), so they become "?" and 0 a blank. From 128 up, each byte goes out as itself.
    for (int byte = 0; byte < 256; ++byte)
        glyphs[byte] = byte == 0 ? " " : byte < ' ' || byte == 127 ? "?" : std::string(1, static_cast<char>(byte));
    return glyphs;
}

struct DoorDevice final : Device {
    // The screen is made before the keyboard, which is given a reference to it. The renderer's
    // callback and CallerInput hold their own shares of the line, because the member `line` is
    // destroyed before the base class's members.
    DoorDevice(std::shared_ptr<CallerLine> caller_line, std::string& out, WaitHooks hooks)
        : line(std::move(caller_line)) {
        screen = std::make_unique<Screen>();
        renderer = std::make_unique<VtRenderer>(
            VtRenderer::Settings{
                .glyphs = cp437_glyphs(),
                .line_feed_returns = true,
                .colours = VtRenderer::Colours::ansi_sys,
                .knows_vt_modes = false,
            },
            out,
            [line = line] { return line->window_size(); });
        const KeyDecoder::Settings decoding{
            .erase_character = 127,
            .codeset = Codeset::named("CP437"),
            .escape_wait = escape_wait,
        };
        input = std::make_unique<Keyboard>(std::make_unique<DecodedKeys>(std::make_unique<CallerInput>(line), hooks,
                                                                         decoding),
                                           caller_keys, *screen, hooks);
        input_is_terminal = true;
    }

    bool send_screen(std::string_view bytes) override { return line->send(bytes); }
    bool time_is_up() const override { return line->time_is_up(); }

    std::shared_ptr<CallerLine> line;
};

}  // namespace

DeviceOpener door_device_opener(std::shared_ptr<DoorConnection> connection, DoorLine::Kind kind,
                                Clock::time_point time_up_at) {
    // Each call makes a fresh CallerLine on the same connection, so the telnet state starts anew
    // and a telnet socket is sent the opening again.
    return [connection = std::move(connection), kind, time_up_at](std::string& out, WaitHooks hooks) {
        return std::unique_ptr<Device>(std::make_unique<DoorDevice>(
            std::make_shared<CallerLine>(connection, kind, time_up_at), out, std::move(hooks)));
    };
}

// Sends no telnet opening and drops the result of the send, as it has no way to report it. CR LF
// is added after the escaping, which is sound because neither byte is 255.
void tell_caller(DoorConnection& connection, DoorLine::Kind kind, std::string_view line, Clock::time_point until) {
    std::string bytes;
    if (kind == DoorLine::Kind::telnet_socket) Telnet::append_escaped(bytes, line);
    else bytes = line;
    bytes += "\r\n";
    connection.send(bytes, until);
}
