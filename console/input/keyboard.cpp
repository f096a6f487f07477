#include "console/input/keyboard.h"

#include <algorithm>

#include "console/input/line_editor.h"
#include "console/input/signal_keys.h"

namespace {

constexpr std::uint8_t redraw_key = pc_keys::control('L');

// A special character that the terminal has switched off never matches.
bool is(unsigned char special, std::uint8_t code) { return special != 0 && code == special; }

}  // namespace

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

Key Keyboard::next_key() {
    for (;;) {
        const auto key = next_typed_key();
        // A key pressed at a wait for one ends no line: an LF after it is a
        // key of its own.
        line_ends_.forget();
        if (!key) return {pc_keys::escape};
        if (key->code != redraw_key) return *key;
        hooks_.redraw();
    }
}

// The next key from the terminal, or none once its input has ended.
std::optional<Key> Keyboard::next_typed_key() {
    for (;;) {
        const auto key = keys_->next_key();
        if (!key) {
            ended_ = true;
            return std::nullopt;
        }
        if (!line_ends_.second_half(key->code)) return key;
    }
}

// ---------------------------------------------------------------------------
// Words
// ---------------------------------------------------------------------------

std::size_t Keyboard::next_word(std::span<char> destination, Holding holding) {
    if (ended_) return 0;
    for (;;) {
        while (line_position_ < line_.size() && is_white_space(static_cast<unsigned char>(line_[line_position_])))
            ++line_position_;
        if (line_position_ < line_.size()) {
            std::size_t length = 0;
            while (line_position_ < line_.size() && !is_white_space(static_cast<unsigned char>(line_[line_position_]))) {
                if (length + 1 < destination.size()) destination[length] = line_[line_position_];
                ++length;
                ++line_position_;
            }
            destination[std::min(length, destination.size() - 1)] = '\0';
            return length;
        }
        if (input_ends_after_line_) {
            ended_ = true;
            return 0;
        }
        read_line(holding.held ? destination.size() - 1 : LineEditor::no_room_limit, holding.empty_lines);
    }
}

// A line typed and edited at the cursor, ended by Enter, its first word no
// longer than the room.  A line without a word may be taken back at Enter
// and typed again where it began.
void Keyboard::read_line(std::size_t first_word_room, EmptyLines empty_lines) {
    LineEditor editor(echo_, first_word_room);
    line_.clear();
    line_position_ = 0;
    for (;;) {
        const auto key = next_typed_key();
        if (!key) {
            line_ = editor.text();
            input_ends_after_line_ = true;
            return;
        }
        const std::uint8_t code = key->code;
        if (LineEnds::is_line_end(code)) {
            if (empty_lines == EmptyLines::taken_back && editor.holds_no_word()) {
                editor.take_back();
                continue;
            }
            line_ = editor.finish();
            return;
        }
        if (is(terminal_.interrupt, code)) {
            raise_signal_of(SignalKey::interrupt);
        } else if (is(terminal_.quit, code)) {
            raise_signal_of(SignalKey::quit);
        } else if (is(terminal_.suspend, code)) {
            hooks_.before_wait();  // the line as typed so far stays on the screen
            raise_signal_of(SignalKey::suspend);
        } else if (is(terminal_.end_of_file, code) && editor.holds_no_word()) {
            input_ends_after_line_ = true;
            return;
        } else if (code == end_of_text) {
            line_ = editor.text();
            input_ends_after_line_ = true;
            return;
        } else if (code == redraw_key) {
            hooks_.redraw();
        } else {
            editor.press(*key);
        }
    }
}
