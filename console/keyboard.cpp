#include "console/keyboard.h"

#include "console/line_editor.h"
#include "console/signal_keys.h"

namespace {

constexpr unsigned char end_of_text_byte = 26;  // Ctrl-Z, the DOS end of a text
constexpr unsigned char redraw_key = 12;        // Ctrl-L

bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

// A special character that the terminal has switched off never matches.
bool is(unsigned char special, std::uint8_t code) { return special != 0 && code == special; }

}  // namespace

Keyboard::Keyboard(InputDevice device, std::optional<TerminalKeys> terminal, Screen& echo, WaitHooks hooks)
    : hooks_(std::move(hooks)), terminal_(terminal), echo_(echo) {
    bytes_.emplace(device, hooks_);
    if (terminal_)
        keys_ = std::make_unique<DecodedKeys>(*bytes_, KeyDecoder::Settings{
                                                           .erase_character = terminal_->erase,
                                                           .codeset = terminal_->codeset,
                                                           .escape_wait = terminal_->escape_wait,
                                                       });
}

Keyboard::Keyboard(std::unique_ptr<KeySource> keys, TerminalKeys terminal, Screen& echo, WaitHooks hooks)
    : hooks_(std::move(hooks)), terminal_(terminal), keys_(std::move(keys)), echo_(echo) {}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

std::uint8_t Keyboard::read_key() {
    if (held_key_code_) {
        const std::uint8_t code = *held_key_code_;
        held_key_code_.reset();
        return code;
    }
    if (!terminal_) return read_redirected_key();
    for (;;) {
        const auto key = next_terminal_key();
        if (!key) return keys::escape;
        if (key->code == redraw_key) {
            hooks_.redraw();
            continue;
        }
        if (key->code == 0) held_key_code_ = key->scan_code;
        return key->code;
    }
}

// The next key from the terminal, or none once its input has ended.
std::optional<Key> Keyboard::next_terminal_key() {
    for (;;) {
        const auto key = keys_->next_key();
        if (!key) {
            input_ended_ = true;
            return std::nullopt;
        }
        const bool swallowed = line_feed_swallowed_ && key->code == '\n';
        line_feed_swallowed_ = false;
        if (!swallowed) return key;
    }
}

std::uint8_t Keyboard::read_redirected_key() {
    drop_rest_of_line();
    if (input_ended_) return keys::escape;
    for (;;) {
        const auto byte = bytes_->peek();
        if (!byte) {
            input_ended_ = true;
            return keys::escape;
        }
        bytes_->drop(1);
        const bool swallowed = line_feed_swallowed_ && *byte == '\n';
        line_feed_swallowed_ = *byte == '\r';
        if (swallowed) continue;
        // A NUL is Ctrl-2, which the PC gives as an extended key of its own.
        if (*byte == 0) held_key_code_ = keys::ctrl_2_scan_code;
        return is_line_end(*byte) ? keys::enter : *byte;
    }
}

// The keys after the last word are the bytes after its line.
void Keyboard::drop_rest_of_line() {
    while (mid_line_) {
        const auto byte = bytes_->peek();
        if (!byte) return;
        bytes_->drop(1);
        if (*byte == end_of_text_byte) {
            input_ended_ = true;
            return;
        }
        if (is_line_end(*byte)) {
            mid_line_ = false;
            line_feed_swallowed_ = *byte == '\r';
        }
    }
}

// ---------------------------------------------------------------------------
// Words
// ---------------------------------------------------------------------------

std::size_t Keyboard::read_word(std::span<char> destination) {
    destination[0] = '\0';
    if (input_ended_) return 0;
    // The second code of an extended key pressed for an earlier key is no
    // key of a later screen.
    held_key_code_.reset();
    if (!terminal_) return read_redirected_word(destination);

    for (;;) {
        while (line_position_ < line_.size() && is_white_space(static_cast<unsigned char>(line_[line_position_])))
            ++line_position_;
        if (line_position_ < line_.size()) {
            std::size_t length = 0;
            while (line_position_ < line_.size() && !is_white_space(static_cast<unsigned char>(line_[line_position_]))) {
                if (length + 1 < destination.size()) destination[length++] = line_[line_position_];
                ++line_position_;
            }
            destination[length] = '\0';
            return length;
        }
        if (input_ends_after_line_) {
            input_ended_ = true;
            return 0;
        }
        read_line();
    }
}

// A line typed and edited at the cursor, ended by Enter.
void Keyboard::read_line() {
    LineEditor editor(echo_);
    line_.clear();
    line_position_ = 0;
    for (;;) {
        const auto key = next_terminal_key();
        if (!key) {
            line_ = editor.text();
            input_ends_after_line_ = true;
            return;
        }
        const std::uint8_t code = key->code;
        if (code == keys::enter || code == '\n') {
            line_feed_swallowed_ = code == keys::enter;
            line_ = editor.finish();
            return;
        }
        if (is(terminal_->interrupt, code)) {
            raise_signal_of(SignalKey::interrupt);
        } else if (is(terminal_->quit, code)) {
            raise_signal_of(SignalKey::quit);
        } else if (is(terminal_->suspend, code)) {
            hooks_.before_wait();  // the line as typed so far stays on the screen
            raise_signal_of(SignalKey::suspend);
        } else if (is(terminal_->end_of_file, code) && editor.empty()) {
            input_ends_after_line_ = true;
            return;
        } else if (code == end_of_text_byte) {
            line_ = editor.text();
            input_ends_after_line_ = true;
            return;
        } else if (code == redraw_key) {
            hooks_.redraw();
        } else {
            editor.press(code, key->scan_code);
        }
    }
}

std::size_t Keyboard::read_redirected_word(std::span<char> destination) {
    for (;;) {
        const auto byte = bytes_->peek();
        if (!byte || *byte == end_of_text_byte) {
            if (byte) bytes_->drop(1);
            input_ended_ = true;
            return 0;
        }
        if (!is_white_space(*byte)) break;
        bytes_->drop(1);
        const bool swallowed = line_feed_swallowed_ && *byte == '\n';
        line_feed_swallowed_ = *byte == '\r';
        if (is_line_end(*byte) && !swallowed) mid_line_ = false;
    }
    line_feed_swallowed_ = false;
    mid_line_ = true;
    std::size_t length = 0;
    for (;;) {
        const auto byte = bytes_->peek();
        if (!byte || *byte == end_of_text_byte) {
            if (byte) bytes_->drop(1);
            input_ended_ = true;
            break;
        }
        if (is_white_space(*byte)) break;
        if (length + 1 < destination.size()) destination[length++] = static_cast<char>(*byte);
        bytes_->drop(1);
    }
    destination[length] = '\0';
    return length;
}
