#include "console/console.h"

#include <cerrno>
#include <utility>

#include "console/console_setup.h"
#include "system/fd_io.h"

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console() : Console(open_standard_console) {}

Console::Console(const ConsoleOpener& open)
    : setup_(open(screen_output_.bytes, {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }})),
      screen_(setup_->screen.get()),
      recording_is_device_(setup_->recording_is_device) {
    if (setup_->recording_fd >= 0) {
        recording_.emplace(recording_output_.bytes);
        recording_output_.bytes.reserve(recording_buffer_size);
    }
}

Console::~Console() { finish(); }

Console::StreamErrors Console::finish() {
    if (!std::exchange(finished_, true)) {
        if (setup_->renderer && setup_->screen_is_ours()) {
            if (setup_->settle_screen()) setup_->renderer->forget_what_is_shown();
            setup_->renderer->update(*screen_);
            setup_->renderer->finish();
        }
        send_buffered();
    }
    return {.input = setup_->input->error(), .output = recording_output_.error};
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

// Before each wait and at the end: a terminal gets what changed on its
// screen, a recording what it holds so far.  A terminal that is not ours
// for now is left as it is, and drawn whole once it is ours again.  One
// that has not yet taken an earlier screen gets no other meanwhile: once
// it took that one, a wait shows it the newest, its bytes in place of all
// those that it would have been sent since.
void Console::show() {
    if (setup_->renderer) {
        if (!setup_->screen_is_ours()) setup_->renderer->forget_what_is_shown();
        else if (!setup_->screen_busy()) setup_->renderer->update(*screen_);
    }
    send_buffered();
    if (words_to_say_.empty()) return;
    setup_->say(as_typed(words_to_say_));  // in the terminal's character set, as a typed name
    words_to_say_.clear();
}

// Drawn whole at the next wait: requests read together (Ctrl-L held down,
// a burst of new window sizes) draw it once.
void Console::redraw() {
    if (setup_->renderer) setup_->renderer->forget_what_is_shown();
}

// A send that took nothing and set no errno refused the bytes all the same.
template <typename Send>
void Console::Output::send(Send sent_whole) {
    if (error == 0 && !bytes.empty()) {
        errno = 0;
        if (!sent_whole(std::string_view(bytes))) error = errno != 0 ? errno : EIO;
    }
    bytes.clear();
}

void Console::send_buffered() {
    send_recording();
    screen_output_.send([this](std::string_view bytes) { return setup_->send_screen(bytes); });
}

void Console::send_recording() {
    recording_output_.send(
        [fd = setup_->recording_fd](std::string_view bytes) { return write_all(fd, bytes) == bytes.size(); });
}

void Console::write_text(const ScreenText& text) {
    if (screen_) screen_->write(text);
    if (!recording_) return;
    recording_->write_text(text);
    if (!recording_is_device_ && recording_output_.bytes.size() >= recording_buffer_size) send_recording();
}

void Console::clear_screen() {
    if (screen_) screen_->clear(pc_colour::normal);
    if (recording_) recording_->clear_screen();
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > Screen::width || row < 1 || row > Screen::height) return;
    if (screen_) screen_->move_cursor(column, row);
    if (recording_) recording_->move_cursor(column, row);
}

void Console::say(std::string_view words) {
    if (words.empty() || !setup_->has_screen_reader) return;
    if (!words_to_say_.empty()) words_to_say_ += '\n';
    words_to_say_ += words;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() { return setup_->input->read_key(); }

std::size_t Console::read_word(std::span<char> destination) { return setup_->input->read_word(destination); }

Input::HeldWord Console::read_held_word(std::span<char> destination, Input::EmptyLines empty_lines) {
    return setup_->input->read_held_word(destination, empty_lines);
}

void Console::drop_rest_of_line() { setup_->input->drop_rest_of_line(); }

bool Console::input_is_terminal() const { return setup_->input_is_terminal; }

bool Console::time_is_up() const { return setup_->time_is_up(); }

std::string Console::as_typed(std::string_view word) const {
    if (!setup_->names_typed_in) return std::string(word);
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += setup_->names_typed_in->encode(character);
    }
    return typed;
}
