#include "console/console.h"

#include "console/crlf.h"
#include "console/device.h"
#include "console/key_decoder.h"
#include "system/fd_io.h"

static_assert(Console::escape_key == keys::escape);

namespace {

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: the colour reset, the whole screen erased, the cursor home.
constexpr std::string_view recorded_clear = "\033[0m\033[2J\033[H";

// The current colour as the PC's texts say it: "\033[0;1;31;41m".
std::string pc_sgr(std::uint8_t attribute) {
    using namespace pc_colour;
    std::string sgr = "\033[0";
    if (foreground(attribute) & bright) sgr += ";1";
    sgr += ";3" + std::to_string(to_ansi[foreground(attribute) & 0x07]);
    sgr += ";4" + std::to_string(to_ansi[background(attribute)]);
    return sgr + "m";
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console()
    : device_(open_standard_device(screen_, screen_output_.bytes,
                                   {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }})),
      recorded_(device_->recording_fd >= 0),
      recording_is_device_(device_->recording_is_device) {
    screen_output_.fd = device_->screen_fd;
    recording_output_.fd = device_->recording_fd;
}

Console::~Console() {
    if (device_->renderer && device_->screen_is_ours()) {
        device_->renderer->update(screen_);
        device_->renderer->finish();
    }
    send_buffered();
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

// Before each wait and at the end: a terminal gets what changed on its
// screen, a recording what it holds so far.  A terminal that is not ours
// for now is left as it is, and drawn whole once it is ours again.
void Console::show() {
    if (device_->renderer) {
        if (device_->screen_is_ours()) device_->renderer->update(screen_);
        else device_->renderer->forget_what_is_shown();
    }
    send_buffered();
}

void Console::redraw() {
    if (device_->renderer) device_->renderer->forget_what_is_shown();
    show();
}

void Console::send_buffered() {
    recording_output_.send();
    screen_output_.send();
}

void Console::Output::send() {
    if (!failed && !bytes.empty() && fd >= 0) failed = write_all(fd, bytes) != bytes.size();
    bytes.clear();
}

void Console::write_text(std::string_view text) {
    screen_.write(text);
    if (!recorded_) return;
    append_with_crlf(recording_output_.bytes, text);
    if (!recording_is_device_ && recording_output_.bytes.size() >= recording_buffer_size) recording_output_.send();
}

void Console::clear_screen() {
    screen_.clear(pc_colour::normal);
    if (!recorded_) return;
    recording_output_.bytes += recorded_clear;
    recording_output_.bytes += pc_sgr(screen_.attribute());
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > Screen::width || row < 1 || row > Screen::height) return;
    screen_.move_cursor(column, row);
    if (!recorded_) return;
    recording_output_.bytes += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() { return device_->input->read_key(); }

std::size_t Console::read_word(std::span<char> destination) { return device_->input->read_word(destination); }

bool Console::input_is_terminal() const { return device_->input_is_terminal; }

std::string Console::as_typed(std::string_view word) const {
    if (!device_->names_typed_in) return std::string(word);
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += device_->names_typed_in->encode(character);
    }
    return typed;
}
