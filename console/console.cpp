#include "console/console.h"

#include <array>
#include <chrono>
#include <csignal>
#include <clocale>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/cp437.h"
#include "console/fd_io.h"
#include "console/key_decoder.h"
#include "console/raw_keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned char end_of_file_byte = 26;  // Ctrl-Z, the DOS end of a text

bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A terminal, or another character device, takes each text at once.
bool is_terminal_like(int fd) {
    struct stat status {};
    return isatty(fd) || (fstat(fd, &status) == 0 && S_ISCHR(status.st_mode));
}

// The C locale's ASCII says only that no locale was chosen, and today's
// terminals then still speak UTF-8.
bool locale_is_utf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0 ||
           strcasecmp(codeset, "ANSI_X3.4-1968") == 0;
}

OutputTranslator make_translator(bool output_is_terminal, bool utf8) {
    if (!output_is_terminal) return {OutputTranslator::Target::recording, CharacterEncoder::utf8()};
    return {OutputTranslator::Target::terminal,
            utf8 ? CharacterEncoder::utf8() : CharacterEncoder::for_codeset(nl_langinfo(CODESET))};
}

std::string cursor_position(int column, int row) {
    return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console()
    : output_is_terminal_(is_terminal_like(output_fd)),
      input_is_terminal_(isatty(input_fd)),
      // Only a terminal's character set matters; a recording keeps CP437.
      utf8_terminal_(output_is_terminal_ || input_is_terminal_ ? locale_is_utf8() : true),
      translator_(make_translator(output_is_terminal_, utf8_terminal_)) {
    // A reader that went away must not end the run: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        width_ = size.ws_col;
        height_ = size.ws_row;
    }
    output_buffer_.reserve(output_buffer_size * 2);
}

Console::~Console() {
    // The shell that follows gets the terminal's own colours and a line of
    // its own; the screen itself stays as the run left it.
    if (isatty(output_fd)) output_buffer_ += "\033[0m\r\n";
    send_buffered();
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

void Console::send_buffered() {
    if (!output_failed_ && !output_buffer_.empty())
        output_failed_ = write_all(output_fd, output_buffer_) != output_buffer_.size();
    output_buffer_.clear();
}

void Console::send_if_full() {
    if (output_buffer_.size() >= output_buffer_size) send_buffered();
}

void Console::send_if_terminal() {
    if (output_is_terminal_) send_buffered();
}

void Console::write_text(std::string_view text) {
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, output_buffer_size);
        text.remove_prefix(piece.size());
        translator_.translate(piece, output_buffer_);
        send_if_full();
    }
    send_if_terminal();
}

void Console::clear_screen() {
    translator_.clear_screen(output_buffer_);
    send_if_full();
    send_if_terminal();
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > width_ || row < 1 || row > height_) return;
    output_buffer_ += cursor_position(column, row);
    send_if_full();
    send_if_terminal();
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() {
    if (held_key_code_) {
        const std::uint8_t code = *held_key_code_;
        held_key_code_.reset();
        return code;
    }
    // Whoever watches a redirected output sees the screen before the wait.
    send_buffered();
    if (input_is_terminal_) return read_terminal_key();

    // A file or pipe: each byte is one key, its line end the Enter key.
    if (input_ended_) return keys::escape;
    const auto byte = next_input_byte();
    if (!byte) {
        input_ended_ = true;
        return keys::escape;
    }
    return *byte == '\n' ? keys::enter : *byte;
}

std::uint8_t Console::read_terminal_key() {
    RawKeyboardMode raw(input_fd);
    KeyDecoder decoder({.erase_character = raw.saved().c_cc[VERASE],
                        .codeset = Codeset::named(utf8_terminal_ ? "UTF-8" : nl_langinfo(CODESET))});

    std::string sequence;
    Clock::time_point last_byte = Clock::now();
    for (;;) {
        if (!sequence.empty()) {
            const auto silence = std::chrono::duration_cast<milliseconds>(Clock::now() - last_byte);
            const auto bytes = std::span(reinterpret_cast<const unsigned char*>(sequence.data()), sequence.size());
            const DecodedKey decoded = decoder.decode(bytes, silence);
            if (decoded.outcome == DecodedKey::Outcome::key) {
                unread_input_.insert(unread_input_.begin(), sequence.begin() + decoded.length, sequence.end());
                if (decoded.code == 0) held_key_code_ = decoded.scan_code;
                return decoded.code;
            }
            if (decoded.outcome == DecodedKey::Outcome::reject) {
                sequence.erase(0, decoded.length);
                continue;
            }
            // The rest of a sequence: decide again once the wait is over.
            pollfd descriptor{input_fd, POLLIN, 0};
            if (unread_input_.empty() && poll(&descriptor, 1, static_cast<int>(decoded.wait.count()) + 1) <= 0)
                continue;
        }
        const auto byte = next_terminal_byte();
        if (!byte) return keys::escape;
        sequence += static_cast<char>(*byte);
        last_byte = Clock::now();
    }
}

// One byte at a time, so that nothing typed after the key is read with it.
std::optional<unsigned char> Console::next_terminal_byte() {
    if (!unread_input_.empty()) return next_input_byte();
    unsigned char byte;
    if (read_some(input_fd, &byte, 1) != 1) {
        input_ended_ = true;
        return std::nullopt;
    }
    return byte;
}

// ---------------------------------------------------------------------------
// Words and lines
// ---------------------------------------------------------------------------

std::optional<unsigned char> Console::next_input_byte() {
    if (unread_input_.empty()) {
        std::array<char, input_chunk_size> chunk;
        const ssize_t count = read_some(input_fd, chunk.data(), chunk.size());
        if (count <= 0) return std::nullopt;
        const std::string_view bytes(chunk.data(), static_cast<std::size_t>(count));
        if (input_is_terminal_ && utf8_terminal_) {
            // A terminal in canonical mode gives whole lines, so no character
            // is split between two reads.
            const std::string typed = cp437::from_utf8(bytes);
            unread_input_.assign(typed.begin(), typed.end());
        } else {
            unread_input_.assign(bytes.begin(), bytes.end());
        }
    }
    const auto byte = static_cast<unsigned char>(unread_input_.front());
    unread_input_.pop_front();
    return byte;
}

// A terminal in canonical mode hands over one edited, echoed line per read;
// a file or pipe is cut into the same lines here.
bool Console::read_line() {
    pending_input_.clear();
    pending_position_ = 0;
    for (;;) {
        const auto byte = next_input_byte();
        if (!byte || *byte == end_of_file_byte) {
            input_ends_after_line_ = true;
            return !pending_input_.empty();
        }
        pending_input_ += static_cast<char>(*byte);
        if (*byte == '\n') return true;
    }
}

bool Console::has_pending_input() {
    if (pending_position_ < pending_input_.size()) return true;
    if (!input_ends_after_line_ && read_line()) return true;
    input_ended_ = true;
    return false;
}

void Console::read_word(std::span<char> destination) {
    if (input_ended_) {
        destination[0] = '\0';
        return;
    }
    send_buffered();
    // The second code of an extended key pressed for an earlier key is no
    // key of a later screen.
    held_key_code_.reset();

    auto next = [this] { return static_cast<unsigned char>(pending_input_[pending_position_]); };
    while (has_pending_input() && is_white_space(next())) ++pending_position_;

    // What does not fit is dropped, so that the next word answers the next item.
    std::size_t length = 0;
    while (!input_ended_ && has_pending_input() && !is_white_space(next())) {
        if (length + 1 < destination.size()) destination[length++] = static_cast<char>(next());
        ++pending_position_;
    }
    destination[length] = '\0';
}
